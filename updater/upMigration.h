// The database migration of the finishing step: carries the user's records from the old
// database (unpacked from the backup) into the release's database through a transfer database
// made from an empty template: ten tables are copied or merged by fixed rules and the
// administrator's old default password is renewed.
// Threading: one migration runs on one thread; it opens its connections itself.
#pragma once

#include <string>
#include <vector>

#include "platform/db/db.h"
#include "updater/upBackup.h"

namespace ts::updater {

// The secrets the migration needs. They are settings with these defaults (the accounts the
// bill application's databases ship with) and appear in no message, log or error text.
struct MigrationSettings {
  std::string databaseUser = "harlow";
  std::string databasePassword = "Tq7r#Hm2Lw9vE";
  std::string adminOldPassword = "36184052";  // the administrator password to renew
  std::string adminNewPassword = "517093";    // what it is renewed to
};

// The settings file kSettingsFile in the program folder has the sections [Database] (User,
// Password) and [Administrator] (OldDefaultPassword, NewDefaultPassword).

// Reads the settings file; a missing file or key keeps the default. Lines are "key=value"
// (blanks around key and value trimmed), "[section]" headers, and ';' or '#' comments; a
// UTF-8 byte-order mark at the start is skipped.
MigrationSettings LoadMigrationSettings(const std::string& iniPath);

// The tables carried over, in order; the last two are merged, the others copied whole.
extern const std::vector<std::string> kMigratedTables;

// One migration between the databases of `paths`.
class DatabaseMigration {
 public:
  DatabaseMigration(MigrationPaths paths, MigrationSettings settings);

  // The whole migration: makes a fresh transfer database, connects to both databases,
  // carries the tables the old database has, renews the administrator password, deletes the
  // transfer database and disconnects. Throws db::DbError or FileError at the first failure.
  void MigrateDatabase();

  // Whether the old database has a table of exactly this name (letter case counts).
  bool TableExists(const std::string& name) const;
  // Replaces the rows of table `name` of the new database by those of the old one.
  void CopyTable(const std::string& name);
  // The two merges of bill print types and sub-types (see the .cpp for the rules).
  void MergeBillPrintType(const std::string& name);
  void MergeBillPrintChildType(const std::string& name);

 private:
  void Execute(db::Connection& connection, const std::string& sql,
               std::vector<db::Value> params = {});
  std::string ConnectionStringFor(const std::string& database, const std::string& workgroup) const;

  MigrationPaths paths_;
  MigrationSettings settings_;
  db::Connection ADOConnection1;  // the new database
  db::Connection ADOConnection2;  // the old database
  std::vector<std::string> oldTables_;
};

}  // namespace ts::updater
