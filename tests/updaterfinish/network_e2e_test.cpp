// The real updater program on Xvfb when the network fails it: the release comes from a server
// on 127.0.0.1 that breaks the connection off, stalls or cannot be reached (or from nginx
// through a proxy that breaks its answer off), and the info file from nginx (or is missing). What
// the user must see: the bill application starts and the program ends quietly after a lost
// connection; a message that is shown before the end stays until the user confirms it.
#include <random>

#include "tests/updaterfinish/as_a_user.h"
#include "tests/updater/release_server.h"

namespace ts::updater::e2e {
namespace {

using testing::ReleaseServer;

constexpr const char* kCaption = "软件升级精灵";  // message 0: the wizard and every error box

class NetworkFaults : public UpdaterOnX {
 protected:
  void SetUp() override {
    UpdaterOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string r = nginx_.Root() + "/release/";
    WriteFile(r + "TessaroProj.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started-new\"\n");
    std::string big(3 << 20, '\0');
    std::mt19937 random(7);
    for (auto& c : big) c = static_cast<char>(random());
    WriteFile(r + "data/big.bin", big);
    AddUserData();
    AddReleaseDatabase();
    before_ = ReadFile(p_ + "TessaroProj.exe");
  }

  // True when the program ended by itself within `ms` with the old bill application started
  // and nothing installed.
  void ExpectQuietEndWithOldApplication(int ms) {
    ASSERT_TRUE(Ended(ms)) << "still running, windows: " << Windows(kCaption).size() << "\n"
                           << ReadFile(p_ + "stderr");
    EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-old"); }, 5000));
    EXPECT_FALSE(fs::exists(p_ + "started-new"));
    EXPECT_EQ(ReadFile(p_ + "TessaroProj.exe"), before_);
    EXPECT_FALSE(fs::exists(p_ + "MarbrookUpdate"));
  }

  // Publishes the release at `releaseUrl`, upgrades and confirms the completion page: the
  // release is installed whole and the new bill application started.
  void InstallTheReleaseFrom(const std::string& releaseUrl, bool picture) {
    Publish(releaseUrl);
    StartUpdater();
    ASSERT_TRUE(StartUpgrade()) << ReadFile(p_ + "stderr");
    // The completion page comes; its finish button ends the run.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(p_ + "data/big.bin"); }, 90000))
        << ReadFile(p_ + "stderr") << Xdo("search --onlyvisible --name .") << StagedFiles().size();
    if (picture) {
      ::usleep(1000 * 1000);  // the completion page
      for (const auto& window : Windows(kCaption)) Picture(window, "updater-completed");
    }
    ASSERT_TRUE(FinishByClicking()) << ReadFile(p_ + "stderr");
    EXPECT_EQ(ReadFile(p_ + "data/big.bin"), ReadFile(nginx_.Root() + "/release/data/big.bin"));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-new"); }, 10000));
  }

  std::string before_;
  ReleaseServer release_{nginx_.Root()};
};

TEST_F(NetworkFaults, AConnectionLostForGoodStartsTheBillApplicationAndEndsQuietly) {
  // Every answer breaks off at the first megabyte: resuming never gets further.
  release_.PlanFor("big.bin", {.fault = ReleaseServer::Fault::kDrop, .at = 1 << 20, .times = 1000});
  Publish(release_.Url("/release"));
  StartUpdater();
  ASSERT_TRUE(StartUpgrade()) << ReadFile(p_ + "stderr");
  for (const auto& window : Windows(kCaption)) Picture(window, "updater-resuming");
  // No question about aborting (which would keep the program alive): it ends by itself.
  ExpectQuietEndWithOldApplication(90000);
  // The whole file, then six tries for the rest (at once, then after 1, 2, 4, 8 and 15 s).
  const std::vector<std::string> resumes(6, "bytes=1048576-");
  std::vector<std::string> expected = {""};
  expected.insert(expected.end(), resumes.begin(), resumes.end());
  EXPECT_EQ(release_.Ranges(), expected);
}

TEST_F(NetworkFaults, AServerUnreachableDuringTheDownloadStartsTheBillApplicationAndEnds) {
  Publish("http://127.0.0.1:" + std::to_string(testing::FreePort()) +
          "/release");  // nobody listens
  StartUpdater();
  ASSERT_TRUE(StartUpgrade()) << ReadFile(p_ + "stderr");
  ExpectQuietEndWithOldApplication(60000);
}

TEST_F(NetworkFaults, AMissingInfoFileIsToldAndTheProgramEndsAfterOk) {
  // Nothing published: the info file answers 404 (the updater trusts a key, so it asks).
  publicKey_ = std::string(64, 'a');
  StartUpdater();
  std::vector<std::string> box;
  ASSERT_TRUE(WaitFor([&] { return !(box = Windows(kCaption)).empty(); }, 30000))
      << ReadFile(p_ + "stderr");
  // The box stays until it is answered.
  ::usleep(1000 * 1000);
  EXPECT_TRUE(Running());
  EXPECT_EQ(Windows(kCaption).size(), 1u);
  Picture(box.back(), "updater-no-info-file");
  Xdo("windowfocus --sync " + box.back() + " key Return");
  ASSERT_TRUE(Ended(20000)) << ReadFile(p_ + "stderr");
  EXPECT_TRUE(fs::exists(p_ + "started-old"));
}

// A download that breaks off or stalls (no byte for 30 seconds) once is resumed; the release
// is installed whole and the bill application started as after any upgrade.
struct Interruption {
  const char* name;
  ReleaseServer::Plan plan;
};
class ResumedDownload : public NetworkFaults, public ::testing::WithParamInterface<Interruption> {};

TEST_P(ResumedDownload, InstallsTheWholeRelease) {
  release_.PlanFor("big.bin", GetParam().plan);
  InstallTheReleaseFrom(release_.Url("/release"), std::string(GetParam().name) == "drop");
  EXPECT_EQ(release_.Ranges(), (std::vector<std::string>{"", "bytes=1048576-"}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ResumedDownload,
    ::testing::Values(
        Interruption{"drop", {.fault = ReleaseServer::Fault::kDrop, .every = 1 << 20, .times = 1}},
        Interruption{"stall",
                     {.fault = ReleaseServer::Fault::kStall, .every = 1 << 20, .times = 1}},
        Interruption{"norange",
                     {.fault = ReleaseServer::Fault::kDrop,
                      .every = 1 << 20,
                      .times = 1,
                      .ignoreRange = true}}),
    [](const ::testing::TestParamInfo<Interruption>& info) {
      return std::string(info.param.name);
    });

// Behind a proxy that asks for credentials (a real squid with basic authentication, named in
// http_proxy as administrators set it): the updater asks for the proxy's user name and password
// in its password dialog, again after a wrong one, and with them fetches the info file and
// the release through the proxy; the missing-info-file box never shows.
TEST_F(NetworkFaults, AnAuthenticatingProxyIsAnsweredFromThePasswordDialog) {
  testing::Squid squid;
  if (!squid.ready()) GTEST_SKIP() << "squid missing (scripts/setup-deps installs it)";
  Publish();
  extraEnv_ = {"http_proxy=http://127.0.0.1:" + std::to_string(squid.port()), "no_proxy="};
  StartUpdater();
  for (const char* password : {"wrong", "ppass"}) {
    std::vector<std::string> dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = Windows("请输入密码")).empty(); }, 30000))
        << ReadFile(p_ + "stderr") << squid.AccessLog();
    Xdo("windowfocus --sync " + dialog.back() + " type --delay 20 puser");
    Xdo("windowfocus --sync " + dialog.back() + " key Tab type --delay 20 " +
        std::string(password));
    Xdo("windowfocus --sync " + dialog.back() + " key Return");
    ASSERT_TRUE(WaitFor([&] { return Windows("请输入密码").empty(); }, 10000));
  }
  ASSERT_TRUE(StartUpgrade()) << ReadFile(p_ + "stderr") << squid.AccessLog();
  ASSERT_TRUE(WaitFor([&] { return fs::exists(p_ + "data/big.bin"); }, 90000))
      << ReadFile(p_ + "stderr");
  ASSERT_TRUE(FinishByClicking()) << ReadFile(p_ + "stderr");
  EXPECT_EQ(ReadFile(p_ + "data/big.bin"), ReadFile(nginx_.Root() + "/release/data/big.bin"));
  EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-new"); }, 10000));
  const std::string log = squid.AccessLog();
  EXPECT_NE(log.find("/release/data/big.bin puser "), std::string::npos) << log;
  EXPECT_NE(log.find("TCP_DENIED/407"), std::string::npos) << log;
}

// The same drop between the updater and nginx: nginx itself answers the request for the rest.
TEST_F(NetworkFaults, ADropOnTheWayFromNginxIsResumedByNginx) {
  testing::CuttingProxy proxy(
      nginx_.port(),
      {.fault = ReleaseServer::Fault::kDrop, .every = 1 << 20, .times = 1, .suffix = "big.bin"});
  InstallTheReleaseFrom(proxy.Url("/release"), false);
  EXPECT_EQ(proxy.Ranges(), (std::vector<std::string>{"", "bytes=1048576-"}));
  EXPECT_EQ(proxy.Statuses(), (std::vector<int>{200, 206}));
}

}  // namespace
}  // namespace ts::updater::e2e
