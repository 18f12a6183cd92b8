// Support routines of the HTTP download component (upHTTP.h): URLs split and escaped, the HTTP
// date forms, per cents and the progress figures of a transfer. Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/codepage.h"

namespace ts::updater {

// A date and time as days since 1899-12-30 with the time of day as the fraction; 0 = none.
using TDateTime = double;

// Parts of a URL as CrackUrl splits them.
struct TupUrlParts {
  AnsiString scheme, host, user, password, path, extra;
  int port = 0;
};

// Splits `url` ("http://" is put in front when it has no "://") into its parts; unsafe bytes of
// the path and extra part (blanks, control and 8-bit characters, quotes, angle brackets...)
// are written as %XX. The port is the URL's or the scheme's default. Returns false, with every
// part empty, when the URL cannot be split or a part is longer than its limit (scheme 32, host
// 256, user name and password 128, path and extra part 2048 characters).
bool CrackUrl(const AnsiString& url, TupUrlParts& parts);

// Reads the three HTTP date forms (RFC 1123, RFC 850, asctime) with an optional numeric zone
// offset after the time, converted to local time (UtcToLocal). 0 when the text is empty or
// cannot be read.
TDateTime ParseHttpDate(std::string_view text);
// "+hhmm" or "-hhmm" (first 5 characters after trimming) as a time span; 0 for anything else.
TDateTime GmtOffsetStrToDateTime(std::string_view text);
// Adds the system's current offset from UTC (daylight saving included when in effect now).
TDateTime UtcToLocal(TDateTime utc);
// A calendar date and time as TDateTime; nothing when it does not exist.
std::optional<TDateTime> EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                                        int second = 0);

// The bytes of a URL part with each %XX (two hexadecimal digits) decoded.
std::string UrlUnescape(std::string_view s);

// ASCII letter case of a byte string (other bytes, code page 936 ones included, unchanged).
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);

// part * 100 / whole rounded (ties to even) and kept in one byte; 0 when whole is 0.
uint8_t PercentOf(uint32_t part, uint32_t whole);

// Progress figures of one chunk.
struct TupProgress {
  uint8_t percentsDone = 0;
  uint32_t elapsedTime = 0;       // whole seconds
  int32_t estimatedTimeLeft = 0;  // seconds
  float transferRate = 0;         // kilobytes per second
};
TupProgress ComputeProgress(uint32_t bytesRead, uint32_t contentLength, uint64_t elapsedMs);

}  // namespace ts::updater
