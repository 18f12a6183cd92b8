/*
 * Checks the template model's pure parts against worked numbers: the hit test's zones and
 * tolerance, millimetre-to-pixel rounding, the starting font height, the font-size clamp, the
 * defaults of new records and the stability of area pointers. A second block checks TPicture
 * through the drawn sample cheque: lazy decoding and caching, the kept original bytes, and refusal
 * of empty, truncated or oversized streams. Each case states its expected value, so a change of
 * rounding or band order shows up as a named failure.
 */
#include <gtest/gtest.h>

#include "template/model.h"
#include "template/sample_template.h"

namespace pagina {
namespace {

// One hit-test case; name is printed when the zone differs, since all cases run in one loop.
struct HitCase {
  const char* name;
  int32_t x, y;
  TPixelRect rect;
  THitZone expected;
};

TEST(HitTestArea, ClassifiesEdgesCornersAndMiddles) {
  const TPixelRect box{0, 0, 100, 40};
  const TPixelRect at50{50, 50, 150, 90};
  // Worked cases: at50 has L=50, so x=45 is exactly L-5 and still in the left band, while x=44 is
  // outside; in box, y=31 gives |62-40|=22>20, so the left band is inside there; in the 0..8 rect
  // x=4 is in both bands and left is tested first; in the 0..8 high rect y=4 is in both top and
  // bottom bands and top wins.
  const HitCase cases[] = {
      {"five left of left edge at middle", 45, 70, at50, hzLeft},
      {"six left of left edge", 44, 70, at50, hzNone},
      {"left band near middle", 2, 20, box, hzLeft},
      {"left band far from middle", 2, 31, box, hzInside},
      {"top near horizontal middle", 50, 2, box, hzTop},
      {"top off the middle", 61, 2, box, hzInside},
      {"bottom right corner", 98, 38, box, hzBottomRight},
      {"top left corner", 3, 3, box, hzTopLeft},
      {"bottom left corner", 1, 39, box, hzBottomLeft},
      {"top right corner", 104, -4, box, hzTopRight},
      {"right band at middle", 99, 20, box, hzRight},
      {"bottom near middle", 45, 36, box, hzBottom},
      {"plain inside", 30, 20, box, hzInside},
      {"below the tolerance", 50, 46, box, hzNone},
      {"narrow rect: both bands, left wins", 4, 40, TPixelRect{0, 0, 8, 80}, hzLeft},
      {"low rect: top wins over bottom", 2, 4, TPixelRect{0, 0, 100, 8}, hzTopLeft},
      {"middle test uses the exact half 20.5", 2, 10, TPixelRect{0, 0, 100, 41}, hzInside},
      {"middle test boundary", 2, 11, TPixelRect{0, 0, 100, 41}, hzLeft},
  };
  for (const auto& c : cases) EXPECT_EQ(HitTestArea(c.x, c.y, c.rect), c.expected) << c.name;
}

// With the widened arithmetic, x=INT32_MIN falls in the left band and y=0 gives
// |2*(0-INT32_MIN)-(INT32_MAX-INT32_MIN)|=1, so the middle test passes and the zone is hzLeft.
TEST(HitTestArea, ExtremeCoordinatesDoNotOverflow) {
  const TPixelRect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_EQ(HitTestArea(0, 0, huge), hzInside);
  EXPECT_EQ(HitTestArea(INT32_MIN, 0, huge), hzLeft);
}

// 600*210/25.4 is about 4960.6 and 600*297/25.4 about 7015.7, both rounding up.
TEST(Geometry, MmToPixelsMatchesA4At600Dpi) {
  EXPECT_EQ(MmToPixels(600, 210), 4961);
  EXPECT_EQ(MmToPixels(600, 297), 7016);
}

TEST(Geometry, AreaPixelRectScalesEachEdgeAndRoundsTiesToEven) {
  TTemplate t;
  t.Width = 200;
  t.Height = 100;
  TArea a;
  a.Left = 10.25;  // 10.25 * 2 = 20.5 -> 20 (tie to even)
  a.Top = 5;
  a.Width = 50.5;  // (10.25 + 50.5) * 2 = 121.5 -> 122
  a.Height = 20;
  EXPECT_EQ(AreaPixelRect(t, a, 400, 200), (TPixelRect{20, 10, 122, 50}));
}

// Left is 100*1/0, infinity, which saturates to INT32_MAX; Top is 100*0/0.
TEST(Geometry, AreaPixelRectOfEmptyTemplateIsDefined) {
  TTemplate t;  // width and height 0
  TArea a;
  a.Left = 1;
  a.Width = 1;
  const TPixelRect r = AreaPixelRect(t, a, 100, 100);
  EXPECT_EQ(r.Left, INT32_MAX);
  EXPECT_EQ(r.Top, 0);  // 0 / 0 is NaN, which rounds to 0
}

TEST(Geometry, StartingFontHeightUsesTheAreaMaximumSize) {
  TTemplate t;
  t.Height = 100;
  TArea a;
  a.MaxFontSize = 9;  // 4.32 mm
  EXPECT_EQ(StartingFontHeight(1000, t, a), -ts::Round(43.2L) - 1);
  EXPECT_EQ(StartingFontHeight(1000, t, a), -44);
  a.MaxFontSize = 0;  // 14.82 mm -> 148.2 -> 148
  EXPECT_EQ(StartingFontHeight(1000, t, a), -149);
  a.MaxFontSize = 99;  // clamped to the smallest entry, 2.29 mm -> 22.9 -> 23
  EXPECT_EQ(StartingFontHeight(1000, t, a), -24);
}

// An index of 2^40 becomes 13 only because the clamp runs on int64 before narrowing.
TEST(FontSize, TableAndClamp) {
  EXPECT_EQ(FontSizeTable.size(), 14u);
  EXPECT_DOUBLE_EQ(FontSizeTable[9], 4.32);
  EXPECT_EQ(ClampFontSizeIndex(-3), 0);
  EXPECT_EQ(ClampFontSizeIndex(13), 13);
  EXPECT_EQ(ClampFontSizeIndex(int64_t{1} << 40), 13);
}

TEST(Model, NewTemplateAndAreaStartEmpty) {
  TTemplate t;
  EXPECT_EQ(t.SelectedIndex, -1);
  EXPECT_TRUE(t.Picture.Empty());
  EXPECT_TRUE(t.Areas.empty());
  EXPECT_FALSE(t.IsDrawBack);
  TArea a;
  EXPECT_FALSE(a.IsPrint);
  EXPECT_TRUE(a.Lines.empty());
}

// Areas holds unique_ptr, so growing the vector moves only the pointers and each TArea keeps its
// address and contents.
TEST(Model, AreaPointersStayValidWhileTheListGrows) {
  TTemplate t;
  t.Areas.push_back(std::make_unique<TArea>());
  TArea* first = t.Areas.front().get();
  first->Lines = {"a", "b"};
  for (int i = 0; i < 100; ++i) t.Areas.push_back(std::make_unique<TArea>());
  EXPECT_EQ(first, t.Areas.front().get());
  EXPECT_EQ(first->Lines.size(), 2u);
}

}  // namespace
}  // namespace pagina

namespace pagina {
namespace {

// The offset of the first start-of-frame marker's height field in a baseline JPEG.
size_t FrameSizeOffset(const std::vector<uint8_t>& jpeg) {
  // In a SOF0 segment the bytes after FF C0 are a 2-byte length and a precision byte, so height
  // sits at +5 and width at +7; i + 8 < size keeps both inside the buffer, and 0 means no marker
  // was found.
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 5;
  return 0;
}

TEST(Picture, DecodesOnceAndKeepsTheOriginalBytes) {
  const std::vector<uint8_t> jpeg = SampleChequeJpeg(96, 32);
  TPicture p;
  // An empty picture fails in the size check before TurboJPEG is called.
  EXPECT_THROW(p.Verify(), JpegError) << "an empty picture has no image";
  p.SetJpeg(jpeg);
  EXPECT_EQ(p.HeaderSize(), (std::pair<int32_t, int32_t>{96, 32}));
  const TDecodedImage& image = p.Decoded();
  EXPECT_EQ(image.Width, 96);
  EXPECT_EQ(image.Height, 32);
  ASSERT_EQ(image.Pixels.size(), 96u * 32u * 4u);
  // Same address on the second call shows the cached image is returned, not a new decode.
  EXPECT_EQ(&p.Decoded(), &image) << "cached";
  // The corner is the dark green border of the drawing.
  EXPECT_LT(image.Pixels[0], 90);
  EXPECT_GT(image.Pixels[1], image.Pixels[0]);
  // The fourth byte of each RGBX pixel is the filler, 0xFF.
  EXPECT_EQ(image.Pixels[3], 0xFF);
  EXPECT_EQ(p.JpegBytes(), jpeg);
  p.Clear();
  EXPECT_TRUE(p.Empty());
}

TEST(Picture, RefusesHugeOrBrokenStreams) {
  std::vector<uint8_t> huge = SampleChequeJpeg(96, 32);
  const size_t at = FrameSizeOffset(huge);
  ASSERT_NE(at, 0u);
  // The announced width times height far exceeds kMaxPicturePixels, so ReadHeader refuses it
  // before any pixel buffer is allocated.
  huge[at] = huge[at + 2] = 0xFF;  // 65311 x 65376 pixels announced
  huge[at + 1] = huge[at + 3] = 0x1F;
  TPicture p;
  p.SetJpeg(huge);
  EXPECT_THROW(p.Verify(), JpegError);
  // Lengths 0, 2 and 100 each fail somewhere among the empty check, the header read and the decode
  // that stops on warnings.
  for (size_t keep : {size_t{0}, size_t{2}, size_t{100}}) {
    std::vector<uint8_t> cut = SampleChequeJpeg(96, 32);
    cut.resize(keep);
    p.SetJpeg(cut);
    EXPECT_THROW(p.Verify(), JpegError) << keep;
  }
}

}  // namespace
}  // namespace pagina
