// Feeds arbitrary text to the recognition of the cross-file statements and traps when a
// recognised statement's parts break the rules the mapping promises (platform/db/jet.h).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/db/jet.h"

namespace {

bool PlainName(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (unsigned char c : name) {
    if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  }
  return true;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto mapped = ts::db::MapJetStatement(text);
  if (!mapped) return 0;
  if (mapped->path.empty() || mapped->path.find('"') != std::string::npos) std::abort();
  const bool append = !mapped->appendTo.empty() || !mapped->appendFrom.empty();
  if (append) {
    // The append: no statement of its own (it needs both tables' columns), two plain names,
    // and the statement built from them appends into the main file from the attached one.
    if (!mapped->sql.empty() || !mapped->create.empty() || !mapped->fill.empty() ||
        !PlainName(mapped->appendTo) || !PlainName(mapped->appendFrom)) {
      std::abort();
    }
    auto statement =
        ts::db::AppendByName("main", mapped->appendTo, {"id", "Payee"}, ts::db::kAttachedSchema,
                             mapped->appendFrom, {"PAYEE", "amount"});
    if (!statement || *statement != "INSERT INTO main.\"" + mapped->appendTo +
                                        "\" (\"Payee\") SELECT \"PAYEE\" FROM jet_in.\"" +
                                        mapped->appendFrom + "\"") {
      std::abort();
    }
    return 0;
  }
  // The copy into the other file: one CREATE TABLE ... AS SELECT, its tail kept as written.
  if (!StartsWith(mapped->sql, "CREATE TABLE jet_in.\"")) std::abort();
  // The two-step form of a whole-table copy: both steps or neither, each one statement.
  if (mapped->create.empty() != mapped->fill.empty()) std::abort();
  if (!mapped->create.empty()) {
    if (!StartsWith(mapped->create, "CREATE TABLE jet_in.\"") ||
        !StartsWith(mapped->fill, "INSERT INTO jet_in.\"") ||
        mapped->create.find(';') != std::string::npos ||
        mapped->fill.find(';') != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
