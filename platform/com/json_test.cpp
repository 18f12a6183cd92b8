// Tests of the small JSON reader and writer, hostile input first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/com/json.h"

using namespace ts::com;

namespace {

TEST(Json, ReadsAndWritesEveryKind) {
  std::string error;
  auto v = json::Parse(
      R"( {"a": [1, -2.5, 1e3, true, false, null], "s": "x\"\\\n\u00e9\ud83d\ude00", "o": {}} )",
      &error);
  ASSERT_TRUE(v) << error;
  const json::Value* a = v->Find("a");
  ASSERT_TRUE(a && a->IsArray());
  // "1" has neither fraction nor exponent, so it reads as an integer. "1e3" has an exponent, so it
  // stays a double although its value is whole, and Write gives it back as 1000 with no exponent.
  EXPECT_TRUE(a->AsArray()[0].IsInteger());
  EXPECT_EQ(a->AsArray()[0].AsInteger(), 1);
  EXPECT_FALSE(a->AsArray()[1].IsInteger());
  EXPECT_EQ(a->AsArray()[1].AsNumber(), -2.5);
  EXPECT_FALSE(a->AsArray()[2].IsInteger());
  EXPECT_EQ(a->AsArray()[2].AsNumber(), 1000);
  EXPECT_EQ(v->Find("s")->AsString(), "x\"\\\n\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(json::Write(*v),
            "{\"a\":[1,-2.5,1000,true,false,null],\"s\":\"x\\\"\\\\\\n\xC3\xA9\xF0\x9F\x98\x80\","
            "\"o\":{}}");
  // What is written reads back the same.
  auto again = json::Parse(json::Write(*v, 2), &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(json::Write(*again), json::Write(*v));
  // The shortest text that reads back to the same double, not the double's full decimal expansion.
  EXPECT_EQ(json::Write(json::Value::Number(0.1)), "0.1");
  EXPECT_EQ(json::Write(json::Value::String(std::string("\x01", 1))), "\"\\u0001\"");
}

TEST(Json, NumbersReadBackAsTheyWereWritten) {
  // Text, and the text it writes back as: stable from the first write on, with the sign
  // of zero kept.
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"-0.0", "-0.0"},
      {"-0e5", "-0.0"},
      {"-0", "0"},
      {"0.0", "0"},
      {"1e300", "1e+300"},
      {"-2.5", "-2.5"},
      {"9223372036854775807", "9223372036854775807"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto v = json::Parse(c.text, &error);
    ASSERT_TRUE(v) << c.text << ": " << error;
    EXPECT_EQ(json::Write(*v), c.written) << c.text;
    auto again = json::Parse(json::Write(*v), &error);
    ASSERT_TRUE(again) << c.text;
    EXPECT_EQ(json::Write(*again), c.written) << c.text;
  }
  // A null error pointer is passed, so these calls only work with input that parses.
  auto negative_zero = json::Parse("-0.0", nullptr);
  EXPECT_TRUE(std::signbit(negative_zero->AsNumber()));
  EXPECT_TRUE(std::signbit(json::Parse(json::Write(*negative_zero), nullptr)->AsNumber()));
}

// Each refusal must also leave a message in `error`, so no bad input is refused silently. The
// nesting case uses 100 levels, past the default maxDepth of 64; the last check shows that exactly
// 64 levels are still read.
TEST(Json, RefusesMalformedAndHostileInput) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"trailing text", "1 2"},
      {"unterminated string", "\"abc"},
      {"unterminated array", "[1,"},
      {"missing colon", "{\"a\" 1}"},
      {"trailing comma", "[1,]"},
      {"leading zero", "01"},
      {"bare fraction", "1."},
      {"raw control character", "\"a\tb\""},
      {"invalid UTF-8", "\"\xC3\x28\""},
      {"overlong UTF-8", "\"\xC0\xAF\""},
      {"encoded surrogate", "\"\xED\xA0\x80\""},
      {"lone high surrogate", "\"\\ud83d\""},
      {"lone low surrogate", "\"\\ude00\""},
      {"bad escape", "\"\\x41\""},
      {"number out of range", "1e999"},
      {"deep nesting", std::string(100, '[') + std::string(100, ']')},
      {"unknown word", "nul"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(json::Parse(c.text, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // Five bytes of valid JSON against a limit of four: the size limit applies before any parsing.
  json::ParseLimits small;
  small.maxInputBytes = 4;
  std::string error;
  EXPECT_FALSE(json::Parse("12345", &error, small));
  EXPECT_TRUE(json::Parse(std::string(64, '[') + std::string(64, ']'), &error)) << error;
}

TEST(Json, PrefixReadsOneValueAndSaysWhereItEnded) {
  std::string line = R"(  "a b" {"x": 1} 3)";
  size_t used = 0;
  std::string error;
  // The first call skips the two leading blanks, counts them in `used`, and stops after the
  // closing quote. The second call reads from that point, so `used` then counts from the start of
  // the substring. The trailing 3 is never read.
  auto first = json::ParsePrefix(line, &used, &error);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->AsString(), "a b");
  auto second = json::ParsePrefix(std::string_view(line).substr(used), &used, &error);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->IsObject());
}

TEST(Json, WriterBuildsNestedValuesInTheOrderWritten) {
  json::Writer w;
  w.BeginObject().Key("z").String("a\"b\n").Key("areas").BeginArray();
  w.BeginObject().Key("id").String("金额").Key("lines").BeginArray().EndArray();
  // Integer(7) comes after EndObject inside the array, so it takes no Key. The object closed just
  // before holds keys in the order given, not sorted.
  w.Key("h").Number(12.5).Key("n").Integer(-3).Key("ok").Bool(false).Key("x").Null().EndObject();
  w.Integer(7).EndArray().Key("empty").BeginObject().EndObject().EndObject();
  EXPECT_EQ(w.Text(),
            "{\"z\":\"a\\\"b\\n\",\"areas\":[{\"id\":\"金额\",\"lines\":[],"
            "\"h\":12.5,\"n\":-3,\"ok\":false,\"x\":null},7],\"empty\":{}}");
  // With no container open, a lone value becomes the root.
  json::Writer scalar;
  EXPECT_EQ(scalar.Number(0.1).Text(), "0.1");
}

}  // namespace
