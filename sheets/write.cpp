// Writing tables: CSV for Excel (UTF-8 with a byte-order mark, CRLF) and XLSX through
// libxlsxwriter; both saved through ReplaceFileContents.
#include <unistd.h>
#include <xlsxwriter.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iterator>

#include "common/file_replace.h"
#include "common/text.h"
#include "sheets/sheets.h"

namespace ts::sheets {
namespace {

// Wraps the text in double quotes as it stands, with no escaping of quotes inside; used only to
// set paths and cell text apart in error messages.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Turns a FileReplaceError into a SheetError that names the path, so callers of WriteCsv and
// WriteXlsx only need to catch SheetError.
void Save(const std::string& path, std::string_view bytes) {
  try {
    ReplaceFileContents(path, bytes, "the table");
  } catch (const FileReplaceError& e) {
    throw SheetError(Quoted(path) + " cannot be saved: " + e.what());
  }
}

std::string CsvField(const std::string& f) {
  // A field is quoted when it holds a comma, a quote, CR or LF, or when it starts or ends with a
  // space or tab, so those blanks survive a read. For example, abc stays as it is, " x" becomes
  // "\" x\"", and a"b becomes "\"a\"\"b\"". An empty field is written as nothing.
  const bool quote = f.find_first_of(",\"\r\n") != std::string::npos ||
                     (!f.empty() && (f.front() == ' ' || f.front() == '\t' || f.back() == ' ' ||
                                     f.back() == '\t'));
  if (!quote) return f;
  std::string out = "\"";
  for (const char c : f) {
    // A quote inside a quoted field is written twice.
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// A temporary file name for libxlsxwriter, which writes only to a path; removed on return.
class TempFile {
 public:
  TempFile() {
    // mkstemp creates the file and puts unique characters in place of the XXXXXX in pattern, which
    // is why pattern must be writable.
    std::string pattern = (std::filesystem::temp_directory_path() / "ts-sheet-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    // The descriptor is closed at once because libxlsxwriter opens the path itself; the empty file
    // keeps the name reserved until then.
    if (fd < 0) throw SheetError("No temporary file can be made for the XLSX file.");
    ::close(fd);
    path_ = pattern;
  }
  ~TempFile() { ::unlink(path_.c_str()); }
  // Copying is deleted so that two objects never unlink the same path.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct Book {
  lxw_workbook* wb = nullptr;
  // Frees the workbook only if it was not closed; WriteXlsx sets wb to null after workbook_close
  // so the workbook is not freed twice.
  ~Book() {
    if (wb != nullptr) lxw_workbook_free(wb);
  }
};

}  // namespace

void WriteCsv(const std::string& path, const std::vector<std::vector<std::string>>& rows) {
  // Output starts with the UTF-8 byte-order mark, so no rows gives just those three bytes. Each
  // row, the last included, ends in CRLF. Rows of different lengths are not padded.
  std::string out = "\xEF\xBB\xBF";
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c != 0) out += ',';
      out += CsvField(row[c]);
    }
    out += "\r\n";
  }
  Save(path, out);
}

void WriteXlsx(const std::string& path, const std::vector<std::vector<std::string>>& rows,
               const WriteOptions& options) {
  // Gives 1-based positions for messages, so r = 0, c = 2 reads "row 1, column 3".
  const auto where = [&](size_t r, size_t c) {
    return Quoted(path) + ", row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1);
  };
  if (rows.size() > LXW_ROW_MAX) {
    throw SheetError(Quoted(path) + ": " + std::to_string(rows.size()) +
                     " rows are more than a sheet holds.");
  }
  // Every amount is checked before anything is written.
  std::vector<std::vector<double>> amounts(rows.size());
  // The header row is skipped, and its amounts entry stays empty. Columns beyond options.Types,
  // and empty cells, are not parsed. All of this runs before the temporary file exists, so a bad
  // amount throws before anything is created.
  for (size_t r = options.Header ? 1 : 0; r < rows.size(); ++r) {
    amounts[r].resize(rows[r].size());
    for (size_t c = 0; c < rows[r].size() && c < options.Types.size(); ++c) {
      if (options.Types[c] != ColumnType::Amount || rows[r][c].empty()) continue;
      const std::optional<double> v = ParseNumber(rows[r][c]);
      // Infinity and NaN are rejected as well as text that does not parse.
      if (!v || !std::isfinite(*v)) {
        throw SheetError(where(r, c) + ": " + Quoted(rows[r][c]) + " is not an amount.");
      }
      amounts[r][c] = *v;
    }
  }
  // Declared outside the workbook's block, so the workbook is closed and freed before the file is
  // read back. The file is still removed on every return or throw.
  const TempFile temp;
  {
    Book book;
    lxw_workbook_options opts = {};
    book.wb = workbook_new_opt(temp.Path().c_str(), &opts);
    if (book.wb == nullptr) throw SheetError(Quoted(path) + ": the XLSX file cannot be made.");
    lxw_worksheet* ws = workbook_add_worksheet(book.wb, options.Sheet.c_str());
    if (ws == nullptr) {
      throw SheetError(Quoted(path) + ": " + Quoted(options.Sheet) +
                       " is not a name a sheet can have.");
    }
    lxw_format* text = workbook_add_format(book.wb);
    // "@" is the Text number format. A string cell never goes through number formatting. Amount
    // cells show two decimals but keep their full value.
    format_set_num_format(text, "@");
    lxw_format* header = workbook_add_format(book.wb);
    format_set_num_format(header, "@");
    format_set_bold(header);
    lxw_format* amount = workbook_add_format(book.wb);
    format_set_num_format(amount, "0.00");
    for (size_t r = 0; r < rows.size(); ++r) {
      const bool isHeader = options.Header && r == 0;
      if (rows[r].size() > LXW_COL_MAX) {
        // Points at column LXW_COL_MAX + 1, the first one that does not fit.
        throw SheetError(where(r, LXW_COL_MAX) + ": more columns than a sheet holds.");
      }
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const std::string& v = rows[r][c];
        // Empty cells are left blank, amount cells included, just as the parse step skipped them.
        if (v.empty()) continue;
        const auto row = static_cast<lxw_row_t>(r);
        const auto col = static_cast<lxw_col_t>(c);
        lxw_error err;
        // The header row is always bold text, even in Amount columns.
        if (!isHeader && c < options.Types.size() && options.Types[c] == ColumnType::Amount) {
          err = worksheet_write_number(ws, row, col, amounts[r][c], amount);
        } else {
          err = worksheet_write_string(ws, row, col, v.c_str(), isHeader ? header : text);
        }
        if (err != LXW_NO_ERROR) throw SheetError(where(r, c) + ": " + lxw_strerror(err) + ".");
      }
    }
    const lxw_error err = workbook_close(book.wb);
    // workbook_close also frees the workbook, so wb is cleared before the error is checked.
    book.wb = nullptr;
    if (err != LXW_NO_ERROR) {
      throw SheetError(Quoted(path) + ": the XLSX file cannot be written (" + lxw_strerror(err) +
                       ").");
    }
  }
  std::ifstream in(temp.Path(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a failure other than reaching end of file, such as the open failing, counts as an error.
  if (!in && !in.eof()) throw SheetError(Quoted(path) + ": the XLSX file cannot be read back.");
  Save(path, bytes);
}

}  // namespace ts::sheets
