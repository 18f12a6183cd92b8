// Drawing of areas and templates, checked on pixels.
#include <gtest/gtest.h>

#include "platform/gdi/gui.h"
#include "render/draw.h"
#include "render/layout.h"
#include "render/printer_setup.h"
#include "render/qstring_ansi.h"
#include "render/testing/render_testing.h"
#include "template/sample_template.h"

namespace pagina {
namespace {

using testing::AddArea;
using testing::MakeTemplate;

// Multiplying pixel counts by kPx lets the tests give area positions and sizes in millimetres that
// land on whole pixels of the 1000 x 200 bitmaps.
constexpr double kPx = 0.254;  // one pixel on a 1000-pixel-wide 254 mm form
const QRgb kWhite = qRgb(255, 255, 255);

class DrawTest : public ::testing::Test {
 protected:
  // Fonts and text measurement need the GUI application, which is created once for the suite.
  static void SetUpTestSuite() { ts::gdi::EnsureGuiApplication(); }
  // A 254 x 50.8 mm form laid out at 100 dpi: LayoutBitmap is 1000 x 200 pixels, like the
  // 1000 x 200 bitmaps the tests draw on, so fonts are not scaled.
  void SetUp() override {
    t_ = MakeTemplate(254, 200 * kPx);
    // At 100 dpi, 254 mm is 10 inches, or 1000 pixels, and 50.8 mm is 200 pixels.
    ts::print::Printers().Use(ts::print::MakePdfPrinter("", 100));
    PrepareLayoutBitmap(&t_, "");
  }
  // Draws one area (laid out first) on a white 1000 x 200 bitmap.
  QImage DrawOne(TArea& a, bool fitOnDraw = false) {
    LayoutArea(&t_, a);
    ts::gdi::Bitmap bmp(1000, 200);
    // The surface and the layout are both 200 pixels high, so the canvas gets exactly the
    // FontHeight the layout stored.
    SelectAreaFont(bmp.GetCanvas(), a, 200, LayoutBitmap()->Height());
    DrawArea(bmp.GetCanvas(), t_, a, true, fitOnDraw);
    // The image is copied because the bitmap is destroyed on return.
    return bmp.Image().copy();
  }
  // Returns the bounding box of the non-white pixels inside `within` (clipped to the image), or a
  // null rectangle when there are none.
  static QRect Ink(const QImage& img, QRect within) {
    QRect box;
    within &= img.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
      for (int x = within.left(); x <= within.right(); ++x)
        if (img.pixel(x, y) != kWhite) box |= QRect(x, y, 1, 1);
    return box;
  }
  TTemplate t_;
};

TEST_F(DrawTest, SplitCharactersAreRightJustifiedAndCentredInTheirCells) {
  // The area is 800 pixels wide from x = 100, so eight cells are 100 pixels each, and the five
  // characters fill cells 3 to 7.
  TArea& a = AddArea(t_, atSplitText, 100 * kPx, 50 * kPx, 800 * kPx, 60 * kPx, "12345");
  a.SplitCount = 8;
  const QImage img = DrawOne(a);
  for (int cell = 0; cell < 8; ++cell) {
    const QRect ink = Ink(img, QRect(100 + cell * 100, 50, 100, 60));
    if (cell < 3) {
      EXPECT_TRUE(ink.isNull()) << cell;
    } else {
      ASSERT_FALSE(ink.isNull()) << cell;
      // The tolerance allows for the renderer centring the character's advance rather than its
      // visible ink.
      EXPECT_NEAR(ink.center().x(), 100 + cell * 100 + 50, 8)
          << cell;  // advance, not ink, is centred
    }
  }
  // Surplus leading characters are not drawn: "1234567890" shows as "34567890".
  TArea& longer = AddArea(t_, atSplitText, 100 * kPx, 50 * kPx, 800 * kPx, 60 * kPx, "1234567890");
  TArea& shown = AddArea(t_, atSplitText, 100 * kPx, 50 * kPx, 800 * kPx, 60 * kPx, "34567890");
  longer.SplitCount = shown.SplitCount = 8;
  // Equal images show that the two leading characters of the longer value are dropped, not
  // squeezed in.
  EXPECT_EQ(DrawOne(longer), DrawOne(shown));
}

TEST_F(DrawTest, SingleLineAlignsLeftRightOrCentre) {
  // The area's own pixel rectangle: ink must stay inside it, its right edge is x = 799 and its
  // centre is (500, 80).
  const QRect box(200, 40, 600, 80);
  struct Case {
    TxAlign align;
  } cases[] = {{alLeft}, {alRight}, {alCenter}};
  for (const Case& k : cases) {
    // A fresh area is added for each alignment, and its layout happens in DrawOne.
    TArea& a = AddArea(t_, atText, 200 * kPx, 40 * kPx, 600 * kPx, 80 * kPx, "MIDDLE", "Arial", 4);
    a.Align = k.align;
    const QRect ink = Ink(DrawOne(a), QRect(0, 0, 1000, 200));
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(box.contains(ink)) << int(k.align);
    if (k.align == alLeft) {
      EXPECT_NEAR(ink.left(), 200, 6);
    } else if (k.align == alRight) {
      EXPECT_NEAR(ink.right(), 799, 6);
    } else {
      EXPECT_NEAR(ink.center().x(), 500, 3);
    }
    EXPECT_NEAR(ink.center().y(), 80, 6);  // vertically centred
  }
}

TEST_F(DrawTest, FitOnDrawShrinksOnlyWhileTheLineIsWider) {
  TArea& a = AddArea(t_, atText, 0, 0, 900 * kPx, 100 * kPx, "Shrink me", "Arial", 0);
  LayoutArea(&t_, a);
  ts::gdi::Bitmap bmp(1000, 200);
  ts::gdi::Canvas& c = bmp.GetCanvas();
  SelectAreaFont(c, a, 200, 200);
  const int32_t w = c.TextWidth(ToQString(a.Lines[0]));
  // Exactly as wide as the box: no shrinking.
  DrawSingleLine(c, {0, 0, w, 100}, t_, true, true, a);
  // A box exactly as wide as the text is not "wider", so the size stays as laid out.
  EXPECT_EQ(c.FontHeight(), a.FontHeight);
  // Narrower box: the font shrinks until the line fits.
  SelectAreaFont(c, a, 200, 200);
  DrawSingleLine(c, {0, 0, w / 2, 100}, t_, true, true, a);
  // Fitted heights are negative, so a greater value means a smaller font.
  EXPECT_GT(c.FontHeight(), a.FontHeight);
  EXPECT_LE(c.TextWidth(ToQString(a.Lines[0])), w / 2);
}

TEST_F(DrawTest, ScreenDrawingShowsNonPrintingAreasInGrayAndDirectDrawingSkipsThem) {
  TArea& a = AddArea(t_, atText, 100 * kPx, 50 * kPx, 800 * kPx, 100 * kPx, "HIDDEN");
  a.IsPrint = false;
  LayoutArea(&t_, a);
  ts::gdi::Bitmap screen(1000, 200), direct(1000, 200);
  // Screen mode with no background, then direct mode. Only direct mode skips areas that are not
  // printed.
  DrawTemplate(screen, t_, true, false, true, false);
  DrawTemplate(direct, t_, false, true, true, false);
  bool sawGray = false, sawBlack = false;
  const QImage& img = screen.Image();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 1000; ++x) {
      const QRgb p = img.pixel(x, y);
      // Gray text has qGray 128, so only near-black pixels count as black.
      sawBlack |= qGray(p) < 60;
      sawGray |= p != kWhite;
    }
  EXPECT_TRUE(sawGray);
  EXPECT_FALSE(sawBlack);
  // The only area is non-printing, so direct drawing leaves the bitmap blank.
  EXPECT_TRUE(Ink(direct.Image(), QRect(0, 0, 1000, 200)).isNull());
}

TEST_F(DrawTest, WithoutBackgroundTheViewIsClearedToWhiteAndWithItTheScratchBitmapFollows) {
  // A 100 x 20 picture with three bytes per pixel and only the red channel set.
  std::vector<uint8_t> rgb(100 * 20 * 3, 0);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 255;  // red
  t_.Picture.SetJpeg(EncodeJpeg(rgb, 100, 20, 90));
  ts::gdi::Bitmap view(500, 100);
  view.GetCanvas().SetBrushColor(Qt::blue);
  view.GetCanvas().FillRect({0, 0, 500, 100});
  // Without a background the blue fill is replaced by white.
  DrawTemplate(view, t_, true, false, true, false);
  EXPECT_EQ(view.Image().pixel(250, 50), kWhite);
  // With a background, the 100 x 20 picture is stretched over the 500 x 100 view through the
  // scratch bitmap, which is left at the view's size.
  DrawTemplate(view, t_, true, false, true, true);
  const QRgb p = view.Image().pixel(250, 50);
  EXPECT_GT(qRed(p), 200);
  EXPECT_LT(qGreen(p), 60);
  EXPECT_EQ(ScratchBitmap().Width(), 500);
  EXPECT_EQ(ScratchBitmap().Height(), 100);
  // After release the scratch bitmap no longer exists, so the next screen draw must recreate it.
  ReleaseScratchBitmap();
  EXPECT_FALSE(ScratchBitmapExists());
}

TEST_F(DrawTest, ClearedValueKeepsItsLinesButIsNotDrawn) {
  TArea& a = AddArea(t_, atMultiLineText, 0, 0, 900 * kPx, 150 * kPx, "one two three");
  LayoutArea(&t_, a);
  const auto lines = a.Lines;
  a.Value.clear();
  // The layout stops early on an empty value, so the old Lines survive, and DrawTemplate then
  // skips the area because its value is empty.
  LayoutArea(&t_, a);
  EXPECT_EQ(a.Lines, lines);
  ts::gdi::Bitmap bmp(1000, 200);
  DrawTemplate(bmp, t_, true, false, true, false);
  EXPECT_TRUE(Ink(bmp.Image(), QRect(0, 0, 1000, 200)).isNull());
}

TEST_F(DrawTest, FontHeightsScaleToTheSurfaceAndNeverBecomeTheDefaultSize) {
  TArea a;
  a.FontName = "Arial";
  a.FontHeight = -100;
  ts::gdi::Bitmap bmp(10, 10);
  ts::gdi::Canvas& c = bmp.GetCanvas();
  // 500 * -100 / 2000 = -25.
  SelectAreaFont(c, a, 500, 2000);
  EXPECT_EQ(c.FontHeight(), -25);
  SelectAreaFont(c, a, 2, 2000);  // -0.1 would round to 0, the default size
  EXPECT_EQ(c.FontHeight(), -1);
}

}  // namespace
}  // namespace pagina
