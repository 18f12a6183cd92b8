// Printers as the template engine sees them: a system printer list, one current printer (as
// a desktop program has one), device values (orientation, resolution, physical offsets,
// physical page size) and print jobs of one page. The system printers are those of Qt
// PrintSupport over CUPS: a job is drawn into a PDF laid out like the device's page and
// handed to the queue with libcups, so a queue that refuses it is reported; a virtual
// printer writes PDF files (A4, zero physical offsets). Pictures drawn from JPEG streams go
// into the PDF as those streams.
//
// PrinterSystem is the operating-system edge: tests inject faults by giving the process-wide
// selection another system (Printers().Reset).
// Not thread-safe: used from the GUI thread only (the control facade serialises callers).
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gdi/canvas.h"

namespace ts::print {

// Any failure of a printer or a print job; the message is one sentence for the user.
class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PageSize {
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const PageSize&) const = default;
};

// One open print job, of one page unless NewPage adds more. Destroying a job that was not ended
// aborts it: nothing is printed and nothing stays open.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  // The page canvas in device pixels; its origin is the corner of the printable area.
  virtual gdi::Canvas& Canvas() = 0;
  // Draws an image scaled into `dest` (page pixels). `jpeg`, when not empty, is the JPEG
  // stream the image was decoded from, which a device may embed as it is.
  virtual void DrawImage(const gdi::Rect& dest, const QImage& image,
                         std::span<const uint8_t> jpeg) = 0;
  // Finishes the current page and starts the next one of the same job; the canvas keeps
  // its state. Throws PrintError when the device cannot add a page (the job stays open for
  // Abort).
  virtual void NewPage() {
    throw PrintError("This printer cannot print more than one page per job.");
  }
  // Finishes the page and hands the job to the device. Throws PrintError when the device
  // refuses it (the job is then aborted).
  virtual void End() = 0;
  // Drops the job; nothing is printed. Safe to call more than once.
  virtual void Abort() = 0;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // The printer's name as the system lists it (UTF-8).
  virtual std::string Name() const = 0;
  // False for a device whose orientation cannot be set (SetLandscape then does nothing).
  virtual bool HasDeviceMode() const = 0;
  virtual void SetLandscape(bool landscape) = 0;
  virtual bool Landscape() const = 0;
  // Resolution in dots per inch.
  virtual int32_t DpiX() const = 0;
  virtual int32_t DpiY() const = 0;
  // Distance in device pixels from the paper's edges to the printable area.
  virtual int32_t PhysicalOffsetX() const = 0;
  virtual int32_t PhysicalOffsetY() const = 0;
  // The paper's size in device pixels in the current orientation; nothing when the device
  // cannot tell.
  virtual std::optional<PageSize> PhysicalPageSize() const = 0;
  // Starts a job of one page named `title`. Throws PrintError when no job can be started.
  virtual std::unique_ptr<PrintJob> Begin(const std::string& title) = 0;
};

struct PrinterEntry {
  std::string Name;  // UTF-8
  bool IsDefault = false;
};

class PrinterSystem {
 public:
  virtual ~PrinterSystem() = default;
  // The installed printers in the system's order.
  virtual std::vector<PrinterEntry> List() = 0;
  // Opens a listed printer by its exact name. Throws PrintError when it cannot be opened.
  virtual std::unique_ptr<Printer> Open(const std::string& name) = 0;
};

// The printers of this machine through Qt PrintSupport (CUPS). Needs a GUI application
// (gdi::EnsureGuiApplication); the returned object lives until the process ends.
PrinterSystem& SystemPrinters();

// Resolution of the virtual PDF printer unless the caller chooses another.
inline constexpr int32_t kDefaultPdfDpi = 600;

// A virtual printer that writes one PDF file per job to `outputPath`: A4, zero physical
// offsets, `dpi` dots per inch in both directions. With an empty path it still reports its
// device values, but Begin throws PrintError ("no printer is installed").
// Throws PrintError for a resolution outside 1..9600.
std::unique_ptr<Printer> MakePdfPrinter(const std::string& outputPath,
                                        int32_t dpi = kDefaultPdfDpi);

// The A4 sheet in device pixels at 600 dots per inch, used when a printer cannot tell its
// paper size: 4961 x 7016 in portrait, 7016 x 4961 in landscape.
PageSize A4At600(bool landscape);

// The process's current printer and the system it chooses from.
class PrinterSelection {
 public:
  explicit PrinterSelection(PrinterSystem& system) : system_(&system) {}

  // The current printer. At first the system's default printer (or its first one); when the
  // system has no printer at all, a virtual PDF printer without an output file, so layout
  // still has device values while any print job fails with "no printer is installed".
  // Throws PrintError when the chosen printer cannot be opened.
  Printer& Current();
  // The name, as listed, of the printer whose name equals `name` without regard to case, or
  // nothing when no listed name matches (an empty name never matches).
  std::optional<std::string> ListedName(const std::string& name);
  // Makes the printer of ListedName(name) the current one. Returns false, keeping the current
  // printer, when there is none. Throws PrintError when the printer cannot be opened.
  bool SelectByName(const std::string& name);
  // Makes `printer` (for example a virtual PDF printer) the current one.
  void Use(std::unique_ptr<Printer> printer);
  // Chooses from another system from now on and forgets the current printer.
  void Reset(PrinterSystem& system);
  PrinterSystem& System() { return *system_; }

 private:
  PrinterSystem* system_;
  std::unique_ptr<Printer> current_;
};

// The one selection of the process, over SystemPrinters() until Reset.
PrinterSelection& Printers();

}  // namespace ts::print
