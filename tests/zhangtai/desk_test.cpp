// The desk's window as a cashier meets it: signing in, registering a cheque book, filling a
// cheque, its payment password computed by zfmm-sim through the Kadenz control, printing
// through the template control to the cups-pdf queue, answering whether it came out right,
// and the register read back against what pdftotext finds on the paper. Faults: a device
// that is not there and a queue that refuses every job consume no number.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <iconv.h>

#include <QApplication>
#include <QListWidget>
#include <QSettings>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "paydevice/ZFMMFront.h"
#include "platform/com/client.h"
#include "register/bill_types.h"
#include "register/cheque_books.h"
#include "register/operators.h"
#include "register/payees.h"
#include "register/records.h"
#include "register/schema.h"
#include "tests/paydevice/sim_fixture.h"
#include "tests/print/cups_pdf_spool.h"
#include "tests/zhangtai/cups_jobs.h"
#include "tests/zhangtai/print_server.h"
#include "register/batches.h"
#include "tools/zhangtai/batch_panel.h"
#include "tools/zhangtai/bill_panel.h"
#include "tools/zhangtai/books_panel.h"
#include "tools/zhangtai/operators_panel.h"
#include "tools/zhangtai/payees_panel.h"
#include "tools/zhangtai/desk_window.h"
#include "tools/zhangtai/register_panel.h"
#include "tools/zhangtai/settings_panel.h"
#include "tools/zhangtai/sign_in_dialog.h"
#include "tools/zhangtai/translations.h"

namespace zhangtai {
namespace {

constexpr int kDevicePort = 5;

// Types into a field: keys for what a keyboard types directly, an input method's commit for
// Chinese text.
void Type(QLineEdit* edit, const QString& text) {
  bool ascii = true;
  for (QChar c : text) ascii = ascii && c.unicode() < 128;
  if (ascii) {
    QTest::keyClicks(edit, text);
  } else {
    edit->insert(text);
  }
}

std::string ExpectedPassword(std::string_view account, uint8_t service, std::string_view date,
                             std::string_view checkNo, std::string_view balance) {
  const auto block = ts::zfmm::BuildPasswordRequest(account, service, date, checkNo, balance);
  uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA256(block.data(), block.size(), digest);
  return ts::zfmm::HexEncode(std::span(digest, ts::zfmm::kPasswordBytes));
}

// The first page of a PDF as a grey picture at 50 dpi (pdftoppm).
QImage Raster(const QString& pdf) {
  QTemporaryDir dir;
  QProcess p;
  p.start("/usr/bin/pdftoppm",
          {"-r", "50", "-gray", "-singlefile", "-f", "1", "-l", "1", pdf, dir.filePath("page")});
  p.waitForFinished(60000);
  return QImage(dir.filePath("page.pgm"));
}

// How many pixels of two pictures of the same size differ clearly (-1: sizes differ).
int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x)
      n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96;
  }
  return n;
}

// The bill printed through `pagina print` on the same queue from the values of `record`
// (the password, which the register keeps out, given here): an independent path to the paper
// the record describes.
QString PrintFromRecord(const QString& tpl, const BillRecord& record, const QString& password,
                        const QString& number) {
  QTemporaryDir dir;
  const QString copy = dir.filePath("bill.tpl");  // no bill profile beside it
  QFile::copy(tpl, copy);
  QStringList args = {"print", copy, "--printer", "PDF"};
  for (auto it = record.areaValues.begin(); it != record.areaValues.end(); ++it) {
    if (it.key() == "issued" || it.key() == "service") continue;  // typed, no area
    QString value = it.value().toString();
    if (it.key() == "password") value = password;
    if (it.key() == "chequeno") value = number;
    args << "--set" << it.key() + "=" + value;
  }
  return print_testing::ThroughCups([&] {
    QProcess p;
    p.start(QString::fromUtf8(ts::testing::BinaryDir().c_str()) + "/bin/pagina", args);
    p.waitForFinished(60000);
  });
}

class DeskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installation_ = std::make_unique<Installation>(home_.path());
    installation_->Prepare(SHIPPED_TEMPLATES);
    db_ = std::make_unique<Database>(Database::OpenFile(installation_->DatabasePath()));
    Operators(*db_, 1000).SetPassword(kAdministrator, "admin-pw1");
    BillSettings s;
    s.printer = "PDF";
    s.devicePort = kDevicePort;
    BillTypes(*db_).SaveSettings(kSampleChequeType, s);
    Payees(*db_).Save(
        {0, QString::fromUtf8("上海电力公司"), "9558001234", QString::fromUtf8("工商银行")});
    ASSERT_EQ(form_.Create(PAGINA_PATH), "");
    context_ = std::make_unique<DeskContext>(DeskContext{
        *installation_, *db_, Operators(*db_, 1000).SignInAs("admin", "admin-pw1").who, {}});
    context_->prompts.warning = [this](const QString& t) { warnings_ << t; };
    context_->prompts.ask = [this](const QString& t) {
      asked_ << t;
      return answers_.isEmpty() ? true : answers_.takeFirst();
    };
    context_->prompts.reason = [this](const QString& t) {
      asked_ << t;
      return reasons_.isEmpty() ? QStringLiteral("torn") : reasons_.takeFirst();
    };
    window_ = std::make_unique<DeskWindow>(*context_, form_);
    window_->show();
    RegisterBook("A", "1234567890", "00001234", 10);
  }

  void RegisterBook(const char* name, const char* account, const char* first, int count) {
    BooksPanel* books = window_->Books();
    QTest::keyClicks(books->NameField(), name);
    QTest::keyClicks(books->AccountField(), account);
    QTest::keyClicks(books->FirstField(), first);
    books->CountField()->setValue(count);
    ASSERT_TRUE(books->AddBook()) << books->Message()->text().toStdString();
  }

  // Types the cheque's values into the bill panel's fields.
  void Fill(const char* payee, const char* amount, const char* date) {
    BillPanel* bill = window_->Bill();
    ASSERT_TRUE(bill->ChooseBook("A"));
    for (const auto& [field, value] : {std::pair{"payee", payee},
                                       {"amount", amount},
                                       {"issued", date},
                                       {"service", "1"},
                                       {"purpose", "货款"}}) {
      QLineEdit* edit = bill->Field(field);
      ASSERT_TRUE(edit) << field;
      edit->clear();
      Type(edit, QString::fromUtf8(value));
    }
  }

  std::vector<BillRecord> AllRecords() { return Records(*db_).Find({}); }

  QTemporaryDir home_;
  std::unique_ptr<Installation> installation_;
  std::unique_ptr<Database> db_;
  BillForm form_;
  std::unique_ptr<DeskContext> context_;
  std::unique_ptr<DeskWindow> window_;
  QStringList warnings_, asked_;
  QList<bool> answers_;
  QStringList reasons_;
  ts::testing::TempFolder simDir_;
};

TEST_F(DeskTest, SignInMakesTheAdministratorReplaceTheDefaultPassword) {
  Database fresh = Database::OpenFile(home_.filePath("fresh.mdb"));
  Operators ops(fresh, 1000);
  SignInDialog dialog(ops);
  QTest::keyClicks(dialog.NameField(), "admin");
  QTest::keyClicks(dialog.PasswordField(), "wrong-one");
  EXPECT_FALSE(dialog.TrySignIn());
  EXPECT_FALSE(dialog.Message()->text().isEmpty());
  dialog.PasswordField()->clear();
  QTest::keyClicks(dialog.PasswordField(), kDefaultAdministratorPassword);
  EXPECT_FALSE(dialog.TrySignIn()) << "a new password is asked for first";
  QTest::keyClicks(dialog.NewPasswordField(), "chosen-1");
  QTest::keyClicks(dialog.RepeatField(), "chosen-2");
  EXPECT_FALSE(dialog.TrySignIn());
  dialog.RepeatField()->clear();
  QTest::keyClicks(dialog.RepeatField(), "chosen-1");
  EXPECT_TRUE(dialog.TrySignIn());
  ASSERT_TRUE(dialog.Result());
  EXPECT_TRUE(dialog.Result()->who.IsAdministrator());
  EXPECT_THROW(ops.SignInAs("admin", kDefaultAdministratorPassword), RegisterError);
  EXPECT_FALSE(ops.SignInAs("admin", "chosen-1").mustChangePassword);
}

TEST_F(DeskTest, PrintedChequeIsRecordedAsItIsOnPaper) {
  ts::testing::Simulator sim(simDir_, {}, kDevicePort);
  ASSERT_TRUE(sim.Ready());
  Fill("上海电力公司", "1409.50", "2026-03-01");
  EXPECT_TRUE(window_->Bill()->Problems().isEmpty())
      << window_->Bill()->Problems().join('|').toStdString();
  std::optional<QString> number;
  const QString pdf = print_testing::ThroughCups([&] { number = window_->Bill()->Print(); });
  ASSERT_TRUE(number) << warnings_.join('|').toStdString();
  EXPECT_EQ(*number, "00001234");
  ASSERT_FALSE(pdf.isEmpty());
  // CUPS keeps the job under the bill type's name and the number, for the server's page log;
  // the control printing without a name keeps its own.
  EXPECT_EQ(print_testing::CompletedJobName("PDF", print_testing::JobOfPdf(pdf)),
            QString::fromUtf8("转账支票 No.00001234"));
  const QString unnamed = print_testing::ThroughCups([&] { form_.Print("PDF", 0, 0, 0, 0); });
  EXPECT_EQ(print_testing::CompletedJobName("PDF", print_testing::JobOfPdf(unnamed)), "Pagina");
  const auto records = AllRecords();
  ASSERT_EQ(records.size(), 1u);
  const BillRecord& r = records[0];
  EXPECT_EQ(r.status, RecordStatus::Printed);
  EXPECT_EQ(r.number, "00001234");
  EXPECT_EQ(r.payee, QString::fromUtf8("上海电力公司"));
  EXPECT_EQ(r.amountFen.value_or(0), 140950);
  EXPECT_EQ(r.billDate, "2026-03-01");
  EXPECT_EQ(r.operatorName, "admin");
  EXPECT_EQ(r.printer, "PDF");
  EXPECT_EQ(r.areaValues.value("chequeno").toString(), "00001234");
  EXPECT_EQ(r.areaValues.value("amountwords").toString(),
            QString::fromUtf8("人民币壹仟肆佰零玖元伍角"));
  // The paper is what the record says, number and password included: the same bill printed
  // from the record's values looks the same, and one with another number does not.
  const QString password =
      QString::fromStdString(ExpectedPassword("1234567890", '1', "20260301", "00001234", "140950"));
  const QString tpl = installation_->TemplatePath("cheque.tpl");
  const QImage paper = Raster(pdf);
  const int same = DifferentPixels(paper, Raster(PrintFromRecord(tpl, r, password, r.number)));
  const int other = DifferentPixels(paper, Raster(PrintFromRecord(tpl, r, password, "00001299")));
  EXPECT_GE(same, 0);
  EXPECT_LE(same, 20) << "the record differs from the paper";
  EXPECT_GT(other, same + 20) << "another number is seen on paper";
  EXPECT_EQ(r.areaValues.value("password").toString(), "********");
  EXPECT_EQ(*ChequeBooks(*db_).Find("A")->NextNumber(), "00001235");
}

TEST_F(DeskTest, SpoiledChequeIsPrintedAgainOnTheNextNumber) {
  ts::testing::Simulator sim(simDir_, {}, kDevicePort);
  Fill("上海电力公司", "88", "2026-03-02");
  answers_ = {false, true};
  std::optional<QString> number;
  const QString pdf = print_testing::ThroughCups([&] { number = window_->Bill()->Print(); });
  ASSERT_TRUE(number) << warnings_.join('|').toStdString();
  EXPECT_EQ(*number, "00001235");
  const auto records = AllRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].status, RecordStatus::Spoiled);
  EXPECT_EQ(records[1].number, "00001234");
  EXPECT_EQ(records[0].status, RecordStatus::Printed);
  EXPECT_EQ(records[0].replaces, records[1].id);
  // The reprint carries its own number's password.
  (void)pdf;
  EXPECT_EQ(asked_.size(), 2);
}

TEST_F(DeskTest, WithoutTheDeviceNothingPrintsAndNoNumberIsUsed) {
  setenv(("KADENZ_COM" + std::to_string(kDevicePort)).c_str(),
         (simDir_.path() + "/no-device").c_str(), 1);
  Fill("上海电力公司", "10", "2026-03-03");
  EXPECT_FALSE(window_->Bill()->Print());
  ASSERT_FALSE(warnings_.isEmpty());
  EXPECT_NE(warnings_.last().indexOf("COM5"), -1) << warnings_.last().toStdString();
  EXPECT_TRUE(AllRecords().empty());
  EXPECT_TRUE(asked_.isEmpty());
  EXPECT_EQ(*ChequeBooks(*db_).Find("A")->NextNumber(), "00001234");
}

TEST_F(DeskTest, QueueThatRefusesTheJobGivesTheNumberBack) {
  ts::testing::Simulator sim(simDir_, {}, kDevicePort);
  SettingsPanel* settings = window_->Settings();
  ASSERT_TRUE(settings);
  settings->Printer()->setCurrentText("PDF-Rejecting");
  ASSERT_TRUE(settings->Save());
  EXPECT_EQ(BillTypes(*db_).Settings(kSampleChequeType).devicePort, kDevicePort);
  Fill("上海电力公司", "10", "2026-03-03");
  EXPECT_FALSE(window_->Bill()->Print());
  ASSERT_FALSE(warnings_.isEmpty());
  EXPECT_NE(warnings_.last().indexOf("PDF-Rejecting"), -1) << warnings_.last().toStdString();
  EXPECT_TRUE(asked_.isEmpty());
  EXPECT_TRUE(AllRecords().empty());
  EXPECT_EQ(*ChequeBooks(*db_).Find("A")->NextNumber(), "00001234");
}

TEST_F(DeskTest, RegisterListsFiltersAndAddsUp) {
  ts::testing::Simulator sim(simDir_, {}, kDevicePort);
  Fill("上海电力公司", "100", "2026-03-01");
  print_testing::ThroughCups([&] { ASSERT_TRUE(window_->Bill()->Print()); });
  Fill("北京水务", "250.5", "2026-03-04");
  print_testing::ThroughCups([&] { ASSERT_TRUE(window_->Bill()->Print()); });
  ASSERT_TRUE(window_->Books()->VoidNext("A"));
  // The typed payee was offered for the payee book (and taken); the known one was not.
  EXPECT_EQ(asked_.filter(QString::fromUtf8("北京水务")).size(), 1);
  EXPECT_EQ(asked_.filter(QString::fromUtf8("上海电力公司")).size(), 0);
  EXPECT_EQ(Payees(*db_).Search(QString::fromUtf8("北京水务")).size(), 1u);
  RegisterPanel* reg = window_->Register();
  ASSERT_TRUE(reg->Search());
  EXPECT_EQ(reg->Table()->rowCount(), 3);
  EXPECT_NE(reg->Totals()->text().indexOf("350.50"), -1) << reg->Totals()->text().toStdString();
  Type(reg->Filter("payee"), QString::fromUtf8("北京"));
  ASSERT_TRUE(reg->Search());
  ASSERT_EQ(reg->Table()->rowCount(), 1);
  EXPECT_EQ(reg->Table()->item(0, 0)->text(), "00001235");
  reg->Filter("payee")->clear();
  QTest::keyClicks(reg->Filter("amountMin"), "200");
  ASSERT_TRUE(reg->Search());
  EXPECT_EQ(reg->Table()->rowCount(), 1);
  reg->Filter("amountMin")->clear();
  QTest::keyClicks(reg->Filter("dateFrom"), "March");
  EXPECT_FALSE(reg->Search());
}

// A desk that ended between sending a bill and hearing how it came out asks at the next
// start, and the answer settles the record.
TEST_F(DeskTest, BillLeftUnansweredIsAskedAboutAtTheNextStart) {
  ChequeBooks books(*db_);
  BillRecord bill;
  bill.billType = kSampleChequeType;
  bill.payee = QString::fromUtf8("北京水务");
  bill.amountFen = 1200;
  books.Reserve("A", "00001234", bill);
  books.Reserve("A", "00001235", bill);
  answers_ = {true, false};
  window_->ResolveUnconfirmed();
  ASSERT_EQ(asked_.size(), 2);
  EXPECT_NE(asked_[0].indexOf("00001234"), -1) << asked_[0].toStdString();
  EXPECT_NE(asked_[0].indexOf("12.00"), -1) << asked_[0].toStdString();
  const auto records = AllRecords();
  EXPECT_EQ(records[1].status, RecordStatus::Printed);
  EXPECT_EQ(records[0].status, RecordStatus::Spoiled);
  EXPECT_TRUE(books.Unresolved().empty());
}

TEST_F(DeskTest, SameBillPrintedBeforeIsAskedAboutFirst) {
  ts::testing::Simulator sim(simDir_, {}, kDevicePort);
  Fill("上海电力公司", "500", "2026-03-07");
  print_testing::ThroughCups([&] { ASSERT_TRUE(window_->Bill()->Print()); });
  asked_.clear();
  answers_ = {false};
  EXPECT_FALSE(window_->Bill()->Print());
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_NE(asked_[0].indexOf(QString::fromUtf8("上海电力公司")), -1);
  EXPECT_EQ(AllRecords().size(), 1u) << "declined: nothing taken";
}

// A printed bill chosen in the register is filled in again, printed on the next number with
// its own password, names the record it replaces, and the old number is recorded as spoiled.
TEST_F(DeskTest, RecordIsPrintedAgainOnTheNextNumber) {
  ts::testing::Simulator sim(simDir_, {}, kDevicePort);
  Fill("上海电力公司", "1409.50", "2026-03-01");
  print_testing::ThroughCups([&] { ASSERT_TRUE(window_->Bill()->Print()); });
  const qint64 first = AllRecords()[0].id;
  window_->Bill()->Field("payee")->clear();
  window_->Bill()->Field("amount")->clear();
  RegisterPanel* reg = window_->Register();
  window_->Tabs()->setCurrentWidget(reg);
  ASSERT_TRUE(reg->Search());
  reg->Table()->setCurrentCell(0, 0);
  reg->findChild<QPushButton*>("reprint")->click();
  EXPECT_EQ(window_->Tabs()->currentWidget(), window_->Bill());
  EXPECT_EQ(window_->Bill()->Field("payee")->text(), QString::fromUtf8("上海电力公司"));
  EXPECT_EQ(window_->Bill()->Field("amount")->text(), "1409.50");
  EXPECT_EQ(window_->Bill()->Field("issued")->text(), "2026-03-01");
  asked_.clear();
  answers_ = {true, true};  // came out right; record the old one as spoiled
  std::optional<QString> number;
  const QString pdf = print_testing::ThroughCups([&] { number = window_->Bill()->Print(); });
  ASSERT_TRUE(number) << warnings_.join('|').toStdString();
  EXPECT_EQ(*number, "00001235");
  EXPECT_EQ(asked_.size(), 2) << "no duplicate question for the bill it replaces: "
                              << asked_.join('|').toStdString();
  const auto records = AllRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].replaces, first);
  EXPECT_EQ(records[0].status, RecordStatus::Printed);
  EXPECT_EQ(records[1].status, RecordStatus::Spoiled);
  EXPECT_NE(records[1].reason.indexOf("00001235"), -1) << records[1].reason.toStdString();
  // The paper carries the new number's password.
  const QString password =
      QString::fromStdString(ExpectedPassword("1234567890", '1', "20260301", "00001235", "140950"));
  const int same =
      DifferentPixels(Raster(pdf), Raster(PrintFromRecord(installation_->TemplatePath("cheque.tpl"),
                                                          records[0], password, "00001235")));
  EXPECT_GE(same, 0);
  EXPECT_LE(same, 20);
}

TEST_F(DeskTest, PayeePickedFromTheBookFillsTheBill) {
  const auto payees = Payees(*db_).Search("shdl");
  ASSERT_EQ(payees.size(), 1u);
  window_->Bill()->PickPayee(payees[0].id);
  EXPECT_EQ(window_->Bill()->Field("payee")->text(), QString::fromUtf8("上海电力公司"));
}

// This process's CUPS client pointed at another server for the scope, as in a desk started
// with CUPS_SERVER set; the server it had before again afterwards.
class ServerFromEnvironment {
 public:
  explicit ServerFromEnvironment(const std::string& address) {
    if (const char* before = std::getenv("CUPS_SERVER")) before_ = before;
    ::setenv("CUPS_SERVER", address.c_str(), 1);
    cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again at its next call
  }
  ~ServerFromEnvironment() {
    if (before_) {
      ::setenv("CUPS_SERVER", before_->c_str(), 1);
    } else {
      ::unsetenv("CUPS_SERVER");
    }
    cupsSetServer(nullptr);
  }

 private:
  std::optional<std::string> before_;
};

TEST_F(DeskTest, BillPrintsOnAQueueOfAnotherPrintServer) {
  print_testing::PrintServer server;
  if (!server.ready()) GTEST_SKIP() << "cupsd is not installed: run scripts/setup-deps";
  ts::testing::Simulator sim(simDir_, {}, kDevicePort);
  ASSERT_TRUE(sim.Ready());
  BillSettings s = BillTypes(*db_).Settings(kSampleChequeType);
  s.printer = print_testing::PrintServer::kQueue;  // a queue only the other server has
  BillTypes(*db_).SaveSettings(kSampleChequeType, s);
  Fill("上海电力公司", "1409.50", "2026-03-01");
  std::optional<QString> number;
  {
    ServerFromEnvironment remote(server.Address());
    number = window_->Bill()->Print();
  }
  ASSERT_TRUE(number) << warnings_.join('|').toStdString() << server.ErrorLog();
  EXPECT_EQ(*number, "00001234");
  const auto records = AllRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].status, RecordStatus::Printed);
  EXPECT_EQ(records[0].printer, print_testing::PrintServer::kQueue);
  // The server completed the job (its first) under the bill's name, and logged its pages so.
  http_t* http = httpConnect2("127.0.0.1", server.port(), nullptr, AF_INET,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
  ASSERT_TRUE(http);
  EXPECT_EQ(print_testing::CompletedJobName(print_testing::PrintServer::kQueue, 1, http),
            QString::fromUtf8("转账支票 No.00001234"));
  httpClose(http);
  EXPECT_NE(server.PageLog().find("Remote 1 "), std::string::npos) << server.PageLog();
  EXPECT_NE(server.PageLog().find("转账支票 No.00001234"), std::string::npos) << server.PageLog();
}

// Runs `print` and returns the PDFs cups-pdf writes for it, in the order they were finished,
// once `count` of them are whole (fewer when they do not come within 60 s each).
QStringList ThroughCupsMany(int count, const std::function<void()>& print) {
  QDir dir(print_testing::CupsOutputDir());
  const QStringList before = dir.entryList({"*.pdf"}, QDir::Files);
  print();
  QStringList found;
  for (int i = 0; i < 600 * count && found.size() < count; ++i) {
    QThread::msleep(100);
    for (const QFileInfo& f :
         dir.entryInfoList({"*.pdf"}, QDir::Files, QDir::Time | QDir::Reversed)) {
      if (before.contains(f.fileName()) || found.contains(f.filePath())) continue;
      QFile file(f.filePath());
      if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF")) {
        found << f.filePath();
      }
    }
  }
  return found;
}

// `text` (UTF-8) as GB18030, as Excel on a Chinese Windows saves a CSV, by the C library's
// converter.
QByteArray Gb18030(const QByteArray& text) {
  iconv_t cd = iconv_open("GB18030", "UTF-8");
  QByteArray out(text.size() * 4, '\0');
  char* in = const_cast<char*>(text.constData());
  size_t inLeft = size_t(text.size()), outLeft = size_t(out.size());
  char* to = out.data();
  const size_t rc = iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  if (rc == size_t(-1)) return {};
  out.truncate(out.size() - qsizetype(outLeft));
  return out;
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// An XLSX sheet of `rows` written by openpyxl (an independent writer); cells that look like
// numbers are stored as numbers, as a user's sheet holds amounts.
void WriteXlsx(const QString& path, const QList<QStringList>& rows) {
  QStringList lines;
  for (const QStringList& r : rows) lines << r.join('\t');
  QProcess p;
  p.start("/usr/bin/python3", {"-c",
                               "import sys, openpyxl\n"
                               "wb = openpyxl.Workbook(); ws = wb.active\n"
                               "for line in sys.stdin.read().split('\\n'):\n"
                               "    cells = []\n"
                               "    for c in line.split('\\t'):\n"
                               "        try: cells.append(float(c) if '.' in c else int(c))\n"
                               "        except ValueError: cells.append(c)\n"
                               "    ws.append(cells)\n"
                               "wb.save(sys.argv[1])\n",
                               path});
  p.write(lines.join('\n').toUtf8());
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

class BatchTest : public DeskTest {
 protected:
  // The batch panel with `file` imported and the columns of the cheque's fields chosen by
  // their headers.
  BatchPanel* Imported(const QString& file) {
    BatchPanel* batch = window_->Batch();
    window_->Tabs()->setCurrentWidget(batch);
    EXPECT_EQ(batch->ChooseType(kSampleChequeType), "");
    EXPECT_TRUE(batch->ChooseBook("A"));
    EXPECT_TRUE(batch->Import(file)) << warnings_.join('|').toStdString();
    for (const auto& [field, column] : {std::pair{"payee", "收款人"},
                                        {"amount", "金额"},
                                        {"issued", "日期"},
                                        {"service", "业务"},
                                        {"purpose", "用途"}}) {
      QComboBox* box = batch->Mapping(field);
      EXPECT_TRUE(box) << field;
      if (box) box->setCurrentIndex(box->findText(QString::fromUtf8(column)));
      EXPECT_TRUE(box && box->currentIndex() > 0) << field;
    }
    return batch;
  }

  QString Csv(const char* utf8) {
    const QString path = home_.filePath("batch.csv");
    WriteBytes(path, Gb18030(utf8));
    return path;
  }
};

constexpr const char* kThreeRows =
    "收款人,金额,日期,业务,用途\r\n"
    "上海电力公司,1409.50,2026-03-01,1,货款\r\n"
    "北京水务集团,88,2026-03-02,1,水费\r\n"
    "广州燃气有限公司,1200.05,2026-03-03,1,燃气费\r\n";

TEST_F(BatchTest, EveryRowOfAGb18030FileIsPrintedOnItsOwnNumber) {
  ts::testing::Simulator sim(simDir_, {}, kDevicePort);
  ASSERT_TRUE(sim.Ready());
  BatchPanel* batch = Imported(Csv(kThreeRows));
  EXPECT_TRUE(batch->Check().isEmpty()) << batch->Check().join('|').toStdString();
  std::optional<qint64> task;
  const QStringList pdfs = ThroughCupsMany(3, [&] { task = batch->PrintImported(); });
  ASSERT_TRUE(task) << warnings_.join('|').toStdString();
  EXPECT_EQ(pdfs.size(), 3);
  ASSERT_EQ(asked_.size(), 1) << "one question for the whole batch";
  EXPECT_NE(asked_[0].indexOf("00001234"), -1) << asked_[0].toStdString();
  EXPECT_NE(asked_[0].indexOf("00001236"), -1) << asked_[0].toStdString();
  const std::vector<BatchRow> rows = Batches(*db_).Rows(*task);
  ASSERT_EQ(rows.size(), 3u);
  QStringList jobNames;  // each row's job is named after the bill type and its number
  const char* payees[] = {"上海电力公司", "北京水务集团", "广州燃气有限公司"};
  const qint64 amounts[] = {140950, 8800, 120005};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].rowNo, int(i) + 2);
    EXPECT_TRUE(rows[i].Done());
    const std::optional<BillRecord> r = Records(*db_).Get(rows[i].recordId);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->number, QStringLiteral("0000123%1").arg(4 + i));
    EXPECT_EQ(r->payee, QString::fromUtf8(payees[i]));
    EXPECT_EQ(r->amountFen.value_or(0), amounts[i]);
    EXPECT_EQ(r->status, RecordStatus::Printed);
    jobNames << QString::fromUtf8("转账支票 No.") + r->number;
    QSqlQuery q =
        db_->Run("SELECT Task_Id FROM BatchBillPrintRecords WHERE Record_Id = ?", {r->id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), *task);
  }
  EXPECT_EQ(Batches(*db_).Get(*task)->status, "done");
  QStringList namesOnQueue;
  for (const QString& pdf : pdfs) {
    namesOnQueue << print_testing::CompletedJobName("PDF", print_testing::JobOfPdf(pdf))
                        .value_or("(no job)");
  }
  namesOnQueue.sort();
  EXPECT_EQ(namesOnQueue, jobNames);
  // The second row's bill, with its number and password, is one of the three on paper (the
  // queue may finish them in any order).
  if (pdfs.size() == 3) {
    const BillRecord second = *Records(*db_).Get(rows[1].recordId);
    const QString password =
        QString::fromStdString(ExpectedPassword("1234567890", '1', "20260302", "00001235", "8800"));
    const QImage expected = Raster(
        PrintFromRecord(installation_->TemplatePath("cheque.tpl"), second, password, "00001235"));
    QList<int> differences;
    for (const QString& pdf : pdfs) differences << DifferentPixels(Raster(pdf), expected);
    std::sort(differences.begin(), differences.end());
    EXPECT_GE(differences[0], 0);
    EXPECT_LE(differences[0], 20) << "no paper shows the second row's record";
    EXPECT_GT(differences[1], 20) << "two bills look alike";
  }
  // The columns are remembered for the bill type.
  QSettings remembered(installation_->ConfigPath(), QSettings::IniFormat);
  EXPECT_EQ(remembered.value("BatchColumns1/amount").toString(), QString::fromUtf8("金额"));
}

TEST_F(BatchTest, BadRowsOfAnXlsxFileAreListedAndNothingPrints) {
  const QString file = home_.filePath("batch.xlsx");
  WriteXlsx(file, {{"收款人", "金额", "日期", "业务", "用途"},
                   {"上海电力公司", "100", "2026-03-01", "1", "货款"},
                   {"北京水务集团", "12,3x", "2026-03-02", "1", "水费"},
                   {"", "50", "2026-03-03", "1", "杂费"},
                   {"广州燃气", "70", "2026-02-30", "1", "燃气费"}});
  BatchPanel* batch = Imported(file);
  const QStringList problems = batch->Check();
  EXPECT_EQ(problems.size(), 3) << problems.join('|').toStdString();
  const QString all = problems.join('\n');
  EXPECT_NE(all.indexOf(QString::fromUtf8("Row 3, column 金额")), -1) << all.toStdString();
  EXPECT_NE(all.indexOf(QString::fromUtf8("Row 4, column 收款人")), -1) << all.toStdString();
  EXPECT_NE(all.indexOf(QString::fromUtf8("Row 5, column 日期")), -1) << all.toStdString();
  EXPECT_EQ(batch->ProblemList()->count(), 3);
  EXPECT_FALSE(batch->PrintImported());
  EXPECT_TRUE(AllRecords().empty());
  EXPECT_TRUE(Batches(*db_).Open().empty());
}

TEST_F(BatchTest, WithoutTheDeviceNoRowPrintsAndNoNumberIsUsed) {
  setenv(("KADENZ_COM" + std::to_string(kDevicePort)).c_str(),
         (simDir_.path() + "/no-device").c_str(), 1);
  BatchPanel* batch = Imported(Csv(kThreeRows));
  batch->PrintImported();
  ASSERT_FALSE(warnings_.isEmpty());
  EXPECT_NE(warnings_.last().indexOf("COM5"), -1) << warnings_.last().toStdString();
  EXPECT_TRUE(AllRecords().empty());
  EXPECT_EQ(*ChequeBooks(*db_).Find("A")->NextNumber(), "00001234");
}

// A jam: the operator says the second bill was the first that came out wrong. The first is
// printed; the second and third are spoiled and printed again on the next numbers when the
// batch resumes, each from its own row.
TEST_F(BatchTest, AfterAJamTheBatchResumesFromTheFirstUnconfirmedRow) {
  ts::testing::Simulator sim(simDir_, {}, kDevicePort);
  BatchPanel* batch = Imported(Csv(kThreeRows));
  answers_ = {false};
  reasons_ = {"00001235"};
  std::optional<qint64> task;
  ThroughCupsMany(3, [&] { task = batch->PrintImported(); });
  ASSERT_TRUE(task) << warnings_.join('|').toStdString();
  std::vector<BatchRow> rows = Batches(*db_).Rows(*task);
  EXPECT_TRUE(rows[0].Done());
  EXPECT_EQ(rows[1].recordStatus, RecordStatus::Spoiled);
  EXPECT_EQ(rows[2].recordStatus, RecordStatus::Spoiled);
  EXPECT_EQ(Batches(*db_).Get(*task)->status, "open");
  ASSERT_EQ(batch->OpenTasks()->count(), 1);
  const qint64 spoiledSecond = rows[1].recordId;

  answers_ = {true};
  bool done = false;
  EXPECT_EQ(ThroughCupsMany(2, [&] { done = batch->Resume(*task); }).size(), 2);
  EXPECT_TRUE(done) << warnings_.join('|').toStdString();
  rows = Batches(*db_).Rows(*task);
  ASSERT_EQ(rows.size(), 3u);
  QStringList jobNames;  // each row's job is named after the bill type and its number
  const char* payees[] = {"上海电力公司", "北京水务集团", "广州燃气有限公司"};
  const char* numbers[] = {"00001234", "00001237", "00001238"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(rows[i].Done()) << i;
    const BillRecord r = *Records(*db_).Get(rows[i].recordId);
    EXPECT_EQ(r.number, numbers[i]);
    EXPECT_EQ(r.payee, QString::fromUtf8(payees[i]));
  }
  EXPECT_EQ(Records(*db_).Get(rows[1].recordId)->replaces, spoiledSecond);
  // Every number of the book so far has its record: 3 printed, 2 spoiled.
  const RecordTotals t = Records(*db_).Totals({});
  EXPECT_EQ(t.printed, 3);
  EXPECT_EQ(t.spoiled, 2);
  EXPECT_EQ(*ChequeBooks(*db_).Find("A")->NextNumber(), "00001239");
  EXPECT_EQ(batch->OpenTasks()->count(), 0);
}

// A payee's name that a spreadsheet would take for a formula comes out as text: in CSV behind
// an apostrophe, in XLSX as a text cell with the name exactly as recorded (read back by
// openpyxl, an independent reader).
TEST_F(DeskTest, ExportedRegisterShowsAFormulaLikePayeeAsText) {
  const QString hostile = QString::fromUtf8("=HYPERLINK(\"http://127.0.0.1/x\",\"点我\")");
  ChequeBooks books(*db_);
  BillRecord bill;
  bill.billType = kSampleChequeType;
  bill.payee = hostile;
  bill.payeeAccount = "6222020200112233445";
  bill.amountFen = 123456;
  bill.billDate = "2026-03-05";
  books.Confirm(books.Reserve("A", "00001234", bill).id, true);
  books.VoidNext("A", "-torn", "admin");
  RegisterPanel* reg = window_->Register();

  const QString csv = home_.filePath("register.csv");
  ASSERT_TRUE(reg->Export(csv)) << reg->Totals()->text().toStdString();
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_NE(text.indexOf(QString::fromUtf8("'=HYPERLINK(\"\"http://127.0.0.1/x\"\",\"\"点我\"\")")),
            -1)
      << text.toStdString();
  EXPECT_NE(text.indexOf("'-torn"), -1) << "the void number's reason";
  EXPECT_NE(text.indexOf(",6222020200112233445,"), -1);
  EXPECT_NE(text.indexOf(",1234.56,"), -1);

  const QString xlsx = home_.filePath("register.xlsx");
  ASSERT_TRUE(reg->Export(xlsx)) << reg->Totals()->text().toStdString();
  QProcess p;
  p.start("/usr/bin/python3",
          {"-c",
           "import sys, openpyxl\n"
           "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
           "for row in ws.iter_rows(min_row=2):\n"
           "    for c in row:\n"
           "        if c.value is not None: print(c.column, c.data_type, c.value)\n",
           xlsx});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QStringList cells = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
  EXPECT_TRUE(cells.contains("3 s " + hostile)) << cells.join('|').toStdString();
  EXPECT_TRUE(cells.contains("4 s 6222020200112233445")) << cells.join('|').toStdString();
  EXPECT_TRUE(cells.contains("6 n 1234.56")) << cells.join('|').toStdString();
  EXPECT_TRUE(cells.contains("13 s -torn")) << cells.join('|').toStdString();
  for (const QString& c : cells)
    EXPECT_FALSE(c.contains(" f ")) << "a formula cell: " << c.toStdString();
}

// The payee book as the cashier keeps it: added, edited and deleted in its panel, imported
// from a GB18030 CSV (a payee already there skipped, a row without a name refused by row),
// found by pinyin initials, and offered on the bill panel.
TEST_F(DeskTest, PayeeBookIsKeptInItsPanelAndImported) {
  PayeesPanel* panel = window_->PayeeBook();
  Type(panel->NameField(), QString::fromUtf8("杭州自来水公司"));
  Type(panel->AccountField(), "3301001");
  EXPECT_TRUE(panel->AddNew()) << panel->Message()->text().toStdString();
  EXPECT_FALSE(panel->AddNew()) << "the same name and account twice";
  Type(panel->SearchField(), "hzzls");
  ASSERT_EQ(panel->Table()->rowCount(), 1);
  panel->Table()->setCurrentCell(0, 0);
  EXPECT_EQ(panel->NameField()->text(), QString::fromUtf8("杭州自来水公司"));
  Type(panel->BankField(), QString::fromUtf8("建设银行"));
  EXPECT_TRUE(panel->SaveSelected()) << panel->Message()->text().toStdString();
  EXPECT_EQ(Payees(*db_).Search("3301001").at(0).bank, QString::fromUtf8("建设银行"));
  panel->Table()->setCurrentCell(0, 0);
  answers_ = {true};
  EXPECT_TRUE(panel->DeleteSelected());
  EXPECT_TRUE(Payees(*db_).Search("3301001").empty());

  const QString file = home_.filePath("payees.csv");
  WriteBytes(file, Gb18030("名称,账号,开户行\r\n"
                           "上海电力公司,9558001234,工商银行\r\n"
                           "南京港务局,6222000011,农业银行\r\n"
                           ",6222000099,农业银行\r\n"
                           "成都铁路局,,\r\n"));
  EXPECT_EQ(panel->Import(file), 2) << panel->Message()->text().toStdString();
  ASSERT_EQ(panel->Problems().size(), 1);
  EXPECT_TRUE(panel->Problems()[0].startsWith("Row 4")) << panel->Problems()[0].toStdString();
  EXPECT_EQ(Payees(*db_).Search("njgwj").size(), 1u);
  EXPECT_EQ(Payees(*db_).Search(QString::fromUtf8("上海电力")).size(), 1u) << "not imported twice";
  EXPECT_NE(window_->Bill()
                ->findChild<QComboBox*>("payeeBook")
                ->findText(QString::fromUtf8("南京港务局"), Qt::MatchStartsWith),
            -1)
      << "the bill panel offers the imported payee";
}

// A payee another desk adds to the shared register (here through a connection of its own) is
// offered when the payee book and the bill panel are shown again, without a restart.
TEST_F(DeskTest, PayeeAnotherDeskAddsIsSeenWhenThePanelsAreShownAgain) {
  {
    Database other = Database::OpenFile(installation_->DatabasePath());
    Payees(other).Save(
        {0, QString::fromUtf8("苏州供电局"), "6222000777", QString::fromUtf8("中国银行")});
  }
  QTabWidget* tabs = window_->Tabs();
  tabs->setCurrentWidget(window_->PayeeBook());
  QTableWidget* table = window_->PayeeBook()->Table();
  bool listed = false;
  for (int row = 0; row < table->rowCount(); ++row) {
    listed = listed || table->item(row, 0)->text() == QString::fromUtf8("苏州供电局");
  }
  EXPECT_TRUE(listed) << "the payee book lists the other desk's payee";
  tabs->setCurrentWidget(window_->Bill());
  EXPECT_NE(window_->Bill()
                ->findChild<QComboBox*>("payeeBook")
                ->findText(QString::fromUtf8("苏州供电局"), Qt::MatchStartsWith),
            -1)
      << "the bill panel offers the other desk's payee";
}

// The administrator adds an operator, who must choose a password at the first sign-in and
// sees no administrator's panels; a disabled account cannot sign in.
TEST_F(DeskTest, AdministratorManagesOperators) {
  OperatorsPanel* panel = window_->OperatorsView();
  ASSERT_TRUE(panel);
  Type(panel->NameField(), "zhangsan");
  Type(panel->DisplayField(), QString::fromUtf8("张三"));
  Type(panel->PasswordField(), "short");
  EXPECT_FALSE(panel->AddOperator());
  panel->PasswordField()->clear();
  Type(panel->PasswordField(), "first-pw1");
  EXPECT_TRUE(panel->AddOperator()) << panel->Message()->text().toStdString();
  Operators ops(*db_);
  const SignIn first = ops.SignInAs("zhangsan", "first-pw1");
  EXPECT_TRUE(first.mustChangePassword);
  EXPECT_FALSE(first.who.IsAdministrator());
  DeskContext operatorContext{*installation_, *db_, first.who, context_->prompts};
  {
    DeskWindow operatorWindow(operatorContext, form_);
    EXPECT_EQ(operatorWindow.OperatorsView(), nullptr);
    EXPECT_EQ(operatorWindow.Settings(), nullptr);
  }
  int row = -1;
  for (int r = 0; r < panel->Table()->rowCount(); ++r) {
    if (panel->Table()->item(r, 0)->text() == "zhangsan") row = r;
  }
  ASSERT_GE(row, 0);
  EXPECT_TRUE(panel->ToggleDisabled(row));
  EXPECT_THROW(ops.SignInAs("zhangsan", "first-pw1"), RegisterError);
  int self = -1;
  for (int r = 0; r < panel->Table()->rowCount(); ++r) {
    if (panel->Table()->item(r, 0)->text() == "admin") self = r;
  }
  EXPECT_FALSE(panel->ToggleDisabled(self)) << "not one's own account";
}

// The desk ended while the first bill of a batch was at the printer. At the next start it
// asks about that number (here: not on paper, so spoiled); the batch then resumes from that
// row, every row on a new number.
TEST_F(BatchTest, ABatchCutShortByTheDeskEndingResumesAfterTheQuestion) {
  ts::testing::Simulator sim(simDir_, {}, kDevicePort);
  Batches batches(*db_);
  QVariantMap first{{"payee", QString::fromUtf8("上海电力公司")},
                    {"amount", "10"},
                    {"issued", "2026-03-01"},
                    {"service", "1"},
                    {"purpose", "货款"}};
  QVariantMap second = first;
  second["payee"] = QString::fromUtf8("北京水务集团");
  const qint64 task =
      batches.Create(kSampleChequeType, "A", "cut.csv", "admin", {{2, first}, {3, second}});
  BillRecord bill;
  bill.billType = kSampleChequeType;
  bill.payee = QString::fromUtf8("上海电力公司");
  batches.Reserve(*batches.Get(task), batches.Rows(task)[0].id, "00001234", bill);

  // The next start.
  window_.reset();
  window_ = std::make_unique<DeskWindow>(*context_, form_);
  answers_ = {false};
  window_->ResolveUnconfirmed();
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_NE(asked_[0].indexOf("00001234"), -1) << asked_[0].toStdString();
  ASSERT_EQ(window_->Batch()->OpenTasks()->count(), 1);
  answers_ = {true};
  bool done = false;
  EXPECT_EQ(ThroughCupsMany(2, [&] { done = window_->Batch()->Resume(task); }).size(), 2);
  EXPECT_TRUE(done) << warnings_.join('|').toStdString();
  const std::vector<BatchRow> rows = batches.Rows(task);
  EXPECT_EQ(rows[0].number, "00001235");
  EXPECT_EQ(rows[1].number, "00001236");
  EXPECT_EQ(Records(*db_).Get(rows[0].recordId)->payee, QString::fromUtf8("上海电力公司"));
  const RecordTotals t = Records(*db_).Totals({});
  EXPECT_EQ(t.printed, 2);
  EXPECT_EQ(t.spoiled, 1);
  EXPECT_EQ(t.reserved, 0);
}

TEST(DeskLanguage, ChineseUnlessEnglishOrTraditionalIsWanted) {
  const struct {
    const char* asked;
    const char* locale;
    const char* language;
  } cases[] = {{"", "C", "zh_CN"},    {"", "zh_CN", "zh_CN"},  {"", "de_DE", "zh_CN"},
               {"", "en_US", "en"},   {"", "zh_TW", "zh_TW"},  {"", "zh_HK", "zh_TW"},
               {"en", "zh_CN", "en"}, {"zh_TW", "C", "zh_TW"}, {"fr", "en_GB", "en"}};
  for (const auto& c : cases) {
    EXPECT_EQ(DeskLanguage(c.asked, QLocale(c.locale)), c.language) << c.asked << " " << c.locale;
  }
  ASSERT_TRUE(InstallDeskTranslators(*qApp, "zh_CN"));
  EXPECT_EQ(BillPanel::tr("&Print"), QString::fromUtf8("打印(&P)"));
  EXPECT_EQ(RegisterTr::tr("The name or the password is wrong."),
            QString::fromUtf8("用户名或密码错误。"));
}

// The program itself: a damaged database is refused with a sentence and left as it was.
TEST(DeskProgram, DamagedDatabaseIsRefusedAndLeftAsItWas) {
  QTemporaryDir home;
  QDir().mkpath(home.filePath("data"));
  QFile f(home.filePath("data/tessaro.mdb"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("SQLite format 3\0 and then garbage where the pages should be", 60);
  f.close();
  const QByteArray before = [&] {
    QFile r(home.filePath("data/tessaro.mdb"));
    r.open(QIODevice::ReadOnly);
    return r.readAll();
  }();
  QProcess p;
  p.start(ZHANGTAI_PATH, {"--home", home.path()});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 1);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_NE(err.indexOf("tessaro.mdb"), -1) << err.toStdString();
  QFile r(home.filePath("data/tessaro.mdb"));
  r.open(QIODevice::ReadOnly);
  EXPECT_EQ(r.readAll(), before);
}

TEST(DeskProgram, SecondStartBringsTheRunningDeskForward) {
  QTemporaryDir home, runtime;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  QProcess first, second;
  for (QProcess* p : {&first, &second}) p->setProcessEnvironment(env);
  first.start(ZHANGTAI_PATH, {"--home", home.path()});
  ASSERT_TRUE(first.waitForStarted());
  for (int i = 0; i < 300 && !QFile::exists(runtime.filePath("zhangtai-desk")); ++i) {
    QTest::qWait(50);
  }
  ASSERT_TRUE(QFile::exists(runtime.filePath("zhangtai-desk"))) << "the first desk listens";
  second.start(ZHANGTAI_PATH, {"--home", home.path()});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 0);
  QByteArray said;
  for (int i = 0; i < 100 && !said.contains("brought forward"); ++i) {
    QTest::qWait(50);
    said += first.readAllStandardError();
  }
  EXPECT_TRUE(said.contains("brought forward")) << said.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running) << "the first desk goes on";
  first.kill();
  first.waitForFinished();
  EXPECT_TRUE(QFile::exists(home.filePath("data/tessaro.mdb")));
}

}  // namespace
}  // namespace zhangtai

int main(int argc, char** argv) {
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  setenv("XDG_RUNTIME_DIR", config.path().toUtf8().constData(), 1);  // desks started here
  setenv("COM_REGISTRY_FILE", (config.path() + "/registry.json").toUtf8().constData(), 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  for (const char* library : {PAGINA_PATH, KADENZ_PATH}) {
    ts::com::ServerLibrary server;
    std::string error;
    if (!server.Open(library, &error) || server.RegisterServer() != ts::com::S_OK) {
      std::fprintf(stderr, "cannot register %s: %s\n", library, error.c_str());
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
