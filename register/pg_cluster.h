// A private PostgreSQL server for the register's tests: a cluster made with initdb in a
// temporary folder, listening on 127.0.0.1 only (a free port), run as the "postgres" user
// when the tests run as root (the server refuses root). It ends with the test however the
// test ends: stopped by pid on the normal way out, by a parent-death signal otherwise.
//
// Two roles: the superuser "postgres" and "desk" (the account the desk connects as, owner of
// the databases made by NewDatabase); both passwords are random and written to a pgpass file
// that PGPASSFILE names for this process and its children, so that connections go through
// libpq's password file as a desk's do.
//
// Threading: the test's main thread (the parent-death signal follows the forking thread).
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

#include "register/server_address.h"

namespace zhangtai::testing {

class PgCluster {
 public:
  // initdb and start; throws std::runtime_error with the server's words. `durable`: commits
  // wait for the disk as a production server's do (off for the tests' speed).
  explicit PgCluster(bool durable = false);
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;

  // Fast shutdown (`immediate`: the server's crash stop: no checkpoint, sessions cut).
  void Stop(bool immediate = false);
  void Start();
  bool Running() const { return pid_ > 0; }

  int Port() const { return port_; }
  QString Folder() const { return dir_.path(); }
  QString PgpassFile() const { return dir_.filePath("pgpass"); }

  // A new empty database owned by "desk", and the address a desk would name for it.
  ServerAddress NewDatabase(const QString& name);
  ServerAddress Address(const QString& database) const;
  // Runs `sql` as the superuser in `database` (psql), returns its output; throws on failure.
  QString Psql(const QString& database, const QString& sql) const;

 private:
  QString Bin(const char* program) const;
  QString RunAsServerUser(const QStringList& command) const;

  QTemporaryDir dir_;
  QString bin_;
  int port_ = 0;
  bool durable_ = false;
  pid_t pid_ = -1;
};

// One cluster for the whole test program, made at first use, stopped at its exit.
PgCluster& SharedCluster();

// "QPSQL" when TS_REGISTER_DRIVER names the server (the same cases then run on it).
bool OnServer();

}  // namespace zhangtai::testing
