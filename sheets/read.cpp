// Reading tables: the format from the first bytes, CSV through common/csv, XLSX through libzip
// and pugixml, XLS through libfreexl; cells as text (see sheets.h).
#include <freexl.h>
#include <pugixml.hpp>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "common/csv.h"
#include "sheets/sheets.h"

namespace ts::sheets {
namespace {

// Leading bytes of a zip archive (XLSX) and of a compound document (XLS); DetectFormat compares a
// file's first bytes with them.
constexpr std::string_view kZipMagic("PK\x03\x04", 4);
constexpr std::string_view kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// One-based positions for messages, e.g. Cell(3, 2) is "row 3, column 2".
std::string Cell(size_t row, size_t column) {
  return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

// The file's bytes, refused past the size limit.
std::string ReadBytes(const std::string& path, const ReadLimits& limits) {
  // stat comes first so directories, devices, pipes and files above MaxFileBytes are refused
  // before any byte is read.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw SheetError(Quoted(path) + " cannot be opened: " + std::strerror(errno) + ".");
  if (!S_ISREG(st.st_mode)) throw SheetError(Quoted(path) + " is not a regular file.");
  if (static_cast<unsigned long long>(st.st_size) > limits.MaxFileBytes) {
    throw SheetError(Quoted(path) + " is larger than " + std::to_string(limits.MaxFileBytes) +
                     " bytes, the most a table is read from.");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SheetError(Quoted(path) + " cannot be opened: " + std::strerror(errno) + ".");
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Keeps only what was read, in case the file shrank after stat.
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) throw SheetError(Quoted(path) + " cannot be read.");
  return bytes;
}

// Pads every row to the widest and drops wholly empty rows at the end; checks the limits.
void Finish(Table& t, const std::string& where, const ReadLimits& limits) {
  // Trailing empty cells of the last row are dropped; a row left empty is removed with its row
  // number, repeating upward until a row with a value remains or none is left.
  while (!t.Rows.empty()) {
    auto& last = t.Rows.back();
    while (!last.empty() && last.back().empty()) last.pop_back();
    if (!last.empty()) break;
    t.Rows.pop_back();
    t.RowNumbers.pop_back();
  }
  size_t width = 0;
  for (auto& r : t.Rows) {
    while (!r.empty() && r.back().empty()) r.pop_back();
    width = std::max(width, r.size());
  }
  // Limits are checked after trimming, so blank rows and columns at the end never count against
  // them.
  if (t.Rows.size() > limits.MaxRows) {
    throw SheetError(where + " has " + std::to_string(t.Rows.size()) + " rows; at most " +
                     std::to_string(limits.MaxRows) + " are read.");
  }
  if (width > limits.MaxColumns) {
    throw SheetError(where + " has " + std::to_string(width) + " columns; at most " +
                     std::to_string(limits.MaxColumns) + " are read.");
  }
  // Divides instead of multiplying so rows * width cannot overflow; with MaxCells 1000 and width
  // 20, 50 rows pass and 51 are refused.
  if (width != 0 && t.Rows.size() > limits.MaxCells / width) {
    throw SheetError(where + " has " + std::to_string(t.Rows.size()) + " rows of " +
                     std::to_string(width) + " columns; at most " +
                     std::to_string(limits.MaxCells) + " cells are read.");
  }
  // Pads each row with empty cells to the common width, so every row has the same number of
  // columns.
  for (auto& r : t.Rows) r.resize(width);
}

// --- numbers and dates ---

std::string NumberText(double v) {
  // Both 0 and -0 print as "0".
  if (v == 0) return "0";
  char buf[512];
  const double a = std::fabs(v);
  // Fixed notation between 1e-6 and 1e21, so 1234567.5 stays "1234567.5"; outside that range the
  // shortest form may use an exponent, as 1e-7 gives "1e-07".
  const auto r = a >= 1e-6 && a < 1e21
                     ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                     : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Two decimal digits of a value from 0 to 99, e.g. 7 gives "07".
std::string TwoDigits(long long v) {
  return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

// Civil date of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  // Moves the epoch to 0000-03-01 so each leap day ends a counted year, then splits off eras of
  // 400 years (146097 days); e.g. z = 0 gives era 4, day of era 135080, year of era 369, day of
  // year 306, hence month 1, day 1 and year 1969 + 1 = 1970.
  z += 719468;
  // Floor division for negative counts, so days before 0000-03-01 fall in the previous era.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the next civil year, as the counted year begins in March.
  if (m <= 2) ++y;
}

enum class DateKind { None, Date, DateTime, Time };

// A spreadsheet date serial as text; the number itself when it is no date a sheet shows.
std::string DateText(double serial, DateKind kind, bool date1904) {
  // Negative serials and those at or past 2958466 are shown as plain numbers.
  if (!(serial >= 0 && serial < 2958466)) return NumberText(serial);
  // Rounds to whole seconds before splitting, so 1.5 becomes day 1 at 12:00:00 and a value a hair
  // below a day's end rolls into the next day at 00:00:00.
  long long seconds = std::llround(serial * 86400.0);
  long long days = seconds / 86400;
  seconds %= 86400;
  std::string date;
  if (!date1904 && days == 60) {
    date = "1900-02-29";  // the day the 1900 system counts though it never was
  } else {
    // 1900 system: day 1 is 1900-01-01 and day 61 is 1900-03-01 (day 60 being the false day).
    const long long epoch1970 = date1904 ? -24107 : (days < 60 ? -25568 : -25569);
    long long y;
    unsigned m, d;
    CivilFromDays(days + epoch1970, y, m, d);
    date = std::to_string(y) + "-" + TwoDigits(m) + "-" + TwoDigits(d);
  }
  const std::string time = TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
                           TwoDigits(seconds % 60);
  // Only Date and Time drop a part; DateTime and None show both.
  switch (kind) {
    case DateKind::Date:
      return date;
    case DateKind::Time:
      return time;
    default:
      return date + " " + time;
  }
}

// Built-in format ids that show dates and times; the time ranges are tested first because 32 to
// 35, 55 and 56 also lie inside the date ranges.
DateKind BuiltinDateKind(unsigned id) {
  if (id == 22) return DateKind::DateTime;
  if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 ||
      id == 56)
    return DateKind::Time;
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
    return DateKind::Date;
  return DateKind::None;
}

// What a custom number format shows, from its letters outside quotes, brackets and escapes
// (the first section decides): y or d is a date, h or s a time, m alone a month.
DateKind CustomDateKind(std::string_view code) {
  bool date = false, time = false, month = false;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    // Quoted text and bracketed codes are skipped; a bracket opening with h, m or s is elapsed
    // time.
    if (c == '"' || c == '[') {
      const size_t end = code.find(c == '"' ? '"' : ']', i + 1);
      // An unclosed quote or bracket ends the scan with what has been seen so far.
      if (end == std::string_view::npos) break;
      const char first =
          i + 1 < end ? static_cast<char>(std::tolower(static_cast<unsigned char>(code[i + 1])))
                      : 0;
      if (c == '[' && (first == 'h' || first == 'm' || first == 's')) time = true;  // [h]:mm
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == ';') {
      break;
    } else {
      date = date || c == 'y' || c == 'd';
      time = time || c == 'h' || c == 's';
      // Month letters alone make a date, but next to h or s, as in "mm:ss", the result is a time.
      month = month || c == 'm';
    }
  }
  // E.g. "yyyy-mm-dd hh:mm" is DateTime, "[h]:mm" Time, "mmmm" Date and "0.00" None.
  if (date && time) return DateKind::DateTime;
  if (date) return DateKind::Date;
  if (time) return DateKind::Time;
  return month ? DateKind::Date : DateKind::None;
}

// --- XLSX ---

std::string_view LocalName(const pugi::xml_node& n) {
  // Drops a namespace prefix, so "x:row" and "row" both match "row".
  std::string_view name = n.name();
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// First child element with that local name, or an empty node, which tests false and whose own
// lookups find nothing.
pugi::xml_node Child(const pugi::xml_node& n, std::string_view name) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c) == name) return c;
  return {};
}

template <typename F>
void Children(const pugi::xml_node& n, std::string_view name, F&& f) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c) == name) f(c);
}

// The attribute by its local name (r:id and id alike).
pugi::xml_attribute Attr(const pugi::xml_node& n, std::string_view name) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    std::string_view an = a.name();
    const size_t colon = an.find(':');
    if (colon != std::string_view::npos) an = an.substr(colon + 1);
    if (an == name) return a;
  }
  return {};
}

// The text of a string item (<si> or <is>): its <t>, or its runs' <t> joined; the phonetic
// guide (<rPh>) is left out.
std::string ItemText(const pugi::xml_node& item) {
  std::string out;
  // Direct <t> first, then each run's <t> in order; other children are not visited.
  Children(item, "t", [&](const pugi::xml_node& t) { out += t.text().get(); });
  Children(item, "r", [&](const pugi::xml_node& r) {
    Children(r, "t", [&](const pugi::xml_node& t) { out += t.text().get(); });
  });
  return out;
}

// A read-only zip archive over the file's bytes, with size limits on every part it unpacks and
// messages naming the file.
class Xlsx {
 public:
  Xlsx(const std::string& bytes, std::string file, const ReadLimits& limits)
      : file_(std::move(file)), limits_(limits) {
    zip_error_t err;
    zip_error_init(&err);
    // With freep 0 libzip neither copies nor frees the buffer, so `bytes` must outlive this
    // object; ReadXlsx and SheetNames keep it alive for the whole call.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (src != nullptr) zip_ = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (zip_ == nullptr) {
      const std::string why = zip_error_strerror(&err);
      // A source that failed to open stays the caller's to free; once opened, the archive owns it.
      if (src != nullptr) zip_source_free(src);
      zip_error_fini(&err);
      throw SheetError(Quoted(file_) + " is a damaged XLSX file (" + why + ").");
    }
    zip_error_fini(&err);
  }
  ~Xlsx() {
    // Closes without writing anything back.
    if (zip_ != nullptr) zip_discard(zip_);
  }
  Xlsx(const Xlsx&) = delete;
  Xlsx& operator=(const Xlsx&) = delete;

  bool Has(const std::string& name) const {
    // Names are matched without regard to case.
    return zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE) >= 0;
  }

  // A part's bytes; refused past the entry limit, counting what is actually inflated.
  std::string Read(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) throw SheetError(Quoted(file_) + " lacks its part " + name + ".");
    zip_stat_t st;
    zip_stat_init(&st);
    const std::string tooLarge = Quoted(file_) + ": its part " + name + " unpacks to more than " +
                                 std::to_string(limits_.MaxEntryBytes) +
                                 " bytes; the file is refused.";
    // The declared size refuses an oversized part before unpacking; the count below guards against
    // a declared size that is wrong or missing.
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_SIZE) && st.size > limits_.MaxEntryBytes)
      throw SheetError(tooLarge);
    zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (f == nullptr) {
      throw SheetError(Quoted(file_) + ": its part " + name + " cannot be unpacked (" +
                       zip_strerror(zip_) + ").");
    }
    std::string out;
    char buf[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(f, buf, sizeof buf);
      if (n < 0) {
        const std::string why = zip_error_strerror(zip_file_get_error(f));
        zip_fclose(f);
        throw SheetError(Quoted(file_) + ": its part " + name + " is damaged (" + why + ").");
      }
      if (n == 0) break;
      // Checked before appending, so out never grows past MaxEntryBytes.
      if (out.size() + static_cast<size_t>(n) > limits_.MaxEntryBytes) {
        zip_fclose(f);
        throw SheetError(tooLarge);
      }
      out.append(buf, static_cast<size_t>(n));
    }
    zip_fclose(f);
    return out;
  }

  // Parses a part in place; `text` must outlive the document.
  void Parse(const std::string& name, std::string& text, pugi::xml_document& doc) const {
    text = Read(name);
    // The document parses inside `text` itself; callers declare the text before the document so
    // the document goes first when both are destroyed.
    const pugi::xml_parse_result r = doc.load_buffer_inplace(text.data(), text.size());
    if (!r) {
      throw SheetError(Quoted(file_) + ": its part " + name + " is not valid XML (" +
                       r.description() + " at byte " + std::to_string(r.offset) + ").");
    }
  }

  const std::string& File() const { return file_; }
  const ReadLimits& Limits() const { return limits_; }

 private:
  std::string file_;
  ReadLimits limits_;
  zip_t* zip_ = nullptr;
};

struct SheetRef {
  std::string Name;
  std::string Part;  // path inside the zip
};

struct Workbook {
  std::vector<SheetRef> Sheets;
  bool Date1904 = false;
};

Workbook ReadWorkbook(const Xlsx& x) {
  if (!x.Has("xl/workbook.xml")) {
    throw SheetError(Quoted(x.File()) +
                     " is a zip file but no XLSX workbook (it lacks xl/workbook.xml).");
  }
  std::string wbText, relText;
  pugi::xml_document wb, rels;
  x.Parse("xl/workbook.xml", wbText, wb);
  std::map<std::string, std::string> targets;
  if (x.Has("xl/_rels/workbook.xml.rels")) {
    x.Parse("xl/_rels/workbook.xml.rels", relText, rels);
    Children(Child(rels, "Relationships"), "Relationship", [&](const pugi::xml_node& r) {
      // Targets starting with '/' are relative to the archive's root, others to xl/, e.g.
      // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
      std::string target = Attr(r, "Target").value();
      if (!target.empty() && target[0] == '/')
        target.erase(0, 1);
      else
        target = "xl/" + target;
      targets[Attr(r, "Id").value()] = target;
    });
  }
  Workbook out;
  const pugi::xml_node root = Child(wb, "workbook");
  const pugi::xml_attribute d1904 = Attr(Child(root, "workbookPr"), "date1904");
  // Only "1" or "true" switch to 1904 dates; an absent attribute leaves the 1900 system.
  out.Date1904 = d1904 && (std::string_view(d1904.value()) == "1" ||
                           std::string_view(d1904.value()) == "true");
  size_t n = 0;
  Children(Child(root, "sheets"), "sheet", [&](const pugi::xml_node& s) {
    ++n;
    // The sheet's r:id is found by its local name "id" and looked up among the relationships.
    const auto it = targets.find(Attr(s, "id").value());
    // Without a matching relationship the part is taken by position: the third sheet becomes
    // xl/worksheets/sheet3.xml.
    out.Sheets.push_back(
        {Attr(s, "name").value(),
         it != targets.end() ? it->second : "xl/worksheets/sheet" + std::to_string(n) + ".xml"});
  });
  if (out.Sheets.empty()) throw SheetError(Quoted(x.File()) + " has no worksheet.");
  return out;
}

std::vector<std::string> SharedStrings(const Xlsx& x) {
  std::vector<std::string> out;
  if (!x.Has("xl/sharedStrings.xml")) return out;
  std::string text;
  pugi::xml_document doc;
  x.Parse("xl/sharedStrings.xml", text, doc);
  Children(Child(doc, "sst"), "si", [&](const pugi::xml_node& si) {
    // Checked before each push, so a file with exactly MaxSharedStrings strings passes and one
    // more is refused.
    if (out.size() == x.Limits().MaxSharedStrings) {
      throw SheetError(Quoted(x.File()) + " has more than " +
                       std::to_string(x.Limits().MaxSharedStrings) +
                       " shared strings; the file is refused.");
    }
    // Position is the index that cells of type "s" refer to.
    out.push_back(ItemText(si));
  });
  return out;
}

// Per cell style (the s attribute): what kind of date its number format shows.
std::vector<DateKind> StyleDateKinds(const Xlsx& x) {
  std::vector<DateKind> out;
  if (!x.Has("xl/styles.xml")) return out;
  std::string text;
  pugi::xml_document doc;
  x.Parse("xl/styles.xml", text, doc);
  const pugi::xml_node root = Child(doc, "styleSheet");
  std::map<unsigned, DateKind> custom;
  Children(Child(root, "numFmts"), "numFmt", [&](const pugi::xml_node& f) {
    // Custom formats are kept by id so a style's numFmtId finds them before the built-in table.
    custom[Attr(f, "numFmtId").as_uint()] = CustomDateKind(Attr(f, "formatCode").value());
  });
  Children(Child(root, "cellXfs"), "xf", [&](const pugi::xml_node& xf) {
    const unsigned id = Attr(xf, "numFmtId").as_uint();
    const auto it = custom.find(id);
    // Position in cellXfs is the style index a cell's s attribute names; a missing numFmtId reads
    // as 0, which is no date.
    out.push_back(it != custom.end() ? it->second : BuiltinDateKind(id));
  });
  return out;
}

// "B12" -> column 2, row 12; false when the reference is not one.
bool ParseRef(std::string_view ref, size_t& column, size_t& row) {
  size_t i = 0, col = 0;
  // Up to three capital letters read as a base-26 number without zero: "AB" is 1 * 26 + 2 = 28.
  while (i < ref.size() && i < 3 && std::isupper(static_cast<unsigned char>(ref[i])))
    col = col * 26 + static_cast<size_t>(ref[i++] - 'A' + 1);
  // No letter, or letters with no digits after them, is no reference.
  if (i == 0 || i == ref.size()) return false;
  size_t r = 0;
  const auto res = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
  // Trailing characters, a fourth letter and row 0 refuse it too; lowercase letters already fail
  // above.
  if (res.ec != std::errc() || res.ptr != ref.data() + ref.size() || r == 0) return false;
  column = col;
  row = r;
  return true;
}

Table ReadXlsx(const std::string& bytes, const std::string& path, const ReadOptions& options) {
  const Xlsx x(bytes, path, options.Limits);
  const Workbook wb = ReadWorkbook(x);
  // Without a sheet name the first sheet listed in the workbook is read.
  const SheetRef* sheet = &wb.Sheets[0];
  if (!options.Sheet.empty()) {
    sheet = nullptr;
    std::string names;
    for (const SheetRef& s : wb.Sheets) {
      // With several sheets of the requested name the last one is taken; all names are gathered
      // for the message.
      if (s.Name == options.Sheet) sheet = &s;
      names += (names.empty() ? "" : ", ") + Quoted(s.Name);
    }
    if (sheet == nullptr) {
      throw SheetError(Quoted(path) + " has no sheet " + Quoted(options.Sheet) + " (it has " +
                       names + ").");
    }
  }
  // Shared strings and styles are read once, before the sheet, since cells refer to them by index.
  const std::vector<std::string> strings = SharedStrings(x);
  const std::vector<DateKind> styles = StyleDateKinds(x);
  std::string text;
  pugi::xml_document doc;
  x.Parse(sheet->Part, text, doc);
  const std::string where = Quoted(path) + ", sheet " + Quoted(sheet->Name);
  const ReadLimits& lim = options.Limits;

  Table t;
  t.Format = SheetFormat::Xlsx;
  t.Sheet = sheet->Name;
  size_t lastRow = 0;
  Children(Child(Child(doc, "worksheet"), "sheetData"), "row", [&](const pugi::xml_node& row) {
    size_t r = lastRow + 1;
    // A row without r follows the previous one; a non-numeric r reads as 0, which fails the
    // ordering test below.
    if (const pugi::xml_attribute ra = Attr(row, "r")) {
      r = ra.as_ullong();
      if (r <= lastRow) {
        throw SheetError(where + ": row " + std::string(ra.value()) +
                         " is out of order or not a row number.");
      }
    }
    // Checked before filling the gap, so a huge row number is refused before any empty rows are
    // allocated.
    if (r > lim.MaxRows) {
      throw SheetError(where + " has a row " + std::to_string(r) + "; at most " +
                       std::to_string(lim.MaxRows) + " rows are read.");
    }
    // Skipped rows become empty rows that keep their sheet row numbers, e.g. rows 1 and 4 produce
    // empty rows 2 and 3.
    for (size_t gap = lastRow + 1; gap < r; ++gap) {
      t.Rows.emplace_back();
      t.RowNumbers.push_back(gap);
    }
    lastRow = r;
    t.Rows.emplace_back();
    t.RowNumbers.push_back(r);
    std::vector<std::string>& cells = t.Rows.back();
    Children(row, "c", [&](const pugi::xml_node& c) {
      // A cell without r takes the next column; one with r must lie in this row and right of the
      // cells so far.
      size_t col = cells.size() + 1, refRow = r;
      if (const pugi::xml_attribute ca = Attr(c, "r")) {
        if (!ParseRef(ca.value(), col, refRow) || refRow != r || col <= cells.size()) {
          throw SheetError(where + ", " + Cell(r, cells.size() + 1) + ": the cell reference " +
                           Quoted(ca.value()) + " is not one of this row's next cells.");
        }
      }
      if (col > lim.MaxColumns) {
        throw SheetError(where + ", " + Cell(r, col) + ": at most " +
                         std::to_string(lim.MaxColumns) + " columns are read.");
      }
      // Columns skipped by the reference are filled with empty strings; "D5" after "A5" adds two
      // empty cells.
      cells.resize(col);
      const std::string_view type = Attr(c, "t").value();
      // A cell without <v> gives an empty string, which leaves a number cell empty.
      const std::string v = Child(c, "v").text().get();
      std::string& out = cells[col - 1];
      if (type == "s") {
        size_t i = 0;
        const auto res = std::from_chars(v.data(), v.data() + v.size(), i);
        // The index must be a whole decimal within the shared strings read above.
        if (res.ec != std::errc() || res.ptr != v.data() + v.size() || i >= strings.size()) {
          throw SheetError(where + ", " + Cell(r, col) + " refers to shared string " + Quoted(v) +
                           ", which the file lacks.");
        }
        out = strings[i];
      } else if (type == "inlineStr") {
        out = ItemText(Child(c, "is"));
      } else if (type == "b") {
        // Booleans show as TRUE or FALSE; any other value stays as written.
        out = v == "1" ? "TRUE" : (v == "0" ? "FALSE" : v);
      } else if (type == "str" || type == "e") {
        out = v;
      } else if (!v.empty()) {  // a number ("n", or no type)
        double d = 0;
        const auto res = std::from_chars(v.data(), v.data() + v.size(), d);
        // "inf" and "nan" parse, but as non-finite values they are kept as written, like text that
        // is no number.
        if (res.ec != std::errc() || res.ptr != v.data() + v.size() || !std::isfinite(d)) {
          out = v;  // not a number after all: kept as written
        } else {
          const size_t s = Attr(c, "s").as_uint();
          // A missing s means style 0; an index beyond the styles read shows the number plainly.
          const DateKind kind = s < styles.size() ? styles[s] : DateKind::None;
          out = kind == DateKind::None ? NumberText(d) : DateText(d, kind, wb.Date1904);
        }
      }
    });
  });
  Finish(t, where, lim);
  return t;
}

// --- XLS ---

struct FreeXl {
  // Owns one libfreexl handle, closed on destruction; move-only so OpenXls can return it.
  const void* handle = nullptr;
  FreeXl() = default;
  FreeXl(FreeXl&& o) noexcept : handle(o.handle) { o.handle = nullptr; }
  FreeXl(const FreeXl&) = delete;
  FreeXl& operator=(const FreeXl&) = delete;
  FreeXl& operator=(FreeXl&&) = delete;
  ~FreeXl() {
    if (handle != nullptr) freexl_close(handle);
  }
};

FreeXl OpenXls(const std::string& path) {
  FreeXl x;
  if (freexl_open(path.c_str(), &x.handle) != FREEXL_OK) {
    // Cleared so the destructor, run as the exception leaves, does not close what the failed open
    // left.
    x.handle = nullptr;
    throw SheetError(Quoted(path) + " is a damaged or unsupported XLS file.");
  }
  unsigned int password = 0;
  if (freexl_get_info(x.handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
      password == FREEXL_BIFF_OBFUSCATED)
    throw SheetError(Quoted(path) + " is protected by a password; save it without one.");
  return x;
}

std::vector<std::string> XlsSheetNames(const FreeXl& x, const std::string& path) {
  unsigned int count = 0;
  if (freexl_get_info(x.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0)
    throw SheetError(Quoted(path) + " has no worksheet.");
  std::vector<std::string> names;
  // The library indexes sheets by unsigned short, so at most 65535 are listed.
  for (unsigned short i = 0; i < count && i < 65535; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(x.handle, i, &name) != FREEXL_OK || name == nullptr)
      throw SheetError(Quoted(path) + ": sheet " + std::to_string(i + 1) + " has no name.");
    names.emplace_back(name);
  }
  return names;
}

Table ReadXls(const std::string& path, const ReadOptions& options) {
  const FreeXl x = OpenXls(path);
  const std::vector<std::string> names = XlsSheetNames(x, path);
  size_t index = 0;
  if (!options.Sheet.empty()) {
    index = names.size();
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
      // With several sheets of that name the first is taken; all are listed for the message.
      if (names[i] == options.Sheet && index == names.size()) index = i;
      list += (list.empty() ? "" : ", ") + Quoted(names[i]);
    }
    if (index == names.size()) {
      throw SheetError(Quoted(path) + " has no sheet " + Quoted(options.Sheet) + " (it has " +
                       list + ").");
    }
  }
  const std::string where = Quoted(path) + ", sheet " + Quoted(names[index]);
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(x.handle, static_cast<unsigned short>(index)) != FREEXL_OK ||
      freexl_worksheet_dimensions(x.handle, &rows, &columns) != FREEXL_OK)
    throw SheetError(where + " cannot be read; the file is damaged.");
  const ReadLimits& lim = options.Limits;
  // The sheet's declared size is checked before any cell is read; the division keeps rows *
  // columns from overflowing.
  if (rows > lim.MaxRows || columns > lim.MaxColumns ||
      (columns != 0 && rows > lim.MaxCells / columns)) {
    throw SheetError(where + " has " + std::to_string(rows) + " rows of " +
                     std::to_string(columns) + " columns; at most " + std::to_string(lim.MaxRows) +
                     " rows, " + std::to_string(lim.MaxColumns) + " columns and " +
                     std::to_string(lim.MaxCells) + " cells are read.");
  }
  Table t;
  t.Format = SheetFormat::Xls;
  t.Sheet = names[index];
  for (unsigned int r = 0; r < rows; ++r) {
    // Every row gets the declared column count; Finish later trims and pads.
    std::vector<std::string> cells(columns);
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue v;
      if (freexl_get_cell_value(x.handle, r, c, &v) != FREEXL_OK)
        throw SheetError(where + ", " + Cell(r + 1, c + 1U) + " cannot be read.");
      switch (v.type) {
        case FREEXL_CELL_INT:
          // Integers as decimals; non-finite doubles become empty cells.
          cells[c] = std::to_string(v.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          cells[c] = std::isfinite(v.value.double_value) ? NumberText(v.value.double_value) : "";
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          // Text and date cells come as the library's text; a null text leaves the cell empty.
          if (v.value.text_value != nullptr) cells[c] = v.value.text_value;
          break;
        // Empty and other cell types stay empty.
        default:
          break;
      }
    }
    t.Rows.push_back(std::move(cells));
    t.RowNumbers.push_back(r + 1);
  }
  Finish(t, where, lim);
  return t;
}

// libfreexl has been seen to write outside its buffers on damaged files, so an XLS file is
// read in a child process: whatever it does to its memory ends with it, a crash or a hang
// (past kXlsSeconds) becomes a refusal of the file, and only the cells come back, through
// a pipe. `mode` 0 reads a table, 1 lists the sheets (as the one row of a table).
constexpr int kXlsSeconds = 60;

// Four bytes in the host's byte order; child and parent run the same program, so both sides agree.
void PutU32(std::string& out, size_t v) {
  const auto u = static_cast<uint32_t>(v);
  out.append(reinterpret_cast<const char*>(&u), 4);
}

bool GetU32(std::string_view& in, size_t& v) {
  if (in.size() < 4) return false;
  uint32_t u;
  std::memcpy(&u, in.data(), 4);
  in.remove_prefix(4);
  v = u;
  return true;
}

bool GetText(std::string_view& in, std::string& s) {
  size_t n;
  if (!GetU32(in, n) || in.size() < n) return false;
  s.assign(in.substr(0, n));
  in.remove_prefix(n);
  return true;
}

// Frame: "T", the sheet name, the row count, then for each row its number, its cell count and each
// cell, every length and count as four bytes before its text.
std::string SerialiseTable(const Table& t) {
  std::string out = "T";
  PutU32(out, t.Sheet.size());
  out += t.Sheet;
  PutU32(out, t.Rows.size());
  for (size_t r = 0; r < t.Rows.size(); ++r) {
    PutU32(out, t.RowNumbers[r]);
    PutU32(out, t.Rows[r].size());
    for (const std::string& c : t.Rows[r]) {
      PutU32(out, c.size());
      out += c;
    }
  }
  return out;
}

bool ParseTable(std::string_view in, Table& t) {
  size_t rows;
  if (!GetText(in, t.Sheet) || !GetU32(in, rows)) return false;
  for (size_t r = 0; r < rows; ++r) {
    size_t number, cells;
    // Every cell needs at least four bytes, so a count above the bytes left cannot be valid and is
    // refused before the row is allocated.
    if (!GetU32(in, number) || !GetU32(in, cells) || cells > in.size()) return false;
    std::vector<std::string> row(cells);
    for (std::string& c : row)
      if (!GetText(in, c)) return false;
    t.Rows.push_back(std::move(row));
    t.RowNumbers.push_back(number);
  }
  // Leftover bytes make the frame invalid.
  return in.empty();
}

Table ReadXlsIsolated(const std::string& path, const ReadOptions& options, int mode) {
  const std::string damaged = Quoted(path) + " is a damaged or unsupported XLS file.";
  int fds[2];
  // O_CLOEXEC keeps both ends out of any program started by exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw SheetError(Quoted(path) + ": no pipe for its reader.");
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw SheetError(Quoted(path) + ": no process for its reader.");
  }
  // The child reads the file and writes one frame: a table, or "E" and a message; any other
  // exception becomes the damaged-file message.
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    try {
      if (mode == 0) {
        out = SerialiseTable(ReadXls(path, options));
      } else {
        Table names;
        names.Rows.push_back(XlsSheetNames(OpenXls(path), path));
        names.RowNumbers.push_back(1);
        out = SerialiseTable(names);
      }
    } catch (const SheetError& e) {
      out = std::string("E") + e.what();
    } catch (...) {
      out = "E" + damaged;
    }
    // Writes until the whole frame is out, as the pipe may take it in parts; the child then leaves
    // by _exit, which runs no destructors or atexit handlers copied from the parent.
    for (size_t done = 0; done < out.size();) {
      const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      // A write that fails ends the child with status 1, which the parent reads as a damaged file.
      if (n <= 0) ::_exit(1);
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // Text of at most MaxCells cells each taken from a file of at most MaxFileBytes.
  const size_t maxBytes = options.Limits.MaxFileBytes * 4 + options.Limits.MaxCells * 8 + 1024;
  std::string in;
  bool timedOut = false, tooLarge = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kXlsSeconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    // The wait is the time left before the deadline, so many slow reads still end within
    // kXlsSeconds in total.
    const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    // A poll error other than EINTR, or no data before the deadline, is treated as a timeout.
    if (ready <= 0) {
      timedOut = true;
      break;
    }
    char buf[65536];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // End of file: the child has closed its end by exiting.
    if (n <= 0) break;
    in.append(buf, static_cast<size_t>(n));
    // Stops once the output exceeds maxBytes; e.g. MaxFileBytes 1000 and MaxCells 100 allow 4000 +
    // 800 + 1024 = 5824 bytes.
    if (in.size() > maxBytes) {
      tooLarge = true;
      break;
    }
  }
  ::close(fds[0]);
  // The child is killed only when the parent stopped early; otherwise it exits by itself, and
  // waitpid reaps it in both cases, retrying on EINTR.
  if (timedOut || tooLarge) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    throw SheetError(Quoted(path) + " was not read within " + std::to_string(kXlsSeconds) +
                     " seconds; the file is refused.");
  }
  if (tooLarge) throw SheetError(Quoted(path) + " holds more text than a table is read with.");
  // A crash, a non-zero exit or no output at all means the file is refused as damaged.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || in.empty()) throw SheetError(damaged);
  // The child's own message is passed on without its "E".
  if (in[0] == 'E') throw SheetError(in.substr(1));
  Table t;
  // The frame carries no format, so it is set here.
  t.Format = SheetFormat::Xls;
  if (in[0] != 'T' || !ParseTable(std::string_view(in).substr(1), t)) throw SheetError(damaged);
  return t;
}

}  // namespace

SheetFormat DetectFormat(std::string_view firstBytes) {
  // A prefix shorter than a signature never equals it, so files of a few bytes are read as CSV.
  if (firstBytes.substr(0, kZipMagic.size()) == kZipMagic) return SheetFormat::Xlsx;
  if (firstBytes.substr(0, kCompoundMagic.size()) == kCompoundMagic) return SheetFormat::Xls;
  // Anything that is neither zip nor compound document is read as CSV.
  return SheetFormat::Csv;
}

Table ReadTable(const std::string& path, const ReadOptions& options) {
  const std::string bytes = ReadBytes(path, options.Limits);
  // The bytes are read once, under the size limit; XLSX is parsed from them, while the XLS child
  // opens the file again by path.
  switch (DetectFormat(bytes)) {
    case SheetFormat::Xlsx:
      return ReadXlsx(bytes, path, options);
    case SheetFormat::Xls:
      return ReadXlsIsolated(path, options, 0);
    case SheetFormat::Csv:
      break;
  }
  Table t;
  try {
    CsvRecords csv = ReadCsv(bytes);
    t.Rows = std::move(csv.Rows);
    t.RowNumbers = std::move(csv.RowNumbers);
  } catch (const CsvError& e) {
    // CSV errors get the file's name in front and become SheetError.
    throw SheetError(Quoted(path) + ": " + e.what());
  }
  Finish(t, Quoted(path), options.Limits);
  return t;
}

std::vector<std::string> SheetNames(const std::string& path, const ReadLimits& limits) {
  const std::string bytes = ReadBytes(path, limits);
  switch (DetectFormat(bytes)) {
    case SheetFormat::Xlsx: {
      const Xlsx x(bytes, path, limits);
      std::vector<std::string> names;
      // Names in workbook order.
      for (const SheetRef& s : ReadWorkbook(x).Sheets) names.push_back(s.Name);
      return names;
    }
    case SheetFormat::Xls: {
      ReadOptions options;
      options.Limits = limits;
      // The child lists the names as the only row of its table.
      return ReadXlsIsolated(path, options, 1).Rows.at(0);
    }
    case SheetFormat::Csv:
      break;
  }
  // A CSV file has no sheets, so the list is empty.
  return {};
}

}  // namespace ts::sheets
