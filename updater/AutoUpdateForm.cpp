// The updater program's start-up and main window. See AutoUpdateForm.h.
#include "updater/AutoUpdateForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "platform/shell/shell.h"

namespace ts::updater {

UpdaterSettings UpdaterSettings::FromEnvironment(const std::string& builtInUrl,
                                                 const std::string& builtInKey) {
  UpdaterSettings s;
  const char* url = std::getenv("UPDATER_INFO_URL");
  s.infoFileUrl = url && *url ? url : builtInUrl;
  const char* key = std::getenv("UPDATER_PUBLIC_KEY");
  s.releasePublicKey = key && *key ? key : builtInKey;
  s.programFolder = shell::ProgramFolder();
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  s.mirrorBase = env("UPDATER_MIRROR_BASE");
  s.proxyUsername = env("UPDATER_PROXY_USER");
  s.proxyPassword = env("UPDATER_PROXY_PASSWORD");
  return s;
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
  u.ReleasePublicKey = settings.releasePublicKey;
  u.InfoFileURL = settings.infoFileUrl;
  u.MirrorBase = settings.mirrorBase;
  u.ProxyUsername = settings.proxyUsername;
  u.ProxyPassword = settings.proxyPassword;
  if (const auto colon = settings.proxy.rfind(':'); colon != std::string::npos) {
    u.Proxy.AccessType = TupHTTPAccessType::atUseProxy;
    u.Proxy.ProxyServer = settings.proxy.substr(0, colon);
    u.Proxy.ProxyPort = std::atoi(settings.proxy.c_str() + colon + 1);
    u.Proxy.ProxyBypass.clear();
  }
  u.VersionControl = TupUpgraderVersionControl::byNumber;
  u.VersionNumber = "0.0.0.0";
  u.VersionDate = "11/11/2012";
  u.VersionDateAutoSet = true;
  u.ShowMessages = mAskUpgrade | mLostFile | mNoInfoFile;
  u.InfoFile.UpgradeMsg = "first release";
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

void TAutoUpdateForm::BindEvents() {
  TupUpgrader& u = *upgrader_;
  u.OnNoUpdateAvailable = [this] { StartMarbrook(); };
  u.OnLaterUpgrade = [this] { StartMarbrook(); };
  u.OnHostUnreachable = [this](const AnsiString&, const AnsiString&) { StartMarbrook(); };
  u.OnNoInfoFile = [this] { StartMarbrook(); };
  u.OnConnLost = [this] { StartMarbrook(); };
  u.OnAborted = [this] { close(); };
  u.OnLostFile = [](const AnsiString&, int, bool&) {};  // the engine's own question decides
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
  SetApplicationTitle(Utf8ToAnsi(kTitle));
  // Only the main window ends the program (see closeEvent); the last box closing must not.
  QApplication::setQuitOnLastWindowClosed(false);
  TAutoUpdateForm form(settings, makeUi);
  form.show();
  return QApplication::exec();
}

}  // namespace ts::updater
