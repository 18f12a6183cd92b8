// Conversions between the engines' byte strings (code page 936, GBK), UTF-16 and UTF-8.
// Thread-safe: each thread keeps its own converters.
#pragma once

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

// UTF-8 <-> UTF-16 without a code page in between (invalid sequences become U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace ts
