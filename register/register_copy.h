// Moving a register between a workstation's SQLite file and a PostgreSQL server (either
// way): every row of every table of the desk's schema is copied into a new, empty register
// in one transaction, and the rows of each table are counted on both sides before it is
// committed. Used by the administrator's command `zhangtai-register`.
//
// Threading: the thread of both databases.
#pragma once

#include <QString>
#include <vector>

#include "register/database.h"
#include "register/server_address.h"

namespace zhangtai {

struct TableCount {
  QString table;
  qint64 source = 0;
  qint64 target = 0;
};

// Where a register is, as an administrator names it: "service=NAME" (a libpq service),
// "postgresql://…" or "postgres://…" (a libpq URI; no password in it: ~/.pgpass), or else the
// path of an SQLite file.
struct RegisterPlace {
  std::optional<ServerAddress> server;
  QString file;
  // Throws RegisterError for a URI that is malformed or carries a password or options.
  static RegisterPlace Parse(const QString& text);
  QString Describe() const;
};

// Opens the register at `place` as the desk does (upgrading an older schema).
Database OpenPlace(const RegisterPlace& place);

// Opens `place` as a new register for a copy: a file must not exist yet, a server database
// must hold no table at all. Throws RegisterError naming it otherwise (nothing is changed).
Database OpenEmptyPlace(const RegisterPlace& place);

// Copies every row of `from` into `to` (a register just made by OpenEmptyPlace: its seed
// rows are replaced), keeping every key, so that records, reprints and batches still point at
// the same rows; the server's automatic keys continue after the highest copied. Both are of
// this release's schema. Returns the counts of each table; throws RegisterError (and leaves
// `to` as it was) when a count differs or a statement fails.
std::vector<TableCount> CopyRegister(Database& from, Database& to);

}  // namespace zhangtai
