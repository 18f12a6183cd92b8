// The updater program: its start-up (single instance, titles) and its main window
// TAutoUpdateForm, which carries the upgrade engine with this system's settings and reacts to
// its events (most outcomes start the bill application and close the window).
// Threading: user-interface thread only.
#pragma once

#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "updater/upNames.h"
#include "updater/upPolicy.h"
#include "updater/upRunLog.h"
#include "updater/upSeams.h"
#include "updater/upUpgrader.h"

namespace ts::updater {

// Fixed texts and names of the program (UTF-8).
inline constexpr const char* kMutexName = "OnlyOneTessaroAutoUpdate";
inline constexpr const char* kTitleDuringCheck = "Lumo打印自动升级工具";
inline constexpr const char* kTitle = "Lumo票据软件升级程序";
inline constexpr const char* kMutexFailedText = "创建互斥对象失败!";
inline constexpr const char* kAlreadyRunningText = "Lumo打印软件升级程序已经运行，不能多次执行!";
inline constexpr const char* kNoticeCaption = "提示";
// Told when the restore of an installation cut short earlier cannot be finished (the reason
// goes between the two parts).
inline constexpr const char* kUnfinishedRestoreText = "上次升级中断，原有程序的恢复未能完成：";
inline constexpr const char* kUnfinishedRestoreAdvice =
    "\r\r请先不要使用票据软件；关闭其他程序后重新运行升级程序，将再次尝试恢复。";

// Told on stderr when another updater works on the same installation folder (the holder's
// user and process follow).
inline constexpr const char* kInstallationBusyText =
    "another updater is already working on this installation folder";

// The program's settings: the administrator's policy (upPolicy.h) over the defaults built in,
// with the environment where the policy allows it, and what the program itself decides.
struct UpdaterSettings {
  std::string programFolder;  // with a trailing '/'
  // The policy in force: info address, release keys (the first one and further ones, all
  // trusted), mirror base, proxy and its user name and password (UPDATER_PROXY_USER and
  // UPDATER_PROXY_PASSWORD, the user's own, replace the two), updates on/off/locked; its
  // sources and problems for the log.
  UpdaterPolicy policy;
  // Where release files are read from instead of their addresses (an offline bundle's folder
  // as a "file://" address); empty: their addresses.
  std::string releaseFileBase;
  // Whether each run is recorded (upRunLog.h) in the system log or the installation's log.
  bool logRuns = false;
  // The built-in defaults, the policy and (where allowed) the environment, for the real
  // program folder.
  static UpdaterSettings Load(const std::string& builtInUrl, const std::string& builtInKey,
                              bool builtInAllowsEnvironment);
};

// Whether `folder` (trailing '/') is an installation of the bill application: it holds
// "TessaroProj.exe". The updater works on nothing else.
bool IsInstallationFolder(const std::string& folder);

// One updater per installation folder, whoever runs it: an exclusive lock on "updater.lock"
// in the folder, held for the life of the object. The file records the holder (process and
// user) for the message of the next one. A user who cannot create the file (the folder is not
// theirs to write) runs without it: such a run cannot change the installation either.
class InstallationLock {
 public:
  enum class State { Held, Busy, Unavailable };
  explicit InstallationLock(const std::string& programFolder);
  ~InstallationLock();
  InstallationLock(const InstallationLock&) = delete;
  InstallationLock& operator=(const InstallationLock&) = delete;
  State state() const { return state_; }
  // Busy: who holds it ("user (pid N)" as the holder wrote it, or empty). Unavailable: why.
  const std::string& Detail() const { return detail_; }

 private:
  State state_ = State::Unavailable;
  int fd_ = -1;
  std::string detail_;
};
inline constexpr const char* kInstallationLockFile = "updater.lock";

using UiFactory = std::function<std::unique_ptr<IUpgradeUi>(TupUpgrader&)>;
// Shows a message box with an OK button and no icon (texts in UTF-8).
using MessageBoxFn = std::function<void(const std::string& text, const std::string& caption)>;

class TAutoUpdateForm : public QWidget {
 public:
  TAutoUpdateForm(const UpdaterSettings& settings, const UiFactory& makeUi);
  ~TAutoUpdateForm() override;

  // Starts the bill application through the shell and closes this window.
  void StartMarbrook();

  TupUpgrader& Upgrader1() { return *upgrader_; }
  QLabel* Label1() const { return label1_; }
  // The shell edge used to start programs (tests observe it); defaults to the real shell.
  std::function<bool(const std::string& target)>& ShellOpen() { return upgrader_->ShellOpen; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormShow();
  void BindEvents();
  // Ends the program once no box is open any more.
  void EndWhenIdle();
  static constexpr int kEndPollMs = 50;

  // Records a line of this run when runs are logged.
  void Log(const std::string& line);
  // Binds an outcome: logs it, then starts the bill application.
  std::function<void()> StartAfter(const std::string& outcome);

  QLabel* label1_ = nullptr;
  UpdatesMode updates_ = UpdatesMode::On;
  std::unique_ptr<RunLog> log_;
  std::unique_ptr<TupUpgrader> upgrader_;
  std::unique_ptr<IUpgradeUi> ui_;
  bool shown_ = false;
};

// The program's start-up after the application object exists: the single-instance check (with
// its message boxes), then the main window and the message loop. Returns the exit code.
int RunUpdater(const UpdaterSettings& settings, const UiFactory& makeUi, const MessageBoxFn& box);

}  // namespace ts::updater
