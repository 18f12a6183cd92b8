// Conversions between the engines' byte strings (code page 936, GBK), UTF-16 and UTF-8.
// Thread-safe: each thread keeps its own converters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ts {

// A byte string in code page 936, the engines' string type.
using AnsiString = std::string;

// Code page 936 to UTF-16. A byte sequence that is not valid code page 936 becomes '?'.
std::u16string AnsiToUtf16(std::string_view ansi);

// UTF-16 to code page 936. A character that code page 936 lacks (or an unpaired surrogate)
// becomes '?'.
AnsiString Utf16ToAnsi(std::u16string_view text);

// UTF-8 to code page 936 and back, with the same '?' replacements.
AnsiString Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);

// One UTF-8 sequence: its length in bytes (1 to 4) and its code point.
struct Utf8Char {
  size_t Length = 0;  // 0: not a valid sequence
  char32_t CodePoint = 0;
};

// The UTF-8 sequence at the start of `text`. Length 0 when `text` is empty or its first bytes
// are not a valid sequence: a stray continuation byte, a lead byte C0, C1 or F5 to FF, a
// sequence cut short, an overlong form, a surrogate or a value past U+10FFFF. This is the
// project's one UTF-8 decoder.
Utf8Char DecodeUtf8(std::string_view text);

// True when the whole text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

// UTF-8 <-> UTF-16 without a code page in between (invalid sequences become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace ts
