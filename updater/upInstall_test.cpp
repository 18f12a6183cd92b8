/*
 * Tests for the backup, extraction, installation and recovery steps that finish an upgrade.
 * WriteBackupArchive packs the user's configuration, database and templates into an archive of
 * length-prefixed entries, and ExtractArchive unpacks one. InstallStagedFiles moves the release
 * files from UpdateTempFile into the installation and runs the migration, and after any failure it
 * must put everything back from that archive. RecoverInterruptedInstall must leave either the old
 * or the new installation after a kill. Int and Entry build archive bytes by hand,
 * FaultyFileSystem injects failures or crashes, and fork keeps crashes and resource limits out of
 * the test process.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <random>

#include "common/codepage.h"
#include "updater/upArchive.h"
#include "updater/upBackup.h"
#include "updater/testing/finish_support.h"
#include "updater/upMigration.h"

namespace ts::updater {
namespace {

using namespace ts::updater::testing;

// The name under which each test writes the backup archive inside the update folder.
const std::string kArchiveName = "MarbrookUpdate_2026-12-12.bak";

// Encodes v as 4 bytes, least significant first, which is how the archive stores lengths; for
// example Int(258) gives the bytes 02 01 00 00, and Int(-1) gives FF FF FF FF.
std::string Int(int32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return b;
}

// One archive entry: the name's length, the name, the data's length, the data. For example
// Entry("ok", "fine") is Int(2) + "ok" + Int(4) + "fine", 14 bytes.
std::string Entry(const std::string& name, const std::string& data) {
  return Int(static_cast<int32_t>(name.size())) + name + Int(static_cast<int32_t>(data.size())) +
         data;
}

// The migration InstallStagedFiles runs when a case does not supply its own: DatabaseMigration
// with an empty second argument.
MigrateFunction RealMigration() {
  return [](const MigrationPaths& paths) { DatabaseMigration(paths, {}).MigrateDatabase(); };
}

// Backup and installation as the wizard runs them.
void BackupAndInstall(FileSystem& fs, const std::string& p, const MigrateFunction& migrate) {
  // The archive must exist before the install starts, because the install restores from it when a
  // step fails.
  fs.MakeDir(p + "MarbrookUpdate");
  WriteBackupArchive(fs, p, p + "MarbrookUpdate/" + kArchiveName);
  InstallStagedFiles(fs, p, p + "MarbrookUpdate/" + kArchiveName, migrate);
}

using Files = std::map<std::string, std::string>;
// Leaves out the update and staging folders, so that comparisons see only the installed files.
Files Installation(const std::string& p) {
  return Snapshot(p, {"MarbrookUpdate", "UpdateTempFile"});
}

TEST(BackupArchive, WritesTheFixedFilesThenTheTemplatesByteForByte) {
  TempFolder dir;
  const std::string p = dir.path();
  WriteFile(p + "sysconfig.ini", "cfg");
  WriteFile(p + "data/ticketkey.mdw", "wg");
  WriteFile(p + "data/tessaro.mdb", "");
  WriteFile(p + "Template/票据/a.tpl", "A");
  PosixFileSystem fs;
  WriteBackupArchive(fs, p, p + "out.bak");
  // The archive opens with Int(0), an empty header. Names use backslashes and the ANSI code page,
  // and the three fixed files come in this order before the templates; an empty database still
  // gets an entry with zero data.
  std::string expected = Int(0) + Entry("sysconfig.ini", "cfg") +
                         Entry("data\\ticketkey.mdw", "wg") + Entry("data\\tessaro.mdb", "") +
                         Entry(Utf8ToAnsi("Template\\票据\\a.tpl"), "A");
  EXPECT_EQ(ReadFile(p + "out.bak"), expected);
  // A finished write leaves no temporary archive behind.
  EXPECT_FALSE(fs::exists(p + "out.bak.tmp"));

  // Without a Template folder the archive holds the three fixed files only.
  fs::remove_all(p + "Template");
  WriteBackupArchive(fs, p, p + "out.bak");  // same name: replaced
  // Expects the same bytes minus the last entry, which is the template.
  EXPECT_EQ(
      ReadFile(p + "out.bak"),
      expected.substr(0, expected.size() - Entry(Utf8ToAnsi("Template\\票据\\a.tpl"), "A").size()));
}

TEST(BackupArchive, AMissingPreservedFileFailsAndLeavesTheOlderArchive) {
  TempFolder dir;
  const std::string p = dir.path();
  WriteFile(p + "data/ticketkey.mdw", "wg");
  WriteFile(p + "data/tessaro.mdb", "db");
  WriteFile(p + "old.bak", "previous archive");
  PosixFileSystem fs;
  // sysconfig.ini is absent, so the write fails, and the archive already under that name must stay
  // byte for byte as it was.
  EXPECT_THROW(WriteBackupArchive(fs, p, p + "old.bak"), FileError);  // no sysconfig.ini
  EXPECT_EQ(ReadFile(p + "old.bak"), "previous archive");
  EXPECT_FALSE(fs::exists(p + "old.bak.tmp"));
}

// A backup killed while it was written leaves its ".tmp"; the next start removes it and keeps
// the finished archives.
TEST(BackupArchive, AnArchiveCutShortIsRemovedAtTheNextStart) {
  TempFolder dir;
  const std::string p = dir.path();
  WriteFile(p + "MarbrookUpdate/MarbrookUpdate_2026-12-01.bak.tmp", "half");
  WriteFile(p + "MarbrookUpdate/" + kArchiveName, "finished");
  PosixFileSystem fs;
  // Only a leftover .tmp is present here, so recovery reports false; it must still delete the .tmp
  // and leave the finished archive.
  EXPECT_FALSE(RecoverInterruptedInstall(fs, p));
  EXPECT_FALSE(fs::exists(p + "MarbrookUpdate/MarbrookUpdate_2026-12-01.bak.tmp"));
  EXPECT_EQ(ReadFile(p + "MarbrookUpdate/" + kArchiveName), "finished");
}

TEST(ExtractArchive, SkipsTheHeaderAndWritesEveryEntry) {
  TempFolder dir;
  const std::string p = dir.path();
  // The header length 3 makes the reader skip "xyz" before the first entry. The binary data checks
  // that bytes 0, 1 and 2 come through unchanged, and the Chinese name is converted back from the
  // ANSI code page.
  WriteFile(p + "a.bak", Int(3) + "xyz" + Entry("sysconfig.ini", "cfg") +
                             Entry("data\\sub\\f.bin", std::string("\0\1\2", 3)) +
                             Entry(Utf8ToAnsi("模板\\票.tpl"), "T"));
  // An existing file at an entry's target is overwritten.
  WriteFile(p + "out/sysconfig.ini", "to be replaced");
  PosixFileSystem fs;
  ExtractArchive(fs, p + "a.bak", p + "out/");
  EXPECT_EQ(ReadFile(p + "out/sysconfig.ini"), "cfg");
  EXPECT_EQ(ReadFile(p + "out/data/sub/f.bin"), std::string("\0\1\2", 3));
  EXPECT_EQ(ReadFile(p + "out/模板/票.tpl"), "T");

  // A filter chooses entries by their relative path; the others are skipped whole.
  fs::create_directories(p + "only");
  ExtractArchive(fs, p + "a.bak", p + "only/",
                 [](const std::string& rel) { return rel == "data/sub/f.bin"; });
  // Snapshot lists folders as entries ending in "/", so the count covers the two folders made for
  // the chosen file plus the file itself.
  EXPECT_EQ(Snapshot(p + "only").size(), 3u);  // data/, data/sub/, the file
  EXPECT_EQ(ReadFile(p + "only/data/sub/f.bin"), std::string("\0\1\2", 3));
}

// The extraction target is out/a/, so an entry that climbs one or two levels would land at
// out/evil or at the folder root. Both places are checked after every case.
TEST(ExtractArchive, RefusesHostileAndDamagedArchivesWithoutWritingOutside) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"parent folder", Int(0) + Entry("..\\evil", "x")},
      {"parent inside", Int(0) + Entry("a\\..\\..\\evil", "x")},
      {"absolute backslash", Int(0) + Entry("\\tmp\\evil", "x")},
      {"absolute slash", Int(0) + Entry("/tmp/evil", "x")},
      {"drive letter", Int(0) + Entry("C:\\evil", "x")},
      {"empty part", Int(0) + Entry("a\\\\evil", "x")},
      {"control character", Int(0) + Entry(std::string("ev\0il", 5), "x")},
      {"empty name", Int(0) + Int(0) + Int(1) + "x"},
      {"negative header", Int(-1)},
      {"header past end", Int(100) + "abc"},
      {"name past end", Int(0) + Int(50) + "short"},
      {"data past end", Int(0) + Int(1) + "a" + Int(1000) + "short"},
      {"negative data", Int(0) + Int(1) + "a" + Int(-5)},
      {"cut inside a length", Int(0) + Entry("ok", "fine") + "\x01\x00"},
  };
  // Each case gets a fresh folder, so a file written by one case cannot affect the next.
  for (const auto& c : cases) {
    TempFolder dir;
    const std::string p = dir.path();
    WriteFile(p + "a.bak", c.bytes);
    fs::create_directories(p + "out/a");
    PosixFileSystem fs;
    EXPECT_THROW(ExtractArchive(fs, p + "a.bak", p + "out/a/"), ArchiveError) << c.what;
    EXPECT_FALSE(fs::exists(p + "out/evil")) << c.what;
    EXPECT_FALSE(fs::exists(p + "evil")) << c.what;
  }
}

TEST(ExtractArchive, NeverFollowsALinkOutOfItsFolder) {
  TempFolder dir;
  const std::string p = dir.path();
  fs::create_directories(p + "out");
  fs::create_directories(p + "elsewhere");
  // out/data is a link to a folder outside out/, and out/file is a link to a file there; an entry
  // written through either would land in elsewhere.
  fs::create_directory_symlink(p + "elsewhere", p + "out/data");
  fs::create_symlink(p + "elsewhere/target", p + "out/file");
  PosixFileSystem fs;
  for (const char* name : {"data\\x", "file"}) {
    WriteFile(p + "a.bak", Int(0) + Entry(name, "x"));
    EXPECT_THROW(ExtractArchive(fs, p + "a.bak", p + "out/"), ArchiveError) << name;
  }
  // Neither refused entry may have left anything behind the links.
  EXPECT_TRUE(fs::is_empty(p + "elsewhere"));
}

TEST(InstallStagedFiles, InstallsTheReleaseKeepsTheUsersFilesAndEmptiesTheStaging) {
  TempFolder dir;
  const std::string p = dir.path();
  MakeInstallation(p);
  // The installed program gets these rights, so the check after the install can show they were
  // kept.
  fs::permissions(p + "TessaroProj.exe", fs::perms::owner_all | fs::perms::group_read);
  PosixFileSystem fs;
  BackupAndInstall(fs, p, RealMigration());

  EXPECT_EQ(ReadFile(p + "TessaroProj.exe"), "new program");
  // The program stays executable though the downloaded file was not.
  EXPECT_EQ(fs::status(p + "TessaroProj.exe").permissions(),
            fs::perms::owner_all | fs::perms::group_read);
  EXPECT_EQ(ReadFile(p + "sysconfig.ini"), "[user]\nprinter=mine\n");
  EXPECT_EQ(ReadFile(p + "help/readme.txt"), "new folder");  // a missing folder is created
  EXPECT_EQ(ReadFile(p + "Template/cheque.tpl"), "release template");
  EXPECT_EQ(ReadFile(p + "Template/sub/old.tpl"), "old sub template");
  // The dump must hold the user's own record, must not hold the release's sample rows, and must
  // hold the operator row.
  std::string records = DumpDatabase(p + "data/tessaro.mdb");
  EXPECT_NE(records.find("1|O'Brien 张三|12.5|"), std::string::npos) << records;
  EXPECT_EQ(records.find("sample"), std::string::npos) << records;
  EXPECT_NE(records.find("admin|517093|1|"), std::string::npos) << records;
  EXPECT_FALSE(fs::exists(p + "Template/UpdateTemplate.mdb"));

  // Every file has left staging; only folders, which end in "/", may remain.
  for (const auto& [rel, content] : Snapshot(p + "UpdateTempFile")) {
    EXPECT_EQ(rel.back(), '/') << "left in staging: " << rel;
  }
  EXPECT_TRUE(fs::is_directory(p + "UpdateTempFile/data"));
  // After success the update folder holds the archive alone: no journal and no rollback folder.
  EXPECT_EQ(Snapshot(p + "MarbrookUpdate").size(), 1u);  // the archive alone
  EXPECT_TRUE(fs::is_regular_file(p + "MarbrookUpdate/" + kArchiveName));
}

// Nothing the finishing step writes is more readable than what it came from, whatever the
// process's file mask: the archive is private, the unpacked old database and the work copy
// keep the user's private rights, and the restored configuration keeps its own.
TEST(InstallStagedFiles, NoFileItWritesIsMoreReadableThanItsSource) {
  TempFolder dir;
  const std::string p = dir.path();
  MakeInstallation(p);
  const auto mode = [](const std::string& path) {
    return static_cast<int>(fs::status(path).permissions() & fs::perms::mask);
  };
  for (const char* file : {"data/tessaro.mdb", "data/ticketkey.mdw"}) {
    fs::permissions(p + file, fs::perms::owner_read | fs::perms::owner_write);
  }
  fs::permissions(p + "sysconfig.ini", static_cast<fs::perms>(0640));
  fs::permissions(p + "UpdateTempFile/data/tessaro.mdb", static_cast<fs::perms>(0644));
  // Returns the old mask, which is put back after the install.
  const mode_t oldMask = ::umask(0);  // the widest mask: every right comes from the code
  std::map<std::string, int> during;
  PosixFileSystem fs;
  fs.MakeDir(p + "MarbrookUpdate");
  // A stale .tmp with wide rights checks that the new archive does not take over that file's 0666
  // mode.
  WriteFile(p + "MarbrookUpdate/" + kArchiveName + ".tmp", "left over");
  fs::permissions(p + "MarbrookUpdate/" + kArchiveName + ".tmp", static_cast<fs::perms>(0666));
  WriteBackupArchive(fs, p, p + "MarbrookUpdate/" + kArchiveName);
  InstallStagedFiles(fs, p, p + "MarbrookUpdate/" + kArchiveName, [&](const MigrationPaths& paths) {
    // Records the rights of the three files the migration works on while it runs, before it
    // changes them.
    for (const auto& path : {paths.newDatabase, paths.oldDatabase, paths.oldWorkgroup}) {
      during[path] = mode(path);
    }
    RealMigration()(paths);
  });
  ::umask(oldMask);
  EXPECT_EQ(mode(p + "MarbrookUpdate/" + kArchiveName), 0600);
  for (const auto& [path, bits] : during) EXPECT_EQ(bits, 0600) << path;
  // Three entries show that the three paths differ, so each one was checked.
  EXPECT_EQ(during.size(), 3u);
  EXPECT_EQ(mode(p + "data/tessaro.mdb"), 0600);
  EXPECT_EQ(mode(p + "sysconfig.ini"), 0640);
  EXPECT_EQ(ReadFile(p + "sysconfig.ini"), "[user]\nprinter=mine\n");
}

// Each case must fail with an InstallError that reports the restore as done. The files must then
// match their state before the backup, the journal must be gone, and the archive must be kept.
TEST(InstallStagedFiles, AnyFailedStepLeavesTheInstallationAsItWas) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> prepare;
    std::string failPath;  // an injected failure on the first operation on this path
    MigrateFunction migrate;
  } cases[] = {
      {"target occupied by a folder",
       [](const std::string& p) { fs::create_directories(p + "help/readme.txt"); },
       "",
       {}},
      {"moving the program fails", {}, "UpdateTempFile/TessaroProj.exe", {}},
      {"reading a staged file fails", {}, "UpdateTempFile/Template/cheque.tpl", {}},
      {"corrupt archive", [](const std::string&) {}, "", {}},
      {"migration fails",
       {},
       "",
       [](const MigrationPaths& paths) {
         // The migration changes the new database before it throws, so the restore must undo a
         // partial change.
         MakeDatabase(paths.newDatabase, "DELETE FROM Operators;");
         throw db::DbError("statement rejected: no such table");
       }},
      {"new database without Operators",
       [](const std::string& p) {
         // The release's own database lacks Operators, so the install must refuse it even though
         // the migration does not throw.
         MakeDatabase(p + "UpdateTempFile/data/tessaro.mdb", "DROP TABLE Operators;");
       },
       "",
       {}},
  };
  for (auto& c : cases) {
    TempFolder dir;
    const std::string p = dir.path();
    MakeInstallation(p);
    if (c.prepare) c.prepare(p);
    Files before = Installation(p);
    PosixFileSystem real;
    real.MakeDir(p + "MarbrookUpdate");
    const std::string archive = p + "MarbrookUpdate/" + kArchiveName;
    WriteBackupArchive(real, p, archive);
    // The archive is cut by 3 bytes, so unpacking it during the install fails.
    if (std::string(c.what) == "corrupt archive") {
      std::string bytes = ReadFile(archive);
      WriteFile(archive, bytes.substr(0, bytes.size() - 3));
    }
    // An empty failPath gives a count of 0, so no operation is failed and the case fails through
    // its prepare step, its archive or its migration.
    FaultyFileSystem faulty(c.failPath.empty() ? 0 : 1, FaultyFileSystem::Mode::Throw, c.failPath);
    try {
      InstallStagedFiles(faulty, p, archive, c.migrate ? c.migrate : RealMigration());
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const InstallError& e) {
      EXPECT_TRUE(e.restored()) << c.what;
      // The error text must not contain this marker.
      EXPECT_EQ(std::string(e.what()).find("Tq7r"), std::string::npos) << c.what;
    }
    EXPECT_EQ(Installation(p), before) << c.what;
    EXPECT_FALSE(fs::exists(p + "MarbrookUpdate/install.journal")) << c.what;
    EXPECT_TRUE(fs::exists(archive)) << c.what;
  }
}

// Runs in a child process because the file size limit and the ignored signal would otherwise stay
// set for the rest of the tests.
TEST(InstallStagedFiles, DiskFullLeavesTheInstallationAsItWas) {
  TempFolder dir;
  const std::string p = dir.path();
  MakeInstallation(p);
  Files before = Installation(p);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Files may not grow past 16 KiB once the backup is written: unpacking the user's
    // database from it (45 KiB) fails as on a full disk.
    PosixFileSystem fs;
    fs.MakeDir(p + "MarbrookUpdate");
    const std::string archive = p + "MarbrookUpdate/" + kArchiveName;
    WriteBackupArchive(fs, p, archive);
    // Ignoring SIGXFSZ makes a write past the limit fail with "File too large" rather than kill
    // the child.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit is set only after the backup, so the backup itself can be written at full size.
    rlimit limit{16 * 1024, 16 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      InstallStagedFiles(fs, p, archive, RealMigration());
    } catch (const InstallError& e) {
      ::_exit(e.restored() && std::string(e.what()).find("File too large") != std::string::npos
                  ? 0
                  : 2);
    }
    ::_exit(3);
  }
  // Exit 0 means the install failed with a restored InstallError that names the size error, 2
  // means it failed some other way, and 3 means it did not fail.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Installation(p) == before);
}

// A counting run first finds how many file operations a full backup and install takes, and which
// files it leaves. Sixty runs are then each killed at one operation: the last ten operations in
// turn, then fifty chosen at random with a fixed seed, so failures repeat. After recovery, each
// run must match either the old or the new installation. Both outcomes must occur.
TEST(InstallStagedFiles, AKillAtAnyPointIsRecoveredByTheNextRun) {
  TempFolder dir;
  const std::string model = dir.path() + "model/";
  MakeInstallation(model);
  const Files before = Installation(model);
  Files after;
  long operations = 0;
  {
    TempFolder run;
    // Every run starts from a copy, so the model stays unchanged and serves as the expected old
    // state.
    fs::copy(model, run.path(), fs::copy_options::recursive);
    FaultyFileSystem counting;
    BackupAndInstall(counting, run.path(), RealMigration());
    operations = counting.count();
    after = Installation(run.path());
  }
  // With fewer operations the random kill points would test too little of the install.
  ASSERT_GT(operations, 50);
  std::mt19937 random(12345);
  std::uniform_int_distribution<long> at(1, operations);
  int restored = 0, finished = 0;
  for (int trial = 0; trial < 60; ++trial) {
    TempFolder run;
    const std::string p = run.path();
    fs::copy(model, p, fs::copy_options::recursive);
    // Trial 0 kills at the last operation, trial 9 at the tenth from last, and later trials
    // anywhere from 1 to operations.
    long crashAt = trial < 10 ? operations - trial : at(random);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FaultyFileSystem crashing(crashAt, FaultyFileSystem::Mode::Crash);
      try {
        BackupAndInstall(crashing, p, RealMigration());
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << crashAt;
    // The child otherwise exits only with 0 or 1, so status 77 shows that the crashing file system
    // stopped it mid-run.
    ASSERT_EQ(WEXITSTATUS(status), 77) << "operation " << crashAt << " did not stop the run";
    PosixFileSystem fs;
    // A separate run, as the next start would be, must finish or undo the interrupted install.
    RecoverInterruptedInstall(fs, p);
    Files now = Installation(p);
    if (now == before)
      ++restored;
    else if (now == after)
      ++finished;
    else
      ADD_FAILURE() << "inconsistent installation after a kill at operation " << crashAt;
    EXPECT_FALSE(fs::exists(p + "MarbrookUpdate/install.journal"));
    EXPECT_FALSE(fs::exists(p + "MarbrookUpdate/rollback"));
  }
  EXPECT_GT(restored, 0);
  EXPECT_GT(finished, 0);
}

}  // namespace
}  // namespace ts::updater
