// Printers on Qt PrintSupport: CUPS printers and the virtual PDF printer.
#include "platform/print/printer.h"

#include <cups/cups.h>
#include <malloc.h>

#include <algorithm>
#include <map>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "common/file_replace.h"
#include "common/rounding.h"
#include "platform/gdi/gui.h"
#include "platform/print/pdf_jpeg.h"

namespace ts::print {
namespace {

// Keeps freed memory in the process while a job is open. Qt's PDF writer sets up and frees
// its buffers (zlib's state, the page's content) for every page; with the C library's
// default thresholds those blocks are mapped and unmapped, or the heap's top is handed back,
// each time, so most of a long job went to page faults. While any job is open, blocks up to
// 32 MB come from the heap and up to 64 MB of free heap is kept; when the last job closes,
// the library's default thresholds return and the free memory is handed back at once.
class HeapKeptForJob {
 public:
  HeapKeptForJob() {
    if (open_++ == 0) Set(kKeptMmapThreshold, kKeptTrimThreshold);
  }
  ~HeapKeptForJob() {
    if (--open_ > 0) return;
    Set(kDefaultThreshold, kDefaultThreshold);
    malloc_trim(0);
  }
  HeapKeptForJob(const HeapKeptForJob&) = delete;
  HeapKeptForJob& operator=(const HeapKeptForJob&) = delete;

 private:
  static constexpr int kKeptMmapThreshold = 32 << 20;  // the largest the library accepts
  static constexpr int kKeptTrimThreshold = 64 << 20;
  static constexpr int kDefaultThreshold = 128 << 10;  // the library's default for both

  static void Set(int mmapThreshold, int trimThreshold) {
    mallopt(M_MMAP_THRESHOLD, mmapThreshold);
    mallopt(M_TRIM_THRESHOLD, trimThreshold);
  }

  static inline int open_ = 0;  // GUI thread only, as every job
};

// The pages of a job: a painter on Qt's PDF writer, laid out like the device's page, whose
// output passes through a JpegPassThrough device into a file. For a CUPS printer the
// finished file is handed to the queue (and removed); for a file printer it is the result,
// written beside the file named and put in its place only when whole (an existing file
// stays as it was when the job fails or is aborted).
class QtPrintJob : public PrintJob {
 public:
  QtPrintJob(const QPageLayout& layout, int resolution, QString file, std::string printerName,
             std::string queue, std::string title)
      : file_(std::move(file)),
        name_(std::move(printerName)),
        queue_(std::move(queue)),
        layout_(layout),
        title_(std::move(title)) {
    bool opened = false;
    if (queue_.empty()) {
      try {
        replacement_ = std::make_unique<ts::FileReplacement>(file_.toStdString(), "the PDF file");
      } catch (const ts::FileReplaceError& e) {
        throw PrintError("The print job could not be started on printer \"" + name_ +
                         "\": " + e.what());
      }
      opened = output_.open(replacement_->Descriptor(), QIODevice::WriteOnly,
                            QFileDevice::DontCloseHandle);
    } else {
      output_.setFileName(file_);
      opened = output_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!opened) {
      const std::string why = output_.errorString().toStdString();
      Discard();
      throw PrintError("The print job could not be started on printer \"" + name_ + "\": " + why +
                       ".");
    }
    passThrough_ = std::make_unique<JpegPassThrough>(output_);
    writer_ = std::make_unique<QPdfWriter>(passThrough_.get());
    writer_->setResolution(resolution);
    writer_->setPageLayout(layout);
    writer_->setTitle(QString::fromStdString(title_));
    if (!painter_.begin(writer_.get())) {
      Discard();
      throw PrintError("The print job could not be started on printer \"" + name_ + "\".");
    }
    canvas_ = std::make_unique<gdi::PainterCanvas>(painter_, writer_->width(), writer_->height(),
                                                   writer_->logicalDpiX(), writer_->logicalDpiY());
  }
  ~QtPrintJob() override { Abort(); }

  gdi::Canvas& Canvas() override { return *canvas_; }

  void DrawImage(const gdi::Rect& dest, const QImage& image,
                 std::span<const uint8_t> jpeg) override {
    if (image.isNull()) return;
    canvas_->StretchDraw(dest, Drawn(image, jpeg));
  }

  void NewPage() override {
    if (!painter_.isActive()) throw PrintError("The print job is no longer open.");
    if (!writer_->newPage() || !passThrough_->Healthy()) {
      throw PrintError("Printer \"" + name_ + "\" could not start another page.");
    }
  }

  void End() override {
    if (!painter_.isActive()) throw PrintError("The print job is no longer open.");
    const bool ended = painter_.end();
    if (!ended || !passThrough_->Finish() || !output_.flush()) {
      Fail("The print job for printer \"" + name_ + "\" could not be written.");
    }
    output_.close();
    if (replacement_) {
      try {
        replacement_->Commit();
      } catch (const ts::FileReplaceError& e) {
        Fail(e.what());
      }
      replacement_.reset();
    }
    if (!queue_.empty()) Submit();
    open_ = false;
  }

  void Abort() override {
    if (!open_) return;
    open_ = false;
    if (painter_.isActive()) painter_.end();
    Discard();
  }

 private:
  [[noreturn]] void Fail(const std::string& message) {
    open_ = false;
    Discard();
    throw PrintError(message);
  }

  // Drops what the job wrote: the spool file, or the replacement of the file printed to.
  void Discard() {
    output_.close();
    if (replacement_) {
      replacement_.reset();
    } else if (!output_.fileName().isEmpty()) {
      output_.remove();
    }
  }

  // What the writer draws for a picture: a stand-in for its JPEG stream when the PDF can
  // carry that stream as it is, else its pixels. One picture drawn on many pages (the same
  // image) is decided once, so its stream is stored once.
  QImage Drawn(const QImage& image, std::span<const uint8_t> jpeg) {
    if (jpeg.empty() || !JpegPassThrough::Works()) return image;
    const auto known = drawn_.find(image.cacheKey());
    if (known != drawn_.end()) return known->second;
    const std::optional<JpegFrame> frame = ReadJpegFrame(jpeg);
    const bool carried = frame && PdfCanCarry(*frame) && frame->Width == image.width() &&
                         frame->Height == image.height();
    const QImage drawn = carried ? passThrough_->StandIn(jpeg, *frame) : image;
    drawn_.emplace(image.cacheKey(), drawn);
    return drawn;
  }

  // Hands the file to the CUPS queue; a queue that refuses it is an error for the caller.
  void Submit() {
    std::vector<std::pair<std::string, std::string>> options = {
        {"media", layout_.pageSize().key().toStdString()}, {"sides", "one-sided"}};
    if (layout_.orientation() == QPageLayout::Landscape) options.push_back({"landscape", "true"});
    std::vector<cups_option_t> cupsOptions;
    for (auto& [name, value] : options) cupsOptions.push_back({name.data(), value.data()});
    const int job =
        cupsPrintFile(queue_.c_str(), QFile::encodeName(file_).constData(), title_.c_str(),
                      static_cast<int>(cupsOptions.size()), cupsOptions.data());
    QFile::remove(file_);
    if (job == 0) {
      throw PrintError("Printer \"" + name_ +
                       "\" did not accept the print job: " + cupsLastErrorString() + ".");
    }
  }

  HeapKeptForJob heap_;  // first: the writer's buffers come after it and go before it
  QString file_;
  std::string name_;
  std::string queue_;
  QPageLayout layout_;
  std::string title_;
  std::unique_ptr<ts::FileReplacement> replacement_;  // a file printer's output until it is whole
  QFile output_;
  std::unique_ptr<JpegPassThrough> passThrough_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  std::unique_ptr<gdi::PainterCanvas> canvas_;
  std::map<qint64, QImage> drawn_;  // by the drawn image's cache key
  bool open_ = true;
};

// A temporary file name for a job's PDF on its way to a queue.
QString SpoolFileName() {
  QTemporaryFile f(QDir::tempPath() + "/pagina-job-XXXXXX.pdf");
  f.setAutoRemove(false);
  if (!f.open()) throw PrintError("No temporary file for the print job can be made.");
  return f.fileName();
}

// A printer described by a QPrinter: a CUPS queue, or PDF output to a file.
class QtPrinter : public Printer {
 public:
  // A CUPS printer.
  explicit QtPrinter(const QPrinterInfo& info)
      : name_(info.printerName().toStdString()),
        printer_(std::make_unique<QPrinter>(info, QPrinter::HighResolution)) {
    UseDeviceMargins();
  }

  // The virtual PDF printer.
  QtPrinter(std::string outputPath, int32_t dpi)
      : name_("PDF file"),
        outputPath_(std::move(outputPath)),
        virtual_(true),
        printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(dpi);
    printer_->setFullPage(true);
    printer_->setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  }

  std::string Name() const override { return name_; }
  bool HasDeviceMode() const override { return true; }
  void SetLandscape(bool landscape) override {
    printer_->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!virtual_) UseDeviceMargins();
  }
  bool Landscape() const override {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape;
  }
  int32_t DpiX() const override { return printer_->logicalDpiX(); }
  int32_t DpiY() const override { return printer_->logicalDpiY(); }
  int32_t PhysicalOffsetX() const override {
    return ts::Round(printer_->pageRect(QPrinter::DevicePixel).left());
  }
  int32_t PhysicalOffsetY() const override {
    return ts::Round(printer_->pageRect(QPrinter::DevicePixel).top());
  }
  std::optional<PageSize> PhysicalPageSize() const override {
    if (virtual_) {
      // A4 exactly, 210 x 297 mm, at the chosen resolution.
      PageSize a4{ts::MmToPixels(DpiX(), 210), ts::MmToPixels(DpiY(), 297)};
      if (Landscape()) std::swap(a4.Width, a4.Height);
      return a4;
    }
    const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    if (!printer_->pageLayout().isValid() || paper.width() < 1 || paper.height() < 1) {
      return std::nullopt;
    }
    return PageSize{ts::Round(paper.width()), ts::Round(paper.height())};
  }
  std::unique_ptr<PrintJob> Begin(const std::string& title) override {
    if (virtual_ && outputPath_.empty()) throw PrintError("No printer is installed.");
    const QString file = virtual_ ? QString::fromStdString(outputPath_) : SpoolFileName();
    return std::make_unique<QtPrintJob>(printer_->pageLayout(), printer_->resolution(), file, name_,
                                        virtual_ ? std::string() : name_, title);
  }

 private:
  // The page's origin at the edge of what the printer can print: its margins are the
  // device's unprintable margins (from its PPD), not the larger ones a page layout starts
  // with, so the physical offsets are the printer's own.
  void UseDeviceMargins() {
    const QPageLayout layout = printer_->pageLayout();
    printer_->setPageMargins(layout.minimumMargins(), layout.units());
  }

  std::string name_;
  std::string outputPath_;
  bool virtual_ = false;
  std::unique_ptr<QPrinter> printer_;
};

class CupsSystem : public PrinterSystem {
 public:
  std::vector<PrinterEntry> List() override {
    gdi::EnsureGuiApplication();
    std::vector<PrinterEntry> out;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
      out.push_back({info.printerName().toStdString(), info.isDefault()});
    }
    return out;
  }

  std::unique_ptr<Printer> Open(const std::string& name) override {
    gdi::EnsureGuiApplication();
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull()) throw PrintError("Printer \"" + name + "\" cannot be opened.");
    return std::make_unique<QtPrinter>(info);
  }
};

}  // namespace

PrinterSystem& SystemPrinters() {
  static CupsSystem* system = new CupsSystem();
  return *system;
}

std::unique_ptr<Printer> MakePdfPrinter(const std::string& outputPath, int32_t dpi) {
  if (dpi < 1 || dpi > 9600) {
    throw PrintError("The resolution " + std::to_string(dpi) + " dpi is outside 1 to 9600 dpi.");
  }
  gdi::EnsureGuiApplication();
  return std::make_unique<QtPrinter>(outputPath, dpi);
}

PageSize A4At600(bool landscape) { return landscape ? PageSize{7016, 4961} : PageSize{4961, 7016}; }

Printer& PrinterSelection::Current() {
  if (current_) return *current_;
  std::vector<PrinterEntry> list = system_->List();
  if (list.empty()) {
    current_ = MakePdfPrinter(std::string(), kDefaultPdfDpi);
    return *current_;
  }
  const PrinterEntry* chosen = &list.front();
  for (const PrinterEntry& e : list) {
    if (e.IsDefault) chosen = &e;
  }
  current_ = system_->Open(chosen->Name);
  return *current_;
}

std::optional<std::string> PrinterSelection::ListedName(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const QString wanted = QString::fromStdString(name);
  for (const PrinterEntry& e : system_->List()) {
    if (QString::fromStdString(e.Name).compare(wanted, Qt::CaseInsensitive) == 0) return e.Name;
  }
  return std::nullopt;
}

bool PrinterSelection::SelectByName(const std::string& name) {
  const std::optional<std::string> listed = ListedName(name);
  if (!listed) return false;
  current_ = system_->Open(*listed);
  return true;
}

void PrinterSelection::Use(std::unique_ptr<Printer> printer) { current_ = std::move(printer); }

void PrinterSelection::Reset(PrinterSystem& system) {
  system_ = &system;
  current_.reset();
}

PrinterSelection& Printers() {
  static PrinterSelection* selection = new PrinterSelection(SystemPrinters());
  return *selection;
}

}  // namespace ts::print
