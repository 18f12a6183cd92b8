// The two statement forms that reach into another database file by naming it after `in`:
//   SELECT * into T in "P" FROM S [tail]     (copy the rows of S into a new table T of file P)
//   insert into T select * from S in "P"     (append the rows of table S of file P to T)
// They are recognised (letter case and blank runs free) and rewritten for SQLite, which reaches
// another file through ATTACH. Pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ts::db {

// The schema name under which the other file is attached while the statement runs.
inline constexpr std::string_view kAttachedSchema = "jet_in";

// A recognised statement: attach `path` as kAttachedSchema, run `sql`, detach.
struct MappedStatement {
  std::string path;  // the file named between the double quotes
  std::string sql;   // the statement for SQLite, naming tables of that file as jet_in.T
  // For a copy of a whole table (the first form without a tail), the same result in two
  // steps to run in one transaction: `create` makes the empty table with the columns `sql`
  // would give it, `fill` copies the rows, which SQLite then does by carrying the stored
  // records over as they are instead of decoding and encoding every row. Both empty otherwise.
  std::string create;
  std::string fill;
};

// Returns the rewritten statement for the two forms above, or nothing for any other text
// (which is run as it stands). Table names must be plain identifiers (letters, digits, '_',
// not starting with a digit) and the path must not be empty; otherwise the text is not
// recognised. The tail of the first form (for example a where clause) is kept as written.
std::optional<MappedStatement> MapJetStatement(std::string_view sql);

}  // namespace ts::db
