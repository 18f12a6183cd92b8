// The desk's database on real SQLite files (and the same cases on a real PostgreSQL server,
// register/test_register.h): the tables the updater's migration carries, the operators'
// passwords (hashes, the default a migration writes in clear), the payee book's pinyin
// search, and damaged files refused without being touched.
#include <gtest/gtest.h>

#include <QSqlRecord>

#include "register/database.h"
#include "register/operators.h"
#include "register/password_hash.h"
#include "register/payees.h"
#include "register/pinyin.h"
#include "register/schema.h"
#include "register/test_register.h"
#include "register/test_support.h"

namespace zhangtai {
namespace {

using testing::FileBytes;
using testing::WriteBytes;

// Each test gets its own temporary directory, which QTemporaryDir removes with the fixture. Path
// and Open default to the same file name, so one test sees a single register unless it names
// another.
class RegisterTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::App(); }
  QString Path(const char* name = "tessaro.mdb") const { return dir_.filePath(name); }
  Database Open(const char* name = "tessaro.mdb") const {
    return testing::OpenTestRegister(dir_, name);
  }
  QTemporaryDir dir_;
};

// An empty column list checks only that the table exists. Names are compared without regard to
// case so that the same test holds on a server.
TEST_F(RegisterTest, NewDatabaseHasTheColumnsTheMigrationReadsAndWrites) {
  Database db = Open();
  EXPECT_EQ(db.SchemaVersion(), kSchemaVersion);
  // The tables and columns the updater's migration names.
  const std::map<QString, QStringList> expected = {
      {"BatchBillPrintRecords", {}},
      {"UsingType", {}},
      {"BillType", {}},
      {"CompanyType", {}},
      {"CompanyInf", {}},
      {"PLPrintTask", {}},
      {"PLTaskRecords", {}},
      {"Operators", {"Log_Name", "User_Password", "Permission"}},
      {"BillPrintType", {"Bill_Print_Type", "flag", "myTemplate", "liandongFlag", "IsVisble"}},
      {"BillPrintChildType",
       {"Bill_Print_Child_Name", "Bill_Number", "flag", "myTemplate", "liandongFlag", "IsVisble",
        "Bill_Print_Child_Content"}}};
  const QStringList tables = db.Connection().tables();
  for (const auto& [table, columns] : expected) {
    // A server folds unquoted names to lower case.
    ASSERT_TRUE(tables.contains(table, Qt::CaseInsensitive)) << table.toStdString();
    // A query that returns no rows still yields a record with every column's name.
    const QSqlRecord record = db.Run("SELECT * FROM " + table + " WHERE 1 = 0").record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
    for (const QString& c : columns) {
      EXPECT_TRUE(names.contains(c, Qt::CaseInsensitive))
          << table.toStdString() << "." << c.toStdString();
    }
  }
}

// The inner scope ends the first Database before the second opens, so the row must come back from
// storage.
TEST_F(RegisterTest, DatabaseIsReopenedWithItsRows) {
  {
    Database db = Open();
    Purposes(db).Add(QString::fromUtf8("房租"));
  }
  Database db = Open();
  const auto purposes = Purposes(db).List();
  EXPECT_NE(std::find(purposes.begin(), purposes.end(), QString::fromUtf8("房租")), purposes.end());
}

// Two hashes of the same password and iteration count differ, which shows a salt is mixed in.
TEST(PasswordHash, VerifiesOnlyTheSamePasswordAndNeverHoldsIt) {
  const std::string a = HashPassword("s3cret!", 1000), b = HashPassword("s3cret!", 1000);
  EXPECT_NE(a, b);  // salted
  EXPECT_TRUE(IsPasswordHash(a));
  EXPECT_EQ(a.find("s3cret"), std::string::npos);
  EXPECT_TRUE(VerifyPasswordHash(a, "s3cret!"));
  EXPECT_FALSE(VerifyPasswordHash(a, "s3cret"));
  EXPECT_FALSE(VerifyPasswordHash(a, ""));
  std::string tampered = a;
  // Flips the last character between '0' and '1', so the value always changes: a hash ending in
  // '7' becomes '…0', and one ending in '0' becomes '…1'.
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  EXPECT_FALSE(VerifyPasswordHash(tampered, "s3cret!"));
}

// Each bad value is built from a good hash. "pbkdf2-sha256" has 13 characters, so find('$', 14)
// skips its '$' and lands on the one after the iteration count. That lets a case replace only the
// count. "no salt" keeps just the last '$'-separated field behind an empty one.
TEST(PasswordHash, MalformedStoredValuesAreNotHashes) {
  const std::string good = HashPassword("x", 10);
  const struct {
    const char* name;
    std::string stored;
  } cases[] = {
      {"clear password", "517093"},
      {"empty", ""},
      {"no salt", "pbkdf2-sha256$10$$" + good.substr(good.rfind('$') + 1)},
      {"zero iterations", "pbkdf2-sha256$0" + good.substr(good.find('$', 14))},
      {"huge iterations", "pbkdf2-sha256$999999999" + good.substr(good.find('$', 14))},
      {"short hash", good.substr(0, good.size() - 2)},
      {"not hex", good.substr(0, good.size() - 1) + "g"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(IsPasswordHash(c.stored)) << c.name;
    EXPECT_FALSE(VerifyPasswordHash(c.stored, "x")) << c.name;
  }
}

// A five-character password is refused. After a real one is set, the default no longer signs in
// and no change is demanded.
TEST_F(RegisterTest, NewAdministratorMustReplaceTheDefaultPassword) {
  Database db = Open();
  Operators ops(db, 1000);
  EXPECT_THROW(ops.SignInAs(kAdministrator, "wrong!"), RegisterError);
  const SignIn s = ops.SignInAs(kAdministrator, kDefaultAdministratorPassword);
  EXPECT_TRUE(s.who.IsAdministrator());
  EXPECT_TRUE(s.mustChangePassword);
  EXPECT_THROW(ops.SetPassword(kAdministrator, "12345"), RegisterError);  // too short
  ops.SetPassword(kAdministrator, "n3w-pass");
  EXPECT_FALSE(ops.SignInAs(kAdministrator, "n3w-pass").mustChangePassword);
  EXPECT_THROW(ops.SignInAs(kAdministrator, kDefaultAdministratorPassword), RegisterError);
}

// The updater's migration renews an old administrator's password with a clear default; the
// desk takes it once and then keeps only a hash.
TEST_F(RegisterTest, ClearDefaultWrittenByTheMigrationIsAcceptedOnceAndReplaced) {
  Database db = Open();
  // Every operator first gets the same value and permission 0. The migration's own statement then
  // sets the default only where the login is admin and that value is stored.
  db.Run("UPDATE Operators SET User_Password = '36184052', Permission = 0");
  db.Run(
      "update Operators set Permission =1 , User_Password='517093' where Log_Name ='admin' and "
      "User_Password='36184052'");
  Operators ops(db, 1000);
  // Neither the value the migration replaced nor an empty password signs in. Only the default
  // does, and it demands a change.
  EXPECT_THROW(ops.SignInAs("admin", "36184052"), RegisterError);
  EXPECT_THROW(ops.SignInAs("admin", ""), RegisterError);
  const SignIn s = ops.SignInAs("admin", "517093");
  EXPECT_TRUE(s.mustChangePassword);
  EXPECT_TRUE(s.who.IsAdministrator());
  ops.SetPassword("admin", "chosen-1");
  QSqlQuery q = db.Run("SELECT User_Password FROM Operators WHERE Log_Name = 'admin'");
  ASSERT_TRUE(q.next());
  // After the change only a hash is stored, and the default is refused from then on.
  EXPECT_TRUE(IsPasswordHash(q.value(0).toString().toStdString()));
  EXPECT_THROW(ops.SignInAs("admin", "517093"), RegisterError);
  EXPECT_FALSE(ops.SignInAs("admin", "chosen-1").mustChangePassword);
}

TEST_F(RegisterTest, OperatorsAreAddedDisabledAndRefusedWithOneMessage) {
  Database db = Open();
  Operators ops(db, 1000);
  // The added operator's last field is false, and the first sign-in still demands a change of the
  // starting password.
  ops.Add({"li", QString::fromUtf8("李会计"), kPermissionOperator, false}, "start-1");
  // A second operator with the login "li" is refused, whatever its other fields.
  EXPECT_THROW(ops.Add({"li", "", kPermissionOperator, false}, "start-2"), RegisterError);
  EXPECT_TRUE(ops.SignInAs("li", "start-1").mustChangePassword);
  std::string unknown, wrong;
  try {
    ops.SignInAs("nobody", "start-1");
  } catch (const RegisterError& e) {
    unknown = e.what();
  }
  try {
    ops.SignInAs("li", "start-x");
  } catch (const RegisterError& e) {
    wrong = e.what();
  }
  EXPECT_FALSE(unknown.empty());
  // An unknown login and a wrong password must give the same text.
  EXPECT_EQ(unknown, wrong);  // the text does not tell which one was wrong
  ops.SetDisabled("li", true);
  EXPECT_THROW(ops.SignInAs("li", "start-1"), RegisterError);
}

TEST(Pinyin, InitialsOfChineseAndMixedNames) {
  testing::App();
  // ICU gives every character one reading (行 is read xing, also in 银行).
  EXPECT_EQ(PinyinInitials(QString::fromUtf8("北京电力公司")), "bjdlgs");
  EXPECT_EQ(PinyinInitials(QString::fromUtf8("招商局 深圳分公司")), "zsjszfgs");
  // A Latin word contributes its first letter, and a space separates words: "ABC 公司" gives "ags".
  EXPECT_EQ(PinyinInitials(QString::fromUtf8("ABC 公司")), "ags");
  EXPECT_EQ(PinyinInitials(""), "");
}

TEST_F(RegisterTest, PayeesAreFoundByNameAccountAndPinyinInitials) {
  Database db = Open();
  Payees payees(db);
  // The three payees have distinct names and accounts. The third account holds the LIKE wildcards
  // '_' and '%', which the later searches must treat as plain characters.
  payees.Save(
      {0, QString::fromUtf8("北京电力公司"), "6222000011112222", QString::fromUtf8("北京分行")});
  payees.Save({0, QString::fromUtf8("上海浦东发展公司"), "9555123400001111", ""});
  payees.Save({0, QString::fromUtf8("招商局"), "7000_100%", ""});
  // The same name with the same account is refused.
  EXPECT_THROW(payees.Save({0, QString::fromUtf8("北京电力公司"), "6222000011112222", ""}),
               RegisterError);
  const auto names = [&](const char* text) {
    QStringList out;
    for (const Payee& p : payees.Search(QString::fromUtf8(text))) out << p.name;
    return out.join(',').toStdString();
  };
  EXPECT_EQ(names("bjdl"), "北京电力公司");
  EXPECT_EQ(names("BJ"), "北京电力公司");
  EXPECT_EQ(names("浦东"), "上海浦东发展公司");
  // An account is matched anywhere in it: "1111" is in both the first and second accounts.
  EXPECT_EQ(names("1111"), "上海浦东发展公司,北京电力公司");
  EXPECT_EQ(names("0_1"), "招商局");  // '_' is no wildcard
  EXPECT_EQ(names("%"), "招商局");
  EXPECT_EQ(names("dl"), "");  // initials match from the start
  // An empty search returns all three payees.
  EXPECT_EQ(payees.Search("").size(), 3u);
}

TEST_F(RegisterTest, PayeesCarriedOverWithoutInitialsAreIndexed) {
  Database db = Open();
  // A row inserted directly, as a migration carries it, has no initials yet, so "gsj" finds
  // nothing until FillMissingInitials indexes it. The call returns 1 for that single row.
  db.Run("INSERT INTO CompanyInf (Company_Name, Account_No) VALUES (?, '1')",
         {QString::fromUtf8("工商局")});
  Payees payees(db);
  EXPECT_TRUE(payees.Search("gsj").empty());
  EXPECT_EQ(payees.FillMissingInitials(), 1);
  EXPECT_EQ(payees.Search("gsj").size(), 1u);
}

// A file that is not a sound database of this program is refused with a sentence naming it,
// and not a byte of it changes.
TEST_F(RegisterTest, DamagedDatabaseIsRefusedAndLeftAsItWas) {
  // Damaged files are an SQLite matter, so this test is skipped on a server.
  if (testing::OnServer()) GTEST_SKIP() << "files only; the server's cases are in server_test";
  {
    Database db = Database::OpenFile(Path("good.mdb"));
    Transaction t(db);
    // 400 rows, each a label repeated 20 times, make the file larger than 8192 bytes, so both the
    // half file and the overwritten middle cut into real data.
    for (int i = 0; i < 400; ++i) {
      db.Run("INSERT INTO UsingType (Using_Name) VALUES (?)",
             {QStringLiteral("p%1 ").arg(i).repeated(20)});
    }
    t.Commit();
  }
  const QByteArray good = FileBytes(Path("good.mdb"));
  ASSERT_GT(good.size(), 8192);
  QByteArray middle = good;
  // Overwrites bytes 4096 to 8191 with one fixed byte and leaves the rest of the good file as it
  // was.
  for (int i = 4096; i < 8192; ++i) middle[i] = char(0x5A);
  {
    Database db = Database::OpenFile(Path("newer.mdb"));
    // One above kSchemaVersion, which PrepareSchema refuses as made by a newer release.
    db.Run("UPDATE Desk_Schema SET Version = ?", {kSchemaVersion + 1});
  }
  const struct {
    const char* name;
    QByteArray bytes;  // empty: keep the file as made above
    const char* reason;
  } cases[] = {
      {"empty.mdb", QByteArray(), "empty"},
      {"text.mdb", "this is not a database\n", "not a database"},
      {"cut.mdb", good.left(good.size() / 2), "damaged"},
      {"middle.mdb", middle, "damaged"},
      {"foreign.mdb", QByteArray(), "not a database of this program"},
      {"newer.mdb", QByteArray(), "newer release"},
  };
  {
    // A valid SQLite file holding only an unrelated table.
    QSqlDatabase foreign = QSqlDatabase::addDatabase("QSQLITE", "foreign");
    foreign.setDatabaseName(Path("foreign.mdb"));
    ASSERT_TRUE(foreign.open());
    QSqlQuery(foreign).exec("CREATE TABLE t (a)");
    foreign.close();
  }
  QSqlDatabase::removeDatabase("foreign");
  for (const auto& c : cases) {
    const QString path = Path(c.name);
    // An empty byte array otherwise means "keep the file as made", so empty.mdb is written
    // explicitly with zero bytes. foreign.mdb and newer.mdb keep their contents.
    if (!c.bytes.isEmpty() || QString(c.name) == "empty.mdb") WriteBytes(path, c.bytes);
    const QByteArray before = FileBytes(path);
    try {
      Database::OpenFile(path);
      ADD_FAILURE() << c.name << " was opened";
    } catch (const RegisterError& e) {
      // The message must name both the file's path and the expected reason.
      EXPECT_NE(e.Text().indexOf(path), -1) << c.name << ": " << e.what();
      EXPECT_NE(e.Text().indexOf(c.reason), -1) << c.name << ": " << e.what();
    }
    // Compared with the bytes read before the open, so a refused open must leave the file exactly
    // as it was.
    EXPECT_EQ(FileBytes(path), before) << c.name;
  }
}

}  // namespace
}  // namespace zhangtai
