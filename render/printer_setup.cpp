// Printer set-up and the process-wide work bitmaps.
#include "render/printer_setup.h"

#include <memory>

#include "platform/gdi/gui.h"

namespace pagina {
namespace {

std::unique_ptr<ts::gdi::Bitmap>& LayoutSlot() {
  // The slot is created once and never deleted, so the bitmap it holds is not destroyed at process
  // exit.
  static auto* slot = new std::unique_ptr<ts::gdi::Bitmap>();
  return *slot;
}

std::unique_ptr<ts::gdi::Bitmap>& ScratchSlot() {
  static auto* slot = new std::unique_ptr<ts::gdi::Bitmap>();
  return *slot;
}

}  // namespace

void SetupPrinter(const AnsiString& printerName, bool landscape, double offsetHmm,
                  double offsetVmm) {
  ts::gdi::EnsureGuiApplication();
  ts::print::PrinterSelection& printers = ts::print::Printers();
  if (!printerName.empty()) printers.SelectByName(ts::AnsiToUtf8(printerName));
  ts::print::Printer& printer = printers.Current();
  // Orientation is set before the page size is read, so the size read below belongs to the chosen
  // orientation.
  if (printer.HasDeviceMode()) printer.SetLandscape(landscape);

  const ts::print::PageSize page =
      printer.PhysicalPageSize().value_or(ts::print::A4At600(landscape));
  TPrinterMetrics& m = PrinterMetrics;
  m.PageWidth = page.Width;
  m.PageHeight = page.Height;
  m.DpiX = printer.DpiX();
  m.DpiY = printer.DpiY();
  m.PhysicalOffsetX = printer.PhysicalOffsetX();
  m.PhysicalOffsetY = printer.PhysicalOffsetY();
  m.Landscape = landscape;
  // E.g. 2 mm at 600 dpi is Round(47.24) = 47 px; a negative offset gives a negative count, -1 mm
  // being -24 px.
  m.OffsetXPx = MmToPixels(m.DpiX, offsetHmm);
  m.OffsetYPx = MmToPixels(m.DpiY, offsetVmm);
  m.OriginX = -(m.PhysicalOffsetX + m.OffsetXPx);
  m.OriginY = -(m.PhysicalOffsetY + m.OffsetYPx);
}

void PrepareLayoutBitmap(const TTemplate* tmpl, const AnsiString& printerName) {
  // Layout always uses portrait and zero offsets, and runs even for a null template, so
  // PrinterMetrics is refreshed either way.
  SetupPrinter(printerName, false, 0, 0);
  if (tmpl == nullptr) return;
  const TPrinterMetrics& m = PrinterMetrics;
  auto bitmap = std::make_unique<ts::gdi::Bitmap>(MmToPixels(m.DpiX, tmpl->Width),
                                                  MmToPixels(m.DpiY, tmpl->Height));
  // The bitmap carries the printer's resolution, so text measured on it is measured at the dpi it
  // is printed at.
  bitmap->SetDpi(m.DpiX, m.DpiY);
  LayoutSlot() = std::move(bitmap);
}

void PrepareLayoutAfterLoad(TTemplate& tmpl) { PrepareLayoutBitmap(&tmpl, AnsiString()); }

ts::gdi::Bitmap* LayoutBitmap() { return LayoutSlot().get(); }

int32_t LayoutBitmapHeight() {
  const ts::gdi::Bitmap* layout = LayoutBitmap();
  return layout != nullptr ? layout->Height() : 0;
}

ts::gdi::Bitmap& ScratchBitmap() {
  auto& slot = ScratchSlot();
  // Created empty on first use and kept until ReleaseScratchBitmap.
  if (!slot) slot = std::make_unique<ts::gdi::Bitmap>();
  return *slot;
}

void ReleaseScratchBitmap() { ScratchSlot().reset(); }

bool ScratchBitmapExists() { return ScratchSlot() != nullptr; }

ts::print::Printer& CurrentPrinter() {
  ts::gdi::EnsureGuiApplication();
  return ts::print::Printers().Current();
}

}  // namespace pagina
