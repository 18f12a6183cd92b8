// Batch values: the bill table from CSV records, identifier checks, filling
// and checking a bill, and the job of all bills.
#include "render/batch.h"

#include <QString>
#include <algorithm>
#include <set>

#include "common/codepage.h"
#include "common/csv.h"
#include "render/glyph_coverage.h"
#include "render/qstring_ansi.h"

namespace pagina {
namespace {

// Builds the place named in BatchError messages, e.g. Where(3, 2) gives "row 3, column 2"; rows
// and columns count from 1.
std::string Where(size_t row, size_t column) {
  return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

// The first area with identifier `id` (UTF-8), or its index -1 (as size_t) when none has it.
size_t AreaIndex(const TTemplate& tmpl, const std::string& id) {
  // Area IDs are stored in code page 936, so the UTF-8 identifier is converted once and compared
  // as bytes; the first matching area wins, and callers compare the result against
  // static_cast<size_t>(-1).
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
    // A literal '?' is skipped because it would convert to "?" and look like a missing character;
    // repeats are skipped so each character is reported once.
    if (c == U'?' || std::find(out.begin(), out.end(), c) != out.end()) continue;
    const char32_t one[] = {c};
    // Each character is converted alone, so a result of exactly "?" means code page 936 has no
    // byte form for it.
    if (FromQString(QString::fromUcs4(one, 1)) == "?") out.push_back(c);
  }
  return out;
}

// The control characters of `text` (U+0000 to U+001F, U+007F, U+0080 to U+009F), each once,
// in order.
std::vector<char32_t> ControlCharacters(const QString& text) {
  std::vector<char32_t> out;
  for (const char32_t c : text.toUcs4()) {
    // Tab (0x09), DEL (0x7F) and NEL (0x85) all count as control characters; U+00A0 and above do
    // not.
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
  // Every identifier is resolved before any value is assigned, so an unknown one throws while the
  // template is still unchanged.
  std::vector<size_t> index;
  for (const auto& [id, value] : values) {
    index.push_back(AreaIndex(tmpl, id));
    if (index.back() == static_cast<size_t>(-1))
      throw BatchError("The template has no area \"" + id + "\".");
  }
  // When an identifier appears twice, the later pair is assigned last and its value stays.
  for (size_t i = 0; i < values.size(); ++i)
    tmpl.Areas[index[i]]->Value = ts::Utf8ToAnsi(values[i].second);
  std::vector<LayoutOutcome> outcomes;
  // Every area is laid out, not only the named ones, so outcomes[i] lines up with Areas[i].
  for (auto& a : tmpl.Areas) outcomes.push_back(LayoutArea(&tmpl, *a));
  return outcomes;
}

std::vector<AreaCheck> FillAndCheckBill(TTemplate& tmpl, const BillValues& values) {
  const std::vector<LayoutOutcome> outcomes = FillBill(tmpl, values);
  // Each area's value as given (UTF-8); the last one given for an area is the one set.
  std::vector<const std::string*> given(tmpl.Areas.size(), nullptr);
  // FillBill has already thrown for unknown identifiers, so the index is valid here; a later pair
  // for the same area overwrites the earlier pointer.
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
      // A SplitCount of 0 or less counts as one cell.
      check.Cells = std::max(1, a.SplitCount);
      check.Characters = static_cast<size_t>(ToQString(a.Value).size());
      // With 8 cells and the value "1234567890", Characters is 10, so MoreThanCells is set.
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
  // The values before printing are saved, and each page starts again from them. Without this, a
  // value from one row would carry over into an area that the next row does not name.
  for (const auto& a : tmpl.Areas) base.push_back(a->Value);
  PrintTemplatePages(tmpl, printerName, landscape, placement, correction, pages.size(),
                     [&](size_t page) {
                       for (size_t i = 0; i < base.size(); ++i) tmpl.Areas[i]->Value = base[i];
                       FillBill(tmpl, pages[page]);
                     });
}

BillTable ParseBillCsv(std::string_view bytes) {
  BillTable t;
  ts::CsvRecords raw;
  try {
    raw = ts::ReadCsv(bytes);
  } catch (const ts::CsvError& e) {
    // CsvError is rewrapped so that callers only need to catch BatchError.
    throw BatchError(e.what());
  }
  t.Encoding = raw.Encoding;
  if (raw.Rows.empty()) throw BatchError("The batch file has no header row.");
  // Messages use the file row numbers that ReadCsv reports, not record indexes.
  const std::vector<size_t>& numbers = raw.RowNumbers;
  std::set<std::string> seen;
  for (size_t c = 0; c < raw.Rows[0].size(); ++c) {
    std::string& id = raw.Rows[0][c];
    if (id.empty()) throw BatchError(Where(numbers[0], c + 1) + " has no area identifier.");
    if (!seen.insert(id).second) {
      throw BatchError(Where(numbers[0], c + 1) + " repeats the area identifier \"" + id + "\".");
    }
    t.Ids.push_back(std::move(id));
  }
  for (size_t r = 1; r < raw.Rows.size(); ++r) {
    std::vector<std::string>& cells = raw.Rows[r];
    // A blank line reads as one empty field. It is an error only when the header has several
    // columns; in a one-column file it is a bill with an empty value.
    if (cells.size() != t.Ids.size() && cells.size() == 1 && cells[0].empty()) {
      throw BatchError("Row " + std::to_string(numbers[r]) + " is blank but the header has " +
                       std::to_string(t.Ids.size()) +
                       " fields; a bill with no values is a line of commas.");
    }
    if (cells.size() != t.Ids.size()) {
      throw BatchError("Row " + std::to_string(numbers[r]) + " has " +
                       std::to_string(cells.size()) + " fields but the header has " +
                       std::to_string(t.Ids.size()) + ".");
    }
    t.Rows.push_back(std::move(cells));
    t.RowNumbers.push_back(numbers[r]);
  }
  // A file with a header row and no bills is refused.
  if (t.Rows.empty()) throw BatchError("The batch file has no bill rows after its header.");
  return t;
}

void CheckBillIds(const BillTable& table, const TTemplate& tmpl,
                  const std::vector<std::string>& alsoAllowed) {
  for (size_t c = 0; c < table.Ids.size(); ++c) {
    const bool allowed =
        std::find(alsoAllowed.begin(), alsoAllowed.end(), table.Ids[c]) != alsoAllowed.end();
    if (!allowed && AreaIndex(tmpl, table.Ids[c]) == static_cast<size_t>(-1)) {
      // The identifiers come from the header row, so the message names row 1.
      throw BatchError(Where(1, c + 1) + ": the template has no area \"" + table.Ids[c] + "\".");
    }
  }
}

}  // namespace pagina
