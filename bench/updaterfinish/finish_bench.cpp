// Prints backup_vs_tar, install_vs_mv, backup_install_vs_tar_mv, backup_peak_mb and
// migrate_vs_sqlite3 (with their raw times). The backup is measured against tar writing an
// archive of the same files and flushing it to the disk; the installation (without the database
// migration, which has a peer of its own) against mv putting the same staged files into place one
// by one, which is what the installation does when the staging folder is on the installation's
// disk. The installation size is TS_FINISH_BENCH_MB megabytes (500 by default), half of it the
// user's templates and half the staged release.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/db/workgroup.h"
#include "updater/upBackup.h"
#include "updater/upMigration.h"

namespace {

namespace fs = std::filesystem;
using namespace ts::updater;

const char* kSchema =
    "CREATE TABLE BatchBillPrintRecords(id INTEGER, payee TEXT, amount REAL, memo TEXT);"
    "CREATE TABLE UsingType(id INTEGER, name TEXT); CREATE TABLE BillType(id INTEGER, name TEXT);"
    "CREATE TABLE CompanyType(id INTEGER, name TEXT); CREATE TABLE CompanyInf(id INTEGER, name "
    "TEXT);"
    "CREATE TABLE Operators(Log_Name TEXT, User_Password TEXT, Permission INTEGER);"
    "CREATE TABLE PLPrintTask(id INTEGER, name TEXT); CREATE TABLE PLTaskRecords(id INTEGER, name "
    "TEXT);"
    "CREATE TABLE BillPrintType(Bill_Print_Type INTEGER, flag INTEGER, myTemplate INTEGER, "
    "liandongFlag TEXT, IsVisble TEXT);"
    "CREATE TABLE BillPrintChildType(Bill_Print_Child_Name TEXT, Bill_Number TEXT, flag INTEGER, "
    "myTemplate INTEGER, liandongFlag TEXT, IsVisble TEXT, Bill_Print_Child_Content INTEGER);";

void Sql(const std::string& path, const std::string& sql) {
  fs::create_directories(fs::path(path).parent_path());
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "finish_bench: %s: %s\n", path.c_str(),
                 error ? error : sqlite3_errmsg(db));
    std::exit(1);
  }
  sqlite3_close(db);
}

void Database(const std::string& path, int rows) {
  fs::create_directories(fs::path(path).parent_path());
  Sql(path, kSchema);
  if (rows == 0) return;
  Sql(path, "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
                std::to_string(rows) +
                ") INSERT INTO BatchBillPrintRecords SELECT i, '收款人 ' || i, i * 1.25, "
                "'memo O''Brien ' || i FROM n; COMMIT;");
}

void Blob(const std::string& path, size_t bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  std::string chunk(1 << 20, 'x');
  for (size_t i = 0; i < chunk.size(); i += 97) chunk[i] = static_cast<char>(i);
  for (size_t done = 0; done < bytes; done += chunk.size()) {
    out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), bytes - done)));
  }
}

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "finish_bench: failed: %s\n", command.c_str());
    std::exit(1);
  }
}

void MakeInstallation(const std::string& p, size_t megabytes) {
  fs::create_directories(p + "data");
  std::ofstream(p + kConfigFile) << "[user]\n";
  ts::db::SetWorkgroupUser(p + kWorkgroupFile, "harlow", "Tq7r#Hm2Lw9vE");
  Database(p + kDatabaseFile, 1000);
  Sql(p + kTransferTemplate, "PRAGMA user_version=1;");
  size_t half = megabytes / 2, files = 50;
  for (size_t i = 0; i < files; ++i) {
    Blob(p + "Template/t" + std::to_string(i % 5) + "/f" + std::to_string(i) + ".tpl",
         (half << 20) / files);
    Blob(p + kStagingFolder + "lib/r" + std::to_string(i) + ".dat", (half << 20) / files);
  }
  fs::create_directories(fs::path(p + kStagingFolder + kDatabaseFile).parent_path());
  fs::copy_file(p + kDatabaseFile, p + kStagingFolder + kDatabaseFile);
}

}  // namespace

int main() {
  const char* env = std::getenv("TS_FINISH_BENCH_MB");
  size_t megabytes = env ? std::strtoul(env, nullptr, 10) : 500;
  const std::string root =
      (fs::temp_directory_path() / ("finish_bench_" + std::to_string(getpid()))).string() + "/";
  fs::remove_all(root);
  const std::string ours = root + "ours/", peer = root + "peer/";
  fs::create_directories(ours);
  MakeInstallation(ours, megabytes);
  fs::copy(ours, peer, fs::copy_options::recursive);
  Shell("sync");

  // Backup and install, each against its peer on a copy of the same installation.
  // The backup writes its archive durably (flushed to the disk before it is renamed into
  // place), so the peer flushes tar's archive too. Best of three each, every run after the
  // disk has taken the earlier runs' writes.
  PosixFileSystem fileSystem;
  double backupSeconds = 1e9, tarSeconds = 1e9;
  for (int run = 0; run < 3; ++run) {
    fs::remove_all(ours + kBackupFolder);
    fs::remove(peer + "backup.tar");
    Shell("sync");
    backupSeconds = std::min(backupSeconds, Seconds([&] {
                               fs::create_directories(ours + kBackupFolder);
                               WriteBackupArchive(fileSystem, ours, ours + kBackupFolder + "b.bak");
                             }));
    Shell("sync");
    tarSeconds = std::min(tarSeconds, Seconds([&] {
                            Shell("cd '" + peer +
                                  "' && tar cf backup.tar sysconfig.ini data Template && "
                                  "sync backup.tar");
                          }));
  }
  Shell("sync");
  double migrateSeconds = 0;
  double installSeconds = Seconds([&] {
    InstallStagedFiles(
        fileSystem, ours, ours + kBackupFolder + "b.bak", [&](const MigrationPaths& paths) {
          migrateSeconds = Seconds([&] { DatabaseMigration(paths, {}).MigrateDatabase(); });
        });
  });
  const double installFilesSeconds = installSeconds - migrateSeconds;
  // Every staged file renamed to its place in the installation (one mv per folder), the
  // replaced database included.
  double mvSeconds = Seconds([&] {
    Shell("cd '" + peer + kStagingFolder +
          "' && for d in $(find . -type d); do "
          "mkdir -p \"../$d\" && find \"$d\" -maxdepth 1 -type f -exec mv -f -t \"../$d\" {} +; "
          "done");
  });
  if (fs::exists(peer + kStagingFolder + "lib/r0.dat") || !fs::exists(peer + "lib/r0.dat")) {
    std::fprintf(stderr, "finish_bench: the peer's mv did not move the staged files\n");
    return 1;
  }
  std::printf("backup_ms: %.0f\n", backupSeconds * 1000);
  std::printf("tar_ms: %.0f\n", tarSeconds * 1000);
  std::printf("backup_vs_tar: %.2f\n", backupSeconds / tarSeconds);
  std::printf("install_ms: %.0f\n", installSeconds * 1000);
  std::printf("install_migration_ms: %.0f\n", migrateSeconds * 1000);
  std::printf("install_files_ms: %.0f\n", installFilesSeconds * 1000);
  std::printf("mv_ms: %.0f\n", mvSeconds * 1000);
  std::printf("install_vs_mv: %.2f\n", installFilesSeconds / mvSeconds);
  std::printf("backup_install_vs_tar_mv: %.2f\n",
              (backupSeconds + installFilesSeconds) / (tarSeconds + mvSeconds));

  // Peak memory of a backup of the same installation, in a child of its own.
  pid_t child = fork();
  if (child == 0) {
    PosixFileSystem childFs;
    WriteBackupArchive(childFs, peer, peer + "peak.bak");
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("backup_peak_mb: %.1f\n", usage.ru_maxrss / 1024.0);

  // Migration of 200,000 records against the sqlite3 command line doing the same copy.
  const std::string m = root + "migrate/";
  Database(m + "old/tessaro.mdb", 200000);
  Database(m + "new/tessaro.mdb", 0);
  ts::db::SetWorkgroupUser(m + "old/ticketkey.mdw", "harlow", "Tq7r#Hm2Lw9vE");
  ts::db::SetWorkgroupUser(m + "new/ticketkey.mdw", "harlow", "Tq7r#Hm2Lw9vE");
  Sql(m + "UpdateTemplate.lw", "PRAGMA user_version=1;");
  fs::copy_file(m + "new/tessaro.mdb", m + "fresh.mdb");
  // Best of five runs each, every run on a fresh copy of the release's database and, like the
  // one migration of an updater run, without accounts verified earlier in the process.
  double migrate = 1e9, cli = 1e9;
  std::string migrateRuns, cliRuns;
  for (int run = 0; run < 5; ++run) {
    ts::db::ForgetVerifiedWorkgroupUsers();
    fs::copy_file(m + "fresh.mdb", m + "new/tessaro.mdb", fs::copy_options::overwrite_existing);
    fs::copy_file(m + "fresh.mdb", m + "peer.mdb", fs::copy_options::overwrite_existing);
    Shell("sync");
    double migrateRun = Seconds([&] {
      DatabaseMigration(
          {m + "new/tessaro.mdb", m + "new/ticketkey.mdw", m + "old/tessaro.mdb",
           m + "old/ticketkey.mdw", m + "UpdateTemplate.lw", m + "UpdateTemplate.mdb", true},
          {})
          .MigrateDatabase();
      PosixFileSystem().SyncFile(m + "new/tessaro.mdb");  // as the installation does before use
    });
    double cliRun = Seconds([&] {
      Shell("sqlite3 '" + m + "peer.mdb' \"ATTACH '" + m +
            "old/tessaro.mdb' AS o; "
            "DELETE FROM BatchBillPrintRecords; INSERT INTO BatchBillPrintRecords SELECT * FROM "
            "o.BatchBillPrintRecords;\"");
    });
    migrate = std::min(migrate, migrateRun);
    cli = std::min(cli, cliRun);
    migrateRuns += " " + std::to_string(std::lround(migrateRun * 1000));
    cliRuns += " " + std::to_string(std::lround(cliRun * 1000));
  }
  std::printf("migrate_runs_ms:%s\n", migrateRuns.c_str());
  std::printf("sqlite3_runs_ms:%s\n", cliRuns.c_str());
  std::printf("migrate_ms: %.0f\n", migrate * 1000);
  std::printf("sqlite3_ms: %.0f\n", cli * 1000);
  std::printf("migrate_vs_sqlite3: %.2f\n", migrate / cli);
  fs::remove_all(root);
  return 0;
}
