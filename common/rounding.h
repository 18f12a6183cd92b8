// Rounding used by every millimetre/pixel computation of the system: to the nearest integer,
// ties to even, with intermediates carried in long double by the callers.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>

namespace ts {

// Rounds to the nearest integer, ties to even. Values beyond the int32 range saturate at its
// limits and NaN gives 0, so hostile inputs never reach undefined conversions.
int32_t Round(long double value);

// The same rounding for results that need 64 bits (for example byte counts).
int64_t Round64(long double value);

// Millimetres to pixels at a resolution in dots per inch: Round(dpi * mm / 25.4).
int32_t MmToPixels(int32_t dpi, double mm);

}  // namespace ts
