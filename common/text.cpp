/*
 * Slices text by 1-based UTF-16 position and turns numbers into and out of text with <charconv>,
 * which ignores the locale. MidStr converts code page text to UTF-16, slices it with MidStr16 and
 * converts back. Both parsers trim kBlanks and drop one '+' before a strict whole-text parse.
 */
#include "common/text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace ts {

std::u16string MidStr16(std::u16string_view text, int start, int count) {
  if (start < 1) start = 1;
  if (count < 1 || static_cast<size_t>(start) > text.size()) return {};
  size_t from = static_cast<size_t>(start) - 1;
  // For "abcde", start 4 and count 10 give from 3 and n = min(10, 2) = 2, so the result is "de".
  size_t n = std::min(static_cast<size_t>(count), text.size() - from);
  return std::u16string(text.substr(from, n));
}

AnsiString MidStr(std::string_view text, int start, int count) {
  return Utf16ToAnsi(MidStr16(AnsiToUtf16(text), start, count));
}

std::string FormatFixed3(double value) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
  return std::string(buf, r.ptr);
}

std::string FormatGeneral(double value) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

std::optional<double> ParseNumber(std::string_view text) {
  text = Trim(text, kBlanks);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // Trailing bytes, as in "12abc", and out-of-range values both give nothing.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  // from_chars accepts "inf" and "nan" in general format, so they are refused here.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  text = Trim(text, kBlanks);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int32_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace ts
