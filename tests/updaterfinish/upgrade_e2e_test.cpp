// One upgrade through the real updater program as a user does it: it runs on an X server
// (Xvfb), the user clicks "开始升级" in the upgrade question and the finish button on the
// completion page (xdotool), the release comes from nginx on 127.0.0.1, published and signed
// by upgrade-publish. A tampered release file must leave the installation untouched.
#include "tests/updaterfinish/as_a_user.h"

namespace ts::updater::e2e {
namespace {

class UpgradeAsAUser : public UpdaterOnX {
 protected:
  void SetUp() override {
    UpdaterOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddUserData();

    // The release: a new program, its own configuration and database.
    const std::string r = nginx_.Root() + "/release/";
    WriteFile(r + "TessaroProj.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started-new\"\n");
    WriteFile(r + "sysconfig.ini", "[release]\n");
    AddReleaseDatabase();
    if (HasFatalFailure()) return;
    Publish();
  }
};

TEST_F(UpgradeAsAUser, ClickingThroughInstallsTheReleaseAndKeepsTheUsersData) {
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
  bool ended = WaitFor(
      [&] {
        for (const auto& window : Windows("软件升级精灵")) Click(window, 333, 260);
        return ::waitpid(pid_, nullptr, WNOHANG) == pid_;
      },
      30000);
  if (!ended) Ended(0);
  ASSERT_TRUE(ended) << ReadFile(p_ + "stderr");

  EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-new"); }, 10000));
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
