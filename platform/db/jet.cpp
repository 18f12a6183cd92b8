// Recognition of the two cross-file statement forms (see jet.h).
#include "platform/db/jet.h"

#include <algorithm>
#include <cctype>

#include "platform/db/ascii.h"

namespace ts::db {
namespace {

// A cursor over the statement text with the few readers the two forms need.
class Scanner {
 public:
  // The scanner keeps only a view of the text, so the text must outlive it; pos_ starts at the
  // first character and only moves forward.
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  std::string_view Rest() const { return text_.substr(pos_); }

  // Skips blanks; returns whether at least one was skipped.
  bool Blanks() {
    // The return value lets callers demand a separator: both forms below need at least one blank
    // between every two tokens, so "select*" is not recognised.
    size_t start = pos_;
    while (!AtEnd() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    return pos_ > start;
  }

  // Reads a keyword (any letter case) that must not run on into a name character.
  bool Keyword(std::string_view word) {
    // `word` must be lower case, since only the text side is folded. Example: Keyword("in")
    // matches "IN \"p\"", but on "inner" it fails because the next 'n' continues a name, and pos_
    // is left unchanged.
    if (text_.size() - pos_ < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(text_[pos_ + i])) != word[i]) return false;
    }
    size_t end = pos_ + word.size();
    if (end < text_.size() && IsNameChar(text_[end])) return false;
    pos_ = end;
    return true;
  }

  // Advances past the character only when it matches exactly.
  bool Char(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  // A plain identifier: a letter or '_' first, then letters, digits and '_'.
  std::optional<std::string> Name() {
    // The first character must be a name character other than a digit, so "1T" is refused; on
    // refusal pos_ does not move.
    if (AtEnd() || std::isdigit(static_cast<unsigned char>(text_[pos_])) ||
        !IsNameChar(text_[pos_])) {
      return std::nullopt;
    }
    size_t start = pos_;
    while (!AtEnd() && IsNameChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  // A non-empty text between double quotes (no quote inside).
  std::optional<std::string> QuotedPath() {
    // No escape is read: the path ends at the next double quote, and a missing closing quote or
    // nothing between the quotes fails the form.
    if (!Char('"')) return std::nullopt;
    size_t close = text_.find('"', pos_);
    if (close == std::string_view::npos || close == pos_) return std::nullopt;
    std::string path(text_.substr(pos_, close - pos_));
    pos_ = close + 1;
    return path;
  }

 private:
  static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
  std::string_view text_;
  size_t pos_ = 0;
};

// Only the table is quoted; the schema is written as given, which suits the two plain schema names
// passed here. Example: ("main", "S") gives main."S".
std::string Quoted(std::string_view schema, const std::string& table) {
  return std::string(schema) + "." + QuoteIdentifier(table);
}

// SELECT * into T in "P" FROM S [tail]
std::optional<MappedStatement> MapSelectInto(std::string_view sql) {
  Scanner s(sql);
  s.Blanks();
  if (!s.Keyword("select") || !s.Blanks() || !s.Char('*') || !s.Blanks() || !s.Keyword("into") ||
      !s.Blanks()) {
    return std::nullopt;
  }
  auto target = s.Name();
  if (!target || !s.Blanks() || !s.Keyword("in") || !s.Blanks()) return std::nullopt;
  auto path = s.QuotedPath();
  if (!path || !s.Blanks() || !s.Keyword("from") || !s.Blanks()) return std::nullopt;
  auto source = s.Name();
  if (!source) return std::nullopt;
  // Whatever follows the source name is the tail; it must be empty or start with a blank, so "from
  // S;" fails because ';' is glued to the name.
  std::string_view tail = s.Rest();
  if (!tail.empty() && !std::isspace(static_cast<unsigned char>(tail.front()))) {
    return std::nullopt;
  }
  // Example: select * into T in "a.db" from S where x=1 gives sql CREATE TABLE jet_in."T" AS
  // SELECT * FROM main."S" where x=1, with the tail kept as written and create and fill left
  // empty.
  const std::string into = Quoted(kAttachedSchema, *target), from = Quoted("main", *source);
  const std::string copy = "CREATE TABLE " + into + " AS SELECT * FROM " + from;
  MappedStatement mapped{*path, copy + std::string(tail), "", ""};
  // The two-step form is filled in only when nothing remains of the tail after trimming; the LIMIT
  // 0 copy gives the new table the same columns as the one-step statement while leaving it empty.
  if (AsciiTrim(tail).empty()) {
    mapped.create = copy + " LIMIT 0";
    mapped.fill = "INSERT INTO " + into + " SELECT * FROM " + from;
  }
  return mapped;
}

// insert into T select * from S in "P"
std::optional<MappedStatement> MapInsertFrom(std::string_view sql) {
  Scanner s(sql);
  s.Blanks();
  if (!s.Keyword("insert") || !s.Blanks() || !s.Keyword("into") || !s.Blanks()) {
    return std::nullopt;
  }
  auto target = s.Name();
  if (!target || !s.Blanks() || !s.Keyword("select") || !s.Blanks() || !s.Char('*') ||
      !s.Blanks() || !s.Keyword("from") || !s.Blanks()) {
    return std::nullopt;
  }
  auto source = s.Name();
  if (!source || !s.Blanks() || !s.Keyword("in") || !s.Blanks()) return std::nullopt;
  auto path = s.QuotedPath();
  if (!path) return std::nullopt;
  // Trailing blanks are allowed, but any other text after the path, such as a where clause, makes
  // the form unrecognised.
  s.Blanks();
  if (!s.AtEnd()) return std::nullopt;
  // No SQL is built here: sql stays empty and the two table names are passed on, so the caller can
  // build the statement with AppendByName once the column lists are known.
  return MappedStatement{*path, "", "", "", *target, *source};
}

}  // namespace

// Example: the name a"b becomes "a""b".
std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::optional<std::string> AppendByName(std::string_view toSchema, const std::string& to,
                                        const std::vector<std::string>& toColumns,
                                        std::string_view fromSchema, const std::string& from,
                                        const std::vector<std::string>& fromColumns) {
  std::string into, select;
  // Walks the target list, so the output follows the target's order and spelling, and target
  // columns with no match are skipped. Example: to {Id, Name, Extra}, from {name, id} gives ("Id",
  // "Name") SELECT "id", "name".
  for (const auto& column : toColumns) {
    const std::string key = AsciiLower(column);
    // Takes the first source column whose lowered name matches, so if two source columns differ
    // only in letter case, the earlier one is used.
    auto same = std::find_if(fromColumns.begin(), fromColumns.end(),
                             [&](const std::string& c) { return AsciiLower(c) == key; });
    if (same == fromColumns.end()) continue;
    if (!into.empty()) {
      into += ", ";
      select += ", ";
    }
    into += QuoteIdentifier(column);
    select += QuoteIdentifier(*same);
  }
  if (into.empty()) return std::nullopt;
  return "INSERT INTO " + Quoted(toSchema, to) + " (" + into + ") SELECT " + select + " FROM " +
         Quoted(fromSchema, from);
}

std::optional<MappedStatement> MapJetStatement(std::string_view sql) {
  // The copy form is tried first; the two forms begin with different keywords, so at most one can
  // match.
  if (auto mapped = MapSelectInto(sql)) return mapped;
  return MapInsertFrom(sql);
}

}  // namespace ts::db
