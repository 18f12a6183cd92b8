// The built programs as a user runs them: the updater binary placed in an installation folder,
// and a release made by upgrade-publish fetched by the engine from nginx.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include "platform/shell/shell.h"
#include "tests/updater/release_fixture.h"
#include "updater/testing/test_support.h"
#include "updater/upUpgrader.h"

namespace ts::updater {
namespace {

using namespace testing;
namespace fs = std::filesystem;

std::string BinaryDir() {
  const char* dir = std::getenv("TS_BINARY_DIR");
  return dir ? std::string(dir) : std::string("build");
}

// Runs a program with extra environment; returns its pid, its stderr going to `errFile`.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, const std::string& errFile) {
  const pid_t test = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::ts::testing::EndWithTest(test);
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits up to `ms` for the process to end; kills it after that. Returns its exit code or -1.
int WaitExit(pid_t pid, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

class UpdaterBinary : public ::testing::Test {
 protected:
  TempFolder inst, runtime;
  std::string program = inst.path() + "updater";
  std::vector<std::string> env;

  void SetUp() override {
    fs::copy_file(BinaryDir() + "/bin/updater", program);
    WriteFile(inst.path() + "TessaroProj.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
    fs::permissions(inst.path() + "TessaroProj.exe", fs::perms::owner_all);
    env = {
        "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.path(),
        "UPDATER_INFO_URL=http://127.0.0.1:" + std::to_string(FreePort()) + "/TessaroUpgrade.inf"};
  }
};

TEST_F(UpdaterBinary, StartsTheBillApplicationWhenTheServerIsUnreachable) {
  std::vector<std::string> keyed = env;
  keyed.push_back("UPDATER_PUBLIC_KEY=" + *PublicKeyOf(NewPrivateKey()));
  const pid_t pid = Spawn(program, {}, keyed, inst.path() + "stderr");
  EXPECT_EQ(WaitExit(pid, 20000), 0) << ReadFile(inst.path() + "stderr");
  EXPECT_TRUE(SpinUntil([&] { return fs::exists(inst.path() + "started"); }, 5000));
}

// Built without a release key (and none given), it says on stderr that it can never upgrade,
// asks no server, starts the bill application and shows that reason (its box waits here).
TEST_F(UpdaterBinary, WithoutAReleaseKeyItSaysSoAndStartsTheBillApplication) {
  if (!std::string(TS_UPDATE_PUBLIC_KEY).empty()) GTEST_SKIP() << "built with a release key";
  const pid_t pid = Spawn(program, {}, env, inst.path() + "stderr");
  EXPECT_TRUE(SpinUntil([&] { return fs::exists(inst.path() + "started"); }, 10000));
  EXPECT_TRUE(SpinUntil(
      [&] {
        return ReadFile(inst.path() + "updater.log")
                   .find("no usable release key is configured; the server was not asked") !=
               std::string::npos;
      },
      10000))
      << ReadFile(inst.path() + "updater.log");
  WaitExit(pid, 0);
  EXPECT_NE(ReadFile(inst.path() + "stderr").find("can never upgrade"), std::string::npos);
}

// A run of a program without any display: its exit status, standard output and error.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};
ProgramRun RunWithoutDisplay(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env, const std::string& folder) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "UPDATER_PUBLIC_KEY"}) {
      ::unsetenv(name);
    }
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    ::dup2(::open((folder + "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    ::dup2(::open((folder + "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ProgramRun run;
  run.status = WaitExit(pid, 20000);
  run.out = ReadFile(folder + "out");
  run.err = ReadFile(folder + "err");
  return run;
}

// --help and --version answer without a display and without asking the server (the bill
// application is not started either); a wrong command line is refused with the usage.
TEST_F(UpdaterBinary, HelpVersionAndWrongCommandLinesAnswerWithoutADisplay) {
  const std::string f = inst.path();
  ProgramRun help = RunWithoutDisplay(program, {"--help"}, env, f);
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_TRUE(help.out.starts_with("Usage: updater")) << help.out;

  // The key's fingerprint as computed outside this code (Python's hashlib over its bytes).
  std::vector<std::string> keyed = env;
  keyed.push_back(
      "UPDATER_PUBLIC_KEY=d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  ProgramRun version = RunWithoutDisplay(program, {"--version"}, keyed, f);
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_TRUE(version.out.starts_with("updater ")) << version.out;
  EXPECT_NE(
      version.out.find(
          "release key: SHA-256 21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9"),
      std::string::npos)
      << version.out;

  std::vector<std::string> broken = env;
  broken.push_back("UPDATER_PUBLIC_KEY=12ab");
  ProgramRun none = RunWithoutDisplay(program, {"--version"}, broken, f);
  EXPECT_EQ(none.status, 0);
  EXPECT_NE(none.out.find("release key: none"), std::string::npos) << none.out;
  if (std::string(TS_UPDATE_PUBLIC_KEY).empty()) {
    ProgramRun builtIn = RunWithoutDisplay(program, {"--version"}, env, f);
    EXPECT_NE(builtIn.out.find("release key: none (no release key was built in"), std::string::npos)
        << builtIn.out;
  }

  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--bogus"}, {"/afterupgrade", "x"}}) {
    ProgramRun wrong = RunWithoutDisplay(program, args, env, f);
    EXPECT_EQ(wrong.status, 2) << args[0];
    EXPECT_TRUE(wrong.err.starts_with("updater: ")) << wrong.err;
    EXPECT_NE(wrong.err.find("Usage: updater"), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.out, "");
  }
  SpinFor(200);
  EXPECT_FALSE(fs::exists(f + "started"));
}

TEST(UpgradePublish, FollowsTheCommandLineConventionAndShowsTheKeysFingerprint) {
  TempFolder work;
  const std::string tool = BinaryDir() + "/bin/upgrade-publish";
  const std::string f = work.path();
  ProgramRun help = RunWithoutDisplay(tool, {"--help"}, {}, f);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage:")) << help.out;
  ProgramRun version = RunWithoutDisplay(tool, {"--version"}, {}, f);
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("upgrade-publish ")) << version.out;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {},
           {"keygen"},
           {"keygen", "--key"},
           {"pubkey", "--key", "k", "--release", "r"},
           {"--release", "r", "--version", "1", "--base-url", "http://h/r"},
           {"--release", "r", "--release", "s", "--key", "k"},
           {"stray", "--key", "k"}}) {
    ProgramRun wrong = RunWithoutDisplay(tool, args, {}, f);
    EXPECT_EQ(wrong.status, 2) << ::testing::PrintToString(args) << wrong.err;
    EXPECT_NE(wrong.err.find("Usage:"), std::string::npos) << wrong.err;
  }
  // The fingerprint the tool prints for a new key is the one the updater shows for it.
  ProgramRun keygen = RunWithoutDisplay(tool, {"keygen", "--key", f + "release.key"}, {}, f);
  ASSERT_EQ(keygen.status, 0) << keygen.err;
  // Standard output holds the public key alone, for scripts; the fingerprint is on stderr.
  ASSERT_EQ(keygen.out.size(), 65u) << keygen.out;
  const std::string publicKey = keygen.out.substr(0, 64);
  const auto line = keygen.err.find("fingerprint: SHA-256 ");
  ASSERT_NE(line, std::string::npos) << keygen.err;
  const std::string fingerprint = keygen.err.substr(line + 21, 64);
  TempFolder inst;
  fs::copy_file(BinaryDir() + "/bin/updater", inst.path() + "updater");
  ProgramRun shown = RunWithoutDisplay(inst.path() + "updater", {"--version"},
                                       {"UPDATER_PUBLIC_KEY=" + publicKey}, f);
  EXPECT_NE(shown.out.find("release key: SHA-256 " + fingerprint), std::string::npos) << shown.out;
  ProgramRun pubkey = RunWithoutDisplay(tool, {"pubkey", "--key", f + "release.key"}, {}, f);
  EXPECT_EQ(pubkey.out, keygen.out);
  EXPECT_EQ(pubkey.err, keygen.err);
}

TEST_F(UpdaterBinary, SecondCopyRefusesAndStartsNothing) {
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  shell::NamedMutex first("OnlyOneTessaroAutoUpdate");
  ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(first.state(), shell::NamedMutex::State::Created);
  const pid_t pid = Spawn(program, {}, env, inst.path() + "stderr");
  // It shows its message box and waits for the user; the message is also on stderr.
  EXPECT_TRUE(SpinUntil(
      [&] {
        return ReadFile(inst.path() + "stderr")
                   .find("Lumo打印软件升级程序已经运行，不能多次执行!") != std::string::npos;
      },
      10000));
  WaitExit(pid, 0);
  EXPECT_FALSE(fs::exists(inst.path() + "started"));
}

TEST(UpgradePublish, ReleaseMadeByTheToolIsFetchedAndVerifiedByTheEngine) {
  Nginx nginx;
  TempFolder work;
  Installation inst;
  WriteFile(nginx.Root() + "/release/TessaroProj.exe", "new program");
  WriteFile(nginx.Root() + "/release/Template/bill.lw", "template");
  const std::string tool = BinaryDir() + "/bin/upgrade-publish";
  const std::string key = work.path() + "release.key";
  ASSERT_EQ(std::system((tool + " keygen --key " + key + " > " + work.path() + "pub").c_str()), 0);
  const std::string cmd = tool + " --release " + nginx.Root() +
                          "/release --version 3.1 --base-url " + nginx.Url("/release") + " --key " +
                          key + " --message hello --out " + nginx.Root();
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  TupUpgrader engine;
  ScriptedUi ui;
  engine.SetUi(&ui);
  engine.ProgramFolder = inst.folder();
  engine.ReleasePublicKey = ReadFile(work.path() + "pub").substr(0, 64);
  engine.InfoFileURL = nginx.Url("/TessaroUpgrade.inf");
  engine.VersionControl = TupUpgraderVersionControl::byNumber;
  engine.Wizard.Enabled = false;
  bool ended = false;
  engine.OnEndUpgrade = [&] { ended = true; };
  engine.CheckForUpdate();
  ASSERT_TRUE(SpinUntil([&] { return ended; }));
  EXPECT_EQ(ReadFile(inst.Staged("TessaroProj.exe")), "new program");
  EXPECT_EQ(ReadFile(inst.Staged("Template/bill.lw")), "template");
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"AskUpgrade:hello"}));
}

// Started anywhere but in an installation folder (one holding TessaroProj.exe, as /usr/bin
// does not), it says so and ends: nothing is started, nothing written there. "--installed"
// prints the version that releases are compared with, and refuses such a folder as well.
TEST_F(UpdaterBinary, WorksOnlyInAnInstallationFolderAndPrintsItsVersion) {
  TempFolder elsewhere;
  const std::string stray = elsewhere.path() + "updater";
  fs::copy_file(program, stray);
  const std::string f = runtime.path();
  // From a terminal without a display (with one, the same words come in a box as well).
  const std::vector<std::string> noDisplay(env.begin() + 1, env.end());
  ProgramRun refused = RunWithoutDisplay(stray, {}, noDisplay, f);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(elsewhere.path() + " holds no TessaroProj.exe"), std::string::npos)
      << refused.err;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(elsewhere.path())) {
    left.push_back(e.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"updater"});
  ProgramRun none = RunWithoutDisplay(stray, {"--installed"}, env, f);
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");

  Installation versioned(u"3.10.0.7");
  fs::copy_file(program, versioned.folder() + "updater");
  ProgramRun installed = RunWithoutDisplay(versioned.folder() + "updater", {"--installed"}, env, f);
  EXPECT_EQ(installed.status, 0) << installed.err;
  EXPECT_EQ(installed.out, "3.10.0.7\n");
  // The script in this fixture's folder carries no version resource.
  ProgramRun plain = RunWithoutDisplay(program, {"--installed"}, env, f);
  EXPECT_EQ(plain.out, "0.0.0.0\n");
}

}  // namespace
}  // namespace ts::updater
