/*
 * Finds where a template's form lands on the printed paper: PlacementShift moves the form's corner
 * for a landscape placement, FormOnPaper converts the template's millimetre size to device pixels,
 * adds the printable-area origin, the physical offset and that shift, and scales the far corner,
 * and FormFitsPaper checks the result against the paper with a tiny tolerance.
 */
#include "render/page_placement.h"

#include "common/rounding.h"

namespace pagina {

FormShift PlacementShift(const TPrinterMetrics& m, TxAlign placement, int32_t w, int32_t h) {
  if (!m.Landscape) return {};
  switch (placement) {
    case alLeft:
      return {0, m.PageHeight - h};
    case alRight:
      return {0, 0};
    case alCenter:
      // Half the spare height, rounded: a 2362-pixel form on a 4961-pixel page gives 1299.5, so
      // 1300.
      return {m.PageWidth - w, ts::Round(static_cast<long double>(m.PageHeight - h) / 2)};
  }
  return {};
}

PaperRect FormOnPaper(const TPrinterMetrics& m, const TTemplate& tmpl, TxAlign placement,
                      double scaleX, double scaleY) {
  const int32_t w = MmToPixels(m.DpiX, tmpl.Width);
  const int32_t h = MmToPixels(m.DpiY, tmpl.Height);
  const FormShift s = PlacementShift(m, placement, w, h);
  // Drawing coordinates start at the printable area, PhysicalOffset into the paper.
  const double left = m.OriginX + m.PhysicalOffsetX + s.dx;
  const double top = m.OriginY + m.PhysicalOffsetY + s.dy;
  return {left, top, left + w * scaleX, top + h * scaleY};
}

bool FormFitsPaper(const TPrinterMetrics& m, const TTemplate& tmpl, TxAlign placement,
                   double scaleX, double scaleY) {
  constexpr double kSlack = 1e-6;  // of a pixel, for the scaled sizes
  const PaperRect r = FormOnPaper(m, tmpl, placement, scaleX, scaleY);
  return r.left > -kSlack && r.top > -kSlack && r.right <= m.PageWidth + kSlack &&
         r.bottom <= m.PageHeight + kSlack;
}

}  // namespace pagina
