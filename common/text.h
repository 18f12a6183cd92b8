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

// --- trims ---
// Each trim names the set of blank bytes it removes; the sets in use are these.
inline constexpr std::string_view kSpaces = " ";
inline constexpr std::string_view kSpacesAndTabs = " \t";
// Blanks within one line of a text file: spaces, tabs and the CR left by a CRLF line end.
inline constexpr std::string_view kLineBlanks = " \t\r";
// Spaces, tabs and line ends.
inline constexpr std::string_view kBlanks = " \t\r\n";
// What isspace() takes in the C locale.
inline constexpr std::string_view kAsciiWhitespace = " \t\n\v\f\r";
// Every control byte (0x00 to 0x1F) and the space.
inline constexpr std::string_view kControlsAndSpace{
    "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x20",
    33};

// `text` without the leading bytes that are in `blanks`.
inline std::string_view TrimLeft(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// `text` without the trailing bytes that are in `blanks`.
inline std::string_view TrimRight(std::string_view text, std::string_view blanks) {
  const size_t last = text.find_last_not_of(blanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// `text` without the leading and trailing bytes that are in `blanks`.
inline std::string_view Trim(std::string_view text, std::string_view blanks) {
  return TrimRight(TrimLeft(text, blanks), blanks);
}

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
