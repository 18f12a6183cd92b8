// Where the desk keeps its register: the SQLite file of its installation (the default), or a
// database on a PostgreSQL server shared by a finance department, named in section
// [Register] of the installation's "sysconfig.ini" (docs/desk-server.md):
//
//   [Register]
//   Driver=PostgreSQL        ; SQLite (default) or PostgreSQL
//   Service=finance          ; a libpq service (pg_service.conf), or the four below
//   Host=db.example.com
//   Port=5432
//   Database=tessaro
//   User=cashier1
//
// The password is never kept in this file: libpq takes it from the user's ~/.pgpass (or the
// file PGPASSFILE names), from the service file, or the server needs none (peer, certificate
// or GSSAPI). A Password entry is refused.
//
// Threading: any thread (OpenRegister: the thread that will use the database).
#pragma once

#include <QString>
#include <optional>

#include "register/database.h"

namespace zhangtai {

class Installation;

struct ServerAddress {
  QString service;  // libpq service name; the fields below add to or override it
  QString host;
  int port = 0;  // 0: libpq's default (or the service's)
  QString database;
  QString user;
  int connectTimeoutSeconds = 10;

  // The libpq connection options ("service=… host=… connect_timeout=…"), values quoted as
  // libpq reads them.
  QString ConnectOptions() const;
  // How messages name the register: "PostgreSQL tessaro on db:5432 (user cashier1)".
  QString Describe() const;
};

// The register's place from `configPath` (sysconfig.ini); nothing: the installation's SQLite
// file. Throws RegisterError naming the file and the entry for an unknown driver, a
// password, a port that is no port, or a server register without a service or a database.
std::optional<ServerAddress> ReadServerAddress(const QString& configPath);

// Opens the register the installation names: Database::OpenServer or Database::OpenFile.
Database OpenRegister(const Installation& installation);

}  // namespace zhangtai
