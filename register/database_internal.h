// Pieces of the database layer shared by its own files (database.cpp, schema_upgrade.cpp,
// server_database.cpp); not for the rest of the desk.
#pragma once

#include <QString>

namespace zhangtai {

class Database;

// A fresh name for each Qt SQL connection.
QString NextConnectionName();

// "The database X cannot be used: reason. It was left as it is; …"
QString Damaged(const QString& where, const QString& reason);

// The rows a new database starts with (schema version, administrator, sample cheque,
// purposes, kinds of payee), inside the caller's transaction.
void SeedNewDatabase(Database& db);

}  // namespace zhangtai
