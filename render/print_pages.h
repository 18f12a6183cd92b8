// Print jobs beyond the single copy: a correction of offsets and scale per printer, one job
// of many pages (one filled form per page), and the form drawn onto any page-sized canvas
// (for proofs). The page of every variant is laid out exactly as PrintTemplate lays it out.
//
// Threading: GUI thread only (process-wide printer state and work bitmaps, as print_job.h).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

#include <QImage>

#include "common/codepage.h"
#include "platform/gdi/canvas.h"
#include "template/model.h"

namespace pagina {

// How a printer's output is corrected. Offsets in millimetres as SetupPrinter takes them (a
// positive horizontal offset moves the print left, a positive vertical one up); the scale
// factors stretch the form about its top-left corner on the page (1 = unscaled), for a
// printer whose paper feed or head lays out 200 mm as, say, 199.
struct PrintCorrection {
  double OffsetHmm = 0;
  double OffsetVmm = 0;
  double ScaleX = 1;
  double ScaleY = 1;
};

// Draws a picture onto the page: its destination in page pixels, the decoded image and the
// JPEG stream it came from (may be empty).
using PageImageSink = std::function<void(const ts::gdi::Rect& dest, const QImage& image,
                                         std::span<const uint8_t> jpeg)>;

// Draws the form onto a page whose printer state is PrinterMetrics (after SetupPrinter):
// the background when `background` (through `drawImage`), then each printing area with a
// value, at their millimetre positions moved by the origin and the landscape placement,
// scaled by the correction's factors about the form's corner. `frames` adds the outline of
// every area (printing or not, in gray dashes for the non-printing ones) for proofs.
void DrawFormPage(ts::gdi::Canvas& canvas, const TTemplate& tmpl, TxAlign placement,
                  const PrintCorrection& correction, bool background, bool frames,
                  const PageImageSink& drawImage);

// Prints `pageCount` pages as one job: SetupPrinter(printerName, landscape, correction's
// offsets) once, then for each page i in order fillPage(i) (which sets the values and lays
// the areas out) and the page drawn as PrintTemplate draws it. Nothing is printed when a
// page fails: the job is aborted and the error (a ts::print::PrintError, or whatever
// fillPage threw) is rethrown. Does nothing when pageCount is 0.
void PrintTemplatePages(TTemplate& tmpl, const AnsiString& printerName, bool landscape,
                        TxAlign placement, const PrintCorrection& correction, size_t pageCount,
                        const std::function<void(size_t page)>& fillPage);

// A proof: SetupPrinter(printerName, landscape, correction's offsets), then one job of one
// page with the background picture (whatever IsPrintBack says), the frames of all areas and
// the values, drawn by DrawFormPage. Throws as PrintTemplate.
void PrintProof(const TTemplate& tmpl, const AnsiString& printerName, bool landscape,
                TxAlign placement, const PrintCorrection& correction);

// The same proof drawn onto white paper: an image of the whole page (PageWidth x PageHeight
// of PrinterMetrics) at the printer's resolution, with that resolution in its metadata.
// Throws ts::print::PrintError as SetupPrinter, std::bad_alloc when the page does not fit
// in memory.
QImage ProofImage(const TTemplate& tmpl, const AnsiString& printerName, bool landscape,
                  TxAlign placement, const PrintCorrection& correction);

// The bill a calibration page is printed for: the page goes where a form of this size goes
// with this placement (PlacementShift), so that its lines lie 10 mm inside the bill's paper.
struct CalibratedForm {
  TxAlign Placement = alLeft;
  double WidthMm = 0;
  double HeightMm = 0;
};

// PrintCalibrationPage with the correction's offsets and scale, so the rulers show what the
// printer does with the correction in force, placed as `form` is placed (without one, at
// the corner of the page, as PrintCalibrationPage places it). Throws as PrintCalibrationPage.
void PrintCalibrationPageCorrected(const AnsiString& printerName, bool landscape,
                                   const PrintCorrection& correction,
                                   const std::optional<CalibratedForm>& form = std::nullopt);

}  // namespace pagina
