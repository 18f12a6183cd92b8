#include "updater/upHTTP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace ts::updater {
namespace {

// Runs a test body with the process time zone set to a fixed offset.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (saved_.empty()) {
      ::unsetenv("TZ");
    } else {
      ::setenv("TZ", saved_.c_str(), 1);
    }
    ::tzset();
  }

 private:
  std::string saved_;
};

TDateTime At(int y, int mo, int d, int h, int mi, int s) {
  return *EncodeDateTime(y, mo, d, h, mi, s);
}

void ExpectSameTime(TDateTime a, TDateTime b, const std::string& what) {
  EXPECT_NEAR(a, b, 0.5 / 86400) << what;
}

TEST(ParseHttpDate, TheThreeFormsGiveTheSameLocalTime) {
  ZoneScope zone("CST-8");  // UTC+8, no daylight saving
  const TDateTime expected = At(1994, 11, 6, 16, 49, 37);
  for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994", "  sun, 06 nov 1994 08:49:37 gmt  "}) {
    ExpectSameTime(ParseHttpDate(text), expected, text);
  }
}

TEST(ParseHttpDate, NumericZoneIsSubtractedAndBadTextGivesZero) {
  ZoneScope zone("UTC0");
  ExpectSameTime(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 +0200"), At(1994, 11, 6, 6, 49, 37),
                 "+0200");
  ExpectSameTime(ParseHttpDate("06 Nov 2004 08:49 GMT"), At(2004, 11, 6, 8, 49, 0), "no seconds");
  ExpectSameTime(ParseHttpDate("Sun, 06 Nov 79 00:00:00 GMT"), At(2079, 11, 6, 0, 0, 0), "year 79");
  for (const char* bad :
       {"", "   ", "garbage", "Sun, 31 Feb 1994 08:49:37 GMT", "Sun, 06 Foo 1994 08:49:37 GMT",
        "Sun, 06 Nov 1994 25:00:00 GMT", "Sun, 06 Nov"}) {
    EXPECT_EQ(ParseHttpDate(bad), 0) << bad;
  }
}

TEST(GmtOffsetStrToDateTime, ReadsSignedHoursAndMinutes) {
  EXPECT_DOUBLE_EQ(GmtOffsetStrToDateTime("+0800"), 8.0 / 24);
  EXPECT_DOUBLE_EQ(GmtOffsetStrToDateTime(" -0130 trailing"), -(90.0 / 1440));
  for (const char* bad : {"0800", "+08", "+08x0", "", "GMT"})
    EXPECT_EQ(GmtOffsetStrToDateTime(bad), 0) << bad;
}

TEST(CrackUrl, SplitsPartsWithDefaultsAndEscapes) {
  TupUrlParts p;
  ASSERT_TRUE(CrackUrl("example/file.zip", p));
  EXPECT_EQ(p.scheme, "http");
  EXPECT_EQ(p.host, "example");
  EXPECT_EQ(p.port, 80);
  EXPECT_EQ(p.path, "/file.zip");

  ASSERT_TRUE(CrackUrl("https://joe:s3cret@host.cn:8443/a b/c.txt?x=1#frag", p));
  EXPECT_EQ(p.scheme, "https");
  EXPECT_EQ(p.user, "joe");
  EXPECT_EQ(p.password, "s3cret");
  EXPECT_EQ(p.host, "host.cn");
  EXPECT_EQ(p.port, 8443);
  EXPECT_EQ(p.path, "/a%20b/c.txt");
  EXPECT_EQ(p.extra, "?x=1#frag");

  ASSERT_TRUE(CrackUrl("http://h/file.zip ", p));  // a trailing blank is kept, escaped
  EXPECT_EQ(p.path, "/file.zip%20");
  ASSERT_TRUE(CrackUrl("file:///tmp/x", p));
  EXPECT_EQ(p.path, "/tmp/x");
}

TEST(CrackUrl, RefusesWhatCannotBeSplit) {
  TupUrlParts p;
  for (const char* bad : {"http://", "http://host:99999/", "http://host:abc/", "ht tp://x/",
                          "http://ho st/", "://x"}) {
    EXPECT_FALSE(CrackUrl(bad, p)) << bad;
    EXPECT_TRUE(p.host.empty() && p.path.empty());
  }
  EXPECT_FALSE(CrackUrl("http://host/" + std::string(3000, 'a'), p));
}

TEST(Progress, FiguresFollowTheRoundingRules) {
  EXPECT_EQ(PercentOf(1, 8), 12);  // 12.5 -> 12 (ties to even)
  EXPECT_EQ(PercentOf(3, 8), 38);  // 37.5 -> 38
  EXPECT_EQ(PercentOf(5, 0), 0);
  EXPECT_EQ(PercentOf(1000, 1000), 100);

  const TupProgress p = ComputeProgress(600, 1000, 3999);
  EXPECT_EQ(p.percentsDone, 60);
  EXPECT_EQ(p.elapsedTime, 3u);
  EXPECT_EQ(p.estimatedTimeLeft, 2);  // round(1000/600*3 = 5) - 3
  EXPECT_FLOAT_EQ(p.transferRate, 600.0f / 1024.0f / 3.0f);

  const TupProgress unknown = ComputeProgress(2048, 0, 2500);  // no Content-Length
  EXPECT_EQ(unknown.percentsDone, 0);
  EXPECT_EQ(unknown.estimatedTimeLeft, -2);
  EXPECT_FLOAT_EQ(ComputeProgress(2048, 0, 500).transferRate,
                  2.0f);  // no division in the first second
}

TEST(StatusText, KnownAndUnknownCodes) {
  EXPECT_STREQ(StatusText(10), "Resolving name");
  EXPECT_STREQ(StatusText(42), "CTL Response received");
  EXPECT_STREQ(StatusText(110), "Redirect");
  EXPECT_STREQ(StatusText(999), "Unknown status");
}

TEST(LInfo, RoundTripsAndRefusesDamagedBlocks) {
  TupLoginComponent c;
  c.HTTPUsername = "user";
  c.HTTPPassword = "pa55";
  const auto block = c.SaveLInfo();
  ASSERT_EQ(block.size(), 10u);
  EXPECT_EQ(block[0], 9);
  EXPECT_NE(block[2], 'u');  // not stored in clear
  TupLoginComponent d;
  ASSERT_TRUE(d.LoadLInfo(block));
  EXPECT_EQ(d.HTTPUsername, "user");
  EXPECT_EQ(d.HTTPPassword, "pa55");
  auto damaged = block;
  damaged[1] ^= 0x40;  // user name length beyond the block
  EXPECT_FALSE(d.LoadLInfo(damaged));
  EXPECT_FALSE(d.LoadLInfo(std::vector<uint8_t>(block.begin(), block.end() - 1)));
  EXPECT_TRUE(TupLoginComponent().SaveLInfo().empty());
}

}  // namespace
}  // namespace ts::updater
