// zhangtai-register: moves a desk's register between a workstation's SQLite file and a
// PostgreSQL server, either way, for the administrator who puts a finance department on one
// shared register (docs/desk-server.md).
//
//   zhangtai-register copy FROM TO
//
// FROM and TO: the path of an SQLite file (data/tessaro.mdb of an installation), a libpq
// service as "service=NAME", or a libpq URI "postgresql://user@host:port/database" (the
// password from ~/.pgpass, never on the command line). TO must be new: a file that does not
// exist or a database without tables. Every row is copied in one transaction and each
// table's rows are counted on both sides before it is saved.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "register/register_copy.h"

namespace {

constexpr const char* kUsage =
    "usage: zhangtai-register copy FROM TO\n"
    "  FROM, TO: an SQLite file, service=NAME (a libpq service) or\n"
    "            postgresql://USER@HOST:PORT/DATABASE (password from ~/.pgpass)\n"
    "  TO must be new: a file that does not exist or an empty database.\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() != 3 || args[0] != "copy") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  using namespace zhangtai;  // NOLINT
  bool made = false;         // the target was made by this run
  RegisterPlace to;
  try {
    const RegisterPlace from = RegisterPlace::Parse(args[1]);
    to = RegisterPlace::Parse(args[2]);
    if (from.Describe() == to.Describe()) {
      std::fprintf(stderr, "zhangtai-register: FROM and TO are the same register.\n");
      return 2;
    }
    Database source = OpenPlace(from);
    std::vector<TableCount> counts;
    {
      Database target = OpenEmptyPlace(to);
      made = true;
      counts = CopyRegister(source, target);
      made = false;
    }
    std::printf("%-24s %10s %10s\n", "table", "source", "copy");
    for (const TableCount& c : counts) {
      std::printf("%-24s %10lld %10lld\n", c.table.toUtf8().constData(),
                  static_cast<long long>(c.source), static_cast<long long>(c.target));
    }
    std::printf("copied %s to %s: every table's rows counted equal.\n",
                from.Describe().toUtf8().constData(), to.Describe().toUtf8().constData());
    return 0;
  } catch (const RegisterError& e) {
    std::fprintf(stderr, "zhangtai-register: %s\n", e.what());
    if (made && !to.server) QFile::remove(to.file);  // new, and holds nothing of value
    if (made && to.server) {
      std::fprintf(stderr,
                   "zhangtai-register: a copy that failed leaves the new database with an empty "
                   "register; drop and create the database again before the next try.\n");
    }
    return 1;
  }
}
