// Connections, commands and record sets over SQLite (see db.h).
#include "platform/db/db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/db/ascii.h"
#include "platform/db/jet.h"
#include "platform/db/workgroup.h"

namespace ts::db {
namespace {

// Reads one value starting at `pos` (after the '='), quoted or plain; leaves `pos` after the
// ';' that ends it (or at the end).
std::string ReadValue(std::string_view text, size_t& pos, const std::string& key) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  // A value that opens with ' or " is read as quoted. Everything up to the matching quote is kept
  // as it stands, including ';' and blanks, so quoted values are never trimmed. For example,
  // "a;b""c" ; yields a;b"c.
  if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
    char quote = text[pos++];
    std::string value;
    for (;;) {
      if (pos >= text.size()) throw DbError("connection string: unterminated quote in " + key);
      if (text[pos] == quote) {
        // A doubled quote stands for one quote character and does not end the value. Only the
        // quote that opened the value counts, so a ' inside a "-quoted value is ordinary text.
        if (pos + 1 < text.size() && text[pos + 1] == quote) {
          value += quote;
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      value += text[pos++];
    }
    while (pos < text.size() && text[pos] == ' ') ++pos;
    // After the closing quote only blanks may come before ';' or the end of the text. Text such as
    // "x"y is refused instead of being silently joined to the value.
    if (pos < text.size() && text[pos] != ';') {
      throw DbError("connection string: text after the quoted value of " + key);
    }
    // Steps past the ';' so the caller's loop starts at the next key.
    if (pos < text.size()) ++pos;
    return value;
  }
  // A plain value runs to the next ';' or to the end of the text and is trimmed of blanks, so it
  // cannot hold a ';' or keep outer blanks.
  size_t end = text.find(';', pos);
  if (end == std::string_view::npos) end = text.size();
  std::string value(AsciiTrim(text.substr(pos, end - pos)));
  // When no ';' was found, end + 1 would pass the end of the text; min keeps pos at text.size(),
  // which ends the caller's loop.
  pos = std::min(end + 1, text.size());
  return value;
}

// A value is left bare only when reading it back bare gives it unchanged: it has no ';' or quote
// character and no leading or trailing blank. Any other value is wrapped in double quotes, with
// each inner " doubled, which is the form ReadValue undoes. For example, ` p;"w ` becomes `" p;""w
// "`.
std::string QuoteIfNeeded(const std::string& value) {
  bool plain =
      value.find_first_of(";\"'") == std::string::npos && AsciiTrim(value).size() == value.size();
  if (plain) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
  // Builds the error from SQLite's message for the handle; a null handle is reported as out of
  // memory.
  throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Prepares exactly one statement; trailing text other than blanks and one ';' is refused so
// that one call never runs two statements.
sqlite3_stmt* Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK) {
    Fail(db, "statement rejected");
  }
  // Text that is empty or holds only blanks or comments prepares with SQLITE_OK but gives no
  // statement; that case is refused here.
  if (stmt == nullptr) throw DbError("statement rejected: empty statement");
  // `tail` marks where the first statement ends inside `sql`. For "delete from T; delete from T"
  // the rest is " delete from T". That is refused after finalizing the prepared statement, so
  // neither delete runs.
  std::string_view rest(tail, sql.data() + sql.size() - tail);
  if (!AsciiTrim(rest).empty()) {
    sqlite3_finalize(stmt);
    throw DbError("statement rejected: more than one statement");
  }
  return stmt;
}

void Bind(sqlite3* db, sqlite3_stmt* stmt, std::span<const Value> params) {
  // The number of values must equal the statement's parameter count, so a missing or extra value
  // is caught before anything runs. On every failure the statement is finalized here, so callers
  // must not finalize it again.
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt)) {
    sqlite3_finalize(stmt);
    throw DbError("statement has " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                  " parameters, " + std::to_string(params.size()) + " given");
  }
  for (size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1.
    int index = static_cast<int>(i) + 1;
    // The bind call is chosen by the alternative held: monostate binds NULL, int64_t and double
    // bind numbers, and the remaining std::string binds text with its exact byte length.
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
    int rc = std::visit(
        [&](const auto& v) -> int {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>)
            return sqlite3_bind_null(stmt, index);
          else if constexpr (std::is_same_v<T, int64_t>)
            return sqlite3_bind_int64(stmt, index, v);
          else if constexpr (std::is_same_v<T, double>)
            return sqlite3_bind_double(stmt, index, v);
          else
            return sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()),
                                     SQLITE_TRANSIENT);
        },
        params[i]);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      Fail(db, "binding a parameter");
    }
  }
}

Value ColumnValue(sqlite3_stmt* stmt, int column) {
  // Maps the column's storage class to a Value. Text and blobs both fall to the default branch and
  // become a std::string of their bytes, so a blob reads back as text.
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
      return std::monostate{};
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, column);
    default: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      int size = sqlite3_column_bytes(stmt, column);
      // A zero-length value may come back as a null pointer; that case gives an empty string.
      return std::string(bytes ? bytes : "", bytes ? static_cast<size_t>(size) : 0);
    }
  }
}

// Runs a prepared statement to its end and finalizes it.
int64_t RunToEnd(sqlite3* db, sqlite3_stmt* stmt) {
  int rc;
  // Any rows the statement returns are stepped through and dropped, so the statement always runs
  // to its end.
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) Fail(db, "statement failed");
  // The count is that of the most recent insert, update or delete on the connection.
  return sqlite3_changes64(db);
}

int64_t ExecutePlain(sqlite3* db, std::string_view sql, std::span<const Value> params) {
  // Prepare and Bind each finalize the statement on their own failure, and RunToEnd always
  // finalizes it, so no statement is left open when this throws.
  sqlite3_stmt* stmt = Prepare(db, sql);
  Bind(db, stmt, params);
  return RunToEnd(db, stmt);
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // True only when stat succeeds and the path names a regular file; a missing path or a directory
  // gives false.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Runs the two-step form of a copy (see jet.h) as one unit: a failure leaves no table behind.
int64_t RunInSavepoint(sqlite3* db, const MappedStatement& mapped, std::span<const Value> params) {
  // A named savepoint also nests inside a transaction already open on the connection. RELEASE on
  // success keeps both the new table and its rows.
  ExecutePlain(db, "SAVEPOINT jet_in_copy", {});
  try {
    ExecutePlain(db, mapped.create, {});
    // Only the fill's row count is returned; the create step adds no rows.
    int64_t changed = ExecutePlain(db, mapped.fill, params);
    ExecutePlain(db, "RELEASE jet_in_copy", {});
    return changed;
  } catch (...) {
    // Rolling back to the savepoint undoes the create as well as any partial fill, and RELEASE
    // then removes the savepoint. The result of sqlite3_exec is ignored so that the original
    // exception is the one rethrown.
    sqlite3_exec(db, "ROLLBACK TO jet_in_copy; RELEASE jet_in_copy", nullptr, nullptr, nullptr);
    throw;
  }
}

// The column names of a table, in their order; an unknown table is an error.
std::vector<std::string> ColumnNames(sqlite3* db, std::string_view schema,
                                     const std::string& table) {
  sqlite3_stmt* stmt = Prepare(db, "SELECT name FROM pragma_table_info(?, ?) ORDER BY cid");
  const Value params[] = {table, std::string(schema)};
  Bind(db, stmt, params);
  std::vector<std::string> names;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* name = sqlite3_column_text(stmt, 0);
    names.emplace_back(name ? reinterpret_cast<const char*>(name) : "");
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) Fail(db, "reading the columns of " + table);
  // table_info yields no rows for a table that does not exist, so an empty list is reported as a
  // missing table.
  if (names.empty()) throw DbError("no such table: " + table);
  return names;
}

// The append of a cross-file statement, column by column name (see jet.h).
int64_t AppendByColumnName(sqlite3* db, const MappedStatement& mapped,
                           std::span<const Value> params) {
  // AppendByName receives the column lists of the target in main and of the source in the attached
  // file. It gives nothing when the two share no column name.
  auto sql = AppendByName("main", mapped.appendTo, ColumnNames(db, "main", mapped.appendTo),
                          kAttachedSchema, mapped.appendFrom,
                          ColumnNames(db, kAttachedSchema, mapped.appendFrom));
  if (!sql) {
    throw DbError("tables " + mapped.appendTo + " and " + mapped.appendFrom +
                  " have no column in common");
  }
  return ExecutePlain(db, *sql, params);
}

// Carries out a cross-file statement: the other file must exist (it is never created here),
// is attached for the statement only and detached whatever happens.
int64_t ExecuteMapped(sqlite3* db, const MappedStatement& mapped, std::span<const Value> params,
                      bool scratch) {
  // The check is made first because ATTACH would otherwise create a new, empty file at the path.
  if (!IsRegularFile(mapped.path)) throw DbError("could not find file '" + mapped.path + "'");
  // The path is bound as a parameter, so quotes inside it need no escaping; only the constant
  // schema name is spliced into the text.
  Value path = mapped.path;
  ExecutePlain(db, "ATTACH DATABASE ? AS " + std::string(kAttachedSchema), {&path, 1});
  try {
    if (scratch) {
      const std::string schema(kAttachedSchema);
      ExecutePlain(db, "PRAGMA " + schema + ".journal_mode=OFF", {});
      ExecutePlain(db, "PRAGMA " + schema + ".synchronous=OFF", {});
    }
    // There are three cases. An append (appendTo set) matches columns by name; a copy without a
    // create step runs as one statement; a copy with one runs in a savepoint.
    int64_t changed = !mapped.appendTo.empty() ? AppendByColumnName(db, mapped, params)
                      : mapped.create.empty()  ? ExecutePlain(db, mapped.sql, params)
                                               : RunInSavepoint(db, mapped, params);
    // On success the detach goes through ExecutePlain, so a failed detach is reported. On the
    // failure path it is attempted with its result ignored, so the first error propagates.
    ExecutePlain(db, "DETACH DATABASE " + std::string(kAttachedSchema), {});
    return changed;
  } catch (...) {
    sqlite3_exec(db, ("DETACH DATABASE " + std::string(kAttachedSchema)).c_str(), nullptr, nullptr,
                 nullptr);
    throw;
  }
}

}  // namespace

ConnectionSettings ParseConnectionString(std::string_view text) {
  ConnectionSettings settings;
  size_t pos = 0;
  // Each turn reads one part: it looks for the next '=' and the next ';' from pos, then either
  // skips a blank part or reads one key and its value.
  while (pos < text.size()) {
    size_t eq = text.find('=', pos);
    size_t semi = text.find(';', pos);
    // A part with no '=' before its ';' must be blank. Empty parts such as ";;" or a trailing ';'
    // are skipped, while "Provider;Password=x" throws.
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      if (!AsciiTrim(text.substr(pos, semi == std::string_view::npos ? text.npos : semi - pos))
               .empty()) {
        throw DbError("connection string: a part without '='");
      }
      if (semi == std::string_view::npos) break;
      pos = semi + 1;
      continue;
    }
    // The key is trimmed and lowered, so " DATA SOURCE " matches "data source". A repeated key
    // overwrites the earlier value, and unknown keys such as Persist Security Info are read and
    // dropped.
    std::string key = AsciiLower(AsciiTrim(text.substr(pos, eq - pos)));
    pos = eq + 1;
    std::string value = ReadValue(text, pos, key);
    if (key == "provider")
      settings.provider = value;
    else if (key == "data source")
      settings.dataSource = value;
    else if (key == "user id")
      settings.userId = value;
    else if (key == "password")
      settings.password = value;
    else if (key == "jet oledb:system database")
      settings.systemDatabase = value;
  }
  return settings;
}

std::string BuildConnectionString(const ConnectionSettings& s) {
  // The provider constant is always written and s.provider is ignored. The fixed last part is read
  // and dropped by the parser, since its key is not one it keeps.
  return "Provider=" + std::string(kJetProvider) + ";Data Source=" + QuoteIfNeeded(s.dataSource) +
         ";User ID=" + QuoteIfNeeded(s.userId) + ";Password=" + QuoteIfNeeded(s.password) +
         ";Jet OLEDB:System database=" + QuoteIfNeeded(s.systemDatabase) +
         "; Persist Security Info=False";
}

Connection::~Connection() { Close(); }

void Connection::Open() {
  // Closing first means any throw below leaves the connection closed. The checks run in this
  // order: provider, account, database file. The database is only opened after the account passes.
  Close();
  ConnectionSettings s = ParseConnectionString(ConnectionString);
  if (AsciiLower(s.provider) != AsciiLower(kJetProvider)) {
    throw DbError("provider '" + s.provider + "' is not supported");
  }
  if (s.systemDatabase.empty()) {
    // Without a workgroup file, the only accepted account is none or "admin" in any case, and only
    // with an empty password.
    if (!s.password.empty() || !(s.userId.empty() || AsciiLower(s.userId) == "admin")) {
      throw DbError("not a valid account name or password");
    }
  } else {
    if (!IsRegularFile(s.systemDatabase)) {
      throw DbError("could not find workgroup file '" + s.systemDatabase + "'");
    }
    // A refused account gets the same message as one refused without a workgroup file, and it
    // never says whether the name or the password was wrong.
    if (!CheckWorkgroupUser(s.systemDatabase, s.userId, s.password)) {
      throw DbError("not a valid account name or password");
    }
  }
  if (!IsRegularFile(s.dataSource)) throw DbError("could not find file '" + s.dataSource + "'");
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(s.dataSource.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    // A failed open may still return a handle, which has to be closed; the message is copied
    // before closing, since it belongs to that handle.
    sqlite3_close(db);
    throw DbError("cannot open '" + s.dataSource + "': " + message);
  }
  // Waits up to 5000 ms on a locked database before giving up with a busy error.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_extended_result_codes(db, 1);
  // Reading the schema proves the file is a database before anything relies on it.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    std::string message = sqlite3_errmsg(db);
    sqlite3_close(db);
    throw DbError("cannot open '" + s.dataSource + "': " + message);
  }
  // db_ is set only after every check has passed, so Connected() stays false when anything throws.
  db_ = db;
}

void Connection::Close() noexcept {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::vector<std::string> Connection::GetTableNames() {
  // Lists the table rows of sqlite_master. The escaped underscore makes the pattern match the
  // literal prefix "sqlite_", which drops tables such as the one AUTOINCREMENT creates. rowid
  // order follows creation order.
  if (!db_) throw DbError("connection is closed");
  Recordset rs;
  rs.Open(*this,
          "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
          "ESCAPE '\\' ORDER BY rowid");
  std::vector<std::string> names;
  for (; !rs.Eof(); rs.MoveNext()) names.push_back(rs.FieldByName("name").AsString());
  return names;
}

int64_t Connection::Execute(std::string_view sql, std::span<const Value> params) {
  if (!db_) throw DbError("connection is closed");
  // MapJetStatement gives a mapping only for the two cross-file forms; any other text runs
  // unchanged on this connection's file.
  if (auto mapped = MapJetStatement(sql)) {
    return ExecuteMapped(db_, *mapped, params, ScratchAttachments);
  }
  return ExecutePlain(db_, sql, params);
}

std::optional<int64_t> Field::AsInteger(std::string_view column) const {
  auto bad = [&]() -> DbError {
    return DbError("column " + std::string(column) + " does not hold an integer");
  };
  if (IsNull()) return std::nullopt;
  if (auto* i = std::get_if<int64_t>(&value_)) return *i;
  if (auto* d = std::get_if<double>(&value_)) {
    // A real must be finite and whole, and smaller than about 9.2e18 in size, so the cast stays
    // inside the int64_t range. For example, 3.0 gives 3 and 2.5 throws.
    if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) {
      return static_cast<int64_t>(*d);
    }
    throw bad();
  }
  std::string_view text = AsciiTrim(std::get<std::string>(value_));
  // from_chars does not accept a leading '+', so it is removed. The whole trimmed text must then
  // be read: " -12 " gives -12, while "1x" and "" throw.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t out = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) throw bad();
  return out;
}

std::string Field::AsString() const {
  if (IsNull()) return {};
  if (auto* i = std::get_if<int64_t>(&value_)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&value_)) {
    char buf[32];
    // to_chars without a format gives the shortest text that reads back as the same double, for
    // example 2.5 as "2.5"; that always fits in 32 bytes.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, end);
  }
  return std::get<std::string>(value_);
}

Recordset::~Recordset() { Close(); }

void Recordset::Open(Connection& connection, std::string_view sql, std::span<const Value> params) {
  // Any earlier statement is finalized first. The connection's handle is kept for error messages,
  // and the first Step makes Eof() true at once for an empty result.
  Close();
  if (!connection.Connected()) throw DbError("connection is closed");
  db_ = connection.Handle();
  sqlite3_stmt* stmt = Prepare(db_, sql);
  Bind(db_, stmt, params);  // finalizes the statement on failure
  stmt_ = stmt;
  Step();
}

void Recordset::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    eof_ = false;
    return;
  }
  eof_ = true;
  if (rc != SQLITE_DONE) {
    // The message is read before Close, so it is the one from the failed step.
    std::string message = sqlite3_errmsg(db_);
    Close();
    throw DbError("query failed: " + message);
  }
}

void Recordset::Close() noexcept {
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  // Leaving eof_ true means MoveNext and FieldByName refuse with "no current row" after Close.
  eof_ = true;
}

void Recordset::MoveNext() {
  if (!stmt_ || eof_) throw DbError("no current row");
  Step();
}

Field Recordset::FieldByName(std::string_view name) const {
  if (!stmt_ || eof_) throw DbError("no current row");
  std::string wanted = AsciiLower(name);
  // A linear scan comparing ASCII-lowered names, in which the first match wins. The value is
  // copied into the returned Field, so it does not depend on the statement afterwards.
  for (int i = 0, n = sqlite3_column_count(stmt_); i < n; ++i) {
    if (AsciiLower(sqlite3_column_name(stmt_, i)) == wanted) return Field(ColumnValue(stmt_, i));
  }
  throw DbError("no column " + std::string(name));
}

}  // namespace ts::db
