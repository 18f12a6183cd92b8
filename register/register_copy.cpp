/*
 * Copies every row of one register into a new, empty one, between an SQLite file and a PostgreSQL
 * server in either direction. RegisterPlace::Parse turns an administrator's text into a file path
 * or a server address. OpenPlace opens the source, and OpenEmptyPlace opens a target that must be
 * new or empty. CopyRegister then holds a transaction on both sides, empties and refills each
 * required table from the columns both sides share, and continues a server's sequences. It commits
 * the target only when every table's row count matches the source's.
 */
#include "register/register_copy.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include "register/database_internal.h"
#include "register/schema.h"

namespace zhangtai {

namespace {

// The columns of `table`, as the database spells them.
QStringList Columns(Database& db, const QString& table) {
  // "WHERE 1 = 0" returns no rows, but the record still carries every column name, on either
  // driver.
  const QSqlRecord r = db.Run("SELECT * FROM " + table + " WHERE 1 = 0").record();
  QStringList out;
  for (int i = 0; i < r.count(); ++i) out << r.fieldName(i);
  return out;
}

// Gives -1 when the query yields no row; CopyRegister compares that like any other count.
qint64 Count(Database& db, const QString& table) {
  QSqlQuery q = db.Run("SELECT COUNT(*) FROM " + table, {}, "counting the rows");
  return q.next() ? q.value(0).toLongLong() : -1;
}

// A server's automatic keys go on after the highest copied one.
void ContinueKeys(Database& db, const QString& table, const QStringList& columns) {
  for (const QString& c : columns) {
    // The server folds unquoted names to lower case, so both names are lowered before the lookup.
    // A column without a sequence gives a null and is skipped.
    QSqlQuery seq = db.Run("SELECT pg_get_serial_sequence(?, ?)", {table.toLower(), c.toLower()},
                           "reading the automatic keys");
    if (!seq.next() || seq.value(0).isNull()) continue;
    // setval with false makes the next nextval return exactly MAX + 1. If the highest copied key
    // is 41, the next new row gets 42. An empty table gives COALESCE 0, so the next key is 1.
    db.Run(
        QStringLiteral("SELECT setval(?, COALESCE(MAX(%1), 0) + 1, false) FROM %2").arg(c, table),
        {seq.value(0).toString()}, "continuing the automatic keys");
  }
}

void CopyTable(Database& from, Database& to, const QString& table) {
  const QStringList source = Columns(from, table), target = Columns(to, table);
  // Matched without regard to case because a server spells the columns in lower case: source
  // Log_Name and target log_name give log_name. A column present on only one side is not copied.
  QStringList shared;  // the target's spelling of every column both have
  for (const QString& c : target) {
    if (source.contains(c, Qt::CaseInsensitive)) shared << c;
  }
  // Without a common column the table stays empty in the target, and the count check in
  // CopyRegister then compares it with the source.
  if (shared.isEmpty()) return;
  // Ordering by the first shared column gives the inserts a fixed order.
  QSqlQuery read = from.Run(
      QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(shared.join(", "), table, shared.first()),
      {}, "reading the rows to copy");
  // The insert runs on the target's own connection, so it belongs to the transaction CopyRegister
  // holds on `to`.
  QSqlQuery write(to.Connection());
  // One placeholder per shared column: three columns give "?, ?, ?".
  const QString placeholders = QStringList(shared.size(), QStringLiteral("?")).join(", ");
  if (!write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, shared.join(", "), placeholders))) {
    throw RegisterError(RegisterTr::tr("The register %1 cannot take the rows of %2: %3")
                            .arg(to.Path(), table, write.lastError().text()));
  }
  while (read.next()) {
    // Position i in the INSERT matches position i in the SELECT, as both lists come from `shared`.
    for (int i = 0; i < shared.size(); ++i) write.bindValue(i, read.value(i));
    if (!write.exec()) {
      throw RegisterError(RegisterTr::tr("The register %1 cannot take a row of %2: %3")
                              .arg(to.Path(), table, write.lastError().text()));
    }
  }
  // Runs after every row is inserted, so MAX sees all copied keys.
  if (to.IsServer()) ContinueKeys(to, table, shared);
}

// The tables of a server's database, looked at before the desk makes its schema in it.
QStringList ServerTables(const ServerAddress& address, QString* error) {
  // A fresh connection name keeps this probe apart from any open register.
  const QString name = NextConnectionName();
  QStringList tables;
  {
    QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    probe.setConnectOptions(address.ConnectOptions());
    if (probe.open()) {
      tables = probe.tables();
      probe.close();
    } else {
      *error = probe.lastError().text().trimmed();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return tables;
}

}  // namespace

RegisterPlace RegisterPlace::Parse(const QString& text) {
  RegisterPlace p;
  if (text.startsWith(QLatin1String("service="))) {
    p.server = ServerAddress{};
    // mid(8) drops the eight characters of "service=": "service=finance" gives the service
    // "finance".
    p.server->service = text.mid(8);
  } else if (text.startsWith(QLatin1String("postgresql://")) ||
             text.startsWith(QLatin1String("postgres://"))) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.path().size() < 2) {
      throw RegisterError(
          RegisterTr::tr("\"%1\" is not postgresql://USER@HOST:PORT/DATABASE.").arg(text));
    }
    if (!url.password().isEmpty() || url.hasQuery()) {
      throw RegisterError(
          RegisterTr::tr("The address of a register holds no password and no "
                         "options: the password belongs in ~/.pgpass, options "
                         "in a service."));
    }
    p.server = ServerAddress{};
    p.server->host = url.host();
    // port(0) yields 0 when the URI has no port, which ServerAddress takes as libpq's default.
    p.server->port = url.port(0);
    p.server->user = url.userName();
    // Drops the leading slash: path "/tessaro" gives the database "tessaro".
    p.server->database = url.path().mid(1);
  } else {
    // Any other text is taken as an SQLite path, unchecked here.
    p.file = text;
  }
  return p;
}

QString RegisterPlace::Describe() const {
  return server ? server->Describe() : QDir::toNativeSeparators(file);
}

Database OpenPlace(const RegisterPlace& place) {
  if (place.server) return Database::OpenServer(*place.server);
  // A missing file is refused here, before Database::OpenFile is reached.
  if (!QFileInfo::exists(place.file)) {
    throw RegisterError(
        RegisterTr::tr("There is no register %1.").arg(QDir::toNativeSeparators(place.file)));
  }
  return Database::OpenFile(place.file);
}

Database OpenEmptyPlace(const RegisterPlace& place) {
  if (!place.server) {
    if (QFileInfo::exists(place.file)) {
      throw RegisterError(RegisterTr::tr("%1 exists already; a register is copied into a new "
                                         "file only.")
                              .arg(QDir::toNativeSeparators(place.file)));
    }
    return Database::OpenFile(place.file);
  }
  QString error;
  // The tables are probed on a separate connection because OpenServer would create the schema in
  // an empty database, and that new schema could no longer be told apart from a table left by
  // someone else.
  const QStringList tables = ServerTables(*place.server, &error);
  if (!error.isEmpty()) {
    throw RegisterError(
        RegisterTr::tr("The register %1 cannot be reached: %2").arg(place.Describe(), error));
  }
  // Any table at all is refused, even one of this program. The message names the first table.
  if (!tables.isEmpty()) {
    throw RegisterError(RegisterTr::tr("The database %1 is not empty (it holds %2); a register "
                                       "is copied into an empty database only.")
                            .arg(place.Describe(), tables.first()));
  }
  return Database::OpenServer(*place.server);
}

std::vector<TableCount> CopyRegister(Database& from, Database& to) {
  if (from.SchemaVersion() != to.SchemaVersion()) {
    throw RegisterError(RegisterTr::tr("The registers %1 and %2 are of different schemas.")
                            .arg(from.Path(), to.Path()));
  }
  std::vector<TableCount> counts;
  // Both transactions stay open until every table is copied and counted.
  Transaction read(from);  // one consistent view of the source
  Transaction t(to);
  for (const QString& table : RequiredTables()) {
    // The target keeps its own version row, written when it was opened.
    if (table == QLatin1String("Desk_Schema")) continue;
    // Removes the seed rows the new register was made with, so the copied keys do not collide with
    // them.
    to.Run("DELETE FROM " + table, {}, "emptying the new register");
    CopyTable(from, to, table);
    counts.push_back({table, Count(from, table), Count(to, table)});
  }
  for (const TableCount& c : counts) {
    // Checked only after every table is copied. A single mismatch, such as 12 source rows against
    // 11 copied, throws before either commit.
    if (c.source != c.target) {
      throw RegisterError(RegisterTr::tr("The copy of %1 has %2 rows, the register %3 has %4; "
                                         "nothing was saved.")
                              .arg(c.table)
                              .arg(c.target)
                              .arg(from.Path())
                              .arg(c.source));
    }
  }
  // The target is committed before the source's read transaction. If that commit throws, the read
  // is never committed.
  t.Commit();
  read.Commit();
  return counts;
}

}  // namespace zhangtai
