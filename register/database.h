// The desk's database: one connection through Qt SQL, to the SQLite file of an installation
// or to a shared register on a PostgreSQL server (docs/desk-server.md; the same statements
// run on both), its schema created and upgraded by the desk (docs/desk-schema.md), and small
// helpers that run statements and turn every failure into a RegisterError. No widgets.
//
// Threading: a Database and everything made on it belong to the thread that opened it.
#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace zhangtai {

struct ServerAddress;

// Every failure of the data layer, in one sentence for the user (no password, no hash).
class RegisterError : public std::runtime_error {
 public:
  explicit RegisterError(const QString& text) : std::runtime_error(text.toStdString()) {}
  QString Text() const { return QString::fromStdString(what()); }
};

// The data layer's texts for the user, translated with the window's.
struct RegisterTr {
  Q_DECLARE_TR_FUNCTIONS(RegisterTr)
};

class Database {
 public:
  // Opens the SQLite file at `path`. A missing file is created with the current schema; a
  // file of an older schema is upgraded in one transaction; a file that is empty, damaged,
  // not a database of this program or written by a newer release is refused (RegisterError
  // naming the file and the reason) and left exactly as it was.
  static Database OpenFile(const QString& path);

  // Connects to the shared register on a PostgreSQL server (register/server_address.h). An
  // empty database is given the current schema, one of an older schema is upgraded, both
  // under the server's schema lock so that of several desks starting together exactly one
  // makes the change; a database of another program or a newer schema is refused untouched.
  static Database OpenServer(const ServerAddress& address);

  Database(Database&& other) noexcept;
  Database& operator=(Database&&) = delete;
  Database(const Database&) = delete;
  ~Database();

  // The schema version of the open database (kSchemaVersion after OpenFile).
  int SchemaVersion();
  // The file, or the server's database as a user reads it (for messages).
  const QString& Path() const { return path_; }
  bool IsServer() const { return server_; }

  // Prepares `sql` with '?' placeholders, binds `values` in order and runs it. Throws
  // RegisterError naming `what` (what the caller was doing) and the driver's reason.
  QSqlQuery Run(const QString& sql, std::initializer_list<QVariant> values = {},
                const char* what = nullptr);
  QSqlQuery RunList(const QString& sql, const QVariantList& values, const char* what = nullptr);

  // Starts, commits and rolls back a transaction; Transaction below pairs them.
  void Begin();
  void Commit();
  void Rollback() noexcept;

  QSqlDatabase& Connection() { return db_; }

 private:
  Database(QSqlDatabase db, QString path) : db_(std::move(db)), path_(std::move(path)) {}
  void Prepare(bool created);
  // Under the schema lock: creates the schema (`create`), refuses a newer one, upgrades an
  // older one, checks the tables (schema_upgrade.cpp).
  void PrepareSchema(bool create);
  // A server connection that was lost is opened again before the next statement outside a
  // transaction (server_database.cpp); the statement that met the loss has failed already.
  void ReconnectIfLost();

  QSqlDatabase db_;
  QString path_;
  bool server_ = false;
  bool inTransaction_ = false;
};

// A transaction that rolls back unless Commit is called (on every exit, exceptions included).
class Transaction {
 public:
  explicit Transaction(Database& db) : db_(db) { db_.Begin(); }
  ~Transaction() {
    if (!done_) db_.Rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    db_.Commit();
    done_ = true;
  }

 private:
  Database& db_;
  bool done_ = false;
};

// The local time as stored in the database: "YYYY-MM-DD HH:MM:SS".
QString NowText();

}  // namespace zhangtai
