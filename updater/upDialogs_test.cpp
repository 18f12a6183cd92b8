/*
 * Tests UpgradeDialogs against an EngineLink made of lambdas that count aborts and record
 * credentials. Each modal dialog is answered by a WhenShown. A WhenShown polls the active modal
 * widget every 10 ms from the event loop the dialog itself runs, so it must exist before the call
 * that opens the dialog. FakeBillApplication starts a child process named TessaroProj.exe, so the
 * upgrade question's effect on a running program can be seen. The finishing-step tests build an
 * installation in a temporary folder; the fixed date from MakeUi fixes the backup file name they
 * expect.
 */
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <sys/wait.h>

#include "tests/end_with_test.h"
#include "updater/upBackup.h"
#include "updater/upDialogs.h"
#include "updater/testing/finish_support.h"
#include "updater/upMessages.h"

// Font configuration keeps its caches for the life of the process; they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace ts::updater {
namespace {

using namespace ts::updater::testing;
using L = TupUpgraderLanguage;

// Creates the single QApplication on the first call and never deletes it. argc and argv are static
// because QApplication needs them to stay valid for its whole lifetime.
QApplication& App() {
  static int argc = 1;
  static char name[] = "upDialogs_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Acts on the next modal window of type T as soon as it is shown (polling the event loop).
template <class T>
class WhenShown {
 public:
  // The timer starts at once and only fires while an event loop runs, such as the modal loop of
  // the dialog being waited for. It stops at the first match, so one object acts on one window
  // only.
  explicit WhenShown(std::function<void(T*)> act) : act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // qobject_cast yields null when no modal widget is active or it has another type, so other
      // windows are passed over and polling goes on.
      if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
        timer_.stop();
        fired_ = true;
        act_(w);
      }
    });
    timer_.start(10);
  }
  bool fired() const { return fired_; }

 private:
  std::function<void(T*)> act_;
  QTimer timer_;
  // Set before act_ runs, so fired() is already true by the time act_ clicks or closes the window.
  bool fired_ = false;
};

// Answers the next message box with `button`, recording its texts.
struct BoxSeen {
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};
// The WhenShown is kept on the heap and its address stays fixed while its timer's slot uses
// `this`. The caller must keep the pointer, and `seen`, alive until the box has been answered.
std::unique_ptr<WhenShown<QMessageBox>> Answer(BoxSeen& seen, QMessageBox::StandardButton button) {
  return std::make_unique<WhenShown<QMessageBox>>([&seen, button](QMessageBox* box) {
    // The texts are copied before the click, because clicking ends the box's modal loop.
    seen = {box->text(), box->windowTitle(), box->icon()};
    box->button(button)->click();
  });
}

// A running process whose executable is called TessaroProj.exe.
class FakeBillApplication {
 public:
  explicit FakeBillApplication(const std::string& folder) {
    // Copies sleep under this name, so the child's executable is TessaroProj.exe; accepting the
    // upgrade is expected to end it.
    fs::copy_file("/bin/sleep", folder + "TessaroProj.exe", fs::copy_options::overwrite_existing);
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ts::testing::EndWithTest(test);
      std::string exe = folder + "TessaroProj.exe";
      ::execl(exe.c_str(), "TessaroProj.exe", "30", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Gives the child time to exec, so that the process carries its new name before the test looks
    // at it.
    QTest::qWait(100);
  }
  ~FakeBillApplication() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // With WNOHANG, waitpid returns 0 while the child still runs. After the child has ended and been
  // reaped, the call returns nonzero, so Running stays false.
  bool Running() { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_;
};

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // Each test starts in Simplified Chinese with this title; tests needing another language
    // change it afterwards.
    SetMessageLanguage(L::wlChineseSimplified);
    SetApplicationTitle(Utf8ToAnsi("Lumo票据软件升级程序"));
    // Only the callbacks these tests reach are set; aborts_, user_ and password_ record what the
    // dialogs do through them.
    engine_.AbortUpgrade = [this] { ++aborts_; };
    engine_.Url = [] { return Utf8ToAnsi("http://host/root/data/保密.dat"); };
    engine_.HttpUsername = [] { return Utf8ToAnsi("张三"); };
    engine_.SetCredentials = [this](const AnsiString& u, const AnsiString& p) {
      user_ = AnsiToUtf8(u);
      password_ = AnsiToUtf8(p);
    };
  }
  // Deletes objects queued with deleteLater now, so windows closed in one test are gone before the
  // next test starts.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // The date callback returns 12 December 2026 (tm_year counts from 1900, tm_mon from 0), which
  // gives the name MarbrookUpdate_2026-12-12.bak expected below.
  std::unique_ptr<UpgradeDialogs> MakeUi(const std::string& program = {}) {
    return std::make_unique<UpgradeDialogs>(engine_, FinishContext{program, nullptr, [] {
                                                                     std::tm d{};
                                                                     d.tm_year = 126;
                                                                     d.tm_mon = 11;
                                                                     d.tm_mday = 12;
                                                                     return d;
                                                                   }});
  }

  EngineLink engine_;
  int aborts_ = 0;
  std::string user_, password_;
};

// A new bill process is started for each case: Later must leave it running, and Yes must end it.
// With an empty message, the expected label drops the message and its blank lines.
TEST_F(Dialogs, UpgradeQuestionShowsTheChineseTextsAndKillsTheBillApplicationOnYes) {
  TempFolder dir;
  auto ui = MakeUi();
  struct Case {
    const char* message;
    bool accept;
    const char* label;
  } cases[] = {
      {"修复了打印偏移", false,
       "Lumo票据软件升级程序已经有新版本推出，\n\n修复了打印偏移\n\n您要升级到新版本吗？"},
      {"", true, "Lumo票据软件升级程序已经有新版本推出，\n\n您要升级到新版本吗？"},
  };
  for (const auto& c : cases) {
    FakeBillApplication bill(dir.path());
    ASSERT_TRUE(bill.Running());
    TupUpgraderUpgradeMessageForm* seen = nullptr;
    WhenShown<TupUpgraderUpgradeMessageForm> click([&](TupUpgraderUpgradeMessageForm* form) {
      seen = form;
      EXPECT_EQ(form->Label1->text().toStdString(), c.label);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("软件升级精灵"));
      EXPECT_EQ(form->YesBtn->text(), QStringLiteral("开始升级"));
      EXPECT_EQ(form->LaterBtn->text(), QStringLiteral("以后再说"));
      EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
      // The height follows the label: 5 pixels above it and 55 for the buttons, with the bottom
      // panel reaching the last row.
      EXPECT_EQ(form->height(), 5 + form->Label1->height() + 55);
      EXPECT_EQ(form->BottomPanel->geometry().bottom(), form->height() - 1);
      (c.accept ? form->YesBtn : form->LaterBtn)->click();
    });
    // AskUpgrade blocks in the form's modal loop until the WhenShown above clicks a button; its
    // result must match that button.
    EXPECT_EQ(ui->AskUpgrade(Utf8ToAnsi(c.message)), c.accept);
    EXPECT_TRUE(click.fired());
    // Leaves time for the kill to take effect before the child is probed.
    QTest::qWait(200);
    EXPECT_EQ(bill.Running(), !c.accept) << c.message;
  }
}

// Covers both ways to leave the wizard: the Cancel button and closing the window.
TEST_F(Dialogs, WizardAsksBeforeClosingAndAbortsOnlyOnYes) {
  auto ui = MakeUi();
  TupUpgraderWizardForm* wizard = ui->ShowWizard();
  EXPECT_EQ(wizard->windowTitle(), QStringLiteral("软件升级精灵"));
  EXPECT_EQ(wizard->WizardTitle->text(), QStringLiteral("文档下载中"));
  EXPECT_EQ(wizard->LCurrentFile->title(), QStringLiteral(" 当前的文档 "));
  EXPECT_EQ(wizard->LAllFiles->title(), QStringLiteral(" 全部的文档 "));
  EXPECT_EQ(wizard->EstimatedTimeLeftLab->text(), QStringLiteral("准备中"));
  EXPECT_EQ(wizard->FinishBtn->text(), QStringLiteral("[&N]下一个>"));
  EXPECT_EQ(wizard->CancelBtn->text(), QStringLiteral("[&C]取消"));
  EXPECT_EQ(wizard->AboutLabel->text(), QStringLiteral(" Upgrader "));
  EXPECT_FALSE(wizard->FinishBtn->isEnabled());
  EXPECT_EQ(wizard->size(), QSize(463, 281));

  BoxSeen seen;
  {
    // The scope ends the No-answerer before the Yes one exists, so two timers never compete for
    // the same box.
    auto no = Answer(seen, QMessageBox::No);
    wizard->CancelBtn->click();
    // Keeps the event loop running for up to 3 s until the question has been answered.
    QTRY_VERIFY_WITH_TIMEOUT(no->fired(), 3000);
  }
  EXPECT_EQ(seen.text, QStringLiteral("升级操作尚未完成，\n您确定要放弃升级吗？"));
  EXPECT_EQ(seen.title, QStringLiteral("Lumo票据软件升级程序"));
  EXPECT_EQ(seen.icon, QMessageBox::Question);
  EXPECT_EQ(ui->Wizard(), wizard);
  EXPECT_EQ(aborts_, 0);

  auto yes = Answer(seen, QMessageBox::Yes);
  // Closing the window asks the same question; answering Yes aborts once and lets the wizard go.
  wizard->close();
  EXPECT_TRUE(yes->fired());
  EXPECT_EQ(ui->Wizard(), nullptr);
  EXPECT_EQ(aborts_, 1);

  // The engine frees the wizard without a question.
  ui->ShowWizard();
  ui->CloseWindows();
  EXPECT_EQ(ui->Wizard(), nullptr);
  EXPECT_EQ(aborts_, 1);
}

TEST_F(Dialogs, PasswordDialogFillsTheEnginesCredentialsOnOkOnly) {
  auto ui = MakeUi();
  // Cancel comes first and must leave the recorded credentials empty. OK comes second and must
  // pass on the edited username and the typed password.
  for (bool ok : {false, true}) {
    WhenShown<TupUpgraderPasswordForm> fill([&](TupUpgraderPasswordForm* form) {
      EXPECT_EQ(
          form->Label1->text(),
          QStringLiteral("远端的文档\"保密.dat\"被密码保护，\n\n请输入您的帐号及密码[注册用户]"
                         "来继续进行升级操作。"));
      EXPECT_EQ(form->windowTitle(), QStringLiteral("请输入密码"));
      EXPECT_EQ(form->UsernameEdit->text(), QStringLiteral("张三"));
      EXPECT_EQ(form->PasswordEdit->echoMode(), QLineEdit::Password);
      form->UsernameEdit->setText(QStringLiteral("李四"));
      // keyClicks types through key events, including a quote character, so the edit's own input
      // handling is tested.
      QTest::keyClicks(form->PasswordEdit, QStringLiteral("s3cret'"));
      (ok ? form->OKBtn : form->CancelBtn)->click();
    });
    EXPECT_EQ(ui->AskPassword(), ok);
    EXPECT_TRUE(fill.fired());
    EXPECT_EQ(user_, ok ? "李四" : "");
    EXPECT_EQ(password_, ok ? "s3cret'" : "");
  }
}

// The expected caption is the English text that the dialogs take from message 0.
TEST_F(Dialogs, ErrorBoxUsesMessageZeroAsCaption) {
  auto ui = MakeUi();
  SetMessageLanguage(L::wlEnglish);
  BoxSeen seen;
  auto ok = Answer(seen, QMessageBox::Ok);
  ui->ShowError(ui->LoadMessage(25));
  EXPECT_TRUE(ok->fired());
  EXPECT_EQ(seen.title, QStringLiteral("Application update wizard"));
  EXPECT_EQ(
      seen.text,
      QStringLiteral("File which contains upgrade information was not found on developer's site."));
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

// Qt's own button texts come in the language of the message table (Qt's translations), so a
// Chinese box carries no English buttons; English brings Qt's own texts back.
TEST_F(Dialogs, BoxButtonsSpeakTheLanguageOfTheMessages) {
  auto ui = MakeUi();
  struct Row {
    L language;
    const char *yes, *no, *ok;
  };
  for (const Row& row : {Row{L::wlChineseSimplified, "是(&Y)", "否(&N)", "确定"},
                         Row{L::wlEnglish, "&Yes", "&No", "OK"}}) {
    // Tags failures with the language being checked.
    SCOPED_TRACE(static_cast<int>(row.language));
    ui->SetLanguage(row.language);
    QString yes, no, ok;
    WhenShown<QMessageBox> question([&](QMessageBox* box) {
      yes = box->button(QMessageBox::Yes)->text();
      no = box->button(QMessageBox::No)->text();
      box->button(QMessageBox::No)->click();
    });
    // The No button is clicked, so AskWarningYesNo must return false.
    EXPECT_FALSE(ui->AskWarningYesNo(ui->LoadMessage(28), ui->LoadMessage(21)));
    WhenShown<QMessageBox> error([&](QMessageBox* box) {
      ok = box->button(QMessageBox::Ok)->text();
      box->button(QMessageBox::Ok)->click();
    });
    // The first WhenShown has already stopped, so only the second one answers this box.
    ui->ShowError(ui->LoadMessage(25));
    EXPECT_EQ(yes.toStdString(), row.yes);
    EXPECT_EQ(no.toStdString(), row.no);
    EXPECT_EQ(ok.toStdString(), row.ok);
  }
}

// BackupAndInstall is called on the wizard directly. It must write the dated backup archive and
// put the new program over the one made by MakeInstallation.
TEST_F(Dialogs, FinishingStepInstallsAndShowsTheCompletionPage) {
  TempFolder dir;
  const std::string p = dir.path();
  MakeInstallation(p);
  auto ui = MakeUi(p);
  TupUpgraderWizardForm* wizard = ui->ShowWizard();
  ASSERT_TRUE(wizard->BackupAndInstall());
  EXPECT_EQ(wizard->FileURL->text(), QStringLiteral("软件正在更新，请不要退出该程序！"));
  EXPECT_FALSE(wizard->CancelBtn->isEnabled());
  EXPECT_EQ(wizard->ProgressCurrentFile->value(), 5000);
  EXPECT_TRUE(fs::exists(p + "MarbrookUpdate/MarbrookUpdate_2026-12-12.bak"));
  EXPECT_EQ(ReadFile(p + "TessaroProj.exe"), "new program");

  wizard->ShowCompletion();
  EXPECT_EQ(wizard->WizardTitle->text(), QStringLiteral("升级完成！"));
  EXPECT_EQ(wizard->AfterNote->text(),
            QStringLiteral("Lumo票据软件升级程序 已经升级完成，\n\n请按[确定]键重新启动程序"));
  EXPECT_TRUE(wizard->LCurrentFile->isHidden());
  EXPECT_TRUE(wizard->LAllFiles->isHidden());
  EXPECT_TRUE(wizard->FinishBtn->isEnabled());
  EXPECT_EQ(wizard->FinishBtn->text(), QStringLiteral("[&O]确定"));
  wizard->FinishBtn->click();
  // Pressing the final OK calls AbortUpgrade exactly once.
  EXPECT_EQ(aborts_, 1);
}

// A failed installation is told in the user's language, with what failed and where the backup
// archive lies.
TEST_F(Dialogs, AFailedInstallationIsToldInTheUsersLanguage) {
  TempFolder dir;
  const std::string p = dir.path();
  MakeInstallation(p);
  fs::create_directories(p + "help/readme.txt");  // a folder where a release file must go
  SetMessageLanguage(L::wlEnglish);
  auto ui = MakeUi(p);
  BoxSeen seen;
  auto ok = Answer(seen, QMessageBox::Ok);
  // Installation fails because of the blocking folder; the error box is answered with OK.
  EXPECT_FALSE(ui->ShowWizard()->BackupAndInstall());
  EXPECT_TRUE(ok->fired());
  EXPECT_TRUE(seen.text.startsWith("The upgrade could not be completed: "))
      << seen.text.toStdString();
  EXPECT_TRUE(seen.text.contains("The previous program and data have been restored."));
  EXPECT_TRUE(seen.text.endsWith(QString::fromStdString(
      "The backup file is kept at: " + p + "MarbrookUpdate/MarbrookUpdate_2026-12-12.bak")))
      << seen.text.toStdString();
  // This box's title is the English notice caption, not the application title.
  EXPECT_EQ(seen.title, "Notice");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

// One case breaks the backup and the other breaks the installation. In both, the tree outside the
// two named folders must be the same before and after.
TEST_F(Dialogs, FinishingStepFailuresAreToldAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
    const char* told;
  } cases[] = {
      {"backup without sysconfig.ini",
       [](const std::string& p) { fs::remove(p + "sysconfig.ini"); }, "备份失败，请重新升级！"},
      {"install into an occupied path",
       [](const std::string& p) { fs::create_directories(p + "help/readme.txt"); },
       "MarbrookUpdate_2026-12-12.bak"},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const std::string p = dir.path();
    MakeInstallation(p);
    c.damage(p);
    // Snapshot leaves out these two folders, so only the rest of the installation has to stay
    // unchanged.
    auto before = Snapshot(p, {"MarbrookUpdate", "UpdateTempFile"});
    auto ui = MakeUi(p);
    TupUpgraderWizardForm* wizard = ui->ShowWizard();
    BoxSeen seen;
    auto ok = Answer(seen, QMessageBox::Ok);
    EXPECT_FALSE(wizard->BackupAndInstall()) << c.what;
    EXPECT_TRUE(ok->fired()) << c.what;
    // The first case expects the backup-failure text; the second only expects the backup file's
    // name to appear.
    EXPECT_TRUE(seen.text.contains(QString::fromUtf8(c.told))) << seen.text.toStdString();
    EXPECT_EQ(seen.title, QStringLiteral("提示"));
    EXPECT_EQ(Snapshot(p, {"MarbrookUpdate", "UpdateTempFile"}), before) << c.what;
  }
}

// The restore of an installation cut short runs when the windows are made; one that cannot be
// finished (here a folder stands where the kept file must go back) is reported and its journal
// stays for the next start.
TEST_F(Dialogs, AnUnfinishedRestoreIsReportedAndKeptForTheNextStart) {
  TempFolder dir;
  const std::string p = dir.path();
  // The journal names the archive and one entry to restore, whose kept copy lies in the rollback
  // folder.
  WriteFile(p + kJournalFile, "archive MarbrookUpdate_2026-12-12.bak\nR data/tessaro.mdb\n");
  WriteFile(p + kRollbackFolder + "data/tessaro.mdb", "previous database");
  WriteFile(p + "data/tessaro.mdb/occupied", "");
  // Making the dialogs runs the restore; a non-empty text means it could not finish, and the
  // journal remains.
  EXPECT_NE(MakeUi(p)->UnfinishedRestore(), "");
  EXPECT_TRUE(fs::exists(p + kJournalFile));

  // Told in the user's language, here Traditional Chinese.
  SetMessageLanguage(L::wlChineseTraditional);
  BoxSeen seen;
  auto ok = Answer(seen, QMessageBox::Ok);
  auto ui = MakeUi(p);
  EXPECT_TRUE(ui->ShowUnfinishedRestore(ui->UnfinishedRestore()));
  EXPECT_TRUE(ok->fired());
  EXPECT_TRUE(seen.text.startsWith(QStringLiteral("上次升級中斷，原有程式的恢復未能完成：")))
      << seen.text.toStdString();
  EXPECT_EQ(seen.title, QStringLiteral("提示"));

  // With the blocking folder gone, the next UI finishes the restore: the database returns and the
  // journal is removed.
  fs::remove_all(p + "data/tessaro.mdb");
  EXPECT_EQ(MakeUi(p)->UnfinishedRestore(), "");
  EXPECT_EQ(ReadFile(p + "data/tessaro.mdb"), "previous database");
  EXPECT_FALSE(fs::exists(p + kJournalFile));
}

}  // namespace
}  // namespace ts::updater
