// Batch values: a table of bills read from CSV text (a header row of area identifiers, then
// one row of values per bill), its encoding detected, checked against a template before
// anything prints. Pure functions (batch.cpp); safe from any thread.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "template/model.h"

namespace pagina {

// A batch file that cannot be used; the message names the row and column (rows count from 1,
// the header being row 1; columns from 1).
class BatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class BatchEncoding { Utf8, Gb18030 };

struct BillTable {
  BatchEncoding Encoding = BatchEncoding::Utf8;
  std::vector<std::string> Ids;                  // header cells, UTF-8
  std::vector<std::vector<std::string>> Rows;    // each as many cells as Ids, UTF-8
  std::vector<size_t> RowNumbers;                // each row's number in the file (header: 1)
};

// Reads CSV text: fields separated by commas, optionally in double quotes (a quoted field may
// hold commas, line breaks and "" for a quote), records ended by LF or CRLF; blank records are
// skipped. The encoding is UTF-8 when the bytes start with a UTF-8 byte-order mark (which is
// dropped), are valid UTF-8 throughout, or hold more valid multi-byte UTF-8 sequences than
// invalid bytes; otherwise GB18030. Throws BatchError, naming the row and column, for a field
// whose bytes are not valid in the detected encoding, a row with another number of fields
// than the header, an unterminated quote, an empty or repeated header cell, or no bill rows.
BillTable ParseBillCsv(std::string_view bytes);

// Checks that each header cell is an area identifier of `tmpl` (UTF-8 against the code page
// 936 identifiers). Throws BatchError naming row 1 and the column otherwise.
void CheckBillIds(const BillTable& table, const TTemplate& tmpl);

}  // namespace pagina
