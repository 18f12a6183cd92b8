#include "tools/pagina-designer/designer_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <cmath>
#include <span>

#include "platform/com/errorinfo.h"
#include "platform/com/variant.h"
#include "render/layout.h"
#include "render/printer_setup.h"
#include "render/qstring_ansi.h"
#include "template/template_file.h"
#include "tools/pagina-designer/calibration_dialog.h"

namespace pagina::designer {

using namespace ts::com;  // NOLINT
using namespace pagina::com;

namespace {

QString Q(BSTR text) { return QString::fromStdU16String(std::u16string(BstrView(text))); }
Bstr B(const QString& text) { return Bstr(text.toStdU16String()); }

// The record of the selected area; its strings are released with it.
struct Record {
  TxArea r{};
  Record() = default;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() {
    for (BSTR b : {r.ID, r.Desc, r.Value, r.FontName}) SysFreeString(b);
  }
};

QSettings Settings() { return QSettings("pagina", "pagina-designer"); }

constexpr double kEpsilon = 1e-6;

QDoubleSpinBox* MmBox() {
  auto* box = new QDoubleSpinBox;
  box->setRange(-1000, 1000);
  box->setDecimals(3);
  box->setSuffix(" mm");
  return box;
}

// The grid point nearest to `raw`, kept strictly between `low` and `high` when `raw` is (the
// view refuses a drag that makes an area touch the form's edges or shrink to 2 mm).
double SnapBetween(double raw, double low, double high, double grid) {
  double s = std::round(raw / grid) * grid;
  if (raw > low && s <= low) s += grid;
  if (raw < high && s >= high) s -= grid;
  return s;
}

}  // namespace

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

// Red marks over the view's picture on the areas whose value does not fit; a child of the
// view's image that lets every mouse event through to it.
class OverflowOverlay final : public QWidget {
 public:
  explicit OverflowOverlay(QWidget* image) : QWidget(image) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(image->rect());
  }
  void SetAreas(std::vector<QRectF> areas, double formWidth, double formHeight) {
    areas_ = std::move(areas);
    formWidth_ = formWidth;
    formHeight_ = formHeight;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (areas_.empty() || formWidth_ <= 0 || formHeight_ <= 0) return;
    QPainter p(this);
    p.setPen(QPen(QColor(220, 0, 0), 2));
    for (const QRectF& a : areas_) {
      const QRect r(QPoint(qRound(width() * a.left() / formWidth_),
                           qRound(height() * a.top() / formHeight_)),
                    QPoint(qRound(width() * a.right() / formWidth_),
                           qRound(height() * a.bottom() / formHeight_)));
      p.fillRect(r, QColor(255, 0, 0, 40));
      p.drawRect(r);
    }
  }

 private:
  std::vector<QRectF> areas_;
  double formWidth_ = 0, formHeight_ = 0;
};

DesignerWindow::DesignerWindow(ComPtr<IPrintedFormX> control, QWidget* form)
    : ctl_(std::move(control)), form_(form), sink_(std::make_unique<EventSink>()) {
  prompts_.unsavedChanges = [this](const QString& action) {
    return QMessageBox::question(
        this, "Pagina designer",
        "The template " + QFileInfo(file_).fileName() + " has unsaved changes. Save them before " +
            action + "?",
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  };
  prompts_.warning = [this](const QString& text) {
    QMessageBox::warning(this, "Pagina designer", text);
  };
  resize(1280, 760);
  setCentralWidget(form_);
  image_ = form_->findChild<QWidget*>("Image1");
  if (image_) {
    overlay_ = new OverflowOverlay(image_);
    image_->installEventFilter(this);
  }
  form_->installEventFilter(this);
  for (QWidget* child : form_->findChildren<QWidget*>()) child->installEventFilter(this);
  snap_ = Settings().value("snapToGrid", false).toBool();
  BuildMenus();
  BuildValuesDock();
  BuildInspectorDock();
  BuildPrintDock();
  ConnectEvents();
  UpdateTitle();
  UpdateEditActions();
  statusBar()->showMessage("Open a template file to start (File > Open).");
}

DesignerWindow::~DesignerWindow() {
  if (image_) image_->removeEventFilter(this);
  form_->removeEventFilter(this);
  for (QWidget* child : form_->findChildren<QWidget*>()) child->removeEventFilter(this);
  delete overlay_;
  if (point_ && cookie_) point_->Unadvise(cookie_);
  point_.Reset();
  takeCentralWidget();  // the control owns its form
  ctl_.Reset();
}

// ---- messages ----

bool DesignerWindow::Check(HRESULT hr, const QString& what) {
  if (Succeeded(hr)) return true;
  const std::optional<std::string> description = TakeErrorDescription();
  Warn(what + " failed: " +
       (description ? QString::fromStdString(*description)
                    : QString::fromStdString(HresultName(hr))));
  return false;
}

void DesignerWindow::Warn(const QString& text) {
  statusBar()->showMessage(text);
  if (prompts_.warning) prompts_.warning(text);
}

bool DesignerWindow::ConfirmDiscard(const QString& action) {
  if (!IsModified()) return true;
  const QMessageBox::StandardButton answer = prompts_.unsavedChanges(action);
  if (answer == QMessageBox::Save) return Save();
  return answer == QMessageBox::Discard;
}

void DesignerWindow::closeEvent(QCloseEvent* event) {
  if (ConfirmDiscard("closing")) {
    event->accept();
  } else {
    event->ignore();
  }
}

// ---- menus ----

void DesignerWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("&Open...", QKeySequence::Open, [this] { OpenDialog(); });
  recentMenu_ = file->addMenu("Open &recent");
  connect(recentMenu_, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
  file->addAction("&Save", QKeySequence::Save, [this] {
    if (!file_.isEmpty()) Save();
  });
  file->addAction("Save &as...", QKeySequence::SaveAs, [this] { SaveAsDialog(); });
  file->addSeparator();
  file->addAction("&Quit", QKeySequence::Quit, [this] { close(); });

  QMenu* edit = menuBar()->addMenu("&Edit");
  undoAction_ = edit->addAction("&Undo", QKeySequence::Undo, [this] { Undo(); });
  redoAction_ = edit->addAction("&Redo", QKeySequence::Redo, [this] { Redo(); });
  edit->addSeparator();
  snapAction_ = edit->addAction("S&nap to 0.5 mm");
  snapAction_->setToolTip("Drags put the moved edges on a 0.5 mm grid");
  snapAction_->setCheckable(true);
  snapAction_->setChecked(snap_);
  connect(snapAction_, &QAction::toggled, this, [this](bool on) { SetSnapToGrid(on); });
  edit->addSeparator();
  edit->addAction("Arrow keys move the selection by 0.1 mm, with Shift by 1 mm")
      ->setEnabled(false);

  QToolBar* tools = addToolBar("View");
  tools->addAction(undoAction_);
  tools->addAction(redoAction_);
  tools->addSeparator();
  tools->addAction("Zoom in", [this] { Zoom(120); });
  tools->addAction("Zoom out", [this] { Zoom(-120); });
  modifyCheck_ = new QCheckBox("Can modify (drag areas)");
  tools->addWidget(modifyCheck_);
  connect(modifyCheck_, &QCheckBox::toggled, this, [this](bool on) {
    ctl_->put_CanModify(on ? VARIANT_TRUE : VARIANT_FALSE);
    ctl_->paint();
  });
  tools->addAction(snapAction_);
  auto* back = new QCheckBox("Show background");
  back->setChecked(true);
  tools->addWidget(back);
  connect(back, &QCheckBox::toggled, this, [this](bool on) {
    if (refreshing_) return;
    ctl_->put_isDrawBack(on ? VARIANT_TRUE : VARIANT_FALSE);
    ctl_->paint();
    Commit(on ? "Show the background" : "Hide the background");
  });
  backCheck_ = back;
}

void DesignerWindow::FillRecentMenu() {
  recentMenu_->clear();
  const QStringList list = recent_.List();
  for (const QString& path : list) {
    recentMenu_->addAction(QFileInfo(path).fileName() + "  (" + QFileInfo(path).path() + ")",
                           [this, path] { Open(path, key_); });
  }
  if (list.isEmpty()) recentMenu_->addAction("No recent files")->setEnabled(false);
  recentMenu_->addSeparator();
  recentMenu_->addAction("Clear the list", [this] { recent_.Clear(); });
}

void DesignerWindow::OpenDialog() {
  const QString name = QFileDialog::getOpenFileName(this, "Open template", QFileInfo(file_).path(),
                                                    "Templates (*.tpl);;All files (*)");
  if (name.isEmpty()) return;
  bool ok = false;
  const QString key = QInputDialog::getText(
      this, "Template key", "Key (leave empty for the default key):", QLineEdit::Password, key_,
      &ok);
  if (ok) Open(name, key);
}

void DesignerWindow::SaveAsDialog() {
  if (file_.isEmpty()) return;
  const QString name = QFileDialog::getSaveFileName(this, "Save template", file_,
                                                    "Templates (*.tpl);;All files (*)");
  if (!name.isEmpty()) Save(name);
}

void DesignerWindow::UpdateTitle() {
  setWindowTitle(file_.isEmpty() ? QString("Pagina designer")
                                 : "Pagina designer - " + QFileInfo(file_).fileName() + "[*]");
  setWindowModified(IsModified());
}

void DesignerWindow::UpdateEditActions() {
  undoAction_->setEnabled(history_.CanUndo());
  redoAction_->setEnabled(history_.CanRedo());
  undoAction_->setText(history_.CanUndo() ? "&Undo " + history_.UndoLabel() : "&Undo");
  redoAction_->setText(history_.CanRedo() ? "&Redo " + history_.RedoLabel() : "&Redo");
}

// Zoom steps go to the view as the user's Ctrl+wheel would.
void DesignerWindow::Zoom(int delta) {
  if (!image_) return;
  const QPointF at(1, 1);
  QWheelEvent ev(at, image_->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                 Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(image_, &ev);
}

// ---- files ----

bool DesignerWindow::Open(const QString& file, const QString& key) {
  if (!ConfirmDiscard("opening " + QFileInfo(file).fileName())) return false;
  history_.Clear();
  current_.reset();
  const bool loaded = Check(ctl_->LoadTemplate(B(file).Get(), B(key).Get()), "Opening " + file);
  values_.clear();
  if (!loaded) {
    file_.clear();
    if (!QFileInfo::exists(file)) recent_.Remove(file);
  } else {
    file_ = file;
    key_ = key;
    ctl_->paint();
    recent_.Add(file);
  }
  RefreshValues();
  if (loaded) {
    current_ = Snapshot();
    if (current_) saved_ = current_;
  }
  UpdateMirror(true);
  RefreshInspector();
  UpdateTitle();
  UpdateEditActions();
  if (loaded) {
    statusBar()->showMessage(current_ ? "Opened " + file
                                      : "Opened " + file +
                                            ": it has no background picture, so it cannot be "
                                            "saved and edits cannot be undone.");
  }
  return loaded;
}

bool DesignerWindow::Save(const QString& file) {
  const QString name = file.isEmpty() ? file_ : file;
  if (name.isEmpty()) return false;
  Commit("Change");
  if (!Check(ctl_->SaveTemplate(B(name).Get(), B(key_).Get()), "Saving " + name)) return false;
  file_ = name;
  if (current_) saved_ = current_;
  recent_.Add(name);
  UpdateTitle();
  statusBar()->showMessage("Saved " + name);
  return true;
}

bool DesignerWindow::IsModified() const {
  return current_ && (!saved_ || !current_->SameTemplate(*saved_));
}

// ---- history ----

std::optional<DocumentState> DesignerWindow::Snapshot() {
  if (file_.isEmpty() || !scratch_.isValid()) return std::nullopt;
  const QString path = scratch_.filePath("state.tpl");
  if (Failed(ctl_->SaveTemplate(B(path).Get(), nullptr))) {
    TakeErrorDescription();
    return std::nullopt;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  std::optional<DocumentState> s = DocumentState::FromFile(f.readAll(), values_);
  if (s && current_ && s->picture == current_->picture) s->picture = current_->picture;
  return s;
}

void DesignerWindow::Commit(const QString& label, bool mergeable) {
  if (restoring_ || !current_) return;
  std::optional<DocumentState> now = Snapshot();
  if (!now || *now == *current_) return;
  const bool templateChanged = !now->SameTemplate(*current_);
  history_.Record(label, *current_, *now, mergeable);
  current_ = std::move(now);
  UpdateMirror(templateChanged);
  UpdateTitle();
  UpdateEditActions();
}

void DesignerWindow::Undo() {
  if (const std::optional<DocumentState> s = history_.Undo()) Restore(*s);
}

void DesignerWindow::Redo() {
  if (const std::optional<DocumentState> s = history_.Redo()) Restore(*s);
}

void DesignerWindow::Restore(const DocumentState& state) {
  if (!current_) return;
  restoring_ = true;
  const bool templateChanged = !state.SameTemplate(*current_);
  if (templateChanged) {
    Record selected;
    ctl_->get_SelectedArea(&selected.r);
    const QString primary = Q(selected.r.ID);
    const QString path = scratch_.filePath("restore.tpl");
    QFile f(path);
    const QByteArray bytes = state.FileBytes();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
      restoring_ = false;
      Warn("Undoing failed: cannot write " + path);
      return;
    }
    f.close();
    // Saved files carry the default key whatever key the template was opened with.
    if (!Check(ctl_->LoadTemplate(B(path).Get(), nullptr), "Undoing")) {
      restoring_ = false;
      return;
    }
    values_ = state.values;
    RefreshValues();
    for (int i = 0; i < ids_.size() && i < values_.size(); ++i) {
      if (!values_[i].isEmpty()) ctl_->SetValue(B(ids_[i]).Get(), B(values_[i]).Get());
    }
    if (!primary.isEmpty()) ctl_->SelectArea(B(primary).Get());
  } else {
    for (int i = 0; i < ids_.size() && i < state.values.size(); ++i) {
      if (state.values[i] != values_.value(i)) {
        ctl_->SetValue(B(ids_[i]).Get(), B(state.values[i]).Get());
      }
    }
    values_ = state.values;
    RefreshValues();
  }
  ctl_->paint();
  current_ = state;
  restoring_ = false;
  UpdateMirror(templateChanged);
  RefreshInspector();
  UpdateTitle();
  UpdateEditActions();
}

// ---- values and overflow ----

int DesignerWindow::IndexOf(const QString& id) const { return ids_.lastIndexOf(id); }

void DesignerWindow::SetValue(const QString& id, const QString& value) {
  ctl_->SetValue(B(id).Get(), B(value).Get());
  const int i = IndexOf(id);
  if (i >= 0 && i < values_.size()) values_[i] = value;
  if (i >= 0 && i < valuesTable_->rowCount()) {
    refreshing_ = true;
    valuesTable_->item(i, 2)->setText(value);
    refreshing_ = false;
  }
  ctl_->paint();
  history_.Break();
  Commit("Value of " + id);
}

QString DesignerWindow::Value(const QString& id) const { return values_.value(IndexOf(id)); }

void DesignerWindow::Select(const QString& id) {
  ctl_->SelectArea(B(id).Get());
  ctl_->paint();
  history_.Break();
  RefreshInspector();
}

void DesignerWindow::SetCanModify(bool on) { modifyCheck_->setChecked(on); }

QStringList DesignerWindow::OverflowingAreas() const { return overflow_; }

void DesignerWindow::BuildValuesDock() {
  valuesTable_ = new QTableWidget(0, 3);
  valuesTable_->setHorizontalHeaderLabels({"ID", "Description", "Value"});
  valuesTable_->horizontalHeader()->setStretchLastSection(true);
  valuesTable_->setColumnWidth(0, 90);
  valuesTable_->setColumnWidth(1, 110);
  valuesTable_->setMinimumWidth(340);
  valuesTable_->verticalHeader()->hide();
  connect(valuesTable_, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (refreshing_ || column != 2 || row >= ids_.size()) return;
    SetValue(ids_[row], valuesTable_->item(row, 2)->text());
  });
  connect(valuesTable_, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (row < ids_.size()) Select(ids_[row]);
  });
  auto* dock = new QDockWidget("Values", this);
  dock->setWidget(valuesTable_);
  addDockWidget(Qt::LeftDockWidgetArea, dock);
}

void DesignerWindow::RefreshValues() {
  refreshing_ = true;
  BSTR list = nullptr;
  ctl_->get_AreaList(&list);
  const QString text = Q(list);
  SysFreeString(list);
  ids_.clear();
  valuesTable_->setRowCount(0);
  for (const QString& entry : text.split(',', Qt::SkipEmptyParts)) {
    const qsizetype bar = entry.indexOf('|');
    const int row = valuesTable_->rowCount();
    ids_.append(entry.left(bar));
    valuesTable_->insertRow(row);
    auto* id = new QTableWidgetItem(entry.left(bar));
    auto* desc = new QTableWidgetItem(bar < 0 ? QString() : entry.mid(bar + 1));
    id->setFlags(id->flags() & ~Qt::ItemIsEditable);
    desc->setFlags(desc->flags() & ~Qt::ItemIsEditable);
    valuesTable_->setItem(row, 0, id);
    valuesTable_->setItem(row, 1, desc);
    valuesTable_->setItem(row, 2, new QTableWidgetItem(values_.value(row)));
  }
  while (values_.size() < ids_.size()) values_.append(QString());
  values_ = values_.mid(0, ids_.size());
  VARIANT_BOOL back = VARIANT_TRUE, printBack = VARIANT_FALSE;
  ctl_->get_isDrawBack(&back);
  ctl_->get_isPrintBack(&printBack);
  backCheck_->setChecked(back != 0);
  printBackCheck_->setChecked(printBack != 0);
  refreshing_ = false;
}

void DesignerWindow::UpdateMirror(bool templateChanged) {
  overflow_.clear();
  std::vector<QRectF> marks;
  if (!current_) {
    mirror_.reset();
  } else {
    try {
      if (templateChanged || !mirror_) {
        auto t = std::make_unique<TTemplate>();
        const QByteArray bytes = current_->FileBytes();
        LoadTemplateBytes(*t, std::span(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                        static_cast<size_t>(bytes.size())),
                          "");
        const bool sized = mirror_ && mirror_->Width == t->Width &&
                           mirror_->Height == t->Height && LayoutBitmap() != nullptr;
        mirror_ = std::move(t);
        if (!sized) PrepareLayoutBitmap(mirror_.get(), {});
      }
      for (size_t i = 0; i < mirror_->Areas.size(); ++i) {
        TArea& a = *mirror_->Areas[i];
        a.Value = FromQString(values_.value(static_cast<qsizetype>(i)));
        if (LayoutArea(mirror_.get(), a) == LayoutOutcome::Overflow) {
          overflow_.append(ToQString(a.ID));
          marks.emplace_back(a.Left, a.Top, a.Width, a.Height);
        }
      }
    } catch (const std::exception& e) {
      mirror_.reset();
      statusBar()->showMessage("Cannot check whether the values fit: " +
                               QString::fromStdString(e.what()));
    }
  }
  if (overlay_) {
    overlay_->SetAreas(std::move(marks), mirror_ ? mirror_->Width : 0,
                       mirror_ ? mirror_->Height : 0);
  }
  refreshing_ = true;
  for (int row = 0; row < valuesTable_->rowCount(); ++row) {
    QTableWidgetItem* item = valuesTable_->item(row, 2);
    const bool over = mirror_ && row < static_cast<int>(mirror_->Areas.size()) &&
                      overflow_.contains(ToQString(mirror_->Areas[row]->ID));
    item->setBackground(over ? QColor(255, 200, 200) : QBrush());
    item->setToolTip(over ? "This value does not fit the area at any size down to 2 mm." : "");
  }
  refreshing_ = false;
  if (!overflow_.isEmpty()) {
    statusBar()->showMessage("Does not fit at any size down to 2 mm: " + overflow_.join(", "));
  }
}

// ---- inspector ----

void DesignerWindow::BuildInspectorDock() {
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

void DesignerWindow::RefreshInspector() {
  Record rec;
  if (Failed(ctl_->get_SelectedArea(&rec.r))) return;
  const TxArea& r = rec.r;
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
  int32_t count = 0;
  ctl_->get_SelectCount(&count);
  // With several areas selected, Apply changes only the fields the user edits; values are
  // filled per area in the values panel.
  in.value->setEnabled(count <= 1);
  for (QWidget* w : std::initializer_list<QWidget*>{in.id, in.desc, in.type, in.align,
                                                    in.splitCount, in.wordsPerLine,
                                                    in.lineCount, in.isPrint, in.autoWrap}) {
    w->setEnabled(count <= 1);
  }
  if (count > 1) {
    statusBar()->showMessage(QString("%1 areas selected: Apply changes the position, size and "
                                     "font fields you edit on all of them")
                                 .arg(count));
  }
}

int DesignerWindow::PrimaryIndex() {
  Record rec;
  if (Failed(ctl_->get_SelectedArea(&rec.r))) return -1;
  const QString id = Q(rec.r.ID);
  int found = -1;
  for (int i = 0; i < ids_.size(); ++i) {
    if (ids_[i] != id) continue;
    found = i;
    // Of areas sharing the identifier, the one at the record's place.
    if (mirror_ && i < static_cast<int>(mirror_->Areas.size())) {
      const TArea& a = *mirror_->Areas[i];
      if (std::fabs(a.Left - rec.r.Left) < 5e-4 && std::fabs(a.Top - rec.r.Top) < 5e-4) {
        return i;
      }
    }
  }
  return found;
}

std::optional<DesignerWindow::Geometry> DesignerWindow::SelectedGeometry() {
  int32_t count = 0;
  ctl_->get_SelectCount(&count);
  Record rec;
  if (count == 0 || Failed(ctl_->get_SelectedArea(&rec.r))) return std::nullopt;
  return Geometry{rec.r.Left, rec.r.Top, rec.r.Width, rec.r.Height};
}

void DesignerWindow::ApplyInspector() {
  const Inspector& in = inspector_;
  Record before;
  if (file_.isEmpty() || Failed(ctl_->get_SelectedArea(&before.r))) return;
  int32_t count = 0;
  ctl_->get_SelectCount(&count);
  const bool several = count > 1;
  const int primary = PrimaryIndex();
  Bstr id = B(in.id->text()), desc = B(in.desc->text()),
       value = B(several ? QString("nochange") : in.value->text()),
       font = B(several && in.font->text() == Q(before.r.FontName) ? QString() : in.font->text());
  // Several areas: a field left as shown keeps each area's own (negative numbers and an
  // empty font face mean "unchanged" to the control).
  auto field = [several](double shown, double edited) {
    return several && std::fabs(shown - edited) < kEpsilon ? -1.0 : edited;
  };
  TxArea r{};
  r.ID = id.Get();
  r.Desc = desc.Get();
  r.AreaType = in.type->currentIndex();
  r.Align = in.align->currentIndex();
  r.WordsPerLine = in.wordsPerLine->value();
  r.LineCount = in.lineCount->value();
  r.Left = field(before.r.Left, in.left->value());
  r.Top = field(before.r.Top, in.top->value());
  r.Width = field(before.r.Width, in.width->value());
  r.Height = field(before.r.Height, in.height->value());
  r.Value = value.Get();
  r.SplitCount = in.splitCount->value();
  r.IsPrint = in.isPrint->isChecked() ? VARIANT_TRUE : VARIANT_FALSE;
  r.FontName = font.Get();
  r.MaxFontSize = several && in.maxFontSize->value() == before.r.MaxFontSize
                      ? -1
                      : in.maxFontSize->value();
  r.IsAutoWrap = in.autoWrap->isChecked() ? VARIANT_TRUE : VARIANT_FALSE;
  if (!Check(ctl_->put_SelectedArea(r), "Changing the area")) return;
  if (!several && primary >= 0 && primary < values_.size()) values_[primary] = in.value->text();
  RefreshValues();
  RefreshInspector();
  history_.Break();
  Commit(several ? QString("Properties of %1 areas").arg(count)
                 : "Properties of " + in.id->text());
}

// ---- print panel ----

void DesignerWindow::BuildPrintDock() {
  auto* panel = new QWidget;
  auto* form = new QFormLayout(panel);
  printer_ = new QComboBox;
  printer_->setEditable(true);
  printer_->addItems(QPrinterInfo::availablePrinterNames());
  printer_->setCurrentText(QPrinterInfo::defaultPrinterName());
  useProfile_ = new QCheckBox("use the printer's calibration");
  useProfile_->setChecked(true);
  profileText_ = new QLabel;
  profileText_->setWordWrap(true);
  offsetH_ = MmBox();
  offsetV_ = MmBox();
  offsetH_->setToolTip("A positive value moves the print to the left");
  offsetV_->setToolTip("A positive value moves the print up");
  orientation_ = new QComboBox;
  orientation_->addItems({"portrait", "landscape"});
  placement_ = new QComboBox;
  placement_->addItems({"left", "right", "centre"});
  printBackCheck_ = new QCheckBox("print the background picture");
  connect(printBackCheck_, &QCheckBox::toggled, this, [this](bool on) {
    if (refreshing_) return;
    ctl_->put_isPrintBack(on ? VARIANT_TRUE : VARIANT_FALSE);
    Commit(on ? "Print the background" : "Do not print the background");
  });
  form->addRow("Printer", printer_);
  form->addRow("", useProfile_);
  form->addRow(profileText_);
  form->addRow("Horizontal offset", offsetH_);
  form->addRow("Vertical offset", offsetV_);
  form->addRow("Orientation", orientation_);
  form->addRow("Placement", placement_);
  form->addRow("", printBackCheck_);
  auto* buttons = new QHBoxLayout;
  auto* print = new QPushButton("Print");
  auto* calibrate = new QPushButton("Calibrate...");
  buttons->addWidget(print);
  buttons->addWidget(calibrate);
  form->addRow(buttons);
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  calibration_ = new CalibrationDialog(
      {[this] { return printer_->currentText(); }, [this] { return CorrectionInForce(); },
       [this](const PrintCorrection& c) { return PrintCalibrationPage(c); },
       [this] {
         useProfile_->setChecked(true);
         RefreshPrintPanel();
       }},
      this);
  connect(calibrate, &QPushButton::clicked, this, [this] { calibration_->Start(); });
  connect(printer_, &QComboBox::currentTextChanged, this, [this] { RefreshPrintPanel(); });
  connect(useProfile_, &QCheckBox::toggled, this, [this] { RefreshPrintPanel(); });
  auto* dock = new QDockWidget("Print", this);
  dock->setWidget(panel);
  addDockWidget(Qt::RightDockWidgetArea, dock);
  RefreshPrintPanel();
}

void DesignerWindow::RefreshPrintPanel() {
  profile_.reset();
  const QString name = printer_->currentText();
  QString problem;
  try {
    if (!name.isEmpty()) profile_ = ProfileStore(DefaultProfilePath()).Find(name.toStdString());
  } catch (const ProfileError& e) {
    problem = "The calibration profiles cannot be read: " + QString::fromStdString(e.what());
  }
  const bool fromProfile = useProfile_->isChecked() && profile_;
  offsetH_->setEnabled(!fromProfile);
  offsetV_->setEnabled(!fromProfile);
  if (fromProfile) {
    offsetH_->setValue(profile_->OffsetHmm);
    offsetV_->setValue(profile_->OffsetVmm);
    profileText_->setText("Calibrated: " + DescribeCorrection(*profile_) + ".");
  } else if (!problem.isEmpty()) {
    profileText_->setText(problem);
  } else if (useProfile_->isChecked()) {
    profileText_->setText("No calibration saved for this printer.");
  } else {
    profileText_->setText("These offsets replace the calibration.");
  }
}

void DesignerWindow::SetPrinter(const QString& name) { printer_->setCurrentText(name); }
void DesignerWindow::SetUseProfile(bool on) { useProfile_->setChecked(on); }
void DesignerWindow::SetOffsets(double horizontalMm, double verticalMm) {
  offsetH_->setValue(horizontalMm);
  offsetV_->setValue(verticalMm);
}

PrintCorrection DesignerWindow::CorrectionInForce() const {
  if (useProfile_->isChecked() && profile_) return *profile_;
  return PrintCorrection{offsetH_->value(), offsetV_->value(), 1, 1};
}

bool DesignerWindow::Print() {
  const PrintCorrection c = CorrectionInForce();
  const QString printer = printer_->currentText();
  bool printed = false;
  if (c.ScaleX == 1 && c.ScaleY == 1) {
    printed = Check(ctl_->Print(B(printer).Get(), c.OffsetHmm, c.OffsetVmm,
                                orientation_->currentIndex(), placement_->currentIndex()),
                    "Printing");
  } else if (!mirror_) {
    Warn("Printing with a scale correction needs a template that can be saved.");
  } else {
    // The control prints without a scale; the engine prints the same form with it.
    try {
      PrintTemplatePages(*mirror_, FromQString(printer), orientation_->currentIndex() == otLandscape,
                         static_cast<TxAlign>(placement_->currentIndex()), c, 1, [this](size_t) {
                           for (auto& a : mirror_->Areas) LayoutArea(mirror_.get(), *a);
                         });
      printed = true;
    } catch (const std::exception& e) {
      Warn("Printing failed: " + QString::fromStdString(e.what()));
    }
  }
  if (printed) statusBar()->showMessage("Printed on " + printer);
  return printed;
}

bool DesignerWindow::PrintCalibrationPage(const PrintCorrection& c) {
  const QString printer = printer_->currentText();
  if (c.ScaleX == 1 && c.ScaleY == 1) {
    return Check(ctl_->PrintOffset(B(printer).Get(), c.OffsetHmm, c.OffsetVmm,
                                   orientation_->currentIndex()),
                 "Printing the calibration page");
  }
  try {
    PrintCalibrationPageCorrected(FromQString(printer),
                                  orientation_->currentIndex() == otLandscape, c);
    return true;
  } catch (const std::exception& e) {
    Warn("Printing the calibration page failed: " + QString::fromStdString(e.what()));
    return false;
  }
}

// ---- keys and mouse on the view ----

void DesignerWindow::SetSnapToGrid(bool on) {
  snap_ = on;
  if (snapAction_->isChecked() != on) snapAction_->setChecked(on);
  Settings().setValue("snapToGrid", on);
}

bool DesignerWindow::Nudge(int key, Qt::KeyboardModifiers modifiers) {
  TxDirection direction;
  switch (key) {
    case Qt::Key_Left: direction = dtLeft; break;
    case Qt::Key_Right: direction = dtRight; break;
    case Qt::Key_Up: direction = dtUp; break;
    case Qt::Key_Down: direction = dtDown; break;
    default: return false;
  }
  modifiers &= ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) return false;
  int32_t count = 0;
  if (file_.isEmpty() || Failed(ctl_->get_SelectCount(&count)) || count == 0) return false;
  VARIANT_BOOL canModify = VARIANT_FALSE;
  ctl_->get_CanModify(&canModify);
  if (!canModify) {
    statusBar()->showMessage("Turn on \"Can modify\" to move areas with the arrow keys.");
    return true;
  }
  ctl_->MoveSelectedArea(direction,
                         modifiers == Qt::ShiftModifier ? kCoarseNudgeMm : kFineNudgeMm);
  Commit("Nudge", true);
  RefreshInspector();
  return true;
}

void DesignerWindow::DragStep(QObject* image, QEvent* move) {
  const std::optional<Geometry> before = SelectedGeometry();
  image->event(move);  // the view's own drag step first
  const std::optional<Geometry> after = SelectedGeometry();
  if (!before || !after || !dragStart_) return;
  if (!dragRaw_) dragRaw_ = *dragStart_;
  // The unsnapped geometry follows what the view did, edge by edge.
  Geometry& raw = *dragRaw_;
  const double dl = after->left - before->left, dt = after->top - before->top;
  const double dr = after->left + after->width - before->left - before->width;
  const double db = after->top + after->height - before->top - before->height;
  raw.left += dl;
  raw.top += dt;
  raw.width += dr - dl;
  raw.height += db - dt;
  if (std::fabs(dl) + std::fabs(dt) + std::fabs(dr) + std::fabs(db) < kEpsilon) return;
  double formWidth = 0, formHeight = 0;
  ctl_->get_TicketlWidth(&formWidth);
  ctl_->get_TicketHeight(&formHeight);
  const bool moved = std::fabs(after->width - before->width) < kEpsilon &&
                     std::fabs(after->height - before->height) < kEpsilon;
  if (moved) {
    // A move keeps the size and puts the corner on the grid (every selected area moves by
    // the same amount).
    const double left = SnapBetween(raw.left, 0, formWidth - after->width, kGridMm);
    const double top = SnapBetween(raw.top, 0, formHeight - after->height, kGridMm);
    if (std::fabs(left - after->left) > kEpsilon) ctl_->MoveSelectedArea(dtRight, left - after->left);
    if (std::fabs(top - after->top) > kEpsilon) ctl_->MoveSelectedArea(dtDown, top - after->top);
    return;
  }
  int32_t count = 0;
  ctl_->get_SelectCount(&count);
  if (count != 1) return;  // a record written back would change every selected area
  // A resize puts the edges this drag moved on the grid.
  const Geometry& start = *dragStart_;
  double l = after->left, t = after->top;
  double r = after->left + after->width, b = after->top + after->height;
  if (std::fabs(raw.left - start.left) > kEpsilon) l = SnapBetween(raw.left, 0, r - 2, kGridMm);
  if (std::fabs(raw.top - start.top) > kEpsilon) t = SnapBetween(raw.top, 0, b - 2, kGridMm);
  if (std::fabs(raw.left + raw.width - start.left - start.width) > kEpsilon) {
    r = SnapBetween(raw.left + raw.width, l + 2, formWidth, kGridMm);
  }
  if (std::fabs(raw.top + raw.height - start.top - start.height) > kEpsilon) {
    b = SnapBetween(raw.top + raw.height, t + 2, formHeight, kGridMm);
  }
  Record rec;
  if (Failed(ctl_->get_SelectedArea(&rec.r))) return;
  rec.r.Left = l;
  rec.r.Top = t;
  rec.r.Width = r - l;
  rec.r.Height = b - t;
  ctl_->put_SelectedArea(rec.r);
}

bool DesignerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == image_) {
    switch (event->type()) {
      case QEvent::Resize:
        if (overlay_) overlay_->setGeometry(image_->rect());
        break;
      case QEvent::MouseButtonPress:
        buttonDown_ = true;
        dragStart_.reset();
        dragRaw_.reset();
        history_.Break();
        break;
      case QEvent::MouseMove:
        if (!buttonDown_) break;
        if (!dragStart_) dragStart_ = SelectedGeometry();
        if (snap_) {
          DragStep(watched, event);
          return true;
        }
        break;
      case QEvent::MouseButtonRelease: {
        if (!buttonDown_) break;
        buttonDown_ = false;
        watched->event(event);  // the view finishes the drag first
        const std::optional<Geometry> end = SelectedGeometry();
        const bool resized = dragStart_ && end &&
                             (std::fabs(end->width - dragStart_->width) > kEpsilon ||
                              std::fabs(end->height - dragStart_->height) > kEpsilon);
        Commit(resized ? "Resize" : "Move");
        dragStart_.reset();
        dragRaw_.reset();
        return true;
      }
      default:
        break;
    }
  }
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      (watched == form_ || form_->isAncestorOf(static_cast<QWidget*>(watched)))) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (Nudge(key->key(), key->modifiers())) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- events of the control ----

void DesignerWindow::ConnectEvents() {
  sink_->onEvent = [this](DISPID id) {
    if (id != dispOnSelectedChange) return;
    history_.Break();
    QTimer::singleShot(0, this, [this] { RefreshInspector(); });
  };
  ComPtr<IConnectionPointContainer> container;
  if (Failed(ctl_.As(IID_IConnectionPointContainer, &container))) return;
  if (Failed(container->FindConnectionPoint(DIID_IPrintedFormXEvents, point_.Out()))) return;
  point_->Advise(sink_.get(), &cookie_);
}

}  // namespace pagina::designer
