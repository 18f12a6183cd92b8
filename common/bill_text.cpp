// Amounts and dates of bills: reading them and writing them in capitals and figures.
#include "common/bill_text.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "common/text.h"

namespace ts {
namespace {

// The capital numerals 零 to 玖.
const char* const kDigit[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
// The units inside a group of four digits, from the lowest: (none), 拾, 佰, 仟.
const char* const kPlace[] = {"", "拾", "佰", "仟"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool AllDigits(std::string_view s) {
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return !s.empty();
}

// The integer part without its grouping commas, or false when the commas are misplaced
// (groups after the first must have three digits, the first one to three).
bool Ungroup(std::string_view s, std::string& digits) {
  if (s.find(',') == std::string_view::npos) {
    digits = s;
    return AllDigits(s);
  }
  size_t start = 0;
  bool first = true;
  for (;;) {
    const size_t comma = s.find(',', start);
    const std::string_view group =
        s.substr(start, comma == std::string_view::npos ? s.npos : comma - start);
    if (!AllDigits(group) || group.size() > 3 || (!first && group.size() != 3)) return false;
    digits += group;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
    first = false;
  }
}

}  // namespace

int64_t ParseAmount(std::string_view text) {
  std::string_view s = Trim(text, kSpacesAndTabs);
  const std::string_view signs[] = {"\xC2\xA5", "\xEF\xBF\xA5"};  // ¥, ￥
  for (std::string_view sign : signs) {
    if (s.substr(0, sign.size()) == sign) {
      s.remove_prefix(sign.size());
      break;
    }
  }
  if (!s.empty() && s.front() == '-' && s.size() > 1 && IsDigit(s[1])) {
    throw BillValueError("The amount " + Quoted(text) + " is negative.");
  }
  const size_t dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  const std::string_view decimals =
      dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  std::string digits;
  if (!Ungroup(whole, digits) || (dot != std::string_view::npos && !AllDigits(decimals))) {
    throw BillValueError(Quoted(text) + " is not an amount.");
  }
  if (decimals.size() > 2)
    throw BillValueError("The amount " + Quoted(text) + " has more than two decimals.");
  const size_t significant = digits.find_first_not_of('0');
  if (significant != std::string::npos && digits.size() - significant > 12) {
    throw BillValueError("The amount " + Quoted(text) + " is 10^12 yuan or more.");
  }
  int64_t fen = 0;
  for (char c : digits) fen = fen * 10 + (c - '0');
  for (size_t i = 0; i < 2; ++i) fen = fen * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
  return fen;
}

std::string AmountInWords(int64_t fen) {
  if (fen < 0 || fen >= kAmountLimitFen) {
    throw BillValueError("The amount of " + std::to_string(fen) +
                         " fen is outside 0 to 10^12 yuan.");
  }
  const int64_t yuan = fen / 100;
  const int jiao = static_cast<int>(fen / 10 % 10), cents = static_cast<int>(fen % 10);
  std::string out = "人民币";
  if (fen == 0) return out + "零元整";
  // Digits of the yuan from the highest: a run of zeros after a written digit leaves one
  // pending 零, written before the next non-zero digit (across 万, 亿, 元 and 角 alike).
  bool pendingZero = false;
  if (yuan > 0) {
    const std::string digits = std::to_string(yuan);
    for (size_t i = 0; i < digits.size(); ++i) {
      const size_t place = digits.size() - 1 - i;  // 0 is the 元 digit
      const int d = digits[i] - '0';
      if (d == 0) {
        pendingZero = true;
      } else {
        if (pendingZero) out += kDigit[0];
        pendingZero = false;
        out += kDigit[d];
        out += kPlace[place % 4];
      }
      if (place == 8 || place == 4) {
        // The group's marker when the group holds a non-zero digit.
        const size_t groupStart = i >= 3 ? i - 3 : 0;
        if (digits.find_first_not_of('0', groupStart) <= i) out += place == 8 ? "亿" : "万";
      }
    }
    out += "元";
  }
  if (jiao == 0 && cents == 0) return out + "整";
  if (jiao != 0) {
    if (pendingZero) out += kDigit[0];
    out += kDigit[jiao];
    out += "角";
  } else if (yuan > 0) {
    out += kDigit[0];  // 元零…分
  }
  if (cents != 0) {
    out += kDigit[cents];
    out += "分";
  }
  return out;
}

std::string AmountInFigures(int64_t fen) {
  if (fen < 0 || fen >= kAmountLimitFen) {
    throw BillValueError("The amount of " + std::to_string(fen) +
                         " fen is outside 0 to 10^12 yuan.");
  }
  std::string digits = std::to_string(fen);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "\xEF\xBF\xA5" + digits;
}

bool IsScientificNotation(std::string_view text) {
  std::string_view s = Trim(text, kSpacesAndTabs);
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  const size_t e = s.find_first_of("eE");
  if (e == std::string_view::npos) return false;
  std::string_view mantissa = s.substr(0, e), exponent = s.substr(e + 1);
  if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
    exponent.remove_prefix(1);
  const size_t dot = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, dot);
  const std::string_view decimals =
      dot == std::string_view::npos ? std::string_view("0") : mantissa.substr(dot + 1);
  return AllDigits(whole) && AllDigits(decimals) && AllDigits(exponent);
}

void RefuseScientificNotation(std::string_view text) {
  if (!IsScientificNotation(text)) return;
  throw BillValueError(Quoted(text) +
                       " is a number in scientific notation: Excel reformatted a long number and "
                       "saved it without its last digits; in Excel format the column as Text (or "
                       "as a number without decimals), check the numbers and save again.");
}

BillDate ParseBillDate(std::string_view text) {
  const std::string_view s = Trim(text, kSpacesAndTabs);
  if (s == "today") return Today();
  // The forms a clerk types and a spreadsheet saves: 2026-02-10, 2026-2-10, 2026/2/10,
  // 2026年2月10日; the year has four digits, the month and day one or two.
  std::string_view rest = s;
  // The digits at the front of `rest` (min to max of them), taken off it.
  const auto digits = [&](size_t min, size_t max) -> std::optional<int> {
    size_t n = 0;
    while (n < rest.size() && n < max + 1 && IsDigit(rest[n])) ++n;
    if (n < min || n > max) return std::nullopt;
    const int value = std::stoi(std::string(rest.substr(0, n)));
    rest.remove_prefix(n);
    return value;
  };
  // Takes `word` off the front of `rest`.
  const auto skip = [&](std::string_view word) {
    if (rest.substr(0, word.size()) != word) return false;
    rest.remove_prefix(word.size());
    return true;
  };
  const std::optional<int> year = digits(4, 4);
  std::string_view second, third;  // what follows the month and the day
  if (skip("-")) {
    second = "-";
  } else if (skip("/")) {
    second = "/";
  } else if (skip("年")) {
    second = "月", third = "日";
  }
  const std::optional<int> month = second.empty() ? std::nullopt : digits(1, 2);
  const bool secondOk = month && skip(second);
  const std::optional<int> day = secondOk ? digits(1, 2) : std::nullopt;
  if (!year || !day || !skip(third) || !rest.empty()) {
    throw BillValueError(Quoted(text) +
                         " is not a date: write it as 2026-02-10, 2026-2-10, 2026/2/10 or "
                         "2026年2月10日 (or today).");
  }
  const BillDate d{*year, *month, *day};
  const bool leap = (d.Year % 4 == 0 && d.Year % 100 != 0) || d.Year % 400 == 0;
  const int monthDays[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.Year < 1 || d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > monthDays[d.Month - 1]) {
    throw BillValueError("The date " + Quoted(text) + " does not exist.");
  }
  return d;
}

BillDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string DateInWords(const BillDate& date) {
  std::string out;
  char year[16];
  std::snprintf(year, sizeof year, "%04d", date.Year);
  for (const char* c = year; *c != 0; ++c) out += kDigit[*c - '0'];
  out += "年";
  // Months and days below 100: 零 before 1, 2 (months only) and 10, 20, 30 and before 1 to 9
  // (days); 壹 before 11 to 19.
  const auto capitals = [](int n, bool isDay) {
    std::string s;
    const int tens = n / 10, ones = n % 10;
    const bool zeroFirst = ones == 0 || (tens == 0 && (isDay || ones <= 2));
    if (zeroFirst) s += kDigit[0];
    if (tens > 0) {
      s += kDigit[tens];
      s += kPlace[1];
    }
    if (ones > 0) s += kDigit[ones];
    return s;
  };
  out += capitals(date.Month, false) + "月";
  out += capitals(date.Day, true) + "日";
  return out;
}

std::string DateDigits(const BillDate& date) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.Year, date.Month, date.Day);
  return buffer;
}

}  // namespace ts
