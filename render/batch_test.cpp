#include "render/batch.h"

#include <gtest/gtest.h>

#include "template/sample_template.h"

namespace pagina {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(BillCsv, ReadsQuotedFieldsLineBreaksAndBothLineEnds) {
  const BillTable t = ParseBillCsv("payee,amount\r\n\"A, \"\"B\"\"\",1.00\n\n\"two\nlines\",\n");
  EXPECT_EQ(t.Encoding, BatchEncoding::Utf8);
  EXPECT_EQ(t.Ids, (std::vector<std::string>{"payee", "amount"}));
  EXPECT_EQ(t.Rows, (Rows{{"A, \"B\"", "1.00"}, {"two\nlines", ""}}));
  EXPECT_EQ(t.RowNumbers, (std::vector<size_t>{2, 4}));
}

TEST(BillCsv, DetectsUtf8WithOrWithoutMarkAndGb18030) {
  const std::string utf8 = "payee\n北京某某公司\n";
  EXPECT_EQ(ParseBillCsv(utf8).Rows[0][0], "北京某某公司");
  const BillTable marked = ParseBillCsv("\xEF\xBB\xBF" + utf8);
  EXPECT_EQ(marked.Ids[0], "payee");
  // 北京 in GB18030, and a four-byte sequence (U+20AC's neighbour U+00A5 is two bytes; use
  // U+1F600, which needs four).
  const BillTable gb = ParseBillCsv("payee\n\xB1\xB1\xBE\xA9\x94\x39\xFC\x36\n");
  EXPECT_EQ(gb.Encoding, BatchEncoding::Gb18030);
  EXPECT_EQ(gb.Rows[0][0], "北京\U0001F600");
}

TEST(BillCsv, RefusesBadInputNamingRowAndColumn) {
  struct Case {
    const char* name;
    std::string csv;
    std::string message;
  } cases[] = {
      {"stray byte in UTF-8 text", "payee,amount\n北京,1\n上海,\xFF\n", "row 3, column 2 is not valid UTF-8"},
      {"bad GB18030 field", "payee,amount\n\xB1\xB1,1\n\xB1\x20,2\n", "row 3, column 1 is not valid GB18030"},
      {"short row", "payee,amount\nA\n", "Row 2 has 1 fields but the header has 2"},
      {"open quote", "payee\n\"A\n", "never closed"},
      {"empty header cell", "payee,,amount\nA,B,C\n", "row 1, column 2 has no area identifier"},
      {"repeated header", "payee,payee\nA,B\n", "row 1, column 2 repeats"},
      {"no rows", "payee\n", "no bill rows"},
      {"empty file", "", "no header row"},
  };
  for (const Case& c : cases) {
    try {
      ParseBillCsv(c.csv);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const BatchError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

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

}  // namespace
}  // namespace pagina
