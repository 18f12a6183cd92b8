/*
 * Checks the message table and its lookups through the public functions alone: every translation
 * has each message with the English arguments, string numbers follow the 50-wide blocks, system
 * identifiers and the LC_ALL locale choose the language, the safeguard notes follow that choice,
 * and FormatText fills and converts arguments. The chosen language is process-wide, so each test
 * that looks up messages assigns a language before its lookups, and the tests that touch the
 * locale put it back at their end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "updater/upMessages.h"

namespace ts::updater {
namespace {

using L = TupUpgraderLanguage;

// Row 0 is English because rows follow TupUpgraderLanguage with ordinal 1 first; matching each
// message's specifiers against it means one argument list formats every translation.
TEST(MessageTable, EveryLanguageHasAllMessagesWithTheEnglishArguments) {
  for (int lang = 0; lang < kLanguageCount; ++lang) {
    for (int n = 0; n < kMessagesPerLanguage; ++n) {
      const char* text = kMessageTable[lang][n];
      ASSERT_NE(text, nullptr) << lang << "/" << n;
      EXPECT_GT(std::string_view(text).size(), 0u) << lang << "/" << n;
      EXPECT_EQ(FormatSpecifiers(text), FormatSpecifiers(kMessageTable[0][n]))
          << "language " << lang + 1 << " message " << n << ": " << text;
      // Round trip through UTF-8 proves the text is well-formed.
      EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text) << lang << "/" << n;
    }
  }
  // Message 8 is the time-left text: hours, then minutes and seconds padded to two digits, which
  // SpecifiersFillInOrder fills with 1, 5 and 17.
  EXPECT_EQ(FormatSpecifiers(kMessageTable[0][8]),
            (std::vector<std::string>{"%d", "%.2d", "%.2d"}));
}

TEST(MessageTable, StringNumbersFollowTheBlockLayout) {
  EXPECT_EQ(MessageBlockStart(L::wlEnglish), 41000);
  // Blocks are 50 apart: 42050 = 41000 + 50 x 21 is ordinal 22, and Icelandic's 42200 = 41000 + 50
  // x 24 is ordinal 25, the last block.
  EXPECT_EQ(MessageBlockStart(L::wlChineseSimplified), 42050);
  EXPECT_EQ(MessageBlockStart(L::wlIcelandic), 42200);
  EXPECT_EQ(LoadResourceString(40999), "Upgrader");
  EXPECT_EQ(LoadResourceString(42050 + 23), "%s已经有新版本推出，\n%s\n您要升级到新版本吗？");
  EXPECT_EQ(LoadResourceString(41000 + 29),
            "Access to remote file \"%s\" is password protected.\n\nPlease enter your username "
            "and password (received after registration) to continue software upgrade.");
  // Messages run 0..30, so 41031 lies after the English block and before the next one at 41050.
  EXPECT_EQ(LoadResourceString(41000 + 31), "");  // gap between blocks
  EXPECT_EQ(LoadResourceString(42250), "");       // past the last block
}

// The low 10 bits hold the primary identifier; the three 0x?04 cases share one primary and only
// the sublanguage of 0x0804 picks Simplified, just as 0x0416 and 0x0816 split Portuguese.
TEST(MessageLanguage, SystemLanguageIdentifiersChooseTheBlock) {
  struct Case {
    uint16_t id;
    L expect;
  } cases[] = {{0x0804, L::wlChineseSimplified},
               {0x0404, L::wlChineseTraditional},
               {0x0C04, L::wlChineseTraditional},
               {0x0416, L::wlPortugueseBrazilian},
               {0x0816, L::wlPortuguese},
               {0x0407, L::wlGerman},
               {0x0419, L::wlRussian},
               {0x0436, L::wlAfrikaans},
               {0x040F, L::wlIcelandic},
               {0x0411, L::wlEnglish},
               {0x0000, L::wlEnglish}};
  for (const auto& c : cases) {
    // A primary identifier that no table language has, and zero, both fall back to English.
    EXPECT_EQ(LanguageForLanguageId(c.id), c.expect) << std::hex << c.id;
  }
}

// Each change of LC_ALL is followed by a new wlAuto assignment before MessageLanguage is read.
TEST(MessageLanguage, AutoFollowsTheLocaleAndTheLastAssignmentWins) {
  ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
  SetMessageLanguage(L::wlAuto);
  EXPECT_EQ(MessageLanguage(), L::wlChineseSimplified);
  EXPECT_EQ(LoadMessageUtf8(14), "开始升级");
  EXPECT_EQ(LoadMessageUtf8(19), "以后再说");
  // LoadMessage returns code page 936, so the expected text is converted the same way.
  EXPECT_EQ(LoadMessage(0), Utf8ToAnsi("软件升级精灵"));
  ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
  SetMessageLanguage(L::wlAuto);
  EXPECT_EQ(MessageLanguage(), L::wlChineseTraditional);
  ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
  SetMessageLanguage(L::wlAuto);
  // A locale whose language has no block gives English; the German assignment right after replaces
  // wlAuto, showing that the last assignment wins.
  EXPECT_EQ(MessageLanguage(), L::wlEnglish);
  SetMessageLanguage(L::wlGerman);
  EXPECT_EQ(LoadMessageUtf8(17), "&Abbrechen");
  // 31 is one past the last message and -1 is before the first; both give "".
  EXPECT_EQ(LoadMessageUtf8(31), "");
  EXPECT_EQ(LoadMessageUtf8(-1), "");
  ::setenv("LC_ALL", "C.UTF-8", 1);
}

// The safeguard notes follow the language choice of the table; Chinese keeps its two scripts,
// every other language reads English.
TEST(SafeguardNotes, FollowTheChosenLanguageWithEnglishForTheRest) {
  // An empty locale keeps whatever LC_ALL the previous case left, and only the wlAuto rows depend
  // on it; the third row switches from Traditional back to Simplified.
  struct Case {
    const char* locale;  // for wlAuto
    L language;
    const char* failed;
    const char* unfinished;
  } cases[] = {
      {"", L::wlChineseSimplified,
       "升级未能完成：disk full\r\r原有程序和数据已经恢复。\r备份文件保存在：/p/a.bak",
       "上次升级中断，原有程序的恢复未能完成：disk full\r\r请先不要使用票据软件；关闭其他程序"
       "后重新运行升级程序，将再次尝试恢复。"},
      {"zh_TW.UTF-8", L::wlAuto,
       "升級未能完成：disk full\r\r原有程式和資料已經恢復。\r備份檔案儲存在：/p/a.bak",
       "上次升級中斷，原有程式的恢復未能完成：disk full\r\r請先不要使用票據軟體；關閉其他程式"
       "後重新執行升級程式，將再次嘗試恢復。"},
      {"zh_CN.UTF-8", L::wlAuto, "升级未能完成：disk full", "上次升级中断"},
      {"", L::wlEnglish,
       "The upgrade could not be completed: disk full\r\rThe previous program and data have "
       "been restored.\rThe backup file is kept at: /p/a.bak",
       "The last upgrade was interrupted, and the previous program could not be restored: disk "
       "full\r\rPlease do not use the bill software for now;"},
      {"", L::wlGerman, "The upgrade could not be completed: ", "The last upgrade"},
      {"ja_JP.UTF-8", L::wlAuto, "The upgrade could not be completed: ", "The last upgrade"},
  };
  for (const auto& c : cases) {
    if (*c.locale) ::setenv("LC_ALL", c.locale, 1);
    SetMessageLanguage(c.language);
    std::string failed = InstallFailedNoteUtf8("disk full", true, "/p/a.bak");
    std::string unfinished = UnfinishedRestoreNoteUtf8("disk full");
    // Only the first strlen(c.failed) bytes are compared, so the short rows check just the opening
    // of each note.
    EXPECT_EQ(failed.substr(0, std::strlen(c.failed)), c.failed) << c.locale;
    EXPECT_EQ(unfinished.substr(0, std::strlen(c.unfinished)), c.unfinished) << c.locale;
  }
  ::setenv("LC_ALL", "C.UTF-8", 1);
  // With restored false the note uses the kRestoreAtNextStart text in place of the restored one,
  // still followed by the archive path.
  SetMessageLanguage(L::wlChineseTraditional);
  EXPECT_EQ(
      InstallFailedNoteUtf8("x", false, "/b"),
      "升級未能完成：x\r\r恢復尚未完成，下次執行升級程式時將自動完成恢復。\r備份檔案儲存在：/b");
  // Every safeguard text in all three languages must be non-empty and well-formed UTF-8.
  for (const auto& row : kSafeguardTable) {
    for (const char* text : row) {
      ASSERT_NE(text, nullptr);
      EXPECT_NE(*text, '\0');
      EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    }
  }
}

TEST(MessageFormat, SpecifiersFillInOrder) {
  SetMessageLanguage(L::wlEnglish);
  // 1, 5 and 17 through "%d:%.2d:%.2d" give 1:05:17.
  std::vector<MessageArg> time{int32_t{1}, int32_t{5}, int32_t{17}};
  EXPECT_EQ(FormatMessageUtf8(8, time), "Estimated time left: 1:05:17");
  // 1234.56 with one decimal rounds to 1234.6.
  std::vector<MessageArg> rate{1234.56};
  EXPECT_EQ(FormatMessageUtf8(7, rate), "Transfer rate: 1234.6 Kb/s");
  SetMessageLanguage(L::wlChineseSimplified);
  // Text arguments are code page 936 and %s converts them to UTF-8, so they are built with
  // Utf8ToAnsi.
  std::vector<MessageArg> question{Utf8ToAnsi("Lumo票据软件升级程序"), Utf8ToAnsi("\n修复\n")};
  EXPECT_EQ(FormatMessageUtf8(23, question),
            "Lumo票据软件升级程序已经有新版本推出，\n\n修复\n\n您要升级到新版本吗？");
  // The AnsiString form must equal the UTF-8 result converted to code page 936.
  EXPECT_EQ(FormatMessage(23, question), Utf8ToAnsi(FormatMessageUtf8(23, question)));

  // -4 with %.2d gives -04 (the sign is not counted as a digit); an integer given to %.1f becomes
  // 2.0; a %s with no argument left, %x, a lone trailing % and the incomplete "%." are copied as
  // they stand; text "42" given to %d comes out as 42.
  struct Case {
    const char* format;
    std::vector<MessageArg> args;
    const char* out;
  } cases[] = {
      {"%d:%.2d", {int32_t{-3}, int32_t{-4}}, "-3:-04"},
      {"%.1f", {int32_t{2}}, "2.0"},
      {"%s and %s", {AnsiString("one")}, "one and %s"},
      {"100%% %x %", {}, "100% %x %"},
      {"%.", {int32_t{1}}, "%."},
      {"%d", {AnsiString("42")}, "42"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatText(c.format, c.args), c.out) << c.format;
}

// Skipped where the system lacks a German locale; with it set, a comma decimal separator would
// appear if FormatText followed the locale.
TEST(MessageFormat, DecimalPointIgnoresTheLocale) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE locale";
  std::vector<MessageArg> size{10.25};
  EXPECT_EQ(FormatText("%.1f", size), "10.2");
  // Puts back the C locale for the tests that follow.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace ts::updater
