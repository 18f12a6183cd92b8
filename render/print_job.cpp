// The print job of a filled template and the calibration page.
#include "render/print_job.h"

#include <QString>

#include "common/rounding.h"
#include "render/draw.h"
#include "render/page_placement.h"
#include "render/print_pages.h"
#include "render/printer_setup.h"

namespace pagina {
namespace {

using ts::gdi::Canvas;

// Document names the jobs carry in the printer's queue.
constexpr const char* kTemplateJobTitle = "Pagina";
// Queue names of the calibration and proof jobs; template jobs without a title of their own use
// kTemplateJobTitle.
constexpr const char* kCalibrationJobTitle = "Pagina calibration";
constexpr const char* kProofJobTitle = "Pagina proof";

// Texts of the calibration page.
const QString kVerticalArrow = QStringLiteral("↙");
const QString kVerticalCaption1 = QStringLiteral("请量出此竖线与纸边缘的距离（毫米）");
const QString kVerticalCaption2 = QStringLiteral("并填入左偏移");
const QString kHorizontalArrow = QStringLiteral("↗");
const QString kHorizontalCaption1 = QStringLiteral("请量出此横线与纸边缘的距离（毫米）");
const QString kHorizontalCaption2 = QStringLiteral("并填入上偏移");
const QString kPortraitNote = QStringLiteral("横向纠偏中......");
const QString kLandscapeNote = QStringLiteral("纵向纠偏中......");

// Runs `draw` inside one job; a failure midway aborts the job and is rethrown.
template <typename Draw>
void RunJob(const std::string& title, Draw draw) {
  // The printer chosen by the caller's SetupPrinter starts the job; the job object is owned here
  // and dropped when RunJob returns or throws.
  std::unique_ptr<ts::print::PrintJob> job = CurrentPrinter().Begin(title);
  try {
    draw(*job);
    // End is reached only when every drawing step returned; any exception, of any type, aborts the
    // job before it reaches the caller.
    job->End();
  } catch (...) {
    job->Abort();
    throw;
  }
}

// The area's rectangle in device pixels on the page.
TPixelRect DeviceRect(const TArea& a, const TPrinterMetrics& m, FormShift s) {
  // The far edges convert Left + Width from millimetres rather than adding a converted width, so
  // each edge sits at the rounded position of its own coordinate; at 600 dpi an area at 10 mm
  // starts 236 pixels right of the origin plus the shift.
  return {MmToPixels(m.DpiX, a.Left) + m.OriginX + s.dx,
          MmToPixels(m.DpiY, a.Top) + m.OriginY + s.dy,
          MmToPixels(m.DpiX, a.Left + a.Width) + m.OriginX + s.dx,
          MmToPixels(m.DpiY, a.Top + a.Height) + m.OriginY + s.dy};
}

void PrintAreas(Canvas& c, const TTemplate& tmpl, const TPrinterMetrics& m, FormShift s,
                int32_t printHeight) {
  // Stored font heights were fitted on LayoutBitmap, so each is rescaled by printHeight over this
  // height when the font is selected.
  const int32_t layoutHeight = LayoutBitmapHeight();
  for (const auto& a : tmpl.Areas) {
    // Areas not marked for printing and areas without a value draw nothing.
    if (!a->IsPrint || a->Value.empty()) continue;
    SelectAreaFont(c, *a, printHeight, layoutHeight);
    DrawArea(c, DeviceRect(*a, m, s), tmpl, *a, true, false);
  }
}

// The outline of every area for a proof: printing areas in black, the others in gray dashes.
void DrawAreaFrames(Canvas& c, const TTemplate& tmpl, const TPrinterMetrics& m, FormShift s) {
  // Clear brush: the frames are outlines only, so the background and the other frames stay
  // visible.
  c.SetBrushStyle(ts::gdi::BrushStyle::Clear);
  for (const auto& a : tmpl.Areas) {
    c.SetPenColor(a->IsPrint ? QColor(Qt::black) : kNonPrintingGray);
    c.SetPenStyle(a->IsPrint ? ts::gdi::PenStyle::Solid : ts::gdi::PenStyle::Dash);
    const TPixelRect r = DeviceRect(*a, m, s);
    c.Rectangle(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
  }
  // Back to a solid black pen and solid brush, since PrintAreas draws on the same canvas right
  // after.
  c.SetPenColor(Qt::black);
  c.SetPenStyle(ts::gdi::PenStyle::Solid);
  c.SetBrushStyle(ts::gdi::BrushStyle::Solid);
}

// Pictures of a page go to the job, which may embed their JPEG streams.
PageImageSink JobImageSink(ts::print::PrintJob& job) {
  // Captures the job by reference; the sink is used only inside RunJob's draw, while the job
  // lives.
  return [&job](const ts::gdi::Rect& dest, const QImage& image, std::span<const uint8_t> jpeg) {
    job.DrawImage(dest, image, jpeg);
  };
}

// DrawFormPage with the background already decoded (null: none). A job of many pages hands
// every page the same picture, which the PDF device then stores once.
void DrawForm(Canvas& c, const TTemplate& tmpl, const QImage& picture, TxAlign placement,
              const PrintCorrection& correction, bool frames, const PageImageSink& drawImage) {
  // A copy of the metrics SetupPrinter left, read once for the whole page.
  const TPrinterMetrics m = PrinterMetrics;
  // The print bitmap: the form at the printer's resolution. Its pixels are never needed:
  // the background goes to the page as the picture scaled to this size, and its height
  // scales the fonts.
  const int32_t w = MmToPixels(m.DpiX, tmpl.Width);
  const int32_t h = MmToPixels(m.DpiY, tmpl.Height);
  const FormShift s = PlacementShift(m, placement, w, h);
  // Only a factor other than 1 turns on scaling, so an uncorrected page draws unscaled.
  const bool scaled = correction.ScaleX != 1 || correction.ScaleY != 1;
  if (scaled) {
    // Scaled about the form's corner, the same point FormOnPaper stretches the form from.
    c.SetDrawingScale(m.OriginX + s.dx, m.OriginY + s.dy, correction.ScaleX, correction.ScaleY);
  }
  if (!picture.isNull()) {
    const ts::gdi::Rect dest{m.OriginX + s.dx, m.OriginY + s.dy, m.OriginX + s.dx + w,
                             m.OriginY + s.dy + h};
    // The picture fills the form's w x h rectangle at its shifted corner; the JPEG bytes go along
    // so the device may store the stream instead of the decoded image.
    drawImage(dest, picture, tmpl.Picture.JpegBytes());
  }
  // Frames go down before the areas, so the values are drawn over them.
  if (frames) DrawAreaFrames(c, tmpl, m, s);
  PrintAreas(c, tmpl, m, s, h);
  // Identity scale again, so nothing drawn later on this canvas is stretched.
  if (scaled) c.SetDrawingScale(0, 0, 1, 1);
}

// Millimetre positions and lengths of the calibration page in device pixels; positions are
// those of a form whose corner lies at the origin moved by the placement shift.
struct Ruler {
  // A reference: the metrics must outlive the ruler, as the local copy in
  // PrintCalibrationPageCorrected does while its job runs.
  const TPrinterMetrics& m;
  FormShift s;
  int32_t Left() const { return m.OriginX + s.dx; }
  int32_t Top() const { return m.OriginY + s.dy; }
  // Positions add the corner; Mx and My below are bare lengths. At 600 dpi X(10) is 236 pixels
  // right of Left().
  int32_t X(double mm) const { return MmToPixels(m.DpiX, mm) + Left(); }
  int32_t Y(double mm) const { return MmToPixels(m.DpiY, mm) + Top(); }
  int32_t Mx(double mm) const { return MmToPixels(m.DpiX, mm); }
  int32_t My(double mm) const { return MmToPixels(m.DpiY, mm); }
};

void DrawVerticalRuler(Canvas& c, const Ruler& u) {
  const int32_t x = u.X(10);
  c.MoveTo(x, u.Top());
  c.LineTo(x, u.Y(80));
  // 81 ticks, one per millimetre: 5 mm long with the centimetre number every 10 mm, 2 mm every 5
  // mm, 1 mm otherwise.
  for (int i = 0; i <= 80; ++i) {
    c.MoveTo(x, u.Y(i));
    if (i % 10 == 0) {
      c.LineTo(x + u.Mx(5), u.Y(i));
      // Numbers sit 1 mm plus a pixel right of and below the tick's start, clear of the line.
      c.TextOut(x + u.Mx(1) + 1, u.Y(i) + u.My(1) + 1, QString::number(i / 10));
    } else if (i % 5 == 0) {
      c.LineTo(x + u.Mx(2), u.Y(i));
    } else {
      c.LineTo(x + u.Mx(1), u.Y(i));
    }
  }
  // The arrow and the two caption lines sit between 42 and 47 mm down the scale.
  c.TextOut(x + u.Mx(1) + 1, u.Y(45) + u.My(1) + 1, kVerticalArrow);
  c.TextOut(x + u.Mx(5) + 1, u.Y(42) + u.My(1) + 1, kVerticalCaption1);
  c.TextOut(x + u.Mx(5) + 1, u.Y(47) + u.My(1) + 1, kVerticalCaption2);
}

void DrawHorizontalRuler(Canvas& c, const Ruler& u) {
  const int32_t y = u.Y(10);
  c.MoveTo(u.Left(), y);
  c.LineTo(u.X(200), y);
  // 201 ticks along 200 mm, laid out as the vertical scale but hanging down from the horizontal
  // line.
  for (int i = 0; i <= 200; ++i) {
    c.MoveTo(u.X(i), y);
    if (i % 10 == 0) {
      c.LineTo(u.X(i), y + u.My(5));
      c.TextOut(u.X(i) + u.Mx(1) + 1, y + u.My(1) + 1, QString::number(i / 10));
    } else if (i % 5 == 0) {
      c.LineTo(u.X(i), y + u.My(2));
    } else {
      c.LineTo(u.X(i), y + u.My(1));
    }
  }
  const int32_t x10 = u.X(10);
  // Placed from the 10 mm mark: the arrow 96 mm along the scale, the captions 76 mm along.
  c.TextOut(x10 + u.Mx(86) + 1, y + u.My(1) + 1, kHorizontalArrow);
  c.TextOut(x10 + u.Mx(66) + 1, y + u.My(5) + 1, kHorizontalCaption1);
  c.TextOut(x10 + u.Mx(66) + 1, y + u.My(10) + 1, kHorizontalCaption2);
}

}  // namespace

void PrintTemplate(const TTemplate* tmpl, const AnsiString& printerName, bool landscape,
                   TxAlign placement, double offsetHmm, double offsetVmm,
                   const std::string& jobTitle) {
  // A null template returns before SetupPrinter, so the printer state is left as it was.
  if (tmpl == nullptr) return;
  SetupPrinter(printerName, landscape, offsetHmm, offsetVmm);
  // Offsets only; the scale factors stay 1.
  const PrintCorrection correction{offsetHmm, offsetVmm, 1, 1};
  RunJob(jobTitle.empty() ? kTemplateJobTitle : jobTitle, [&](ts::print::PrintJob& job) {
    // Background per the template's IsPrintBack; no frames.
    DrawFormPage(job.Canvas(), *tmpl, placement, correction, tmpl->IsPrintBack, false,
                 JobImageSink(job));
  });
}

void DrawFormPage(Canvas& c, const TTemplate& tmpl, TxAlign placement,
                  const PrintCorrection& correction, bool background, bool frames,
                  const PageImageSink& drawImage) {
  // The background is decoded only when asked for.
  DrawForm(c, tmpl, background ? PictureImage(tmpl) : QImage(), placement, correction, frames,
           drawImage);
}

void PrintTemplatePages(TTemplate& tmpl, const AnsiString& printerName, bool landscape,
                        TxAlign placement, const PrintCorrection& correction, size_t pageCount,
                        const std::function<void(size_t page)>& fillPage) {
  // No pages: no printer setup and no job.
  if (pageCount == 0) return;
  SetupPrinter(printerName, landscape, correction.OffsetHmm, correction.OffsetVmm);
  // Decoded once and shared by every page of the job.
  const QImage picture = tmpl.IsPrintBack ? PictureImage(tmpl) : QImage();
  RunJob(kTemplateJobTitle, [&](ts::print::PrintJob& job) {
    for (size_t i = 0; i < pageCount; ++i) {
      // A new page before every page but the first, so the job ends without a blank page.
      if (i > 0) job.NewPage();
      // fillPage(i) runs before page i is drawn, so what it changes in tmpl is what that page
      // shows.
      fillPage(i);
      DrawForm(job.Canvas(), tmpl, picture, placement, correction, false, JobImageSink(job));
    }
  });
}

void PrintProof(const TTemplate& tmpl, const AnsiString& printerName, bool landscape,
                TxAlign placement, const PrintCorrection& correction) {
  SetupPrinter(printerName, landscape, correction.OffsetHmm, correction.OffsetVmm);
  RunJob(kProofJobTitle, [&](ts::print::PrintJob& job) {
    // A proof always carries the background and the area frames.
    DrawFormPage(job.Canvas(), tmpl, placement, correction, true, true, JobImageSink(job));
  });
}

QImage ProofImage(const TTemplate& tmpl, const AnsiString& printerName, bool landscape,
                  TxAlign placement, const PrintCorrection& correction) {
  SetupPrinter(printerName, landscape, correction.OffsetHmm, correction.OffsetVmm);
  const TPrinterMetrics m = PrinterMetrics;
  // A bitmap of the whole page at the printer's resolution takes the place of a job's canvas.
  ts::gdi::Bitmap page(m.PageWidth, m.PageHeight);
  page.SetDpi(m.DpiX, m.DpiY);
  Canvas& c = page.GetCanvas();
  DrawFormPage(c, tmpl, placement, correction, true, true,
               [&c](const ts::gdi::Rect& dest, const QImage& image, std::span<const uint8_t>) {
                 // Pictures are stretched onto the bitmap; the JPEG bytes are ignored here.
                 c.StretchDraw(dest, image);
               });
  QImage image = page.Image();
  // Stores the resolution in the image: 600 dpi is 600 / 0.0254 = 23622.05, so 23622 dots per
  // metre.
  image.setDotsPerMeterX(ts::Round(m.DpiX / 0.0254L));
  image.setDotsPerMeterY(ts::Round(m.DpiY / 0.0254L));
  return image;
}

void PrintCalibrationPage(const AnsiString& printerName, bool landscape, double offsetHmm,
                          double offsetVmm) {
  // Offsets only, unscaled.
  PrintCalibrationPageCorrected(printerName, landscape, {offsetHmm, offsetVmm, 1, 1});
}

void PrintCalibrationPageCorrected(const AnsiString& printerName, bool landscape,
                                   const PrintCorrection& correction,
                                   const std::optional<CalibratedForm>& form) {
  SetupPrinter(printerName, landscape, correction.OffsetHmm, correction.OffsetVmm);
  const TPrinterMetrics m = PrinterMetrics;
  // With a form, the rulers get the shift a form of that size and placement would get, so they
  // land where that form prints; without one, no shift.
  const FormShift shift =
      form ? PlacementShift(m, form->Placement, MmToPixels(m.DpiX, form->WidthMm),
                            MmToPixels(m.DpiY, form->HeightMm))
           : FormShift{};
  RunJob(kCalibrationJobTitle, [&](ts::print::PrintJob& job) {
    Canvas& c = job.Canvas();
    const Ruler u{m, shift};
    if (correction.ScaleX != 1 || correction.ScaleY != 1) {
      // Scaled about the rulers' corner, as DrawForm scales about the form's.
      c.SetDrawingScale(u.Left(), u.Top(), correction.ScaleX, correction.ScaleY);
    }
    // One font size for every number and caption on the page.
    c.SetFontSize(8);
    DrawVerticalRuler(c, u);
    DrawHorizontalRuler(c, u);
    // The note follows the orientation SetupPrinter left in the metrics and sits 40 mm right of
    // and 20 mm below the point where the two lines cross.
    c.TextOut(u.X(10) + u.Mx(40) + 1, u.Y(10) + u.My(20) + 1,
              m.Landscape ? kLandscapeNote : kPortraitNote);
  });
}

}  // namespace pagina
