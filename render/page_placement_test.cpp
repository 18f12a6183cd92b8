#include "render/page_placement.h"

#include <gtest/gtest.h>

namespace pagina {
namespace {

// A4 at 600 dpi, the printable area 100 pixels into the paper on both sides.
TPrinterMetrics A4(bool landscape, double offsetHmm = 0, double offsetVmm = 0) {
  TPrinterMetrics m;
  m.Landscape = landscape;
  m.DpiX = m.DpiY = 600;
  m.PageWidth = landscape ? 7016 : 4961;
  m.PageHeight = landscape ? 4961 : 7016;
  m.PhysicalOffsetX = m.PhysicalOffsetY = 100;
  m.OffsetXPx = MmToPixels(600, offsetHmm);
  m.OffsetYPx = MmToPixels(600, offsetVmm);
  m.OriginX = -(m.PhysicalOffsetX + m.OffsetXPx);
  m.OriginY = -(m.PhysicalOffsetY + m.OffsetYPx);
  return m;
}

TTemplate Form(double widthMm, double heightMm) {
  TTemplate t;
  t.Width = widthMm;
  t.Height = heightMm;
  return t;
}

TEST(PagePlacement, LandscapePlacementsShiftTheForm) {
  // A 200 x 100 mm form is 4724 x 2362 pixels at 600 dpi.
  const struct {
    bool landscape;
    TxAlign placement;
    int32_t dx, dy;
  } cases[] = {
      {true, alRight, 0, 0},
      {true, alLeft, 0, 4961 - 2362},       // to the bottom
      {true, alCenter, 7016 - 4724, 1300},  // the right end; 1299.5 rounds to even
      {false, alLeft, 0, 0},                // portrait ignores the placement
      {false, alCenter, 0, 0},
  };
  for (const auto& c : cases) {
    const FormShift s = PlacementShift(A4(c.landscape), c.placement, 4724, 2362);
    EXPECT_EQ(s.dx, c.dx) << c.landscape << " " << int(c.placement);
    EXPECT_EQ(s.dy, c.dy) << c.landscape << " " << int(c.placement);
  }
}

TEST(PagePlacement, AFormFitsInOnePlacementAndNotInAnother) {
  // A 200 x 150 mm form on landscape A4 (297 x 210 mm).
  const TTemplate form = Form(200, 150);
  const struct {
    double offsetH, offsetV;
    TxAlign placement;
    double scaleX;
    bool fits;
  } cases[] = {
      // Printed 20 mm higher: off the top where the form stays at the top of the page; on
      // the page when it goes to the bottom (60 mm lower) or is centred (30 mm lower).
      {0, 20, alRight, 1, false},
      {0, 20, alLeft, 1, true},
      {0, 20, alCenter, 1, true},  // and its right edge on the paper's
      // Printed 10 mm further right: on the page at the left end, off it at the right end.
      {-10, 0, alRight, 1, true},
      {-10, 0, alCenter, 1, false},
      // Stretched by half across: 300 mm.
      {0, 0, alRight, 1.5, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormFitsPaper(A4(true, c.offsetH, c.offsetV), form, c.placement, c.scaleX, 1), c.fits)
        << c.offsetH << " " << c.offsetV << " " << int(c.placement) << " " << c.scaleX;
  }
  // The physical offset does not move the form on the paper; the offsets do.
  const PaperRect r = FormOnPaper(A4(true, 0, 20), form, alLeft);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, -MmToPixels(600, 20) + 4961 - MmToPixels(600, 150));
}

}  // namespace
}  // namespace pagina
