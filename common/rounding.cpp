#include "common/rounding.h"

#include <cmath>
#include <limits>

namespace ts {

namespace {
template <typename Int>
Int RoundTo(long double value) {
  if (std::isnan(value)) return 0;
  // nearbyintl honours the current rounding mode, which is round-to-nearest-even by default;
  // remainderl-free formulation keeps it exact for every long double.
  long double r = std::nearbyintl(value);
  if (r <= static_cast<long double>(std::numeric_limits<Int>::min()))
    return std::numeric_limits<Int>::min();
  if (r >= static_cast<long double>(std::numeric_limits<Int>::max()))
    return std::numeric_limits<Int>::max();
  return static_cast<Int>(r);
}
}  // namespace

int32_t Round(long double value) { return RoundTo<int32_t>(value); }
int64_t Round64(long double value) { return RoundTo<int64_t>(value); }

int32_t MmToPixels(int32_t dpi, double mm) {
  return Round(static_cast<long double>(dpi) * static_cast<long double>(mm) / 25.4L);
}

}  // namespace ts
