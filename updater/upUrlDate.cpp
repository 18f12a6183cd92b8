// Support routines of the HTTP download component: URLs, HTTP dates, per cents and progress
// figures. See upUrlDate.h.
#include "updater/upUrlDate.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "common/rounding.h"
#include "common/text.h"

namespace ts::updater {

// ---------------------------------------------------------------------------------------------
// Support routines
// ---------------------------------------------------------------------------------------------
namespace {

// A whole text of decimal digits (with an optional sign) as an integer.
std::optional<int> ReadInt(std::string_view s) {
  // At most 9 characters means at most 999999999, so value * 10 cannot overflow int. A sign uses
  // one of the nine.
  if (s.empty() || s.size() > 9) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  // A lone sign has no digits and is refused.
  if (i == s.size()) return std::nullopt;
  int value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    value = value * 10 + (s[i] - '0');
  }
  return negative ? -value : value;
}

// Control bytes and the blank, DEL and every byte above 0x7F, and the listed quote and bracket
// characters are escaped in a path, and refuse a host.
bool IsUnsafeUrlByte(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr;
}

// Each unsafe byte becomes '%' and two uppercase hex digits, high nibble first; a blank becomes
// "%20".
std::string EscapeUnsafe(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (IsUnsafeUrlByte(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

// A '%' is decoded only when two hex digits follow it inside the text, so "a%20b" gives "a b"
// while "%zz" or a trailing "%2" is copied unchanged. '+' is left as is.
std::string UrlUnescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() + 0 &&
        std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

namespace {

// Other schemes give 0, which stays as the port unless the URL names one.
int DefaultPort(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  if (scheme == "ftp") return 21;
  return 0;
}

// Only the first three letters are compared, in any case, so "Nov" and "november" both give 11.
// Text shorter than three letters, or no match, gives 0.
int MonthOf(std::string_view token) {
  static const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::string up = AsciiUpper(token.substr(0, 3));
  if (token.size() < 3) return 0;
  for (int i = 0; i < 12; ++i) {
    if (up == kMonths[i]) return i + 1;
  }
  return 0;
}

bool IsDayName(std::string_view text) {
  if (text.size() < 3) return false;
  const std::string up = AsciiUpper(text.substr(0, 3));
  for (const char* day : {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}) {
    if (up == day) return true;
  }
  return false;
}

// Takes the text up to `sep` (or all of it) and leaves the rest, leading blanks dropped.
std::string_view TakeToken(std::string_view& rest, char sep) {
  const auto at = rest.find(sep);
  std::string_view token = rest.substr(0, at);
  rest = at == std::string_view::npos ? std::string_view() : TrimLeft(rest.substr(at + 1), kSpaces);
  return token;
}

}  // namespace

std::string AsciiLower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

std::string AsciiUpper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

std::optional<TDateTime> EncodeDateTime(int year, int month, int day, int hour, int minute,
                                        int second) {
  // The checks run before any arithmetic, so February 29 passes only in leap years, and hours,
  // minutes and seconds must be in clock range.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int monthDays = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > monthDays) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  // Days from civil (proleptic Gregorian), then shifted to the 1899-12-30 epoch.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Worked case for 1970-01-01: y = 1969, era 4, yoe 369, mp 10, doy 306, doe 135080. That gives
  // 584388 + 135080 - 719468 = 0 days, and 25569 more reaches the 1899-12-30 epoch.
  const long days1970 = long(era) * 146097 + doe - 719468;
  const double days = double(days1970) + 25569.0;
  // The time of day is the fraction of 86400 seconds; 12:00:00 adds 0.5.
  return days + (hour * 3600 + minute * 60 + second) / 86400.0;
}

TDateTime GmtOffsetStrToDateTime(std::string_view text) {
  text = Trim(text, kControlsAndSpace).substr(0, 5);
  // For example, "+0130" gives (60 + 30) / 1440 = 0.0625 days. A sign inside the digit pairs makes
  // a negative number, which is refused.
  if (text.size() < 5 || (text[0] != '+' && text[0] != '-')) return 0;
  const auto hours = ReadInt(text.substr(1, 2));
  const auto minutes = ReadInt(text.substr(3, 2));
  if (!hours || !minutes || *hours < 0 || *minutes < 0) return 0;
  const double span = (*hours * 60 + *minutes) / 1440.0;
  return text[0] == '-' ? -span : span;
}

TDateTime UtcToLocal(TDateTime utc) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // This uses the offset in force now, not the one at the parsed date.
  return utc + double(local.tm_gmtoff) / 86400.0;
}

TDateTime ParseHttpDate(std::string_view text) {
  std::string_view rest = Trim(text, kControlsAndSpace);
  if (rest.empty()) return 0;
  // A weekday token such as "Sun," or "Sunday," is skipped up to the first blank.
  if (IsDayName(rest)) {
    const auto blank = rest.find(' ');
    rest = blank == std::string_view::npos ? std::string_view()
                                           : TrimLeft(rest.substr(blank + 1), kSpaces);
  }
  const auto firstBlank = rest.find(' ');
  const auto dash = rest.find('-');
  // RFC 850 dates such as "06-Nov-94" have a dash before the first blank and are split at dashes;
  // the other forms are split at blanks.
  const char sep = dash != std::string_view::npos && dash >= 1 && dash < firstBlank ? '-' : ' ';
  int day = 1, month = 0;
  // The first token is read from a copy so it can be tested without using up rest.
  std::string_view probe = rest;
  const std::string_view first = TakeToken(probe, sep);
  // asctime ("Nov  6 08:49:37 1994") starts with the month; RFC 1123 and RFC 850 start with the
  // day.
  if (MonthOf(first) != 0) {
    month = MonthOf(TakeToken(rest, sep));
    day = ReadInt(TakeToken(rest, sep)).value_or(1);
  } else {
    day = ReadInt(TakeToken(rest, sep)).value_or(1);
    month = MonthOf(TakeToken(rest, sep));
  }
  std::string_view yearToken = TakeToken(rest, ' ');
  auto year = ReadInt(yearToken);
  // In asctime the token after the day is the clock time, not a year, so the year is read from
  // what follows it.
  if (!year) {
    // The form with the year at the end: the token read is the time of day.
    const auto blank = rest.find(' ');
    year = ReadInt(Trim(rest.substr(0, blank), kControlsAndSpace));
    const std::string_view after =
        blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    rest = yearToken;
    if (!after.empty()) {
      // Whatever follows the year (a zone) stays behind the time.
      static thread_local std::string joined;
      joined = std::string(yearToken) + " " + std::string(after);
      rest = joined;
    }
  }
  if (!year) return 0;
  // Two-digit years 00 to 79 mean 2000 to 2079, and 80 to 99 mean 1980 to 1999; "94" gives 1994.
  if (*year < 80) {
    *year += 2000;
  } else if (*year < 100) {
    *year += 1900;
  }
  int hour = 0, minute = 0, second = 0;
  // Without a colon left, no time was given and the result is midnight.
  if (rest.find(':') != std::string_view::npos) {
    std::string_view time = TakeToken(rest, ' ');
    hour = ReadInt(TakeToken(time, ':')).value_or(0);
    minute = ReadInt(TakeToken(time, ':')).value_or(0);
    second = ReadInt(TakeToken(time, ':')).value_or(0);
  }
  const auto value = EncodeDateTime(*year, month, day, hour, minute, second);
  // An unrecognized month name leaves month 0, which EncodeDateTime refuses, so the result is 0.
  if (!value) return 0;
  TDateTime result = *value;
  rest = TrimLeft(rest, kSpaces);
  // Only text longer than four characters is read as an offset, so "GMT" adds nothing. "+0100"
  // subtracts 1/24 day to reach UTC before the local shift.
  if (rest.size() > 4) result -= GmtOffsetStrToDateTime(rest);
  return UtcToLocal(result);
}

bool CrackUrl(const AnsiString& input, TupUrlParts& parts) {
  parts = {};
  std::string url = input.find("://") == std::string::npos ? "http://" + input : input;
  const auto schemeEnd = url.find("://");
  TupUrlParts p;
  p.scheme = AsciiLower(url.substr(0, schemeEnd));
  if (p.scheme.empty() || p.scheme.size() > 32 ||
      !std::all_of(p.scheme.begin(), p.scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      })) {
    return false;
  }
  std::string_view rest = std::string_view(url).substr(schemeEnd + 3);
  const auto pathAt = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, pathAt);
  std::string_view tail =
      pathAt == std::string_view::npos ? std::string_view() : rest.substr(pathAt);
  // The last '@' ends the user part, so an '@' inside a password survives. The name and password
  // are percent-decoded.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userInfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
    const auto colon = userInfo.find(':');
    p.user = UrlUnescape(userInfo.substr(0, colon));
    if (colon != std::string_view::npos) p.password = UrlUnescape(userInfo.substr(colon + 1));
  }
  std::string_view host = authority;
  p.port = DefaultPort(p.scheme);
  // A bracketed IPv6 host keeps its brackets, and only ":port" may follow the ']'.
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view after = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return false;
      const auto port = ReadInt(after.substr(1));
      if (!port || *port <= 0 || *port > 65535) return false;
      p.port = *port;
    }
  } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
    const auto port = ReadInt(host.substr(colon + 1));
    // An empty or out-of-range port, as in "host:", fails the whole URL rather than falling back
    // to the default.
    if (!port || *port <= 0 || *port > 65535) return false;
    p.port = *port;
    host = host.substr(0, colon);
  }
  p.host = std::string(host);
  // Only the file scheme may have an empty host.
  if (p.host.empty() && p.scheme != "file") return false;
  if (std::any_of(p.host.begin(), p.host.end(),
                  [](char c) { return IsUnsafeUrlByte(static_cast<unsigned char>(c)); })) {
    return false;
  }
  // The extra part keeps its leading '?' or '#'. The length limits apply to the escaped path and
  // extra part.
  const auto extraAt = tail.find_first_of("?#");
  p.path = EscapeUnsafe(tail.substr(0, extraAt));
  if (extraAt != std::string_view::npos) p.extra = EscapeUnsafe(tail.substr(extraAt));
  if (p.host.size() > 256 || p.user.size() > 128 || p.password.size() > 128 ||
      p.path.size() > 2048 || p.extra.size() > 2048) {
    return false;
  }
  // parts changes only here on success; it was cleared on entry, so every early return leaves it
  // empty.
  parts = std::move(p);
  return true;
}

uint8_t PercentOf(uint32_t part, uint32_t whole) {
  if (whole == 0) return 0;
  // For example, 1 of 3 gives 33.33, which rounds to 33.
  return static_cast<uint8_t>(Round64(static_cast<long double>(part) * 100 / whole));
}

TupProgress ComputeProgress(uint32_t bytesRead, uint32_t contentLength, uint64_t elapsedMs) {
  TupProgress p;
  p.percentsDone = PercentOf(bytesRead, contentLength);
  p.elapsedTime = static_cast<uint32_t>(elapsedMs / 1000);
  if (bytesRead != 0) {
    // Total time is scaled from the share done. For 250 of 1000 bytes after 10 s, the total is 40
    // s and 30 s remain.
    const long double total = static_cast<long double>(contentLength) / bytesRead * p.elapsedTime;
    p.estimatedTimeLeft = Round(total) - static_cast<int32_t>(p.elapsedTime);
  } else {
    // Before any byte arrives, no estimate exists and the value is minus the elapsed time.
    p.estimatedTimeLeft = -static_cast<int32_t>(p.elapsedTime);
  }
  float rate = static_cast<float>(bytesRead) / 1024.0f;
  // Under one whole second, the rate is the kilobytes read, not divided by time.
  if (p.elapsedTime != 0) rate /= static_cast<float>(p.elapsedTime);
  p.transferRate = rate;
  return p;
}

}  // namespace ts::updater
