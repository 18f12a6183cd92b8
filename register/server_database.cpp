// The register on a PostgreSQL server through Qt's QPSQL driver (libpq underneath, so a
// service file and ~/.pgpass work as for every libpq program).
#include <libpq-fe.h>

#include <QSqlDriver>
#include <QSqlError>

#include "register/database.h"
#include "register/database_internal.h"
#include "register/server_address.h"

namespace zhangtai {

namespace {

bool HasPsqlDriver() { return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")); }

QString CannotConnect(const QString& where, const QString& reason) {
  return RegisterTr::tr(
             "The register %1 cannot be reached: %2. Check the server, the [Register] "
             "settings in sysconfig.ini and the password in ~/.pgpass.")
      .arg(where, reason.trimmed());
}

}  // namespace

Database Database::OpenServer(const ServerAddress& address) {
  const QString where = address.Describe();
  if (!HasPsqlDriver()) {
    throw RegisterError(CannotConnect(
        where, RegisterTr::tr("Qt's PostgreSQL driver is not installed (libqt6sql6-psql)")));
  }
  Database db(QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), NextConnectionName()), where);
  db.server_ = true;
  db.db_.setConnectOptions(address.ConnectOptions());
  if (!db.db_.open()) throw RegisterError(CannotConnect(where, db.db_.lastError().text()));
  db.Prepare(false);
  return db;
}

void Database::ReconnectIfLost() {
  const QVariant handle = db_.driver() ? db_.driver()->handle() : QVariant();
  // The driver hands out libpq's connection under the name of its struct.
  PGconn* conn = nullptr;
  if (handle.isValid() &&
      (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0)) {
    conn = *static_cast<PGconn* const*>(handle.data());
  }
  if (db_.isOpen() && (conn == nullptr || PQstatus(conn) == CONNECTION_OK)) return;
  db_.close();
  if (!db_.open()) throw RegisterError(CannotConnect(path_, db_.lastError().text()));
}

}  // namespace zhangtai
