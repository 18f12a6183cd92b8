// pagina-designer: a desktop window that hosts the template control PrintedFormX through the
// COM layer, for designing and trying out bill templates: open and save (with a key), recent
// files, a values panel, zoom, the CanModify switch, a selected-area inspector, undo and
// redo, arrow-key nudging, snapping of drags to a 0.5 mm grid, marks on values that do not
// fit, printing and the guided calibration of a printer (designer_window.h).
//
//   pagina-designer [FILE] [--key KEY] [--set ID=VALUE ...] [--select ID] [--library PATH]
//                   [--screenshot PNG]
//
// The control is created by ProgID from the registry; when it is not registered yet, the
// library beside this program (../lib/libPagina.so, or --library) is registered first.
// --screenshot saves a picture of the window after loading FILE and exits.
#include <QApplication>
#include <cstdio>
#include <string>

#include "designer/Pagina_TLB.h"
#include "platform/com/client.h"
#include "tools/pagina-designer/designer_window.h"

namespace {

using namespace ts::com;  // NOLINT
using namespace pagina::com;

// Creates the control; registers the library beside the program first when needed.
HRESULT CreateControl(const std::string& library, ComPtr<IPrintedFormX>* control) {
  HRESULT hr = CreateInstanceByName(kProgId, IID_IPrintedFormX, control->OutVoid());
  if (hr != REGDB_E_CLASSNOTREG) return hr;
  ServerLibrary server;
  std::string error;
  if (!server.Open(library, &error)) {
    std::fprintf(stderr, "pagina-designer: %s\n", error.c_str());
    return CO_E_DLLNOTFOUND;
  }
  if (Failed(hr = server.RegisterServer())) return hr;
  return CreateInstanceByName(kProgId, IID_IPrintedFormX, control->OutVoid());
}

constexpr const char* kUsage =
    "Usage: pagina-designer [FILE] [--key KEY] [--set ID=VALUE ...] [--select ID]\n"
    "                       [--library PATH] [--screenshot PNG]\n"
    "Opens a window that hosts the PrintedFormX control. FILE is a template file to open;\n"
    "KEY its key when it was saved with one; --set fills an area's value and --select\n"
    "selects an area once FILE is open. PATH is libPagina.so to register when the control\n"
    "is not registered yet (default: ../lib/libPagina.so beside this program). --screenshot\n"
    "saves a picture of the window after opening FILE, then exits.\n";

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString file, key, screenshot, select;
  QStringList sets;
  std::string library =
      (QCoreApplication::applicationDirPath() + "/../lib/libPagina.so").toStdString();
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    auto next = [&](QString* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    QString value;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--key" && next(&key)) {
    } else if (a == "--screenshot" && next(&screenshot)) {
    } else if (a == "--select" && next(&select)) {
    } else if (a == "--set" && next(&value) && value.contains('=')) {
      sets.append(value);
    } else if (a == "--library" && next(&value)) {
      library = value.toStdString();
    } else if (!a.startsWith("--") && file.isEmpty()) {
      file = a;
    } else {
      std::fprintf(stderr, "pagina-designer: unknown or incomplete argument %s\n%s",
                   a.toUtf8().constData(), kUsage);
      return 2;
    }
  }

  ComPtr<IPrintedFormX> control;
  HRESULT hr = CreateControl(library, &control);
  if (Failed(hr)) {
    std::fprintf(stderr, "pagina-designer: cannot create %s (%s).\n", kProgId,
                 HresultName(hr).c_str());
    return 1;
  }
  ComPtr<IWidgetWindow> window;
  QWidget* form = nullptr;
  if (Failed(control.As(IID_IWidgetWindow, &window)) || Failed(window->GetWidget(&form))) {
    std::fprintf(stderr, "pagina-designer: the control has no window.\n");
    return 1;
  }
  control->put_AxBorderStyle(afbNone);
  int status = 0;
  {
    pagina::designer::DesignerWindow main(control, form);
    control.Reset();
    main.show();
    const bool opened = file.isEmpty() || main.Open(file, key);
    if (opened && !file.isEmpty()) {
      for (const QString& set : sets) {
        main.SetValue(set.section('=', 0, 0), set.section('=', 1));
      }
      if (!select.isEmpty()) main.Select(select);
    }
    if (!screenshot.isEmpty()) {
      for (int i = 0; i < 10; ++i) app.processEvents();
      if (!main.grab().save(screenshot)) {
        std::fprintf(stderr, "pagina-designer: cannot write %s\n",
                     screenshot.toUtf8().constData());
        return 1;
      }
      return opened ? 0 : 3;
    }
    status = app.exec();
  }
  return status;
}
