// Helpers shared by the tests of the finishing step: temporary folders and small files
// (test_files.h), SQLite databases made by SQL text, a logical dump of a database, a snapshot
// of an installation, and a FileSystem that fails or stops the process at a chosen operation.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/db/workgroup.h"
#include "updater/testing/test_files.h"
#include "updater/upFileSystem.h"

namespace ts::updater::testing {

namespace fs = std::filesystem;

// Creates (or extends) an SQLite database by running `sql`.
inline void MakeDatabase(const std::string& path, const std::string& sql) {
  fs::create_directories(fs::path(path).parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, ("PRAGMA user_version=1;" + sql).c_str(), nullptr, nullptr, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Every row of every table, in a stable order, as text ("" when the file is no database).
inline std::string DumpDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  std::ostringstream out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "";
  }
  sqlite3_stmt* tables = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1,
                     &tables, nullptr);
  while (tables && sqlite3_step(tables) == SQLITE_ROW) {
    std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
    out << "[" << table << "]\n";
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY 1,2").c_str(), -1, &rows,
                       nullptr);
    while (rows && sqlite3_step(rows) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(rows); ++i) {
        const unsigned char* text = sqlite3_column_text(rows, i);
        out << (text ? reinterpret_cast<const char*>(text) : "NULL") << "|";
      }
      out << "\n";
    }
    sqlite3_finalize(rows);
  }
  sqlite3_finalize(tables);
  sqlite3_close(db);
  return out.str();
}

// Every file below `folder` (relative path -> content; databases by their dump), leaving out
// the relative paths that start with one of `skip`.
inline std::map<std::string, std::string> Snapshot(const std::string& folder,
                                                   std::initializer_list<std::string> skip = {}) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::string rel = fs::relative(e.path(), folder).string();
    bool skipped = false;
    for (const auto& s : skip) skipped = skipped || rel.rfind(s, 0) == 0;
    if (skipped) continue;
    if (e.is_directory()) {
      files[rel + "/"] = "";
    } else {
      std::string content = ReadFile(e.path().string());
      bool database = content.rfind("SQLite format 3", 0) == 0;
      files[rel] = database ? DumpDatabase(e.path().string()) : content;
    }
  }
  return files;
}

// A FileSystem that counts operations and, at operation number `failAt` (1-based), either
// throws FileError or ends the process at once (as a crash would). With failAt 0 it only
// counts. `failPath` limits the failure to operations on paths containing that text.
class FaultyFileSystem : public PosixFileSystem {
 public:
  enum class Mode { Throw, Crash };
  explicit FaultyFileSystem(long failAt = 0, Mode mode = Mode::Throw, std::string failPath = {})
      : failAt_(failAt), mode_(mode), failPath_(std::move(failPath)) {}
  long count() const { return count_; }

  std::unique_ptr<InFile> OpenRead(const std::string& p) override {
    Tick(p);
    return std::make_unique<In>(*this, PosixFileSystem::OpenRead(p), p);
  }
  std::unique_ptr<OutFile> Create(const std::string& p) override {
    Tick(p);
    return std::make_unique<Out>(*this, PosixFileSystem::Create(p), p);
  }
  std::unique_ptr<OutFile> Append(const std::string& p) override {
    Tick(p);
    return std::make_unique<Out>(*this, PosixFileSystem::Append(p), p);
  }
  std::vector<DirEntry> List(const std::string& p) override {
    Tick(p);
    return PosixFileSystem::List(p);
  }
  bool MakeDir(const std::string& p) override {
    Tick(p);
    return PosixFileSystem::MakeDir(p);
  }
  void Remove(const std::string& p) override {
    Tick(p);
    PosixFileSystem::Remove(p);
  }
  bool RemoveDir(const std::string& p) override {
    Tick(p);
    return PosixFileSystem::RemoveDir(p);
  }
  void Rename(const std::string& a, const std::string& b) override {
    Tick(a + "|" + b);
    PosixFileSystem::Rename(a, b);
  }
  bool Link(const std::string& a, const std::string& b) override {
    Tick(a + "|" + b);
    return PosixFileSystem::Link(a, b);
  }
  void SyncDir(const std::string& p) override {
    Tick(p);
    PosixFileSystem::SyncDir(p);
  }
  void SyncFile(const std::string& p) override {
    Tick(p);
    PosixFileSystem::SyncFile(p);
  }
  void SetPermissions(const std::string& p, int m) override {
    Tick(p);
    PosixFileSystem::SetPermissions(p, m);
  }

  void Tick(const std::string& path) {
    if (!failPath_.empty() && path.find(failPath_) == std::string::npos) return;
    if (++count_ != failAt_) return;
    if (mode_ == Mode::Crash) ::_exit(77);
    throw FileError("injected failure at '" + path + "'");
  }

 private:
  struct In : InFile {
    In(FaultyFileSystem& f, std::unique_ptr<InFile> in, std::string p)
        : fs(f), inner(std::move(in)), path(std::move(p)) {}
    size_t Read(char* d, size_t n) override {
      fs.Tick(path);
      return inner->Read(d, n);
    }
    uint64_t Size() const override { return inner->Size(); }
    FaultyFileSystem& fs;
    std::unique_ptr<InFile> inner;
    std::string path;
  };
  struct Out : OutFile {
    Out(FaultyFileSystem& f, std::unique_ptr<OutFile> out, std::string p)
        : fs(f), inner(std::move(out)), path(std::move(p)) {}
    void Write(const char* d, size_t n) override {
      fs.Tick(path);
      inner->Write(d, n);
    }
    void Sync() override {
      fs.Tick(path);
      inner->Sync();
    }
    void Close() override {
      fs.Tick(path);
      inner->Close();
    }
    FaultyFileSystem& fs;
    std::unique_ptr<OutFile> inner;
    std::string path;
  };
  long failAt_;
  long count_ = 0;
  Mode mode_;
  std::string failPath_;
};

// The tables of the bill application's database as far as the migration touches them.
inline const std::string kBillSchema =
    "CREATE TABLE BatchBillPrintRecords(id INTEGER, payee TEXT, amount REAL);"
    "CREATE TABLE UsingType(id INTEGER, name TEXT);"
    "CREATE TABLE BillType(id INTEGER, name TEXT);"
    "CREATE TABLE CompanyType(id INTEGER, name TEXT);"
    "CREATE TABLE CompanyInf(id INTEGER, name TEXT);"
    "CREATE TABLE Operators(Log_Name TEXT, User_Password TEXT, Permission INTEGER);"
    "CREATE TABLE PLPrintTask(id INTEGER, name TEXT);"
    "CREATE TABLE PLTaskRecords(id INTEGER, name TEXT);"
    "CREATE TABLE BillPrintType(Bill_Print_Type INTEGER, Name TEXT, flag INTEGER, "
    "myTemplate INTEGER, liandongFlag TEXT, IsVisble TEXT);"
    "CREATE TABLE BillPrintChildType(Bill_Print_Child_Name TEXT, Bill_Number TEXT, "
    "flag INTEGER, myTemplate INTEGER, liandongFlag TEXT, IsVisble TEXT, "
    "Bill_Print_Child_Content INTEGER);";

// A workgroup file with the databases' default account (few hash rounds, for speed).
inline void MakeWorkgroup(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  db::SetWorkgroupUser(path, "harlow", "Tq7r#Hm2Lw9vE", 1000);
}

// An installation with the user's files, records and templates, and a staged release that
// replaces the program and the database, brings its own configuration and a new folder.
inline void MakeInstallation(const std::string& p) {
  WriteFile(p + "TessaroProj.exe", "old program");
  WriteFile(p + "sysconfig.ini", "[user]\nprinter=mine\n");
  MakeWorkgroup(p + "data/ticketkey.mdw");
  MakeDatabase(p + "data/tessaro.mdb",
               kBillSchema +
                   "INSERT INTO BatchBillPrintRecords VALUES(1,'O''Brien 张三',12.5);"
                   "INSERT INTO Operators VALUES('admin','36184052',0);"
                   "INSERT INTO BillPrintType VALUES(1,'cheque',1,1,'1','1');");
  WriteFile(p + "Template/cheque.tpl", "user template");
  WriteFile(p + "Template/sub/old.tpl", "old sub template");
  MakeDatabase(p + "Template/UpdateTemplate.lw", "");
  WriteFile(p + "UpdateTempFile/TessaroProj.exe", "new program");
  WriteFile(p + "UpdateTempFile/sysconfig.ini", "[release]\n");
  WriteFile(p + "UpdateTempFile/Template/cheque.tpl", "release template");
  WriteFile(p + "UpdateTempFile/help/readme.txt", "new folder");
  MakeDatabase(p + "UpdateTempFile/data/tessaro.mdb",
               kBillSchema +
                   "INSERT INTO BatchBillPrintRecords VALUES(9,'sample',1);"
                   "INSERT INTO Operators VALUES('admin','36184052',0);"
                   "INSERT INTO BillPrintType VALUES(1,'cheque',0,0,'0','1');");
}

}  // namespace ts::updater::testing
