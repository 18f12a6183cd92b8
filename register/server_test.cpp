// The register on a real PostgreSQL server (a private cluster on 127.0.0.1, register/
// pg_cluster.h): where sysconfig.ini names it and how the password is found, databases the
// desk must not touch, several desks (processes) making or upgrading the schema at once, and
// several desks taking numbers from one cheque book at once, also while the server stops.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTextStream>
#include <QThread>
#include <functional>

#include "register/cheque_books.h"
#include "register/installation.h"
#include "register/operators.h"
#include "register/payees.h"
#include "register/pg_cluster.h"
#include "register/records.h"
#include "register/schema.h"
#include "register/server_address.h"
#include "register/test_support.h"
#include "tests/end_with_test.h"

namespace zhangtai {
namespace {

using testing::SharedCluster;

QString Text(const QString& path) { return QString::fromUtf8(testing::FileBytes(path)); }

// Runs `body` in `n` forked processes at once (released together through a pipe) and
// returns their exit codes. Each child ends with the test and never runs the test's exit
// handlers.
std::vector<int> InProcesses(int n, const std::function<int(int index)>& body) {
  int go[2];
  if (::pipe(go) != 0) return {};
  const pid_t test = ::getpid();
  std::vector<pid_t> pids;
  for (int i = 0; i < n; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::ts::testing::EndWithTest(test);
      ::close(go[1]);
      char c;
      if (::read(go[0], &c, 1) != 0) ::_exit(90);  // released when the pipe closes
      int code = 91;
      try {
        code = body(i);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "process %d: %s\n", i, e.what());
      }
      ::_exit(code);
    }
    pids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  std::vector<int> codes;
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  return codes;
}

class ServerRegister : public ::testing::Test {
 protected:
  void SetUp() override { testing::App(); }
  // A new database on the server named after the test.
  ServerAddress NewDatabase(const char* suffix = "") {
    const QString name =
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
            .toLower() +
        QString::fromLatin1(suffix);
    return SharedCluster().NewDatabase(name.left(60));
  }
  QString Psql(const ServerAddress& a, const QString& sql) {
    return SharedCluster().Psql(a.database, sql);
  }
  QTemporaryDir dir_;
};

TEST_F(ServerRegister, SettingsNameTheServerAndNeverHoldAPassword) {
  QString ini = dir_.filePath("sysconfig.ini");
  EXPECT_FALSE(ReadServerAddress(ini));  // no file: the installation's own database
  int n = 0;
  const struct {
    const char* text;
    const char* refusal;  // nullptr: read; "": the SQLite file
  } cases[] = {
      {"[user]\nprinter=PDF\n", ""},
      {"[Register]\nDriver=SQLite\n", ""},
      {"[Register]\ndriver=postgresql\nservice=finance\n", nullptr},
      {"[Register]\nDriver=PostgreSQL\nHost=127.0.0.1\nPort=5432\nDatabase=reg\nUser=a\n", nullptr},
      {"[Register]\nDriver=PostgreSQL\nDatabase=reg\nPassword=secret\n", "password in clear"},
      {"[Register]\nPASSWORD=\nDatabase=reg\n", "password in clear"},
      {"[Register]\nDriver=Oracle\nDatabase=reg\n", "\"oracle\" is not known"},
      {"[Register]\nDriver=PostgreSQL\nDatabase=reg\nPort=99999\n", "port \"99999\""},
      {"[Register]\nDriver=PostgreSQL\nDatabase=reg\nPort=5432x\n", "port \"5432x\""},
      {"[Register]\nDriver=PostgreSQL\nHost=db\n", "needs a Service or a Database"},
  };
  for (const auto& c : cases) {
    // A file of its own for each case: the settings reader keeps what it read of a file
    // whose size and time have not changed.
    ini = dir_.filePath(QStringLiteral("%1/sysconfig.ini").arg(++n));
    QDir().mkpath(QFileInfo(ini).path());
    testing::WriteBytes(ini, c.text);
    try {
      const bool server = ReadServerAddress(ini).has_value();
      EXPECT_TRUE(c.refusal == nullptr || *c.refusal == '\0') << c.text << " was read";
      EXPECT_EQ(server, c.refusal == nullptr) << c.text;
    } catch (const RegisterError& e) {
      ASSERT_TRUE(c.refusal != nullptr && *c.refusal != '\0') << c.text << e.what();
      EXPECT_NE(e.Text().indexOf(c.refusal), -1) << e.what();
      EXPECT_NE(e.Text().indexOf(ini), -1) << e.what();
      EXPECT_EQ(e.Text().indexOf("secret"), -1) << e.what();
    }
  }
  ini = dir_.filePath("options.ini");
  testing::WriteBytes(ini, "[Register]\nDriver=PostgreSQL\nService=fin\nHost=h'1\nPort=6000\n");
  EXPECT_EQ(ReadServerAddress(ini)->ConnectOptions().toStdString(),
            "service='fin' host='h\\'1' port='6000' connect_timeout='10' "
            "application_name='zhangtai' client_encoding='UTF8'");
}

// The desk's installation names a libpq service; the service file names the server and the
// password comes from the pgpass file (PGPASSFILE), as for every libpq program.
TEST_F(ServerRegister, DeskOpensTheServerItsSettingsNameThroughAServiceAndPgpass) {
  const ServerAddress a = NewDatabase();
  const QString services = dir_.filePath("pg_service.conf");
  testing::WriteBytes(services, QStringLiteral("[finance]\nhost=127.0.0.1\nport=%1\ndbname=%2\n"
                                               "user=desk\n")
                                    .arg(a.port)
                                    .arg(a.database)
                                    .toUtf8());
  qputenv("PGSERVICEFILE", services.toLocal8Bit());
  const Installation inst(dir_.filePath("home"));
  inst.Prepare({});
  testing::WriteBytes(inst.ConfigPath(), "[Register]\nDriver=PostgreSQL\nService=finance\n");
  {
    Database db = OpenRegister(inst);
    EXPECT_TRUE(db.IsServer());
    Purposes(db).Add(QString::fromUtf8("房租"));
  }
  EXPECT_EQ(Psql(a, "SELECT COUNT(*) FROM UsingType WHERE Using_Name = '房租'"), "1");
  // The installation's own file is there for the updater, without the server's rows.
  ASSERT_TRUE(QFile::exists(inst.DatabasePath()));
  {
    Database local = Database::OpenFile(inst.DatabasePath());
    EXPECT_FALSE(
        local.Run("SELECT 1 FROM UsingType WHERE Using_Name = ?", {QString::fromUtf8("房租")})
            .next());
  }
  // A service the file does not know and a wrong password are said, naming the register.
  testing::WriteBytes(inst.ConfigPath(), "[Register]\nDriver=PostgreSQL\nService=nosuch\n");
  EXPECT_THROW(OpenRegister(inst), RegisterError);
  const QString pgpass = dir_.filePath("wrong.pgpass");
  testing::WriteBytes(pgpass, "127.0.0.1:*:*:desk:wrong\n");
  QFile::setPermissions(pgpass, QFile::ReadOwner | QFile::WriteOwner);
  qputenv("PGPASSFILE", pgpass.toLocal8Bit());
  testing::WriteBytes(inst.ConfigPath(), "[Register]\nDriver=PostgreSQL\nService=finance\n");
  try {
    OpenRegister(inst);
    ADD_FAILURE() << "opened with a wrong password";
  } catch (const RegisterError& e) {
    EXPECT_NE(e.Text().indexOf("cannot be reached"), -1) << e.what();
    EXPECT_NE(e.Text().indexOf("service finance"), -1) << e.what();
    EXPECT_NE(e.Text().indexOf("password authentication failed"), -1) << e.what();
  }
  qputenv("PGPASSFILE", SharedCluster().PgpassFile().toLocal8Bit());
  qunsetenv("PGSERVICEFILE");
}

// The desk itself, started as a user starts it, on an installation whose sysconfig.ini names
// the server: it makes its schema there (and its own file for the updater) and waits at the
// sign-in; a password in the settings stops it with the sentence saying why.
TEST_F(ServerRegister, DeskProgramUsesTheServerItsSettingsName) {
  const QString desk = qEnvironmentVariable("TS_BINARY_DIR", ".") + "/bin/zhangtai";
  ASSERT_TRUE(QFile::exists(desk)) << desk.toStdString();
  const ServerAddress a = NewDatabase();
  QTemporaryDir home, runtime;
  testing::WriteBytes(home.filePath("sysconfig.ini"),
                      QStringLiteral("[Register]\nDriver=PostgreSQL\nHost=127.0.0.1\nPort=%1\n"
                                     "Database=%2\nUser=desk\n")
                          .arg(a.port)
                          .arg(a.database)
                          .toUtf8());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(desk, {"--home", home.path()});
  ASSERT_TRUE(p.waitForStarted());
  QString tables;
  for (int i = 0; i < 300 && tables != "1" && p.state() == QProcess::Running; ++i) {
    QThread::msleep(100);
    tables = Psql(a, "SELECT COUNT(*) FROM pg_tables WHERE tablename = 'desk_schema'");
  }
  EXPECT_EQ(tables, "1") << p.readAllStandardError().toStdString();
  EXPECT_EQ(p.state(), QProcess::Running) << "the desk waits at the sign-in";
  p.kill();
  p.waitForFinished();
  EXPECT_TRUE(QFile::exists(home.filePath("data/tessaro.mdb")));
  EXPECT_EQ(Psql(a, "SELECT Log_Name FROM Operators"), "admin");

  testing::WriteBytes(home.filePath("sysconfig.ini"),
                      "[Register]\nDriver=PostgreSQL\nDatabase=x\nPassword=hunter2\n");
  p.start(desk, {"--home", home.path()});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 1);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_NE(err.indexOf("sysconfig.ini"), -1) << err.toStdString();
  EXPECT_EQ(err.indexOf("hunter2"), -1) << err.toStdString();
}

TEST_F(ServerRegister, DatabasesOfAnotherProgramOrANewerReleaseAreLeftAlone) {
  const ServerAddress foreign = NewDatabase("_foreign");
  Psql(foreign, "CREATE TABLE ledger (a INTEGER); INSERT INTO ledger VALUES (7)");
  try {
    Database::OpenServer(foreign);
    ADD_FAILURE() << "a foreign database was opened";
  } catch (const RegisterError& e) {
    EXPECT_NE(e.Text().indexOf("tables of another program (ledger)"), -1) << e.what();
  }
  EXPECT_EQ(Psql(foreign,
                 "SELECT string_agg(tablename, ',') FROM pg_tables WHERE"
                 " schemaname = 'public'"),
            "ledger");
  const ServerAddress newer = NewDatabase("_newer");
  { Database db = Database::OpenServer(newer); }
  Psql(newer, QStringLiteral("UPDATE Desk_Schema SET Version = %1").arg(kSchemaVersion + 1));
  EXPECT_THROW(Database::OpenServer(newer), RegisterError);
  EXPECT_EQ(Psql(newer, "SELECT Version FROM Desk_Schema"), QString::number(kSchemaVersion + 1));
  ServerAddress nowhere = SharedCluster().Address("nosuchdb");
  EXPECT_THROW(Database::OpenServer(nowhere), RegisterError);
}

// Desks of a new release starting together on one server: the schema lock lets exactly one
// make the tables and seed them; the others find them made.
TEST_F(ServerRegister, DesksStartingTogetherMakeTheSchemaOnce) {
  const ServerAddress a = NewDatabase();
  const auto codes = InProcesses(6, [&](int) {
    Database db = Database::OpenServer(a);
    return db.SchemaVersion() == kSchemaVersion ? 0 : 1;
  });
  EXPECT_EQ(codes, std::vector<int>(6, 0));
  EXPECT_EQ(Psql(a, "SELECT COUNT(*) FROM Desk_Schema"), "1");
  EXPECT_EQ(Psql(a, "SELECT COUNT(*) FROM Operators"), "1");
  EXPECT_EQ(Psql(a, "SELECT COUNT(*) FROM CompanyType"), "3");
  // An older schema is upgraded once, by whichever desk gets the lock first.
  Psql(a, "UPDATE Desk_Schema SET Version = 0");
  const auto again = InProcesses(4, [&](int) {
    Database db = Database::OpenServer(a);
    return db.SchemaVersion() == kSchemaVersion ? 0 : 1;
  });
  EXPECT_EQ(again, std::vector<int>(4, 0));
  EXPECT_EQ(Psql(a, "SELECT string_agg(Version::text, ',') FROM Desk_Schema"),
            QString::number(kSchemaVersion));
}

// ---- numbers taken by several desks at once -------------------------------------------

constexpr int kSheets = 300;

BillRecord Bill(int desk, int n) {
  BillRecord r;
  r.billType = kSampleChequeType;
  r.payee = QStringLiteral("payee %1-%2").arg(desk).arg(n);
  r.amountFen = 100 * desk + n;
  r.billDate = QStringLiteral("2026-03-01");
  r.operatorName = QStringLiteral("desk%1").arg(desk);
  r.printer = QStringLiteral("PDF");
  r.areaValues = {{"payee", r.payee}};
  return r;
}

// One desk printing until the book is used up: take the next number, "print" it (the number
// goes into the desk's paper log), then record that it came out right. A failure of the
// register (the server went away) is retried as a desk retries after telling its user:
// before printing nothing was printed; after printing the answer is given again until the
// register has it.
int PrintUntilUsedUp(const std::function<Database()>& open, int desk, const QString& paperLog) {
  QFile paper(paperLog);
  if (!paper.open(QIODevice::WriteOnly | QIODevice::Append)) return 80;
  std::unique_ptr<Database> db;
  QElapsedTimer failing;
  const auto failed = [&](const RegisterError& e) {
    if (!failing.isValid()) failing.start();
    if (failing.elapsed() > 60000) {
      std::fprintf(stderr, "desk %d gave up: %s\n", desk, e.what());
      return false;
    }
    QThread::msleep(50);
    return true;
  };
  for (int n = 0;; ++n) {
    std::optional<BillRecord> taken;
    while (!taken) {
      try {
        if (!db) db = std::make_unique<Database>(open());
        ChequeBooks books(*db);
        if (books.Find("A")->Remaining() == 0) return 0;
        taken = books.ReserveNext("A", Bill(desk, n));
        failing.invalidate();
      } catch (const RegisterError& e) {
        try {
          if (db && ChequeBooks(*db).Find("A")->Remaining() == 0) return 0;  // the last one went
        } catch (const RegisterError&) {
        }
        if (!failed(e)) return 81;
      }
    }
    paper.write(taken->number.toLatin1() + '\n');
    paper.flush();
    for (bool recorded = false; !recorded;) {
      try {
        ChequeBooks(*db).Confirm(taken->id, true);
        recorded = true;
        failing.invalidate();
      } catch (const RegisterError& e) {
        // Already printed (a reply lost with the connection) counts as recorded.
        const auto r = [&]() -> std::optional<BillRecord> {
          try {
            return Records(*db).Get(taken->id);
          } catch (const RegisterError&) {
            return std::nullopt;
          }
        }();
        if (r && r->status == RecordStatus::Printed) break;
        if (!failed(e)) return 82;
      }
    }
  }
}

struct Outcome {
  QStringList paper;  // every number the desks printed, as printed
  std::vector<BillRecord> records;
  int taken = 0;
};

// Checks the rules: every number of the book has exactly one record and none is skipped;
// each number on paper has a printed record; a record that is not on paper is one whose
// reply was lost, and it stays reserved (asked about at the next start), never printed.
void ExpectEveryNumberOnceWithItsRecord(const Outcome& o, const ChequeBook& book) {
  EXPECT_EQ(o.taken, kSheets);
  EXPECT_EQ(int(o.records.size()), o.taken);
  QSet<QString> recorded;
  for (const BillRecord& r : o.records) {
    EXPECT_FALSE(recorded.contains(r.number)) << "number twice: " << r.number.toStdString();
    recorded.insert(r.number);
    EXPECT_FALSE(r.payee.isEmpty());
    EXPECT_TRUE(r.amountFen.has_value());
    EXPECT_EQ(r.areaValues.value("payee").toString(), r.payee);
    EXPECT_FALSE(r.printedAt.isEmpty());
    const bool onPaper = o.paper.contains(r.number);
    EXPECT_EQ(r.status, onPaper ? RecordStatus::Printed : RecordStatus::Reserved)
        << r.number.toStdString();
  }
  for (int i = 0; i < kSheets; ++i) {
    EXPECT_TRUE(recorded.contains(book.NumberAt(i)))
        << "skipped: " << book.NumberAt(i).toStdString();
  }
  QSet<QString> once;
  for (const QString& n : o.paper) {
    EXPECT_FALSE(once.contains(n)) << "printed twice: " << n.toStdString();
    once.insert(n);
  }
}

class ThreeDesks : public ServerRegister, public ::testing::WithParamInterface<const char*> {
 protected:
  std::function<Database()> Opener() {
    if (QString(GetParam()) == "QSQLITE") {
      const QString path = dir_.filePath("tessaro.mdb");
      return [path] { return Database::OpenFile(path); };
    }
    if (!address_) address_ = NewDatabase(GetParam() == QString("QPSQL") ? "" : "_stop");
    const ServerAddress a = *address_;
    return [a] { return Database::OpenServer(a); };
  }
  ChequeBook MakeBook(const std::function<Database()>& open) {
    Database db = open();
    ChequeBook b;
    b.name = "A";
    b.billType = kSampleChequeType;
    b.account = "110000";
    b.firstNumber = "00009901";
    b.count = kSheets;
    ChequeBooks(db).Add(b);
    return b;
  }
  Outcome Read(const std::function<Database()>& open, int desks) {
    Outcome o;
    for (int i = 0; i < desks; ++i) {
      o.paper +=
          Text(dir_.filePath(QStringLiteral("paper%1").arg(i))).split('\n', Qt::SkipEmptyParts);
    }
    Database db = open();
    o.records = Records(db).Find({});
    o.taken = ChequeBooks(db).Find("A")->taken;
    return o;
  }
  std::optional<ServerAddress> address_;
};

TEST_P(ThreeDesks, PrintFromOneBookAtOnce) {
  const auto open = Opener();
  const ChequeBook book = MakeBook(open);
  const bool stopServer = QString(GetParam()) == "QPSQL-stopped";
  const auto codes = [&] {
    if (!stopServer) {
      return InProcesses(3, [&](int i) {
        return PrintUntilUsedUp(open, i, dir_.filePath(QStringLiteral("paper%1").arg(i)));
      });
    }
    // The server is stopped at once (sessions cut, no checkpoint) once a third of the book
    // is recorded, and started again a second later.
    std::vector<int> out;
    const pid_t test = ::getpid();
    std::vector<pid_t> desks;
    for (int i = 0; i < 3; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::ts::testing::EndWithTest(test);
        ::_exit(PrintUntilUsedUp(open, i, dir_.filePath(QStringLiteral("paper%1").arg(i))));
      }
      desks.push_back(pid);
    }
    const ServerAddress a = *address_;
    for (int i = 0; i < 600; ++i) {
      if (Psql(a, "SELECT COUNT(*) FROM BatchBillPrintRecords").toInt() >= kSheets / 3) break;
      QThread::msleep(50);
    }
    SharedCluster().Stop(true);
    QThread::msleep(1000);
    SharedCluster().Start();
    for (pid_t pid : desks) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      out.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return out;
  }();
  EXPECT_EQ(codes, std::vector<int>(3, 0));
  const Outcome o = Read(open, 3);
  ExpectEveryNumberOnceWithItsRecord(o, book);
  // Each desk printed a share: the book was really taken from at the same time. (SQLite's
  // file lock is not fair: a desk that keeps losing the race for it may print nothing.)
  for (int i = 0; i < 3 && QString(GetParam()) != "QSQLITE"; ++i) {
    EXPECT_GT(Text(dir_.filePath(QStringLiteral("paper%1").arg(i))).count('\n'), 0) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Registers, ThreeDesks,
                         ::testing::Values("QPSQL", "QPSQL-stopped", "QSQLITE"),
                         [](const auto& info) {
                           return QString(info.param).replace('-', '_').toStdString();
                         });

}  // namespace
}  // namespace zhangtai
