/*
 * Tests the bill table reader and bill printing. ParseBillCsv turns CSV text into a BillTable
 * holding the header identifiers, the rows, each row's record number and the detected encoding,
 * and throws BatchError naming the row and column at fault. CheckBillIds then matches the
 * identifiers against a template, and PrintBills prints each row as one page of a single job.
 * FillAndCheckBill and FillBill put values into the template's areas and report overflow or
 * characters that would not print. The printing tests start the GUI application once and put the
 * system printers back after each test.
 */
#include "render/batch.h"

#include <gtest/gtest.h>

#include "platform/gdi/gui.h"
#include "render/printer_setup.h"
#include "render/testing/render_testing.h"
#include "template/sample_template.h"

namespace pagina {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(BillCsv, ReadsQuotedFieldsLineBreaksAndBothLineEnds) {
  // Record 2 holds a comma and doubled quotes, and record 3 holds a line break inside quotes. The
  // final ",\n" record is a line of commas at the end, so it is dropped rather than read as a
  // bill.
  const BillTable t = ParseBillCsv("payee,amount\r\n\"A, \"\"B\"\"\",1.00\n\"two\nlines\",\n,\n");
  EXPECT_EQ(t.Encoding, BatchEncoding::Utf8);
  EXPECT_EQ(t.Ids, (std::vector<std::string>{"payee", "amount"}));
  EXPECT_EQ(t.Rows, (Rows{{"A, \"B\"", "1.00"}, {"two\nlines", ""}}));
  EXPECT_EQ(t.RowNumbers, (std::vector<size_t>{2, 3}));  // records, not lines
}

TEST(BillCsv, LinesOfCommasThatExcelLeavesAtTheEndAreNoBills) {
  // The ",," line between A and B is kept as a bill. The two ",," lines and the blank line after B
  // are trailing, so all three are dropped, which leaves records 2, 3 and 4.
  const BillTable t = ParseBillCsv("payee,amount,day\r\nA,1,\r\n,,\r\nB,2,\r\n,,\r\n,,\r\n\r\n");
  EXPECT_EQ(t.Rows, (Rows{{"A", "1", ""}, {"", "", ""}, {"B", "2", ""}}))
      << "a row of empty fields between bills is a bill and keeps the later ones on their pages";
  EXPECT_EQ(t.RowNumbers, (std::vector<size_t>{2, 3, 4}));
  // Quoting the empty field keeps the final record even though it sits at the end of the file.
  EXPECT_EQ(ParseBillCsv("payee,amount\nA,1\n\"\",\n").Rows, (Rows{{"A", "1"}, {"", ""}}))
      << "a quoted empty field is a value";
}

TEST(BillCsv, ABlankLineInAOneColumnFileIsABillWithAnEmptyValue) {
  // Dropping it would shift every later bill onto the wrong page.
  const BillTable t = ParseBillCsv("payee\nA\n\nC\n\"\"\nE\n\n\n");
  // The blank lines at records 3 and 5 stay as empty bills, and only the two blank lines after E
  // are dropped.
  EXPECT_EQ(t.Rows, (Rows{{"A"}, {""}, {"C"}, {""}, {"E"}}));
  EXPECT_EQ(t.RowNumbers, (std::vector<size_t>{2, 3, 4, 5, 6}));
  // Blank lines at the end are what editors leave, not bills; a quoted empty field is a bill.
  EXPECT_EQ(ParseBillCsv("payee\r\nA\r\n\r\n").Rows, (Rows{{"A"}}));
  // Even without a final line end, the quoted empty field still counts as a bill.
  EXPECT_EQ(ParseBillCsv("payee\nA\n\"\"").Rows, (Rows{{"A"}, {""}}));
}

TEST(BillCsv, DetectsUtf8WithOrWithoutMarkAndGb18030) {
  const std::string utf8 = "payee\n北京某某公司\n";
  EXPECT_EQ(ParseBillCsv(utf8).Rows[0][0], "北京某某公司");
  // The UTF-8 byte order mark is stripped, so it does not end up as part of the first identifier.
  const BillTable marked = ParseBillCsv("\xEF\xBB\xBF" + utf8);
  EXPECT_EQ(marked.Ids[0], "payee");
  // 北京 in GB18030, and a four-byte sequence (U+20AC's neighbour U+00A5 is two bytes; use
  // U+1F600, which needs four).
  const BillTable gb = ParseBillCsv("payee\n\xB1\xB1\xBE\xA9\x94\x39\xFC\x36\n");
  // Text that is not valid UTF-8 but is valid GB18030 is read as GB18030, and each field comes
  // back as UTF-8.
  EXPECT_EQ(gb.Encoding, BatchEncoding::Gb18030);
  EXPECT_EQ(gb.Rows[0][0], "北京\U0001F600");
}

TEST(BillCsv, RefusesBadInputNamingRowAndColumn) {
  struct Case {
    const char* name;
    std::string csv;
    std::string message;
  } cases[] = {
      {"stray byte in UTF-8 text", "payee,amount\n北京,1\n上海,\xFF\n",
       "row 3, column 2 is not valid UTF-8"},
      {"bad GB18030 field", "payee,amount\n\xB1\xB1,1\n\xB1\x20,2\n",
       "row 3, column 1 is not valid GB18030"},
      {"short row", "payee,amount\nA\n", "Row 2 has 1 fields but the header has 2"},
      {"open quote", "payee\n\"A\n", "never closed"},
      {"text after a closing quote", "payee,amount\nA,1\nB,\"12\"34\n",
       "row 3, column 2 has text after its closing quote"},
      {"space after a closing quote", "payee,amount\n\"A\" ,1\n",
       "row 2, column 1 has text after its closing quote"},
      {"CR-only line ends", "payee,amount\rA,1\rB,2\r",
       "lines end in a carriage return alone (CR)"},
      {"stray CR in an LF file", "payee,amount\nA\rB,1\n",
       "row 2, column 1 has a carriage return (CR)"},
      {"blank line in a two-column file", "payee,amount\nA,1\n\nB,2\n",
       "Row 3 is blank but the header has 2"},
      {"empty header cell", "payee,,amount\nA,B,C\n", "row 1, column 2 has no area identifier"},
      {"repeated header", "payee,payee\nA,B\n", "row 1, column 2 repeats"},
      {"no rows", "payee\n", "no bill rows"},
      {"empty file", "", "no header row"},
  };
  // Each case must throw BatchError with a message containing the given fragment, and any input
  // that parses is reported as a failure. A space after a closing quote counts as text, and a
  // blank line is an error once the header has more than one column.
  for (const Case& c : cases) {
    try {
      ParseBillCsv(c.csv);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const BatchError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

// The first call passes because both identifiers exist in the sample template. The error for the
// second call points at the header row and the column of the unknown identifier.
TEST(BillCsv, UnknownIdentifierNamesItsColumn) {
  const TTemplate t = SampleChequeTemplate();
  CheckBillIds(ParseBillCsv("payee,amount\nA,1\n"), t);
  try {
    CheckBillIds(ParseBillCsv("payee,payer\nA,B\n"), t);
    ADD_FAILURE() << "accepted";
  } catch (const BatchError& e) {
    EXPECT_STREQ(e.what(), "row 1, column 2: the template has no area \"payer\".");
  }
}

class BillPrinting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ts::gdi::EnsureGuiApplication(); }
  // Putting the system printers back keeps the fake printer from leaking into later tests.
  void TearDown() override { ts::print::Printers().Reset(ts::print::SystemPrinters()); }
  // A 100 dpi A4 printer whose jobs draw onto bitmaps.
  std::shared_ptr<testing::FakePrinterLog> Use(bool failDrawImage = false) {
    testing::FakePrinterConfig cfg;
    cfg.dpiX = cfg.dpiY = 100;
    // At 100 dpi, 827 by 1169 dots is 8.27 by 11.69 inches, the A4 sheet.
    cfg.page = ts::print::PageSize{827, 1169};
    cfg.failDrawImage = failDrawImage;
    auto log = std::make_shared<testing::FakePrinterLog>();
    ts::print::Printers().Use(std::make_unique<testing::FakePrinter>(cfg, log));
    return log;
  }
};

// True when the page has ink between y0 and y1 millimetres (100 dpi).
bool InkInBand(ts::gdi::Bitmap& page, double y0, double y1) {
  // Rows run from MmToPixels(100, y0) up to but not including MmToPixels(100, y1), and any pixel
  // that is not pure white counts as ink. For example, 10 mm is about 39 pixels at 100 dpi.
  const QImage& img = page.Image();
  for (int y = MmToPixels(100, y0); y < MmToPixels(100, y1); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) return true;
  return false;
}

TEST_F(BillPrinting, EveryRowIsAPageOfOneJobOverTheTemplatesValues) {
  TTemplate t = testing::MakeTemplate(200, 90);
  testing::AddArea(t, atText, 10, 10, 80, 10, "");       // a0: from the table
  testing::AddArea(t, atText, 10, 40, 80, 10, "FIXED");  // a1: the template's own value
  auto log = Use();
  PrepareLayoutBitmap(&t, "");
  const BillTable table = ParseBillCsv("a0\nFIRST\n\"\"\nTHIRD\n");
  // All three rows go into one job, which is begun once and ended once.
  PrintBills(t, table, "", false, alLeft, {});
  EXPECT_EQ(log->begun, 1);
  EXPECT_EQ(log->ended, 1);
  ASSERT_EQ(log->pages.size(), 3u);
  const bool a0[] = {true, false, true};  // the second row leaves a0 empty
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(InkInBand(*log->pages[i], 10, 20), a0[i]) << i;
    EXPECT_TRUE(InkInBand(*log->pages[i], 40, 50)) << i;
  }
  // After printing, a0 holds the last row's value. a1 has no column in the table, so it keeps its
  // own value.
  EXPECT_EQ(t.Areas[0]->Value, "THIRD");
  EXPECT_EQ(t.Areas[1]->Value, "FIXED");
}

// The fake printer fails to draw an image. PrintBills lets the PrintError through, and the job is
// aborted rather than ended, with no page kept.
TEST_F(BillPrinting, AFailingPageAbortsTheWholeJob) {
  TTemplate t = SampleChequeTemplate();
  t.IsPrintBack = true;
  auto log = Use(true);
  PrepareLayoutBitmap(&t, "");
  EXPECT_THROW(PrintBills(t, ParseBillCsv("payee\nA\nB\n"), "", false, alLeft, {}),
               ts::print::PrintError);
  EXPECT_EQ(log->aborted, 1);
  EXPECT_EQ(log->ended, 0);
  EXPECT_TRUE(log->pages.empty());
}

TEST_F(BillPrinting, ChecksFindOverflowAndCharactersThatWouldNotPrint) {
  TTemplate t = SampleChequeTemplate();
  Use();
  PrepareLayoutBitmap(&t, "");
  // The NUL case splits its literal after "\0" so that "34" is not read as part of an octal
  // escape. Its explicit length of 12 bytes ends right after U+0085, which is two bytes in UTF-8.
  // U+0085 also appears among the characters outside code page 936.
  struct Case {
    const char* name;
    BillValues values;
    bool overflow;
    std::vector<char32_t> noGlyph, notInCodePage, control;
  } cases[] = {
      {"fits", {{"payee", "北京某某公司"}, {"amount", "12.50"}}, false, {}, {}},
      {"overflows", {{"payee", std::string(300, 'W')}}, true, {}, {}},
      {"private-use character", {{"payee", "付\uE000款"}}, false, {0xE000}, {0xE000}},
      {"outside code page 936", {{"payee", "\u20A9 100"}}, false, {}, {0x20A9}},
      {"NUL, line break, tab, DEL and C1",
       {{"payee", std::string("12\0"
                              "34\n5\t6\x7F\u0085\n",
                              12)}},
       false,
       {},
       {0x85},
       {0x00, 0x0A, 0x09, 0x7F, 0x85}},
  };
  for (const Case& c : cases) {
    const std::vector<AreaCheck> found = FillAndCheckBill(t, c.values);
    // A case that expects nothing must produce no findings. Any other case must produce exactly
    // one finding, for payee.
    if (!c.overflow && c.noGlyph.empty() && c.notInCodePage.empty() && c.control.empty()) {
      EXPECT_TRUE(found.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_EQ(found[0].AreaId, "payee") << c.name;
    EXPECT_EQ(found[0].Value, c.values[0].second) << c.name;  // as given, not as stored
    EXPECT_EQ(found[0].Overflow, c.overflow) << c.name;
    EXPECT_EQ(found[0].NoGlyph, c.noGlyph) << c.name;
    EXPECT_EQ(found[0].NotInCodePage, c.notInCodePage) << c.name;
    EXPECT_EQ(found[0].Control, c.control) << c.name;
    // Unprintable is true exactly when one of the three character lists is non-empty, so overflow
    // alone does not make a value unprintable.
    EXPECT_EQ(found[0].Unprintable(),
              !c.noGlyph.empty() || !c.notInCodePage.empty() || !c.control.empty())
        << c.name;
  }
  // An area that is not printed is not checked; an unknown identifier changes nothing.
  EXPECT_TRUE(FillAndCheckBill(t, {{"payee", "A"}, {"password", "\uE000"}}).empty());
  EXPECT_THROW(FillBill(t, {{"payee", "B"}, {"nosuch", "1"}}), BatchError);
  // Areas[1] still holds the "A" from the fill above, which shows that the FillBill call that
  // threw did not store "B".
  EXPECT_EQ(t.Areas[1]->Value, "A");
}

}  // namespace
}  // namespace pagina
