/*
 * Tests of the upgrader's release-info reading: values picked from "#key=value" text, the release
 * files numbered by key suffix, the upgrade method, version and date comparison, the relative
 * paths and addresses of release files, and the notes shown to users and administrators. Each test
 * feeds literal text or rows through one function and checks the results case by case.
 */
#include "updater/upUpgrader.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace ts::updater {
namespace {

// Keys match in any letter case, and the first marker wins, so "version" gives 2.0 and not 9.9. A
// value stops at a tab or line end but keeps its trailing blank. With the brace flag, a braced
// value runs across lines, and an unclosed brace yields the rest of the text.
TEST(ReadInfoValue, FindsKeysInAnyCaseAndCutsValuesAsTheFormatSays) {
  const std::string info =
      "#VERSION=2.0\r\n"
      "text #date=11/12/2013\tmore\n"
      "#url1=http://h/r/a.exe \r\n"
      "#Message={Line one\r\nLine two} after\n"
      "#version=9.9\n";
  EXPECT_EQ(ReadInfoValue(info, "version", false), "2.0");  // the first marker counts
  EXPECT_EQ(ReadInfoValue(info, "date", false), "11/12/2013");
  EXPECT_EQ(ReadInfoValue(info, "url1", false), "http://h/r/a.exe ");  // blanks are kept
  EXPECT_EQ(ReadInfoValue(info, "message", true), "Line one\r\nLine two");
  EXPECT_EQ(ReadInfoValue(info, "absent", false), "");
  EXPECT_EQ(ReadInfoValue("#message={no end", "message", true), "no end");
  EXPECT_EQ(ReadInfoValue("#version=1.0", "version", false), "1.0");
}

TEST(CollectReleaseFiles, NumberedKeysContinueAfterTheCountCollected) {
  struct Row {
    const char* name;
    const char* info;
    std::vector<std::string> urls;
  };
  // The trace behind these rows: "url" and then "url0" are read first, and numbering goes on from
  // the count collected plus one. For "url url0 url3" that gives A and B, a count of 2, and then
  // url3 gives C. For "url0 url1", url0 makes the count 1, the next key sought is url2, and url1
  // is never read. An empty value stops the collection.
  const Row rows[] = {
      {"url1 url2", "#url1=A\n#url2=B\n#url3=C\n", {"A", "B", "C"}},
      {"url0 url2", "#url0=A\n#url2=B\n", {"A", "B"}},
      {"url0 url1 stops", "#url0=A\n#url1=B\n", {"A"}},
      {"url url0 url3", "#url=A\n#url0=B\n#url3=C\n", {"A", "B", "C"}},
      {"empty value ends", "#url1=A\n#url2=\n#url3=C\n", {"A"}},
      {"none", "#version=1\n", {}},
  };
  for (const auto& row : rows) {
    std::vector<std::string> urls;
    for (const auto& f : CollectReleaseFiles(row.info)) urls.push_back(f.url);
    EXPECT_EQ(urls, row.urls) << row.name;
  }
  // Each hash is taken by the same suffix as its url key, wherever it sits in the text: hash with
  // url, hash0 with url0, hash3 with url3.
  const auto files =
      CollectReleaseFiles("#url=A\n#hash=abc\n#url0=B\n#hash3=def\n#url3=C\n#hash0=0f\n");
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].sha256, "abc");
  EXPECT_EQ(files[1].sha256, "0f");
  EXPECT_EQ(files[2].sha256, "def");
  // Sizes by the same suffix; one that is not a whole number of bytes counts as not given.
  const auto sized = CollectReleaseFiles("#url1=A\n#size1=3145728\n#url2=B\n#size2=-1\n#url3=C\n");
  ASSERT_EQ(sized.size(), 3u);
  EXPECT_EQ(sized[0].size, 3145728u);
  EXPECT_FALSE(sized[1].size);
  EXPECT_FALSE(sized[2].size);
}

// Only the first character of the method value counts, so "2x" still redirects. A missing key
// falls back to self-upgrade.
TEST(ReadUpgradeMethod, FirstCharacterDecides) {
  EXPECT_EQ(ReadUpgradeMethod("#method=1"), TupUpgradeMethod::umUseExternalSetup);
  EXPECT_EQ(ReadUpgradeMethod("#method=2x"), TupUpgradeMethod::umRedirectToURL);
  EXPECT_EQ(ReadUpgradeMethod("#method=0"), TupUpgradeMethod::umSelfUpgrade);
  EXPECT_EQ(ReadUpgradeMethod(""), TupUpgradeMethod::umSelfUpgrade);
}

TEST(CompareVersions, NumbersThenTextWhenAPartIsNoNumber) {
  struct Row {
    const char* a;
    const char* b;
    int result;
  };
  // Parts compare as numbers, so 2.10 is newer than 2.9. Missing parts equal zero, so 1.0 equals
  // 1.0.0.0. A fifth part is ignored, so 1.2.3.4.9 equals 1.2.3.4. Parts that are not numbers
  // compare as text, so 2.1b is newer than 2.1a.
  const Row rows[] = {
      {"2.10", "2.9", 1},         {"1.0", "1.0.0.0", 0},       {"2.1b", "2.1a", 1},
      {"1.2.3.4", "1.2.3.5", -1}, {"1.2.3.4.9", "1.2.3.4", 0}, {"0.0.0.1", "0.0.0.0", 1},
      {"", "0.0.0.0", -1},        {"1..2", "1.0.2", -1},       {"10", "9", 1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(CompareVersions(row.a, row.b), row.result) << row.a << " vs " << row.b;
  }
}

// Dates are month/day/year, as "13/1/2012" being refused shows. Each refused text gives the same
// value as "not a date", including an impossible day such as 2/30 and a missing year.
TEST(VersionDates, ParseAndFormatMonthDayYear) {
  const TDateTime d = ParseVersionDate("11/11/2012");
  EXPECT_EQ(FormatVersionDate(d), "11/11/2012");
  EXPECT_LT(ParseVersionDate("1/2/2012"), ParseVersionDate("1/3/2012"));
  const TDateTime today = ParseVersionDate("not a date");
  for (const char* bad : {"2/30/2012", "13/1/2012", "1/1", "a/b/c"}) {
    EXPECT_EQ(ParseVersionDate(bad), today) << bad;
  }
}

// The first path segment (the release root) is dropped. UrlToRelativePath joins the rest with
// backslashes, while StagingRelativePath uses forward slashes. StagingRelativePath refuses nothing
// left, empty, "." or ".." segments, backslashes and a leading slash.
TEST(UrlPaths, RelativePathsAndTheirRefusal) {
  EXPECT_EQ(UrlToRelativePath("http://server/root/data/tessaro.mdb"), "data\\tessaro.mdb");
  EXPECT_EQ(UrlToRelativePath("http://server/root"), "");
  EXPECT_EQ(*StagingRelativePath("http://server/root/data/tessaro.mdb"), "data/tessaro.mdb");
  for (const char* bad :
       {"http://server/root", "http://server/root/", "http://server/root/../x",
        "http://server/root/a//b", "http://server/root/./x", "http://server/root/a\\..\\b"}) {
    EXPECT_FALSE(StagingRelativePath(bad)) << bad;
  }
  EXPECT_EQ(UrlFileName("http://server/root/data/tessaro.mdb"), "tessaro.mdb");
  // A location relative to the info file is root/path.
  EXPECT_EQ(*StagingRelativePath("r2001/data/tessaro.mdb"), "data/tessaro.mdb");
  for (const char* bad : {"r2001", "/r2001/x", "../x/y", "r2001/../x", "a\\b/c"}) {
    EXPECT_FALSE(StagingRelativePath(bad)) << bad;
  }
}

TEST(UrlPaths, ReleaseFilesComeFromBesideTheInfoFileOrBelowTheMirrorBase) {
  struct Row {
    const char* url;
    const char* info;
    const char* mirror;
    const char* address;
  };
  const Row rows[] = {
      {"http://origin/r1/a/b.exe", "http://mirror:8080/t/Up.inf", "", "http://origin/r1/a/b.exe"},
      {"r1/a/b.exe", "http://mirror:8080/t/Up.inf?x=/y", "", "http://mirror:8080/t/r1/a/b.exe"},
      {"r1/b.exe", "mirror/Up.inf", "", "http://mirror/r1/b.exe"},
      {"r1/b.exe", "http://mirror", "", "http://mirror/r1/b.exe"},
      {"http://origin/r1/a/b.exe", "http://x/Up.inf", "http://m/copy/", "http://m/copy/r1/a/b.exe"},
      {"r1/b.exe", "http://x/Up.inf", "http://m/copy", "http://m/copy/r1/b.exe"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReleaseFileAddress(row.url, row.info, row.mirror), row.address) << row.url;
  }
}

// The note a user gets when a folder cannot be written names the folder and the right that is
// missing, in the language of the messages.
TEST(CannotWriteNote, NamesTheFolderAndTheMissingRight) {
  // Each error code maps to the phrase for the missing right in the chosen language. The note must
  // also carry the folder and the current user's name.
  const struct {
    int error;
    int language;
    const char* right;
  } rows[] = {{EACCES, kNoteChineseSimplified, "没有写入权限"},
              {EROFS, kNoteChineseSimplified, "文件系统为只读"},
              {ENOSPC, kNoteChineseTraditional, "磁碟空間不足"},
              {EPERM, kNoteEnglish, "no permission to write"}};
  for (const auto& row : rows) {
    const std::string note =
        CannotWriteNoteUtf8("/opt/tessaro/UpdateTempFile/", row.error, row.language);
    EXPECT_NE(note.find("/opt/tessaro/UpdateTempFile/"), std::string::npos) << note;
    EXPECT_NE(note.find(row.right), std::string::npos) << note;
    EXPECT_NE(note.find(CurrentUserName()), std::string::npos) << note;
  }
}

// The notes of a run that ends before its work (outside an installation, an unusable bundle)
// and of a disk without room for the release name what they concern, in each note language;
// the language is the system's as the message table picks it.
TEST(AdminNotes, RefusalsAndTheFreeSpaceNoteNameWhatTheyConcernInEachLanguage) {
  // The free-space note prints both sizes with one decimal and "MB". The installation note names
  // the folder and the program file it expected, and the bundle note names the bundle path.
  const struct {
    int language;
    const char* room;
    const char* installation;
    const char* bundle;
  } rows[] = {{kNoteEnglish, "not enough disk space", "not an installation", "upgrade package"},
              {kNoteChineseSimplified, "磁盘空间不足", "不是票据软件的安装文件夹", "升级包"},
              {kNoteChineseTraditional, "磁碟空間不足", "不是票據軟體的安裝資料夾", "升級套件"}};
  for (const auto& row : rows) {
    const std::string room =
        NoRoomNoteUtf8("/opt/tessaro/UpdateTempFile/", 120.5, 3.3, row.language);
    for (const char* part : {row.room, "/opt/tessaro/UpdateTempFile/", "120.5 MB", "3.3 MB"})
      EXPECT_NE(room.find(part), std::string::npos) << part << " in " << room;
    const std::string folder = NotInstallationNoteUtf8("/usr/bin/", row.language);
    for (const char* part : {row.installation, "/usr/bin/", "TessaroProj.exe"})
      EXPECT_NE(folder.find(part), std::string::npos) << part << " in " << folder;
    const std::string bundle = UnusableBundleNoteUtf8("/media/r2001.bundle", row.language);
    for (const char* part : {row.bundle, "/media/r2001.bundle"})
      EXPECT_NE(bundle.find(part), std::string::npos) << part << " in " << bundle;
  }
  // LC_ALL is saved so it can be restored after the loop, because setenv changes the environment
  // for the rest of the process and for later tests.
  const char* const saved = std::getenv("LC_ALL");
  const std::string before = saved ? saved : "";
  // Simplified Chinese is chosen for zh_CN, Traditional for zh_TW and zh_HK, and English for any
  // other locale, "C" included.
  for (const auto& [locale, language] :
       std::vector<std::pair<const char*, int>>{{"zh_CN.UTF-8", kNoteChineseSimplified},
                                                {"zh_TW.UTF-8", kNoteChineseTraditional},
                                                {"zh_HK.UTF-8", kNoteChineseTraditional},
                                                {"de_DE.UTF-8", kNoteEnglish},
                                                {"C", kNoteEnglish}}) {
    ::setenv("LC_ALL", locale, 1);
    EXPECT_EQ(SystemAdminNoteLanguage(), language) << locale;
  }
  if (saved) {
    ::setenv("LC_ALL", before.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

}  // namespace
}  // namespace ts::updater
