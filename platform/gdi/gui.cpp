// The GUI application object and the font aliases.
#include "platform/gdi/gui.h"

#include <fontconfig/fontconfig.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace ts::gdi {

extern const char kFontAliasesConf[];  // generated from fonts/60-tessaro-font-aliases.conf

bool InstallFontAliases() {
  static const bool installed = [] {
    FcConfig* config = FcConfigGetCurrent();
    if (config == nullptr) return false;
    return FcConfigParseAndLoadFromMemory(
               config, reinterpret_cast<const FcChar8*>(kFontAliasesConf), FcTrue) == FcTrue;
  }();
  return installed;
}

void EnsureGuiApplication() {
  InstallFontAliases();
  if (QCoreApplication::instance() != nullptr) return;
  const bool hasDisplay =
      std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (!hasDisplay && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    // The folder Qt would fall back to (with a warning on every start) made explicit.
    const std::string dir = "/tmp/runtime-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
  }
  // Lives until the process ends; a static pointer keeps it reachable for leak checkers.
  static int argc = 1;
  static char name[] = "tessaro";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

}  // namespace ts::gdi
