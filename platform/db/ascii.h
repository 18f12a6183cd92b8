// Letter-case and blank helpers for ASCII keys and names (connection-string keys, account
// names, settings). Pure functions; safe from any thread.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "common/text.h"

namespace ts::db {

// The text with ASCII letters in lower case (other bytes unchanged).
inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The text without leading and trailing blanks (space, tab, CR, LF, VT, FF).
inline std::string_view AsciiTrim(std::string_view text) { return Trim(text, kAsciiWhitespace); }

}  // namespace ts::db
