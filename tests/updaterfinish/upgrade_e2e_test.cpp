// One upgrade through the real updater program as a user does it: it runs on an X server
// (Xvfb), the user clicks "开始升级" in the upgrade question and the finish button on the
// completion page (xdotool), the release comes from nginx on 127.0.0.1, published and signed
// by upgrade-publish. A tampered release file must leave the installation untouched.
#include <regex>
#include <sstream>

#include "tests/updaterfinish/as_a_user.h"

namespace ts::updater::e2e {
namespace {

class UpgradeAsAUser : public UpdaterOnX {
 protected:
  void SetUp() override {
    UpdaterOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddUserData();
    if (HasFatalFailure()) return;
    PublishRelease(std::string(kSchema) +
                   "INSERT INTO BatchBillPrintRecords VALUES(9,'sample',1);"
                   "INSERT INTO Operators VALUES('admin','36184052',0);");
  }

  // The release: a new program, its own configuration and a database made by `databaseSql`,
  // published and signed on the server.
  void PublishRelease(const std::string& databaseSql) {
    const std::string r = nginx_.Root() + "/release/";
    WriteFile(r + "TessaroProj.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started-new\"\n");
    WriteFile(r + "sysconfig.ini", "[release]\n");
    fs::remove(r + "data/tessaro.mdb");
    MakeDatabase(r + "data/tessaro.mdb", databaseSql);
    if (HasFatalFailure()) return;
    Publish();
  }

  // Starts the updater, accepts the upgrade, waits for the completion page and confirms it;
  // the updater then ends.
  void UpgradeByClicking() {
    StartUpdater();
    ASSERT_TRUE(AcceptUpgrade()) << ReadFile(p_ + "stderr");
    // The wizard downloads, backs up, installs and migrates, then shows its completion page
    // with the finish button (296..371, 248..273) enabled.
    ASSERT_TRUE(WaitFor(
        [&] {
          return fs::exists(p_ + "data/tessaro.mdb") && StagedFiles().empty() &&
                 !fs::exists(p_ + "MarbrookUpdate/install.journal") &&
                 ReadFile(p_ + "TessaroProj.exe").find("started-new") != std::string::npos;
        },
        60000))
        << ReadFile(p_ + "stderr");
    // The bill application starts only once the user has confirmed the completion page.
    EXPECT_FALSE(fs::exists(p_ + "started-new"));
    ASSERT_TRUE(FinishByClicking()) << ReadFile(p_ + "stderr");
    EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-new"); }, 10000));
  }
};

TEST_F(UpgradeAsAUser, ClickingThroughInstallsTheReleaseAndKeepsTheUsersData) {
  // Left by an earlier run that was killed: a file staged for another release and a backup
  // archive cut short. Neither may end up in the installation.
  WriteFile(p_ + "UpdateTempFile/stale.txt", "not in this release");
  WriteFile(p_ + "MarbrookUpdate/MarbrookUpdate_2020-01-01.bak.tmp", "half an archive");
  UpgradeByClicking();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(fs::exists(p_ + "started-old"));
  EXPECT_EQ(ReadFile(p_ + "sysconfig.ini"), "[user]\nprinter=counter 2\n");
  EXPECT_EQ(Sql(p_ + "data/tessaro.mdb", "SELECT * FROM BatchBillPrintRecords;"),
            "1|O'Brien 张三|12.5\n");
  EXPECT_EQ(Sql(p_ + "data/tessaro.mdb", "SELECT * FROM Operators;"), "admin|517093|1\n");
  EXPECT_TRUE(StagedFiles().empty());
  bool archive = false;
  for (const auto& e : fs::directory_iterator(p_ + "MarbrookUpdate")) {
    archive = archive || std::regex_match(e.path().filename().string(),
                                          std::regex("MarbrookUpdate_\\d{4}-\\d{2}-\\d{2}\\.bak"));
  }
  EXPECT_TRUE(archive);
  EXPECT_EQ(ReadFile(p_ + "Template/cheque.tpl"), "user template");
  EXPECT_FALSE(fs::exists(p_ + "stale.txt"));
  EXPECT_FALSE(fs::exists(p_ + "MarbrookUpdate/MarbrookUpdate_2020-01-01.bak.tmp"));
}

// A release whose database orders its columns differently and adds one: the user's records
// arrive in their own columns and the new column holds its default.
TEST_F(UpgradeAsAUser, TheUsersRecordsFollowTheirColumnNamesIntoARestructuredRelease) {
  PublishRelease(
      "CREATE TABLE BatchBillPrintRecords(amount REAL, currency TEXT NOT NULL DEFAULT 'CNY', "
      "payee TEXT, id INTEGER);"
      "CREATE TABLE Operators(Permission INTEGER, Log_Name TEXT, User_Password TEXT);"
      "INSERT INTO BatchBillPrintRecords VALUES(1,'USD','sample',9);");
  if (HasFatalFailure()) return;
  UpgradeByClicking();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Sql(p_ + "data/tessaro.mdb", "SELECT * FROM BatchBillPrintRecords;"),
            "12.5|CNY|O'Brien 张三|1\n");
  EXPECT_EQ(Sql(p_ + "data/tessaro.mdb", "SELECT * FROM Operators;"), "1|admin|517093\n");
  EXPECT_TRUE(StagedFiles().empty());
}

// A site that secured its databases with its own password names it in updater.ini, which
// Windows editors save with a byte-order mark: the migration must still find the account.
TEST_F(UpgradeAsAUser, TheSitesDatabaseAccountComesFromUpdaterIniWithAByteOrderMark) {
  db::SetWorkgroupUser(p_ + "data/ticketkey.mdw", "harlow", "site pass 7", 1000);
  WriteFile(p_ + "updater.ini",
            "\xEF\xBB\xBF[Database]\r\nUser=harlow\r\nPassword=site pass 7\r\n");
  UpgradeByClicking();
  if (HasFatalFailure()) return;
  EXPECT_EQ(Sql(p_ + "data/tessaro.mdb", "SELECT * FROM BatchBillPrintRecords;"),
            "1|O'Brien 张三|12.5\n");
}

TEST_F(UpgradeAsAUser, ATamperedReleaseFileInstallsNothing) {
  WriteFile(nginx_.Root() + "/release/TessaroProj.exe", "#!/bin/sh\necho tampered\n");
  const std::string before = ReadFile(p_ + "TessaroProj.exe");
  StartUpdater();
  ASSERT_TRUE(AcceptUpgrade()) << ReadFile(p_ + "stderr");
  // The refused file is reported as lost; the user declines to go on without it.
  std::vector<std::string> question;
  ASSERT_TRUE(WaitFor([&] { return !(question = Windows("错误 #", true)).empty(); }, 30000))
      << ReadFile(p_ + "stderr");
  Picture(question.back(), "updater-refused-release");
  Xdo("windowfocus --sync " + question.back() + " key Escape");
  ASSERT_TRUE(Ended(30000)) << ReadFile(p_ + "stderr");

  EXPECT_EQ(ReadFile(p_ + "TessaroProj.exe"), before);
  EXPECT_FALSE(fs::exists(p_ + "UpdateTempFile/TessaroProj.exe"));  // the refused copy is gone
  EXPECT_EQ(ReadFile(p_ + "sysconfig.ini"), "[user]\nprinter=counter 2\n");
  EXPECT_EQ(Sql(p_ + "data/tessaro.mdb", "SELECT * FROM Operators;"), "admin|36184052|0\n");
  EXPECT_FALSE(fs::exists(p_ + "MarbrookUpdate"));
  EXPECT_FALSE(fs::exists(p_ + "started-old"));
  EXPECT_FALSE(fs::exists(p_ + "started-new"));
}

}  // namespace
}  // namespace ts::updater::e2e
