// Where the form lies on the printed page: the shift that the landscape placement gives it
// and its rectangle on the paper. Printing, proofs and the fit check of a preview all place
// the form this way.
//
// Pure functions of the printer state they are given; safe from any thread.
#pragma once

#include <cstdint>

#include "template/model.h"

namespace pagina {

// A move of the form's corner in device pixels.
struct FormShift {
  int32_t dx = 0;
  int32_t dy = 0;
};

// Where a form of w x h device pixels goes on the page of `m`: portrait pages ignore the
// placement; in landscape alLeft moves it to the bottom of the page, alCenter to the right
// end and centred vertically (rounded to nearest, ties to even), alRight leaves it.
FormShift PlacementShift(const TPrinterMetrics& m, TxAlign placement, int32_t w, int32_t h);

// The form's rectangle on the paper in device pixels, measured from the paper's top-left
// corner: the corner at the caller's offsets (a positive offset moves the print left or
// up) moved by the placement, the size the template's at the printer's resolution
// stretched by the scale factors.
struct PaperRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};
PaperRect FormOnPaper(const TPrinterMetrics& m, const TTemplate& tmpl, TxAlign placement,
                      double scaleX = 1, double scaleY = 1);

// Whether that rectangle lies wholly on the paper (PageWidth x PageHeight).
bool FormFitsPaper(const TPrinterMetrics& m, const TTemplate& tmpl, TxAlign placement,
                   double scaleX = 1, double scaleY = 1);

}  // namespace pagina
