// Arbitrary bytes as a table file (CSV, XLSX or XLS by their first bytes): the reader either
// refuses them with a SheetError or gives a table whose rows are all as wide as the widest and
// within the limits.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sheets/sheets.h"

// libfreexl 1.0.6 loses 240 bytes on some damaged files it refuses; that is its own leak,
// bounded per file, and not one this reader can free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfreexl.so"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libfreexl reads only from a path, so every input goes through one file of this process.
  static const struct Scratch {
    std::string path = "/tmp/sheets_read_fuzz." + std::to_string(::getpid());
    ~Scratch() { ::unlink(path.c_str()); }
  } scratch;
  const std::string& path = scratch.path;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ts::sheets::ReadOptions options;
  options.Limits.MaxEntryBytes = 4u << 20;
  options.Limits.MaxRows = 1000;
  options.Limits.MaxColumns = 100;
  options.Limits.MaxCells = 20000;
  try {
    const ts::sheets::Table t = ts::sheets::ReadTable(path, options);
    if (t.Rows.size() != t.RowNumbers.size() || t.Rows.size() > options.Limits.MaxRows)
      std::abort();
    for (const auto& row : t.Rows) {
      if (row.size() != t.Rows[0].size() || row.size() > options.Limits.MaxColumns) std::abort();
    }
  } catch (const ts::sheets::SheetError&) {
  }
  return 0;
}
