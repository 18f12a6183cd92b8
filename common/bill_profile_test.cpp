// Bill profiles: their text form and file, and derivations applied to a bill's values.
#include "common/bill_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/bill_text.h"

namespace ts {
namespace {

// The map is captured by value, so the returned lookup stays valid after the temporary map passed
// in is gone; a missing name gives nullopt, which Derive reports as a source the bill lacks.
BillLookup LookupIn(const std::map<std::string, std::string>& values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// The text mixes a comment, a blank line, a CR LF ending and leading spaces, and none of them
// survives formatting, so the round trip compares parsed profiles, not texts.
TEST(BillProfile, TextRoundTripsAndCommentsAndBlankLinesAreSkipped) {
  const std::string text =
      "# cheque of the head office\n"
      "\n"
      "derive amount=figures:amount\r\n"
      "  derive amountwords=words:amount\n"
      "derive datewords=date:today\n"
      "password pw:acct,svc,date,chequeno,amount\n"
      "port 3\n";
  // The first derivation writes area "amount" from "amount" itself; the parser accepts a target
  // that is also a source.
  const BillProfile p = ParseBillProfile(text);
  ASSERT_EQ(p.Derivations.size(), 3u);
  EXPECT_EQ(p.Derivations[0], (Derivation{"amount", DeriveKind::Figures, "amount"}));
  EXPECT_EQ(p.Derivations[1], (Derivation{"amountwords", DeriveKind::Words, "amount"}));
  EXPECT_EQ(p.Derivations[2], (Derivation{"datewords", DeriveKind::Date, "today"}));
  ASSERT_TRUE(p.Password);
  EXPECT_EQ(*p.Password, (PasswordSetup{"pw", "acct", "svc", "date", "chequeno", "amount"}));
  EXPECT_EQ(p.Port, 3);
  // Format then parse gives back an equal profile, the property LoadBillProfile and
  // SaveBillProfile rely on.
  EXPECT_EQ(ParseBillProfile(FormatBillProfile(p)), p);
  EXPECT_EQ(FormatBillProfile(p),
            "derive amount=figures:amount\nderive amountwords=words:amount\nderive "
            "datewords=date:today\n"
            "password pw:acct,svc,date,chequeno,amount\nport 3\n");
}

// The print settings a template keeps: each entry alone, and a profile written before they
// existed reads as it did (no setting kept).
TEST(BillProfile, KeepsTheTemplatesPrintSettings) {
  // The spaces around the printer's name are trimmed and the inner ones kept; "centre" is read as
  // Center but is written back as "center".
  const BillProfile p = ParseBillProfile(
      "derive w=words:amount\nprinter  Office Laser 2 \norientation landscape\nplacement centre\n");
  EXPECT_EQ(p.Print.Printer, "Office Laser 2");
  EXPECT_EQ(p.Print.Landscape, true);
  EXPECT_EQ(p.Print.Placement, FormPlacement::Center);
  EXPECT_EQ(FormatBillProfile(p),
            "derive w=words:amount\nprinter Office Laser 2\norientation landscape\n"
            "placement center\n");
  EXPECT_EQ(ParseBillProfile(FormatBillProfile(p)), p);
  // Portrait is kept as false, not as an empty optional, so it is written back; an unkept
  // orientation writes no line.
  const BillProfile portrait = ParseBillProfile("orientation portrait\n");
  EXPECT_EQ(portrait.Print.Landscape, false);
  EXPECT_EQ(FormatBillProfile(portrait), "orientation portrait\n");
  // A profile with no print entries yields default PrintSettings, and formatting adds no print
  // lines to it.
  const BillProfile old = ParseBillProfile("derive w=words:amount\nport 3\n");
  EXPECT_EQ(old.Print, PrintSettings{});
  EXPECT_EQ(FormatBillProfile(old), "derive w=words:amount\nport 3\n");
}

TEST(BillProfile, MistakesNameTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"derive a=words:b\nderive a=date:c\n", "line 2: Area \"a\" is derived twice."},
      {"derive a=sum:b\n", "line 1: A derivation's kind is words, date or figures, not \"sum\"."},
      {"\nderive a:words=b\n", "line 2: A derivation is TARGET=KIND:SOURCE, not \"a:words=b\"."},
      {"derive =words:b\n", "line 1: A derivation is TARGET=KIND:SOURCE, not \"=words:b\"."},
      {"derive a=words:\n", "line 1: A derivation is TARGET=KIND:SOURCE, not \"a=words:\"."},
      {"password pw:a,b,c,d\n",
       "line 1: A password set-up is TARGET:ACCOUNT,SERVICE,DATE,CHECKNO,AMOUNT, "
       "not \"pw:a,b,c,d\"."},
      {"password pw:a,,c,d,e\n",
       "line 1: A password set-up is TARGET:ACCOUNT,SERVICE,DATE,CHECKNO,AMOUNT, "
       "not \"pw:a,,c,d,e\"."},
      {"port 0\n", "line 1: The port is a number from 1 to 255."},
      {"port COM3\n", "line 1: The port is a number from 1 to 255."},
      {"print twice\n", "line 1: Unknown entry \"print\"."},
      {"orientation sideways\n",
       "line 1: The orientation is portrait or landscape, not \"sideways\"."},
      {"placement middle\n", "line 1: The placement is left, right or center, not \"middle\"."},
      {"printer\n", "line 1: The printer entry needs the printer's name."},
      {"printer A\nport 2\nprinter B\n", "line 3: The printer is given twice."},
      {"orientation portrait\norientation landscape\n", "line 2: The orientation is given twice."},
  };
  // Only BillProfileError is caught, so any other exception type escapes and fails the test.
  for (const auto& c : cases) {
    try {
      ParseBillProfile(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const BillProfileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Only the last path component's extension is replaced: a dot in a folder name is not an
// extension, a leading dot (".hidden") is not one either, and "cheque.v2.tpl" loses only ".tpl".
TEST(BillProfile, LivesBesideTheTemplate) {
  EXPECT_EQ(BillProfilePath("/forms/cheque.tpl"), "/forms/cheque.bill");
  EXPECT_EQ(BillProfilePath("/forms/cheque"), "/forms/cheque.bill");
  EXPECT_EQ(BillProfilePath("/for.ms/cheque"), "/for.ms/cheque.bill");
  EXPECT_EQ(BillProfilePath("/forms/.hidden"), "/forms/.hidden.bill");
  EXPECT_EQ(BillProfilePath("cheque.v2.tpl"), "cheque.v2.bill");

  // mkdtemp overwrites the trailing XXXXXX in place, so it gets a writable copy rather than the
  // const string.
  const std::string dir = std::filesystem::temp_directory_path() / "bill_profile_test_XXXXXX";
  std::string buffer = dir;
  ASSERT_NE(mkdtemp(buffer.data()), nullptr);
  const std::string path = buffer + "/cheque.bill";
  // A missing profile reads as nullopt, not as an error.
  EXPECT_FALSE(LoadBillProfile(path)) << "no profile is no error";
  BillProfile p;
  p.SetDerivation({"words", DeriveKind::Words, "amount"});
  // The second call replaces the first, since both have target "words", so one Figures derivation
  // is saved and reloaded.
  p.SetDerivation({"words", DeriveKind::Figures, "amount"});  // replaces
  p.Port = 7;
  SaveBillProfile(path, p);
  EXPECT_EQ(LoadBillProfile(path), p);
  // The stream truncates the file; the load error is then prefixed with the file's path before the
  // line number.
  std::ofstream(path) << "derive x\n";
  try {
    LoadBillProfile(path);
    ADD_FAILURE() << "a damaged profile was read";
  } catch (const BillProfileError& e) {
    EXPECT_EQ(std::string(e.what()),
              path + ", line 1: A derivation is TARGET=KIND:SOURCE, not \"x\".");
  }
  // A save into a folder that does not exist throws BillProfileError.
  EXPECT_THROW(SaveBillProfile(buffer + "/no/such/folder.bill", p), BillProfileError);
  std::filesystem::remove_all(buffer);
}

// "1,409.50" is ungrouped to 1409 yuan and 50 fen, which is 140950 fen. The words derivation still
// reads that text and not the figures result written to "amount". The month 1 is written 零壹 and
// the day 15 is written 壹拾伍.
TEST(Derive, EveryDerivationSeesTheValuesAsGiven) {
  const auto lookup = LookupIn({{"amount", "1,409.50"}, {"date", "2026-01-15"}});
  const std::vector<Derivation> ds = {{"amount", DeriveKind::Figures, "amount"},
                                      {"words", DeriveKind::Words, "amount"},
                                      {"datewords", DeriveKind::Date, "date"},
                                      {"fixed", DeriveKind::Date, "2026-10-20"}};
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"amount", "￥140950"},
      {"words", "人民币壹仟肆佰零玖元伍角"},
      {"datewords", "贰零贰陆年零壹月壹拾伍日"},
      {"fixed", "贰零贰陆年零壹拾月零贰拾日"}};
  EXPECT_EQ(DeriveAll(ds, lookup), expected);
  // A name the bill has wins over a date written out.
  EXPECT_EQ(Derive({"d", DeriveKind::Date, "today"}, LookupIn({{"today", "2026-03-01"}})),
            "贰零贰陆年叁月零壹日");
}

// The first two messages are prefixed with the quoted source. A missing Date source adds "and it
// is not a date", since it was also tried as a written-out date.
TEST(Derive, BadSourcesNameTheSourceAndTheValue) {
  // 2026 is not a leap year, so February has 28 days and day 30 is refused.
  const auto lookup = LookupIn({{"amount", "-5"}, {"date", "2026-02-30"}});
  const struct {
    Derivation d;
    const char* message;
  } cases[] = {
      {{"w", DeriveKind::Words, "amount"}, "\"amount\": The amount \"-5\" is negative."},
      {{"w", DeriveKind::Date, "date"}, "\"date\": The date \"2026-02-30\" does not exist."},
      {{"w", DeriveKind::Figures, "sum"}, "The bill has no area or column \"sum\"."},
      {{"w", DeriveKind::Date, "day"},
       "The bill has no area or column \"day\", and it is not a date."},
  };
  // Unlike the profile cases, these errors are BillValueError, not BillProfileError.
  for (const auto& c : cases) {
    try {
      Derive(c.d, lookup);
      ADD_FAILURE() << FormatDerivation(c.d) << " was derived";
    } catch (const BillValueError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(Derive, SplitCellsRefuseValuesLongerThanTheirCells) {
  // Characters are counted, not bytes: ￥ is one cell (three UTF-8 bytes).
  EXPECT_NO_THROW(CheckSplitCells("amount", "￥140950", 7));
  // An empty value needs 0 cells, so it fits a zero-cell area.
  EXPECT_NO_THROW(CheckSplitCells("amount", "", 0));
  try {
    // ￥ plus six digits is 7 characters against 6 cells.
    CheckSplitCells("amount", "￥140950", 6);
    ADD_FAILURE() << "7 characters went into 6 cells";
  } catch (const BillValueError& e) {
    EXPECT_EQ(std::string(e.what()),
              "area \"amount\": \"￥140950\" needs 7 cells but the area has 6.");
  }
  // A negative cell count refuses even a one-character value, since 1 is more than -1.
  EXPECT_THROW(CheckSplitCells("amount", "1", -1), BillValueError);
}

// The two-byte ¥ sign is stripped and "1,500" becomes 150000 fen. The date becomes 20121003, and
// the cheque number keeps its leading zeros, filling its 8-digit field exactly.
TEST(Derive, PasswordArgumentsAreTheDevicesForms) {
  const PasswordSetup p{"pw", "acct", "svc", "date", "no", "amount"};
  const auto lookup = LookupIn({{"acct", "1234567890"},
                                {"svc", "1"},
                                {"date", "2012-10-03"},
                                {"no", "00001234"},
                                {"amount", "¥1,500"}});
  EXPECT_EQ(PasswordArguments(p, lookup),
            (std::vector<std::string>{"1234567890", "1", "20121003", "00001234", "150000"}));
  // Every source except the account is missing, so the call throws as Derive does for a source the
  // bill lacks.
  EXPECT_THROW(PasswordArguments(p, LookupIn({{"acct", "1"}})), BillValueError);
}

}  // namespace
}  // namespace ts
