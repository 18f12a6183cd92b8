#include "updater/upInfoFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ts::updater {
namespace {

// What the writer puts down, the reader takes back unchanged: the lines the format document
// shows, and each value as given.
TEST(WriteInfoText, WritesTheDocumentedLinesAndReadsBackAsGiven) {
  ReleaseInfo release;
  release.version = "2.0.0.1";
  release.message = "\xd0\xc2\xb0\xe6\xb1\xbe\r\nsecond line";  // code page 936, two lines
  release.method = "1";
  release.files = {{"http://h/r2001/TessaroProj.exe", std::string(64, 'a'), 3145728},
                   {"r2001/Template/bill.lw", std::string(64, 'b'), 0}};
  const AnsiString text = WriteInfoText(release);
  EXPECT_EQ(text,
            "#version=2.0.0.1\r\n"
            "#message={\xd0\xc2\xb0\xe6\xb1\xbe\r\nsecond line}\r\n"
            "#method=1\r\n"
            "#url1=http://h/r2001/TessaroProj.exe\r\n"
            "#hash1=" +
                std::string(64, 'a') +
                "\r\n"
                "#size1=3145728\r\n"
                "#url2=r2001/Template/bill.lw\r\n"
                "#hash2=" +
                std::string(64, 'b') +
                "\r\n"
                "#size2=0\r\n");
  EXPECT_EQ(ReadInfoValue(text, info_key::kVersion, false), release.version);
  EXPECT_EQ(ReadInfoValue(text, info_key::kMessage, true), *release.message);
  EXPECT_EQ(CollectReleaseFiles(text), release.files);
  EXPECT_EQ(ReadInfoValue(WriteInfoText({.version = "3"}), info_key::kMessage, true), "");
}

// A value the reader would take back as something else is refused, not written.
TEST(WriteInfoText, RefusesValuesThatWouldReadBackOtherwise) {
  const ReleaseFile file{"http://h/r/a.exe", std::string(64, 'a'), 1};
  const ReleaseInfo cases[] = {
      {.version = "1", .message = "ends } early", .files = {file}},
      {.version = "1\r\n#url1=http://evil/r/x", .files = {file}},
      {.version = "1", .message = "see #URL1=http://evil/r/x", .files = {file}},
      {.version = "1", .method = "2#hash1=00", .files = {file}},
      {.version = "1", .files = {{"http://h/r/a\tb.exe", "", std::nullopt}}},
      {.version = "1", .files = {file, {"", "", std::nullopt}}},
  };
  for (const auto& release : cases)
    EXPECT_THROW(WriteInfoText(release), std::invalid_argument) << release.version;
}

}  // namespace
}  // namespace ts::updater
