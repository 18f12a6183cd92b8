// Bitmap and canvas conventions, checked on pixels.
#include <gtest/gtest.h>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gui.h"

namespace ts::gdi {
namespace {

// Creates the GUI application once for the suite, before any test builds a font.
class GdiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureGuiApplication(); }
};

// Exact comparison: an anti-aliased grey pixel does not count as black.
bool IsBlack(const QImage& img, int x, int y) { return img.pixel(x, y) == qRgb(0, 0, 0); }

// The bounding box of every pixel that differs from `background`.
QRect InkBox(const QImage& img, QRgb background) {
  // Starts null and grows by each differing pixel, so an image with no ink gives a null rectangle.
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
  return box;
}

// A line from (10,10) to (20,10) must colour columns 10 to 19 and leave column 20 white; the
// vertical line checks the same for rows 15 to 25.
TEST_F(GdiTest, LinesExcludeTheirEndPoint) {
  Bitmap bmp(40, 40);
  Canvas& c = bmp.GetCanvas();
  c.MoveTo(10, 10);
  c.LineTo(20, 10);
  c.MoveTo(5, 15);
  c.LineTo(5, 25);
  const QImage& img = bmp.Image();
  EXPECT_TRUE(IsBlack(img, 10, 10));
  EXPECT_TRUE(IsBlack(img, 19, 10));
  EXPECT_FALSE(IsBlack(img, 20, 10));
  EXPECT_TRUE(IsBlack(img, 5, 15));
  EXPECT_TRUE(IsBlack(img, 5, 24));
  EXPECT_FALSE(IsBlack(img, 5, 25));
}

TEST_F(GdiTest, RectangleOutlineEndsOnePixelInsideItsFarEdges) {
  Bitmap bmp(30, 30);
  Canvas& c = bmp.GetCanvas();
  c.SetBrushStyle(BrushStyle::Clear);
  c.Rectangle(5, 6, 15, 12);
  const QImage& img = bmp.Image();
  // A QRect made from two points includes both, so (5,6)-(14,11) is an outline ending one pixel
  // inside x2 = 15 and y2 = 12.
  EXPECT_EQ(InkBox(img, qRgb(255, 255, 255)), QRect(QPoint(5, 6), QPoint(14, 11)));
  EXPECT_FALSE(IsBlack(img, 10, 9));  // a clear brush leaves the inside alone
}

// A height of -100 is a 100-pixel em, the cell is taller, doubling the em doubles widths within 2
// pixels of rounding up, and the measured cell set as a positive height comes back to an em near
// 100.
TEST_F(GdiTest, NegativeHeightIsTheEmSizeAndPositiveTheCellHeight) {
  Bitmap bmp;
  Canvas& c = bmp.GetCanvas();
  c.SetFontName(QStringLiteral("Arial"));
  c.SetFontHeight(-100);
  EXPECT_EQ(c.EmPixels(), 100);
  const int cell = c.TextHeight(QStringLiteral("W"));
  EXPECT_GT(cell, 100);  // the line height includes the internal leading
  const int w100 = c.TextWidth(QStringLiteral("WWWW"));
  c.SetFontHeight(-200);
  EXPECT_NEAR(c.TextWidth(QStringLiteral("WWWW")), 2 * w100, 2);
  c.SetFontHeight(cell);
  EXPECT_NEAR(c.EmPixels(), 100, 1);
  EXPECT_NEAR(c.TextHeight(QString()), cell, 1);
  c.SetDpi(600, 600);
  // 12 points at 600 dots per inch: -Round(12 * 600 / 72) = -100.
  c.SetFontSize(12);
  EXPECT_EQ(c.FontHeight(), -100);
}

TEST_F(GdiTest, MeasuringNeedsNoPixelsAndDrawingAllocatesThem) {
  // A large bitmap: measuring on it must not allocate, while the first drawn text does.
  Bitmap bmp(4961, 7016);
  Canvas& c = bmp.GetCanvas();
  c.SetFontHeight(-80);
  EXPECT_GT(c.TextWidth(QStringLiteral("人民币 100")), 0);
  EXPECT_FALSE(bmp.HasPixels());
  c.TextOut(0, 0, QStringLiteral("x"));
  EXPECT_TRUE(bmp.HasPixels());
}

TEST_F(GdiTest, TextIsTransparentAndStaysInsideItsMeasuredExtent) {
  const QRgb red = qRgb(255, 0, 0);
  struct Case {
    const char* face;
    int height;
    const char* text;
  } cases[] = {{"宋体", -40, "人民币壹万元整"},
               {"Arial", -37, "WiLd 12,345.67"},
               {"Times New Roman", -23, "Fifty-two fl"},
               {"黑体", -61, "￥1234"}};
  // For each face the bitmap is filled red and the text drawn at (20, 10); every non-red pixel
  // must lie within the measured width and height, with one pixel of allowance on the left.
  for (const Case& k : cases) {
    Bitmap bmp(900, 120);
    Canvas& c = bmp.GetCanvas();
    c.SetBrushColor(QColor(red));
    c.FillRect({0, 0, 900, 120});
    c.SetFontName(QString::fromUtf8(k.face));
    c.SetFontHeight(k.height);
    const QString text = QString::fromUtf8(k.text);
    const int w = c.TextWidth(text);
    const int h = c.TextHeight(text);
    c.TextOut(20, 10, text);
    const QImage& img = bmp.Image();
    const QRect ink = InkBox(img, red);
    SCOPED_TRACE(k.text);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 20 - 1);
    EXPECT_LE(ink.right(), 20 + w);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.bottom(), 10 + h);
    // A pixel under the middle of the text on its last measured row must still be red, as text is
    // drawn with no background box.
    EXPECT_EQ(img.pixel(19 + w / 2, 10 + h - 1), red);  // no background box behind text
  }
}

// The result depends on the fonts installed and on the alias rules loaded by EnsureGuiApplication;
// a prefix match accepts family names that go on past the expected text.
TEST_F(GdiTest, WindowsFacesResolveToInstalledFonts) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {{"宋体", "WenQuanYi Zen Hei"},    {"SimSun", "WenQuanYi Zen Hei"},
               {"黑体", "WenQuanYi Micro Hei"},  {"SimHei", "WenQuanYi Micro Hei"},
               {"楷体", "WenQuanYi Zen Hei"},    {"仿宋", "WenQuanYi Zen Hei"},
               {"Arial", "Nimbus Sans"},         {"Times New Roman", "Nimbus Roman"},
               {"Courier New", "Nimbus Mono PS"}};
  for (const Case& k : cases) {
    EXPECT_TRUE(TextMeasure::ResolvedFamily(QString::fromUtf8(k.face))
                    .startsWith(QString::fromUtf8(k.family)))
        << k.face << " -> " << TextMeasure::ResolvedFamily(QString::fromUtf8(k.face)).toStdString();
  }
}

}  // namespace
}  // namespace ts::gdi
