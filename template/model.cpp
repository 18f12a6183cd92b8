// Geometry and small pure operations of the template model.
#include "template/model.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace pagina {

TPrinterMetrics PrinterMetrics;

int32_t ClampFontSizeIndex(int64_t index) {
  // The clamp runs on int64 before narrowing, so an index like 2^40 becomes 13 instead of
  // wrapping.
  return static_cast<int32_t>(std::clamp<int64_t>(index, 0, kFontSizeCount - 1));
}

namespace {

// Round(size * mm / extent) in long double; ts::Round saturates and maps NaN to 0.
int32_t Scale(int32_t size, double mm, double extent) {
  // Infinity from a zero extent saturates and 0/0 gives NaN, which becomes 0.
  return ts::Round(static_cast<long double>(size) * mm / static_cast<long double>(extent));
}

}  // namespace

TPixelRect AreaPixelRect(const TTemplate& tmpl, const TArea& area, int32_t targetWidth,
                         int32_t targetHeight) {
  TPixelRect r;
  r.Left = Scale(targetWidth, area.Left, tmpl.Width);
  // Right is scaled from Left + Width summed first, so each edge rounds once: Left 10.25 and Width
  // 50.5 at a factor of 2 give 121.5 -> 122, where rounding Left and Width apart would give 20 +
  // 101 = 121.
  r.Right = ts::Round(static_cast<long double>(targetWidth) *
                      (static_cast<long double>(area.Left) + area.Width) / tmpl.Width);
  r.Top = Scale(targetHeight, area.Top, tmpl.Height);
  r.Bottom = ts::Round(static_cast<long double>(targetHeight) *
                       (static_cast<long double>(area.Top) + area.Height) / tmpl.Height);
  return r;
}

namespace {

constexpr int64_t kTolerance = 5;

// |(v - lo) - (hi - lo) / 2| <= 2t, evaluated on doubled values so the half stays exact.
bool NearMiddle(int64_t v, int64_t lo, int64_t hi) {
  // Example with T=0, B=41: y=10 gives |20-41|=21 > 20, not middle; y=11 gives |22-41|=19, middle.
  return std::llabs(2 * (v - lo) - (hi - lo)) <= 4 * kTolerance;
}

}  // namespace

THitZone HitTestArea(int32_t x32, int32_t y32, const TPixelRect& rect) {
  // Widening to int64 keeps L - t, R + t and the doubled middle test from overflowing at the int32
  // extremes.
  const int64_t x = x32, y = y32;
  const int64_t L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
  const int64_t t = kTolerance;
  if (x < L - t || x > R + t || y < T - t || y > B + t) return hzNone;
  // Corners are tested before edge middles, and the left band before the right, so in a rect
  // narrower than about 2t a point in both bands is classed by the left band.
  if (x <= L + t) {
    if (y <= T + t) return hzTopLeft;
    if (y >= B - t) return hzBottomLeft;
    return NearMiddle(y, T, B) ? hzLeft : hzInside;
  }
  if (x >= R - t) {
    if (y <= T + t) return hzTopRight;
    if (y >= B - t) return hzBottomRight;
    return NearMiddle(y, T, B) ? hzRight : hzInside;
  }
  // The top and bottom bands count only near the horizontal middle; elsewhere they are inside,
  // e.g. x=61 in 0..100 gives |122-100|=22 > 20.
  if (NearMiddle(x, L, R)) {
    if (y <= T + t) return hzTop;
    if (y >= B - t) return hzBottom;
  }
  return hzInside;
}

int32_t StartingFontHeight(int32_t layoutHeightPx, const TTemplate& tmpl, const TArea& area) {
  const double mm = FontSizeTable[static_cast<size_t>(ClampFontSizeIndex(area.MaxFontSize))];
  // Example: 1000 px high, 100 mm form, index 9 (4.32 mm) gives 43.2 -> 43 -> -44; int64 lets a
  // saturated Scale be negated and decremented before the clamp back to int32.
  const int64_t height = -static_cast<int64_t>(Scale(layoutHeightPx, mm, tmpl.Height)) - 1;
  return static_cast<int32_t>(std::clamp<int64_t>(height, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace pagina
