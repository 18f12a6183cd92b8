// Printer set-up of the template engine: choosing the printer, its orientation and the
// caller's offsets, which fill the process-wide PrinterMetrics, and the process-wide work
// bitmaps LayoutBitmap (printer resolution, the current template's size; layout measures text
// on it) and ScratchBitmap (the size of the last screen drawing target).
//
// Threading: GUI thread only. The state is process-wide and unlocked; the control facade
// serialises callers with its lock.
#pragma once

#include "common/codepage.h"
#include "platform/gdi/bitmap.h"
#include "platform/print/printer.h"
#include "template/model.h"

namespace pagina {

// Selects the printer and fills PrinterMetrics:
//  1. a non-empty name equal (without regard to case) to a listed printer makes that printer
//     the current one; any other name keeps the current printer (at first the system's
//     default; with no printer installed, a virtual A4 600 dpi PDF printer that measures
//     but cannot print);
//  2. sets portrait or landscape when the printer has a device mode;
//  3. PageWidth/PageHeight: the physical page size, or A4 at 600 dpi (4961 x 7016, swapped
//     in landscape) when the printer cannot tell;
//  4. DpiX, DpiY, PhysicalOffsetX/Y and Landscape from the printer;
//  5. OffsetXPx = Round(DpiX * offsetHmm / 25.4), OffsetYPx likewise with DpiY and offsetVmm,
//     OriginX = -(PhysicalOffsetX + OffsetXPx), OriginY = -(PhysicalOffsetY + OffsetYPx).
// A positive horizontal offset moves the print left, a positive vertical one moves it up.
// Throws ts::print::PrintError when the printer cannot be opened.
void SetupPrinter(const AnsiString& printerName, bool landscape, double offsetHmm,
                  double offsetVmm);

// SetupPrinter(printerName, portrait, 0, 0); then, when `tmpl` is given, replaces
// LayoutBitmap by one of MmToPixels(DpiX, Width) x MmToPixels(DpiY, Height) pixels at the
// printer's resolution. Does not lay out any area again. Throws as SetupPrinter does.
void PrepareLayoutBitmap(const TTemplate* tmpl, const AnsiString& printerName);

// Step 6 of a template load: PrepareLayoutBitmap(&tmpl, no name). Pass it to
// LoadTemplateFile/LoadTemplateBytes as their prepareLayout hook.
void PrepareLayoutAfterLoad(TTemplate& tmpl);

// The layout bitmap, or nullptr before the first PrepareLayoutBitmap with a template. It
// allocates no pixels unless something draws on it (layout only measures).
ts::gdi::Bitmap* LayoutBitmap();
// Its height, the layout's surface height that drawing scales font heights from; 0 while
// there is none.
int32_t LayoutBitmapHeight();

// The scratch bitmap of screen drawing, created (0 x 0) on first use.
ts::gdi::Bitmap& ScratchBitmap();
// Releases the scratch bitmap (the design view does so when it loads another template);
// the next screen drawing creates it again.
void ReleaseScratchBitmap();
// True while the scratch bitmap exists.
bool ScratchBitmapExists();

// The printer that the last set-up chose (see SetupPrinter step 1).
ts::print::Printer& CurrentPrinter();

}  // namespace pagina
