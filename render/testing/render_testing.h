// Test helpers of the render layer: a printer with chosen device values whose jobs draw on a
// bitmap and record what happened, and templates built in code. For tests only.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/print/printer.h"
#include "template/model.h"

namespace pagina::testing {

// Shared by the test, the fake printer and every job it begins, so counts and pages accumulate
// across all jobs made after Use.
struct FakePrinterLog {
  int begun = 0;
  int ended = 0;
  int aborted = 0;
  std::vector<ts::gdi::Rect> images;  // destinations of DrawImage
  // Set only by a successful End, to that job's last page.
  std::shared_ptr<ts::gdi::Bitmap> lastPage;
  std::vector<std::shared_ptr<ts::gdi::Bitmap>> pages;  // every finished page of ended jobs
};

struct FakePrinterConfig {
  std::string name = "Fake";
  int32_t dpiX = 600, dpiY = 600;
  int32_t offsetX = 0, offsetY = 0;
  // A4 at 600 dpi in portrait; nullopt makes PhysicalPageSize report no size.
  std::optional<ts::print::PageSize> page = ts::print::PageSize{4961, 7016};
  bool hasDeviceMode = true;
  bool failBegin = false;
  bool failEnd = false;
  bool failDrawImage = false;
};

class FakePrinter : public ts::print::Printer {
 public:
  FakePrinter(FakePrinterConfig cfg, std::shared_ptr<FakePrinterLog> log)
      : cfg_(std::move(cfg)), log_(std::move(log)) {}
  std::string Name() const override { return cfg_.name; }
  bool HasDeviceMode() const override { return cfg_.hasDeviceMode; }
  // Without a device mode the request is ignored and the printer stays portrait.
  void SetLandscape(bool l) override {
    if (cfg_.hasDeviceMode) landscape_ = l;
  }
  bool Landscape() const override { return landscape_; }
  int32_t DpiX() const override { return cfg_.dpiX; }
  int32_t DpiY() const override { return cfg_.dpiY; }
  int32_t PhysicalOffsetX() const override { return cfg_.offsetX; }
  int32_t PhysicalOffsetY() const override { return cfg_.offsetY; }
  std::optional<ts::print::PageSize> PhysicalPageSize() const override {
    if (!cfg_.page) return std::nullopt;
    auto p = *cfg_.page;
    // Landscape swaps the reported sides, e.g. 4961 x 7016 becomes 7016 x 4961.
    if (landscape_) std::swap(p.Width, p.Height);
    return p;
  }
  std::unique_ptr<ts::print::PrintJob> Begin(const std::string&) override;

 private:
  FakePrinterConfig cfg_;
  std::shared_ptr<FakePrinterLog> log_;
  bool landscape_ = false;
};

// Each job draws on bitmaps of the printable area at the configured dpi; the first page starts as
// the job is made, NewPage files it and starts another, and End hands all pages to the log.
class FakeJob : public ts::print::PrintJob {
 public:
  FakeJob(const FakePrinterConfig& cfg, std::shared_ptr<FakePrinterLog> log, int32_t w, int32_t h)
      : cfg_(cfg), log_(std::move(log)), w_(w), h_(h) {
    StartPage();
    ++log_->begun;
  }
  // A job dropped without End, for instance when a draw throws, counts as aborted here.
  ~FakeJob() override { Abort(); }
  ts::gdi::Canvas& Canvas() override { return page_->GetCanvas(); }
  void DrawImage(const ts::gdi::Rect& dest, const QImage&, std::span<const uint8_t>) override {
    if (cfg_.failDrawImage) throw ts::print::PrintError("The printer ran out of memory.");
    log_->images.push_back(dest);
  }
  void NewPage() override {
    done_.push_back(page_);
    StartPage();
  }
  void End() override {
    // The throw comes before open_ is cleared, so the destructor's Abort then counts the failed
    // job as aborted.
    if (cfg_.failEnd) throw ts::print::PrintError("The printer refused the job.");
    open_ = false;
    ++log_->ended;
    log_->lastPage = page_;
    done_.push_back(page_);
    log_->pages.insert(log_->pages.end(), done_.begin(), done_.end());
  }
  void Abort() override {
    // Only the first Abort of an open job counts; after End or an earlier Abort it does nothing.
    if (!open_) return;
    open_ = false;
    ++log_->aborted;
  }

 private:
  void StartPage() {
    page_ = std::make_shared<ts::gdi::Bitmap>(w_, h_);
    page_->SetDpi(cfg_.dpiX, cfg_.dpiY);
  }

  FakePrinterConfig cfg_;
  std::shared_ptr<FakePrinterLog> log_;
  int32_t w_, h_;
  std::shared_ptr<ts::gdi::Bitmap> page_;
  std::vector<std::shared_ptr<ts::gdi::Bitmap>> done_;
  bool open_ = true;
};

inline std::unique_ptr<ts::print::PrintJob> FakePrinter::Begin(const std::string&) {
  if (cfg_.failBegin) throw ts::print::PrintError("The print job could not be started.");
  // Pages are the physical size less the physical offsets, e.g. 4961 - 50 = 4911 px wide with
  // offsetX 50; 1000 x 1000 is used when the printer reports no size.
  auto page = PhysicalPageSize().value_or(ts::print::PageSize{1000, 1000});
  return std::make_unique<FakeJob>(cfg_, log_, page.Width - cfg_.offsetX,
                                   page.Height - cfg_.offsetY);
}

// A template of width x height millimetres with the default face and no areas.
inline TTemplate MakeTemplate(double widthMm, double heightMm, const char* face = "Arial") {
  TTemplate t;
  t.Width = widthMm;
  t.Height = heightMm;
  t.FontName = face;
  return t;
}

// Appends an area and returns it.
inline TArea& AddArea(TTemplate& t, TxAreaType type, double left, double top, double width,
                      double height, const AnsiString& value, const char* face = "Arial",
                      int32_t maxFontSize = 0) {
  auto a = std::make_unique<TArea>();
  // IDs follow position: "a0", "a1" and so on.
  a->ID = "a" + std::to_string(t.Areas.size());
  a->AreaType = type;
  a->Left = left;
  a->Top = top;
  a->Width = width;
  a->Height = height;
  a->Value = value;
  a->FontName = face;
  a->MaxFontSize = maxFontSize;
  // Every new area prints; tests clear IsPrint through the returned reference.
  a->IsPrint = true;
  t.Areas.push_back(std::move(a));
  return *t.Areas.back();
}

}  // namespace pagina::testing
