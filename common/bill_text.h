// The values a cheque derives from its amount and date, written as the rules for filling in
// bills require: the amount in capitals, the date in capitals, and the amount in figures for
// split cells; and the reading of amounts and dates as clerks type them. Texts are UTF-8.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ts {

// An amount or a date that cannot be used; the message is one sentence naming the value.
class BillValueError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Amounts are whole fen (1 yuan = 100 fen) below this: 10^12 yuan.
inline constexpr int64_t kAmountLimitFen = 100'000'000'000'000;

// Reads an amount in yuan: digits with at most two decimals after ".", optionally grouped by
// "," in threes ("1,409.50"), optionally after the sign ¥ (U+00A5) or ￥ (U+FFE5); blanks
// around are allowed. Returns the amount in fen. Throws BillValueError for a negative amount,
// more than two decimals, 10^12 yuan or more, and anything else.
int64_t ParseAmount(std::string_view text);

// The amount in capitals: 人民币 and the capital numerals, with 元…整, 角, 分 and 零 as the
// rules give them. Where the rules allow writing a 零 for a zero 万 or 元 digit or leaving it
// out, it is always written (¥107,000.53 → 人民币壹拾万零柒仟元零伍角叁分): every run of
// zeros between two written digits gives one 零. An amount below one yuan has no 元
// (¥0.50 → 人民币伍角); zero is 人民币零元整. Throws BillValueError beyond kAmountLimitFen.
std::string AmountInWords(int64_t fen);

// The amount in figures for split cells: ￥ (U+FFE5) followed by the amount in fen, at least
// three digits so that the 元, 角 and 分 cells are always filled (¥0.05 → ￥005).
std::string AmountInFigures(int64_t fen);

// True when `text` (blanks around allowed) is a number in scientific notation, such as
// "1.10012E+11" or "1e5": the form in which a spreadsheet shows, and saves, a long number it
// has turned into a floating-point value, its last digits lost.
bool IsScientificNotation(std::string_view text);

// Throws BillValueError when IsScientificNotation(text): the message quotes the value and
// says that Excel reformatted it and how to save the column as written.
void RefuseScientificNotation(std::string_view text);

struct BillDate {
  int Year = 0;   // 1 to 9999
  int Month = 0;  // 1 to 12
  int Day = 0;    // 1 to the month's last day
};

// Reads a day that exists in the Gregorian calendar written YYYY-MM-DD, or with the month
// and day in one or two digits as spreadsheets save dates: 2026-2-10, 2026/2/10,
// 2026年2月10日; or "today" (the current local date). Throws BillValueError for anything
// else, naming the forms it reads.
BillDate ParseBillDate(std::string_view text);

// The current local date.
BillDate Today();

// The date in capitals: the year digit by digit, the month and day in capitals with 零
// before months 1, 2 and 10 and before days 1 to 10, 20 and 30, and 壹 before days 11 to 19
// (2026-01-15 → 贰零贰陆年零壹月壹拾伍日).
std::string DateInWords(const BillDate& date);

// The date as eight digits, YYYYMMDD, as the payment-password device takes it.
std::string DateDigits(const BillDate& date);

}  // namespace ts
