// Batch values: CSV records, encoding detection and decoding, identifier checks, filling
// and checking a bill, and the job of all bills.
#include "render/batch.h"

#include <iconv.h>

#include <QString>
#include <algorithm>
#include <set>

#include "common/codepage.h"
#include "render/glyph_coverage.h"
#include "render/qstring_ansi.h"

namespace pagina {
namespace {

using RawRow = std::vector<std::string>;

std::string Where(size_t row, size_t column) {
  return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

// Splits CSV bytes into records of raw fields; `rowNumbers` gets each record's number (from
// 1). A blank line is a record of one empty field (in a one-column file, a bill with an empty
// value); only records wholly empty after the last record with a value, which editors leave
// (blank lines) and spreadsheets too (lines of commas), are not records.
// Throws BatchError for text after a closing quote, a quote that is never closed, and a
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
        throw BatchError(
            "The batch file's lines end in a carriage return alone (CR); save it with LF or CRLF "
            "line ends.");
      }
      throw BatchError(Where(record, row.size() + 1) +
                       " has a carriage return (CR) that does not end a line.");
    } else if (closed) {
      throw BatchError(
          Where(record, row.size() + 1) +
          " has text after its closing quote; a quote inside a quoted field is written \"\".");
    } else if (c == '"' && field.empty()) {
      quoted = wasQuoted = true;
    } else {
      field += c;
    }
  }
  if (quoted)
    throw BatchError("The quote opened in " + Where(record, row.size() + 1) + " is never closed.");
  if (!field.empty() || !row.empty() || wasQuoted) endRecord();
  // Blank lines and lines of commas at the end of the file are not bills.
  while (!blank.empty() && blank.back()) {
    blank.pop_back();
    rows.pop_back();
    rowNumbers.pop_back();
  }
  return rows;
}

BatchEncoding Detect(std::string_view s) {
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
  return invalid == 0 || valid > invalid ? BatchEncoding::Utf8 : BatchEncoding::Gb18030;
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

std::string Decode(const std::string& raw, BatchEncoding enc, size_t row, size_t column) {
  std::string out;
  const bool ok =
      enc == BatchEncoding::Utf8 ? (out = raw, ts::IsValidUtf8(raw)) : Gb18030ToUtf8(raw, out);
  if (!ok) {
    throw BatchError(Where(row, column) + " is not valid " +
                     (enc == BatchEncoding::Utf8 ? "UTF-8" : "GB18030") + " text.");
  }
  return out;
}

// The first area with identifier `id` (UTF-8), or its index -1 (as size_t) when none has it.
size_t AreaIndex(const TTemplate& tmpl, const std::string& id) {
  const ts::AnsiString ansi = ts::Utf8ToAnsi(id);
  for (size_t i = 0; i < tmpl.Areas.size(); ++i) {
    if (tmpl.Areas[i]->ID == ansi) return i;
  }
  return static_cast<size_t>(-1);
}

// The characters of `text` that code page 936 lacks, each once, in order.
std::vector<char32_t> NotInCodePage(const QString& text) {
  std::vector<char32_t> out;
  for (const char32_t c : text.toUcs4()) {
    if (c == U'?' || std::find(out.begin(), out.end(), c) != out.end()) continue;
    const char32_t one[] = {c};
    if (FromQString(QString::fromUcs4(one, 1)) == "?") out.push_back(c);
  }
  return out;
}

// The control characters of `text` (U+0000 to U+001F, U+007F, U+0080 to U+009F), each once,
// in order.
std::vector<char32_t> ControlCharacters(const QString& text) {
  std::vector<char32_t> out;
  for (const char32_t c : text.toUcs4()) {
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    if (control && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

}  // namespace

BillValues RowValues(const BillTable& table, size_t row) {
  BillValues out;
  for (size_t c = 0; c < table.Ids.size(); ++c)
    out.emplace_back(table.Ids[c], table.Rows.at(row)[c]);
  return out;
}

std::vector<LayoutOutcome> FillBill(TTemplate& tmpl, const BillValues& values) {
  std::vector<size_t> index;
  for (const auto& [id, value] : values) {
    index.push_back(AreaIndex(tmpl, id));
    if (index.back() == static_cast<size_t>(-1))
      throw BatchError("The template has no area \"" + id + "\".");
  }
  for (size_t i = 0; i < values.size(); ++i)
    tmpl.Areas[index[i]]->Value = ts::Utf8ToAnsi(values[i].second);
  std::vector<LayoutOutcome> outcomes;
  for (auto& a : tmpl.Areas) outcomes.push_back(LayoutArea(&tmpl, *a));
  return outcomes;
}

std::vector<AreaCheck> FillAndCheckBill(TTemplate& tmpl, const BillValues& values) {
  const std::vector<LayoutOutcome> outcomes = FillBill(tmpl, values);
  // Each area's value as given (UTF-8); the last one given for an area is the one set.
  std::vector<const std::string*> given(tmpl.Areas.size(), nullptr);
  for (const auto& [id, value] : values) given[AreaIndex(tmpl, id)] = &value;
  std::vector<AreaCheck> found;
  for (size_t i = 0; i < tmpl.Areas.size(); ++i) {
    const TArea& a = *tmpl.Areas[i];
    if (!a.IsPrint || a.Value.empty()) continue;
    AreaCheck check{ts::AnsiToUtf8(a.ID),
                    given[i] != nullptr ? *given[i] : ts::AnsiToUtf8(a.Value)};
    const QString text = QString::fromStdString(check.Value);
    check.Overflow = outcomes[i] == LayoutOutcome::Overflow;
    check.NoGlyph = MissingGlyphs(ToQString(a.FontName), text);
    check.NotInCodePage = NotInCodePage(text);
    check.Control = ControlCharacters(text);
    if (a.AreaType == atSplitText) {
      check.Cells = std::max(1, a.SplitCount);
      check.Characters = static_cast<size_t>(ToQString(a.Value).size());
      check.MoreThanCells = check.Characters > static_cast<size_t>(check.Cells);
    }
    if (check.Overflow || check.Unprintable()) found.push_back(std::move(check));
  }
  return found;
}

void PrintBills(TTemplate& tmpl, const BillTable& table, const AnsiString& printerName,
                bool landscape, TxAlign placement, const PrintCorrection& correction) {
  std::vector<BillValues> pages;
  for (size_t r = 0; r < table.Rows.size(); ++r) pages.push_back(RowValues(table, r));
  PrintBillPages(tmpl, pages, printerName, landscape, placement, correction);
}

void PrintBillPages(TTemplate& tmpl, const std::vector<BillValues>& pages,
                    const AnsiString& printerName, bool landscape, TxAlign placement,
                    const PrintCorrection& correction) {
  std::vector<AnsiString> base;
  for (const auto& a : tmpl.Areas) base.push_back(a->Value);
  PrintTemplatePages(tmpl, printerName, landscape, placement, correction, pages.size(),
                     [&](size_t page) {
                       for (size_t i = 0; i < base.size(); ++i) tmpl.Areas[i]->Value = base[i];
                       FillBill(tmpl, pages[page]);
                     });
}

BillTable ParseBillCsv(std::string_view bytes) {
  BillTable t;
  const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) bytes.remove_prefix(3);
  t.Encoding = bom ? BatchEncoding::Utf8 : Detect(bytes);
  std::vector<size_t> numbers;
  const std::vector<RawRow> raw = SplitRecords(bytes, numbers);
  if (raw.empty()) throw BatchError("The batch file has no header row.");
  std::set<std::string> seen;
  for (size_t c = 0; c < raw[0].size(); ++c) {
    std::string id = Decode(raw[0][c], t.Encoding, numbers[0], c + 1);
    if (id.empty()) throw BatchError(Where(numbers[0], c + 1) + " has no area identifier.");
    if (!seen.insert(id).second) {
      throw BatchError(Where(numbers[0], c + 1) + " repeats the area identifier \"" + id + "\".");
    }
    t.Ids.push_back(std::move(id));
  }
  for (size_t r = 1; r < raw.size(); ++r) {
    if (raw[r].size() != t.Ids.size() && raw[r].size() == 1 && raw[r][0].empty()) {
      throw BatchError("Row " + std::to_string(numbers[r]) + " is blank but the header has " +
                       std::to_string(t.Ids.size()) +
                       " fields; a bill with no values is a line of commas.");
    }
    if (raw[r].size() != t.Ids.size()) {
      throw BatchError("Row " + std::to_string(numbers[r]) + " has " +
                       std::to_string(raw[r].size()) + " fields but the header has " +
                       std::to_string(t.Ids.size()) + ".");
    }
    std::vector<std::string> cells;
    for (size_t c = 0; c < raw[r].size(); ++c)
      cells.push_back(Decode(raw[r][c], t.Encoding, numbers[r], c + 1));
    t.Rows.push_back(std::move(cells));
    t.RowNumbers.push_back(numbers[r]);
  }
  if (t.Rows.empty()) throw BatchError("The batch file has no bill rows after its header.");
  return t;
}

void CheckBillIds(const BillTable& table, const TTemplate& tmpl,
                  const std::vector<std::string>& alsoAllowed) {
  for (size_t c = 0; c < table.Ids.size(); ++c) {
    const bool allowed =
        std::find(alsoAllowed.begin(), alsoAllowed.end(), table.Ids[c]) != alsoAllowed.end();
    if (!allowed && AreaIndex(tmpl, table.Ids[c]) == static_cast<size_t>(-1)) {
      throw BatchError(Where(1, c + 1) + ": the template has no area \"" + table.Ids[c] + "\".");
    }
  }
}

}  // namespace pagina
