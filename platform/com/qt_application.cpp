// Creation of the process's QApplication for hosts that have none.
#include "platform/com/qt_application.h"

#include <dlfcn.h>

#include <QApplication>
#include <cerrno>
#include <cstdlib>

#include "common/display.h"

namespace ts::com {

namespace {

// Keeps this library, and through it the Qt libraries, loaded for the rest of the process:
// a QApplication must not outlive the code that runs it.
void PinLibrary() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&EnsureApplication), &info) && info.dli_fname)
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NODELETE | RTLD_NOLOAD);
}

}  // namespace

bool EnsureApplication() {
  if (QCoreApplication* app = QCoreApplication::instance())
    return qobject_cast<QApplication*>(app) != nullptr;
  PinLibrary();
  if (!DisplayServerNamed() && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The host's own program name, so that Qt names the application after it.
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};
  static QApplication* app = new QApplication(argc, argv);  // lives for the process
  return app != nullptr;
}

}  // namespace ts::com
