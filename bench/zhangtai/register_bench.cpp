// desk_register_open_ms_100k: the register of 100,000 records opened (the database checked
// and its schema read) and listed filtered by one payee with the list's totals, as the desk's
// register does. The
// database is made once, outside the timing; the figure is the median of seven runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "register/database.h"
#include "register/records.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kPayees = 500;

void Fill(zhangtai::Database& db) {
  zhangtai::Transaction t(db);
  for (int i = 0; i < kRecords; ++i) {
    db.Run(
        "INSERT INTO BatchBillPrintRecords (Bill_Print_Type, Cheque_Book, Bill_Number, Status,"
        " Payee, Amount_Fen, Bill_Date, Area_Values, Log_Name, Printer_Name, Printed_At)"
        " VALUES (1, ?, ?, 'printed', ?, ?, ?, ?, 'admin', 'PDF', ?)",
        {QStringLiteral("book%1").arg(i / 1000),
         QStringLiteral("%1").arg(i % 1000, 8, 10, QChar('0')),
         QString::fromUtf8("收款单位%1").arg(i % kPayees), 100 + i,
         QStringLiteral("2026-%1-%2")
             .arg(1 + i % 12, 2, 10, QChar('0'))
             .arg(1 + i % 28, 2, 10, QChar('0')),
         QStringLiteral("{\"payee\":\"x\",\"amount\":\"%1\"}").arg(i), "2026-03-01 10:00:00"});
  }
  t.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString path = dir.filePath("tessaro.mdb");
  {
    zhangtai::Database db = zhangtai::Database::OpenFile(path);
    Fill(db);
  }
  std::vector<double> runs;
  size_t found = 0;
  for (int run = 0; run < 7; ++run) {
    QElapsedTimer t;
    t.start();
    zhangtai::Database db = zhangtai::Database::OpenFile(path);
    zhangtai::RecordFilter f;
    f.payee = QString::fromUtf8("收款单位123");
    zhangtai::Records records(db);
    const auto list = records.Find(f);
    found = size_t(zhangtai::TotalsOf(list).records);
    runs.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::sort(runs.begin(), runs.end());
  std::fprintf(stderr, "(%zu records of the payee found)\n", found);
  std::printf("desk_register_open_ms_100k: %.1f\n", runs[runs.size() / 2]);
  return found > 0 ? 0 : 1;
}
