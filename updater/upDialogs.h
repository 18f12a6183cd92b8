// The windows of the upgrade: the upgrade question, the download wizard (which also carries the
// finishing step: backup, installation, migration, completion page) and the password dialog,
// plus the error and question boxes, all with the texts of the message table. UpgradeDialogs
// implements the engine's IUpgradeUi on them.
// Threading: user-interface thread only.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "updater/upFileSystem.h"
#include "updater/upSeams.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QFrame;

namespace ts::updater {

// What the dialogs use of the engine that shows them.
struct EngineLink {
  std::function<void()> AbortUpgrade;
  std::function<AnsiString()> Url;  // the transfer's address (password dialog)
  std::function<AnsiString()> HttpUsername;
  std::function<void(const AnsiString& user, const AnsiString& password)> SetCredentials;
  std::function<AnsiString()> ProxyUsername;
  std::function<void(const AnsiString& user, const AnsiString& password)> SetProxyCredentials;
  std::function<bool()> StayOnTop;  // the wizard option; true when unset
  std::function<QImage()> Picture;  // the wizard option Pic118x218; null: none
};

// Where and how the finishing step works.
struct FinishContext {
  std::string programFolder;         // with a trailing '/'
  FileSystem* fileSystem = nullptr;  // nullptr: the real one
  std::function<std::tm()> today;    // unset: the local date
};

// The kinds of boxes; shown with QMessageBox.
enum class BoxIcon { None, Error, Warning, Question };
// A box with OK (yesNo false) or Yes and No; returns true for OK or Yes. "\r" in the text is a
// line break.
bool ShowBox(QWidget* parent, const std::string& textUtf8, const std::string& captionUtf8,
             BoxIcon icon, bool yesNo);

// The upgrade question (modal, topmost).
class TupUpgraderUpgradeMessageForm : public QDialog {
  Q_OBJECT
 public:
  explicit TupUpgraderUpgradeMessageForm(QWidget* parent = nullptr);
  // Ends every process of the named executable (letter case ignored). Failures are ignored.
  static void KillProc(const std::string& name);
  // Fills the texts for the info file's message and sizes the window to them. Without
  // `mayDecline` the declining button is hidden and Escape or the close box do nothing.
  void Prepare(const std::string& messageUtf8, bool mayDecline = true);
  void reject() override;

  QLabel* Label1;
  QLabel* Icon;
  QFrame* BottomPanel;
  QPushButton* YesBtn;
  QPushButton* LaterBtn;

 private:
  void YesBtnClick();
  bool mayDecline_ = true;
};

// The password dialog (modal).
class TupUpgraderPasswordForm : public QDialog {
  Q_OBJECT
 public:
  TupUpgraderPasswordForm(EngineLink& engine, QWidget* parent = nullptr);
  // Fills the texts; for the proxy's credentials when `proxy` (OK then stores those).
  void Prepare(bool proxy = false);

  QLabel* Label1;
  QLabel* Image1;
  QFrame* BottomPanel;
  QLabel* UsernameLab;
  QLabel* PasswordLab;
  QLineEdit* UsernameEdit;
  QLineEdit* PasswordEdit;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 private:
  void OKBtnClick();
  EngineLink& engine_;
  bool proxy_ = false;
};

// The download wizard (not modal). Closing it by the close box, Alt+F4 or CancelBtn asks
// message 27 first; Yes closes it (it frees itself) and then aborts the upgrade.
class TupUpgraderWizardForm : public QDialog, public IUpgradeWizard {
  Q_OBJECT
 public:
  TupUpgraderWizardForm(EngineLink& engine, FinishContext finish, QWidget* parent = nullptr);
  void Prepare();
  // Closes the wizard without asking (the engine frees it).
  void CloseQuietly();

  // IUpgradeWizard
  void SetFileUrl(const AnsiString& url) override;
  void SetAllFilesText(const AnsiString& text) override;
  void SetFileSizeText(const AnsiString& text) override;
  void SetTransferRateText(const AnsiString& text) override;
  void SetTimeLeftText(const AnsiString& text) override;
  void SetCurrentFileProgress(int percent) override;
  void SetAllFilesProgress(int percent) override;
  void Focus() override;
  bool BackupAndInstall() override;
  void ShowCompletion() override;

  // The steps of the finishing step.
  bool BackupInstallation();
  bool InstallStagedFiles();
  // The archive name of the last backup ("MarbrookUpdate_yyyy-mm-dd.bak").
  const std::string& ArchiveName() const { return archiveName_; }

  QFrame* Panel1;
  QLabel* Image1;
  QLabel* WizardTitle;
  QLabel* AfterNote;
  QGroupBox* LCurrentFile;
  QLabel* LDownloadingFileFrom;
  QLineEdit* FileURL;
  QLabel* FileSizeLab;
  QLabel* TransferRateLab;
  QLabel* EstimatedTimeLeftLab;
  QProgressBar* ProgressCurrentFile;
  QGroupBox* LAllFiles;
  QLabel* AllDownloading;
  QProgressBar* ProgressAllFiles;
  QFrame* Bevel1;
  QLabel* AboutLabel;
  QLabel* AboutShadow;
  QPushButton* FinishBtn;
  QPushButton* CancelBtn;

 signals:
  void closedForGood();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowBusyPage();
  FileSystem& Fs();
  EngineLink& engine_;
  FinishContext finish_;
  std::unique_ptr<FileSystem> ownFs_;
  std::string archiveName_;
  bool quiet_ = false;
};

// The engine's windows and boxes on Qt Widgets.
class UpgradeDialogs : public IUpgradeUi {
 public:
  UpgradeDialogs(EngineLink engine, FinishContext finish);
  ~UpgradeDialogs() override;

  void SetLanguage(TupUpgraderLanguage language) override;
  AnsiString LoadMessage(int index) override;
  AnsiString FormatMessage(int index, std::span<const MessageArg> args) override;
  void ShowError(const AnsiString& text) override;
  bool AskWarningYesNo(const AnsiString& text, const AnsiString& caption) override;
  void ShowNote(const AnsiString& text, const AnsiString& caption) override;
  bool AskUpgrade(const AnsiString& message) override;
  bool AskPassword(TupUpgrader& engine) override;
  bool AskProxyPassword(TupUpgrader& engine) override;
  IUpgradeWizard* ShowWizard(TupUpgrader& engine) override;
  IUpgradeWizard* Wizard() override;
  void CloseWindows() override;
  std::string UnfinishedRestore() const override { return unfinishedRestore_; }
  bool ShowUnfinishedRestore(const std::string& why) override;
  void SetDeclineAllowed(bool allowed) override { mayDecline_ = allowed; }
  void ShowCannotWrite(const std::string& folder, int error) override;
  void ShowNoTrustedKey() override;
  void ShowNoRoom(const std::string& folder, uint64_t needed, uint64_t free) override;

  // The same without the engine object (the link already names it).
  bool AskPassword(bool proxy = false);
  TupUpgraderWizardForm* ShowWizard();
  TupUpgraderUpgradeMessageForm* UpgradeQuestion() { return question_; }
  TupUpgraderPasswordForm* PasswordDialog() { return password_; }

 private:
  EngineLink engine_;
  FinishContext finish_;
  QPointer<TupUpgraderUpgradeMessageForm> question_;
  QPointer<TupUpgraderPasswordForm> password_;
  QPointer<TupUpgraderWizardForm> wizard_;
  std::string unfinishedRestore_;
  bool mayDecline_ = true;
};

}  // namespace ts::updater
