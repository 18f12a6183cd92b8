// The built programs as a user runs them: the updater binary placed in an installation folder,
// and a release made by upgrade-publish fetched by the engine from nginx.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include "platform/shell/shell.h"
#include "tests/updater/release_fixture.h"
#include "updater/test_support.h"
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
  const pid_t pid = ::fork();
  if (pid == 0) {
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
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.path(),
           "UPDATER_INFO_URL=http://127.0.0.1:" + std::to_string(FreePort()) + "/TessaroUpgrade.inf"};
  }
};

TEST_F(UpdaterBinary, StartsTheBillApplicationWhenTheServerIsUnreachable) {
  const pid_t pid = Spawn(program, {}, env, inst.path() + "stderr");
  EXPECT_EQ(WaitExit(pid, 20000), 0) << ReadFile(inst.path() + "stderr");
  EXPECT_TRUE(SpinUntil([&] { return fs::exists(inst.path() + "started"); }, 5000));
}

TEST_F(UpdaterBinary, SecondCopyRefusesAndStartsNothing) {
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  shell::NamedMutex first("OnlyOneTessaroAutoUpdate");
  ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(first.state(), shell::NamedMutex::State::Created);
  const pid_t pid = Spawn(program, {}, env, inst.path() + "stderr");
  // It shows its message box and waits for the user; the message is also on stderr.
  EXPECT_TRUE(SpinUntil([&] {
    return ReadFile(inst.path() + "stderr").find("Lumo打印软件升级程序已经运行，不能多次执行!") != std::string::npos;
  }, 10000));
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
  const std::string cmd = tool + " --release " + nginx.Root() + "/release --version 3.1 --base-url " +
                          nginx.Url("/release") + " --key " + key + " --message hello --out " + nginx.Root();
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

}  // namespace
}  // namespace ts::updater
