/*
 * Tests for the spreadsheet reader and writer, checked against files made and read by a Python
 * helper, testdata/peer.py, run through the shell. Before any test, the suite creates a temporary
 * directory for this process and has the helper write its XLSX fixtures there. After the last test
 * it removes the directory. Each test reads or writes through ReadTable, SheetNames, WriteCsv or
 * WriteXlsx and compares the rows, the format, the sheet name or the text of a SheetError. Hostile
 * inputs are built byte by byte or by short inline Python scripts.
 */
#include "sheets/sheets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/csv.h"

namespace ts::sheets {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// Falls back to the current directory when TS_SOURCE_DIR is unset, so "testdata/peer.py" becomes
// "./sheets/testdata/peer.py".
std::string Source(const std::string& rel) {
  const char* dir = std::getenv("TS_SOURCE_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/sheets/" + rel;
}

// Binary mode keeps CRLF and byte-order marks exactly as written; a file that cannot be opened
// gives "".
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the bytes verbatim in binary mode, replacing any file already there.
void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Runs a command and gives its standard output; fails the test when it does not succeed.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  // If the process cannot be started, this returns "" without recording a test failure.
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose gives the command's exit status; a nonzero status is a non-fatal failure, and the
  // output read so far is still returned.
  EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

class Sheets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps concurrent test runs from sharing fixtures.
    dir_ = fs::temp_directory_path() / ("sheets_test." + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The tests later read peer.xlsx, handmade.xlsx and mac1904.xlsx from this directory, and
    // nothing else here writes them.
    Shell("/usr/bin/python3 " + Source("testdata/peer.py") + " write " + dir_.string());
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  static std::string At(const std::string& name) { return (dir_ / name).string(); }
  // The peer's reading of an XLSX file: rows of sheet, row, column, type, value, format, bold.
  static Rows PeerRead(const std::string& path) {
    // The helper prints CSV, so the shared CSV reader turns its output into rows.
    return ReadCsv(Shell("/usr/bin/python3 " + Source("testdata/peer.py") + " read " + path)).Rows;
  }
  // Only SheetError is caught; any other exception escapes and fails the calling test.
  static std::string ErrorOf(const std::string& path, const ReadOptions& o = {}) {
    try {
      ReadTable(path, o);
    } catch (const SheetError& e) {
      return e.what();
    }
    return "(accepted)";
  }
  static inline fs::path dir_;
};

TEST_F(Sheets, XlsxFromThePeerComesOutAsTheCellsShow) {
  const Table t = ReadTable(At("peer.xlsx"));
  EXPECT_EQ(t.Format, SheetFormat::Xlsx);
  EXPECT_EQ(t.Sheet, "付款");
  // Every row has 8 cells because row 6 fills columns A to H; row 5 keeps only "尾" in column A and
  // is padded with "".
  EXPECT_EQ(
      t.Rows,
      (Rows{
          {"收款人", "账号", "金额", "日期", "备注", "确认", "", ""},
          {"北京某某有限公司", "110012345678", "1234.5", "2026-02-10", "", "TRUE", "", ""},
          {"ＡＢＣ", "6222021234567890123", "0.1", "2026-02-10 13:45:30", "备注", "FALSE", "", ""},
          {"", "", "12.5", "", "", "", "", ""},
          {"尾", "", "", "", "", "", "", ""},
          {"1e-07", "123456789012345", "100000000000000000000", "-0.5", "3", "08:30:00",
           "2026-12-31", "2023-03-15"},
      }))
      << "12.5 in a 0.00 cell is 12.5; G6 has a Chinese custom date format, H6 a month one";
  // No rows are missing from this sheet, so the row numbers run 1 to 6 with no gap.
  EXPECT_EQ(t.RowNumbers, (std::vector<size_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Sheets, ReadsANamedSheetAndListsThem) {
  EXPECT_EQ(SheetNames(At("peer.xlsx")), (std::vector<std::string>{"付款", "收款人"}));
  ReadOptions o;
  o.Sheet = "收款人";
  EXPECT_EQ(ReadTable(At("peer.xlsx"), o).Rows, (Rows{{"名称"}, {"上海某某"}}));
  o.Sheet = "没有";
  // The refusal lists every sheet the file does have, in workbook order.
  EXPECT_NE(ErrorOf(At("peer.xlsx"), o).find("has no sheet \"没有\" (it has \"付款\", \"收款人\")"),
            std::string::npos);
}

TEST_F(Sheets, HandWrittenPartsAnd1904Dates) {
  // Inline strings, rich text without its phonetic guide, an error value, a formula's text,
  // cells without references in a prefixed namespace, a number as written ("2.50").
  EXPECT_EQ(ReadTable(At("handmade.xlsx")).Rows,
            (Rows{{"内联", "东京 支店", "#N/A", "公式"}, {"2.5", "", "", ""}}));
  // Under the 1904 system a serial day number counts from a different base, so the same date only
  // comes out right if that flag is honoured.
  EXPECT_EQ(ReadTable(At("mac1904.xlsx")).Rows, (Rows{{"2026-02-10"}}));
}

TEST_F(Sheets, XlsFixtureMadeByThePeer) {
  const Table t = ReadTable(Source("testdata/peer.xls"));
  EXPECT_EQ(t.Format, SheetFormat::Xls);
  EXPECT_EQ(t.Sheet, "付款");
  EXPECT_EQ(t.Rows, (Rows{{"收款人", "账号", "金额", "日期", "备注"},
                          {"北京某某有限公司", "110012345678", "1234.5", "2026-02-10", ""},
                          {"上海某某", "6222021234567890123", "0.1", "", "尾"}}));
  ReadOptions o;
  o.Sheet = "收款人";
  EXPECT_EQ(ReadTable(Source("testdata/peer.xls"), o).Rows, (Rows{{"名称"}}));
}

TEST_F(Sheets, CsvIsChosenByContentNotName) {
  // GB18030 with CRLF, saved under an .xlsx name; a UTF-8 one with a byte-order mark.
  Spit(dir_ / "gb.xlsx", "\xCA\xD5\xBF\xEE\xC8\xCB,\xBD\xF0\xB6\xEE\r\n\xB1\xB1\xBE\xA9,1.5\r\n");
  Table t = ReadTable(At("gb.xlsx"));
  EXPECT_EQ(t.Format, SheetFormat::Csv);
  EXPECT_EQ(t.Rows, (Rows{{"收款人", "金额"}, {"北京", "1.5"}}));
  // After the byte-order mark: a quoted field with a comma and doubled quotes, then a one-field
  // row padded to two, then an all-empty line that is dropped at the end.
  Spit(dir_ / "utf8.csv", "\xEF\xBB\xBF名称,账号\n\"A, \"\"B\"\"\"\n,,\n");
  EXPECT_EQ(ReadTable(At("utf8.csv")).Rows, (Rows{{"名称", "账号"}, {"A, \"B\"", ""}}))
      << "short rows padded, the trailing line of commas dropped";
  // An XLSX file under a .csv name is still read as XLSX.
  fs::copy_file(At("peer.xlsx"), At("really.csv"), fs::copy_options::overwrite_existing);
  EXPECT_EQ(ReadTable(At("really.csv")).Format, SheetFormat::Xlsx);
}

// A zip whose only worksheet inflates to `size` bytes.
std::string MakeBomb(const std::string& path, size_t size, bool lie) {
  // The deflated spaces compress to a tiny file that inflates to `size` bytes. With `lie`, the
  // script overwrites the second entry's uncompressed-size field with 100, in its central header
  // (offset 24) and its local header (offset 22). Only counting the inflated bytes can then catch
  // it.
  return "/usr/bin/python3 -c '\n"
         "import zipfile, sys\n"
         "p = sys.argv[1]\n"
         "with zipfile.ZipFile(p, \"w\", zipfile.ZIP_DEFLATED) as z:\n"
         "  z.writestr(\"xl/workbook.xml\", \"<workbook><sheets><sheet "
         "name=\\\"S\\\"/></sheets></workbook>\")\n"
         "  z.writestr(\"xl/worksheets/sheet1.xml\", \"<worksheet>\" + \" \" * " +
         std::to_string(size) +
         " + \"</worksheet>\")\n"
         "if " +
         (lie ? "True" : "False") +
         ":\n"
         "  b = bytearray(open(p, \"rb\").read())\n"
         "  i = b.find(b\"PK\\x01\\x02\", 0)\n"
         "  i = b.find(b\"PK\\x01\\x02\", i + 4)\n"  // the second entry's central header
         "  b[i + 24:i + 28] = (100).to_bytes(4, \"little\")\n"
         "  j = b.find(b\"PK\\x03\\x04\", 4)\n"
         "  b[j + 22:j + 26] = (100).to_bytes(4, \"little\")\n"
         "  open(p, \"wb\").write(bytes(b))\n"
         "' " +
         path;
}

TEST_F(Sheets, DamagedAndHostileFilesAreRefusedNamingWhere) {
  ReadOptions small;
  // 1 << 20 is 1048576, the number the bomb messages must quote.
  small.Limits.MaxEntryBytes = 1 << 20;
  Shell(MakeBomb(At("bomb.xlsx"), 20 << 20, false));
  Shell(MakeBomb(At("liar.xlsx"), 20 << 20, true));
  const std::string peer = Slurp(At("peer.xlsx"));
  // Half of a real XLSX file keeps the PK signature but loses the zip's central directory.
  Spit(dir_ / "cut.xlsx", peer.substr(0, peer.size() / 2));
  // The first 1500 bytes keep the compound-document signature, so the file still takes the XLS
  // path.
  Spit(dir_ / "cut.xls", Slurp(Source("testdata/peer.xls")).substr(0, 1500));
  Spit(dir_ / "fake.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "not a workbook");
  // A valid zip holding only a.txt is detected as XLSX but has no workbook part.
  Shell("cd " + dir_.string() +
        " && printf 'a' > a.txt && /usr/bin/python3 -m zipfile -c plain.zip a.txt");
  Spit(dir_ / "cr.csv", "a,b\rc,d\r");
  // The second byte is not valid GB18030, so the file is not valid UTF-8 either.
  Spit(dir_ / "badgb.csv", "a,b\n\xB1\x20,2\n");
  auto sheetWith = [&](const std::string& name, const std::string& data) {
    const std::string script =
        "/usr/bin/python3 -c 'import zipfile,sys\n"
        "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
        "  z.writestr(\"xl/workbook.xml\", \"<workbook><sheets><sheet "
        "name=\\\"S\\\"/></sheets></workbook>\")\n"
        "  z.writestr(\"xl/sharedStrings.xml\", \"<sst><si><t>x</t></si></sst>\")\n"
        "  z.writestr(\"xl/worksheets/sheet1.xml\", sys.argv[2])' " +
        At(name) + " '" + data + "'";
    Shell(script);
  };
  // The shared-string table has one entry, index 0; B1 refers to index 7.
  sheetWith("sst.xlsx",
            "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
            "<c r=\"B1\" t=\"s\"><v>7</v></c></row></sheetData></worksheet>");
  // Column ZZZ is 26 + 676 + 17576 = 18278, beyond the default 1024.
  sheetWith("far.xlsx",
            "<worksheet><sheetData><row r=\"3\"><c r=\"ZZZ3\"><v>1</v></c></row>"
            "</sheetData></worksheet>");
  // Row 900000 is over the default MaxRows of 200000, though it holds one cell.
  sheetWith("deep.xlsx",
            "<worksheet><sheetData><row r=\"900000\"><c><v>1</v></c></row>"
            "</sheetData></worksheet>");
  // The <c> element is never closed.
  sheetWith("xml.xlsx", "<worksheet><sheetData><row><c><v>1</v></row></sheetData></worksheet>");
  ReadOptions tiny;
  // peer.xlsx is larger than 100 bytes, so it is refused before its contents are looked at.
  tiny.Limits.MaxFileBytes = 100;

  struct Case {
    std::string file;
    ReadOptions options;
    std::string message;
  } cases[] = {
      {"bomb.xlsx", small, "its part xl/worksheets/sheet1.xml unpacks to more than 1048576 bytes"},
      {"liar.xlsx", small, "sheet1.xml unpacks to more than 1048576 bytes"},  // declares 100
      {"cut.xlsx", {}, "damaged XLSX file"},
      {"cut.xls", {}, "XLS file"},
      {"fake.xls", {}, "damaged or unsupported XLS file"},
      {"crash.xls", {}, "damaged or unsupported XLS file"},
      {"plain.zip", {}, "no XLSX workbook"},
      {"cr.csv", {}, "carriage return alone"},
      {"badgb.csv", {}, "row 2, column 1 is not valid GB18030"},
      {"sst.xlsx", {}, "sheet \"S\", row 1, column 2 refers to shared string \"7\""},
      {"far.xlsx", {}, "sheet \"S\", row 3, column 18278: at most 1024 columns"},
      {"deep.xlsx", {}, "has a row 900000; at most 200000 rows"},
      {"xml.xlsx", {}, "is not valid XML"},
      {"peer.xlsx", tiny, "larger than 100 bytes"},
      {"missing.xlsx", {}, "cannot be opened"},
  };
  // A file on which the XLS library writes outside its buffers is refused, and this process
  // is none the worse for it.
  fs::copy_file(Source("testdata/freexl-crash.xls"), At("crash.xls"));
  // Each message must also contain the full path of the file, so every refusal names the file it
  // came from.
  for (const Case& c : cases) {
    const std::string e = ErrorOf(At(c.file), c.options);
    EXPECT_NE(e.find(c.message), std::string::npos) << c.file << ": " << e;
    EXPECT_NE(e.find(At(c.file)), std::string::npos) << c.file << " is not named: " << e;
  }
}

TEST_F(Sheets, CsvIsWrittenForExcel) {
  // " pad" is quoted for its leading space, and "two\nlines" keeps its bare LF inside quotes while
  // rows end in CRLF. The 19-digit-free 110012345678 needs no quotes.
  WriteCsv(At("out.csv"), {{"名称", "备注"}, {"A, \"B\"", "two\nlines"}, {" pad", "110012345678"}});
  EXPECT_EQ(
      Slurp(dir_ / "out.csv"),
      "\xEF\xBB\xBF名称,备注\r\n\"A, \"\"B\"\"\",\"two\nlines\"\r\n\" pad\",110012345678\r\n");
  // Reading the file back gives exactly the rows written, byte-order mark and quoting undone.
  EXPECT_EQ(ReadTable(At("out.csv")).Rows,
            (Rows{{"名称", "备注"}, {"A, \"B\"", "two\nlines"}, {" pad", "110012345678"}}));
}

TEST_F(Sheets, XlsxIsWrittenWithTextAndAmounts) {
  WriteOptions o;
  o.Types = {ColumnType::Text, ColumnType::Amount};
  o.Sheet = "登记簿";
  // The header is text and bold even in the Amount column, 1234.5 becomes a number with format
  // "0.00", and the empty amount in row 3 is written as no cell at all.
  const Rows rows{{"账号", "金额"}, {"6222021234567890123", "1234.5"}, {"110012345678", ""}};
  WriteXlsx(At("out.xlsx"), rows, o);
  EXPECT_EQ(PeerRead(At("out.xlsx")),
            (Rows{{"登记簿", "1", "1", "str", "账号", "@", "bold"},
                  {"登记簿", "1", "2", "str", "金额", "@", "bold"},
                  {"登记簿", "2", "1", "str", "6222021234567890123", "@", ""},
                  {"登记簿", "2", "2", "float", "1234.5", "0.00", ""},
                  {"登记簿", "3", "1", "str", "110012345678", "@", ""}}));
  const Table back = ReadTable(At("out.xlsx"));
  // The number 1234.5 reads back in shortest form and the absent cell as "", so the round trip
  // matches the input.
  EXPECT_EQ(back.Rows, rows);
  EXPECT_EQ(back.Sheet, "登记簿");

  // A bad amount is refused by row and column, and the file already there stays.
  const std::string before = Slurp(dir_ / "out.xlsx");
  try {
    // "十元" in an Amount column is refused before anything is saved, so out.xlsx must stay byte for
    // byte as it was.
    WriteXlsx(At("out.xlsx"), {{"账号", "金额"}, {"1", "2"}, {"3", "十元"}}, o);
    ADD_FAILURE() << "accepted";
  } catch (const SheetError& e) {
    EXPECT_NE(std::string(e.what()).find("row 3, column 2: \"十元\" is not an amount"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Slurp(dir_ / "out.xlsx"), before);
  // A sheet name containing "/" is refused, and no file is left behind.
  o.Sheet = "a/b";
  EXPECT_THROW(WriteXlsx(At("bad-name.xlsx"), rows, o), SheetError);
  EXPECT_FALSE(fs::exists(dir_ / "bad-name.xlsx"));
}

}  // namespace
}  // namespace ts::sheets
