// Area layout: the fit loops, their fallbacks, the wrap, and the searched layout against the
// one-pixel-at-a-time loop.
#include <gtest/gtest.h>

#include "platform/gdi/gui.h"
#include "render/layout.h"
#include "render/printer_setup.h"
#include "render/qstring_ansi.h"
#include "render/testing/render_testing.h"

namespace pagina {
namespace {

using testing::AddArea;
using testing::MakeTemplate;
using ts::Utf8ToAnsi;

// Each test switches the process to a virtual PDF printer at a chosen resolution and prepares
// LayoutBitmap for its template before calling the layout, so the measurements a test makes
// through CanvasAt use the same canvas and pixel scale as LayoutArea.
class LayoutTest : public ::testing::Test {
 protected:
  // The canvas and bitmap classes need the GUI application, which is made once for the whole suite
  // before any test touches LayoutBitmap.
  static void SetUpTestSuite() { ts::gdi::EnsureGuiApplication(); }
  // Lays templates out at `dpi` on the virtual printer.
  void UsePrinterAt(const TTemplate& t, int32_t dpi) {
    // The printer must change before PrepareLayoutBitmap, since the bitmap takes its size from the
    // template at the current printer's resolution.
    ts::print::Printers().Use(ts::print::MakePdfPrinter("", dpi));
    PrepareLayoutBitmap(&t, "");
  }
  // The layout canvas set to em size `s` in `face`.
  ts::gdi::Canvas& CanvasAt(const char* face, int32_t s) {
    ts::gdi::Canvas& c = LayoutBitmap()->GetCanvas();
    c.SetFontName(QString::fromUtf8(face));
    // Negative, as in area.FontHeight, so a test compares s with -a.FontHeight directly.
    c.SetFontHeight(-s);
    return c;
  }
};

// 254 mm at 100 dpi is 1000 pixels: one pixel is 0.254 mm, so boxes are set in pixels.
constexpr double kPx = 0.254;

TEST_F(LayoutTest, PrepareLayoutBitmapSizesTheBitmapAndResetsTheMetrics) {
  TTemplate t = MakeTemplate(210, 99);
  ts::print::Printers().Use(ts::print::MakePdfPrinter("", 600));
  // SetupPrinter leaves landscape and 3 x 4 mm offsets in PrinterMetrics, so the checks below show
  // that preparing the bitmap resets them rather than that they were never set.
  SetupPrinter("", true, 3, 4);
  PrepareLayoutBitmap(&t, "");
  // 210 mm at 600 dpi is 210 / 25.4 * 600 = 4960.6, so 4961 pixels; 99 mm is 2338.6, so 2339.
  EXPECT_EQ(LayoutBitmap()->Width(), 4961);
  EXPECT_EQ(LayoutBitmap()->Height(), 2339);
  EXPECT_FALSE(PrinterMetrics.Landscape);
  EXPECT_EQ(PrinterMetrics.OffsetXPx, 0);
  EXPECT_EQ(PrinterMetrics.OriginY, 0);
  // The bitmap is sized for measuring but holds no pixels.
  EXPECT_FALSE(LayoutBitmap()->HasPixels());
}

TEST_F(LayoutTest, TextThatFitsAtTheMaximumKeepsTheMaximumHeight) {
  TTemplate t = MakeTemplate(254, 254);
  TArea& a = AddArea(t, atText, 10, 10, 200, 40, "12", "Arial", 3);  // 8.47 mm
  UsePrinterAt(t, 100);
  EXPECT_EQ(LayoutArea(&t, a), LayoutOutcome::Fitted);
  // 8.47 mm at 100 dpi is 1000 * 8.47 / 254 = 33.3, so a height of -33.
  EXPECT_EQ(a.FontHeight, -ts::Round(1000.0L * 8.47 / 254));
  EXPECT_EQ(a.Lines, std::vector<AnsiString>{"12"});
}

TEST_F(LayoutTest, TextExactlyAsWideAsTheBoxDoesNotFit) {
  TTemplate t = MakeTemplate(254, 254);
  UsePrinterAt(t, 100);
  const int32_t sMax = ts::Round(1000.0L * FontSizeTable[5] / 254);
  const int32_t w = CanvasAt("Arial", sMax).TextWidth(QStringLiteral("Amount"));
  // w * kPx makes the box exactly w pixels wide at 100 dpi; both boxes are 100 pixels high, far
  // above the text.
  TArea& exact = AddArea(t, atText, 0, 0, w * kPx, 100 * kPx, "Amount", "Arial", 5);
  TArea& wider = AddArea(t, atText, 0, 0, (w + 1) * kPx, 100 * kPx, "Amount", "Arial", 5);
  LayoutArea(&t, exact);
  LayoutArea(&t, wider);
  EXPECT_EQ(wider.FontHeight, -sMax);
  // A fit needs the text strictly narrower than the box, so the exact box has to shrink while one
  // more pixel keeps the maximum.
  EXPECT_GT(exact.FontHeight, -sMax);  // one or more pixels smaller
}

TEST_F(LayoutTest, TooLongSingleLineFallsBackToItsLongestFittingPrefixAt2mm) {
  TTemplate t = MakeTemplate(254, 254);
  TArea& a = AddArea(t, atText, 0, 0, 60 * kPx, 50 * kPx,
                     Utf8ToAnsi("人民币壹拾贰万叁仟肆佰伍拾陆元整"), "宋体");
  TArea& narrow = AddArea(t, atText, 0, 0, 1 * kPx, 50 * kPx, Utf8ToAnsi("中文"), "宋体");
  UsePrinterAt(t, 100);
  // 2 mm at 100 dpi is 2000 / 254 = 7.87, so an em size of 8.
  const int32_t sMin = ts::Round(2 * 1000.0L / 254);
  EXPECT_EQ(LayoutArea(&t, a), LayoutOutcome::Overflow);
  EXPECT_EQ(a.FontHeight, -sMin);
  ASSERT_EQ(a.Lines.size(), 1u);
  // Compared as QString so that startsWith and left() count characters, not the two code page 936
  // bytes of each Chinese character.
  const QString value = ToQString(a.Value);
  const QString prefix = ToQString(a.Lines[0]);
  ASSERT_TRUE(value.startsWith(prefix));
  ts::gdi::Canvas& c = CanvasAt("宋体", sMin);
  EXPECT_LE(c.TextWidth(prefix), 60);
  // Greedy prefix: one more character takes it past the 60 pixels.
  EXPECT_GT(c.TextWidth(value.left(prefix.size() + 1)), 60);
  // A box narrower than one character still shows that first character.
  EXPECT_EQ(LayoutArea(&t, narrow), LayoutOutcome::Overflow);
  EXPECT_EQ(narrow.Lines, std::vector<AnsiString>{Utf8ToAnsi("中")});
}

TEST_F(LayoutTest, MultiLineCapacityCountsCodePage936Bytes) {
  TTemplate t = MakeTemplate(254, 254);
  UsePrinterAt(t, 100);
  const int32_t sMax = ts::Round(1000.0L * FontSizeTable[5] / 254);
  // The box width is set in multiples of the width of "W" at the maximum size, in the face both
  // areas use.
  const int32_t w = CanvasAt("宋体", sMax).TextWidth(QStringLiteral("W"));
  // Two lines of 8 "W" widths: 16 > 10 bytes of ASCII, but < 20 bytes of 10 Chinese.
  TArea& ascii = AddArea(t, atMultiLineText, 0, 0, 8 * w * kPx, 200 * kPx, "abcdefghij", "宋体", 5);
  TArea& chinese = AddArea(t, atMultiLineText, 0, 0, 8 * w * kPx, 200 * kPx,
                           Utf8ToAnsi("一二三四五六七八九十"), "宋体", 5);
  // Set after AddArea for both areas, so the only difference between them is the value's byte
  // count.
  ascii.LineCount = chinese.LineCount = 2;
  LayoutArea(&t, ascii);
  LayoutArea(&t, chinese);
  EXPECT_EQ(ascii.FontHeight, -sMax);
  EXPECT_GT(chinese.FontHeight, -sMax);
}

TEST_F(LayoutTest, AutoWrapTextReportsLineCountOneAndWrapsGreedily) {
  TTemplate t = MakeTemplate(254, 254);
  TArea& a = AddArea(t, atText, 0, 0, 120 * kPx, 200 * kPx,
                     "the quick brown fox jumps over the lazy dog", "Arial", 9);
  a.IsAutoWrap = true;
  UsePrinterAt(t, 100);
  EXPECT_EQ(LayoutArea(&t, a), LayoutOutcome::Fitted);
  EXPECT_EQ(a.LineCount, 1);
  ASSERT_GT(a.Lines.size(), 1u);
  ts::gdi::Canvas& c = CanvasAt("Arial", -a.FontHeight);
  AnsiString joined;
  for (size_t i = 0; i < a.Lines.size(); ++i) {
    joined += a.Lines[i];
    EXPECT_LE(c.TextWidth(ToQString(a.Lines[i])), 120) << i;
    if (i + 1 < a.Lines.size()) {  // greedy: the next character would not have fit
      // substr(0, 1) is one byte, which is a whole character in this ASCII value.
      EXPECT_GT(c.TextWidth(ToQString(a.Lines[i] + a.Lines[i + 1].substr(0, 1))), 120) << i;
    }
  }
  // Nothing is dropped at the breaks, spaces included: the lines joined give back the value.
  EXPECT_EQ(joined, a.Value);
}

TEST_F(LayoutTest, WrapGivesAnOverwideCharacterALineOfItsOwn) {
  TTemplate t = MakeTemplate(254, 254);
  UsePrinterAt(t, 100);
  ts::gdi::Canvas& c = CanvasAt("Arial", 40);
  // One pixel wider than "ii": the strict fit lets "ii" stay on a line, and the test relies on "W"
  // alone being wider than this.
  const int32_t width = c.TextWidth(QStringLiteral("ii")) + 1;
  EXPECT_EQ(WrapText(c, "iiWii", width), (std::vector<AnsiString>{"ii", "W", "ii"}));
  // When the text ends with the overwide character, the result still closes with an empty line
  // after it.
  EXPECT_EQ(WrapText(c, "iiW", width), (std::vector<AnsiString>{"ii", "W", ""}));
}

TEST_F(LayoutTest, MultiLineFallbackKeepsOnlyTheLinesThatFitHeightAndCount) {
  TTemplate t = MakeTemplate(254, 254);
  // 400 characters fit neither box even at 2 mm; both areas take AddArea's default face and size.
  const AnsiString text(400, 'x');
  TArea& byCount = AddArea(t, atMultiLineText, 0, 0, 100 * kPx, 300 * kPx, text);
  // 300 pixels hold more than three lines, so here only the count limits the fallback.
  byCount.LineCount = 3;
  // No LineCount is set, so only the 30-pixel height limits this one.
  TArea& byHeight = AddArea(t, atMultiLineText, 0, 0, 100 * kPx, 30 * kPx, text);
  UsePrinterAt(t, 100);
  EXPECT_EQ(LayoutArea(&t, byCount), LayoutOutcome::Overflow);
  EXPECT_EQ(byCount.Lines.size(), 3u);
  EXPECT_EQ(LayoutArea(&t, byHeight), LayoutOutcome::Overflow);
  const int32_t lineHeight = CanvasAt("Arial", -byHeight.FontHeight).TextHeight("W");
  // The lines at the floor height that fit above the box's last pixel, e.g. with a 9-pixel line
  // height (30 - 1) / 9 = 3.
  EXPECT_EQ(byHeight.Lines.size(), static_cast<size_t>((30 - 1) / lineHeight));
}

TEST_F(LayoutTest, EmptyValueLeavesThePreviousLayout) {
  TTemplate t = MakeTemplate(254, 254);
  // This box is given in millimetres, not pixels.
  TArea& a = AddArea(t, atText, 0, 0, 100, 20, "abc");
  UsePrinterAt(t, 100);
  LayoutArea(&t, a);
  const auto lines = a.Lines;
  const int32_t height = a.FontHeight;
  a.Value.clear();
  EXPECT_EQ(LayoutArea(&t, a), LayoutOutcome::Skipped);
  // A Skipped layout leaves the previous Lines and FontHeight untouched.
  EXPECT_EQ(a.Lines, lines);
  EXPECT_EQ(a.FontHeight, height);
  // A null template is skipped too, whatever the value.
  EXPECT_EQ(LayoutArea(nullptr, a), LayoutOutcome::Skipped);
}

// The searched layout gives exactly the results of the one-pixel-at-a-time loop, with far
// fewer measurements, over values, faces, boxes and kinds.
TEST_F(LayoutTest, SearchedLayoutMatchesTheStepwiseLoop) {
  const char* faces[] = {"宋体", "Arial", "黑体", "Times New Roman", "Courier New"};
  const char* values[] = {"7",
                          "12,345.67",
                          "人民币壹拾贰万叁仟肆佰伍拾陆元整",
                          "Payee 北京某某贸易有限公司 Ltd.",
                          "20261212",
                          "一段较长的用途说明文字，用于测试多行排版与自动换行的效果。"};
  // One area shape per case; the list mixes boxes that fit, that reach the 2 mm floor, auto-wrap,
  // fixed line counts and split areas, including SplitCount 0, which lays out as one cell.
  struct Box {
    TxAreaType type;
    bool autoWrap;
    int32_t lineCount;
    int32_t split;
    double w, h;  // millimetres on a 240 x 80 mm form
    // Index into FontSizeTable, passed as AddArea's last argument.
    int32_t maxFont;
  } boxes[] = {{atText, false, 0, 0, 60, 8, 0},           {atText, false, 0, 0, 20, 4, 5},
               {atText, false, 0, 0, 3, 20, 2},           {atText, true, 0, 0, 50, 15, 3},
               {atMultiLineText, false, 0, 0, 90, 20, 0}, {atMultiLineText, false, 3, 0, 70, 12, 4},
               {atMultiLineText, false, 0, 0, 3, 3, 13},  {atSplitText, false, 0, 12, 60, 8, 0},
               {atSplitText, false, 0, 0, 5, 9, 6},       {atSplitText, false, 0, 8, 40, 3, 1}};
  // The whole grid runs at two resolutions, since every size in pixels scales with dpi.
  for (int32_t dpi : {300, 600}) {
    TTemplate t = MakeTemplate(240, 80);
    UsePrinterAt(t, dpi);
    // LayoutBitmap's canvas counts every measurement either layout makes, so resetting it around
    // each call gives that call's count.
    ts::gdi::Canvas& c = LayoutBitmap()->GetCanvas();
    int64_t fast = 0, stepwise = 0;
    for (const char* face : faces)
      for (const char* value : values)
        for (const Box& b : boxes) {
          // A fresh template per case keeps areas from piling up in one template.
          TTemplate tt = MakeTemplate(240, 80);
          TArea& a1 = AddArea(tt, b.type, 5, 5, b.w, b.h, Utf8ToAnsi(value), face, b.maxFont);
          a1.IsAutoWrap = b.autoWrap;
          a1.LineCount = b.lineCount;
          a1.SplitCount = b.split;
          // Copied before any layout, so both functions start from the same area.
          TArea a2 = a1;
          c.ResetMeasureCount();
          const LayoutOutcome o1 = LayoutArea(&tt, a1);
          fast += c.MeasureCount();
          c.ResetMeasureCount();
          const LayoutOutcome o2 = LayoutAreaStepwise(&tt, a2);
          stepwise += c.MeasureCount();
          SCOPED_TRACE(::testing::Message() << dpi << " " << face << " " << value << " " << b.w);
          EXPECT_EQ(o1, o2);
          EXPECT_EQ(a1.FontHeight, a2.FontHeight);
          EXPECT_EQ(a1.Lines, a2.Lines);
          EXPECT_EQ(a1.LineCount, a2.LineCount);
        }
    // Only the totals per resolution are compared; a single case need not measure less.
    EXPECT_LT(fast, stepwise);
  }
}

// The size search never goes below the 2 mm floor and finds what trying every pixel size
// from the maximum down finds, at any resolution. The reference loop is written here from
// the fit rules (single line: narrower and lower than the box; split: the yuan sign lower
// than the cell less 4 pixels and narrower than the cell), not taken from the layout code.
// At 72 dpi the maximum of the smallest font size is the floor itself, which once let the
// search report a size one pixel below it.
TEST_F(LayoutTest, SearchedSizeStaysAtOrAboveTheFloorAndMatchesAOnePixelLoopFrom72To1200Dpi) {
  const double formW = 240, formH = 80;
  struct Box {
    TxAreaType type;
    double w, h;
    const char* value;
    int32_t split;
  } boxes[] = {{atText, 40, 2.2, "12,345.67", 0},    {atText, 40, 2.6, "12,345.67", 0},
               {atText, 30, 3.1, "北京某某公司", 0}, {atText, 12, 6, "人民币壹拾贰万元整", 0},
               {atSplitText, 20, 2.8, "1234", 8},    {atSplitText, 30, 3.4, "1234", 10}};
  for (int32_t dpi : {72, 75, 90, 96, 100, 120, 150, 180, 200, 240, 300, 360, 600, 720, 1200}) {
    TTemplate t = MakeTemplate(formW, formH);
    UsePrinterAt(t, dpi);
    // Font sizes scale with the height of LayoutBitmap over the form's height in millimetres.
    const int32_t hl = LayoutBitmap()->Height();
    // The 2 mm floor in pixels, at least 1: for a bitmap 945 pixels high (80 mm at 300 dpi) it is
    // round(2 * 945 / 80) = round(23.6) = 24.
    const int32_t sMin = std::max(1, ts::Round(2.0L * hl / formH));
    for (int32_t index = 0; index < kFontSizeCount; ++index) {
      // The maximum pixel size of font index `index`; at low dpi it can fall at or below the
      // floor.
      const int32_t sMax = ts::Round(static_cast<long double>(hl) * FontSizeTable[index] / formH);
      for (const Box& b : boxes) {
        TTemplate tt = MakeTemplate(formW, formH);
        TArea& area = AddArea(tt, b.type, 5, 5, b.w, b.h, Utf8ToAnsi(b.value), "Arial", index);
        area.SplitCount = b.split;
        // The area's rectangle on LayoutBitmap, the same box the layout measures against.
        const TPixelRect r = AreaPixelRect(tt, area, LayoutBitmap()->Width(), hl);
        const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
        // Split boxes are judged by U+FFE5 alone, not by their value.
        const QString text = b.type == atText ? QString::fromUtf8(b.value) : QString(QChar(0xFFE5));
        int32_t expected = 0;
        // From the maximum down to the floor, stopping at the first size that fits; expected stays
        // 0 when none does, or when the maximum is already below the floor.
        for (int32_t s = sMax; s >= sMin && expected == 0; --s) {
          ts::gdi::Canvas& c = CanvasAt("Arial", s);
          const bool fits = b.type == atText
                                ? c.TextHeight(text) < h && c.TextWidth(text) < w
                                : c.TextHeight(text) < h - 4 &&
                                      static_cast<double>(w) / b.split > c.TextWidth(text);
          if (fits) expected = s;
        }
        SCOPED_TRACE(::testing::Message() << dpi << " dpi, font index " << index << ", box " << b.w
                                          << "x" << b.h << " " << b.value);
        const LayoutOutcome o = LayoutArea(&tt, area);
        if (expected > 0) {
          EXPECT_EQ(o, LayoutOutcome::Fitted);
          EXPECT_EQ(area.FontHeight, -expected);
        } else {
          EXPECT_EQ(o, LayoutOutcome::Overflow);
          // With no fit the height is the floor, or, when the maximum lies below the floor, one
          // pixel more than the maximum: sMax 5 gives -6.
          EXPECT_EQ(area.FontHeight, sMax >= sMin ? -sMin : -sMax - 1);
        }
        if (o == LayoutOutcome::Fitted) {
          // A fitted height never lies below the floor, whatever the resolution.
          EXPECT_LE(area.FontHeight, -sMin);
        }
      }
    }
  }
}

}  // namespace
}  // namespace pagina
