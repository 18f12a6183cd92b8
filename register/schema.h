// The desk's schema: the statements that create each version and upgrade from the one
// before, written once for every driver (docs/desk-schema.md describes the tables).
// Pure data; safe from any thread.
#pragma once

#include <QString>
#include <QStringList>

namespace zhangtai {

// The version this program creates and expects; a database of a lower version is upgraded,
// one of a higher version is refused.
inline constexpr int kSchemaVersion = 1;

// The statements that create the current schema (without the seed rows) for a driver
// ("QSQLITE" or "QPSQL"): an automatic key is spelled as each of them needs.
QStringList CreateStatements(const QString& driver);

// The statements that bring a database of version `from` to `from` + 1.
QStringList UpgradeStatements(const QString& driver, int from);

// The tables the desk's schema must have before it is used (the Part of the schema that the
// updater's migration carries comes first).
const QStringList& RequiredTables();

// The administrator a new database starts with, the default password he must replace at
// the first sign-in, and the sample cheque's bill type.
inline constexpr const char* kAdministrator = "admin";
inline constexpr const char* kDefaultAdministratorPassword = "517093";
inline constexpr int kSampleChequeType = 1;
inline constexpr const char* kSampleChequeTemplate = "cheque.tpl";

}  // namespace zhangtai
