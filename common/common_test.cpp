/*
 * Unit tests for rounding, code page and UTF-8 conversion, MidStr, locale-independent number text
 * and trimming. Most tests run a table of cases and stream the failing input after each
 * expectation, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "common/codepage.h"
#include "common/rounding.h"
#include "common/text.h"

namespace ts {
namespace {

// CP936 byte pairs for two characters, joined with ASCII to build mixed strings.
const std::string kZhong = "\xD6\xD0";  // "中" in code page 936
const std::string kGuo = "\xB9\xFA";    // "国"

// Exact halves go to the even neighbour (0.5 gives 0, 1.5 gives 2, 2.5 gives 2), while values just
// off a half round normally (2.4999 gives 2, 2.5001 gives 3).
TEST(Rounding, TiesGoToEven) {
  struct Case {
    long double in;
    int32_t out;
  } cases[] = {{0.5L, 0},   {1.5L, 2},    {2.5L, 2},   {-0.5L, 0},
               {-1.5L, -2}, {2.4999L, 2}, {2.5001L, 3}};
  // The value is cast to double so the failing input can be streamed.
  for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << static_cast<double>(c.in);
}

// Out-of-range input is pinned to the int32 limits, infinity to the maximum and NaN to 0.
TEST(Rounding, HostileValuesSaturateInsteadOfOverflowing) {
  EXPECT_EQ(Round(1e30L), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(Round(-1e30L), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(Round(std::numeric_limits<long double>::quiet_NaN()), 0);
  EXPECT_EQ(Round(std::numeric_limits<long double>::infinity()),
            std::numeric_limits<int32_t>::max());
}

TEST(Rounding, MmToPixelsOfA4At600Dpi) {
  // The expected values equal mm / 25.4 * dpi rounded: 210 mm gives 4960.63, so 4961, and 297 mm
  // gives 7015.75, so 7016.
  EXPECT_EQ(MmToPixels(600, 210), 4961);
  EXPECT_EQ(MmToPixels(600, 297), 7016);
  EXPECT_EQ(MmToPixels(96, 25.4), 96);
  EXPECT_EQ(MmToPixels(600, 0), 0);
}

TEST(CodePage, ChineseRoundTripsThroughUtf16AndUtf8) {
  std::string ansi = "A" + kZhong + kGuo + "1";
  EXPECT_EQ(AnsiToUtf16(ansi), u"A中国1");
  EXPECT_EQ(Utf16ToAnsi(u"A中国1"), ansi);
  EXPECT_EQ(AnsiToUtf8(ansi), "A中国1");
  EXPECT_EQ(Utf8ToAnsi("A中国1"), ansi);
}

TEST(CodePage, WhatCodePage936LacksBecomesQuestionMark) {
  // The euro sign has a CP936 byte, 0x80, so it is not replaced.
  EXPECT_EQ(Utf16ToAnsi(u"a\u20ACb"),
            "a\x80"
            "b");                                  // the euro sign exists in CP936 as 0x80
  // The emoji's surrogate pair yields a single '?', not two.
  EXPECT_EQ(Utf16ToAnsi(u"x\U0001F600y"), "x?y");  // an emoji does not
  EXPECT_EQ(Utf16ToAnsi(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a?b");
  // \xFF alone at the end is not valid CP936.
  EXPECT_EQ(AnsiToUtf16("a\xFF"), u"a?");  // a bare lead byte at the end
}

TEST(CodePage, InvalidUtf8BecomesReplacementCharacter) {
  // C0 is never a lead byte and 80 is a stray continuation byte, so each yields its own U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("a\xC0\x80z"), u"a\uFFFD\uFFFDz");  // overlong NUL
  EXPECT_EQ(Utf8ToUtf16("\xE4\xB8"), u"\uFFFD\uFFFD");      // truncated
  // A four-byte sequence survives the trip through a surrogate pair and back.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
}

TEST(MidStr, CountsChineseCharactersAsOne) {
  std::string text = kZhong + "A" + kGuo;
  struct Case {
    int start, count;
    std::string out;
  } cases[] = {{1, 1, kZhong}, {2, 1, "A"}, {3, 1, kGuo}, {2, 5, "A" + kGuo}, {4, 1, ""},
               {100, 1, ""},   {1, 0, ""},  {1, -3, ""},  {0, 1, kZhong}};
  for (const auto& c : cases)
    EXPECT_EQ(MidStr(text, c.start, c.count), c.out) << c.start << "," << c.count;
}

TEST(NumberText, IgnoresTheLocale) {
  // A locale with a decimal comma must not leak into stored numbers.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // A copy is taken because a later setlocale call may overwrite the string it returned.
  std::string saved = old ? old : "C";
  // Where this locale is not installed, setlocale changes nothing and the checks run in the
  // current locale.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(FormatFixed3(12.5), "12.500");
  EXPECT_EQ(FormatFixed3(-0.25), "-0.250");
  EXPECT_EQ(FormatGeneral(210), "210");
  EXPECT_EQ(FormatGeneral(99.5), "99.5");
  // 0.1 + 0.2 is not exactly 0.3 as a double, yet the expected text is "0.3".
  EXPECT_EQ(FormatGeneral(0.1 + 0.2), "0.3");
  EXPECT_EQ(ParseNumber("12.5"), 12.5);
  // The EXPECT macros do not return early, so the locale is always restored.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberText, ParsesOnlyWholeNumbers) {
  EXPECT_EQ(ParseNumber(" -1.25e1 "), -12.5);
  EXPECT_EQ(ParseNumber("+3"), 3.0);
  // The rejected inputs include a decimal comma, trailing text, nan, inf and 1e999, which is out
  // of range.
  for (const char* bad : {"", " ", "1,5", "12abc", "nan", "inf", "--1", "1e999"})
    EXPECT_FALSE(ParseNumber(bad).has_value()) << bad;
  EXPECT_EQ(ParseInt32("-42"), -42);
  // 99999999999 is beyond int32.
  for (const char* bad : {"", "4.2", "99999999999", "x"})
    EXPECT_FALSE(ParseInt32(bad).has_value()) << bad;
}

// The decoder every UTF-8 reader shares, against sequences from the Unicode standard's table
// of well-formed byte sequences and its examples of ill-formed ones.
TEST(Utf8, DecodesWellFormedSequencesAndRefusesIllFormedOnes) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t length;
    char32_t codePoint;
  } cases[] = {
      {"ASCII", "A", 1, U'A'},
      {"NUL", std::string(1, '\0'), 1, 0},
      {"two bytes", "\xC2\xA9", 2, 0xA9},
      {"three bytes", "\xE4\xB8\xAD", 3, 0x4E2D},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"highest", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"lone continuation", "\x80", 0, 0},
      {"overlong two", "\xC0\xAF", 0, 0},
      {"overlong three", "\xE0\x80\xAF", 0, 0},
      {"overlong four", "\xF0\x80\x80\xAF", 0, 0},
      {"surrogate", "\xED\xA0\x80", 0, 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"F5 lead", "\xF5\x80\x80\x80", 0, 0},
      {"cut short", "\xE4\xB8", 0, 0},
      {"bad continuation", "\xE4\x41\xAD", 0, 0},
      {"empty", "", 0, 0},
  };
  for (const Case& c : cases) {
    const Utf8Char ch = DecodeUtf8(c.bytes);
    EXPECT_EQ(ch.Length, c.length) << c.name;
    if (c.length > 0) {
      EXPECT_EQ(ch.CodePoint, c.codePoint) << c.name;
    }
    // Valid exactly when a single sequence spans the whole string; for "" that means 0 == 0, so
    // valid.
    EXPECT_EQ(IsValidUtf8(c.bytes), c.length == c.bytes.size()) << c.name;
  }
  // The overlong C0 AF yields two U+FFFD, and the emoji after it still decodes.
  EXPECT_EQ(Utf8ToUtf16("a\xC0\xAF\xF0\x9F\x98\x80"), u"a\uFFFD\uFFFD\U0001F600");
}

TEST(Trim, EachSetRemovesItsOwnBlanksOnly) {
  // The explicit length of 14 keeps the leading NUL, which a plain C string would end at.
  const std::string text = std::string("\0\t\r\n\v x y \v\n\r\t", 14);
  EXPECT_EQ(Trim(text, kControlsAndSpace), "x y");
  EXPECT_EQ(Trim(" \t\vx\v\t ", kAsciiWhitespace), "x");
  EXPECT_EQ(Trim(" \t\r\nx\n", kBlanks), "x");
  // The kLineBlanks cases show it trims \r but not \n, so a trailing "\r\n" survives.
  EXPECT_EQ(Trim("\t x \r\n", kLineBlanks), "x \r\n");
  EXPECT_EQ(Trim("\t x \r", kLineBlanks), "x");
  // \r is not in kSpacesAndTabs, so the leading "\r\t" stays.
  EXPECT_EQ(Trim("\r\t x\t", kSpacesAndTabs), "\r\t x");
  EXPECT_EQ(TrimLeft("  x  ", kSpaces), "x  ");
  EXPECT_EQ(TrimRight("  x  ", kSpaces), "  x");
  EXPECT_EQ(Trim(" \t ", kSpacesAndTabs), "");
  EXPECT_EQ(Trim("", kBlanks), "");
}

}  // namespace
}  // namespace ts
