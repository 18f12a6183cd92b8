// The desk upgraded from 1.0 to 1.1 as a site does it: an installation folder made by the
// desk itself (zhangtai --make-installation), used (an operator, payees, a cheque book and
// its records), release 1.1 published with upgrade-publish on nginx (the desk re-stamped as
// 1.1.0.0 and a database of that release whose payee table gained a column), the folder's
// real updater clicked through on Xvfb; then the desk 1.1 starts on the migrated database and
// every record, payee, operator and cheque number is there.
#include <dirent.h>

#include <QCoreApplication>

#include "register/cheque_books.h"
#include "register/database.h"
#include "register/operators.h"
#include "register/payees.h"
#include "register/records.h"
#include "register/schema.h"
#include "tests/updaterfinish/as_a_user.h"

namespace zhangtai {
namespace {

using ts::updater::e2e::Shell;
using ts::updater::e2e::UpdaterOnX;
using ts::updater::e2e::WaitFor;
namespace fs = std::filesystem;

// The pid of the process running `program` (its /proc/PID/exe), or 0.
pid_t ProcessOf(const std::string& program) {
  pid_t found = 0;
  DIR* proc = opendir("/proc");
  while (dirent* e = proc ? readdir(proc) : nullptr) {
    const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
    if (pid <= 0) continue;
    std::error_code error;
    if (fs::read_symlink("/proc/" + std::string(e->d_name) + "/exe", error).string() == program) {
      found = pid;
    }
  }
  if (proc) closedir(proc);
  return found;
}

class DeskUpgrade : public UpdaterOnX {
 protected:
  void SetUp() override {
    UpdaterOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The fixture's stand-in program goes; the desk makes the folder around the updater.
    fs::remove(p_ + "TessaroProj.exe");
    fs::remove(p_ + "sysconfig.ini");
    ASSERT_EQ(
        std::system(
            ("'" + ZHANGTAI_PATH + "' --make-installation '" + p_ + "' >/dev/null 2>&1").c_str()),
        0);
  }

  void TearDown() override {
    if (const pid_t desk = ProcessOf(fs::weakly_canonical(p_ + "TessaroProj.exe").string())) {
      ::kill(desk, SIGKILL);
      ::waitpid(desk, nullptr, 0);  // ours as the subreaper's child, else already gone
    }
    UpdaterOnX::TearDown();
  }

  const std::string ZHANGTAI_PATH = ZHANGTAI_PROGRAM;
};

TEST_F(DeskUpgrade, ReleaseOneOneKeepsEverythingTheDeskRecorded) {
  // Release 1.0 in use.
  {
    Database db = Database::OpenFile(QString::fromStdString(p_ + "data/tessaro.mdb"));
    Operators ops(db, 1000);
    ops.SetPassword(kAdministrator, "admin-pw1");
    ops.Add({"lisi", QString::fromUtf8("李四"), kPermissionOperator, false}, "lisi-pw1");
    Payees(db).Save(
        {0, QString::fromUtf8("上海电力公司"), "9558001234", QString::fromUtf8("工商银行")});
    Payees(db).Save({0, QString::fromUtf8("北京水务"), "6222000011", QString()});
    ChequeBooks books(db);
    books.Add({"A", kSampleChequeType, "1234567890", "00001234", 25, 0, true});
    BillRecord bill;
    bill.billType = kSampleChequeType;
    bill.payee = QString::fromUtf8("上海电力公司");
    bill.amountFen = 140950;
    bill.billDate = "2026-03-01";
    bill.operatorName = "lisi";
    books.Confirm(books.Reserve("A", "00001234", bill).id, true);
    books.Confirm(books.Reserve("A", "00001235", bill).id, false, "torn");
    books.VoidNext("A", "lost", "admin");
  }
  // Release 1.1: the desk stamped 1.1.0.0, an empty database of the release with a column
  // added to the payee table, signed and served by nginx.
  const std::string r = nginx_.Root() + "/release/";
  fs::create_directories(r + "data");
  fs::copy_file(ZHANGTAI_PATH, r + "TessaroProj.exe");
  const std::string blob = work_.path() + "version.bin";
  ASSERT_EQ(std::system((std::string(VERSION_BLOB_PROGRAM) + " 1.1.0.0 '" + blob +
                         "' && objcopy --update-section .vs_version_info='" + blob + "' '" + r +
                         "TessaroProj.exe'")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("'" + ZHANGTAI_PATH + "' --create-database '" + r +
                         "data/tessaro.mdb' >/dev/null 2>&1")
                            .c_str()),
            0);
  ts::updater::e2e::Sql(r + "data/tessaro.mdb",
                        "ALTER TABLE CompanyInf ADD COLUMN Email VARCHAR(100) DEFAULT '';");
  const std::string tool = ts::updater::e2e::ProgramDir() + "/upgrade-publish";
  const std::string key = work_.path() + "release.key";
  publicKey_ = Shell(tool + " keygen --key " + key).substr(0, 64);
  ASSERT_EQ(publicKey_.size(), 64u);
  ASSERT_EQ(std::system((tool + " --release " + r + " --version 1.1.0.0 --base-url " +
                         nginx_.Url("/release") + " --key " + key + " --message 新版本 --out " +
                         nginx_.Root() + " >/dev/null")
                            .c_str()),
            0);

  StartUpdater();
  ASSERT_TRUE(AcceptUpgrade()) << ts::updater::e2e::ReadFile(p_ + "stderr");
  ASSERT_TRUE(WaitFor(
      [&] {
        return StagedFiles().empty() && !fs::exists(p_ + "MarbrookUpdate/install.journal") &&
               Shell("cd '" + p_ + "' && ./updater --installed 2>/dev/null") == "1.1.0.0\n";
      },
      90000))
      << ts::updater::e2e::ReadFile(p_ + "stderr");
  ASSERT_TRUE(FinishByClicking()) << ts::updater::e2e::ReadFile(p_ + "stderr");
  // The updater started the desk 1.1, which opened the migrated database and waits at the
  // sign-in (listening for a second start).
  EXPECT_TRUE(WaitFor([&] { return fs::exists(runtime_.path() + "zhangtai-desk"); }, 30000))
      << "the desk 1.1 did not start";
  EXPECT_NE(ProcessOf(fs::weakly_canonical(p_ + "TessaroProj.exe").string()), 0);

  Database db = Database::OpenFile(QString::fromStdString(p_ + "data/tessaro.mdb"));
  EXPECT_EQ(Shell("sqlite3 '" + p_ +
                  "data/tessaro.mdb' \"SELECT COUNT(*) FROM pragma_table_info('CompanyInf') WHERE "
                  "name='Email'\""),
            "1\n")
      << "the release's new column";
  Operators ops(db, 1000);
  EXPECT_FALSE(ops.SignInAs("admin", "admin-pw1").mustChangePassword);
  EXPECT_TRUE(ops.SignInAs("lisi", "lisi-pw1").mustChangePassword);
  EXPECT_EQ(Payees(db).Search("shdl").size(), 1u);
  EXPECT_EQ(Payees(db).Search({}).size(), 2u);
  const std::optional<ChequeBook> book = ChequeBooks(db).Find("A");
  ASSERT_TRUE(book);
  EXPECT_EQ(book->NextNumber().value_or(""), "00001237");
  const RecordTotals t = Records(db).Totals({});
  EXPECT_EQ(t.printed, 1);
  EXPECT_EQ(t.spoiled, 1);
  EXPECT_EQ(t.voided, 1);
  EXPECT_EQ(t.printedAmountFen, 140950);
  EXPECT_NE(ts::updater::e2e::ReadFile(p_ + "Template/cheque.tpl").size(), 0u);
}

}  // namespace
}  // namespace zhangtai

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
