// The updater's migration carries the desk's own database into a release's fresh one:
// records, payees, purposes, operators (their hashed passwords), cheque books and the numbers
// taken from them all arrive, and the desk opens the result.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "register/cheque_books.h"
#include "register/database.h"
#include "register/installation.h"
#include "register/operators.h"
#include "register/payees.h"
#include "register/records.h"
#include "updater/upMigration.h"

namespace zhangtai {
namespace {

TEST(DeskDatabaseMigration, EverythingTheDeskRecordedIsCarriedIntoTheRelease) {
  QTemporaryDir dir;
  // Two installation folders share one temporary directory, and Prepare({}) runs on both before
  // either database is opened.
  const Installation old(dir.filePath("old")), release(dir.filePath("new"));
  old.Prepare({});
  release.Prepare({});
  {
    // The enclosing block closes this handle and every helper built on it before the migration
    // reads the file.
    Database db = Database::OpenFile(old.DatabasePath());
    Operators ops(db, 1000);
    ops.SetPassword("admin", "admin-pw1");
    ops.Add({"li", QString::fromUtf8("李会计"), kPermissionOperator, false}, "li-pass1");
    Payees(db).Save({0, QString::fromUtf8("上海电力公司"), "955800", QString::fromUtf8("工行")});
    Purposes(db).Add(QString::fromUtf8("房租"));
    ChequeBooks books(db);
    ChequeBook book;
    book.name = "A";
    book.billType = 1;
    book.account = "110";
    book.firstNumber = "00000100";
    book.count = 10;
    books.Add(book);
    BillRecord bill;
    bill.billType = 1;
    bill.payee = QString::fromUtf8("上海电力公司");
    bill.amountFen = 140950;
    bill.billDate = "2026-03-01";
    bill.areaValues = {{"payee", bill.payee}};
    // Reserving 00000100 and confirming it with true gives the printed record. VoidNext then voids
    // the following number, 00000101, so two numbers of the ten-number book are taken.
    const BillRecord r = books.Reserve("A", "00000100", bill);
    books.Confirm(r.id, true);
    books.VoidNext("A", "torn", "li");
  }
  { Database fresh = Database::OpenFile(release.DatabasePath()); }
  // Removed first so that the open below leaves a zero-length file even if one of that name
  // already exists.
  QFile::remove(dir.filePath("transfer.lw"));
  QFile(dir.filePath("transfer.lw")).open(QIODevice::WriteOnly);  // an empty database

  // The aggregate is filled by position: the release database and workgroup, then the old database
  // and workgroup, then the two transfer files.
  ts::updater::MigrationPaths paths{
      release.DatabasePath().toStdString(),      release.WorkgroupPath().toStdString(),
      old.DatabasePath().toStdString(),          old.WorkgroupPath().toStdString(),
      dir.filePath("transfer.lw").toStdString(), dir.filePath("transfer.mdb").toStdString()};
  // The release database is reopened only after this call returns.
  ts::updater::DatabaseMigration(paths, {}).MigrateDatabase();

  Database db = Database::OpenFile(release.DatabasePath());
  Operators ops(db, 1000);
  // The test expects admin's migrated password to sign in with no change required, and li's to
  // sign in with a change required.
  EXPECT_FALSE(ops.SignInAs("admin", "admin-pw1").mustChangePassword);
  EXPECT_TRUE(ops.SignInAs("li", "li-pass1").mustChangePassword);
  EXPECT_EQ(Payees(db).Search("shdl").size(), 1u);
  const auto purposes = Purposes(db).List();
  EXPECT_NE(std::find(purposes.begin(), purposes.end(), QString::fromUtf8("房租")), purposes.end());
  const auto book = ChequeBooks(db).Find("A");
  ASSERT_TRUE(book);
  // The two taken numbers, 00000100 printed and 00000101 voided, make 00000102 the next one.
  EXPECT_EQ(book->taken, 2);
  EXPECT_EQ(*book->NextNumber(), "00000102");
  const auto records = Records(db).Find({});
  // Index 0 is expected to hold the voided record and index 1 the printed one, with its amount in
  // fen and its area values intact.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].number, "00000100");
  EXPECT_EQ(records[1].status, RecordStatus::Printed);
  EXPECT_EQ(records[1].amountFen.value_or(0), 140950);
  EXPECT_EQ(records[1].areaValues.value("payee").toString(), QString::fromUtf8("上海电力公司"));
  EXPECT_EQ(records[0].status, RecordStatus::Void);
  // The next number continues the book where the old desk left it.
  ChequeBooks books(db);
  // An empty BillRecord is enough, because the check is only that 00000102 is accepted and
  // returned as the new record's number.
  EXPECT_EQ(books.Reserve("A", "00000102", BillRecord{}).number, "00000102");
}

}  // namespace
}  // namespace zhangtai
