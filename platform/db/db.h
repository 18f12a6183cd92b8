// Database access in the style the migration was written against: connection strings of the
// form "Provider=...;Data Source=...;User ID=...;Password=...;Jet OLEDB:System database=...",
// connections checked against a workgroup file, commands with bound parameters and forward-only
// record sets, over SQLite files.
// Threading: one Connection and what is opened on it belong to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ts::db {

// Every failure of this layer. Its text never carries a password or a bound value.
class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The provider name that connection strings must give (compared without regard to case).
inline constexpr std::string_view kJetProvider = "Microsoft.Jet.OLEDB.4.0";

// The parts of a connection string that this layer understands; other keys are ignored.
struct ConnectionSettings {
  std::string provider;
  std::string dataSource;  // database file
  std::string userId;      // empty: no account named
  std::string password;
  std::string systemDatabase;  // workgroup file; empty: none
};

// Parses "key=value;key=value". Keys are trimmed and compared without regard to case; a value
// may be quoted with '"' or '\'' (a doubled quote inside stands for one) so that it can hold
// ';'. Unquoted values are trimmed of blanks. Throws DbError naming the malformed key only.
ConnectionSettings ParseConnectionString(std::string_view text);

// The inverse: a connection string with the Jet provider whose values are quoted when needed.
std::string BuildConnectionString(const ConnectionSettings& settings);

// A column value or a bound parameter: null, integer, real or text (bytes as stored).
using Value = std::variant<std::monostate, int64_t, double, std::string>;

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::string ConnectionString;
  // When true, the file that a cross-file statement writes into (SELECT * into T in "P") is
  // treated as a scratch file: written without a rollback journal of its own and without
  // flushing it to the disk. For transfer files that are thrown away after use.
  bool ScratchAttachments = false;

  // Parses ConnectionString, checks the provider, checks the account against the workgroup
  // file (a wrong user or password fails) and opens the existing database file for reading
  // and writing. Throws DbError; the connection then stays closed.
  void Open();
  void Close() noexcept;
  bool Connected() const { return db_ != nullptr; }

  // Names of the user tables (system tables excluded), in the order SQLite lists them.
  std::vector<std::string> GetTableNames();

  // Runs one statement with '?' parameters bound in order. The two statement forms that name
  // another database file with `in "path"` are carried out on that file (see jet.h). Returns
  // the number of rows changed. Throws DbError.
  int64_t Execute(std::string_view sql, std::span<const Value> params = {});

  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// A statement prepared on an open connection; the text is the caller's, the values bound.
class Command {
 public:
  explicit Command(Connection& connection) : connection_(connection) {}
  std::string CommandText;
  std::vector<Value> Parameters;
  // Runs CommandText without a result set. Throws DbError.
  int64_t Execute() { return connection_.Execute(CommandText, Parameters); }

 private:
  Connection& connection_;
};

// One column of the current row of a Recordset.
class Field {
 public:
  explicit Field(Value value) : value_(std::move(value)) {}
  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  const Value& AsValue() const { return value_; }
  // The value as an integer: null gives nothing; a real must be whole; a text must be a
  // decimal integer. Anything else throws DbError naming the column.
  std::optional<int64_t> AsInteger(std::string_view column) const;
  // The value as text: null gives "", numbers their decimal form.
  std::string AsString() const;

 private:
  Value value_;
};

// A forward-only result of one SELECT. Open it, read FieldByName until Eof, MoveNext.
class Recordset {
 public:
  Recordset() = default;
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // Prepares and runs the query on the connection and moves to its first row. Throws DbError.
  void Open(Connection& connection, std::string_view sql, std::span<const Value> params = {});
  void Close() noexcept;
  bool Eof() const { return eof_; }
  void MoveNext();
  // The named column (case-insensitive) of the current row. Throws DbError when there is no
  // current row or no such column.
  Field FieldByName(std::string_view name) const;

 private:
  void Step();
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
  bool eof_ = true;
};

}  // namespace ts::db
