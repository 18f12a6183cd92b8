// CSV records: splitting, encoding detection and decoding.
#include "common/csv.h"

#include <iconv.h>

#include <algorithm>

#include "common/codepage.h"

namespace ts {
namespace {

using RawRow = std::vector<std::string>;

std::string Where(size_t row, size_t column) {
  return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

// Splits CSV bytes into records of raw fields; `rowNumbers` gets each record's number (from
// 1). A blank line is a record of one empty field (in a one-column file, a bill with an empty
// value); only records wholly empty after the last record with a value, which editors leave
// (blank lines) and spreadsheets too (lines of commas), are not records.
// Throws CsvError for text after a closing quote, a quote that is never closed, and a
// carriage return that does not end a CRLF line end outside quotes (a file with CR-only line
// ends is named as such).
std::vector<RawRow> SplitRecords(std::string_view s, std::vector<size_t>& rowNumbers) {
  std::vector<RawRow> rows;
  RawRow row;
  std::string field;
  size_t record = 1;
  bool quoted = false, closed = false;  // inside quotes; just after the closing quote
  bool wasQuoted = false;               // the record has a quoted field
  std::vector<bool> blank;              // per record: no field holds anything
  auto endField = [&] {
    row.push_back(std::move(field));
    field.clear();
    closed = false;
  };
  auto endRecord = [&] {
    endField();
    blank.push_back(!wasQuoted && std::all_of(row.begin(), row.end(),
                                              [](const std::string& f) { return f.empty(); }));
    wasQuoted = false;
    rows.push_back(std::move(row));
    rowNumbers.push_back(record);
    row.clear();
    ++record;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < s.size() && s[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
        closed = true;
      }
    } else if (c == ',') {
      endField();
    } else if (c == '\n' || (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) {
      if (c == '\r') ++i;
      endRecord();
    } else if (c == '\r') {
      if (s.find('\n') == std::string_view::npos) {
        throw CsvError(
            "The file's lines end in a carriage return alone (CR); save it with LF or CRLF "
            "line ends.");
      }
      throw CsvError(Where(record, row.size() + 1) +
                     " has a carriage return (CR) that does not end a line.");
    } else if (closed) {
      throw CsvError(
          Where(record, row.size() + 1) +
          " has text after its closing quote; a quote inside a quoted field is written \"\".");
    } else if (c == '"' && field.empty()) {
      quoted = wasQuoted = true;
    } else {
      field += c;
    }
  }
  if (quoted)
    throw CsvError("The quote opened in " + Where(record, row.size() + 1) + " is never closed.");
  if (!field.empty() || !row.empty() || wasQuoted) endRecord();
  // Blank lines and lines of commas at the end of the file are not bills.
  while (!blank.empty() && blank.back()) {
    blank.pop_back();
    rows.pop_back();
    rowNumbers.pop_back();
  }
  return rows;
}

CsvEncoding Detect(std::string_view s) {
  size_t valid = 0, invalid = 0;
  for (size_t i = 0; i < s.size();) {
    const size_t n = ts::DecodeUtf8(s.substr(i)).Length;
    if (n == 0) {
      ++invalid;
      ++i;
    } else {
      valid += n > 1 ? 1 : 0;
      i += n;
    }
  }
  return invalid == 0 || valid > invalid ? CsvEncoding::Utf8 : CsvEncoding::Gb18030;
}

// GB18030 bytes as UTF-8; false when they are not valid GB18030.
bool Gb18030ToUtf8(const std::string& in, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(in.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return false;
  out.resize(out.size() - dstLeft);
  return true;
}

std::string Decode(const std::string& raw, CsvEncoding enc, size_t row, size_t column) {
  std::string out;
  const bool ok =
      enc == CsvEncoding::Utf8 ? (out = raw, ts::IsValidUtf8(raw)) : Gb18030ToUtf8(raw, out);
  if (!ok) {
    throw CsvError(Where(row, column) + " is not valid " +
                   (enc == CsvEncoding::Utf8 ? "UTF-8" : "GB18030") + " text.");
  }
  return out;
}

}  // namespace

CsvRecords ReadCsv(std::string_view bytes) {
  CsvRecords out;
  const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) bytes.remove_prefix(3);
  out.Encoding = bom ? CsvEncoding::Utf8 : Detect(bytes);
  std::vector<RawRow> raw = SplitRecords(bytes, out.RowNumbers);
  for (size_t r = 0; r < raw.size(); ++r) {
    for (size_t c = 0; c < raw[r].size(); ++c)
      raw[r][c] = Decode(raw[r][c], out.Encoding, out.RowNumbers[r], c + 1);
  }
  out.Rows = std::move(raw);
  return out;
}

}  // namespace ts
