// Batch values: a table of bills read from CSV text (a header row of area identifiers, then
// one row of values per bill), its encoding detected, checked against a template before
// anything prints; a bill's values filled in and checked for what would not print as given;
// and every bill printed as one page of one job. Reading and checking identifiers are pure
// functions, safe from any thread; filling, checking and printing lay out and draw, so they
// run on the GUI thread only (as layout.h and print_job.h).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/csv.h"
#include "render/layout.h"
#include "render/print_pages.h"
#include "template/model.h"

namespace pagina {

// A batch file that cannot be used; the message names the row and column (rows count from 1,
// the header being row 1; columns from 1).
class BatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using BatchEncoding = ts::CsvEncoding;

struct BillTable {
  BatchEncoding Encoding = BatchEncoding::Utf8;
  std::vector<std::string> Ids;                // header cells, UTF-8
  std::vector<std::vector<std::string>> Rows;  // each as many cells as Ids, UTF-8
  std::vector<size_t> RowNumbers;              // each row's number in the file (header: 1)
};

// Reads CSV text as ts::ReadCsv does (common/csv.h: quotes, LF or CRLF, UTF-8 or GB18030, blank
// records at the end dropped). A blank line is a record of one empty field: in a one-column
// file a bill whose value is empty, elsewhere a row of the wrong length.
// Throws BatchError, naming the row and column, for whatever ReadCsv refuses, a row with
// another number of fields than the header, an empty or repeated header cell, or no bill rows.
BillTable ParseBillCsv(std::string_view bytes);

// Checks that each header cell is an area identifier of `tmpl` (UTF-8 against the code page
// 936 identifiers) or one of `alsoAllowed` (columns read only as sources of derived values).
// Throws BatchError naming row 1 and the column otherwise.
void CheckBillIds(const BillTable& table, const TTemplate& tmpl,
                  const std::vector<std::string>& alsoAllowed = {});

// One bill's values: (area identifier, value), both UTF-8.
using BillValues = std::vector<std::pair<std::string, std::string>>;

// The values of row `row` (0-based, in BillTable::Rows) with their identifiers.
BillValues RowValues(const BillTable& table, size_t row);

// What the check of one printing area with a value found.
struct AreaCheck {
  std::string AreaId;                   // UTF-8
  std::string Value;                    // UTF-8, as given
  bool Overflow = false;                // nothing fit down to 2 mm; a fallback was printed
  std::vector<char32_t> NoGlyph;        // characters no installed font can draw
  std::vector<char32_t> NotInCodePage;  // characters code page 936 lacks (stored as '?')
  std::vector<char32_t> Control;        // control characters (C0, DEL, C1): they print as nothing
  // A split area whose value has more characters than its Cells: the leading characters
  // would not print (Overflow is set too).
  bool MoreThanCells = false;
  int32_t Cells = 0;      // the split area's cells (at least 1)
  size_t Characters = 0;  // the value's characters as the cells count them
  bool Unprintable() const {
    return !NoGlyph.empty() || !NotInCodePage.empty() || !Control.empty() || MoreThanCells;
  }
};

// Gives each identifier's first area its value (converted to code page 936), then lays out
// every area, as a single print does. Areas not named keep their values. Throws BatchError
// for an identifier the template lacks (nothing is changed then).
std::vector<LayoutOutcome> FillBill(TTemplate& tmpl, const BillValues& values);

// FillBill, then the findings for every printing area with a value that overflows or holds
// a character that would not print as given (checked against the area's font with the
// font configuration's fallback, against code page 936, and for control characters, which
// no area draws: a NUL ends the value there, a line break or tab vanishes), and for a split
// area's value longer than its cells (whose leading characters would not print). Areas whose value
// is not in `values` are checked from their stored value. Empty when the bill prints as given.
std::vector<AreaCheck> FillAndCheckBill(TTemplate& tmpl, const BillValues& values);

// Prints every row of `table` as one page of one job, in order: each page starts from the
// values the template has now, gets its row's values and is laid out by FillBill, then
// drawn as PrintTemplatePages draws it. Nothing is printed when a page fails (the error is
// rethrown). The template is left filled with the last row.
void PrintBills(TTemplate& tmpl, const BillTable& table, const AnsiString& printerName,
                bool landscape, TxAlign placement, const PrintCorrection& correction);

// Prints each of `pages` as one page of one job, as PrintBills prints a row: from the values
// the template has now, with that page's values filled in by FillBill.
void PrintBillPages(TTemplate& tmpl, const std::vector<BillValues>& pages,
                    const AnsiString& printerName, bool landscape, TxAlign placement,
                    const PrintCorrection& correction);

}  // namespace pagina
