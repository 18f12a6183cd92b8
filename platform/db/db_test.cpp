/*
 * Tests the database layer against real SQLite files in a temporary directory made fresh for each
 * test. The DbTest fixture writes a workgroup file holding one account, plus two databases, before
 * every test and deletes the directory afterwards. Connection strings are produced with
 * BuildConnectionString, so the tests also exercise quoting of paths. The tests cover parsing
 * connection strings, checking accounts and the hashes stored for them, remembering verified
 * accounts, bound parameters, listing tables, recognising and running cross-file statements, and
 * converting field values.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "platform/db/db.h"
#include "platform/db/jet.h"
#include "platform/db/workgroup.h"

namespace ts::db {
namespace {

namespace fs = std::filesystem;

// The account that SetUp writes into key.mdw; ConnectionStringFor uses it and its password by
// default.
const char kUser[] = "harlow";
const char kPassword[] = "Tq7r#Hm2Lw9vE";

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name joins the process id and the test name, so concurrent test runs and
    // separate tests never share files. remove_all clears anything left by an earlier run.
    dir_ = fs::temp_directory_path() /
           ("db_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // 1000 is the iteration count given to the hash of this account.
    SetWorkgroupUser(Path("key.mdw"), kUser, kPassword, 1000);
    MakeDatabase("a.db",
                 "CREATE TABLE T(id INTEGER, name TEXT);"
                 "INSERT INTO T VALUES(1,'one'),(2,'two');");
    // An empty database that serves as the transfer file of the cross-file tests; it has to exist,
    // because cross-file statements never create one.
    MakeDatabase("xfer.db", "");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  void MakeDatabase(const std::string& name, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path(name).c_str(), &db), SQLITE_OK);
    // Setting user_version writes to the file, so even a call with empty `sql` leaves a database
    // file on disk.
    ASSERT_EQ(sqlite3_exec(db, ("PRAGMA user_version=1;" + sql).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }

  std::string ConnectionStringFor(const std::string& db, const std::string& user = kUser,
                                  const std::string& password = kPassword) {
    // The provider is left empty because BuildConnectionString always writes the Jet provider
    // itself.
    return BuildConnectionString({"", Path(db), user, password, Path("key.mdw")});
  }

  int64_t Count(Connection& c, const std::string& sql) {
    Recordset rs;
    rs.Open(c, sql);
    // Queries passed here must name their count column n. count(*) is never null, so dereferencing
    // the optional is sound for such queries.
    return *rs.FieldByName("n").AsInteger("n");
  }

  fs::path dir_;
};

TEST(ConnectionString, ReadsTheJetFormWithItsSpacesAndQuotes) {
  auto s = ParseConnectionString(
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x/data/tessaro.mdb;User ID=harlow;"
      "Password=Tq7r#Hm2Lw9vE;Jet OLEDB:System database=/x/data/ticketkey.mdw; "
      "Persist Security Info=False");
  EXPECT_EQ(s.provider, "Microsoft.Jet.OLEDB.4.0");
  EXPECT_EQ(s.dataSource, "/x/data/tessaro.mdb");
  EXPECT_EQ(s.userId, "harlow");
  EXPECT_EQ(s.password, "Tq7r#Hm2Lw9vE");
  EXPECT_EQ(s.systemDatabase, "/x/data/ticketkey.mdw");

  // Keys match in any case and with blanks around them. A doubled " inside quotes is one ", a
  // quoted value keeps its ';', single quotes work too, and a trailing ';' is accepted.
  auto quoted = ParseConnectionString("password=\"a;b\"\"c\" ; DATA SOURCE = 'p q' ;");
  EXPECT_EQ(quoted.password, "a;b\"c");
  EXPECT_EQ(quoted.dataSource, "p q");

  // Values with ';', quotes and outer blanks survive a round trip: building quotes them and
  // parsing restores them byte for byte.
  ConnectionSettings odd{"", "/a;b/c.db", "u'1", " p;\"w ", "/w.mdw"};
  auto back = ParseConnectionString(BuildConnectionString(odd));
  EXPECT_EQ(back.dataSource, odd.dataSource);
  EXPECT_EQ(back.userId, odd.userId);
  EXPECT_EQ(back.password, odd.password);

  // An unterminated quote and a part without '=' are both refused.
  EXPECT_THROW(ParseConnectionString("Password=\"secret"), DbError);
  EXPECT_THROW(ParseConnectionString("Provider;Password=x"), DbError);
}

TEST_F(DbTest, OpensOnlyWithTheWorkgroupAccount) {
  Connection good;
  good.ConnectionString = ConnectionStringFor("a.db", "HARLOW");  // names ignore case
  ASSERT_NO_THROW(good.Open());
  EXPECT_EQ(Count(good, "SELECT count(*) AS n FROM T"), 2);

  // Each case must fail to open, leave the connection closed, and keep the password out of the
  // error text. The wrong-password case differs only in the case of its first letter, so both
  // spellings are searched for.
  struct Case {
    const char* what;
    std::string cs;
  } cases[] = {
      {"wrong password", ConnectionStringFor("a.db", kUser, "tq7r#Hm2Lw9vE")},
      {"wrong user", ConnectionStringFor("a.db", "admin", kPassword)},
      {"missing workgroup",
       BuildConnectionString({"", Path("a.db"), kUser, kPassword, Path("none.mdw")})},
      {"missing database", ConnectionStringFor("none.db")},
      {"no workgroup but a password",
       BuildConnectionString({"", Path("a.db"), kUser, kPassword, ""})},
      {"other provider", "Provider=SQLOLEDB;Data Source=" + Path("a.db")},
  };
  for (const auto& c : cases) {
    Connection conn;
    conn.ConnectionString = c.cs;
    try {
      conn.Open();
      ADD_FAILURE() << c.what << " opened";
    } catch (const DbError& e) {
      EXPECT_EQ(std::string(e.what()).find("Tq7r"), std::string::npos) << c.what;
      EXPECT_EQ(std::string(e.what()).find("tq7r"), std::string::npos) << c.what;
    }
    EXPECT_FALSE(conn.Connected()) << c.what;
  }
  EXPECT_FALSE(fs::exists(Path("none.db")));  // a missing database is never created
}

TEST_F(DbTest, WorkgroupStoresNoPasswordInClear) {
  // The raw bytes of the workgroup file must not contain the password. Checking against an
  // ordinary database throws instead of answering false.
  std::ifstream in(Path("key.mdw"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.find(kPassword), std::string::npos);
  EXPECT_TRUE(CheckWorkgroupUser(Path("key.mdw"), kUser, kPassword));
  EXPECT_FALSE(CheckWorkgroupUser(Path("key.mdw"), kUser, ""));
  EXPECT_THROW(CheckWorkgroupUser(Path("a.db"), kUser, kPassword), DbError);  // not a workgroup
}

// Stored hashes are standard PBKDF2-HMAC-SHA256, so files written before and after agree:
// short, block-long and longer-than-a-block passwords, one round and many.
TEST_F(DbTest, StoredHashesAreStandardPbkdf2) {
  const std::string key = Path("std.mdw");
  // The passwords cover empty, exactly 64 bytes (one SHA-256 block), 65 bytes, and multibyte UTF-8
  // text longer than a block. Each is tried at 1, 2 and 1000 iterations under a new user name.
  const std::string passwords[] = {"", "Tq7r#Hm2Lw9vE", std::string(64, 'a'), std::string(65, 'b'),
                                   "密码 " + std::string(150, 'x')};
  int n = 0;
  for (const auto& password : passwords) {
    for (int iterations : {1, 2, 1000}) {
      const std::string user = "u" + std::to_string(n++);
      SetWorkgroupUser(key, user, password, iterations);
      sqlite3* db = nullptr;
      sqlite3_stmt* stmt = nullptr;
      ASSERT_EQ(sqlite3_open(key.c_str(), &db), SQLITE_OK);
      // Reads the stored salt, iteration count and hash straight from the users table, then
      // recomputes the hash with OpenSSL using the same salt and count.
      ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT salt, iterations, hash FROM users WHERE name=?", -1,
                                   &stmt, nullptr),
                SQLITE_OK);
      sqlite3_bind_text(stmt, 1, user.c_str(), -1, SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
      std::string salt(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                       sqlite3_column_bytes(stmt, 0));
      std::string stored(static_cast<const char*>(sqlite3_column_blob(stmt, 2)),
                         sqlite3_column_bytes(stmt, 2));
      EXPECT_EQ(sqlite3_column_int(stmt, 1), iterations);
      sqlite3_finalize(stmt);
      sqlite3_close(db);
      unsigned char expected[32];
      ASSERT_EQ(
          PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                            reinterpret_cast<const unsigned char*>(salt.data()),
                            static_cast<int>(salt.size()), iterations, EVP_sha256(), 32, expected),
          1);
      EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(expected), 32))
          << password.size() << " " << iterations;
      // Clears remembered verifications, so the next check is computed from the stored record
      // instead of being answered from memory.
      ForgetVerifiedWorkgroupUsers();
      EXPECT_TRUE(CheckWorkgroupUser(key, user, password));
      EXPECT_FALSE(CheckWorkgroupUser(key, user, password + "x"));
    }
  }
}

// Accounts written by another tool with the same derivation are accepted: the stored hashes
// were computed outside this code (Python's hashlib.pbkdf2_hmac, SHA-256, 32 bytes) for the
// salt 00 01 .. 0f.
TEST_F(DbTest, AcceptsHashesMadeByAnIndependentPbkdf2) {
  const std::string key = Path("known.mdw");
  // Writing a throwaway account creates the file and its users table. The raw inserts then follow
  // that table's column order: name, salt, iterations, hash.
  SetWorkgroupUser(key, "placeholder", "x", 1);  // makes the file with its table
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(key.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db,
                   "INSERT INTO users VALUES('harlow', X'000102030405060708090a0b0c0d0e0f', "
                   "1000, X'cb81382fe6abee15dabe8c1bbbc254f71f7c5d8c856265ac346db22d934c6e92');"
                   "INSERT INTO users VALUES('long', X'000102030405060708090a0b0c0d0e0f', "
                   "3, X'811fd58f9e7236ddac099dcb38c28f013493f4997d01bd9c9377d1a3828da57b');",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  // Clears remembered verifications so both checks below compute from the inserted records.
  ForgetVerifiedWorkgroupUsers();
  EXPECT_TRUE(CheckWorkgroupUser(key, "harlow", "Tq7r#Hm2Lw9vE"));
  // One trailing blank is enough to fail: passwords are compared exactly.
  EXPECT_FALSE(CheckWorkgroupUser(key, "harlow", "Tq7r#Hm2Lw9vE "));
  // A password longer than the hash's block (76 bytes, UTF-8).
  EXPECT_TRUE(CheckWorkgroupUser(key, "long", "密码" + std::string(70, 'x')));
  EXPECT_FALSE(CheckWorkgroupUser(key, "long", "密码" + std::string(69, 'x')));
}

// A verified account is remembered, but only for the password and the stored record it was
// verified with: every change of either is checked in full again.
TEST_F(DbTest, ARememberedAccountAcceptsOnlyTheSamePasswordAndRecord) {
  // Starts with nothing remembered, so the first check below is a full one.
  ForgetVerifiedWorkgroupUsers();
  const std::string key = Path("key.mdw"), copy = Path("copy.mdw");
  ASSERT_TRUE(CheckWorkgroupUser(key, kUser, kPassword));
  // The user name matches in any case, while a password that differs only in the case of one
  // letter fails.
  EXPECT_TRUE(CheckWorkgroupUser(key, "Harlow", kPassword));
  EXPECT_FALSE(CheckWorkgroupUser(key, kUser, "Tq7r#Hm2Lw9ve"));
  EXPECT_FALSE(CheckWorkgroupUser(key, kUser, std::string(kPassword) + " "));
  EXPECT_FALSE(CheckWorkgroupUser(key, "admin", kPassword));

  fs::copy_file(key, copy);  // the same record in another file
  // The copied file holds the same record, so the remembered success applies to it; an empty
  // password still fails there.
  EXPECT_TRUE(CheckWorkgroupUser(copy, kUser, kPassword));
  EXPECT_FALSE(CheckWorkgroupUser(copy, kUser, ""));

  // The stored hash replaced (salt and iterations kept): the remembered check no longer fits.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE users SET hash=zeroblob(32)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // The record under the same user now differs, so the check is made in full and the password no
  // longer matches the zeroed hash.
  EXPECT_FALSE(CheckWorkgroupUser(copy, kUser, kPassword));

  // A changed password: the old one fails, the new one works; and the other way back.
  SetWorkgroupUser(key, kUser, "n3w-secret", 1000);
  EXPECT_FALSE(CheckWorkgroupUser(key, kUser, kPassword));
  EXPECT_TRUE(CheckWorkgroupUser(key, kUser, "n3w-secret"));
  SetWorkgroupUser(key, kUser, kPassword, 1000);
  EXPECT_FALSE(CheckWorkgroupUser(key, kUser, "n3w-secret"));
  EXPECT_TRUE(CheckWorkgroupUser(key, kUser, kPassword));

  fs::remove(key);  // a vanished file is an error, not a remembered success
  Connection c;
  c.ConnectionString = ConnectionStringFor("a.db");
  // Open goes through the account check, which must read the removed file again and fail rather
  // than reuse the remembered result.
  EXPECT_THROW(c.Open(), DbError);
}

TEST_F(DbTest, BoundValuesAreCarriedLiterallyAndOneCallRunsOneStatement) {
  Connection c;
  c.ConnectionString = ConnectionStringFor("a.db");
  c.Open();
  // A text value that would end the statement if pasted into the SQL; bound as a parameter, it
  // must be stored verbatim, with exactly one row changed.
  std::vector<Value> params{std::string("O'Brien'); DROP TABLE T; --"), int64_t{1}};
  EXPECT_EQ(c.Execute("update T set name=? where id=?", params), 1);
  Recordset rs;
  rs.Open(c, "SELECT name, id FROM T where id=1");
  EXPECT_EQ(rs.FieldByName("NAME").AsString(), "O'Brien'); DROP TABLE T; --");
  rs.Close();
  // Two statements in one call are refused as a whole, so neither delete runs and both rows
  // remain.
  EXPECT_THROW(c.Execute("delete from T; delete from T"), DbError);
  EXPECT_EQ(Count(c, "SELECT count(*) AS n FROM T"), 2);
  // One '?' with no value given is refused before the statement runs.
  EXPECT_THROW(c.Execute("update T set name=?"), DbError);  // parameter count checked
}

TEST_F(DbTest, TableListLeavesOutSystemTables) {
  // AUTOINCREMENT makes SQLite add its own sequence table, which the list must leave out; the
  // expected order is creation order, not alphabetical.
  MakeDatabase("b.db",
               "CREATE TABLE Zeta(x); CREATE TABLE Alpha(y INTEGER PRIMARY KEY "
               "AUTOINCREMENT); INSERT INTO Alpha(y) VALUES(NULL);");
  Connection c;
  c.ConnectionString = ConnectionStringFor("b.db");
  c.Open();
  EXPECT_EQ(c.GetTableNames(), (std::vector<std::string>{"Zeta", "Alpha"}));
}

TEST(JetStatements, RecognisesTheTwoCrossFileFormsOnly) {
  struct Case {
    const char* in;
    const char* path;  // nullptr: not recognised
    const char* sql;
  } cases[] = {
      {"SELECT * into T in \"/p/x.mdb\" FROM T", "/p/x.mdb",
       "CREATE TABLE jet_in.\"T\" AS SELECT * FROM main.\"T\""},
      {"SELECT * into C in \"/p q\" FROM C where Bill_Print_Child_Content=1 ", "/p q",
       "CREATE TABLE jet_in.\"C\" AS SELECT * FROM main.\"C\" where Bill_Print_Child_Content=1 "},
      {"insert  into T select * from T in \"/p/x.mdb\"", "/p/x.mdb", "append T from T"},
      {"  INSERT INTO a_1 SELECT  *  FROM b in \"f\"  ", "f", "append a_1 from b"},
      {"SELECT *  FROM T where IsVisble='2' ", nullptr, nullptr},
      {"insert into T select * from T", nullptr, nullptr},
      {"insert into T select * from T in \"\"", nullptr, nullptr},
      {"insert into T select * from T in \"f\" where 1", nullptr, nullptr},
      {"insert into \"T\" select * from T in \"f\"", nullptr, nullptr},
      {"SELECT * into 1T in \"f\" FROM T", nullptr, nullptr},
      {"SELECT * into T in \"f\" FROM T;drop", nullptr, nullptr},
      {"selectx * into T in \"f\" FROM T", nullptr, nullptr},
  };
  // A null path marks text that must not be recognised; otherwise the test checks the path and,
  // for copies, the SQL, or for appends, the target and source tables.
  for (const auto& c : cases) {
    auto mapped = MapJetStatement(c.in);
    if (!c.path) {
      EXPECT_FALSE(mapped) << c.in;
      continue;
    }
    ASSERT_TRUE(mapped) << c.in;
    EXPECT_EQ(mapped->path, c.path);
    if (mapped->appendTo.empty())
      EXPECT_EQ(mapped->sql, c.sql);
    else
      EXPECT_EQ("append " + mapped->appendTo + " from " + mapped->appendFrom, c.sql);
  }
  // A whole-table copy also comes in two steps; a copy with a tail does not.
  auto whole = MapJetStatement("SELECT * into T in \"f\" FROM S  ");
  ASSERT_TRUE(whole);
  // LIMIT 0 makes the create step build the table without rows; the fill step then copies every
  // row.
  EXPECT_EQ(whole->create, "CREATE TABLE jet_in.\"T\" AS SELECT * FROM main.\"S\" LIMIT 0");
  EXPECT_EQ(whole->fill, "INSERT INTO jet_in.\"T\" SELECT * FROM main.\"S\"");
  auto part = MapJetStatement("SELECT * into T in \"f\" FROM S where x=1");
  ASSERT_TRUE(part);
  // A copy with a where clause is kept as one statement, with both step fields left empty.
  EXPECT_TRUE(part->create.empty() && part->fill.empty());
  EXPECT_TRUE(MapJetStatement("insert into T select * from T in \"f\"")->create.empty());
}

// The two-step copy of a whole table gives the table the one-step form would: the same
// declared columns and the same values, whatever the column types and constraints.
TEST_F(DbTest, AWholeTableCopyMatchesTheOneStepForm) {
  // A source table with assorted types, a collation, constraints, an index, a quoted apostrophe,
  // non-ASCII text and blobs, so that any difference between the two copies shows in the dump.
  MakeDatabase("src.db",
               "CREATE TABLE S(k INTEGER PRIMARY KEY, n NUMERIC, t TEXT COLLATE NOCASE NOT NULL "
               "DEFAULT 'x', b BLOB, u, r REAL CHECK(r > 0), UNIQUE(t));"
               "CREATE INDEX s_n ON S(n);"
               "INSERT INTO S VALUES(5,'12',' O''Brien',x'00ff',NULL,1.5),"
               "(9,3.25,'收款人',NULL,'7',2),(20,NULL,'b',x'',4,0.5);");
  MakeDatabase("two.db", "");
  MakeDatabase("one.db", "");
  Connection c;
  c.ConnectionString = ConnectionStringFor("src.db");
  c.Open();
  // Scratch mode is turned on for the two-step copy; the expected 3 is the count of rows the fill
  // step inserts.
  c.ScratchAttachments = true;
  EXPECT_EQ(c.Execute("SELECT * into S in \"" + Path("two.db") + "\" FROM S"), 3);
  const std::string rows = "SELECT quote(k), quote(n), quote(t), quote(b), quote(u), quote(r) ";
  // Attaches the file, dumps the schema SQL and then every row through quote(), so a stored type
  // shows as well as its value (text '12' differs from the number 12), and detaches the file
  // again.
  auto dump = [&](const std::string& file) {
    std::string out;
    Value path = Path(file);
    c.Execute("ATTACH DATABASE ? AS other", {&path, 1});
    Recordset rs;
    for (rs.Open(c, "SELECT sql FROM other.sqlite_master"); !rs.Eof(); rs.MoveNext()) {
      out += rs.FieldByName("sql").AsString() + "\n";
    }
    for (rs.Open(c, rows + "FROM other.S"); !rs.Eof(); rs.MoveNext()) {
      for (const char* column :
           {"quote(k)", "quote(n)", "quote(t)", "quote(b)", "quote(u)", "quote(r)"}) {
        out += rs.FieldByName(column).AsString() + "|";
      }
      out += "\n";
    }
    rs.Close();
    c.Execute("DETACH DATABASE other");
    return out;
  };
  std::string twoStep = dump("two.db");
  Value one = Path("one.db");
  c.Execute("ATTACH DATABASE ? AS other", {&one, 1});
  // The one-step form, run by hand into a second file for comparison.
  c.Execute("CREATE TABLE other.S AS SELECT * FROM main.S");
  c.Execute("DETACH DATABASE other");
  EXPECT_EQ(twoStep, dump("one.db"));
  EXPECT_NE(twoStep.find("'收款人'"), std::string::npos) << twoStep;
  EXPECT_NE(twoStep.find("X'00FF'"), std::string::npos) << twoStep;
}

TEST_F(DbTest, CrossFileStatementsCopyThroughTheTransferFile) {
  MakeDatabase("b.db", "CREATE TABLE T(id INTEGER, name TEXT);");
  Connection from, to;
  from.ConnectionString = ConnectionStringFor("a.db");
  to.ConnectionString = ConnectionStringFor("b.db");
  from.Open();
  to.Open();
  const std::string xfer = Path("xfer.db");
  // Copies only the row with id 2 into the transfer file from one connection, then appends it into
  // b.db from another.
  from.Execute("SELECT * into T in \"" + xfer + "\" FROM T where id=2");
  to.Execute("insert  into T select * from T in \"" + xfer + "\"");
  EXPECT_EQ(Count(to, "SELECT count(*) AS n FROM T WHERE id=2 AND name='two'"), 1);
  EXPECT_EQ(Count(to, "SELECT count(*) AS n FROM T"), 1);
  // The transfer table exists now, so a second copy is refused as the format demands;
  // and the connection is usable afterwards (the file was detached).
  EXPECT_THROW(from.Execute("SELECT * into T in \"" + xfer + "\" FROM T"), DbError);
  // This query on the same connection succeeds only if the failed copy detached the transfer file.
  EXPECT_EQ(Count(from, "SELECT count(*) AS n FROM T"), 2);
  // A missing transfer file is an error and is not created.
  EXPECT_THROW(to.Execute("insert into T select * from T in \"" + Path("gone.db") + "\""), DbError);
  EXPECT_FALSE(fs::exists(Path("gone.db")));
}

// The append matches columns by name: order, letter case and names that need quoting do not
// matter; a column only the target has takes its default; one only the source has stays behind.
TEST_F(DbTest, TheCrossFileAppendCarriesColumnsByName) {
  // The target lists its columns in another order and case, includes a name with an inner quote
  // and a keyword name, and has an extra column with a default. The source has a column the target
  // lacks.
  MakeDatabase("c.db",
               "CREATE TABLE T(\"we\"\"ird\" TEXT, NAME TEXT, extra TEXT DEFAULT 'd', "
               "\"select\" INTEGER, ID INTEGER);");
  MakeDatabase("xfer.db",
               "CREATE TABLE T(id INTEGER, gone TEXT, \"Select\" INTEGER, name TEXT, "
               "\"WE\"\"IRD\" TEXT);"
               "INSERT INTO T VALUES(1,'lost',10,'one','q\"1'),(2,NULL,20,'two',NULL);");
  Connection to;
  to.ConnectionString = ConnectionStringFor("c.db");
  to.Open();
  EXPECT_EQ(to.Execute("insert  into T select * from T in \"" + Path("xfer.db") + "\""), 2);
  Recordset rs;
  rs.Open(to, "SELECT * FROM T ORDER BY ID");
  std::string rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    for (const char* column : {"we\"ird", "NAME", "extra", "select", "ID"}) {
      rows += rs.FieldByName(column).AsString() + "|";
    }
    rows += "\n";
  }
  // extra takes its default 'd', the source-only column is dropped, and the NULL in the quoted
  // column reads as "" through AsString.
  EXPECT_EQ(rows, "q\"1|one|d|10|1|\n|two|d|20|2|\n");

  // Tables that share no column are refused, and nothing is appended.
  MakeDatabase("xfer.db", "CREATE TABLE U(other INTEGER); INSERT INTO U VALUES(1);");
  EXPECT_THROW(to.Execute("insert into T select * from U in \"" + Path("xfer.db") + "\""), DbError);
  // A source table missing from the transfer file is refused, since its column list comes back
  // empty.
  EXPECT_THROW(to.Execute("insert into T select * from Missing in \"" + Path("xfer.db") + "\""),
               DbError);
  // Neither refused append added rows; the two earlier rows remain.
  EXPECT_EQ(Count(to, "SELECT count(*) AS n FROM T"), 2);
}

// Integers, whole reals and decimal text with blanks read as integers, null reads as nothing, and
// text that is not a whole number, empty text or a fraction throws.
TEST(Fields, IntegerReadingAcceptsOnlyWholeNumbers) {
  EXPECT_EQ(Field(int64_t{7}).AsInteger("c"), 7);
  EXPECT_EQ(Field(std::string(" -12 ")).AsInteger("c"), -12);
  EXPECT_EQ(Field(3.0).AsInteger("c"), 3);
  EXPECT_EQ(Field(Value{}).AsInteger("c"), std::nullopt);
  EXPECT_THROW(Field(std::string("1x")).AsInteger("c"), DbError);
  EXPECT_THROW(Field(std::string("")).AsInteger("c"), DbError);
  EXPECT_THROW(Field(2.5).AsInteger("c"), DbError);
  EXPECT_EQ(Field(Value{}).AsString(), "");
  EXPECT_EQ(Field(int64_t{-4}).AsString(), "-4");
}

}  // namespace
}  // namespace ts::db
