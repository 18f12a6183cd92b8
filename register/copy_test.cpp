// The administrator's command `zhangtai-register copy`, run as a program: a workstation's
// SQLite register moved onto an empty database of a real PostgreSQL server and back, every
// row kept with its key (records that point at the records they replace, the payee book with
// gaps in its keys), the desk carrying on on the server where the file left off; targets
// that are not new are refused untouched.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>

#include "register/cheque_books.h"
#include "register/operators.h"
#include "register/payees.h"
#include "register/pg_cluster.h"
#include "register/records.h"
#include "register/schema.h"
#include "register/test_support.h"

namespace zhangtai {
namespace {

struct ToolRun {
  int code = -1;
  QString out, err;
};

ToolRun Tool(const QStringList& args) {
  QProcess p;
  p.start(qEnvironmentVariable("TS_BINARY_DIR", ".") + "/bin/zhangtai-register", args);
  ToolRun r;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// Every row of every table of the desk's schema, as text, in key order.
QStringList Dump(Database& db) {
  QStringList out;
  for (const QString& table : RequiredTables()) {
    QSqlQuery q = db.Run("SELECT * FROM " + table + " ORDER BY 1");
    while (q.next()) {
      QStringList row;
      for (int i = 0; i < q.record().count(); ++i) {
        const QVariant v = q.value(i);
        row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
      }
      out << table + ": " + row.join(" | ");
    }
  }
  return out;
}

QString Uri(const ServerAddress& a) {
  return QStringLiteral("postgresql://desk@127.0.0.1:%1/%2").arg(a.port).arg(a.database);
}

BillRecord Bill(const char* payee, qint64 fen) {
  BillRecord r;
  r.billType = kSampleChequeType;
  r.payee = QString::fromUtf8(payee);
  r.amountFen = fen;
  r.billDate = "2026-03-01";
  r.operatorName = "li";
  r.printer = "PDF";
  r.areaValues = {{"payee", r.payee}, {"memo", QString::fromUtf8("引号'和\\反斜杠")}};
  return r;
}

// A workstation's register in use: operators, payees (one deleted), a cheque book with
// printed, spoiled, reprinted, void and unanswered numbers, a purpose.
void Fill(Database& db) {
  Operators(db, 1000).Add({"li", QString::fromUtf8("李会计"), kPermissionOperator, false},
                          "start-1");
  Payees payees(db);
  payees.Save(
      {0, QString::fromUtf8("北京电力公司"), "6222000011112222", QString::fromUtf8("北京分行")});
  const qint64 gone = payees.Save({0, QString::fromUtf8("临时"), "1", ""});
  payees.Save({0, QString::fromUtf8("上海浦东发展公司"), "9555123400001111", ""});
  payees.Remove(gone);
  Purposes(db).Add(QString::fromUtf8("房租"));
  ChequeBook b;
  b.name = QString::fromUtf8("工行一号");
  b.billType = kSampleChequeType;
  b.account = "110000";
  b.firstNumber = "00001998";
  b.count = 20;
  ChequeBooks books(db);
  books.Add(b);
  const BillRecord spoiled = books.ReserveNext(b.name, Bill("北京电力公司", 150000));
  books.Confirm(spoiled.id, false, "jammed");
  BillRecord again = Bill("北京电力公司", 150000);
  again.replaces = spoiled.id;
  books.Confirm(books.ReserveNext(b.name, again).id, true);
  books.VoidNext(b.name, QString::fromUtf8("撕坏"), "li");
  books.ReserveNext(b.name, Bill("上海浦东发展公司", 9900));  // not answered yet
}

TEST(RegisterCopy, FileToServerAndBackKeepsEveryRowAndTheDeskCarriesOn) {
  testing::App();
  QTemporaryDir dir;
  const QString file = dir.filePath("tessaro.mdb");
  QStringList original;
  {
    Database db = Database::OpenFile(file);
    Fill(db);
    original = Dump(db);
  }
  const ServerAddress server = testing::SharedCluster().NewDatabase("copy_target");
  const ToolRun up = Tool({"copy", file, Uri(server)});
  ASSERT_EQ(up.code, 0) << up.err.toStdString();
  EXPECT_TRUE(up.out.contains(QRegularExpression("BatchBillPrintRecords +4 +4\\n")))
      << up.out.toStdString();
  EXPECT_TRUE(up.out.contains(QRegularExpression("CompanyInf +2 +2\\n"))) << up.out.toStdString();
  QStringList onServer;
  {
    Database db = Database::OpenServer(server);
    onServer = Dump(db);
    EXPECT_EQ(onServer, original);
    // The desk goes on where the workstation stopped: the same password, the next number,
    // new keys after the copied ones, the unanswered bill still asked about.
    EXPECT_TRUE(Operators(db, 1000).SignInAs("li", "start-1").mustChangePassword);
    ChequeBooks books(db);
    ASSERT_EQ(books.Unresolved().size(), 1u);
    const BillRecord next = books.ReserveNext(QString::fromUtf8("工行一号"), Bill("甲", 1));
    EXPECT_EQ(next.number, "00002002");
    EXPECT_EQ(next.id, 5);
    EXPECT_EQ(Payees(db).Save({0, QString::fromUtf8("新单位"), "3", ""}), 4);
    onServer = Dump(db);
  }
  const QString back = dir.filePath("back.mdb");
  const ToolRun down = Tool({"copy", Uri(server), back});
  ASSERT_EQ(down.code, 0) << down.err.toStdString();
  Database copy = Database::OpenFile(back);
  EXPECT_EQ(Dump(copy), onServer);
}

TEST(RegisterCopy, TargetsThatAreNotNewAreRefusedUntouched) {
  testing::App();
  QTemporaryDir dir;
  const QString file = dir.filePath("tessaro.mdb");
  { Database db = Database::OpenFile(file); }
  const ServerAddress server = testing::SharedCluster().NewDatabase("copy_used");
  { Database db = Database::OpenServer(server); }
  const QString before =
      testing::SharedCluster().Psql(server.database, "SELECT COUNT(*) FROM Operators");
  const QString other = dir.filePath("other.mdb");
  testing::WriteBytes(other, "keep me");
  const struct {
    QStringList args;
    int code;
    const char* says;
  } cases[] = {
      {{"copy", file, Uri(server)}, 1, "is not empty"},
      {{"copy", file, other}, 1, "exists already"},
      {{"copy", dir.filePath("none.mdb"), dir.filePath("new.mdb")}, 1, "There is no register"},
      {{"copy", file, file}, 2, "the same register"},
      {{"copy", file, "postgresql://desk:secret@127.0.0.1/x"}, 1, "holds no password"},
      {{"copy", file, "postgresql://127.0.0.1"}, 1, "is not postgresql://"},
      {{"copy", file}, 2, "usage"},
  };
  for (const auto& c : cases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
  }
  EXPECT_EQ(testing::FileBytes(other), "keep me");
  EXPECT_FALSE(QFile::exists(dir.filePath("new.mdb")));
  EXPECT_EQ(testing::SharedCluster().Psql(server.database, "SELECT COUNT(*) FROM Operators"),
            before);
}

}  // namespace
}  // namespace zhangtai
