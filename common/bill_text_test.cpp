// Amounts and dates in capitals and figures, checked against the bank rules' own examples and
// tables of cases written out by hand.
#include "common/bill_text.h"

#include <gtest/gtest.h>

#include <ctime>

namespace ts {
namespace {

// One row of a table case: the amount as a clerk would type it, and the text expected for it; the
// figures test reuses it with the figures in place of the words.
struct WordsCase {
  const char* amount;
  const char* words;
};

// Each amount goes through ParseAmount first, so the table is written as clerks type it. For
// example "¥1,409.50" reads as 140950 fen, and the zero 拾 digit between 佰 and 玖 gives one 零.
TEST(AmountInWords, TheRulesOwnExamples) {
  const WordsCase cases[] = {
      {"¥1,409.50", "人民币壹仟肆佰零玖元伍角"},
      {"¥6,007.14", "人民币陆仟零柒元壹角肆分"},
      {"¥16,409.02", "人民币壹万陆仟肆佰零玖元零贰分"},
      {"¥325.04", "人民币叁佰贰拾伍元零肆分"},
      {"¥1,004.56", "人民币壹仟零肆元伍角陆分"},
      // The rules allow both forms for a zero 元 or 万 digit; the form with 零 is the one chosen.
      {"¥1,680.32", "人民币壹仟陆佰捌拾元零叁角贰分"},
      {"¥107,000.53", "人民币壹拾万零柒仟元零伍角叁分"},
  };
  // The amount streamed after the check names the failing row, since all rows share one loop.
  for (const auto& c : cases) EXPECT_EQ(AmountInWords(ParseAmount(c.amount)), c.words) << c.amount;
}

// Covers zeros on each side of the 万 and 亿 boundaries and inside each four-digit group. For
// example, 1001000000.10 has 壹拾亿, then a run of zeros up to the 佰万 digit that gives one 零, then 元,
// then 零壹角 with the zero 分 left out at the end.
TEST(AmountInWords, ZerosInEveryPositionAcrossWanAndYi) {
  const WordsCase cases[] = {
      {"0", "人民币零元整"},
      {"0.05", "人民币伍分"},
      {"0.50", "人民币伍角"},
      {"0.55", "人民币伍角伍分"},
      {"10", "人民币壹拾元整"},
      {"15", "人民币壹拾伍元整"},
      {"10.05", "人民币壹拾元零伍分"},
      {"100", "人民币壹佰元整"},
      {"1010", "人民币壹仟零壹拾元整"},
      {"10000", "人民币壹万元整"},
      {"10001", "人民币壹万零壹元整"},
      {"10010", "人民币壹万零壹拾元整"},
      {"100000", "人民币壹拾万元整"},
      {"110000", "人民币壹拾壹万元整"},
      {"1000000", "人民币壹佰万元整"},
      {"1010000", "人民币壹佰零壹万元整"},
      {"1000000.50", "人民币壹佰万元零伍角"},
      {"10001000", "人民币壹仟万零壹仟元整"},
      {"30000005.60", "人民币叁仟万零伍元陆角"},
      {"100000000", "人民币壹亿元整"},
      {"100000001", "人民币壹亿零壹元整"},
      {"100010000", "人民币壹亿零壹万元整"},
      {"110000000", "人民币壹亿壹仟万元整"},
      {"1000000000", "人民币壹拾亿元整"},
      {"1001000000.10", "人民币壹拾亿零壹佰万元零壹角"},
      {"120000000000", "人民币壹仟贰佰亿元整"},
      {"200000010000", "人民币贰仟亿零壹万元整"},
      {"203040506070.08", "人民币贰仟零叁拾亿零肆仟零伍拾万零陆仟零柒拾元零捌分"},
      {"999999999999.99", "人民币玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
  };
  // The last row is the largest amount below kAmountLimitFen, so it checks that every capital
  // numeral and unit is produced at the top of the range.
  for (const auto& c : cases) EXPECT_EQ(AmountInWords(ParseAmount(c.amount)), c.words) << c.amount;
}

// The text is ￥ followed by the amount in fen, left-padded to three digits, so 0.05 gives ￥005 and
// 0 gives ￥000. The largest amount gives fourteen digits.
TEST(AmountInFigures, FullWidthSignAndTheAmountInFen) {
  const WordsCase cases[] = {
      {"1409.5", "￥140950"},
      {"1", "￥100"},
      {"0.05", "￥005"},
      {"0", "￥000"},
      {"999,999,999,999.99", "￥99999999999999"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AmountInFigures(ParseAmount(c.amount)), c.words) << c.amount;
}

// Each row is the text typed and the fen expected. Leading zeros are accepted ("0001" is 100 fen),
// and one decimal means tenths ("1409.5" is 140950 fen).
TEST(ParseAmount, AcceptsTheFormsClerksType) {
  const struct {
    const char* text;
    int64_t fen;
  } cases[] = {
      {"1409.5", 140950},
      {"1,409.50", 140950},
      {"¥1409.50", 140950},
      {"￥1409.50", 140950},
      {"1409", 140900},
      {" 12 ", 1200},
      {"0.05", 5},
      {"1,234,567.89", 123456789},
      {"999999999999.99", 99999999999999},
      {"0001", 100},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAmount(c.text), c.fen) << c.text;
}

// Every refusal must quote the input in double quotes and include the reason phrase. The empty
// input therefore has to appear as "" in the message.
TEST(ParseAmount, RefusesWithAMessageNamingTheValue) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"-1409.5", "is negative"},
      {"¥-3", "is negative"},
      {"1.005", "more than two decimals"},
      {"1409.500", "more than two decimals"},
      {"1000000000000", "10^12 yuan or more"},
      {"1,000,000,000,000.00", "10^12 yuan or more"},
      {"abc", "is not an amount"},
      {"", "is not an amount"},
      {"1.2.3", "is not an amount"},
      {"14,09", "is not an amount"},
      {"1,4090", "is not an amount"},
      {",140", "is not an amount"},
      {"1.", "is not an amount"},
      {".5", "is not an amount"},
      {"1e3", "is not an amount"},
      {"+5", "is not an amount"},
      {"¥", "is not an amount"},
      {"12 34", "is not an amount"},
      {"１２", "is not an amount"},
      {"$12", "is not an amount"},
  };
  // Reaching ADD_FAILURE means the text was accepted; a BillValueError is the expected path, and
  // the checks on its message run there.
  for (const auto& c : cases) {
    try {
      ParseAmount(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const BillValueError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(std::string("\"") + c.text + "\""), std::string::npos) << message;
      EXPECT_NE(message.find(c.why), std::string::npos) << message;
    }
  }
}

// A leading sign is allowed, the mantissa needs a digit before the dot and one after it if there
// is a dot, the exponent needs digits, and nothing may follow. Each row also checks that
// RefuseScientificNotation throws exactly when IsScientificNotation is true.
TEST(IsScientificNotation, TheFormsASpreadsheetSavesLongNumbersIn) {
  const struct {
    const char* text;
    bool scientific;
  } cases[] = {
      {"1.10012E+11", true}, {"1E+11", true},         {"1.5e3", true},     {" 1.2E-05 ", true},
      {"-3.4E+02", true},    {"110012345678", false}, {"1,409.50", false}, {"E+11", false},
      {"1.E+5", false},      {"1.5E", false},         {"ABCE+11", false},  {"", false},
      {"2026-02-10", false}, {"1E+1x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsScientificNotation(c.text), c.scientific) << c.text;
    bool refused = false;
    try {
      RefuseScientificNotation(c.text);
    } catch (const BillValueError& e) {
      refused = true;
      // The message must mention Excel, so that the user learns where the reformatting came from.
      EXPECT_NE(std::string(e.what()).find("Excel"), std::string::npos) << e.what();
    }
    EXPECT_EQ(refused, c.scientific) << c.text;
  }
}

// The year is read out digit by digit, zeros included (2006 gives 贰零零陆). The month 3 takes no 零,
// while the day 9 does. 2000-02-29 exists because 2000 is divisible by 400.
TEST(DateInWords, TheIssueExamplesAndTheYearDigitByDigit) {
  EXPECT_EQ(DateInWords(ParseBillDate("2026-01-15")), "贰零贰陆年零壹月壹拾伍日");
  EXPECT_EQ(DateInWords(ParseBillDate("2026-10-20")), "贰零贰陆年零壹拾月零贰拾日");
  EXPECT_EQ(DateInWords(ParseBillDate("2006-03-09")), "贰零零陆年叁月零玖日");
  EXPECT_EQ(DateInWords(ParseBillDate("2000-02-29")), "贰零零零年零贰月贰拾玖日");
}

// The month names are indexed by month minus one, so months 1, 2 and 10 are the ones with a
// leading 零.
TEST(DateInWords, EveryMonthForm) {
  const char* const months[] = {"零壹", "零贰", "叁", "肆",     "伍",     "陆",
                                "柒",   "捌",   "玖", "零壹拾", "壹拾壹", "壹拾贰"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(DateInWords({2026, m, 5}), std::string("贰零贰陆年") + months[m - 1] + "月零伍日")
        << m;
  }
}

// Days 1 to 10, 20 and 30 carry 零, days 11 to 19 carry 壹拾, and 31 is 叁拾壹.
TEST(DateInWords, EveryDayForm) {
  const char* const days[] = {"零壹",   "零贰",   "零叁",   "零肆",   "零伍",   "零陆",   "零柒",
                              "零捌",   "零玖",   "零壹拾", "壹拾壹", "壹拾贰", "壹拾叁", "壹拾肆",
                              "壹拾伍", "壹拾陆", "壹拾柒", "壹拾捌", "壹拾玖", "零贰拾", "贰拾壹",
                              "贰拾贰", "贰拾叁", "贰拾肆", "贰拾伍", "贰拾陆", "贰拾柒", "贰拾捌",
                              "贰拾玖", "零叁拾", "叁拾壹"};
  for (int d = 1; d <= 31; ++d) {
    EXPECT_EQ(DateInWords({2026, 12, d}), std::string("贰零贰陆年壹拾贰月") + days[d - 1] + "日")
        << d;
  }
}

// The expected date comes from localtime_r on the same clock as "today", with tm_year counted from
// 1900 and tm_mon counted from 0.
TEST(ParseBillDate, TodayIsTheLocalDate) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const BillDate today = ParseBillDate("today");
  EXPECT_EQ(today.Year, local.tm_year + 1900);
  EXPECT_EQ(today.Month, local.tm_mon + 1);
  EXPECT_EQ(today.Day, local.tm_mday);
  // DateDigits pads the month and day to two digits, so 3 October 2012 gives 20121003.
  EXPECT_EQ(DateDigits({2012, 10, 3}), "20121003");
}

// A day-first date such as "10/2/2026" is refused, and its message must list the four forms that
// ParseBillDate reads.
TEST(ParseBillDate, ReadsTheFormsExcelSavesOnChineseWindows) {
  const struct {
    const char* text;
    int year, month, day;
  } cases[] = {
      {"2026-02-10", 2026, 2, 10}, {"2026-2-10", 2026, 2, 10},     {"2026/2/10", 2026, 2, 10},
      {"2026/02/09", 2026, 2, 9},  {"2026年2月10日", 2026, 2, 10}, {" 2026年12月1日 ", 2026, 12, 1},
      {"2024/2/29", 2024, 2, 29},
  };
  for (const auto& c : cases) {
    const BillDate d = ParseBillDate(c.text);
    EXPECT_EQ(d.Year, c.year) << c.text;
    EXPECT_EQ(d.Month, c.month) << c.text;
    EXPECT_EQ(d.Day, c.day) << c.text;
  }
  try {
    ParseBillDate("10/2/2026");
    ADD_FAILURE() << "10/2/2026 was accepted";
  } catch (const BillValueError& e) {
    EXPECT_NE(std::string(e.what()).find("2026-02-10, 2026-2-10, 2026/2/10 or 2026年2月10日"),
              std::string::npos)
        << e.what();
  }
}

// These rows are refused: 1900-02-29, because 1900 is a century year not divisible by 400; year
// 0000, which is outside 1 to 9999; mixed separators; a three-digit month or day; a five-digit
// year; an unfinished 年月日 form; and trailing text.
TEST(ParseBillDate, RefusesDaysThatDoNotExistAndOtherForms) {
  const char* const bad[] = {"2026-02-29", "1900-02-29", "2026-04-31", "2026-13-01",  "2026-00-10",
                             "2026-01-00", "0000-01-01", "26-1-5",     "2026-1/15",   "2026/1-15",
                             "2026-001-5", "2026-1-123", "2026年1月5", "2026年1-5日", "20261-1-5",
                             "2026/2/30",  "",           "tomorrow",   "2026-01-15x"};
  for (const char* text : bad) {
    try {
      ParseBillDate(text);
      ADD_FAILURE() << text << " was accepted";
    } catch (const BillValueError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos)
          << e.what();
    }
  }
  // 2024 is a leap year, so the 29th of February is accepted here while 2026-02-29 is refused
  // above.
  EXPECT_EQ(ParseBillDate("2024-02-29").Day, 29);
}

}  // namespace
}  // namespace ts
