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

#include "updater/upNames.h"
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

// Where the program's settings come from: the defaults built in, overridden by the environment
// (UPDATER_INFO_URL, UPDATER_PUBLIC_KEY) for administrators and tests.
struct UpdaterSettings {
  std::string infoFileUrl;
  std::string releasePublicKey;
  std::string programFolder;  // with a trailing '/'
  // Where release files are fetched from instead of the server the info file names (the
  // folder on a mirror that holds the release's root folders); empty: as the info file says.
  // UPDATER_MIRROR_BASE.
  std::string mirrorBase;
  // The proxy as "host:port" (empty: the system's settings, http_proxy and no_proxy), and the
  // user name and password it asks for (empty: asked in a dialog when the proxy wants them).
  // UPDATER_PROXY_USER, UPDATER_PROXY_PASSWORD.
  std::string proxy;
  std::string proxyUsername, proxyPassword;
  // The built-in defaults with the environment's overrides and the real program folder.
  static UpdaterSettings FromEnvironment(const std::string& builtInUrl,
                                         const std::string& builtInKey);
};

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

  QLabel* label1_ = nullptr;
  std::unique_ptr<TupUpgrader> upgrader_;
  std::unique_ptr<IUpgradeUi> ui_;
  bool shown_ = false;
};

// The program's start-up after the application object exists: the single-instance check (with
// its message boxes), then the main window and the message loop. Returns the exit code.
int RunUpdater(const UpdaterSettings& settings, const UiFactory& makeUi, const MessageBoxFn& box);

}  // namespace ts::updater
