// Small text helpers of the engines: character slices and locale-free number text.
// Pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/codepage.h"

namespace ts {

// The slice of `count` characters of `text` beginning at the 1-based position `start`, where
// characters are UTF-16 units of the code page 936 text (a Chinese character is one
// character). A start below 1 is taken as 1; positions past the end or a count below 1 give "".
AnsiString MidStr(std::string_view text, int start, int count);

// The same slice on text already in UTF-16, for callers that walk a text character by
// character and convert it once.
std::u16string MidStr16(std::u16string_view text, int start, int count);

// A number with exactly three decimals and "." as separator ("12.500", "-0.250"), whatever
// the locale.
std::string FormatFixed3(double value);

// A number in the shortest general form with up to 15 significant digits and no trailing
// zeros ("210", "99.5"), "." as separator, whatever the locale.
std::string FormatGeneral(double value);

// Reads a whole text as a decimal number ("." separator, optional sign and exponent, leading
// and trailing blanks allowed). Returns nothing for anything else, including an empty text.
std::optional<double> ParseNumber(std::string_view text);

// Reads a whole text as a 32-bit signed integer (optional sign, blanks around allowed).
std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace ts
