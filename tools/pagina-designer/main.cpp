// pagina-designer: a desktop window that hosts the template control PrintedFormX through the
// COM layer, for designing and trying out bill templates: open and save (with a key), a
// values panel, zoom, the CanModify switch, a selected-area inspector, printing and the
// calibration page to any printer with offsets, orientation and placement.
//
//   pagina-designer [FILE] [--key KEY] [--set ID=VALUE ...] [--select ID] [--library PATH]
//                   [--screenshot PNG]
//
// The control is created by ProgID from the registry; when it is not registered yet, the
// library beside this program (../lib/libPagina.so, or --library) is registered first.
// --screenshot saves a picture of the window after loading FILE and exits.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "designer/Pagina_TLB.h"
#include "platform/com/client.h"
#include "platform/com/errorinfo.h"
#include "platform/com/variant.h"

namespace {

using namespace ts::com;  // NOLINT
using namespace pagina::com;

QString Q(BSTR text) { return QString::fromStdU16String(std::u16string(BstrView(text))); }
Bstr B(const QString& text) { return Bstr(text.toStdU16String()); }

// The sink of IPrintedFormXEvents: hands each event's DISPID to the window.
class EventSink final : public IDispatch {
 public:
  std::function<void(DISPID)> onEvent;
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_IPrintedFormXEvents) {
      *object = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }  // owned by the window
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    if (onEvent) onEvent(id);
    return S_OK;
  }
};

// The record's fields as edit widgets.
struct Inspector {
  QLineEdit* id;
  QLineEdit* desc;
  QComboBox* type;
  QComboBox* align;
  QDoubleSpinBox* left;
  QDoubleSpinBox* top;
  QDoubleSpinBox* width;
  QDoubleSpinBox* height;
  QLineEdit* value;
  QSpinBox* splitCount;
  QSpinBox* wordsPerLine;
  QSpinBox* lineCount;
  QCheckBox* isPrint;
  QCheckBox* autoWrap;
  QLineEdit* font;
  QSpinBox* maxFontSize;
};

class DesignerWindow : public QMainWindow {
 public:
  DesignerWindow(ComPtr<IPrintedFormX> control, QWidget* form)
      : ctl_(std::move(control)), form_(form) {
    setWindowTitle("Pagina designer");
    resize(1280, 760);
    setCentralWidget(form_);
    BuildMenus();
    BuildValuesDock();
    BuildInspectorDock();
    BuildPrintDock();
    ConnectEvents();
    statusBar()->showMessage("Open a template file to start (File > Open).");
  }

  ~DesignerWindow() override {
    if (point_ && cookie_) point_->Unadvise(cookie_);
    point_.Reset();
    takeCentralWidget();  // the control owns its form
    ctl_.Reset();
  }

  // Fills an area's value as the values panel does.
  void SetValue(const QString& id, const QString& value) {
    ctl_->SetValue(B(id).Get(), B(value).Get());
    for (int row = 0; row < values_->rowCount(); ++row) {
      if (values_->item(row, 0)->text() != id) continue;
      refreshing_ = true;
      values_->item(row, 2)->setText(value);
      refreshing_ = false;
    }
    ctl_->paint();
  }

  void Select(const QString& id) {
    ctl_->SelectArea(B(id).Get());
    ctl_->paint();
    RefreshInspector();
  }

  bool Open(const QString& file, const QString& key) {
    if (!Check(ctl_->LoadTemplate(B(file).Get(), B(key).Get()), "Opening " + file)) {
      file_.clear();
      RefreshValues();
      return false;
    }
    file_ = file;
    key_ = key;
    ctl_->paint();
    RefreshValues();
    RefreshInspector();
    setWindowTitle("Pagina designer - " + QFileInfo(file).fileName());
    statusBar()->showMessage("Opened " + file);
    return true;
  }

 private:
  // Reports a failed call with its error-info description. Returns whether it succeeded.
  bool Check(HRESULT hr, const QString& what) {
    if (Succeeded(hr)) return true;
    const std::optional<std::string> description = TakeErrorDescription();
    const QString text = what + " failed: " +
                         (description ? QString::fromStdString(*description)
                                      : QString::fromStdString(HresultName(hr)));
    statusBar()->showMessage(text);
    QMessageBox::warning(this, "Pagina designer", text);
    return false;
  }

  void BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&Open...", QKeySequence::Open, [this] { OpenDialog(); });
    file->addAction("&Save", QKeySequence::Save, [this] { Save(file_); });
    file->addAction("Save &as...", QKeySequence::SaveAs, [this] {
      const QString name = QFileDialog::getSaveFileName(this, "Save template", file_,
                                                        "Templates (*.tpl);;All files (*)");
      if (!name.isEmpty()) Save(name);
    });
    file->addSeparator();
    file->addAction("&Quit", QKeySequence::Quit, [this] { close(); });

    QToolBar* tools = addToolBar("View");
    tools->addAction("Zoom in", [this] { Zoom(120); });
    tools->addAction("Zoom out", [this] { Zoom(-120); });
    auto* modify = new QCheckBox("Can modify (drag areas)");
    tools->addWidget(modify);
    connect(modify, &QCheckBox::toggled, this, [this](bool on) {
      ctl_->put_CanModify(on ? VARIANT_TRUE : VARIANT_FALSE);
      ctl_->paint();
    });
    auto* back = new QCheckBox("Show background");
    back->setChecked(true);
    tools->addWidget(back);
    connect(back, &QCheckBox::toggled, this, [this](bool on) {
      ctl_->put_isDrawBack(on ? VARIANT_TRUE : VARIANT_FALSE);
      ctl_->paint();
    });
    backCheck_ = back;
  }

  void OpenDialog() {
    const QString name = QFileDialog::getOpenFileName(this, "Open template", QFileInfo(file_).path(),
                                                      "Templates (*.tpl);;All files (*)");
    if (name.isEmpty()) return;
    bool ok = false;
    const QString key = QInputDialog::getText(
        this, "Template key", "Key (leave empty for the default key):", QLineEdit::Password,
        key_, &ok);
    if (ok) Open(name, key);
  }

  void Save(const QString& name) {
    if (name.isEmpty()) return;
    if (Check(ctl_->SaveTemplate(B(name).Get(), B(key_).Get()), "Saving " + name)) {
      file_ = name;
      statusBar()->showMessage("Saved " + name);
    }
  }

  // Zoom steps go to the view as the user's Ctrl+wheel would.
  void Zoom(int delta) {
    QWidget* image = form_->findChild<QWidget*>("Image1");
    if (!image) return;
    const QPointF at(1, 1);
    QWheelEvent ev(at, image->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image, &ev);
  }

  void BuildValuesDock() {
    values_ = new QTableWidget(0, 3);
    values_->setHorizontalHeaderLabels({"ID", "Description", "Value"});
    values_->horizontalHeader()->setStretchLastSection(true);
    values_->setColumnWidth(0, 90);
    values_->setColumnWidth(1, 110);
    values_->setMinimumWidth(340);
    values_->verticalHeader()->hide();
    connect(values_, &QTableWidget::cellChanged, this, [this](int row, int column) {
      if (refreshing_ || column != 2) return;
      const QString id = values_->item(row, 0)->text();
      ctl_->SetValue(B(id).Get(), B(values_->item(row, 2)->text()).Get());
      ctl_->paint();
    });
    connect(values_, &QTableWidget::cellClicked, this, [this](int row, int) {
      ctl_->SelectArea(B(values_->item(row, 0)->text()).Get());
      ctl_->paint();
      RefreshInspector();
    });
    auto* dock = new QDockWidget("Values", this);
    dock->setWidget(values_);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
  }

  void RefreshValues() {
    refreshing_ = true;
    BSTR list = nullptr;
    ctl_->get_AreaList(&list);
    const QString text = Q(list);
    SysFreeString(list);
    values_->setRowCount(0);
    for (const QString& entry : text.split(',', Qt::SkipEmptyParts)) {
      const qsizetype bar = entry.indexOf('|');
      const int row = values_->rowCount();
      values_->insertRow(row);
      auto* id = new QTableWidgetItem(entry.left(bar));
      auto* desc = new QTableWidgetItem(bar < 0 ? QString() : entry.mid(bar + 1));
      id->setFlags(id->flags() & ~Qt::ItemIsEditable);
      desc->setFlags(desc->flags() & ~Qt::ItemIsEditable);
      values_->setItem(row, 0, id);
      values_->setItem(row, 1, desc);
      values_->setItem(row, 2, new QTableWidgetItem());
    }
    VARIANT_BOOL back = VARIANT_TRUE;
    ctl_->get_isDrawBack(&back);
    backCheck_->blockSignals(true);
    backCheck_->setChecked(back != 0);
    backCheck_->blockSignals(false);
    refreshing_ = false;
  }

  QDoubleSpinBox* MmBox() {
    auto* box = new QDoubleSpinBox;
    box->setRange(-1000, 1000);
    box->setDecimals(3);
    box->setSuffix(" mm");
    return box;
  }

  void BuildInspectorDock() {
    auto* panel = new QWidget;
    auto* form = new QFormLayout(panel);
    Inspector& in = inspector_;
    in.id = new QLineEdit;
    in.desc = new QLineEdit;
    in.type = new QComboBox;
    in.type->addItems({"single line", "several lines", "one character per cell"});
    in.align = new QComboBox;
    in.align->addItems({"left", "right", "centre"});
    in.left = MmBox();
    in.top = MmBox();
    in.width = MmBox();
    in.height = MmBox();
    in.value = new QLineEdit;
    in.splitCount = new QSpinBox;
    in.splitCount->setRange(0, 100);
    in.wordsPerLine = new QSpinBox;
    in.wordsPerLine->setRange(0, 1000);
    in.lineCount = new QSpinBox;
    in.lineCount->setRange(0, 100);
    in.isPrint = new QCheckBox("printed");
    in.autoWrap = new QCheckBox("wrap automatically");
    in.font = new QLineEdit;
    in.maxFontSize = new QSpinBox;
    in.maxFontSize->setRange(0, 13);
    in.maxFontSize->setToolTip("0 is the largest size (14.82 mm), 13 the smallest (2.29 mm)");
    form->addRow("ID", in.id);
    form->addRow("Description", in.desc);
    form->addRow("Kind", in.type);
    form->addRow("Alignment", in.align);
    form->addRow("Left", in.left);
    form->addRow("Top", in.top);
    form->addRow("Width", in.width);
    form->addRow("Height", in.height);
    form->addRow("Value", in.value);
    form->addRow("Cells", in.splitCount);
    form->addRow("Characters per line", in.wordsPerLine);
    form->addRow("Lines", in.lineCount);
    form->addRow("", in.isPrint);
    form->addRow("", in.autoWrap);
    form->addRow("Font face", in.font);
    form->addRow("Largest size", in.maxFontSize);
    auto* apply = new QPushButton("Apply to the selected area");
    form->addRow(apply);
    connect(apply, &QPushButton::clicked, this, [this] { ApplyInspector(); });
    auto* dock = new QDockWidget("Selected area", this);
    dock->setWidget(panel);
    addDockWidget(Qt::RightDockWidgetArea, dock);
  }

  void RefreshInspector() {
    TxArea r{};
    if (Failed(ctl_->get_SelectedArea(&r))) return;
    Inspector& in = inspector_;
    in.id->setText(Q(r.ID));
    in.desc->setText(Q(r.Desc));
    in.type->setCurrentIndex(r.AreaType);
    in.align->setCurrentIndex(r.Align);
    in.left->setValue(r.Left);
    in.top->setValue(r.Top);
    in.width->setValue(r.Width);
    in.height->setValue(r.Height);
    in.value->setText(Q(r.Value));
    in.splitCount->setValue(r.SplitCount);
    in.wordsPerLine->setValue(r.WordsPerLine);
    in.lineCount->setValue(r.LineCount);
    in.isPrint->setChecked(r.IsPrint != 0);
    in.autoWrap->setChecked(r.IsAutoWrap != 0);
    in.font->setText(Q(r.FontName));
    in.maxFontSize->setValue(r.MaxFontSize);
    for (BSTR b : {r.ID, r.Desc, r.Value, r.FontName}) SysFreeString(b);
    int32_t count = 0;
    ctl_->get_SelectCount(&count);
    statusBar()->showMessage(count > 1 ? QString("%1 areas selected: Apply changes the "
                                                 "position, size, value and font of all")
                                             .arg(count)
                                       : QString());
  }

  void ApplyInspector() {
    const Inspector& in = inspector_;
    Bstr id = B(in.id->text()), desc = B(in.desc->text()), value = B(in.value->text()),
         font = B(in.font->text());
    TxArea r{};
    r.ID = id.Get();
    r.Desc = desc.Get();
    r.AreaType = in.type->currentIndex();
    r.Align = in.align->currentIndex();
    r.WordsPerLine = in.wordsPerLine->value();
    r.LineCount = in.lineCount->value();
    r.Left = in.left->value();
    r.Top = in.top->value();
    r.Width = in.width->value();
    r.Height = in.height->value();
    r.Value = value.Get();
    r.SplitCount = in.splitCount->value();
    r.IsPrint = in.isPrint->isChecked() ? VARIANT_TRUE : VARIANT_FALSE;
    r.FontName = font.Get();
    r.MaxFontSize = in.maxFontSize->value();
    r.IsAutoWrap = in.autoWrap->isChecked() ? VARIANT_TRUE : VARIANT_FALSE;
    if (Check(ctl_->put_SelectedArea(r), "Changing the area")) {
      RefreshValues();
      RefreshInspector();
    }
  }

  void BuildPrintDock() {
    auto* panel = new QWidget;
    auto* form = new QFormLayout(panel);
    printer_ = new QComboBox;
    printer_->setEditable(true);
    printer_->addItems(QPrinterInfo::availablePrinterNames());
    printer_->setCurrentText(QPrinterInfo::defaultPrinterName());
    offsetH_ = MmBox();
    offsetV_ = MmBox();
    offsetH_->setToolTip("A positive value moves the print to the left");
    offsetV_->setToolTip("A positive value moves the print up");
    orientation_ = new QComboBox;
    orientation_->addItems({"portrait", "landscape"});
    placement_ = new QComboBox;
    placement_->addItems({"left", "right", "centre"});
    auto* printBack = new QCheckBox("print the background picture");
    connect(printBack, &QCheckBox::toggled, this,
            [this](bool on) { ctl_->put_isPrintBack(on ? VARIANT_TRUE : VARIANT_FALSE); });
    form->addRow("Printer", printer_);
    form->addRow("Horizontal offset", offsetH_);
    form->addRow("Vertical offset", offsetV_);
    form->addRow("Orientation", orientation_);
    form->addRow("Placement", placement_);
    form->addRow("", printBack);
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton("Print");
    auto* calibrate = new QPushButton("Calibration page");
    buttons->addWidget(print);
    buttons->addWidget(calibrate);
    form->addRow(buttons);
    connect(print, &QPushButton::clicked, this, [this] {
      if (Check(ctl_->Print(B(printer_->currentText()).Get(), offsetH_->value(),
                            offsetV_->value(), orientation_->currentIndex(),
                            placement_->currentIndex()),
                "Printing")) {
        statusBar()->showMessage("Printed on " + printer_->currentText());
      }
    });
    connect(calibrate, &QPushButton::clicked, this, [this] {
      if (Check(ctl_->PrintOffset(B(printer_->currentText()).Get(), offsetH_->value(),
                                  offsetV_->value(), orientation_->currentIndex()),
                "Printing the calibration page")) {
        statusBar()->showMessage("Calibration page printed on " + printer_->currentText() +
                                 ": measure both lines' distance from the paper edge");
      }
    });
    auto* dock = new QDockWidget("Print", this);
    dock->setWidget(panel);
    addDockWidget(Qt::RightDockWidgetArea, dock);
  }

  void ConnectEvents() {
    sink_.onEvent = [this](DISPID id) {
      if (id == dispOnSelectedChange) QTimer::singleShot(0, this, [this] { RefreshInspector(); });
    };
    ComPtr<IConnectionPointContainer> container;
    if (Failed(ctl_.As(IID_IConnectionPointContainer, &container))) return;
    if (Failed(container->FindConnectionPoint(DIID_IPrintedFormXEvents, point_.Out()))) return;
    point_->Advise(&sink_, &cookie_);
  }

  ComPtr<IPrintedFormX> ctl_;
  QWidget* form_;
  EventSink sink_;
  ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
  QString file_;
  QString key_;
  bool refreshing_ = false;
  QTableWidget* values_ = nullptr;
  QCheckBox* backCheck_ = nullptr;
  Inspector inspector_{};
  QComboBox* printer_ = nullptr;
  QDoubleSpinBox* offsetH_ = nullptr;
  QDoubleSpinBox* offsetV_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QComboBox* placement_ = nullptr;
};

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
    DesignerWindow main(control, form);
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
