// Cheque numbers on real SQLite files (and on a real PostgreSQL server): each number taken with its
// record, never twice, never skipped without a record, also across two connections and across a
// desk killed between taking a number and hearing how the bill came out; and the register read back
// with filters.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "register/cheque_books.h"
#include "register/database.h"
#include "register/records.h"
#include "register/schema.h"
#include "register/test_register.h"
#include "register/test_support.h"

namespace zhangtai {
namespace {

// Each test gets a fresh register in its own temporary folder, with book A of five numbers,
// 00001998 to 00002002, on account 110000.
class Numbering : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::App();
    path_ = dir_.filePath("tessaro.mdb");
    // Held by pointer, so a test can close the register and open it again.
    db_ = std::make_unique<Database>(Open());
    ChequeBooks(*db_).Add(Book("A", "00001998", 5));
  }
  static ChequeBook Book(const char* name, const char* first, int count,
                         const char* account = "110000") {
    ChequeBook b;
    b.name = name;
    b.billType = kSampleChequeType;
    b.account = account;
    b.firstNumber = first;
    b.count = count;
    return b;
  }
  // The amount is in fen; the payee and amount areas are filled as a print would fill them.
  static BillRecord Bill(const char* payee, qint64 fen, const char* date = "2026-03-01") {
    BillRecord r;
    r.billType = kSampleChequeType;
    r.payee = QString::fromUtf8(payee);
    r.amountFen = fen;
    r.billDate = date;
    r.operatorName = "li";
    r.printer = "PDF";
    r.areaValues = {{"payee", r.payee}, {"amount", QString::number(fen)}};
    return r;
  }
  Database Open() const { return testing::OpenTestRegister(dir_, "tessaro.mdb"); }
  // Takes the book's next number as a desk does: read the book, then reserve that number.
  BillRecord Print(const BillRecord& bill, bool cameOutRight = true, const char* book = "A") {
    ChequeBooks books(*db_);
    // Reading the next number and reserving it are separate steps, so another connection may take
    // the number in between.
    const BillRecord r = books.Reserve(book, *books.Find(book)->NextNumber(), bill);
    // A bill that did not come out right is recorded as spoiled, with the reason "jammed".
    books.Confirm(r.id, cameOutRight, cameOutRight ? QString() : QStringLiteral("jammed"));
    return r;
  }

  QTemporaryDir dir_;
  QString path_;
  std::unique_ptr<Database> db_;
};

TEST_F(Numbering, NumbersFollowEachOtherWithTheirLeadingZerosUntilTheBookIsUsedUp) {
  ChequeBooks books(*db_);
  // The leading zeros survive the carry from 1999 to 2000.
  EXPECT_EQ(Print(Bill("甲", 100)).number, "00001998");
  EXPECT_EQ(Print(Bill("乙", 200)).number, "00001999");
  EXPECT_EQ(Print(Bill("丙", 300)).number, "00002000");
  // A voided sheet uses up a number just as a printed one does.
  EXPECT_EQ(books.VoidNext("A", QString::fromUtf8("撕坏"), "li").number, "00002001");
  EXPECT_EQ(Print(Bill("丁", 400)).number, "00002002");
  EXPECT_EQ(books.Find("A")->Remaining(), 0);
  // With 5 sheets from 1998 the last number is 2002, so the book is used up and both reserving and
  // voiding are refused.
  EXPECT_THROW(books.Reserve("A", "00002003", Bill("戊", 1)), RegisterError);
  EXPECT_THROW(books.VoidNext("A", "x", "li"), RegisterError);
  // Every number of the book has exactly one record.
  const auto all = Records(*db_).Find({});
  ASSERT_EQ(all.size(), 5u);
  QStringList numbers;
  // Find gives the records in descending number order, so prepending them gives ascending order.
  for (const BillRecord& r : all) numbers.prepend(r.number);
  EXPECT_EQ(numbers.join(','), "00001998,00001999,00002000,00002001,00002002");
}

TEST_F(Numbering, ANumberSomeoneElseTookIsNotTakenAgain) {
  // A second connection to the same file, standing for another desk.
  Database other = Open();
  const QString seen = *ChequeBooks(*db_).Find("A")->NextNumber();
  ChequeBooks(other).Reserve("A", seen, Bill("甲", 100));
  // The second desk saw the same number before the first desk took it; it gets NumberTakenError,
  // no record is written, and the book counts one number taken.
  EXPECT_THROW(ChequeBooks(*db_).Reserve("A", seen, Bill("乙", 200)), NumberTakenError);
  const auto records = Records(*db_).Find({});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].payee, QString::fromUtf8("甲"));
  EXPECT_EQ(ChequeBooks(*db_).Find("A")->taken, 1);
}

TEST_F(Numbering, SpoiledBillIsRecordedAndPrintedAgainOnTheNextNumber) {
  const BillRecord spoiled = Print(Bill("甲", 100), false);
  BillRecord again = Bill("甲", 100);
  again.replaces = spoiled.id;
  const BillRecord printed = Print(again);
  // The spoiled bill keeps 00001998 and the reprint takes the next number.
  EXPECT_EQ(printed.number, "00001999");
  EXPECT_EQ(Records(*db_).Get(spoiled.id)->status, RecordStatus::Spoiled);
  EXPECT_EQ(Records(*db_).Get(spoiled.id)->reason, "jammed");
  EXPECT_EQ(Records(*db_).Get(printed.id)->replaces, spoiled.id);
  // A record that is already settled cannot be confirmed a second time.
  EXPECT_THROW(ChequeBooks(*db_).Confirm(printed.id, true), RegisterError);  // already settled
}

TEST_F(Numbering, JobThePrinterRefusedGivesTheNumberBackOrVoidsIt) {
  ChequeBooks books(*db_);
  const BillRecord first = books.Reserve("A", "00001998", Bill("甲", 100));
  // The reserved number was the last one taken, so Release deletes its record, returns true and
  // the book offers that number again.
  EXPECT_TRUE(books.Release(first.id, "printer refused"));
  EXPECT_FALSE(Records(*db_).Get(first.id));
  EXPECT_EQ(*books.Find("A")->NextNumber(), "00001998");
  // Not the last number any more: the number stays taken and says why.
  const BillRecord a = books.Reserve("A", "00001998", Bill("甲", 100));
  const BillRecord b = books.Reserve("A", "00001999", Bill("乙", 100));
  // The later reservation b stands after a, so a's number cannot go back: it is voided and Release
  // returns false.
  EXPECT_FALSE(books.Release(a.id, "printer refused"));
  EXPECT_EQ(Records(*db_).Get(a.id)->status, RecordStatus::Void);
  EXPECT_EQ(Records(*db_).Get(b.id)->status, RecordStatus::Reserved);
  EXPECT_EQ(*books.Find("A")->NextNumber(), "00002000");
}

// The desk is killed after the number was taken and the bill sent, before the operator said
// how it came out: the register names that number as possibly on paper.
TEST_F(Numbering, DeskKilledBeforeTheAnswerLeavesTheNumberReserved) {
  Print(Bill("甲", 100));
  // The parent's connection is closed, so only the child holds the file while it reserves.
  db_.reset();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Database db = Open();
    ChequeBooks books(db);
    books.Reserve("A", *books.Find("A")->NextNumber(), Bill("乙", 250));
    // SIGKILL ends the child at once, so neither Confirm nor any destructor runs; _exit is reached
    // only if raise returns.
    raise(SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child must have died by the signal, not by reaching _exit.
  ASSERT_TRUE(WIFSIGNALED(status));
  db_ = std::make_unique<Database>(Open());
  const auto open = ChequeBooks(*db_).Unresolved();
  ASSERT_EQ(open.size(), 1u);
  // The first print took 00001998, so the killed desk's reservation is 00001999.
  EXPECT_EQ(open[0].number, "00001999");
  EXPECT_EQ(open[0].payee, QString::fromUtf8("乙"));
  // The unresolved reservation still counts as taken.
  EXPECT_EQ(*ChequeBooks(*db_).Find("A")->NextNumber(), "00002000");
  ChequeBooks(*db_).Confirm(open[0].id, true);
  EXPECT_TRUE(ChequeBooks(*db_).Unresolved().empty());
}

// Each case breaks one rule. "Last number wider": 98 plus 5 sheets ends at 102, which has more
// digits than 98. "Overlap": 00002000 to 00002009 meets book A's numbers on the same account.
TEST_F(Numbering, BooksThatCannotHoldTheirNumbersAreRefused) {
  ChequeBooks books(*db_);
  const struct {
    const char* why;
    ChequeBook book;
  } cases[] = {
      {"taken name", Book("A", "90000000", 10)},
      {"empty name", Book(" ", "90000000", 10)},
      {"letters", Book("B", "12AB", 10)},
      {"no number", Book("B", "", 10)},
      {"19 digits", Book("B", "1234567890123456789", 10)},
      {"no sheets", Book("B", "10", 0)},
      {"too many sheets", Book("B", "10", ChequeBooks::kMaxSheets + 1)},
      {"last number wider", Book("B", "98", 5)},
      {"overlap", Book("B", "00002000", 10)},
  };
  for (const auto& c : cases) EXPECT_THROW(books.Add(c.book), RegisterError) << c.why;
  // Same numbers as A on account 220000 are accepted, so the list holds A and C.
  books.Add(Book("C", "00002000", 10, "220000"));  // another account may hold these numbers
  EXPECT_EQ(books.List().size(), 2u);
}

TEST_F(Numbering, RegisterIsFilteredAndAddedUp) {
  // Book B runs from 500 to 549; its numbers are three digits wide.
  ChequeBooks(*db_).Add(Book("B", "500", 50));
  Print(Bill("北京银行", 150000, "2026-03-01"));
  Print(Bill("上海电力", 9900, "2026-03-05"));
  Print(Bill("北京银行", 20000, "2026-03-09"), false);
  Print(Bill("北京银行", 20000, "2026-03-09"), true, "B");
  // The register now holds five records: two printed and one spoiled on A, and on B one printed
  // (500) and one voided by wang (501).
  ChequeBooks(*db_).VoidNext("B", "damaged", "wang");
  Records records(*db_);
  const auto count = [&](const RecordFilter& f) { return records.Find(f).size(); };
  RecordFilter f;
  EXPECT_EQ(count(f), 5u);
  f.payee = QString::fromUtf8("北京");
  // Part of the payee's name is enough: the two printed bills and the spoiled one to that payee
  // match.
  EXPECT_EQ(count(f), 3u);
  f.status = RecordStatus::Printed;
  EXPECT_EQ(count(f), 2u);
  f = {};
  f.amountMinFen = 9900;
  f.amountMaxFen = 20000;
  // The bounds include their ends: 9900 and both 20000 bills match, but 150000 does not.
  EXPECT_EQ(count(f), 3u);
  f = {};
  f.dateFrom = "2026-03-02";
  f.dateTo = "2026-03-08";
  EXPECT_EQ(count(f), 1u);
  f = {};
  f.number = "0500";
  EXPECT_EQ(count(f), 0u);  // book B's numbers are three digits wide
  f.number = "501";
  EXPECT_EQ(records.Find(f).at(0).reason, "damaged");
  f = {};
  f.operatorName = "wang";
  EXPECT_EQ(count(f), 1u);
  const RecordTotals t = records.Totals({});
  // The register's own totals must agree with totals added up from the records it returns.
  const RecordTotals read = TotalsOf(records.Find({}));
  EXPECT_EQ(read.records, t.records);
  EXPECT_EQ(read.spoiled, t.spoiled);
  EXPECT_EQ(read.printedAmountFen, t.printedAmountFen);
  EXPECT_EQ(t.records, 5);
  EXPECT_EQ(t.printed, 3);
  EXPECT_EQ(t.spoiled, 1);
  EXPECT_EQ(t.voided, 1);
  // Only printed bills count towards the amount; the spoiled 20000 is left out.
  EXPECT_EQ(t.printedAmountFen, 150000 + 9900 + 20000);
  // The spoiled bill has the same payee, amount and date, but only the printed one is returned.
  EXPECT_EQ(records.SameBill(QString::fromUtf8("北京银行"), 20000, "2026-03-09").size(), 1u);
  // The one record returned by Find({}, 1) is the last one made, the void by wang.
  EXPECT_EQ(records.Get(records.Find({}, 1).at(0).id)->operatorName, "wang");
}

}  // namespace
}  // namespace zhangtai
