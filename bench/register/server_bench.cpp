// register_print_postgres_vs_sqlite: one bill recorded as the desk records it (its number
// taken with the record, then confirmed printed), median of 300, on a PostgreSQL server on
// 127.0.0.1 against the installation's SQLite file; both wait for the disk at each commit.
// register_concurrent_3_desks_bills_per_s: three desks (processes) recording bills from one
// cheque book of 600 sheets at once on the server, bills per second of wall time.
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "register/cheque_books.h"
#include "register/database.h"
#include "register/pg_cluster.h"
#include "register/schema.h"

namespace {

using namespace zhangtai;  // NOLINT

void AddBook(Database& db, int sheets) {
  ChequeBook b;
  b.name = "A";
  b.billType = kSampleChequeType;
  b.account = "110000";
  b.firstNumber = "10000001";
  b.count = sheets;
  ChequeBooks(db).Add(b);
}

BillRecord Bill(int n) {
  BillRecord r;
  r.billType = kSampleChequeType;
  r.payee = QString::fromUtf8("北京电力公司");
  r.amountFen = 150000 + n;
  r.billDate = "2026-03-01";
  r.operatorName = "li";
  r.printer = "PDF";
  r.areaValues = {{"payee", r.payee}, {"amount", QString::number(n)}};
  return r;
}

void RecordOne(Database& db, int n) {
  ChequeBooks books(db);
  const BillRecord r = books.ReserveNext("A", Bill(n));
  books.Confirm(r.id, true);
}

double MedianMs(Database& db, int bills) {
  std::vector<double> ms;
  for (int i = 0; i < bills; ++i) {
    QElapsedTimer t;
    t.start();
    RecordOne(db, i);
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  try {
    testing::PgCluster cluster(true);
    QTemporaryDir dir;
    constexpr int kBills = 300;
    Database file = Database::OpenFile(dir.filePath("tessaro.mdb"));
    AddBook(file, kBills);
    Database server = Database::OpenServer(cluster.NewDatabase("bench"));
    AddBook(server, kBills);
    const double sqliteMs = MedianMs(file, kBills), serverMs = MedianMs(server, kBills);
    std::fprintf(stderr, "(one bill: SQLite %.2f ms, PostgreSQL %.2f ms)\n", sqliteMs, serverMs);
    std::printf("register_print_postgres_vs_sqlite: %.2f\n", serverMs / sqliteMs);

    constexpr int kDesks = 3, kSheets = 600;
    const ServerAddress shared = cluster.NewDatabase("bench3");
    {
      Database db = Database::OpenServer(shared);
      AddBook(db, kSheets);
    }
    QElapsedTimer wall;
    wall.start();
    std::vector<pid_t> desks;
    for (int d = 0; d < kDesks; ++d) {
      const pid_t pid = fork();
      if (pid == 0) {
        int code = 0;
        try {
          Database db = Database::OpenServer(shared);
          for (int n = 0; ChequeBooks(db).Find("A")->Remaining() > 0; ++n) RecordOne(db, n);
        } catch (const RegisterError& e) {
          // the last sheet taken by another desk between the check and the take
          Database db = Database::OpenServer(shared);
          code = ChequeBooks(db).Find("A")->Remaining() == 0 ? 0 : 1;
          if (code) std::fprintf(stderr, "desk %d: %s\n", d, e.what());
        }
        _exit(code);
      }
      desks.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : desks) {
      int status = 0;
      waitpid(pid, &status, 0);
      ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    Database db = Database::OpenServer(shared);
    const int taken = ChequeBooks(db).Find("A")->taken;
    std::printf("register_concurrent_3_desks_bills_per_s: %.1f\n", taken / seconds);
    return ok && taken == kSheets ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "register_server_bench: %s\n", e.what());
    return 1;
  }
}
