/*
 * Opens and guards the desk's SQLite file and runs every statement so that any failure becomes a
 * RegisterError naming the file and what was being done. OpenFile first checks the header of an
 * existing file and only then opens it with a numbered Qt SQL connection. Prepare runs an
 * integrity check and looks for the Desk_Schema table before PrepareSchema takes over; a file the
 * call created itself is deleted again if any of this fails. Run, RunList and Begin reconnect a
 * server connection only while inTransaction_ is false. Begin, Commit and Rollback keep that flag.
 * Only the object holding a named connection removes it on destruction.
 */
#include "register/database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <atomic>

#include "register/database_internal.h"
#include "register/password_hash.h"
#include "register/schema.h"

namespace zhangtai {

QString NextConnectionName() {
  // Atomic, so connections opened on different threads never get the same name; the pre-increment
  // makes the first name "zhangtai-1".
  static std::atomic<int> counter{0};
  return QStringLiteral("zhangtai-%1").arg(++counter);
}

QString Damaged(const QString& path, const QString& reason) {
  return RegisterTr::tr(
             "The database %1 cannot be used: %2. It was left as it is; restore it "
             "from a backup or ask the administrator.")
      .arg(QDir::toNativeSeparators(path), reason);
}

namespace {

// What an existing file holds before SQLite is let near it: an empty file or one that is not
// an SQLite file at all is refused here, so that nothing is ever written into it.
void CheckFileBeforeOpening(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw RegisterError(
        Damaged(path, RegisterTr::tr("the file cannot be read (%1)").arg(file.errorString())));
  }
  const QByteArray head = file.read(16);
  if (head.isEmpty()) throw RegisterError(Damaged(path, RegisterTr::tr("the file is empty")));
  // The 16 bytes are the standard SQLite header, including its closing NUL; a file with fewer than
  // 16 bytes that is not empty also fails here.
  if (head != QByteArray("SQLite format 3\0", 16)) {
    throw RegisterError(Damaged(path, RegisterTr::tr("the file is not a database")));
  }
}

}  // namespace

// Every account seeded here gets Permission 1 and Must_Change 1, so the default password must be
// replaced at the first sign-in; the password is hashed with HashPassword's default iteration
// count.
void SeedNewDatabase(Database& db) {
  db.Run("INSERT INTO Desk_Schema (Version) VALUES (?)", {kSchemaVersion});
  db.Run(
      "INSERT INTO Operators (Log_Name, User_Password, Permission, Display_Name, Must_Change)"
      " VALUES (?, ?, 1, ?, 1)",
      {kAdministrator, QString::fromStdString(HashPassword(kDefaultAdministratorPassword)),
       QString::fromUtf8("系统管理员")});
  // The sample cheque maps each print area to a record field by name; its payee-bank and
  // payee-account areas are stored as NULL.
  db.Run(
      "INSERT INTO BillPrintType (Bill_Print_Type, Bill_Print_Name, Template_File,"
      " Payee_Area, Payee_Bank_Area, Payee_Account_Area, Amount_Field, Date_Field,"
      " Purpose_Area, Drawer_Account_Area, Number_Area)"
      " VALUES (?, ?, ?, 'payee', NULL, NULL, 'amount', 'issued', 'purpose', 'account', "
      "'chequeno')",
      {kSampleChequeType, QString::fromUtf8("转账支票"), kSampleChequeTemplate});
  // Five purposes and, below, three kinds of payee, one row each.
  for (const char* purpose : {"货款", "工资", "差旅费", "办公费", "往来款"}) {
    db.Run("INSERT INTO UsingType (Using_Name) VALUES (?)", {QString::fromUtf8(purpose)});
  }
  for (const char* type : {"客户", "供应商", "其他"}) {
    db.Run("INSERT INTO CompanyType (Type_Name) VALUES (?)", {QString::fromUtf8(type)});
  }
}

QString NowText() {
  // The zero-padded fields make the text sort in time order, so stored times can be compared as
  // plain strings; the time is local and carries no zone.
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Database Database::OpenFile(const QString& path) {
  // Checked before opening because the QSQLITE driver creates a missing file on open; `created`
  // also decides below whether a failure deletes the file.
  const bool created = !QFileInfo::exists(path);
  if (!created) CheckFileBeforeOpening(path);
  Database db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), NextConnectionName()), path);
  db.db_.setDatabaseName(path);
  // A statement meeting another connection's lock waits up to 5000 ms before it fails.
  db.db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  if (!db.db_.open()) {
    throw RegisterError(Damaged(path, db.db_.lastError().text()));
  }
  try {
    db.Prepare(created);
  } catch (...) {
    db.db_.close();
    // Only a file this call made is removed; a file that existed before is left untouched, as
    // Damaged promises.
    if (created) QFile::remove(path);  // ours, and not finished
    throw;
  }
  return db;
}

Database::Database(Database&& other) noexcept
    : db_(other.db_),
      path_(other.path_),
      server_(other.server_),
      inTransaction_(other.inTransaction_) {
  // The emptied source has no connection name, so its destructor returns early instead of closing
  // the connection the new object now uses.
  other.db_ = QSqlDatabase();
}

Database::~Database() {
  const QString name = db_.connectionName();
  if (name.isEmpty()) return;
  db_.close();
  // The handle is dropped before removeDatabase, because Qt treats a connection still referred to
  // by a QSqlDatabase as in use.
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(name);
}

void Database::Prepare(bool created) {
  // A new file has nothing to check yet, and a server connection skips these file checks.
  if (!server_ && !created) {
    QSqlQuery check(db_);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
        check.value(0).toString() != QLatin1String("ok")) {
      const QString reason =
          check.lastError().isValid() ? check.lastError().text() : check.value(0).toString();
      throw RegisterError(Damaged(path_, RegisterTr::tr("it is damaged (%1)").arg(reason)));
    }
    if (!db_.tables().contains(QLatin1String("Desk_Schema"))) {
      throw RegisterError(Damaged(path_, RegisterTr::tr("it is not a database of this program")));
    }
  }
  PrepareSchema(created);
}

int Database::SchemaVersion() {
  QSqlQuery q = Run("SELECT Version FROM Desk_Schema", {}, "reading the schema version");
  if (!q.next()) throw RegisterError(Damaged(path_, RegisterTr::tr("it has no schema version")));
  return q.value(0).toInt();
}

QSqlQuery Database::Run(const QString& sql, std::initializer_list<QVariant> values,
                        const char* what) {
  return RunList(sql, QVariantList(values), what);
}

QSqlQuery Database::RunList(const QString& sql, const QVariantList& values, const char* what) {
  // Reconnecting inside a transaction would drop that transaction's work unnoticed, so it is done
  // only between transactions.
  if (server_ && !inTransaction_) ReconnectIfLost();
  QSqlQuery q(db_);
  q.setForwardOnly(true);
  bool ok = false;
  if (values.isEmpty()) {
    // Values are bound in order, one per '?' placeholder, through the prepared statement below.
    ok = q.exec(sql);  // PostgreSQL prepares no CREATE, ALTER or SET: run as it is
  } else if ((ok = q.prepare(sql))) {
    for (const QVariant& v : values) q.addBindValue(v);
    ok = q.exec();
  }
  if (!ok) {
    const QString doing = what ? QString::fromUtf8(what) : RegisterTr::tr("using it");
    throw RegisterError(RegisterTr::tr("The database %1 failed while %2: %3")
                            .arg(QDir::toNativeSeparators(path_), doing, q.lastError().text()));
  }
  return q;
}

void Database::Begin() {
  if (server_ && !inTransaction_) ReconnectIfLost();
  if (!db_.transaction()) {
    throw RegisterError(RegisterTr::tr("The database %1 cannot start a transaction: %2")
                            .arg(QDir::toNativeSeparators(path_), db_.lastError().text()));
  }
  inTransaction_ = true;
}

void Database::Commit() {
  // Cleared before the commit is tried, so even after a failed commit the next statement may
  // reconnect.
  inTransaction_ = false;
  if (!db_.commit()) {
    throw RegisterError(RegisterTr::tr("The database %1 cannot save the change: %2")
                            .arg(QDir::toNativeSeparators(path_), db_.lastError().text()));
  }
}

void Database::Rollback() noexcept {
  // The rollback's result is ignored, because this is called from Transaction's destructor and
  // must not throw.
  inTransaction_ = false;
  db_.rollback();
}

}  // namespace zhangtai
