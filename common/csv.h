// CSV records as spreadsheets save them, the encoding told apart by the bytes: UTF-8 (with or
// without a byte-order mark) or GB18030, as Excel on Chinese Windows saves "CSV" and
// "CSV UTF-8". Pure functions; safe from any thread.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

// CSV text that cannot be read; the message names the row and column (both from 1).
class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class CsvEncoding { Utf8, Gb18030 };

struct CsvRecords {
  CsvEncoding Encoding = CsvEncoding::Utf8;
  std::vector<std::vector<std::string>> Rows;  // each field UTF-8; rows may differ in length
  std::vector<size_t> RowNumbers;              // each record's number in the file (from 1)
};

// Reads CSV text: fields separated by commas, optionally in double quotes (a quoted field may
// hold commas, line breaks and "" for a quote), records ended by LF or CRLF. A blank line is a
// record of one empty field; blank lines and lines of empty fields (",,,", as spreadsheets
// leave them) at the end of the text are not records. The encoding is UTF-8 when the bytes
// start with a UTF-8 byte-order mark (which is dropped), are valid UTF-8 throughout, or hold
// more valid multi-byte UTF-8 sequences than invalid bytes; otherwise GB18030.
// Throws CsvError, naming the row and column, for a field whose bytes are not valid in the
// detected encoding, an unterminated quote, text after a closing quote, or a carriage return
// that is not part of a CRLF line end (CR-only line ends are named as such).
CsvRecords ReadCsv(std::string_view bytes);

}  // namespace ts
