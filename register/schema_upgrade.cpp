// Creating and upgrading the desk's schema, the same way for an SQLite file and a server:
// one transaction that first takes the schema lock, then reads the version. Several desks of
// a new release starting at the same moment against one server therefore queue on the lock;
// the first makes the change, the others find the new version when they get the lock and
// change nothing.
#include <QSqlError>

#include "register/database.h"
#include "register/database_internal.h"
#include "register/schema.h"

namespace zhangtai {

namespace {

// The key of the server's advisory lock that guards the schema ("zhangtai" in ASCII).
constexpr qint64 kSchemaLockKey = 0x7A68616E67746169LL;

// The names of the tables, lower-cased: a server folds unquoted names to lower case.
QStringList LowerTables(QSqlDatabase& db) {
  QStringList out;
  for (const QString& t : db.tables()) out << t.toLower();
  return out;
}

void CheckRequiredTables(const QStringList& tables, const QString& where) {
  for (const QString& table : RequiredTables()) {
    if (!tables.contains(table.toLower())) {
      throw RegisterError(Damaged(where, RegisterTr::tr("the table %1 is missing").arg(table)));
    }
  }
}

}  // namespace

void Database::PrepareSchema(bool create) {
  // A schema of this release is the common case: read without a lock, as versions only grow.
  QStringList tables = LowerTables(db_);
  if (!create && tables.contains(QLatin1String("desk_schema")) &&
      SchemaVersion() == kSchemaVersion) {
    CheckRequiredTables(tables, path_);
    return;
  }
  Transaction t(*this);
  if (server_) {
    Run("SELECT pg_advisory_xact_lock(?)", {kSchemaLockKey}, "waiting for the schema lock");
  } else if (!create) {
    // SQLite: a write that changes nothing takes the file's write lock before the version is
    // read, so a second desk waits here (busy timeout) instead of upgrading twice.
    Run("UPDATE Desk_Schema SET Version = Version WHERE 1 = 0", {}, "locking the schema");
  }
  tables = LowerTables(db_);
  if (server_ && !tables.contains(QLatin1String("desk_schema"))) {
    if (!tables.isEmpty()) {
      throw RegisterError(Damaged(
          path_, RegisterTr::tr("it holds tables of another program (%1)").arg(tables.first())));
    }
    create = true;
  }
  if (create) {
    for (const QString& s : CreateStatements(db_.driverName())) Run(s, {}, "creating the tables");
    SeedNewDatabase(*this);
    t.Commit();
    return;
  }
  int version = SchemaVersion();
  if (version > kSchemaVersion) {
    throw RegisterError(Damaged(
        path_, RegisterTr::tr("it was made by a newer release (schema %1; this release knows %2)")
                   .arg(version)
                   .arg(kSchemaVersion)));
  }
  if (version < kSchemaVersion) {
    for (; version < kSchemaVersion; ++version) {
      for (const QString& s : UpgradeStatements(db_.driverName(), version)) {
        Run(s, {}, "upgrading the tables");
      }
    }
    Run("UPDATE Desk_Schema SET Version = ?", {kSchemaVersion});
    tables = LowerTables(db_);
  }
  CheckRequiredTables(tables, path_);
  t.Commit();
}

}  // namespace zhangtai
