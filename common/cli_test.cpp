/*
 * Checks the shared command-line parser: how arguments split into positional arguments, options
 * and flags; which command lines are refused; how numbers are range-checked in decimal and
 * hexadecimal; that the QT_LOGGING_RULES default leaves a user's setting alone; and that help and
 * version detection stops at "--".
 */
#include "common/cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using ts::cli::Args;
using ts::cli::UsageError;

// "-" and everything after "--" stay positional, and "--set=b=2" splits at its first "=". The
// values of a repeatable option keep their order across both spellings.
TEST(CommandLine, SplitsOptionsFlagsAndPositionals) {
  const Args a({"in.tpl", "--key", "k", "--dpi=300", "--strict", "--set", "a=1", "--set=b=2", "-",
                "--", "--not-an-option"},
               {"--key", "--dpi"}, {"--strict"}, {"--set"});
  EXPECT_EQ(a.Positional(), (std::vector<std::string>{"in.tpl", "-", "--not-an-option"}));
  EXPECT_EQ(a.Get("--key"), "k");
  EXPECT_EQ(a.Get("--dpi"), "300");
  EXPECT_TRUE(a.Has("--strict"));
  EXPECT_FALSE(a.Has("--printer"));
  EXPECT_EQ(a.Get("--printer", "PDF"), "PDF");
  EXPECT_EQ(a.All("--set"), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_TRUE(a.All("--derive").empty());
  EXPECT_THROW(a.Require("--printer"), UsageError);
}

// Every row is parsed with "--key" as the only valued option and "--strict" as the only flag. The
// first argument names the failing row.
TEST(CommandLine, RefusesWhatIsWrong) {
  const std::vector<std::vector<std::string>> wrong = {
      {"--key", "a", "--key", "b"},  // a single-value option twice
      {"--key=a", "--key", "a"},     // the same, spelled the other way
      {"--strict", "--strict"},      // a flag twice
      {"--key"},                     // no value
      {"--unknown"},                 // not an option of this command
      {"--strict=yes"},              // a flag takes no value
  };
  for (const auto& args : wrong) {
    EXPECT_THROW(Args(args, {"--key"}, {"--strict"}), UsageError) << args[0];
  }
}

// Range-checked reading: blanks, zero below the minimum, exponents, a doubled sign and overflow
// are all refused. Number reading refuses a decimal comma, NaN, infinity and exponents.
TEST(CommandLine, NumbersAreCheckedWhereTheyAreRead) {
  EXPECT_EQ(ts::cli::ParseInteger("7", "--port", 1, 255), 7);
  EXPECT_EQ(ts::cli::ParseInteger("+7", "--port", 1, 255), 7);
  for (const char* bad :
       {"", "x", "7x", " 7", "0", "256", "-7", "+-7", "1e2", "99999999999999999999"}) {
    EXPECT_THROW(ts::cli::ParseInteger(bad, "--port", 1, 255), UsageError) << bad;
  }
  EXPECT_DOUBLE_EQ(ts::cli::ParseNumber("-1.5", "--offset-h", -100, 100), -1.5);
  for (const char* bad : {"", "1,5", "nan", "inf", "1e300", "101", "--1"}) {
    EXPECT_THROW(ts::cli::ParseNumber(bad, "--offset-h", -100, 100), UsageError) << bad;
  }
  try {
    ts::cli::ParseInteger("x", "--port", 1, 255);
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "--port needs a number from 1 to 255, not \"x\".");
  }
  const Args a({"--port", "300"}, {"--port"});
  EXPECT_THROW(a.Integer("--port", 1, 255, 1), UsageError);
  // An option that was not given yields the fallback without any range check.
  EXPECT_EQ(Args({}, {"--port"}).Integer("--port", 1, 255, 1), 1);
}

// Hexadecimal must carry its prefix, with no sign and no trailing blank; without the prefix the
// text is read as decimal.
TEST(CommandLine, HexadecimalNumbersNeedTheirPrefix) {
  EXPECT_EQ(ts::cli::ParseIntegerOrHex("0x1F", "--status", 0, 255), 31);
  EXPECT_EQ(ts::cli::ParseIntegerOrHex("0X0a", "--status", 0, 255), 10);
  EXPECT_EQ(ts::cli::ParseIntegerOrHex("010", "--status", 0, 255), 10) << "decimal, not octal";
  for (const char* bad : {"0x", "0x100", "0x-1", "1F", "0xG", "x1F", "-1", "0x1F "}) {
    EXPECT_THROW(ts::cli::ParseIntegerOrHex(bad, "--status", 0, 255), UsageError) << bad;
  }
}

// Clears the variable first so the default applies, then checks that a value the user set survives
// a second call. It clears the variable again at the end so no other test sees it.
TEST(CommandLine, ToolkitWarningsAreQuietUnlessTheUserChoseRules) {
  unsetenv("QT_LOGGING_RULES");
  ts::cli::QuietToolkitWarnings();
  const char* rules = std::getenv("QT_LOGGING_RULES");
  ASSERT_NE(rules, nullptr);
  EXPECT_NE(std::string(rules).find("*.warning=false"), std::string::npos) << rules;
  setenv("QT_LOGGING_RULES", "qt.qpa.*=true", 1);
  ts::cli::QuietToolkitWarnings();
  EXPECT_STREQ(std::getenv("QT_LOGGING_RULES"), "qt.qpa.*=true");
  unsetenv("QT_LOGGING_RULES");
}

// An argument list without help or version yields no exit status, so the program goes on. The
// version check expects the build to define TS_VERSION.
TEST(CommandLine, HelpAndVersionStopBeforeDoubleDash) {
  EXPECT_TRUE(ts::cli::WantsHelp({"x", "-h"}));
  EXPECT_TRUE(ts::cli::WantsHelp({"--help"}));
  EXPECT_FALSE(ts::cli::WantsHelp({"--", "--help"}));
  EXPECT_TRUE(ts::cli::WantsVersion({"--version"}));
  EXPECT_FALSE(ts::cli::WantsVersion({"--", "--version"}));
  EXPECT_FALSE(ts::cli::HandleHelpAndVersion("p", "usage", {"a", "b"}).has_value());
  EXPECT_STRNE(ts::cli::Version(), "0.0");
}

}  // namespace
