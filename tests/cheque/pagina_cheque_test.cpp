// Cheque rules as a clerk meets them in the pagina tool: the conversions on the command line,
// derived values and reprints printed through the virtual PDF printer and read back with
// pdftotext, and the payment password computed through the Kadenz control (registered in a
// registry of this program's own) against zfmm-sim on a pseudo-terminal.
#include <gtest/gtest.h>
#include <iconv.h>
#include <openssl/sha.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "paydevice/ZFMMFront.h"
#include "tests/paydevice/sim_fixture.h"

namespace {

using ts::testing::BinaryDir;
using ts::testing::ReadFile;
using ts::testing::Simulator;
using ts::testing::TempFolder;

// The exit status as ts::testing::Wait reports it, together with everything the program wrote to
// stdout and stderr.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs `program` (a path) with `args`, its output collected in files of `dir`.
Outcome Program(const TempFolder& dir, const std::string& program,
                const std::vector<std::string>& args) {
  // The program path also serves as argv[0]. Every call in one folder reuses run.out and run.err,
  // so each Outcome is read back from them before the next run overwrites them.
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string out = dir.path() + "/run.out", err = dir.path() + "/run.err";
  const int status = ts::testing::Wait(ts::testing::Spawn(argv, out, err));
  return {status, ReadFile(out), ReadFile(err)};
}

// Tools are taken from the build's bin folder, never from PATH.
std::string Bin(const char* tool) { return BinaryDir() + "/bin/" + tool; }

// The text of one page (from 1) of a PDF with every blank left out (split cells are drawn one
// character at a time, so pdftotext puts blanks between them).
std::string PageText(const TempFolder& dir, const std::string& pdf, int page) {
  const std::string n = std::to_string(page);
  // -f and -l set to the same page limit the text to that page, and "-" sends it to stdout.
  // Dropping blanks, newlines and form feeds turns "￥ 1 4 0 9 5 0" from split cells into
  // "￥140950", so whole values can be searched.
  std::string text = Program(dir, "/usr/bin/pdftotext", {"-f", n, "-l", n, pdf, "-"}).out;
  text.erase(std::remove_if(text.begin(), text.end(),
                            [](char c) { return c == ' ' || c == '\n' || c == '\f'; }),
             text.end());
  return text;
}

int PageCount(const TempFolder& dir, const std::string& pdf) {
  std::smatch m;
  const std::string info = Program(dir, "/usr/bin/pdfinfo", {pdf}).out;
  // Takes the number from pdfinfo's "Pages:" line. -1 means the line was not found, which fails
  // any page-count comparison.
  return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : -1;
}

// The words of one page with their boxes, as pdftotext -bbox gives them.
std::string PageBoxes(const TempFolder& dir, const std::string& pdf, int page) {
  const std::string n = std::to_string(page);
  const std::string html =
      Program(dir, "/usr/bin/pdftotext", {"-bbox", "-f", n, "-l", n, pdf, "-"}).out;
  // Only the text from the first page element on is kept, so comparing two files compares their
  // word boxes and not the document header.
  const size_t body = html.find("<page");
  return body == std::string::npos ? "" : html.substr(body);
}

// The password zfmm-sim computes: the first 10 bytes of SHA-256 over the request block.
std::string ExpectedPassword(std::string_view account, uint8_t service, std::string_view date,
                             std::string_view checkNo, std::string_view balance) {
  // BuildPasswordRequest assembles the five values into the request block. Hashing it and
  // hex-encoding kPasswordBytes of the digest gives the text the printed password area is searched
  // for.
  const auto block = ts::zfmm::BuildPasswordRequest(account, service, date, checkNo, balance);
  uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA256(block.data(), block.size(), digest);
  return ts::zfmm::HexEncode(std::span(digest, ts::zfmm::kPasswordBytes));
}

// A COM registry of this program's own with the Kadenz control registered in it, for the
// pagina processes this program starts.
class Registry : public ::testing::Environment {
 public:
  // As a global environment this runs once before any test. COM_REGISTRY_FILE is set in this
  // process, so every tool it spawns, starting with kadenz register, uses the registry file in
  // this folder.
  void SetUp() override {
    dir_ = std::make_unique<TempFolder>();
    setenv("COM_REGISTRY_FILE", (dir_->path() + "/registry.json").c_str(), 1);
    // Under LeakSanitizer the tools are told to ignore two kinds of allocation that live as
    // long as the process: fontconfig's configuration, and what the libraries a control pulls
    // in (the GL dispatch library) allocate while they load, which can no longer be named once
    // `kadenz register` has closed the control's library again.
    std::ofstream(dir_->path() + "/lsan.supp")
        << "leak:libfontconfig.so\nleak:ts::com::ServerLibrary::Open\n";
    // Any existing LSAN_OPTIONS are kept, and the suppressions are appended after a colon.
    // print_suppressions=0 keeps the list of matched suppressions out of stderr, whose lines some
    // tests count.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    setenv("LSAN_OPTIONS",
           ((lsan ? std::string(lsan) + ":" : "") +
            "print_suppressions=0:suppressions=" + dir_->path() + "/lsan.supp")
               .c_str(),
           1);
    // The full stack of each allocation (not only the frames with frame pointers), so that
    // the loading of the control's library is seen in it.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    // The option is wanted only for the register run. The earlier value is saved and put back
    // afterwards, or the variable is removed if it was unset.
    const std::string savedAsan = asanOptions ? asanOptions : "";
    setenv("ASAN_OPTIONS",
           (savedAsan + (savedAsan.empty() ? "" : ":") + "fast_unwind_on_malloc=0").c_str(), 1);
    const Outcome r =
        Program(*dir_, Bin("kadenz"), {"register", BinaryDir() + "/lib/libKadenz.so"});
    if (asanOptions) {
      setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
    // The check comes after ASAN_OPTIONS is restored, so a failure does not leave
    // fast_unwind_on_malloc=0 set for the other tools.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  // Removing the folder deletes the registry file and the suppressions list once all tests are
  // done.
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<TempFolder> dir_;
};
// Registers the environment during static initialisation; googletest takes ownership of the
// Registry object.
const auto* const kRegistry = ::testing::AddGlobalTestEnvironment(new Registry);

// Prints go to a landscape page: the sample cheque is 240 mm wide, wider than A4 portrait.
class Cheque : public ::testing::Test {
 protected:
  // Each test gets a new temporary folder, into which pagina-sample writes the sample template as
  // cheque.tpl. A profile named cheque.bill in the same folder is the one pagina uses with it, as
  // the bill-profile test shows.
  void SetUp() override {
    tpl_ = dir_.path() + "/cheque.tpl";
    ASSERT_EQ(Program(dir_, Bin("pagina-sample"), {"-o", tpl_}).status, 0);
  }
  Outcome Pagina(const std::vector<std::string>& args) {
    return Program(dir_, Bin("pagina"), args);
  }
  // Binary mode writes CR LF line ends and GB18030 bytes to the file exactly as given.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Pdf(const std::string& name) const { return dir_.path() + "/" + name; }
  std::string Text(const std::string& pdf, int page) { return PageText(dir_, pdf, page); }

  TempFolder dir_;
  std::string tpl_;
};

// figures writes ￥ followed by the amount in fen, with no point or separator: 1409.5 gives "1409"
// then "50", so "￥140950", and 0.05 gives "￥005". words accepts a leading ¥ and thousands
// separators.
TEST_F(Cheque, ConversionCommandsPrintTheText) {
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"words", "¥1,409.50"}, "人民币壹仟肆佰零玖元伍角\n"},
      {{"words", "16409.02"}, "人民币壹万陆仟肆佰零玖元零贰分\n"},
      {{"figures", "1409.5"}, "￥140950\n"},
      {{"figures", "￥0.05"}, "￥005\n"},
      {{"date", "2026-01-15"}, "贰零贰陆年零壹月壹拾伍日\n"},
      {{"date", "2026-10-20"}, "贰零贰陆年零壹拾月零贰拾日\n"},
  };
  for (const auto& c : cases) {
    const Outcome r = Pagina(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[1];
  }
  // Each refused value ends with status 2, nothing on stdout, and the value quoted on stderr. The
  // cases are a negative amount, three decimals, scientific notation, 29 February in a year that
  // is not a leap year, and 10^12.
  const struct {
    std::vector<std::string> args;
    const char* named;
  } refused[] = {
      {{"words", "-5"}, "\"-5\""},
      {{"words", "1.005"}, "\"1.005\""},
      {{"figures", "1e3"}, "\"1e3\""},
      {{"date", "2026-02-29"}, "\"2026-02-29\""},
      {{"words", "1000000000000"}, "\"1000000000000\""},
  };
  for (const auto& c : refused) {
    const Outcome r = Pagina(c.args);
    EXPECT_EQ(r.status, 2) << c.args[1];
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
  // words without a value is also a wrong command line.
  EXPECT_EQ(Pagina({"words"}).status, 2);
}

TEST_F(Cheque, AmountTypedOnceFillsThreeAreas) {
  const std::string pdf = Pdf("one.pdf");
  // amount is both set and derived from itself, so its figures replace the typed text in the
  // amount area.
  const Outcome r = Pagina({"print", tpl_, "--set", "amount=1,409.50", "--derive",
                            "amount=figures:amount", "--derive", "amountwords=words:amount",
                            "--derive", "purpose=date:2026-01-15", "--landscape", "--pdf", pdf});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = Text(pdf, 1);
  EXPECT_NE(text.find("￥140950"), std::string::npos) << text;
  EXPECT_NE(text.find("人民币壹仟肆佰零玖元伍角"), std::string::npos) << text;
  EXPECT_NE(text.find("贰零贰陆年零壹月壹拾伍日"), std::string::npos) << text;
  EXPECT_EQ(text.find("1,409.50"), std::string::npos)
      << "the typed amount is replaced by its figures";

  // layout shows the same derived values.
  const Outcome layout =
      Pagina({"layout", tpl_, "--dpi", "300", "--set", "amount=325.04", "--derive",
              "amountwords=words:amount", "--derive", "purpose=date:2026-10-20"});
  ASSERT_EQ(layout.status, 0) << layout.err;
  // A multi-line area may break the words over its lines.
  const std::string lines = std::regex_replace(layout.out, std::regex(R"(",\s*")"), "");
  EXPECT_NE(lines.find("人民币叁佰贰拾伍元零肆分"), std::string::npos) << layout.out;
  EXPECT_NE(lines.find("贰零贰陆年零壹拾月零贰拾日"), std::string::npos) << layout.out;
}

TEST_F(Cheque, BatchDerivesFromColumnsThatAreOnlySourcesThroughTheProfileBesideTheTemplate) {
  // bill-profile saves the derivations as cheque.bill beside the template. sum and day are CSV
  // columns only, not areas, and the print below relies on the profile without any --derive.
  const Outcome saved = Pagina({"bill-profile", tpl_, "--derive", "amount=figures:sum", "--derive",
                                "amountwords=words:sum", "--derive", "purpose=date:day"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // The profile holds one "derive" line per option, in the order the options were given.
  EXPECT_EQ(ReadFile(dir_.path() + "/cheque.bill"),
            "derive amount=figures:sum\nderive amountwords=words:sum\nderive purpose=date:day\n");
  const std::string csv =
      Write("bills.csv", "payee,sum,day\nFIRST,6007.14,2026-03-01\nSECOND,¥16409.02,2026-12-31\n");
  const std::string pdf = Pdf("batch.pdf");
  const Outcome r = Pagina({"print", tpl_, "--csv", csv, "--landscape", "--pdf", pdf});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(PageCount(dir_, pdf), 2);
  const std::string first = Text(pdf, 1), second = Text(pdf, 2);
  EXPECT_NE(first.find("FIRST"), std::string::npos);
  EXPECT_NE(first.find("￥600714"), std::string::npos) << first;
  EXPECT_NE(first.find("人民币陆仟零柒元壹角肆分"), std::string::npos) << first;
  EXPECT_NE(first.find("贰零贰陆年叁月零壹日"), std::string::npos) << first;
  EXPECT_NE(second.find("￥1640902"), std::string::npos) << second;
  EXPECT_NE(second.find("人民币壹万陆仟肆佰零玖元零贰分"), std::string::npos) << second;
  EXPECT_NE(second.find("贰零贰陆年壹拾贰月叁拾壹日"), std::string::npos) << second;

  // A column that is neither an area nor a source is still refused.
  const std::string extra = Write("extra.csv", "payee,sum,day,memo\nA,1,2026-01-01,x\n");
  const Outcome refused =
      Pagina({"print", tpl_, "--csv", extra, "--landscape", "--pdf", Pdf("extra.pdf")});
  // A column that names neither an area nor a source of the profile stops the print with status 1.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("the template has no area \"memo\""), std::string::npos)
      << refused.err;

  // A single bill lacks the column sum; the command line replaces the profile's derivations.
  const Outcome lacking = Pagina({"layout", tpl_, "--dpi", "300", "--set", "amount=1"});
  // With no CSV, the profile's derive amount=figures:sum needs a sum that the single bill lacks.
  // The run stops with status 4 and names the option that would supply it.
  EXPECT_EQ(lacking.status, 4);
  EXPECT_NE(lacking.err.find("the bill has no value for \"sum\", which derive "
                             "amount=figures:sum reads: give it with --set sum=VALUE."),
            std::string::npos)
      << lacking.err;
  // With derivations given on the command line, sum is no longer read. purpose=date:purpose and
  // amount=figures:amount convert the set values in place.
  const Outcome over = Pagina({"layout", tpl_, "--dpi", "300", "--set", "purpose=2026-01-15",
                               "--set", "amount=1", "--derive", "purpose=date:purpose", "--derive",
                               "amount=figures:amount", "--derive", "amountwords=words:amount"});
  ASSERT_EQ(over.status, 0) << over.err;
  EXPECT_NE(over.out.find("贰零贰陆年零壹月壹拾伍日"), std::string::npos) << over.out;
  EXPECT_NE(over.out.find("人民币壹元整"), std::string::npos) << over.out;
}

TEST_F(Cheque, ValuesThatCannotBeWrittenStopThePrintNamingTheRow) {
  const std::string pdf = Pdf("refused.pdf");
  // 10^9 yuan is ￥ and 11 digits: 13 cells, and the amount area has 12.
  Outcome r = Pagina({"print", tpl_, "--set", "amount=1000000000", "--derive",
                      "amount=figures:amount", "--landscape", "--pdf", pdf});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("area \"amount\": \"￥100000000000\" needs 13 cells but the area has 12"),
            std::string::npos)
      << r.err;
  // The overflow is refused before any page is made, so the PDF file is never created.
  EXPECT_FALSE(std::filesystem::exists(pdf));
  // 999999999.99 gives ￥ and eleven nines, twelve cells in all, which fits the area.
  r = Pagina({"print", tpl_, "--set", "amount=999999999.99", "--derive", "amount=figures:amount",
              "--landscape", "--pdf", pdf});
  EXPECT_EQ(r.status, 0) << "12 cells are enough: " << r.err;
  // The file is removed so that the later checks for a missing PDF mean something.
  std::filesystem::remove(pdf);

  // The header is row 1, so A, B and C are rows 2, 3 and 4. Both bad rows are reported, not only
  // the first, and the good row 2 is not mentioned.
  const std::string csv = Write("bad.csv", "payee,sum\nA,12.5\nB,-3\nC,1.005\n");
  r = Pagina({"print", tpl_, "--csv", csv, "--derive", "amountwords=words:sum", "--landscape",
              "--pdf", pdf});
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("row 3: \"sum\": The amount \"-3\" is negative."), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("row 4: \"sum\": The amount \"1.005\" has more than two decimals."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("row 2"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(pdf));

  const struct {
    std::vector<std::string> args;
    int status;
  } wrong[] = {
      {{"--derive", "amountwords=sum:amount"}, 2},
      {{"--derive", "nosuch=words:amount"}, 2},
      {{"--derive", "amountwords"}, 2},
      {{"--rows", "2-3"}, 2},  // without --csv
      {{"--copies", "0"}, 2},
      {{"--password", "password:a,b"}, 2},
      {{"--password", "password:account,b,c,d,amount"}, 2},  // no port
      {{"--bill-profile", dir_.path() + "/none.bill"}, 1},
  };
  // Each entry is appended to an otherwise valid print command. Malformed options end with status
  // 2, and a profile file that does not exist ends with status 1; none of them creates the PDF.
  for (const auto& w : wrong) {
    std::vector<std::string> args = {"print",       tpl_,    "--set", "amount=1",
                                     "--landscape", "--pdf", pdf};
    args.insert(args.end(), w.args.begin(), w.args.end());
    r = Pagina(args);
    EXPECT_EQ(r.status, w.status) << w.args[0] << " " << w.args[1] << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

TEST_F(Cheque, RowsReprintOnlyThoseRowsLaidOutAsInTheWholeBatch) {
  // Rows 2 to 7 of the file (the header is row 1).
  const std::string csv =
      Write("rows.csv",
            "payee,amount\nROWTWO,1\nROWTHREE,2\nROWFOUR,3\nROWFIVE,4\nROWSIX,5\nROWSEVEN,6\n");
  const std::string whole = Pdf("whole.pdf"), some = Pdf("some.pdf"), copies = Pdf("copies.pdf");
  ASSERT_EQ(Pagina({"print", tpl_, "--csv", csv, "--landscape", "--pdf", whole}).status, 0);
  // Six data rows make six pages, one per bill.
  ASSERT_EQ(PageCount(dir_, whole), 6);

  // Blanks around the numbers, as typed after a comma, are allowed.
  for (const char* rows : {"3, 6 - 7", " 3 ,6-7 "}) {
    // Both spellings select rows 3, 6 and 7, so the PDF has three pages.
    const Outcome spaced =
        Pagina({"print", tpl_, "--csv", csv, "--rows", rows, "--landscape", "--pdf", some});
    ASSERT_EQ(spaced.status, 0) << rows << ": " << spaced.err;
    EXPECT_EQ(PageCount(dir_, some), 3) << rows;
  }
  Outcome r =
      Pagina({"print", tpl_, "--csv", csv, "--rows", "3,6-7", "--landscape", "--pdf", some});
  ASSERT_EQ(r.status, 0) << r.err;
  // The run summary goes to stderr even when the print succeeds.
  EXPECT_NE(r.err.find("3 bills printed as one job"), std::string::npos) << r.err;
  ASSERT_EQ(PageCount(dir_, some), 3);
  EXPECT_NE(Text(some, 1).find("ROWTHREE"), std::string::npos);
  EXPECT_NE(Text(some, 2).find("ROWSIX"), std::string::npos);
  EXPECT_NE(Text(some, 3).find("ROWSEVEN"), std::string::npos);
  // Row 6 is the fifth bill of the whole batch, so page 2 of the selection must have exactly the
  // word boxes of page 5 of the full print.
  EXPECT_EQ(PageBoxes(dir_, some, 2), PageBoxes(dir_, whole, 5))
      << "row 6 is placed as in the whole batch";

  // One selected row printed in two copies gives two pages of that row.
  r = Pagina({"print", tpl_, "--csv", csv, "--rows", "4", "--copies", "2", "--landscape", "--pdf",
              copies});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(PageCount(dir_, copies), 2);
  EXPECT_NE(Text(copies, 1).find("ROWFOUR"), std::string::npos);
  EXPECT_NE(Text(copies, 2).find("ROWFOUR"), std::string::npos);

  r = Pagina({"print", tpl_, "--csv", csv, "--copies", "2", "--landscape", "--pdf", copies});
  ASSERT_EQ(r.status, 0) << r.err;
  // Six rows with two copies each make twelve pages. Page 2 is the second copy of row 2, not the
  // first copy of row 3.
  EXPECT_EQ(PageCount(dir_, copies), 12);
  EXPECT_NE(Text(copies, 2).find("ROWTWO"), std::string::npos)
      << "copies of a bill follow each other";
  EXPECT_NE(Text(copies, 3).find("ROWTHREE"), std::string::npos);

  const std::string none = Pdf("none.pdf");
  // Each selection is refused with status 2 before any PDF exists. 1-3 includes the header row,
  // 2-8 and 9 go past the last row 7, 4-2 runs backwards, and x, "3," and "2--4" are malformed.
  for (const char* rows : {"1-3", "2-8", "9", "4-2", "x", "3,", "2--4"}) {
    r = Pagina({"print", tpl_, "--csv", csv, "--rows", rows, "--landscape", "--pdf", none});
    EXPECT_EQ(r.status, 2) << rows << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(none)) << rows;
  }
}

// The sample template with its password area printing (the sample keeps it unprinted).
std::string TemplateWithPrintedPassword(const TempFolder& dir) {
  // pagina-sample also writes the template's XML and picture. Switching isprint on in the XML and
  // packing it again gives pw.tpl, so a profile named pw.bill is the one that lies beside it.
  const std::string xml = dir.path() + "/p.xml", jpeg = dir.path() + "/p.jpg",
                    out = dir.path() + "/pw.tpl";
  EXPECT_EQ(Program(dir, Bin("pagina-sample"),
                    {"-o", dir.path() + "/s.tpl", "--xml", xml, "--picture", jpeg})
                .status,
            0);
  const std::string text =
      std::regex_replace(ReadFile(xml), std::regex(R"(isprint="false")"), R"(isprint="true")");
  // The text must have changed, which proves that the sample had at least one unprinted area to
  // switch on.
  EXPECT_NE(text, ReadFile(xml));
  std::ofstream(xml, std::ios::binary | std::ios::trunc) << text;
  EXPECT_EQ(
      Program(dir, Bin("pagina"), {"pack", "--xml", xml, "--picture", jpeg, "-o", out}).status, 0);
  return out;
}

TEST_F(Cheque, PasswordsComeFromTheDeviceForEveryRowBeforeAnythingPrints) {
  const std::string tpl = TemplateWithPrintedPassword(dir_);
  const std::string csv = Write("pay.csv",
                                "payee,account,service,issued,chequeno,amount\n"
                                "FIRST,1234567890,1,2012-10-03,00001234,1500\n"
                                "SECOND,42,2,2026-01-15,7,\"1,409.50\"\n");
  // The profile holds the set-up; the figures are derived from the amount as typed.
  Write("pw.bill",
        "derive amount=figures:amount\npassword "
        "password:account,service,issued,chequeno,amount\nport 5\n");
  // The simulator answers on port 5, the port the profile names.
  Simulator sim(dir_, {}, 5);
  ASSERT_TRUE(sim.Ready());
  const std::string pdf = Pdf("pw.pdf");
  const Outcome r = Pagina({"print", tpl, "--csv", csv, "--landscape", "--pdf", pdf});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(PageCount(dir_, pdf), 2);
  const std::string first = Text(pdf, 1), second = Text(pdf, 2);
  // The values reach the device in the order the password entry lists them. The service goes as
  // the single byte '1', the date without hyphens, and the amount as its figures in fen: 1500
  // becomes "150000" and "1,409.50" becomes "140950".
  EXPECT_NE(first.find(ExpectedPassword("1234567890", '1', "20121003", "00001234", "150000")),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("￥150000"), std::string::npos) << first;
  EXPECT_NE(second.find(ExpectedPassword("42", '2', "20260115", "7", "140950")), std::string::npos)
      << second;
  EXPECT_EQ(sim.Requests().size(), 5u)
      << "a match query first, then a match query and a password per row";
  // layout and proof apply the profile's derivations but never ask the device.
  const Outcome layout = Pagina({"layout", tpl, "--dpi", "300", "--set", "amount=2"});
  ASSERT_EQ(layout.status, 0) << layout.err;
  EXPECT_EQ(sim.Requests().size(), 5u);

  // A single bill with the set-up on the command line (a port that overrides the profile's).
  TempFolder otherDir;
  // A second simulator, in its own folder on port 6, keeps its requests apart from the first
  // one's.
  Simulator other(otherDir, {}, 6);
  ASSERT_TRUE(other.Ready());
  const std::string single = Pdf("single.pdf");
  // Here purpose supplies the service, the single letter S; the date is given literally; account
  // doubles as the cheque number; and 0.5 gives the fen "50". --port 6 overrides the profile's
  // port 5.
  const Outcome one =
      Pagina({"print", tpl, "--set", "account=99", "--set", "amount=0.5", "--set", "purpose=S",
              "--password", "password:account,purpose,2026-02-01,account,amount", "--port", "6",
              "--landscape", "--pdf", single});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(Text(single, 1).find(ExpectedPassword("99", 'S', "20260201", "99", "50")),
            std::string::npos);
}

TEST_F(Cheque, ADeviceThatRefusesOneRowNamesItAndNothingPrints) {
  const std::string tpl = TemplateWithPrintedPassword(dir_);
  const std::string csv = Write("pay.csv",
                                "payee,account,service,amount\n"
                                "FIRST,1234567890,1,1500\n"
                                "SECOND,1234567890,1,99999999\n"
                                "THIRD,1234567890,1,1\n");
  // The script answers the requests in turn: four pass and the fifth gets status 42. The opening
  // match query is first, then rows 2 and 3 take a match query and a password each, so the fifth
  // request is row 3's password.
  const std::string script = Write("faults", "ok\nok\nok\nok\nstatus 42\n");
  Simulator sim(dir_, {"--script", script}, 5);
  ASSERT_TRUE(sim.Ready());
  const std::string pdf = Pdf("pw.pdf");
  const Outcome r = Pagina({"print", tpl, "--csv", csv, "--password",
                            "password:account,service,2026-01-15,service,amount", "--port", "5",
                            "--landscape", "--pdf", pdf});
  EXPECT_EQ(r.status, 1);
  // The error names the row, the device's status with its text, and that nothing was printed.
  EXPECT_NE(r.err.find("row 3: the payment-password device answered 42 (密码器:金额超限); "
                       "nothing was printed."),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(sim.Requests().size(), 5u) << "the third row is never asked for";
}

// UTF-8 text as GB18030 bytes, as Excel on Chinese Windows saves a CSV file.
std::string Gb18030(const std::string& utf8) {
  // No UTF-8 sequence needs more than twice its bytes in GB18030, so twice the input plus four is
  // enough room. The string is then cut to what iconv actually wrote.
  iconv_t cd = iconv_open("GB18030", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(utf8.data());
  char* dst = out.data();
  size_t srcLeft = utf8.size(), dstLeft = out.size();
  const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // -1 means iconv stopped on a character it could not convert or on a full buffer.
  EXPECT_NE(r, static_cast<size_t>(-1));
  out.resize(out.size() - dstLeft);
  return out;
}

// The cheque rules of a cashier's profile whose sources are spreadsheet columns with Chinese
// names, none of them an area of the template.
const char* const kChineseProfile =
    "derive amount=figures:金额\n"
    "derive amountwords=words:金额\n"
    "derive purpose=date:日期\n"
    "password password:账号,业务,日期,支票号,金额\n"
    "port 5\n";
// Ends in CR LF, as the spreadsheet writes its rows.
const char* const kChineseHeader = "payee,账号,业务,日期,支票号,金额\r\n";

TEST_F(Cheque, ExcelCsvFromChineseWindowsPrintsEveryBillWithItsPassword) {
  const std::string tpl = TemplateWithPrintedPassword(dir_);
  Write("pw.bill", kChineseProfile);
  // GB18030, CRLF, Excel's own date forms, and the lines of commas Excel leaves at the end.
  const std::string csv =
      Write("excel.csv", Gb18030(std::string(kChineseHeader) +
                                 "甲公司,110012345678,1,2026/2/10,00001234,1500\r\n"
                                 "乙公司,110012345679,2,2026年2月10日,7,\"1,409.50\"\r\n"
                                 "丙公司,110012345680,1,2026-2-10,8,0.5\r\n"
                                 ",,,,,\r\n,,,,,\r\n"));
  Simulator sim(dir_, {}, 5);
  ASSERT_TRUE(sim.Ready());
  const std::string pdf = Pdf("excel.pdf");
  const Outcome r = Pagina({"print", tpl, "--csv", csv, "--landscape", "--pdf", pdf});
  ASSERT_EQ(r.status, 0) << r.err;
  // Three bills, which shows that both comma-only rows were skipped.
  EXPECT_NE(r.err.find("3 bills printed as one job"), std::string::npos) << r.err;
  ASSERT_EQ(PageCount(dir_, pdf), 3);
  const struct {
    const char* payee;
    const char* account;
    uint8_t service;
    const char* checkNo;
    // fen is the amount as the figures write it: 1500 gives "150000", "1,409.50" gives "140950"
    // and 0.5 gives "50".
    const char* fen;
    const char* words;
  } pages[] = {
      {"甲公司", "110012345678", '1', "00001234", "150000", "人民币壹仟伍佰元整"},
      {"乙公司", "110012345679", '2', "7", "140950", "人民币壹仟肆佰零玖元伍角"},
      {"丙公司", "110012345680", '1', "8", "50", "人民币伍角"},
  };
  for (size_t i = 0; i < std::size(pages); ++i) {
    const auto& p = pages[i];
    const std::string text = Text(pdf, static_cast<int>(i) + 1);
    EXPECT_NE(text.find(p.payee), std::string::npos) << text;
    // All three rows share the date 2026-02-10, so every page carries the same date in words.
    EXPECT_NE(text.find("贰零贰陆年零贰月零壹拾日"), std::string::npos) << p.payee << ": " << text;
    EXPECT_NE(text.find(p.words), std::string::npos) << text;
    EXPECT_NE(text.find(ExpectedPassword(p.account, p.service, "20260210", p.checkNo, p.fen)),
              std::string::npos)
        << p.payee << ": " << text;
  }
}

TEST_F(Cheque, NumbersAndDatesExcelReformattedAreRefusedByRowAndColumn) {
  const std::string tpl = TemplateWithPrintedPassword(dir_);
  Write("pw.bill", kChineseProfile);
  const std::string good = "甲公司,110012345678,1,2026/2/10,00001234,1500\r\n";
  // Columns count from 1 with payee as column 1, so 账号 is column 2, 支票号 column 5 and 金额 column 6.
  // In the second case the bad row comes right after the header, as row 2.
  const struct {
    const char* name;
    std::string templatePath;
    std::string csv;  // UTF-8; saved as GB18030
    std::vector<std::string> named;
  } cases[] = {
      {"account",
       tpl,
       std::string(kChineseHeader) + good + "乙公司,1.10012E+11,1,2026/2/10,7,1500\r\n",
       {"row 3, column 2 (\"账号\"): \"1.10012E+11\" is a number in scientific notation",
        "Excel reformatted", "format the column as Text"}},
      {"amount and cheque number",
       tpl,
       std::string(kChineseHeader) + "乙公司,110012345679,1,2026/2/10,1.2E+07,1.5E+03\r\n" + good,
       {"row 2, column 5 (\"支票号\"): \"1.2E+07\" is a number in scientific notation",
        "row 2, column 6 (\"金额\"): \"1.5E+03\" is a number in scientific notation"}},
      {"split area of the template",
       tpl_,
       "payee,account\r\n甲,110012345678\r\n乙,1.10012E+11\r\n",
       {"row 3, column 2 (\"account\"): \"1.10012E+11\" is a number in scientific notation"}},
      {"date in another order",
       tpl,
       std::string(kChineseHeader) + good + "乙公司,110012345679,1,10/2/2026,7,1500\r\n",
       {"row 3: \"日期\": \"10/2/2026\" is not a date: write it as 2026-02-10, 2026-2-10, "
        "2026/2/10 or 2026年2月10日"}},
  };
  Simulator sim(dir_, {}, 5);
  ASSERT_TRUE(sim.Ready());
  const std::string pdf = Pdf("refused.pdf");
  // The third case prints the sample template, which has no profile beside it, and its account
  // column fills a split area of the template itself; that column is refused as well.
  for (const auto& c : cases) {
    const std::string csv = Write("refused.csv", Gb18030(c.csv));
    const Outcome r = Pagina({"print", c.templatePath, "--csv", csv, "--landscape", "--pdf", pdf});
    EXPECT_EQ(r.status, 4) << c.name << ": " << r.err;
    for (const auto& text : c.named)
      EXPECT_NE(r.err.find(text), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << c.name;
  }
  // None of the four files reaches the device, so a mangled number never becomes part of a
  // password request.
  EXPECT_TRUE(sim.Requests().empty()) << "no password is computed from a mangled number";

  // The same check applies to --set values of a single bill, which are named by column alone
  // because there is no row.
  const Outcome single =
      Pagina({"print", tpl, "--set", "账号=1.1E+11", "--set", "业务=1", "--set", "日期=today",
              "--set", "支票号=1", "--set", "金额=1", "--landscape", "--pdf", pdf});
  EXPECT_EQ(single.status, 4);
  EXPECT_NE(single.err.find("\"账号\": \"1.1E+11\" is a number in scientific notation"),
            std::string::npos)
      << single.err;
  EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(Cheque, OneChequeWithAPasswordNeedsNoCsv) {
  const std::string tpl = TemplateWithPrintedPassword(dir_);
  Write("pw.bill", kChineseProfile);
  Simulator sim(dir_, {}, 5);
  ASSERT_TRUE(sim.Ready());
  const std::string pdf = Pdf("one.pdf");
  const Outcome r = Pagina({"print", tpl, "--set", "payee=丁公司", "--set", "账号=110012345678",
                            "--set", "业务=1", "--set", "日期=2026年2月10日", "--set",
                            "支票号=00001234", "--set", "金额=1500", "--landscape", "--pdf", pdf});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = Text(pdf, 1);
  EXPECT_NE(text.find(ExpectedPassword("110012345678", '1', "20260210", "00001234", "150000")),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("人民币壹仟伍佰元整"), std::string::npos) << text;
  EXPECT_NE(text.find("丁公司"), std::string::npos) << text;
  std::filesystem::remove(pdf);

  // What the --set values lack is named once each, with the option that gives it.
  const Outcome lacking = Pagina({"print", tpl, "--set", "金额=1500", "--landscape", "--pdf", pdf});
  // Only 金额 is given, so each of the other four sources is named once, with the first profile line
  // that reads it. 日期 is read by the derive purpose line, which comes before the password line;
  // the other three are read only by the password line.
  EXPECT_EQ(lacking.status, 4);
  const std::string password = "password password:账号,业务,日期,支票号,金额";
  const struct {
    const char* name;
    std::string reader;  // the first entry of the profile that reads it
  } missing[] = {{"账号", password},
                 {"业务", password},
                 {"日期", "derive purpose=date:日期"},
                 {"支票号", password}};
  for (const auto& m : missing) {
    const std::string line = "the bill has no value for \"" + std::string(m.name) + "\", which " +
                             m.reader + " reads: give it with --set " + m.name + "=VALUE.";
    EXPECT_NE(lacking.err.find(line), std::string::npos) << m.name << ": " << lacking.err;
  }
  // 金额 was given, so it must not appear among the missing names.
  EXPECT_EQ(lacking.err.find("金额\","), std::string::npos) << lacking.err;
  // A --set name that is neither an area nor read by the rules is a wrong command line.
  const Outcome unknown = Pagina({"print", tpl, "--set", "备注=x", "--landscape", "--pdf", pdf});
  // This is status 2, a wrong command line, not status 4.
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("the template has no area \"备注\""), std::string::npos)
      << unknown.err;
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Counts newline characters, so a text that ends with a newline counts each of its lines once.
size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST_F(Cheque, AMissingColumnIsReportedOnceBeforeAnyRow) {
  const std::string tpl = TemplateWithPrintedPassword(dir_);
  Write("pw.bill", kChineseProfile);
  // Thirty rows that all lack the same column show that it is reported once, not once per row.
  const auto thirtyRows = [](const std::string& header, const std::string& row) {
    std::string text = header;
    for (int i = 0; i < 30; ++i) text += row;
    return text;
  };
  // In the second case the sample template does have an amount area, but without a value in the
  // CSV the derivation still needs an amount column.
  const struct {
    const char* name;
    std::string templatePath;
    std::string csv;
    std::vector<std::string> derive;
    std::string message;
  } cases[] = {
      {"a source that is no area",
       tpl,
       thirtyRows("payee,业务,日期,支票号,金额\r\n", "甲,1,2026/2/10,7,1500\r\n"),
       {},
       "the batch file has no column \"账号\", which password password:账号,业务,日期,支票号,金额 "
       "reads."},
      {"an area without a stored value",
       tpl_,
       thirtyRows("payee\r\n", "甲\r\n"),
       {"--derive", "amountwords=words:amount"},
       "the batch file has no column \"amount\", which derive amountwords=words:amount reads."},
  };
  const std::string pdf = Pdf("missing.pdf");
  for (const auto& c : cases) {
    const std::string csv = Write("missing.csv", Gb18030(c.csv));
    std::vector<std::string> args = {"print",       c.templatePath, "--csv", csv,
                                     "--landscape", "--pdf",        pdf};
    args.insert(args.end(), c.derive.begin(), c.derive.end());
    const Outcome r = Pagina(args);
    EXPECT_EQ(r.status, 4) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    // Exactly two lines are expected: the missing column and the final outcome, with no errors row
    // by row.
    EXPECT_EQ(Lines(r.err), 2u) << c.name << ": the missing column and the outcome: " << r.err;
    EXPECT_EQ(r.err.find("row "), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << c.name;
  }
}

// The reason `kadenz --port N match` gives for a failure, as its second line of stderr
// says it (without "kadenz: " and the final full stop).
std::string KadenzReason(const TempFolder& dir, int port) {
  const Outcome r = Program(dir, Bin("kadenz"), {"--port", std::to_string(port), "match"});
  const size_t start = r.err.find("kadenz: ");
  if (r.status != 1 || start == std::string::npos || r.err.size() < start + 10) return "";
  // start + 8 skips "kadenz: ", and the last two characters are dropped. A status other than 1, or
  // a message too short for this, gives "".
  return r.err.substr(start + 8, r.err.size() - start - 8 - 2);  // ".\n"
}

TEST_F(Cheque, AnUnreachableDeviceIsNamedAsKadenzNamesIt) {
  const std::string tpl = TemplateWithPrintedPassword(dir_);
  const std::vector<std::string> single = {
      "print",       tpl,        "--set",        "account=1",
      "--set",       "amount=1", "--password",   "password:account,account,today,account,amount",
      "--landscape", "--pdf",    Pdf("none.pdf")};
  // Runs the single-bill print with --port set to the given number.
  const auto onPort = [&](int port) {
    std::vector<std::string> args = single;
    args.insert(args.end(), {"--port", std::to_string(port)});
    return Pagina(args);
  };
  std::string link;
  {
    // The simulator is created and destroyed inside this block only to learn the path of its link,
    // which is gone once it stops, so port 9 leads nowhere.
    Simulator stopped(dir_, {}, 9);  // its link is gone once it has stopped
    ASSERT_TRUE(stopped.Ready());
    link = stopped.link();
  }
  const std::string reason = KadenzReason(dir_, 9);
  // rfind from position 0 can only match at the start, so this checks that the reason begins with
  // the expected text.
  EXPECT_EQ(reason.rfind("COM9: there is no serial port " + link +
                             "; check that the device is "
                             "plugged in and that COM9 leads to its port ($KADENZ_COM9 names it)",
                         0),
            0u)
      << reason;
  Outcome r = onPort(9);
  EXPECT_EQ(r.status, 1);
  // pagina must pass kadenz's own reason through unchanged inside its message.
  EXPECT_NE(r.err.find("the payment-password device cannot be reached: " + reason +
                       "; nothing was printed."),
            std::string::npos)
      << r.err << "\nkadenz: " << reason;
  EXPECT_EQ(r.err.find("142"), std::string::npos) << r.err;

  // A silent device is waited for once, not once per call, and named with its port.
  TempFolder silentDir;
  // Started with --silent, this simulator is a device that does not answer.
  Simulator silent(silentDir, {"--silent"}, 10);
  ASSERT_TRUE(silent.Ready());
  r = onPort(10);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the payment-password device cannot be reached: COM10 (" + silent.link() +
                       "): the device did not answer; check that it is switched on"),
            std::string::npos)
      << r.err;
  // A single request means pagina gave up after the first unanswered call rather than repeating it
  // for each value.
  EXPECT_EQ(silent.Requests().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Pdf("none.pdf")));
}

// The area's "overflow" in the JSON of pagina layout.
bool LayoutOverflow(const std::string& json, const std::string& id) {
  std::smatch m;
  // The id is put into the pattern as it stands. [^}]* keeps the match inside the area's own
  // object, so another area's "overflow" cannot be picked up.
  const std::regex area("\\{\"id\": ?\"" + id + "\"[^}]*\"overflow\": ?(true|false)");
  return std::regex_search(json, m, area) && m[1] == "true";
}

TEST_F(Cheque, ATypedValueLongerThanItsSplitCellsIsRefusedNotCutToItsLastDigits) {
  // The amount area has 12 cells: 17 typed digits would print as their last 12.
  const Outcome layout =
      Pagina({"layout", tpl_, "--dpi", "300", "--set", "amount=12345678901234567"});
  ASSERT_EQ(layout.status, 0) << layout.err;
  // layout still succeeds but marks the amount area as overflowing, while the unset payee area is
  // not.
  EXPECT_TRUE(LayoutOverflow(layout.out, "amount")) << layout.out;
  EXPECT_FALSE(LayoutOverflow(layout.out, "payee")) << layout.out;

  const std::string pdf = Pdf("cut.pdf");
  // Row 2's twelve digits fit and row 3's thirteen do not, so only row 3 is named.
  const std::string csv = Write("cut.csv", "payee,amount\nA,123456789012\nB,1234567890123\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"single bill",
       {"--set", "amount=12345678901234567"},
       "area \"amount\": \"12345678901234567\" needs 17 cells but the area has 12"},
      {"single bill, strict",
       {"--set", "amount=12345678901234567", "--strict"},
       "area \"amount\": \"12345678901234567\" needs 17 cells but the area has 12"},
      {"batch", {"--csv", csv}, "row 3, area \"amount\": \"1234567890123\" needs 13 cells"},
  };
  for (const auto& c : cases) {
    // --strict makes no difference to this refusal: both single-bill cases end the same way.
    std::vector<std::string> args = {"print", tpl_, "--landscape", "--pdf", pdf};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome r = Pagina(args);
    EXPECT_EQ(r.status, 4) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("nothing was printed"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find("row 2"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << c.name;
  }
  // Twelve digits fill the twelve cells.
  const Outcome whole =
      Pagina({"print", tpl_, "--set", "amount=123456789012", "--landscape", "--pdf", pdf});
  ASSERT_EQ(whole.status, 0) << whole.err;
  // Exactly twelve digits print in full.
  EXPECT_NE(Text(pdf, 1).find("123456789012"), std::string::npos);
}

TEST_F(Cheque, PasswordInputsTheDeviceFrameCannotHoldAreRefusedNamingRowAndColumn) {
  const std::string tpl = TemplateWithPrintedPassword(dir_);
  // acct and no are only sources (the template's account area has 19 cells of its own).
  const std::string csv = Write("pay.csv",
                                "payee,acct,service,no,amount\n"
                                "GOOD,1234567890,1,00001234,1500\n"
                                "R3,123456789012345678901234567890123,1,1,1\n"
                                "R4,12-34,1,1,1\n"
                                "R5,1,1,123456789,1\n"
                                "R6,1,1,,1\n"
                                "R7,,1,1,1\n"
                                "R8,1,12,1,1\n"
                                "R9,1,,1,1\n"
                                "R10,1,1,12345678,1\n");
  Simulator sim(dir_, {}, 5);
  ASSERT_TRUE(sim.Ready());
  const std::string pdf = Pdf("pw.pdf");
  const Outcome r =
      Pagina({"print", tpl, "--csv", csv, "--password", "password:acct,service,today,no,amount",
              "--port", "5", "--landscape", "--pdf", pdf});
  EXPECT_EQ(r.status, 4);
  // Row 3's account exceeds 32 digits, row 4's has a hyphen, row 5's cheque number has nine
  // digits, rows 6 and 7 leave a field empty, row 8's service has two characters and row 9 has
  // none. Row 10's eight-digit cheque number fits, and row 2 is valid.
  const char* const expected[] = {
      "row 3: \"acct\": the account \"123456789012345678901234567890123\" has more than 32 digits",
      "row 4: \"acct\": the account \"12-34\" is not digits only",
      "row 5: \"no\": the cheque number \"123456789\" has more than 8 digits",
      "row 6: \"no\": the cheque number \"\" is empty",
      "row 7: \"acct\": the account \"\" is empty",
      "row 8: \"service\": the service \"12\" is not one ASCII letter, digit or sign",
      "row 9: \"service\": the service \"\" is not one",
  };
  for (const char* e : expected) EXPECT_NE(r.err.find(e), std::string::npos) << e << "\n" << r.err;
  EXPECT_EQ(r.err.find("row 2"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("row 10"), std::string::npos) << "eight digits fit: " << r.err;
  EXPECT_FALSE(std::filesystem::exists(pdf));
  // All inputs are checked before the device is opened.
  EXPECT_TRUE(sim.Requests().empty()) << "the device is never asked";
}

TEST_F(Cheque, BillProfilesThatCannotBeUsedAreRefusedNamingTheProfile) {
  const std::string bill = dir_.path() + "/cheque.bill";
  const std::string pdf = Pdf("never.pdf");
  // Each way of making the profile beside the template.
  const auto text = [&](const std::string& t) { return [&, t] { Write("cheque.bill", t); }; };
  // The first four cases make cheque.bill something other than a regular file: a link to a missing
  // path, a folder, a FIFO, and a link to /dev/zero, whose reading would never end. The fifth is
  // one byte over 1 MiB.
  const struct {
    const char* name;
    std::function<void()> make;
    int status;
    std::vector<std::string> said;  // each in the message
  } cases[] = {
      {"dangling link",
       [&] { std::filesystem::create_symlink(dir_.path() + "/unmounted/cheque.bill", bill); },
       1,
       {bill, "symbolic link", "does not exist"}},
      {"folder", [&] { std::filesystem::create_directory(bill); }, 1, {bill, "a folder"}},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(bill.c_str(), 0644), 0); }, 1, {bill, "a FIFO"}},
      {"endless device",
       [&] { std::filesystem::create_symlink("/dev/zero", bill); },
       1,
       {bill, "a character device"}},
      {"larger than 1 MiB", text(std::string(1 << 20, '#') + "\n"), 1, {bill, "larger than 1 MiB"}},
      {"port twice", text("port 5\nport 6\n"), 1, {bill, "line 2: The port is given twice."}},
      {"password twice",
       text("password password:a,b,c,d,e\npassword password:a,b,c,d,e\nport 5\n"),
       1,
       {bill, "line 2: The password is set up twice."}},
      {"CR-only line ends",
       text("derive amountwords=words:amount\rport 5\r"),
       1,
       {bill, "line 1", "CR alone"}},
      {"name outside code page 936",
       text("derive \xF0\x9F\x98\x80=words:amount\n"),
       1,
       {bill, "line 1", "code page 936"}},
      {"name with a tab",
       text("derive amount\twords=words:amount\n"),
       1,
       {bill, "line 1", "control character"}},
      {"missing area",
       text("derive nosuch=words:amount\n"),
       1,
       {"the bill profile " + bill, "\"nosuch\""}},
      {"missing password area",
       text("password nosuch:account,account,today,account,amount\n"
            "port 5\n"),
       1,
       {"the bill profile " + bill, "\"nosuch\"", "password"}},
      {"password without a port",
       text("password password:account,account,today,account,amount\n"),
       1,
       {"the bill profile " + bill, "port"}},
  };
  for (const auto& c : cases) {
    // remove_all does not follow symbolic links, so it removes the link itself and leaves
    // /dev/zero alone. It also clears the folder of the earlier case.
    std::filesystem::remove_all(bill);
    c.make();
    const Outcome r = Pagina({"print", tpl_, "--set", "amount=1", "--landscape", "--pdf", pdf});
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    for (const auto& part : c.said)
      EXPECT_NE(r.err.find(part), std::string::npos) << c.name << ": " << part << "\n" << r.err;
    // These are refusals of the profile, not of the command line, so no usage text is shown.
    EXPECT_EQ(r.err.find("Usage"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(pdf)) << c.name;
  }

  // A byte-order mark an editor put first is not part of the first entry.
  std::filesystem::remove_all(bill);
  // The profile starts with a byte-order mark and ends in CR LF, and the print must still apply
  // the derivation on its first line.
  Write("cheque.bill",
        "\xEF\xBB\xBF"
        "derive amountwords=words:amount\r\n");
  const Outcome bom = Pagina({"print", tpl_, "--set", "amount=1", "--landscape", "--pdf", pdf});
  ASSERT_EQ(bom.status, 0) << bom.err;
  EXPECT_NE(Text(pdf, 1).find("人民币壹元整"), std::string::npos);

  // A profile of 35,000 derivations (close to 1 MiB) whose last target repeats the first.
  std::string many;
  for (int i = 0; i < 35000; ++i) many += "derive a" + std::to_string(i) + "=words:amount\n";
  many += "derive a0=date:today\n";
  Write("cheque.bill", many);
  const Outcome twice = Pagina({"layout", tpl_, "--dpi", "100", "--set", "amount=1"});
  // Status 1, as for the other profile errors, with the line number of the repeat.
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("line 35001: Area \"a0\" is derived twice."), std::string::npos)
      << twice.err;
}

// Each case must end with status 2 before any profile is written and before pagina looks for a
// printer.
TEST_F(Cheque, NamesAndOptionsGivenWronglyAreRefusedBeforeAnythingIsSaved) {
  const std::string bill = dir_.path() + "/cheque.bill";
  // A newline inside a name or a source is a control character, and the character in the third and
  // fourth cases lies outside code page 936. A target is refused when given twice, and print,
  // calibrate and proof all refuse --pdf with an empty path.
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"bill-profile", tpl_, "--derive", "amount\nwords=words:amount"}, "control character"},
      {{"bill-profile", tpl_, "--derive", "amountwords=words:amo\nunt"}, "control character"},
      {{"bill-profile", tpl_, "--derive", "\xF0\x9F\x98\x80=words:amount"}, "code page 936"},
      {{"bill-profile", tpl_, "--password", "password:account,\xF0\x9F\x98\x80,today,no,amount",
        "--port", "5"},
       "code page 936"},
      {{"bill-profile", tpl_, "--derive", "amountwords=words:amount", "--derive",
        "amountwords=date:today"},
       "--derive gives area \"amountwords\" twice"},
      {{"layout", tpl_, "--dpi", "100", "--derive", "purpose=date:today", "--derive",
        "purpose=words:amount"},
       "--derive gives area \"purpose\" twice"},
      {{"print", tpl_, "--pdf", ""}, "--pdf needs"},
      {{"calibrate", "--pdf", ""}, "--pdf needs"},
      {{"proof", tpl_, "--pdf", ""}, "--pdf needs"},
  };
  for (const auto& c : cases) {
    const Outcome r = Pagina(c.args);
    EXPECT_EQ(r.status, 2) << c.args[2] << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // The refusal must come before any printer is looked up.
    EXPECT_EQ(r.err.find("No printer is installed"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(bill)) << c.args[2];
  }
}

}  // namespace
