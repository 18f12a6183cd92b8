// pagina-designer: a desktop window that hosts the template control PrintedFormX through the
// COM layer, for designing and trying out bill templates (designer_window.h).
//
// The control is created by ProgID from the registry; when it is not registered yet, the
// library beside this program (../lib/libPagina.so, or --library) is registered first.
// --help and --version need no display; --screenshot without a display uses the offscreen
// platform. The window's language follows the locale (Simplified or Traditional Chinese, or
// English).
#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/cli.h"
#include "designer/Pagina_TLB.h"
#include "platform/com/client.h"
#include "platform/com/errorinfo.h"
#include "tools/pagina-designer/designer_window.h"
#include "tools/pagina-designer/translations.h"

namespace {

using namespace ts::com;  // NOLINT
using namespace pagina::com;

constexpr const char* kProgram = "pagina-designer";
// Exit codes of --screenshot as the usage text gives them; 1 is also the exit for every other
// failure below.
constexpr int kExitCannotOpen = 1;
constexpr int kExitDamaged = 3;

constexpr const char* kUsage =
    "Usage: pagina-designer [FILE] [--key KEY] [--set ID=VALUE ...] [--select ID]\n"
    "                       [--bill-profile PROFILE] [--library PATH] [--screenshot PNG]\n"
    "Opens a window for designing bill templates. FILE is a template file to open;\n"
    "KEY its key when it was saved with one; --set fills an area's value and --select\n"
    "selects an area once FILE is open. The bill profile beside FILE (cheque.bill for\n"
    "cheque.tpl), or PROFILE, fills derived areas from the values typed. PATH is libPagina.so to "
    "register when the control\n"
    "is not registered yet (default: ../lib/libPagina.so beside this program). --screenshot\n"
    "saves a picture of the window after opening FILE, then exits: 0 when FILE was read\n"
    "whole, 1 when it could not be opened, 3 when it was damaged (the reason on stderr).\n"
    "The language follows the locale (LANG, LC_ALL): Chinese or English.\n";

// Creates the control; registers the library beside the program first when needed.
HRESULT CreateControl(const std::string& library, ComPtr<IPrintedFormX>* control) {
  // The registered class is tried first; only a class-not-registered result leads to registering
  // the library, and any other result, success included, is returned as it is.
  HRESULT hr = CreateInstanceByName(kProgId, IID_IPrintedFormX, control->OutVoid());
  if (hr != REGDB_E_CLASSNOTREG) return hr;
  ServerLibrary server;
  std::string error;
  // Open fills `error` on failure; it is printed here because the caller only gets
  // CO_E_DLLNOTFOUND.
  if (!server.Open(library, &error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return CO_E_DLLNOTFOUND;
  }
  // After registration the same ProgID lookup runs once more, and its result is final.
  if (Failed(hr = server.RegisterServer())) return hr;
  return CreateInstanceByName(kProgId, IID_IPrintedFormX, control->OutVoid());
}

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as unset, so an empty DISPLAY with WAYLAND_DISPLAY
  // unset means no display.
  return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

struct Options {
  std::string file, key, screenshot, select, library, profile;
  std::vector<std::string> sets;
};

Options Parse(const std::vector<std::string>& args) {
  // Each of these five options takes one value; --set may be given many times and All collects
  // every occurrence.
  const ts::cli::Args a(args, {"--key", "--screenshot", "--select", "--library", "--bill-profile"},
                        {}, {"--set"});
  a.ExpectPositional(0, 1, "at most one template file");
  Options o;
  if (!a.Positional().empty()) o.file = a.Positional()[0];
  o.key = a.Get("--key");
  o.screenshot = a.Get("--screenshot");
  o.select = a.Get("--select");
  o.library = a.Get("--library");
  o.profile = a.Get("--bill-profile");
  o.sets = a.All("--set");
  for (const std::string& set : o.sets) {
    // Only the presence of '=' is checked; main splits at the first one, so "amount=a=b" sets area
    // amount to "a=b" and "=x" gives an empty ID.
    if (set.find('=') == std::string::npos) {
      throw ts::cli::UsageError("--set needs ID=VALUE, not \"" + set + "\".");
    }
  }
  if (!o.profile.empty() && o.file.empty()) {
    throw ts::cli::UsageError("--bill-profile needs a template FILE.");
  }
  if (!o.screenshot.empty() && o.file.empty()) {
    throw ts::cli::UsageError("--screenshot needs a template FILE.");
  }
  return o;
}

// Passing the size converts the whole string, embedded NUL bytes included.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

}  // namespace

int main(int argc, char** argv) {
  ts::cli::QuietToolkitWarnings();
  const std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version are answered before parsing and before any display is needed; a value
  // here is the exit status.
  if (const std::optional<int> done = ts::cli::HandleHelpAndVersion(kProgram, kUsage, args)) {
    return *done;
  }
  Options o;
  try {
    o = Parse(args);
  } catch (const ts::cli::UsageError& e) {
    return ts::cli::UsageFailure(kProgram, e.what(), kUsage);
  }
  const bool screenshot = !o.screenshot.empty();
  // Without a display the window can only be drawn offscreen; a QT_QPA_PLATFORM the user set is
  // left alone.
  if (!HasDisplay() && !std::getenv("QT_QPA_PLATFORM")) {
    if (!screenshot) {
      std::fprintf(stderr,
                   "%s: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
                   "set); --screenshot works without one.\n",
                   kProgram);
      return 1;
    }
    // Set before QApplication is constructed, because the platform plugin is chosen then.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  // Translators go in before any window is built, so its texts come out in the locale's language.
  pagina::designer::InstallTranslators(app, QLocale());
  if (o.library.empty()) {
    // The default is resolved against the program's own folder, not the working directory.
    o.library = (QCoreApplication::applicationDirPath() + "/../lib/libPagina.so").toStdString();
  }

  ComPtr<IPrintedFormX> control;
  const HRESULT hr = CreateControl(o.library, &control);
  if (Failed(hr)) {
    // Appends the description left by the failed call, if any, after a colon.
    const std::string why = TakeErrorDescription().value_or("");
    std::fprintf(stderr, "%s: cannot create %s (%s)%s%s.\n", kProgram, kProgId,
                 HresultName(hr).c_str(), why.empty() ? "" : ": ", why.c_str());
    return 1;
  }
  ComPtr<IWidgetWindow> window;
  QWidget* form = nullptr;
  // Both the interface query and the widget lookup must succeed; either failure ends the program
  // the same way.
  if (Failed(control.As(IID_IWidgetWindow, &window)) || Failed(window->GetWidget(&form))) {
    std::fprintf(stderr, "%s: the control has no window.\n", kProgram);
    return 1;
  }
  control->put_AxBorderStyle(afbNone);
  int status = 0;
  {
    pagina::designer::DesignerWindow main(control, form);
    // The local reference is released once the window has been given the control.
    control.Reset();
    if (screenshot) {
      // No modal box may wait for a user who is not there: failures go to stderr.
      main.prompts().warning = [](const QString& text) {
        std::fprintf(stderr, "%s: %s\n", kProgram, text.toUtf8().constData());
      };
    }
    main.show();
    bool opened = true;
    if (!o.file.empty()) {
      // Open's result decides the screenshot exit code; the profile, --set and --select act on
      // whatever the window holds after it.
      opened = main.Open(FromUtf8(o.file), FromUtf8(o.key));
      if (!o.profile.empty()) main.LoadBillProfile(FromUtf8(o.profile));
      for (const std::string& set : o.sets) {
        const size_t eq = set.find('=');
        main.SetValue(FromUtf8(set.substr(0, eq)), FromUtf8(set.substr(eq + 1)));
      }
      if (!o.select.empty()) main.Select(FromUtf8(o.select));
    }
    if (screenshot) {
      // Ten passes of the event queue let pending layout and paint events run before the window is
      // grabbed.
      for (int i = 0; i < 10; ++i) app.processEvents();
      // grab renders the window into a pixmap, and save picks the image format from the file
      // name's suffix.
      if (!main.grab().save(FromUtf8(o.screenshot))) {
        std::fprintf(stderr, "%s: cannot write %s.\n", kProgram, o.screenshot.c_str());
        return 1;
      }
      if (opened) return 0;
      // Not opened but holding a template means the file was read only in part (exit 3); no
      // template means it could not be opened (exit 1).
      return main.Document()->HasTemplate() ? kExitDamaged : kExitCannotOpen;
    }
    // Without --screenshot the event loop runs until the window closes, and its result becomes the
    // exit status.
    status = app.exec();
  }
  return status;
}
