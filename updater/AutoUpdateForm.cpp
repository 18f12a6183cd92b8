// The updater program's start-up and main window. See AutoUpdateForm.h.
#include "updater/AutoUpdateForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/cli.h"
#include "platform/shell/shell.h"

namespace ts::updater {

UpdaterSettings UpdaterSettings::Load(const std::string& builtInUrl, const std::string& builtInKey,
                                      bool builtInAllowsEnvironment) {
  UpdaterSettings s;
  s.programFolder = shell::ProgramFolder();
  UpdaterPolicy builtIn;
  builtIn.infoUrl = builtInUrl;
  if (!builtInKey.empty()) builtIn.releaseKeys = {builtInKey};
  builtIn.allowEnvironment = builtInAllowsEnvironment;
  s.policy = LoadPolicy(builtIn, s.programFolder);
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  if (const std::string user = env("UPDATER_PROXY_USER"); !user.empty()) {
    s.policy.proxyUser = user;
    s.policy.proxyPassword = env("UPDATER_PROXY_PASSWORD");
  }
  return s;
}

bool IsInstallationFolder(const std::string& folder) {
  struct stat st {};
  return !folder.empty() && ::stat((folder + kBillApplication).c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

InstallationLock::InstallationLock(const std::string& programFolder) {
  const std::string path = programFolder + kInstallationLockFile;
  // Not blocking on a FIFO or following a link that someone put in the lock file's place.
  const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
  if (fd_ < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd_ = ::open(path.c_str(), O_RDONLY | flags);  // another user's file: a lock all the same
  }
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    detail_ = fd_ < 0 ? std::strerror(errno) : "not a regular file";
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    state_ = errno == EWOULDBLOCK ? State::Busy : State::Unavailable;
    char holder[256] = {};
    const ssize_t n = ::pread(fd_, holder, sizeof holder - 1, 0);
    detail_ = state_ == State::Busy ? std::string(holder, n > 0 ? static_cast<size_t>(n) : 0)
                                    : std::strerror(errno);
    while (!detail_.empty() && (detail_.back() == '\n' || detail_.back() == '\0')) {
      detail_.pop_back();
    }
    ::close(fd_);
    fd_ = -1;
    return;
  }
  state_ = State::Held;
  const std::string holder = CurrentUserName() + " (pid " + std::to_string(::getpid()) + ")\n";
  if (::ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(fd_, holder.data(), holder.size(), 0);
  }
}

InstallationLock::~InstallationLock() {
  if (fd_ >= 0) ::close(fd_);
}

TAutoUpdateForm::TAutoUpdateForm(const UpdaterSettings& settings, const UiFactory& makeUi)
    : upgrader_(std::make_unique<TupUpgrader>()) {
  setObjectName("AutoUpdateForm");
  setWindowTitle(QString::fromUtf8("自动升级更新"));
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(212, 45);
  QFont font("Tahoma");
  font.setPixelSize(10);
  setFont(font);
  label1_ = new QLabel(QString::fromUtf8("网络更新正在执行........."), this);
  label1_->setObjectName("Label1");
  QFont labelFont("Tahoma");
  labelFont.setPixelSize(14);
  label1_->setFont(labelFont);
  label1_->move(14, 11);
  label1_->adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }

  TupUpgrader& u = *upgrader_;
  u.ProgramFolder = settings.programFolder;
  const UpdaterPolicy& policy = settings.policy;
  if (!policy.releaseKeys.empty()) {
    u.ReleasePublicKey = policy.releaseKeys.front();
    u.MoreReleaseKeys.assign(policy.releaseKeys.begin() + 1, policy.releaseKeys.end());
  }
  u.InfoFileURL = policy.infoUrl;
  u.MirrorBase = policy.mirrorBase;
  u.ProxyUsername = policy.proxyUser;
  u.ProxyPassword = policy.proxyPassword;
  if (!policy.proxyServer.empty()) {
    u.Proxy.AccessType = TupHTTPAccessType::atUseProxy;
    u.Proxy.ProxyServer = policy.proxyServer;
    u.Proxy.ProxyPort = policy.proxyPort;
    u.Proxy.ProxyBypass.clear();
  }
  u.VersionControl = TupUpgraderVersionControl::byNumber;
  u.VersionNumber = "0.0.0.0";
  u.VersionDate = "11/11/2012";
  u.VersionDateAutoSet = true;
  u.ShowMessages = mAskUpgrade | mLostFile | mNoInfoFile;
  u.InfoFile.UpgradeMsg = "first release";
  u.MayDecline = policy.updates != UpdatesMode::Locked;
  u.ReleaseFileBase = settings.releaseFileBase;
  u.UpdaterVersion = cli::Version();
  updates_ = policy.updates;
  if (settings.logRuns) {
    log_ = std::make_unique<RunLog>(settings.programFolder);
    u.OnLog = [this](const std::string& line) { Log(line); };
    std::string sources;
    for (const auto& source : settings.policy.sources) sources += " " + source;
    Log("start: updater " + std::string(cli::Version()) + ", installation " +
        settings.programFolder + ", installed version " + AnsiToUtf8(u.GetInstalledVersion()) +
        ", updates " + UpdatesModeName(policy.updates) + ", policy from built-in" + sources +
        (settings.releaseFileBase.empty() ? "" : ", release from " + settings.releaseFileBase));
    for (const auto& problem : settings.policy.problems) Log("policy: " + problem);
  }
  ui_ = makeUi ? makeUi(u) : CreateMissingUpgradeUi();
  u.SetUi(ui_.get());
  BindEvents();
  const QStringList args = QCoreApplication::arguments();
  u.Loaded(args.size() > 1 ? Utf8ToAnsi(args[1].toStdString()) : AnsiString());
}

TAutoUpdateForm::~TAutoUpdateForm() {
  // The engine goes first: it may still refer to its windows while it stops.
  upgrader_.reset();
  ui_.reset();
}

void TAutoUpdateForm::Log(const std::string& line) {
  if (log_) log_->Line(line);
}

std::function<void()> TAutoUpdateForm::StartAfter(const std::string& outcome) {
  return [this, outcome] {
    Log("outcome: " + outcome + "; the bill application is started");
    StartMarbrook();
  };
}

void TAutoUpdateForm::BindEvents() {
  TupUpgrader& u = *upgrader_;
  u.OnNoUpdateAvailable = StartAfter("no newer release");
  u.OnLaterUpgrade = StartAfter("the user chose later");
  u.OnHostUnreachable = [start = StartAfter("the server cannot be reached")](
                            const AnsiString&, const AnsiString&) { start(); };
  u.OnNoInfoFile = StartAfter("no usable info file");
  u.OnConnLost = StartAfter("the connection was lost");
  u.OnCannotWrite = [start = StartAfter("a folder cannot be written")](const std::string&, int) {
    start();
  };
  u.OnNoTrustedKey = StartAfter("no release key is trusted");
  u.OnAborted = [this] {
    Log("outcome: the upgrade ended (completed and confirmed, cancelled, or a file refused)");
    close();
  };
  u.OnLostFile = [](const AnsiString&, int, bool&) {};  // the engine's own question decides
  if (log_) {
    u.OnFileDone = [this](const AnsiString& file) { Log("received " + AnsiToUtf8(file)); };
  }
}

void TAutoUpdateForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TAutoUpdateForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // The main window ends the program, whatever other windows are open, once the event that
  // closed it has been handled: a handler that closes it may still show a box of its own
  // (the engine raises its event first and shows its message after it).
  EndWhenIdle();
}

void TAutoUpdateForm::EndWhenIdle() {
  QTimer::singleShot(kEndPollMs, this, [this] {
    // A box still open runs a loop of its own above the program's: wait until it is answered.
    if (QThread::currentThread()->loopLevel() > 1) {
      EndWhenIdle();
      return;
    }
    // The engine's windows go without their questions (the wizard would ask whether to abort).
    if (ui_) ui_->CloseWindows();
    QCoreApplication::quit();
  });
}

void TAutoUpdateForm::FormShow() {
  // An installation left half restored must not be run or upgraded: the user is told, and the
  // next start tries the restore again.
  if (const std::string why = ui_->UnfinishedRestore(); !why.empty()) {
    // Once the message loop runs, as every other end of a run comes.
    QMetaObject::invokeMethod(
        this,
        [this, why] {
          if (!ui_->ShowUnfinishedRestore(why)) {
            ui_->ShowNote(
                Utf8ToAnsi(std::string(kUnfinishedRestoreText) + why + kUnfinishedRestoreAdvice),
                Utf8ToAnsi(kNoticeCaption));
          }
          close();
        },
        Qt::QueuedConnection);
    return;
  }
  if (updates_ == UpdatesMode::Off) {
    // Updates are the package manager's, or the administrator's, business here.
    QMetaObject::invokeMethod(
        this, [start = StartAfter("updates are off by policy")] { start(); }, Qt::QueuedConnection);
    return;
  }
  upgrader_->CheckForUpdate();
}

void TAutoUpdateForm::StartMarbrook() {
  // A failure to start the bill application is not reported; the program closes all the same.
  upgrader_->ShellOpen(upgrader_->ProgramFolder + kBillApplication);
  close();
}

int RunUpdater(const UpdaterSettings& settings, const UiFactory& makeUi, const MessageBoxFn& box) {
  // The application title lives in the engine's seam, not in Qt's display name: the X11
  // platform would append that to every window caption.
  SetApplicationTitle(Utf8ToAnsi(kTitleDuringCheck));
  // Held until the process ends; never released explicitly.
  static shell::NamedMutex* mutex = new shell::NamedMutex(kMutexName);
  if (mutex->state() == shell::NamedMutex::State::Failed) {
    std::fprintf(stderr, "updater: %s (%s)\n", kMutexFailedText, mutex->Error().c_str());
    box(kMutexFailedText, kNoticeCaption);
    return 1;
  }
  if (mutex->state() == shell::NamedMutex::State::AlreadyExists) {
    std::fprintf(stderr, "updater: %s\n", kAlreadyRunningText);
    delete mutex;
    mutex = nullptr;
    box(kAlreadyRunningText, kNoticeCaption);
    return 1;
  }
  // One updater per installation folder, whoever runs it (the mutex above is per user).
  std::optional<InstallationLock> installation;
  if (!settings.programFolder.empty()) {
    installation.emplace(settings.programFolder);
    if (installation->state() == InstallationLock::State::Busy) {
      std::fprintf(stderr, "updater: %s (%s): %s\n", kInstallationBusyText,
                   installation->Detail().empty() ? "?" : installation->Detail().c_str(),
                   settings.programFolder.c_str());
      installation.reset();
      box(kAlreadyRunningText, kNoticeCaption);
      return 1;
    }
  }
  SetApplicationTitle(Utf8ToAnsi(kTitle));
  // Only the main window ends the program (see closeEvent); the last box closing must not.
  QApplication::setQuitOnLastWindowClosed(false);
  TAutoUpdateForm form(settings, makeUi);
  form.show();
  return QApplication::exec();
}

}  // namespace ts::updater
