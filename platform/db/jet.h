// The two statement forms that reach into another database file by naming it after `in`:
//   SELECT * into T in "P" FROM S [tail]     (copy the rows of S into a new table T of file P)
//   insert into T select * from S in "P"     (append the rows of table S of file P to T)
// The append matches columns by name, as the database engine these statements come from does:
// a column of T that S lacks takes its default, a column of S that T lacks is left behind, and
// a column that both have is carried whatever its position.
// They are recognised (letter case and blank runs free) and rewritten for SQLite, which reaches
// another file through ATTACH. Pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts::db {

// The schema name under which the other file is attached while the statement runs.
inline constexpr std::string_view kAttachedSchema = "jet_in";

// A recognised statement: attach `path` as kAttachedSchema, run `sql`, detach.
struct MappedStatement {
  std::string path;  // the file named between the double quotes
  std::string sql;   // the statement for SQLite, naming tables of that file as jet_in.T;
                     // empty for the append, whose statement needs the two tables' columns
  // For a copy of a whole table (the first form without a tail), the same result in two
  // steps to run in one transaction: `create` makes the empty table with the columns `sql`
  // would give it, `fill` copies the rows, which SQLite then does by carrying the stored
  // records over as they are instead of decoding and encoding every row. Both empty otherwise.
  std::string create;
  std::string fill;
  // For the append: the table of the main file that receives the rows and the table of the
  // other file they come from. Empty otherwise.
  std::string appendTo;
  std::string appendFrom;
};

// The statement that appends the rows of `from` to `to`, copying the columns the two lists
// share: names compare ignoring ASCII letter case, the target's spelling and order are used,
// every name is quoted. Nothing when the lists share no column.
std::optional<std::string> AppendByName(std::string_view toSchema, const std::string& to,
                                        const std::vector<std::string>& toColumns,
                                        std::string_view fromSchema, const std::string& from,
                                        const std::vector<std::string>& fromColumns);

// A name quoted for SQLite: between double quotes, a double quote inside doubled.
std::string QuoteIdentifier(std::string_view name);

// Returns the rewritten statement for the two forms above, or nothing for any other text
// (which is run as it stands). Table names must be plain identifiers (letters, digits, '_',
// not starting with a digit) and the path must not be empty; otherwise the text is not
// recognised. The tail of the first form (for example a where clause) is kept as written.
std::optional<MappedStatement> MapJetStatement(std::string_view sql);

}  // namespace ts::db
