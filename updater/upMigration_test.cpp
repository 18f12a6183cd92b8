/*
 * Runs DatabaseMigration end to end on real database files in a temporary folder. SetUp makes both
 * workgroup files and an empty transfer template; each test writes the old and new databases from
 * kBillSchema plus its own statements, migrates, and reads the new database back with Rows. The
 * cases cover whole-table copies by column name, the two bill-print merges, the administrator
 * password renewal, the account check of each workgroup and settings read from a file. Tests that
 * loop over cases remove both databases after each pass, so the next MakeDatabase starts from
 * nothing.
 */
#include <gtest/gtest.h>

#include "updater/testing/finish_support.h"
#include "updater/upMigration.h"

namespace ts::updater {
namespace {

using namespace ts::updater::testing;

class Migration : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string p = dir_.path();
    // The braces fill the MigrationPaths members in their declared order; newDatabaseIsWorkCopy
    // keeps its default.
    paths_ = {p + "new/tessaro.mdb",
              p + "new/ticketkey.mdw",
              p + "old/tessaro.mdb",
              p + "old/ticketkey.mdw",
              p + "Template/UpdateTemplate.lw",
              p + "Template/UpdateTemplate.mdb"};
    MakeWorkgroup(paths_.newWorkgroup);
    MakeWorkgroup(paths_.oldWorkgroup);
    // The template is an empty database that each migration copies to the transfer database, so
    // every run starts with an empty transfer database.
    MakeDatabase(paths_.transferTemplate, "");
  }

  // Only the old database may take another schema; the new one is always the shipped kBillSchema.
  void MakeDatabases(const std::string& oldSql, const std::string& newSql,
                     const std::string& schema = kBillSchema) {
    MakeDatabase(paths_.oldDatabase, schema + oldSql);
    MakeDatabase(paths_.newDatabase, kBillSchema + newSql);
  }

  // A new DatabaseMigration per call, so no connection or old-table list carries over from an
  // earlier run.
  void Migrate(const MigrationSettings& settings = {}) {
    DatabaseMigration(paths_, settings).MigrateDatabase();
  }

  // The rows of one query on the new database, "a|b|" per row.
  std::string Rows(const std::string& sql) {
    // The account given here matches the MigrationSettings defaults, so reading back never depends
    // on the settings a test passed.
    db::Connection c;
    c.ConnectionString = db::BuildConnectionString(
        {"", paths_.newDatabase, "harlow", "Tq7r#Hm2Lw9vE", paths_.newWorkgroup});
    c.Open();
    // Rows read through the raw sqlite3 handle show SQLite's own text: NULL spelled out and a REAL
    // value with its decimal, 200 as 200.0.
    sqlite3* h = c.Handle();
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::string out;
    // When preparing fails stmt stays null, the loop is skipped and "" is returned after the
    // EXPECT above has reported it.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        auto* t = sqlite3_column_text(stmt, i);
        out += (t ? reinterpret_cast<const char*>(t) : "NULL") + std::string("|");
      }
      out += "\n";
    }
    sqlite3_finalize(stmt);
    return out;
  }

  TempFolder dir_;
  MigrationPaths paths_;
};

TEST_F(Migration, CopiesTheTablesTheOldDatabaseHasAndLeavesTheOthersAsShipped) {
  std::string oldSchema = kBillSchema;
  // Without UsingType in the old database TableExists is false, so the shipped UsingType row is
  // kept.
  oldSchema.replace(oldSchema.find("CREATE TABLE UsingType(id INTEGER, name TEXT);"),
                    std::string("CREATE TABLE UsingType(id INTEGER, name TEXT);").size(), "");
  // The apostrophe and SQL-like text must arrive literally, since values pass through the transfer
  // database and never into statement text.
  MakeDatabases(
      "INSERT INTO BatchBillPrintRecords VALUES(1,'O''Brien; DROP TABLE x --',1.5),"
      "(2,'北京分行',200);"
      "INSERT INTO CompanyInf VALUES(7,'用户公司');",
      "INSERT INTO BatchBillPrintRecords VALUES(99,'sample',0);"
      "INSERT INTO UsingType VALUES(1,'shipped');"
      "INSERT INTO CompanyInf VALUES(1,'release');"
      "INSERT INTO Operators VALUES('clerk','x',2);",
      oldSchema);
  Migrate();
  EXPECT_EQ(Rows("SELECT * FROM BatchBillPrintRecords ORDER BY id"),
            "1|O'Brien; DROP TABLE x --|1.5|\n2|北京分行|200.0|\n");
  EXPECT_EQ(Rows("SELECT * FROM UsingType"), "1|shipped|\n");
  EXPECT_EQ(Rows("SELECT * FROM CompanyInf"), "7|用户公司|\n");
  // The old Operators table exists but is empty, so the copy deletes the shipped clerk row and
  // adds nothing.
  EXPECT_EQ(Rows("SELECT * FROM Operators"), "");  // the old table (empty) replaced it
  // MigrateDatabase removes the transfer database before it disconnects.
  EXPECT_FALSE(fs::exists(paths_.transferDatabase));
}

// A release may order, add, drop or retype the columns of a table: the user's values follow
// their column names, whatever the positions; a new column takes its default.
TEST_F(Migration, CopiedTablesCarryValuesByColumnName) {
  const std::string oldTable =
      "CREATE TABLE BatchBillPrintRecords(id INTEGER, payee TEXT, amount REAL, note TEXT);"
      "INSERT INTO BatchBillPrintRecords VALUES(1,'O''Brien',12.5,'12,50'),(2,'张三',30,NULL);";
  struct Case {
    const char* what;
    const char* newTable;
    const char* query;
    const char* rows;
  } cases[] = {
      {"reordered", "(note TEXT, amount REAL, PAYEE TEXT, Id INTEGER)", "*",
       "12,50|12.5|O'Brien|1|\nNULL|30.0|张三|2|\n"},
      {"added",
       "(id INTEGER, payee TEXT, currency TEXT NOT NULL DEFAULT 'CNY', amount REAL, "
       "note TEXT)",
       "*", "1|O'Brien|CNY|12.5|12,50|\n2|张三|CNY|30.0|NULL|\n"},
      {"removed", "(id INTEGER, amount REAL)", "*", "1|12.5|\n2|30.0|\n"},
      {"retyped", "(id TEXT, payee TEXT, amount TEXT, note REAL)",
       "id, typeof(id), amount, note, typeof(note)",
       "1|text|12.5|12,50|text|\n2|text|30.0|NULL|null|\n"},
  };
  // Each case swaps just this table's definition in both schemas; the new database's row 99 must
  // be deleted by the copy.
  for (const auto& c : cases) {
    std::string newSchema = kBillSchema;
    const std::string shipped =
        "CREATE TABLE BatchBillPrintRecords(id INTEGER, payee TEXT, amount REAL);";
    newSchema.replace(newSchema.find(shipped), shipped.size(),
                      std::string("CREATE TABLE BatchBillPrintRecords") + c.newTable + ";");
    std::string oldSchema = kBillSchema;
    oldSchema.replace(oldSchema.find(shipped), shipped.size(), oldTable);
    MakeDatabase(paths_.oldDatabase, oldSchema);
    MakeDatabase(paths_.newDatabase,
                 newSchema + "INSERT INTO BatchBillPrintRecords(id) VALUES(99);");
    Migrate();
    EXPECT_EQ(Rows(std::string("SELECT ") + c.query + " FROM BatchBillPrintRecords ORDER BY id"),
              c.rows)
        << c.what;
    // Removing both files lets the next case create them afresh.
    fs::remove(paths_.oldDatabase);
    fs::remove(paths_.newDatabase);
  }
}

// The user's own sub-types are carried by column name too, into a release table that has
// gained a column in front.
TEST_F(Migration, UsersOwnSubTypesFollowTheirColumnNames) {
  std::string newSchema = kBillSchema;
  const std::string shipped = "CREATE TABLE BillPrintChildType(";
  // SortOrder goes in front with default 5, moving every other column one place to the right.
  newSchema.replace(newSchema.find(shipped), shipped.size(),
                    shipped + "SortOrder INTEGER DEFAULT 5, ");
  // The last value 1 is Bill_Print_Child_Content, marking the row as the user's own, so the merge
  // carries it in whole.
  MakeDatabase(paths_.oldDatabase,
               kBillSchema + "INSERT INTO BillPrintChildType VALUES('D','n1',1,1,'1','1',1);");
  MakeDatabase(paths_.newDatabase, newSchema);
  Migrate();
  EXPECT_EQ(Rows("SELECT * FROM BillPrintChildType"), "5|D|n1|1|1|1|1|1|\n");
}

// Only a row named admin that still has the old default password is renewed, and its Permission is
// set to 1; any other name or password stays as it was.
TEST_F(Migration, RenewsOnlyTheAdministratorsOldDefaultPassword) {
  struct Case {
    const char* name;
    const char* password;
    int permission;
    const char* expect;
  } cases[] = {
      {"admin", "36184052", 0, "admin|517093|1|\n"},
      {"admin", "my'own", 3, "admin|my'own|3|\n"},
      {"clerk", "36184052", 2, "clerk|36184052|2|\n"},
  };
  for (const auto& c : cases) {
    MakeDatabases("", "");
    db::Connection old;
    old.ConnectionString = db::BuildConnectionString(
        {"", paths_.oldDatabase, "harlow", "Tq7r#Hm2Lw9vE", paths_.oldWorkgroup});
    old.Open();
    // Values are bound as parameters, so the apostrophe in one password needs no escaping.
    std::vector<db::Value> row{std::string(c.name), std::string(c.password), int64_t{c.permission}};
    old.Execute("INSERT INTO Operators VALUES(?,?,?)", row);
    old.Close();
    Migrate();
    EXPECT_EQ(Rows("SELECT * FROM Operators"), c.expect) << c.name << " " << c.password;
    fs::remove(paths_.oldDatabase);
    fs::remove(paths_.newDatabase);
  }
}

TEST_F(Migration, HiddenBillPrintTypesStayHiddenWithTheUsersSwitches) {
  // Old row 2 is hidden with its own switches; 3 is visible and so not read back; 9 is hidden but
  // the release has no type 9, so its update changes nothing; 4 is hidden with NULL switches.
  MakeDatabases(
      "INSERT INTO BillPrintType VALUES(2,'old two',5,6,'x''y','2'),"
      "(3,'old three',7,7,'7','1'),(9,'gone',1,1,'1','2'),(4,'nulls',NULL,NULL,NULL,'2');",
      "INSERT INTO BillPrintType VALUES(1,'one',0,0,'0','2'),(2,'two',0,0,'0','1'),"
      "(3,'three',0,0,'0','1'),(4,'four',0,0,'0','1');");
  Migrate();
  // Type 1 was hidden only in the release and is switched on; type 4 gets NULL for the integer
  // switches and "" for the text one, as IntegerOrNull and AsString give.
  EXPECT_EQ(Rows("SELECT * FROM BillPrintType ORDER BY Bill_Print_Type"),
            "1|one|1|1|1|1|\n2|two|5|6|x'y|2|\n3|three|1|1|1|1|\n4|four|NULL|NULL||2|\n");
}

TEST_F(Migration, UsersOwnSubTypesReplaceTheMarkedRows) {
  // The first column is the sub-type name the update matches on and the second its Bill_Number;
  // the last column marks rows as the user's own.
  MakeDatabases(
      "INSERT INTO BillPrintChildType VALUES('A','O''Neil 票号',4,5,'z','2',0),"
      "('D''Arcy 子类','n1',1,1,'1','1',1),('E','n2',3,3,'3','2',1);",
      "INSERT INTO BillPrintChildType VALUES('A','release',0,0,'0','1',0),"
      "('B','only new',0,0,'0','1',1),('F','kept',0,0,'0','2',0);");
  Migrate();
  // A takes the old hidden row's number and switches; B, marked as the user's own only in the
  // release, is deleted; D and E come from the old marked rows with their own switches; F,
  // unmarked, is just switched on and shown.
  EXPECT_EQ(Rows("SELECT * FROM BillPrintChildType ORDER BY 1"),
            "A|O'Neil 票号|4|5|z|2|0|\n"
            "D'Arcy 子类|n1|1|1|1|1|1|\n"
            "E|n2|3|3|3|2|1|\n"
            "F|kept|1|1|1|1|0|\n");
}

// A hidden row whose flag is text that is no integer makes the migration throw db::DbError rather
// than write anything in its place.
TEST_F(Migration, ASwitchThatIsNoNumberEndsTheMigration) {
  MakeDatabases("INSERT INTO BillPrintType VALUES(2,'two','abc',1,'1','2');",
                "INSERT INTO BillPrintType VALUES(2,'two',0,0,'0','1');");
  EXPECT_THROW(Migrate(), db::DbError);
}

TEST_F(Migration, TwoMigrationsInARowStartFromAFreshTransferDatabase) {
  MakeDatabases(
      "INSERT INTO BatchBillPrintRecords VALUES(1,'a',1);"
      "INSERT INTO BillPrintChildType VALUES('C','n',1,1,'1','1',1);",
      "");
  Migrate();
  // The same single rows after the second run show it neither fails on tables left from the first
  // run nor adds them twice.
  Migrate();
  EXPECT_EQ(Rows("SELECT id FROM BatchBillPrintRecords"), "1|\n");
  EXPECT_EQ(Rows("SELECT Bill_Print_Child_Name FROM BillPrintChildType"), "C|\n");
}

// The old database's account is checked ahead, beside the new one's; still each database
// opens only when its own workgroup file accepts the password.
TEST_F(Migration, EachDatabaseOpensOnlyWithItsOwnAccount) {
  MakeDatabases("INSERT INTO BatchBillPrintRecords VALUES(1,'a',1);", "");
  // Each workgroup in turn gets another password for the migration's account, so exactly one
  // database refuses to open.
  for (const std::string* changed : {&paths_.oldWorkgroup, &paths_.newWorkgroup}) {
    db::SetWorkgroupUser(*changed, "harlow", "changed", 1000);
    EXPECT_THROW(Migrate(), db::DbError) << *changed;
    MakeWorkgroup(*changed);
    // A count of 0 shows that no row was copied before the failure.
    EXPECT_EQ(Rows("SELECT count(*) FROM BatchBillPrintRecords"), "0|\n") << *changed;
  }
  // Without the old workgroup file the side thread returns at once, and opening the old database
  // still fails.
  fs::remove(paths_.oldWorkgroup);
  EXPECT_THROW(Migrate(), db::DbError);
  MakeWorkgroup(paths_.oldWorkgroup);
  // With the file back the migration completes and copies the old row.
  Migrate();
  EXPECT_EQ(Rows("SELECT count(*) FROM BatchBillPrintRecords"), "1|\n");
}

TEST_F(Migration, SecretsComeFromSettingsAndNeverShowInErrors) {
  MakeDatabases("INSERT INTO Operators VALUES('admin','111',0);", "");
  WriteFile(dir_.path() + "updater.ini",
            "; site settings\n[Database]\nUser = harlow\nPassword=wrong#pw\n"
            "[Administrator]\nOldDefaultPassword=111\nNewDefaultPassword = 222\n");
  // The file's comment line and the blanks around "=" are skipped; the database password read from
  // it is wrong on purpose.
  MigrationSettings settings = LoadMigrationSettings(dir_.path() + "updater.ini");
  EXPECT_EQ(settings.adminNewPassword, "222");
  try {
    Migrate(settings);
    ADD_FAILURE() << "opened with a wrong password";
  } catch (const db::DbError& e) {
    // The error must not contain the password that was read from the file.
    EXPECT_EQ(std::string(e.what()).find("wrong#pw"), std::string::npos) << e.what();
  }
  // Only the database password goes back to its default; the administrator passwords still come
  // from the file, so the admin row is renewed from the file's old value to its new one.
  settings.databasePassword = MigrationSettings{}.databasePassword;
  Migrate(settings);
  EXPECT_EQ(Rows("SELECT * FROM Operators"), "admin|222|1|\n");

  // Saved with a byte-order mark (and Windows line ends), the first section still counts.
  WriteFile(dir_.path() + "bom.ini", "\xEF\xBB\xBF[Database]\r\nUser=clerk\r\nPassword=p w\r\n");
  // The byte-order mark is dropped from the first line and trimming removes each trailing "\r";
  // the blank inside the password is kept.
  MigrationSettings bom = LoadMigrationSettings(dir_.path() + "bom.ini");
  EXPECT_EQ(bom.databaseUser, "clerk");
  EXPECT_EQ(bom.databasePassword, "p w");

  // A file that is missing leaves every default.
  MigrationSettings defaults = LoadMigrationSettings(dir_.path() + "missing.ini");
  EXPECT_EQ(defaults.databaseUser, "harlow");
  EXPECT_EQ(defaults.adminOldPassword, "36184052");

  // With the new database lacking Operators the migration fails, and its error text must contain
  // none of the default secrets.
  MakeDatabase(paths_.newDatabase, "DROP TABLE Operators;");
  try {
    Migrate();
    ADD_FAILURE() << "fix-up ran without its table";
  } catch (const db::DbError& e) {
    for (const char* secret : {"517093", "36184052", "Tq7r#Hm2Lw9vE"}) {
      EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace ts::updater
