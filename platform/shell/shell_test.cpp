/*
 * Exercises the shell services against the real system. It uses lock files in a temporary runtime
 * folder, a detached script that records its argument count, and a copied sleep binary found and
 * killed by name. It also checks locale texts mapped to language identifiers, plus the folder and
 * registry queries. Several tests change process environment variables (XDG_RUNTIME_DIR, PATH,
 * LC_ALL, TMPDIR) and leave them at fixed values afterwards, so they expect to run one at a time.
 */
#include "platform/shell/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "common/testing/temp_folder.h"
#include "tests/end_with_test.h"

namespace ts::shell {
namespace {

namespace fs = std::filesystem;

// Polls every 10 ms for up to 500 rounds, about five seconds, because a detached program runs on
// its own schedule.
bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    if (fs::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(NamedMutex, SecondHolderSeesItExistsUntilTheFirstEnds) {
  ts::testing::TempFolder dir("shell_test");
  ::setenv("XDG_RUNTIME_DIR", (dir.path() + "/").c_str(), 1);
  {
    NamedMutex first("OnlyOneTessaroAutoUpdate");
    ASSERT_EQ(first.state(), NamedMutex::State::Created) << first.Error();
    EXPECT_EQ(first.Path(), dir.path() + "/OnlyOneTessaroAutoUpdate.lock");
    // Same process but a separately opened file, so flock still refuses it and a second holder is
    // seen without a second process.
    NamedMutex second("OnlyOneTessaroAutoUpdate");
    EXPECT_EQ(second.state(), NamedMutex::State::AlreadyExists);
  }
  // Both earlier objects were destroyed at the end of the block, closing their files and releasing
  // the lock.
  NamedMutex again("OnlyOneTessaroAutoUpdate");
  EXPECT_EQ(again.state(), NamedMutex::State::Created);
  ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(NamedMutex, NamesThatCouldLeaveTheFolderFail) {
  // Each name holds a '/', is empty or is "..", so each is refused before any file is made.
  for (const char* name : {"../x", "a/b", "", ".."}) {
    EXPECT_EQ(NamedMutex(name).state(), NamedMutex::State::Failed) << name;
  }
}

TEST(ShellOpen, StartsAnExecutableFileDetached) {
  ts::testing::TempFolder dir("shell_test");
  const std::string program = dir.path() + "/TessaroProj.exe";
  const std::string marker = dir.path() + "/started";
  // The script writes its argument count "$#" into the marker file.
  std::ofstream(program) << "#!/bin/sh\necho \"$#\" > '" << marker << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  EXPECT_TRUE(ShellOpen(program, "open"));
  ASSERT_TRUE(WaitForFile(marker));
  // The marker may exist before echo has finished writing it, so the test waits a little longer
  // before reading.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream in(marker);
  int argc = -1;
  in >> argc;
  EXPECT_EQ(argc, 0);  // started with no arguments
}

TEST(ShellOpen, MissingProgramIsNotStarted) {
  ts::testing::TempFolder dir("shell_test");
  ::setenv("PATH", "/nonexistent", 1);  // no xdg-open either
  // With no file at the path, ShellOpen falls to xdg-open, which the replaced PATH cannot find.
  EXPECT_FALSE(ShellOpen(dir.path() + "/TessaroProj.exe", "open"));
  ::setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
}

TEST(Processes, TerminatesProcessesByExecutableNameIgnoringCase) {
  ts::testing::TempFolder dir("shell_test");
  const std::string program = dir.path() + "/TessaroProj.exe";
  // A copy of sleep under this name makes /proc/<pid>/exe of the child end in that file name.
  fs::copy_file("/bin/sleep", program);
  const pid_t test = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ts::testing::EndWithTest(test);
    ::execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(1);
  }
  bool seen = false;
  // The child shows the new name only after its exec, so the test polls for up to about two
  // seconds.
  for (int i = 0; i < 200 && !seen; ++i) {
    for (const auto& p : SnapshotProcesses())
      seen |= p.pid == child && p.exeName == "TessaroProj.exe";
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child that was never seen is killed and reaped before the assertion fails, so it does not
  // outlive the test.
  if (!seen) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ASSERT_TRUE(seen);
  // The upper-case name still matches, and exactly one process is signalled.
  EXPECT_EQ(TerminateProcessesByName("TESSAROPROJ.EXE"), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  // The child has been reaped, so no process is left with that name.
  EXPECT_EQ(TerminateProcessesByName("TessaroProj.exe"), 0);
}

TEST(Language, LocaleTextsGiveWindowsLanguageIdentifiers) {
  struct Row {
    const char* locale;
    uint16_t id;
  };
  const Row rows[] = {
      {"zh_CN.UTF-8", 0x0804}, {"zh_TW.UTF-8", 0x0404}, {"zh_HK", 0x0C04}, {"pt_BR.UTF-8", 0x0416},
      {"pt_PT", 0x0816},       {"en_US.UTF-8", 0x0409}, {"C", 0x0409},     {"POSIX", 0x0409},
      {"de_DE@euro", 0x0407},  {"ja_JP.UTF-8", 0x0411}, {"xx_YY", 0x0000}, {"is_IS", 0x040F},
  };
  for (const auto& row : rows) EXPECT_EQ(LanguageIdFromLocale(row.locale), row.id) << row.locale;
}

TEST(Language, LcAllWinsOverLang) {
  ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
  ::setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(SystemDefaultLanguageId(), 0x0804);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  // With LC_ALL and LC_MESSAGES unset, LANG decides, and de_DE gives 0x0407.
  EXPECT_EQ(SystemDefaultLanguageId(), 0x0407);
  ::setenv("LC_ALL", "C.UTF-8", 1);
}

TEST(Folders, TempFolderFallsBackToNothingWhenMissingAndProgramFolderEndsWithSlash) {
  ::setenv("TMPDIR", "/nonexistent-folder", 1);
  EXPECT_EQ(TempFolder(), "");
  ::setenv("TMPDIR", "/tmp", 1);
  EXPECT_EQ(TempFolder(), "/tmp/");
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST(Registry, ReadsAlwaysFail) {
  EXPECT_FALSE(RegistryReadDword("HKEY_LOCAL_MACHINE",
                                 "System\\CurrentControlSet\\Services\\RemoteAccess",
                                 "Remote Connection"));
  EXPECT_FALSE(RegistryReadString("HKEY_CLASSES_ROOT", ".html", ""));
}

}  // namespace
}  // namespace ts::shell
