// zhangtai: the bill desk. Signs an operator in, then fills, prints and records bills through
// the template control and the payment-password control, both created through the COM
// registry. One desk runs per user session: a second start brings the running window forward.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "register/database.h"
#include "register/installation.h"
#include "register/operators.h"
#include "register/payees.h"
#include "register/server_address.h"
#include "tools/zhangtai/bill_form.h"
#include "tools/zhangtai/desk_window.h"
#include "tools/zhangtai/installation_folder.h"
#include "tools/zhangtai/sign_in_dialog.h"
#include "tools/zhangtai/translations.h"

namespace {

using namespace zhangtai;  // NOLINT

constexpr const char* kProgram = "zhangtai";

// The installation folder: the program's own folder when it holds an installation (the
// layout the updater serves), else the user's data folder.
QString DefaultHome() {
  const QString own = QCoreApplication::applicationDirPath();
  if (QFileInfo::exists(own + "/sysconfig.ini") || QFileInfo::exists(own + "/data")) return own;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/zhangtai";
}

QString ShippedTemplates() {
  return QCoreApplication::applicationDirPath() + "/../share/zhangtai/Template";
}

// One desk per user session: the first one listens on a socket in the session's runtime
// folder, a later one asks it to come forward.
QString InstanceName() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) return QStringLiteral("zhangtai-desk-%1").arg(getuid());
  return runtime + QStringLiteral("/zhangtai-desk");
}

bool AskRunningDeskToRaise() {
  QLocalSocket socket;
  socket.connectToServer(InstanceName());
  if (!socket.waitForConnected(500)) return false;
  socket.write("raise\n");
  socket.waitForBytesWritten(500);
  return true;
}

// Listens for later starts; each one brings the desk's window forward (the sign-in dialog
// while nobody is signed in). Returns false when another desk took the name meanwhile.
bool ListenForLaterStarts(QLocalServer& server, QWidget** front) {
  if (!server.listen(InstanceName())) {
    if (AskRunningDeskToRaise()) return false;
    QLocalServer::removeServer(InstanceName());       // left by a desk that ended abnormally
    if (!server.listen(InstanceName())) return true;  // the desk works without the guard
  }
  QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, front] {
    while (QLocalSocket* s = server.nextPendingConnection()) s->deleteLater();
    if (QWidget* w = *front) {
      w->showNormal();
      w->raise();
      w->activateWindow();
    }
    std::fprintf(stderr, "%s: brought forward for a second start\n", kProgram);
  });
  return true;
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return true;
  }
  return std::getenv("QT_QPA_PLATFORM") != nullptr;
}

// --help, --version, --create-database and --make-installation need no window: without a display
// they run on the offscreen platform; the desk itself says that it needs one.
bool NeedsNoWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help" || a == "-v" || a == "--version" ||
        a.rfind("--create-database", 0) == 0 || a.rfind("--make-installation", 0) == 0) {
      return true;
    }
  }
  return false;
}

int Fail(const QString& text) {
  std::fprintf(stderr, "%s: %s\n", kProgram, text.toUtf8().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    if (!NeedsNoWindow(argc, argv)) {
      std::fprintf(stderr,
                   "%s: no display to open the window on (DISPLAY and WAYLAND_DISPLAY "
                   "are not set).\n",
                   kProgram);
      return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(kProgram);
  QCoreApplication::setApplicationVersion(QStringLiteral(ZHANGTAI_VERSION));
  QCommandLineParser parser;
  parser.setApplicationDescription("The bill desk: fill, print and record bank bills and cheques.");
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption({"home", "The installation folder (data/, Template/, sysconfig.ini).", "DIR"});
  parser.addOption({"language", "zh_CN (default), zh_TW or en.", "LANG"});
  parser.addOption(
      {"library", "libPagina.so to register when the control is not registered.", "PATH"});
  parser.addOption({"create-database",
                    "Writes a new, empty database of this release to FILE "
                    "and exits.",
                    "FILE"});
  parser.addOption({"make-installation",
                    "Makes an installation folder for the updater at DIR (TessaroProj.exe, "
                    "updater, sysconfig.ini, data/, Template/) and exits.",
                    "DIR"});
  if (!parser.parse(QCoreApplication::arguments())) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, parser.errorText().toUtf8().constData(),
                 parser.helpText().toUtf8().constData());
    return 2;
  }
  if (parser.isSet("help")) parser.showHelp(0);
  if (parser.isSet("version")) parser.showVersion();

  if (parser.isSet("create-database")) {
    const QString path = parser.value("create-database");
    if (QFileInfo::exists(path)) return Fail(QStringLiteral("%1 exists already.").arg(path));
    try {
      Database::OpenFile(path);
    } catch (const RegisterError& e) {
      return Fail(e.Text());
    }
    return 0;
  }
  if (parser.isSet("make-installation")) {
    const QString own = QCoreApplication::applicationDirPath();
    try {
      const QStringList made =
          MakeInstallationFolder(parser.value("make-installation"),
                                 {QCoreApplication::applicationFilePath(),
                                  own + QStringLiteral("/updater"), ShippedTemplates()});
      for (const QString& line : made) std::printf("%s\n", line.toUtf8().constData());
    } catch (const RegisterError& e) {
      return Fail(e.Text());
    }
    return 0;
  }
  InstallDeskTranslators(app, DeskLanguage(parser.value("language"), QLocale()));
  if (AskRunningDeskToRaise()) return 0;
  QLocalServer server;
  QWidget* front = nullptr;
  if (!ListenForLaterStarts(server, &front)) return 0;

  const Installation installation(parser.isSet("home") ? parser.value("home") : DefaultHome());
  std::unique_ptr<Database> db;
  try {
    installation.Prepare(ShippedTemplates());
    db = std::make_unique<Database>(OpenRegister(installation));
    Payees(*db).FillMissingInitials();
  } catch (const RegisterError& e) {
    return Fail(e.Text());
  }
  Operators operators(*db);
  SignInDialog signIn(operators);
  front = &signIn;
  if (signIn.exec() != QDialog::Accepted || !signIn.Result()) return 0;

  BillForm form;
  QString library = parser.value("library");
  if (library.isEmpty()) library = QCoreApplication::applicationDirPath() + "/../lib/libPagina.so";
  if (const QString error = form.Create(library); !error.isEmpty()) return Fail(error);
  DeskContext context{installation, *db, signIn.Result()->who, {}};
  DeskWindow window(context, form);
  context.prompts = InteractivePrompts(&window);
  front = &window;
  window.show();
  window.ResolveUnconfirmed();
  return app.exec();
}
