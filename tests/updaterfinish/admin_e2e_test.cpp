// The updater on workstations that an administrator looks after: the real program run by
// ordinary users (uids without root's rights) on an X server of its own, against nginx on
// 127.0.0.1. Folders the user cannot write end the upgrade at once with a note naming the
// folder; one updater works on an installation whoever runs it; the run is logged; a policy
// locks or switches off upgrades; an offline bundle installs like a download.
#include <sys/stat.h>

#include "tests/updaterfinish/as_a_user.h"

namespace ts::updater::e2e {
namespace {

constexpr uid_t kUser = 65534;       // nobody
constexpr uid_t kOtherUser = 65533;  // a second user without a name

class AdminAsAUser : public UpdaterOnX {
 protected:
  void SetUp() override {
    UpdaterOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the updater as other users";
    // The bill application leaves its mark in a folder every user may write.
    marks_ = work_.path() + "marks/";
    fs::create_directories(marks_);
    fs::permissions(marks_, fs::perms::all);
    fs::permissions(work_.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    WriteFile(p_ + "TessaroProj.exe", "#!/bin/sh\ntouch " + marks_ + "started-old\n");
    fs::permissions(p_ + "TessaroProj.exe", fs::perms::owner_all | fs::perms::group_exec |
                                                fs::perms::group_read | fs::perms::others_exec |
                                                fs::perms::others_read);
    AddUserData();
    if (HasFatalFailure()) return;
    const std::string r = nginx_.Root() + "/release/";
    WriteFile(r + "TessaroProj.exe", "#!/bin/sh\ntouch " + marks_ + "started-new\n");
    AddReleaseDatabase();
    if (HasFatalFailure()) return;
    Publish();
  }

  void Own(const std::string& path, uid_t uid) {
    Shell("chown -R " + std::to_string(uid) + ":" + std::to_string(uid) + " '" + path + "'");
  }

  bool Started(const char* which) { return fs::exists(marks_ + which); }

  // The release is installed, the user's records carried over, the staging folder emptied.
  bool Installed() {
    return ReadFile(p_ + "TessaroProj.exe").find("started-new") != std::string::npos &&
           StagedFiles().empty() && !fs::exists(p_ + "MarbrookUpdate/install.journal") &&
           Sql(p_ + "data/tessaro.mdb", "SELECT payee FROM BatchBillPrintRecords;") ==
               "O'Brien 张三\n";
  }

  // Answers the box with the caption `caption` (Return) once it is up; false when none came.
  bool AnswerBox(const std::string& caption) {
    std::vector<std::string> boxes;
    if (!WaitFor([&] { return !(boxes = Windows(caption)).empty(); }, 30000)) return false;
    Xdo("windowfocus --sync " + boxes.back() + " key Return");
    return true;
  }

  std::string marks_;
};

// A user who may not write a folder that the upgrade writes accepts the upgrade: the upgrade
// ends at once on its failure path (the bill application starts, a note names the folder),
// never waits, and leaves the installation as it was. The last row is the staging folder's
// subfolder left by an earlier run as root: the download's own file cannot be created there.
TEST_F(AdminAsAUser, AFolderTheUserCannotWriteEndsTheUpgradeAtOnceNamingIt) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
    std::string folder;  // the one the note names
  };
  const std::string staging = p_ + "UpdateTempFile/";
  const Row rows[] = {
      {"installation folder owned by root", [] {}, p_},
      {"staging folder owned by root",
       [&] {
         Own(p_, kUser);
         fs::create_directories(staging);
         Own(staging, 0);
       },
       staging},
      {"a root-owned folder left in the staging folder",
       [&] {
         WriteFile(staging + "data/tessaro.mdb", "left by a run as root");
         Own(p_, kUser);
         Own(staging + "data", 0);
       },
       staging + "data/"},
  };
  const std::string before = ReadFile(p_ + "TessaroProj.exe");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(staging);
    fs::remove(marks_ + "started-old");
    Own(p_, 0);
    row.arrange();
    StartUpdater(kUser);
    ASSERT_TRUE(StartUpgrade()) << ReadFile(p_ + "stderr");
    EXPECT_TRUE(WaitFor([&] { return Started("started-old"); }, 15000)) << ReadFile(p_ + "stderr");
    EXPECT_NE(ReadFile(p_ + "stderr").find("cannot write to " + row.folder + ":"),
              std::string::npos)
        << ReadFile(p_ + "stderr");
    // The wizard has gone; the note stays until the user answers it, then the updater ends.
    EXPECT_TRUE(Windows("软件升级精灵").empty());
    EXPECT_TRUE(AnswerBox("提示"));
    EXPECT_TRUE(Ended(15000));
    EXPECT_EQ(ReadFile(p_ + "TessaroProj.exe"), before);
    EXPECT_FALSE(Started("started-new"));
    EXPECT_FALSE(fs::exists(p_ + "MarbrookUpdate/install.journal"));
  }
}

// Two users' updaters on one installation folder: the second ends at once, saying that
// another one works there, and starts nothing; the first goes on undisturbed.
TEST_F(AdminAsAUser, OneUpdaterPerInstallationWhoeverRunsIt) {
  Own(p_, kUser);
  fs::permissions(p_, fs::perms::all);  // both users may write the installation
  const pid_t first = StartUpdater(kUser);
  // The first holds the installation once its question is up.
  ASSERT_TRUE(WaitFor([&] { return !Windows("软件升级精灵").empty(); }, 30000))
      << ReadFile(p_ + "stderr");
  const std::string secondErr = work_.path() + "second.stderr";
  const pid_t second = StartUpdater(kOtherUser, secondErr);
  EXPECT_TRUE(WaitFor(
      [&] {
        return ReadFile(secondErr).find(
                   "another updater is already working on this "
                   "installation folder (nobody (pid " +
                   std::to_string(first) + "))") != std::string::npos;
      },
      20000))
      << ReadFile(secondErr);
  EXPECT_TRUE(AnswerBox("提示"));
  pid_ = second;
  EXPECT_TRUE(Ended(15000));
  EXPECT_EQ(Windows("软件升级精灵").size(), 1u);  // only the first one's question
  EXPECT_FALSE(Started("started-old"));
  // The first upgrades as usual.
  pid_ = first;
  ASSERT_TRUE(AcceptUpgrade()) << ReadFile(p_ + "stderr");
  ASSERT_TRUE(WaitFor([&] { return Installed(); }, 60000)) << ReadFile(p_ + "stderr");
  ASSERT_TRUE(FinishByClicking()) << ReadFile(p_ + "stderr");
  EXPECT_TRUE(WaitFor([&] { return Started("started-new"); }, 10000));
}

// The policy and the log, for the administrator; runs as whoever runs the tests.
class PolicyAsAUser : public UpdaterOnX {
 protected:
  void SetUp() override {
    UpdaterOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddUserData();
    if (HasFatalFailure()) return;
    const std::string r = nginx_.Root() + "/release/";
    WriteFile(r + "TessaroProj.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started-new\"\n");
    AddReleaseDatabase();
    if (HasFatalFailure()) return;
    Publish();
  }
  // The machine's policy for the next start (named through the environment, which this build's
  // built-in policy allows).
  void Policy(const std::string& text) {
    WriteFile(work_.path() + "updater.conf", text);
    extraEnv_ = {"UPDATER_POLICY_FILE=" + work_.path() + "updater.conf"};
  }
  std::string Log() { return ReadFile(p_ + "updater.log"); }
  bool Installed() {
    return ReadFile(p_ + "TessaroProj.exe").find("started-new") != std::string::npos &&
           StagedFiles().empty() && !fs::exists(p_ + "MarbrookUpdate/install.journal");
  }
};

// "updates = locked": the question offers no "以后再说", and neither Escape nor its place
// declines; accepting upgrades as usual. The run is logged in the installation's log file
// (there is no system log here): start, versions, policy, decision, files, outcome.
TEST_F(PolicyAsAUser, LockedUpgradesCannotBeDeclinedAndTheRunIsLogged) {
  Policy("updates = locked\n");
  StartUpdater();
  std::vector<std::string> question;
  ASSERT_TRUE(WaitFor(
      [&] {
        question = Windows("软件升级精灵");
        return !question.empty() && Size(question.back()).first == 318;
      },
      30000))
      << ReadFile(p_ + "stderr");
  const auto [width, height] = Size(question.back());
  Click(question.back(), 250, height - 55 + 30);  // where "以后再说" would be
  Xdo("windowfocus --sync " + question.back() + " key Escape");
  ::usleep(1000 * 1000);
  EXPECT_EQ(Windows("软件升级精灵").size(), 1u);
  EXPECT_FALSE(fs::exists(p_ + "started-old"));
  ASSERT_TRUE(AcceptUpgrade()) << ReadFile(p_ + "stderr");
  ASSERT_TRUE(WaitFor([&] { return Installed(); }, 60000)) << ReadFile(p_ + "stderr");
  ASSERT_TRUE(FinishByClicking()) << ReadFile(p_ + "stderr");
  EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-new"); }, 10000));

  const std::string log = Log();
  for (const std::string& line :
       {std::string("start: updater "), "installation " + p_,
        std::string("installed version 0.0.0.0"), std::string("updates locked"),
        "policy from built-in " + work_.path() + "updater.conf",
        std::string("release 2.0.0.0 with 2 files is newer than the installed 0.0.0.0"),
        std::string("the upgrade was accepted"),
        "received " + p_ + "UpdateTempFile/TessaroProj.exe",
        std::string("the release 2.0.0.0 is installed (2 files)"),
        std::string("outcome: the upgrade ended")}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

// The info address on a mirror's copy of the origin's tree (the signed info file as it is),
// with the origin down: the release installs from the mirror. Published with locations
// relative to the info file, the copy is all a mirror needs; published with the origin's
// addresses, the policy's mirror-base sends every file request to the mirror. Trust is the
// signature's and the digests', as from the origin.
class MirrorAsAUser : public PolicyAsAUser {
 protected:
  void InstallFromAMirror(bool relative) {
    if (relative) Publish("release");  // else SetUp's, with the origin's addresses
    Nginx mirror;
    fs::copy(nginx_.Root(), mirror.Root(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    nginx_.Stop();
    infoUrl_ = mirror.Url("/TessaroUpgrade.inf");
    if (!relative) Policy("mirror-base = " + mirror.Url("") + "\n");
    StartUpdater();
    ASSERT_TRUE(AcceptUpgrade()) << ReadFile(p_ + "stderr");
    ASSERT_TRUE(WaitFor([&] { return Installed(); }, 60000)) << ReadFile(p_ + "stderr");
    ASSERT_TRUE(FinishByClicking()) << ReadFile(p_ + "stderr");
    EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-new"); }, 10000));
    EXPECT_FALSE(fs::exists(p_ + "started-old"));
    EXPECT_EQ(ReadFile(p_ + "TessaroProj.exe"),
              ReadFile(mirror.Root() + "/release/TessaroProj.exe"));
    const std::string log = mirror.AccessLog();
    for (const char* answer : {"/TessaroUpgrade.inf.sig 200 ", "/release/TessaroProj.exe 200 ",
                               "/release/data/tessaro.mdb 200 "}) {
      EXPECT_NE(log.find(answer), std::string::npos) << answer << "\n" << log;
    }
  }
};

TEST_F(MirrorAsAUser, AReleaseWithRelativeLocationsInstallsFromTheMirrorsCopy) {
  InstallFromAMirror(true);
}

TEST_F(MirrorAsAUser, TheOriginsAddressesAreFetchedBelowThePolicysMirrorBase) {
  InstallFromAMirror(false);
}

// Started outside an installation, the updater says so in a box in the user's language (the
// caption tells it on screen; the texts themselves are checked in the unit tests), on stderr
// in English, and ends having written nothing.
TEST_F(PolicyAsAUser, OutsideAnInstallationTheRefusalIsInTheUsersLanguage) {
  fs::remove(p_ + "TessaroProj.exe");
  for (const auto& [locale, caption] : std::vector<std::pair<std::string, std::string>>{
           {"zh_CN.UTF-8", "提示"}, {"C.UTF-8", "Notice"}}) {
    SCOPED_TRACE(locale);
    extraEnv_ = {"LC_ALL=" + locale};
    StartUpdater();
    std::vector<std::string> box;
    ASSERT_TRUE(WaitFor([&] { return !(box = Windows(caption)).empty(); }, 30000))
        << ReadFile(p_ + "stderr");
    Xdo("windowfocus --sync " + box.back() + " key Return");
    ASSERT_TRUE(Ended(15000));
    EXPECT_NE(ReadFile(p_ + "stderr").find("holds no TessaroProj.exe"), std::string::npos)
        << ReadFile(p_ + "stderr");
    EXPECT_FALSE(fs::exists(p_ + "UpdateTempFile"));
  }
}

// "updates = off": no question, no download; the bill application starts and the log says why.
TEST_F(PolicyAsAUser, UpdatesOffStartTheBillApplicationWithoutAsking) {
  Policy("updates = off\n");
  StartUpdater();
  EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-old"); }, 15000));
  EXPECT_TRUE(Ended(15000));
  EXPECT_FALSE(fs::exists(p_ + "UpdateTempFile"));
  EXPECT_NE(Log().find("outcome: updates are off by policy"), std::string::npos) << Log();
}

// A policy that does not allow the environment ignores the key and address it names: with no
// key of its own, the updater asks no server and tells the user the real reason (not that the
// server lacks the info file).
TEST_F(PolicyAsAUser, AKeyFromTheEnvironmentIsIgnoredWhereThePolicyForbidsIt) {
  Policy("allow-environment = no\ninfo-url = " + nginx_.Url("/TessaroUpgrade.inf") + "\n");
  StartUpdater();
  EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-old"); }, 15000));
  std::vector<std::string> note;
  EXPECT_TRUE(WaitFor([&] { return !(note = Windows("提示")).empty(); }, 15000));
  EXPECT_TRUE(Windows("软件升级精灵").empty());
  const std::string err = ReadFile(p_ + "stderr");
  EXPECT_NE(err.find("UPDATER_PUBLIC_KEY is ignored"), std::string::npos) << err;
  EXPECT_NE(Log().find("no usable release key is configured; the server was not asked"),
            std::string::npos)
      << Log();
  if (!note.empty()) Xdo("windowfocus --sync " + note.back() + " key Return");
  EXPECT_TRUE(Ended(15000));
  EXPECT_FALSE(fs::exists(p_ + "UpdateTempFile"));
}

// An offline bundle made by upgrade-publish installs through the same checks, backup,
// installation and migration, with the update server unreachable.
TEST_F(PolicyAsAUser, AnOfflineBundleInstallsWithoutTheServer) {
  const std::string bundle = work_.path() + "r2000.bundle";
  ASSERT_EQ(std::system((ProgramDir() + "/upgrade-publish bundle --info " + nginx_.Root() +
                         "/TessaroUpgrade.inf --release " + nginx_.Root() + "/release --out " +
                         bundle + " >/dev/null")
                            .c_str()),
            0);
  infoUrl_ = "http://127.0.0.1:" + std::to_string(testing::FreePort()) + "/TessaroUpgrade.inf";
  args_ = {"--from", bundle};
  StartUpdater();
  ASSERT_TRUE(AcceptUpgrade()) << ReadFile(p_ + "stderr");
  ASSERT_TRUE(WaitFor([&] { return Installed(); }, 60000)) << ReadFile(p_ + "stderr");
  ASSERT_TRUE(FinishByClicking()) << ReadFile(p_ + "stderr");
  EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-new"); }, 10000));
  EXPECT_EQ(Sql(p_ + "data/tessaro.mdb", "SELECT * FROM BatchBillPrintRecords;"),
            "1|O'Brien 张三|12.5\n");
  EXPECT_EQ(ReadFile(p_ + "sysconfig.ini"), "[user]\nprinter=counter 2\n");
  EXPECT_NE(Log().find("release from file://"), std::string::npos) << Log();

  // A bundle whose release file was altered after signing installs nothing.
  std::string bytes = ReadFile(bundle);
  const auto at = bytes.find("started-new");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'S';
  WriteFile(bundle, bytes);
  const std::string installed = ReadFile(p_ + "TessaroProj.exe");
  fs::remove(p_ + "started-new");
  StartUpdater();
  ASSERT_TRUE(AcceptUpgrade()) << ReadFile(p_ + "stderr");
  std::vector<std::string> question;
  ASSERT_TRUE(WaitFor([&] { return !(question = Windows("错误 #", true)).empty(); }, 30000))
      << ReadFile(p_ + "stderr");
  Xdo("windowfocus --sync " + question.back() + " key Escape");
  ASSERT_TRUE(Ended(30000)) << ReadFile(p_ + "stderr");
  EXPECT_EQ(ReadFile(p_ + "TessaroProj.exe"), installed);
  EXPECT_FALSE(fs::exists(p_ + "started-new"));
}

}  // namespace
}  // namespace ts::updater::e2e
