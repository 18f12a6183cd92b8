// The database migration (see upMigration.h). The statements are those the bill application's
// databases were designed with, including their blanks; values read from the old database are
// bound as parameters so that any text (an apostrophe too) is carried literally.
#include "updater/upMigration.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <system_error>

#include "platform/db/ascii.h"
#include "platform/db/workgroup.h"
#include "updater/upFileSystem.h"

namespace ts::updater {
namespace {

std::string Trimmed(const std::string& text) { return std::string(db::AsciiTrim(text)); }

db::Value IntegerOrNull(const db::Field& field, const char* column) {
  auto value = field.AsInteger(column);
  return value ? db::Value(*value) : db::Value();
}

}  // namespace

const std::vector<std::string> kMigratedTables = {
    "BatchBillPrintRecords", "UsingType",     "BillType",
    "CompanyType",           "CompanyInf",    "Operators",
    "PLPrintTask",           "PLTaskRecords", "BillPrintType",
    "BillPrintChildType"};

MigrationSettings LoadMigrationSettings(const std::string& iniPath) {
  MigrationSettings settings;
  std::ifstream in(iniPath);
  std::string line, section;
  for (bool first = true; std::getline(in, line); first = false) {
    // Editors on the users' systems often save the file with a UTF-8 byte-order mark.
    if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    line = Trimmed(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = db::AsciiLower(Trimmed(line.substr(1, line.size() - 2)));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = db::AsciiLower(Trimmed(line.substr(0, eq)));
    std::string value = Trimmed(line.substr(eq + 1));
    if (section == "database" && key == "user") settings.databaseUser = value;
    if (section == "database" && key == "password") settings.databasePassword = value;
    if (section == "administrator" && key == "olddefaultpassword")
      settings.adminOldPassword = value;
    if (section == "administrator" && key == "newdefaultpassword")
      settings.adminNewPassword = value;
  }
  return settings;
}

DatabaseMigration::DatabaseMigration(MigrationPaths paths, MigrationSettings settings)
    : paths_(std::move(paths)), settings_(std::move(settings)) {}

std::string DatabaseMigration::ConnectionStringFor(const std::string& database,
                                                   const std::string& workgroup) const {
  return db::BuildConnectionString(
      {"", database, settings_.databaseUser, settings_.databasePassword, workgroup});
}

void DatabaseMigration::Execute(db::Connection& connection, const std::string& sql,
                                std::vector<db::Value> params) {
  db::Command query(connection);
  query.CommandText = sql;
  query.Parameters = std::move(params);
  query.Execute();
}

void DatabaseMigration::MigrateDatabase() {
  PosixFileSystem fs;
  try {  // a failed copy shows up as the failure of the first statement that needs it
    CopyFileSynced(fs, paths_.transferTemplate, paths_.transferDatabase);
  } catch (const FileError&) {
  }
  // Checking an account costs a deliberately slow password derivation. The old database's
  // account is checked on a second thread while the new connection checks its own; the old
  // connection then finds it verified (see CheckWorkgroupUser). The connection's own check
  // stays the one that decides; without a second thread it simply does all the work.
  std::future<void> oldAccount;
  try {
    oldAccount = std::async(std::launch::async, [this] {
      std::error_code error;
      if (!std::filesystem::is_regular_file(paths_.oldWorkgroup, error)) return;
      try {
        db::CheckWorkgroupUser(paths_.oldWorkgroup, settings_.databaseUser,
                               settings_.databasePassword);
      } catch (const std::exception&) {
      }
    });
  } catch (const std::system_error&) {
  }
  ADOConnection1.ConnectionString = ConnectionStringFor(paths_.newDatabase, paths_.newWorkgroup);
  ADOConnection1.Open();
  if (paths_.newDatabaseIsWorkCopy) {
    Execute(ADOConnection1, "PRAGMA journal_mode=MEMORY");
    Execute(ADOConnection1, "PRAGMA synchronous=OFF");
  }
  if (oldAccount.valid()) oldAccount.wait();
  ADOConnection2.ScratchAttachments = true;  // the transfer database is thrown away
  ADOConnection2.ConnectionString = ConnectionStringFor(paths_.oldDatabase, paths_.oldWorkgroup);
  ADOConnection2.Open();
  oldTables_ = ADOConnection2.GetTableNames();

  for (const auto& table : kMigratedTables) {
    if (!TableExists(table)) continue;
    if (table == "BillPrintType")
      MergeBillPrintType(table);
    else if (table == "BillPrintChildType")
      MergeBillPrintChildType(table);
    else
      CopyTable(table);
  }
  Execute(ADOConnection1,
          "update Operators set Permission =1 , User_Password=? where Log_Name ='admin' and "
          "User_Password=?",
          {settings_.adminNewPassword, settings_.adminOldPassword});
  fs.Remove(paths_.transferDatabase);
  ADOConnection1.Close();
  ADOConnection2.Close();
}

bool DatabaseMigration::TableExists(const std::string& name) const {
  return std::find(oldTables_.begin(), oldTables_.end(), name) != oldTables_.end();
}

void DatabaseMigration::CopyTable(const std::string& T) {
  const std::string& P = paths_.transferDatabase;
  Execute(ADOConnection1, "delete from  " + T);
  Execute(ADOConnection2, "SELECT * into " + T + " in \"" + P + "\" FROM " + T);
  Execute(ADOConnection1, "insert  into " + T + " select * from " + T + " in \"" + P + "\"");
}

// Every type of the release is switched on and shown; the types the user had hidden are
// hidden again with the user's switches.
void DatabaseMigration::MergeBillPrintType(const std::string& T) {
  Execute(ADOConnection1,
          "update  BillPrintType set flag=1 , myTemplate=1, liandongFlag ='1' ,IsVisble='1' ");
  db::Recordset hidden;
  hidden.Open(ADOConnection2, "SELECT *  FROM " + T + " where IsVisble='2' ");
  for (; !hidden.Eof(); hidden.MoveNext()) {
    Execute(
        ADOConnection1,
        "update  BillPrintType set  flag=? , myTemplate=?, liandongFlag =? ,IsVisble=? "
        "where Bill_Print_Type=?",
        {IntegerOrNull(hidden.FieldByName("flag"), "flag"),
         IntegerOrNull(hidden.FieldByName("myTemplate"), "myTemplate"),
         hidden.FieldByName("liandongFlag").AsString(), hidden.FieldByName("IsVisble").AsString(),
         IntegerOrNull(hidden.FieldByName("Bill_Print_Type"), "Bill_Print_Type")});
  }
  hidden.Close();
}

// Sub-types are matched by name and hidden ones hidden again; then every sub-type row marked
// as the user's own (Bill_Print_Child_Content = 1) is replaced by the user's rows.
void DatabaseMigration::MergeBillPrintChildType(const std::string& T) {
  const std::string& P = paths_.transferDatabase;
  Execute(ADOConnection1,
          "update  BillPrintChildType set flag=1 , myTemplate=1, liandongFlag ='1' "
          ",IsVisble='1' ");
  db::Recordset hidden;
  hidden.Open(ADOConnection2, "SELECT *  FROM " + T + " where IsVisble='2' ");
  for (; !hidden.Eof(); hidden.MoveNext()) {
    Execute(
        ADOConnection1,
        "update  BillPrintChildType set  Bill_Number =? ,flag=? , myTemplate=?, "
        "liandongFlag =? ,IsVisble=? where Bill_Print_Child_Name=?",
        {hidden.FieldByName("Bill_Number").AsString(),
         IntegerOrNull(hidden.FieldByName("flag"), "flag"),
         IntegerOrNull(hidden.FieldByName("myTemplate"), "myTemplate"),
         hidden.FieldByName("liandongFlag").AsString(), hidden.FieldByName("IsVisble").AsString(),
         hidden.FieldByName("Bill_Print_Child_Name").AsString()});
  }
  hidden.Close();
  Execute(ADOConnection1, "delete from  " + T + " where Bill_Print_Child_Content=1");
  Execute(ADOConnection2, "SELECT * into " + T + " in \"" + P + "\" FROM " + T +
                              " where Bill_Print_Child_Content=1 ");
  Execute(ADOConnection1, "insert  into " + T + " select * from " + T + " in \"" + P + "\"");
}

}  // namespace ts::updater
