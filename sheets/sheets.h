// Tables of text read from and written to spreadsheet files: CSV, XLSX and XLS in, CSV and
// XLSX out. A table is rows of UTF-8 strings; the first row is usually the header.
//
// Reading. The format is chosen by the file's first bytes, never its name: "PK\3\4" is XLSX,
// the compound-document signature D0 CF 11 E0 A1 B1 1A E1 is XLS, anything else is read as
// CSV (ts::ReadCsv, common/csv.h: UTF-8 with or without a byte-order mark, or GB18030 told
// apart by the bytes; LF or CRLF; quotes). Every cell comes out as text:
//   - text (shared, inline, or a formula's text result): as stored, rich-text runs joined;
//     the phonetic guide of East Asian text is left out;
//   - a number: as the user typed it where the file allows: a whole number with all its
//     digits (110012345678 stays 110012345678, never 1.10012E+11), any other number in the
//     shortest form that reads back as the same double ("0.1", "1234.5"), in plain decimal
//     notation between 1e-6 and 1e21 and in scientific notation ("1e-07") outside; "." as
//     the decimal separator; number formats (decimals, thousands separators, currency) are
//     not applied, so 12.50 typed into a "0.00" cell comes out as 12.5;
//   - a number whose cell has a date or time format (XLSX: built-in formats 14 to 22, 27 to
//     36, 45 to 47, 50 to 58 and any custom format with d, m, y, h or s outside quotes and
//     brackets; XLS: as the file's reader classes it): the date as YYYY-MM-DD, a date with a
//     time as YYYY-MM-DD HH:MM:SS, a time alone as HH:MM:SS (XLSX honours the 1904 system);
//   - a boolean: TRUE or FALSE; an error value: its text (#N/A, #DIV/0!); an empty or
//     missing cell: "".
// Rows are padded with "" to the widest row so every row has as many cells as the table has
// columns; empty cells keep their column, and a row left out of an XLSX sheet between rows
// with cells comes out empty. Rows (and, per row, cells) wholly empty at the end are dropped.
//
// Hostile input is bounded by ReadLimits (file size, rows, columns, cells, shared strings,
// each zip entry's uncompressed size, checked against the bytes actually inflated, so a zip
// bomb is refused however its header lies). An XLS file is read in a child process (fork),
// since its library has been seen to write outside its buffers on damaged files: a crash
// there, or a read longer than 60 seconds, refuses the file and harms nothing else. Every
// refusal is a SheetError naming the file and,
// where one is at fault, the sheet, row and column.
//
// Writing. CSV: UTF-8 with a byte-order mark (so Excel opens it as UTF-8), CRLF line ends, a
// field quoted when it holds a comma, quote, line break or leading or trailing space. XLSX:
// one sheet; every cell text (so account numbers keep their digits), except the cells of
// columns typed ColumnType::Amount, which are numbers shown with two decimals; the header row
// (when there is one) is bold text. Both saves replace the file as one step (a failure leaves
// the old file as it was).
//
// Threading: no shared state; safe from any thread.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ts::sheets {

// A table that cannot be read or written; the message is in English and names the file (and,
// where it applies, the sheet, row and column, counted from 1).
class SheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class SheetFormat { Csv, Xlsx, Xls };

struct Table {
  std::vector<std::vector<std::string>> Rows;  // UTF-8; every row as long as the widest
  std::vector<size_t> RowNumbers;              // each row's number in the file or sheet (from 1)
  SheetFormat Format = SheetFormat::Csv;       // what was read
  std::string Sheet;                           // the worksheet read (XLSX, XLS); "" for CSV
};

struct ReadLimits {
  size_t MaxFileBytes = 64u << 20;    // the file itself
  size_t MaxEntryBytes = 128u << 20;  // one XLSX part, uncompressed
  size_t MaxRows = 200000;            // rows, counting up to the last row with a cell
  size_t MaxColumns = 1024;           // columns, counting up to the last with a cell
  size_t MaxCells = 4000000;          // rows times columns of the padded table
  size_t MaxSharedStrings = 1000000;  // XLSX shared strings
};

struct ReadOptions {
  std::string Sheet;  // the worksheet to read by name; "" for the first (ignored for CSV)
  ReadLimits Limits;
};

// The format that the first bytes of a file announce.
SheetFormat DetectFormat(std::string_view firstBytes);

// Reads the file at `path` (see above). Throws SheetError.
Table ReadTable(const std::string& path, const ReadOptions& options = {});

// The names of the worksheets of an XLSX or XLS file, in order; {} for CSV. Throws SheetError.
std::vector<std::string> SheetNames(const std::string& path, const ReadLimits& limits = {});

enum class ColumnType {
  Text,    // the cell is text as given
  Amount,  // a number with two decimals ("1234.5" -> 1234.50); an empty value, an empty cell
};

struct WriteOptions {
  std::vector<ColumnType> Types;  // per column; missing columns are Text (XLSX only)
  bool Header = true;             // the first row is a header: text, bold (XLSX only)
  std::string Sheet = "Sheet1";   // the worksheet's name (XLSX only)
};

// Writes `rows` as CSV (see above). Throws SheetError when the file cannot be saved.
void WriteCsv(const std::string& path, const std::vector<std::vector<std::string>>& rows);

// Writes `rows` as XLSX (see above). Throws SheetError, naming the row and column, for an
// Amount cell that is not a decimal number, a text longer than a cell holds, or more rows or
// columns than a sheet holds; nothing is written then.
void WriteXlsx(const std::string& path, const std::vector<std::vector<std::string>>& rows,
               const WriteOptions& options = {});

}  // namespace ts::sheets
