// Printers on Qt PrintSupport: CUPS printers and the virtual PDF printer.
#include "platform/print/printer.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "common/rounding.h"
#include "platform/gdi/gui.h"

namespace ts::print {
namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// One page of a job on a QPrinter: a painter begun on it and a canvas over the painter.
class QtPrintJob : public PrintJob {
 public:
  // `outputFile`: the file a file printer writes, removed again when the job is aborted.
  QtPrintJob(QPrinter& printer, std::string printerName, QString outputFile)
      : printer_(printer), name_(std::move(printerName)), outputFile_(std::move(outputFile)) {
    if (!painter_.begin(&printer_)) {
      throw PrintError("The print job could not be started on printer \"" + name_ + "\".");
    }
    const QRect page = printer_.pageRect(QPrinter::DevicePixel).toRect();
    canvas_ = std::make_unique<gdi::PainterCanvas>(painter_, page.width(), page.height(),
                                                   printer_.logicalDpiX(),
                                                   printer_.logicalDpiY());
  }
  ~QtPrintJob() override { Abort(); }

  gdi::Canvas& Canvas() override { return *canvas_; }

  void DrawImage(const gdi::Rect& dest, const QImage& image,
                 std::span<const uint8_t>) override {
    canvas_->StretchDraw(dest, image);
  }

  void End() override {
    if (!painter_.isActive()) throw PrintError("The print job is no longer open.");
    const bool ended = painter_.end();
    if (!ended || printer_.printerState() == QPrinter::Error) {
      if (!outputFile_.isEmpty()) QFile::remove(outputFile_);
      throw PrintError("Printer \"" + name_ + "\" did not accept the print job.");
    }
  }

  void Abort() override {
    if (!painter_.isActive()) return;
    printer_.abort();
    painter_.end();
    if (!outputFile_.isEmpty()) QFile::remove(outputFile_);
  }

 private:
  QPrinter& printer_;
  std::string name_;
  QString outputFile_;
  QPainter painter_;
  std::unique_ptr<gdi::PainterCanvas> canvas_;
};

// A printer driven through a QPrinter (a CUPS queue, or PDF output to a file).
class QtPrinter : public Printer {
 public:
  // A CUPS printer.
  explicit QtPrinter(const QPrinterInfo& info)
      : name_(info.printerName().toStdString()),
        printer_(std::make_unique<QPrinter>(info, QPrinter::HighResolution)) {}

  // The virtual PDF printer.
  QtPrinter(std::string outputPath, int32_t dpi)
      : name_("PDF file"),
        outputPath_(std::move(outputPath)),
        printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(dpi);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setFullPage(true);
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    virtual_ = true;
    if (!outputPath_.empty()) printer_->setOutputFileName(Q(outputPath_));
  }

  std::string Name() const override { return name_; }
  bool HasDeviceMode() const override { return true; }
  void SetLandscape(bool landscape) override {
    printer_->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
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
    if (virtual_ && outputPath_.empty()) {
      throw PrintError("No printer is installed.");
    }
    printer_->setDocName(Q(title));
    return std::make_unique<QtPrintJob>(*printer_, name_,
                                        virtual_ ? Q(outputPath_) : QString());
  }

 private:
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
    QPrinterInfo info = QPrinterInfo::printerInfo(Q(name));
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
    throw PrintError("The resolution " + std::to_string(dpi) +
                     " dpi is outside 1 to 9600 dpi.");
  }
  gdi::EnsureGuiApplication();
  return std::make_unique<QtPrinter>(outputPath, dpi);
}

PageSize A4At600(bool landscape) {
  return landscape ? PageSize{7016, 4961} : PageSize{4961, 7016};
}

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

bool PrinterSelection::SelectByName(const std::string& name) {
  if (name.empty()) return false;
  const QString wanted = Q(name);
  for (const PrinterEntry& e : system_->List()) {
    if (Q(e.Name).compare(wanted, Qt::CaseInsensitive) == 0) {
      current_ = system_->Open(e.Name);
      return true;
    }
  }
  return false;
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
