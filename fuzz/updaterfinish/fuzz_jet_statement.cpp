// Feeds arbitrary text to the recognition of the cross-file statements and traps when a
// recognised statement's parts break the rules the mapping promises.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/db/jet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto mapped = ts::db::MapJetStatement(text);
  if (!mapped) return 0;
  if (mapped->path.empty() || mapped->path.find('"') != std::string::npos) std::abort();
  bool create = mapped->sql.rfind("CREATE TABLE jet_in.\"", 0) == 0;
  bool insert = mapped->sql.rfind("INSERT INTO main.\"", 0) == 0;
  if (!create && !insert) std::abort();
  if (insert && mapped->sql.find(';') != std::string::npos) std::abort();
  // The two-step form of a whole-table copy: both steps or neither, each one statement.
  if (mapped->create.empty() != mapped->fill.empty()) std::abort();
  if (!mapped->create.empty()) {
    if (!create || mapped->create.rfind("CREATE TABLE jet_in.\"", 0) != 0 ||
        mapped->fill.rfind("INSERT INTO jet_in.\"", 0) != 0 ||
        mapped->create.find(';') != std::string::npos ||
        mapped->fill.find(';') != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
