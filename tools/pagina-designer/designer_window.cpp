/*
 * Main window of the designer around the form control and its design document. Every edit runs
 * through Step, which sets an undo checkpoint on the document, performs the change and then calls
 * Refresh, unless the caller refreshes itself. Refresh first reapplies the bill profile, writing
 * derived values into the document, then redraws the panels, title, edit actions, zoom label and
 * status. The bill profile lives in a file beside the template: opening a template loads it, and
 * saving it from the dialog reloads it while keeping what was typed. Mouse and key events on the
 * form view go through eventFilter, which handles drawing, Ctrl+wheel zoom, arrow-key nudges and
 * Delete.
 */
#include "tools/pagina-designer/designer_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <cmath>

#include "common/bill_profile.h"
#include "template/template_file.h"
#include "platform/com/errorinfo.h"
#include "tools/pagina-designer/engine_text.h"
#include "tools/pagina-designer/bill_profile_dialog.h"
#include "tools/pagina-designer/file_dialogs.h"
#include "tools/pagina-designer/calibration_dialog.h"
#include "tools/pagina-designer/control_text.h"
#include "tools/pagina-designer/millimetre_box.h"
#include "tools/pagina-designer/new_template_dialog.h"
#include "tools/pagina-designer/password_device.h"
#include "tools/pagina-designer/print_panel.h"
#include "tools/pagina-designer/values_panel.h"

namespace pagina::designer {

using namespace ts::com;  // NOLINT
using namespace pagina::com;

namespace {

QSettings Settings() {
  // The per-user settings store; here it holds only the snap-to-grid choice between sessions.
  return QSettings(QStringLiteral("pagina"), QStringLiteral("pagina-designer"));
}

// A click without a drag in draw mode makes an area of this size (mm).
constexpr double kClickAreaWidthMm = 30;
constexpr double kClickAreaHeightMm = 8;
// A drag shorter than this in both directions counts as a click.
constexpr int kMinDragPixels = 4;

}  // namespace

// The sink of IPrintedFormXEvents: hands each event's DISPID to the window.
class EventSink final : public IDispatch {
 public:
  std::function<void(DISPID)> onEvent;
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // All three interfaces are answered with the same pointer, because the sink implements only
    // IDispatch.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_IPrintedFormXEvents) {
      *object = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants and the object never deletes itself. It lives as long as the window's
  // sink_, and the destructor unadvises the control before sink_ is destroyed.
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
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    // Only the DISPID is passed on. Every other argument is ignored, and each call reports
    // success.
    if (onEvent) onEvent(id);
    return S_OK;
  }
};

DesignerWindow::DesignerWindow(ComPtr<IPrintedFormX> control, QWidget* form)
    : ctl_(std::move(control)),
      form_(form),
      sink_(std::make_unique<EventSink>()),
      device_(std::make_unique<PasswordDevice>()) {
  ComPtr<IDesignDocumentSource> source;
  // Without the design document the window can do nothing, so construction fails instead of
  // leaving doc_ null.
  if (Failed(ctl_.As(IID_IDesignDocumentSource, &source)) ||
      Failed(source->GetDesignDocument(&doc_))) {
    throw std::runtime_error("The control offers no editing interface.");
  }
  doc_->SetDragLabels(tr("Move"), tr("Resize"));
  doc_->SetMarkOverflow(true);
  prompts_.unsavedChanges = [this](const QString& action) {
    // The question names the template's file, or for a template that was never saved, its name.
    return QMessageBox::question(
        this, tr("Pagina designer"),
        tr("The template %1 has unsaved changes. Save them before %2?")
            .arg(file_.isEmpty() ? name_ : QFileInfo(file_).fileName(), action),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  };
  prompts_.warning = [this](const QString& text) {
    QMessageBox::warning(this, tr("Pagina designer"), text);
  };
  prompts_.showDamaged = [this](const QString& file, const QString& reason) {
    // The default answer is No, so pressing Enter keeps the open template.
    return QMessageBox::question(
               this, tr("Pagina designer"),
               tr("%1 is damaged: %2\n\nShow what could be read of it in place of the open "
                  "template?")
                   .arg(QFileInfo(file).fileName(), reason),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  };
  prompts_.confirmOffPage = [this](const QString& text) {
    // The default answer is No, so pressing Enter does not print off the page.
    return QMessageBox::warning(this, tr("Pagina designer"), text + "\n\n" + tr("Print anyway?"),
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
  };
  resize(1280, 760);
  setCentralWidget(form_);
  image_ = form_->findChild<QWidget*>(QStringLiteral("Image1"));
  // Without an "Image1" child, no rubber band is made and mouse handling for drawing and wheel
  // zoom is not installed.
  if (image_) {
    image_->installEventFilter(this);
    band_ = new QRubberBand(QRubberBand::Rectangle, image_);
  }
  form_->installEventFilter(this);
  // The filter is installed on every child as well, so arrow keys and Delete reach Nudge and
  // DeleteSelected whichever part of the form has focus.
  for (QWidget* child : form_->findChildren<QWidget*>()) child->installEventFilter(this);
  BuildActions();
  BuildDocks();
  ConnectEvents();
  // The saved snap setting is restored before the first Refresh, so the document starts with the
  // right grid.
  SetSnapToGrid(Settings().value(QStringLiteral("snapToGrid"), false).toBool());
  Refresh();
  statusBar()->showMessage(
      tr("Open a template (File > Open) or make one from a scanned form (File > New)."));
}

DesignerWindow::~DesignerWindow() {
  if (image_) image_->removeEventFilter(this);
  form_->removeEventFilter(this);
  for (QWidget* child : form_->findChildren<QWidget*>()) child->removeEventFilter(this);
  delete band_;
  // The sink is unadvised here, in the destructor body, which runs before the sink_ member is
  // destroyed, so the control never calls into a freed sink.
  if (point_ && cookie_) point_->Unadvise(cookie_);
  point_.Reset();
  // Taking the form back stops QMainWindow from deleting it along with the window.
  takeCentralWidget();  // the control owns its form
  // The document pointer is dropped before the control that provided it is released.
  doc_ = nullptr;
  ctl_.Reset();
}

// ---- messages ----

QString DesignerWindow::ErrorText(HRESULT hr) {
  // The description is taken from the thread's error information, which uses it up. Without one,
  // the HRESULT's name is shown.
  const std::optional<std::string> description = TakeErrorDescription();
  return description ? EngineText(QString::fromStdString(*description))
                     : QString::fromStdString(HresultName(hr));
}

QString DesignerWindow::BillProblemsText() const {
  // The profile's reasons come first and split-cell reasons follow, each only once, joined into
  // one line for the status bar and print checks.
  QStringList reasons = billOutcome_.problems;
  for (const QString& p : SplitCellProblems(doc_->Areas())) reasons << EngineText(p);
  reasons.removeDuplicates();
  return reasons.join(QStringLiteral(" "));
}

bool DesignerWindow::Check(HRESULT hr, const QString& what) {
  if (Succeeded(hr)) return true;
  Warn(tr("%1 failed: %2").arg(what, ErrorText(hr)));
  return false;
}

void DesignerWindow::Warn(const QString& text) {
  statusBar()->showMessage(text);
  if (prompts_.warning) prompts_.warning(text);
}

bool DesignerWindow::ConfirmDiscard(const QString& action) {
  if (!IsModified()) return true;
  const QMessageBox::StandardButton answer = prompts_.unsavedChanges(action);
  // Choosing Save makes the action depend on the save, so a save that fails also cancels closing
  // or opening. Cancel, or closing the box, returns false.
  if (answer == QMessageBox::Save) return Save();
  return answer == QMessageBox::Discard;
}

void DesignerWindow::closeEvent(QCloseEvent* event) {
  if (ConfirmDiscard(tr("closing"))) {
    event->accept();
  } else {
    event->ignore();
  }
}

// ---- menus and toolbar ----

void DesignerWindow::BuildActions() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&New from a scanned form..."), QKeySequence::New, [this] { NewDialog(); });
  file->addAction(tr("&Open..."), QKeySequence::Open, [this] { OpenDialog(); });
  recentMenu_ = file->addMenu(tr("Open &recent"));
  connect(recentMenu_, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
  file->addAction(tr("&Save"), QKeySequence::Save, [this] {
    // A template with no file yet goes to Save As, so Save never writes to an empty path.
    if (file_.isEmpty()) {
      SaveAsDialog();
    } else {
      Save();
    }
  });
  file->addAction(tr("Save &as..."), QKeySequence::SaveAs, [this] { SaveAsDialog(); });
  file->addSeparator();
  file->addAction(tr("Print pre&view..."), [this] { print_->ShowPreview(); });
  file->addAction(tr("&Print"), QKeySequence::Print, [this] { Print(); });
  file->addSeparator();
  file->addAction(tr("&Quit"), QKeySequence::Quit, [this] { close(); });

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  undoAction_ = edit->addAction(tr("&Undo"), QKeySequence::Undo, [this] { Undo(); });
  redoAction_ = edit->addAction(tr("&Redo"), QKeySequence::Redo, [this] { Redo(); });
  edit->addSeparator();
  drawAction_ = edit->addAction(tr("&Draw an area"), [this](bool on) { SetDrawMode(on); });
  drawAction_->setCheckable(true);
  drawAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  edit->addAction(tr("D&uplicate"), QKeySequence(Qt::CTRL | Qt::Key_D),
                  [this] { DuplicateSelected(); });
  // The Delete key deletes areas only with the view focused (eventFilter), so that it keeps
  // deleting text in the panels.
  edit->addAction(tr("&Delete"), [this] { DeleteSelected(); });
  edit->addSeparator();
  QMenu* align = edit->addMenu(tr("&Align"));
  align->addAction(tr("Left edges"), [this] { AlignSelected(dtLeft); });
  align->addAction(tr("Right edges"), [this] { AlignSelected(dtRight); });
  align->addAction(tr("Top edges"), [this] { AlignSelected(dtUp); });
  align->addAction(tr("Bottom edges"), [this] { AlignSelected(dtDown); });
  align->addSeparator();
  align->addAction(tr("Same width"), [this] { SameWidth(); });
  align->addAction(tr("Same height"), [this] { SameHeight(); });
  edit->addAction(tr("&Move all areas..."), [this] { MoveAllDialog(); });
  edit->addSeparator();
  edit->addAction(tr("&Bill profile (derived values, payment password)..."),
                  [this] { EditBillProfile(); });
  edit->addSeparator();
  snapAction_ = edit->addAction(tr("S&nap to 0.5 mm"));
  snapAction_->setCheckable(true);
  connect(snapAction_, &QAction::toggled, this, [this](bool on) { SetSnapToGrid(on); });
  edit->addAction(tr("Arrow keys move the selection by 0.1 mm, with Shift by 1 mm"))
      ->setEnabled(false);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  view->addAction(tr("Zoom &in"), QKeySequence::ZoomIn, [this] {
    // The view's centre is the zoom anchor, so the point in the middle stays in place.
    ZoomBy(kZoomFactor, QPoint(image_->width() / 2, image_->height() / 2));
  });
  view->addAction(tr("Zoom &out"), QKeySequence::ZoomOut, [this] {
    ZoomBy(1 / kZoomFactor, QPoint(image_->width() / 2, image_->height() / 2));
  });
  view->addAction(tr("&Fit the form"), [this] { ZoomFit(); });
  view->addAction(tr("&Real size (100 %)"), [this] { ZoomActualSize(); });
  view->addSeparator();
  panelsMenu_ = view->addMenu(tr("&Panels"));  // filled by BuildDocks

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&About the Pagina designer"), [this] {
    QMessageBox::about(
        this, tr("About the Pagina designer"),
        tr("Pagina designer %1\n\nMakes and tries out bill templates: areas on a scanned "
           "form, values, printing and printer calibration.")
            .arg(QCoreApplication::applicationVersion()));
  });
  help->addAction(tr("About &Qt"), [] { QApplication::aboutQt(); });

  // The toolbar's texts never change, so it never shifts sideways; the menu's Undo and Redo
  // name the step, the toolbar's buttons do so in their tooltips.
  QToolBar* tools = addToolBar(tr("Tools"));
  tools->setObjectName(QStringLiteral("tools"));
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  undoTool_ = tools->addAction(tr("Undo"), [this] { Undo(); });
  redoTool_ = tools->addAction(tr("Redo"), [this] { Redo(); });
  tools->addSeparator();
  tools->addAction(drawAction_);
  tools->addAction(tr("Duplicate"), [this] { DuplicateSelected(); });
  tools->addAction(tr("Delete"), [this] { DeleteSelected(); });
  tools->addSeparator();
  tools->addAction(tr("Zoom out"), [this] {
    ZoomBy(1 / kZoomFactor, QPoint(image_->width() / 2, image_->height() / 2));
  });
  zoomLabel_ = new QLabel;
  zoomLabel_->setObjectName(QStringLiteral("zoom"));
  zoomLabel_->setAlignment(Qt::AlignCenter);
  zoomLabel_->setMinimumWidth(
      zoomLabel_->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")));
  tools->addWidget(zoomLabel_);
  tools->addAction(tr("Zoom in"), [this] {
    ZoomBy(kZoomFactor, QPoint(image_->width() / 2, image_->height() / 2));
  });
  tools->addAction(tr("Fit"), [this] { ZoomFit(); });
  tools->addAction(QStringLiteral("100 %"), [this] { ZoomActualSize(); });
  tools->addSeparator();
  modifyCheck_ = new QCheckBox(tr("Can modify (drag areas)"));
  tools->addWidget(modifyCheck_);
  connect(modifyCheck_, &QCheckBox::toggled, this, [this](bool on) {
    // Changing whether areas can be modified is not recorded as an undo step; it only switches the
    // control and repaints.
    ctl_->put_CanModify(on ? VARIANT_TRUE : VARIANT_FALSE);
    ctl_->paint();
  });
  snapCheck_ = new QCheckBox(tr("Snap to 0.5 mm"));
  snapCheck_->setToolTip(tr("Drags put the moved edges on a 0.5 mm grid"));
  tools->addWidget(snapCheck_);
  connect(snapCheck_, &QCheckBox::toggled, this, [this](bool on) { SetSnapToGrid(on); });
  backCheck_ = new QCheckBox(tr("Show background"));
  backCheck_->setChecked(true);
  tools->addWidget(backCheck_);
  connect(backCheck_, &QCheckBox::toggled, this, [this](bool on) {
    // Refresh sets this box from the control's state. Without the guard, that update would record
    // a bogus undo step and set the control again.
    if (refreshing_) return;
    Step(on ? tr("Show the background") : tr("Hide the background"), [this, on] {
      ctl_->put_isDrawBack(on ? VARIANT_TRUE : VARIANT_FALSE);
      ctl_->paint();
    });
  });
}

void DesignerWindow::BuildDocks() {
  values_ = new ValuesPanel(doc_);
  values_->valueEdited = [this](int row, const QString& value) {
    EditValue(row, value);
    // The refresh is put off until the current event returns, so the values panel is not rebuilt
    // while its own edit signal is still being handled.
    QTimer::singleShot(0, this, [this] { Refresh(); });
  };
  values_->rowClicked = [this](int row) {
    doc_->SelectIndex(row);
    Refresh();
  };
  auto* valuesDock = new QDockWidget(tr("Values"), this);
  valuesDock->setObjectName(QStringLiteral("valuesDock"));
  valuesDock->setWidget(values_);
  addDockWidget(Qt::LeftDockWidgetArea, valuesDock);

  areaProperties_ = new AreaPropertiesPanel(ctl_.Get());
  areaProperties_->applyRequested = [this] { ApplyAreaProperties(); };
  auto* areaPropertiesDock = new QDockWidget(tr("Selected area"), this);
  areaPropertiesDock->setObjectName(QStringLiteral("areaPropertiesDock"));
  areaPropertiesDock->setWidget(areaProperties_);
  addDockWidget(Qt::RightDockWidgetArea, areaPropertiesDock);

  PrintHost host;
  host.warn = [this](const QString& text) { Warn(text); };
  host.status = [this](const QString& text) { statusBar()->showMessage(text); };
  host.confirmOffPage = [this](const QString& text) {
    // With no prompt set, the answer is no.
    return prompts_.confirmOffPage && prompts_.confirmOffPage(text);
  };
  host.valuesProblem = [this] { return BillProblemsText(); };
  // An empty string from ComputePassword means printing may go ahead; any other text is the reason
  // it cannot.
  host.preparePrint = [this] { return ComputePassword(); };
  host.checkDevice = [this] { CheckDevice(); };
  host.printed = [this] { KeepPrintSettings(); };
  host.printBackChanged = [this](bool on) {
    Step(on ? tr("Print the background") : tr("Do not print the background"),
         [this, on] { ctl_->put_isPrintBack(on ? VARIANT_TRUE : VARIANT_FALSE); });
  };
  print_ = new PrintPanel(ctl_.Get(), doc_, std::move(host));
  auto* printDock = new QDockWidget(tr("Print"), this);
  printDock->setObjectName(QStringLiteral("printDock"));
  printDock->setWidget(print_);
  addDockWidget(Qt::RightDockWidgetArea, printDock);
  // A panel closed by its button comes back from View > Panels.
  for (QDockWidget* dock : {valuesDock, areaPropertiesDock, printDock})
    panelsMenu_->addAction(dock->toggleViewAction());
}

void DesignerWindow::FillRecentMenu() {
  recentMenu_->clear();
  const QStringList list = recent_.List();
  for (const QString& path : list) {
    // Each entry shows the file name followed by its folder and opens with the key currently in
    // key_.
    recentMenu_->addAction(QFileInfo(path).fileName() + "  (" + QFileInfo(path).path() + ")",
                           [this, path] { Open(path, key_); });
  }
  if (list.isEmpty()) recentMenu_->addAction(tr("No recent files"))->setEnabled(false);
  recentMenu_->addSeparator();
  recentMenu_->addAction(tr("Clear the list"), [this] { recent_.Clear(); });
}

void DesignerWindow::OpenDialog() {
  const QString name = AskFileName(this, FileDialogMode::kOpen, tr("Open template"),
                                   QFileInfo(file_).path(), tr("Templates (*.tpl);;All files (*)"));
  if (name.isEmpty()) return;
  // Only a file enciphered with a key of its own (an odd marker) needs one.
  int32_t marker = 0;
  try {
    marker = ReadTemplateMarker(name.toStdString());
  } catch (const std::exception&) {
    // An unreadable marker is left to Open, which reads the marker again and warns why the file is
    // refused.
    Open(name, key_);  // reports why
    return;
  }
  // An even marker opens with an empty key, without asking.
  if (marker % 2 == 0) {
    Open(name, QString());
    return;
  }
  bool ok = false;
  const QString key =
      QInputDialog::getText(this, tr("Template key"), tr("Key (leave empty for the default key):"),
                            QLineEdit::Password, key_, &ok);
  if (ok) Open(name, key);
}

void DesignerWindow::SaveAsDialog() {
  if (!doc_->HasTemplate()) return;
  const QString suggested = file_.isEmpty() ? name_ + QStringLiteral(".tpl") : file_;
  const QString name = AskFileName(this, FileDialogMode::kSave, tr("Save template"), suggested,
                                   tr("Templates (*.tpl);;All files (*)"));
  if (!name.isEmpty()) Save(name);
}

void DesignerWindow::NewDialog() {
  if (!newDialog_) newDialog_ = new NewTemplateDialog(this);
  // Nothing happens unless the dialog was accepted and its Form() reports a form.
  if (newDialog_->exec() != QDialog::Accepted || !newDialog_->Form()) return;
  NewFromPicture(newDialog_->PicturePath(), newDialog_->WidthMm(), newDialog_->HeightMm(),
                 newDialog_->Name());
}

void DesignerWindow::MoveAllDialog() {
  QDialog dialog(this);
  dialog.setWindowTitle(tr("Move all areas"));
  auto* form = new QFormLayout(&dialog);
  QDoubleSpinBox* dx = MillimetreBox(-500, 500, 2);
  QDoubleSpinBox* dy = MillimetreBox(-500, 500, 2);
  form->addRow(tr("Right by"), dx);
  form->addRow(tr("Down by"), dy);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // Both distances go to MoveAll, which skips a zero component.
  if (dialog.exec() == QDialog::Accepted) MoveAll(dx->value(), dy->value());
}

void DesignerWindow::UpdateTitle() {
  const QString shown = !file_.isEmpty() ? QFileInfo(file_).fileName() : name_;
  setWindowTitle(shown.isEmpty() ? tr("Pagina designer")
                                 : tr("Pagina designer - %1").arg(shown) + QStringLiteral("[*]"));
  setWindowModified(IsModified());
}

void DesignerWindow::UpdateEditActions() {
  const bool undo = doc_->CanUndo(), redo = doc_->CanRedo();
  undoAction_->setEnabled(undo);
  redoAction_->setEnabled(redo);
  undoTool_->setEnabled(undo);
  redoTool_->setEnabled(redo);
  // The menu items name the step that would be undone or redone; the toolbar keeps fixed texts and
  // gives these names in tooltips.
  undoAction_->setText(undo ? tr("&Undo %1").arg(doc_->UndoLabel()) : tr("&Undo"));
  redoAction_->setText(redo ? tr("&Redo %1").arg(doc_->RedoLabel()) : tr("&Redo"));
  undoTool_->setToolTip(undo ? tr("Undo %1").arg(doc_->UndoLabel()) : tr("Nothing to undo"));
  redoTool_->setToolTip(redo ? tr("Redo %1").arg(doc_->RedoLabel()) : tr("Nothing to redo"));
}

void DesignerWindow::Refresh() {
  refreshing_ = true;
  // The bill profile is applied first, so the panels below already show the derived values.
  // refreshing_ stays set while widgets are updated from the control, so their signals do not
  // record steps.
  ApplyBillProfile();
  values_->Refresh(billOutcome_);
  areaProperties_->Refresh();
  VARIANT_BOOL back = VARIANT_TRUE, printBack = VARIANT_FALSE;
  ctl_->get_isDrawBack(&back);
  ctl_->get_isPrintBack(&printBack);
  backCheck_->setChecked(back != 0);
  print_->ShowPrintBack(printBack != 0);
  refreshing_ = false;
  UpdateTitle();
  UpdateEditActions();
  UpdateZoomLabel();
  const QStringList over = OverflowingAreas();
  // Reasons from the bill profile take precedence over overflowing areas. With neither, the status
  // bar keeps its last message.
  if (!billOutcome_.problems.isEmpty()) {
    statusBar()->showMessage(tr("Not filled in: %1").arg(BillProblemsText()));
  } else if (!over.isEmpty()) {
    statusBar()->showMessage(tr("Does not fit at any size down to 2 mm: %1").arg(over.join(", ")));
  }
}

void DesignerWindow::ApplyBillProfile() {
  if (!bill_.Profile()) {
    billOutcome_ = {};
    return;
  }
  // Derive reads the current values. The areas are then read again, and every area with a derived
  // target's id whose value differs is overwritten, including duplicates of that id.
  billOutcome_ = bill_.Derive(doc_->Areas());
  const std::vector<DocumentArea> areas = doc_->Areas();
  for (const auto& [target, value] : billOutcome_.values) {
    for (int i = 0; i < static_cast<int>(areas.size()); ++i) {
      if (areas[i].id == target && areas[i].value != value) doc_->SetValueAt(i, value);
    }
  }
}

bool DesignerWindow::LoadBillProfile(const QString& path, const QHash<QString, QString>& typed) {
  std::optional<ts::BillProfile> profile;
  try {
    // A profile that cannot be read is warned about and dropped. The template still opens, without
    // derived values.
    profile = ts::LoadBillProfile(path.toStdString());
  } catch (const ts::BillProfileError& e) {
    Warn(tr("The bill profile is not used: %1").arg(EngineText(e.what())));
  }
  // billFile_ is set only while a profile is in use, and that is also the return value.
  billFile_ = profile ? path : QString();
  QStringList missing;
  if (profile) {
    for (const ts::Derivation& d : profile->Derivations) {
      // Targets missing from the template are listed in a warning, but the profile is still used;
      // Derive skips those targets.
      if (IndexOf(QString::fromStdString(d.Target)) < 0)
        missing << QString::fromStdString(d.Target);
    }
    if (profile->Password && IndexOf(QString::fromStdString(profile->Password->Target)) < 0)
      missing << QString::fromStdString(profile->Password->Target);
  }
  // Reset comes before ShowDeviceNotChecked, which reads the new profile's port.
  bill_.Reset(std::move(profile), doc_->Areas(), typed);
  ShowDeviceNotChecked();
  if (!missing.isEmpty()) {
    Warn(tr("The bill profile %1 derives areas the template does not have: %2")
             .arg(path, missing.join(", ")));
  }
  Refresh();
  return !billFile_.isEmpty();
}

void DesignerWindow::ShowDeviceNotChecked() {
  const auto& profile = bill_.Profile();
  // For example, a profile with a password on port 3 shows "Payment-password device on COM3: not
  // checked yet."; without a password the state line is cleared.
  print_->ShowDeviceState(
      profile && profile->Password
          ? tr("Payment-password device on COM%1: not checked yet.").arg(profile->Port)
          : QString());
}

QString DesignerWindow::CheckDevice() {
  const auto& profile = bill_.Profile();
  // With no password to compute, the device is not queried and the result is empty.
  if (!profile || !profile->Password) return {};
  const QString state = DeviceStateText(profile->Port, device_->Check(profile->Port));
  print_->ShowDeviceState(state);
  return state;
}

// Returns an empty string when there is nothing to compute or the password was written. Otherwise
// it returns a reason that starts in lower case, for the caller's sentence. The checks run in
// order: the target area, the five inputs, then the device.
QString DesignerWindow::ComputePassword() {
  const auto& profile = bill_.Profile();
  if (!profile || !profile->Password) return {};
  const QString target = QString::fromStdString(profile->Password->Target);
  const int index = IndexOf(target);
  if (index < 0) return tr("the template has no area %1 for the payment password.").arg(target);
  std::vector<std::string> inputs;
  try {
    inputs = bill_.PasswordInputs(doc_->Areas());
  } catch (const std::exception& e) {
    return tr("the payment password cannot be computed: %1").arg(EngineText(e.what()));
  }
  const DeviceAnswer answer = device_->Compute(profile->Port, inputs);
  print_->ShowDeviceState(DeviceStateText(profile->Port, answer));
  // A blank answer is treated the same as a refusal.
  if (!answer.ok || answer.value.trimmed().isEmpty()) {
    doc_->SetValueAt(index, QString());  // no stale password is left to print
    return tr("the payment password was not computed: %1").arg(answer.reason);
  }
  doc_->SetValueAt(index, answer.value);
  Refresh();
  return {};
}

BillProfileDialog* DesignerWindow::EditBillProfile() {
  if (!billDialog_) {
    // The dialog is made once and reused. Its check callback only queries the device and changes
    // nothing in the window.
    billDialog_ = new BillProfileDialog(
        [this](int port) { return DeviceStateText(port, device_->Check(port)); }, this);
    connect(billDialog_, &QDialog::accepted, this, [this] {
      if (auto profile = billDialog_->Profile()) {
        // The dialog edits the bill's rules; the print settings stay as the file keeps them.
        if (!file_.isEmpty()) {
          try {
            // If the file next to the template is missing or cannot be read, the dialog's own
            // print settings are kept and the error is ignored.
            if (const auto saved = ts::LoadBillProfile(ts::BillProfilePath(file_.toStdString())))
              profile->Print = saved->Print;
          } catch (const ts::BillProfileError&) {
          }
        }
        SaveBillProfile(*profile);
      }
    });
  }
  billDialog_->Show(bill_.Profile());
  return billDialog_;
}

bool DesignerWindow::SaveBillProfile(const ts::BillProfile& profile) {
  // The profile's path is derived from the template's file, so an unsaved template has nowhere to
  // keep it.
  if (file_.isEmpty()) {
    Warn(tr("Save the template first: its bill profile is kept beside it."));
    return false;
  }
  const QString path = QString::fromStdString(ts::BillProfilePath(file_.toStdString()));
  try {
    ts::SaveBillProfile(path.toStdString(), profile);
  } catch (const ts::BillProfileError& e) {
    Warn(tr("The bill profile is not saved: %1").arg(EngineText(e.what())));
    return false;
  }
  statusBar()->showMessage(tr("Saved the bill profile %1").arg(path));
  // The values typed so far stay what the derived areas are filled from.
  return LoadBillProfile(path, bill_.TypedValues());
}

bool DesignerWindow::KeepPrintSettings() {
  if (file_.isEmpty()) return false;
  const std::string path = ts::BillProfilePath(file_.toStdString());
  const ts::PrintSettings now = print_->Kept();
  try {
    // A missing profile file starts from an empty profile. The file is written only when the print
    // settings changed; an unchanged one counts as success.
    ts::BillProfile profile = ts::LoadBillProfile(path).value_or(ts::BillProfile{});
    if (profile.Print == now) return true;
    profile.Print = now;
    ts::SaveBillProfile(path, profile);
  } catch (const ts::BillProfileError& e) {
    Warn(tr("The print settings are not kept: %1").arg(EngineText(e.what())));
    return false;
  }
  return true;
}

// ---- files ----

bool DesignerWindow::Open(const QString& file, const QString& key) {
  // A file that is not a template is refused before anything is asked or changed.
  try {
    // The marker is read only to check that the file is a template; a path that no longer exists
    // is also dropped from the recent list.
    ReadTemplateMarker(file.toStdString());
  } catch (const std::exception& e) {
    if (!QFileInfo::exists(file)) recent_.Remove(file);
    Warn(tr("Opening %1 failed: %2").arg(file, EngineText(e.what())));
    return false;
  }
  // The question about unsaved changes comes only after the file has been checked.
  if (!ConfirmDiscard(tr("opening %1").arg(QFileInfo(file).fileName()))) return false;
  const bool hadTemplate = doc_->HasTemplate();
  const OpenOutcome o = doc_->OpenFile(file, key, [&](const QString& reason) {
    // When no template is open, a damaged file is always shown; otherwise the user is asked, and
    // no prompt means no.
    return !hadTemplate || (prompts_.showDamaged && prompts_.showDamaged(file, EngineText(reason)));
  });
  if (o.read) {
    name_.clear();
    file_ = file;
    key_ = key;
    recent_.Add(file);
    statusBar()->showMessage(tr("Opened %1").arg(file));
    // Opening always starts with nothing typed, and the profile's kept print settings are then
    // shown in the print panel.
    LoadBillProfile(QString::fromStdString(ts::BillProfilePath(file.toStdString())));
    print_->ShowKept(bill_.Profile() ? bill_.Profile()->Print : ts::PrintSettings{});
  } else if (o.shown) {
    // A damaged file shows what could be read; it is not saved over by Save.
    file_.clear();
    // file_ is cleared, so Save falls back to Save As; the title uses the file's base name.
    name_ = QFileInfo(file).completeBaseName();
    // The damaged file's bill profile is not loaded, so nothing is derived and there is no device
    // to check.
    bill_.Reset(std::nullopt, {});
    billFile_.clear();
    ShowDeviceNotChecked();
  }
  if (!o.read) {
    // Otherwise the open template, its values and its file stay as they were.
    if (!QFileInfo::exists(file)) recent_.Remove(file);
    Warn(tr("Opening %1 failed: %2").arg(file, EngineText(o.error)));
  }
  // The form is repainted and refreshed even after a failure, because a damaged file may already
  // have replaced the view.
  ctl_->paint();
  Refresh();
  return o.read;
}

bool DesignerWindow::NewFromPicture(const QString& picture, double widthMm, double heightMm,
                                    const QString& name) {
  if (!ConfirmDiscard(tr("starting a new template"))) return false;
  QString error;
  const std::optional<ScannedForm> form = ReadScannedForm(picture, &error);
  if (!form) {
    Warn(error);
    return false;
  }
  try {
    // The picture is read before this call, so a bad picture leaves the open template in place.
    doc_->NewTemplate(form->jpeg, widthMm, heightMm, name);
  } catch (const std::exception& e) {
    Warn(tr("The new template cannot be made: %1").arg(EngineText(e.what())));
    return false;
  }
  file_.clear();
  name_ = name;
  bill_.Reset(std::nullopt, {});
  billFile_.clear();
  ShowDeviceNotChecked();
  // Checking the box also switches the control, through the box's toggled handler.
  SetCanModify(true);
  ctl_->paint();
  Refresh();
  statusBar()->showMessage(
      tr("New template %1 (%2 x %3 mm): draw its areas with Edit > Draw an area.")
          .arg(name)
          .arg(widthMm, 0, 'f', 1)
          .arg(heightMm, 0, 'f', 1));
  return true;
}

bool DesignerWindow::Save(const QString& file) {
  // An empty argument saves to the current file; with neither a file nor a template, nothing is
  // written and false is returned.
  const QString name = file.isEmpty() ? file_ : file;
  if (name.isEmpty() || !doc_->HasTemplate()) return false;
  // The key the file was opened with is reused for the save.
  if (!Check(ctl_->SaveTemplate(BstrFromQString(name).Get(), BstrFromQString(key_).Get()),
             tr("Saving %1").arg(name))) {
    return false;
  }
  file_ = name;
  doc_->MarkSaved();
  recent_.Add(name);
  UpdateTitle();
  statusBar()->showMessage(tr("Saved %1").arg(name));
  return true;
}

bool DesignerWindow::IsModified() const { return doc_->IsModified(); }

// ---- values, selection, area properties ----

int DesignerWindow::IndexOf(const QString& id) const {
  // Searches from the end, so the last area with the id is found, the same one FindArea picks;
  // returns -1 when there is none.
  const std::vector<DocumentArea> areas = doc_->Areas();
  for (int i = static_cast<int>(areas.size()) - 1; i >= 0; --i) {
    if (areas[i].id == id) return i;
  }
  return -1;
}

void DesignerWindow::SetValue(const QString& id, const QString& value) {
  EditValue(IndexOf(id), value);
  Refresh();  // the area properties panel shows the new value, so Apply keeps it
}

void DesignerWindow::EditValue(int index, const QString& value) {
  const std::vector<DocumentArea> areas = doc_->Areas();
  // An index out of range, such as -1 from IndexOf, is ignored without a step being recorded.
  if (index < 0 || index >= static_cast<int>(areas.size())) return;
  const QString& id = areas[index].id;
  if (bill_.IsDerived(id) && !bill_.IsOwnSource(id)) return;  // filled from its source
  Step(tr("Value of %1").arg(id),
       [&] {
         if (bill_.IsDerived(id)) {
           bill_.Type(id, value);
         } else {
           doc_->SetValueAt(index, value);
         }
         // A password computed for other values must not print with these.
         const auto& profile = bill_.Profile();
         if (profile && profile->Password &&
             id != QString::fromStdString(profile->Password->Target)) {
           const int password = IndexOf(QString::fromStdString(profile->Password->Target));
           if (password >= 0) doc_->SetValueAt(password, QString());
         }
         // Derived values are reapplied inside the same step, so undoing a typed value also undoes
         // what was derived from it. The caller refreshes: SetValue does so at once, while the
         // values panel defers it.
         ApplyBillProfile();
       },
       {.callerRefreshes = true});
}

QString DesignerWindow::Value(const QString& id) const {
  const int i = IndexOf(id);
  return i < 0 ? QString() : doc_->Areas()[i].value;
}

void DesignerWindow::Select(const QString& id) {
  ctl_->SelectArea(BstrFromQString(id).Get());
  ctl_->paint();
  // Ending the merge makes the next nudge begin a step of its own instead of joining nudges made
  // to the previous selection.
  doc_->EndMerge();
  Refresh();
}

void DesignerWindow::SetCanModify(bool on) { modifyCheck_->setChecked(on); }

void DesignerWindow::ApplyAreaProperties() {
  int32_t count = 0;
  ctl_->get_SelectCount(&count);
  if (count == 0) return;
  Step(count > 1 ? tr("Properties of %1 areas").arg(count)
                 : tr("Properties of %1").arg(AreaProperties()->fields().id->text()),
       [this] {
         // A result of zero from Apply is reported as a failure; the step stays recorded.
         if (areaProperties_->Apply() == 0) Warn(tr("Changing the area failed."));
       });
}

QStringList DesignerWindow::OverflowingAreas() const {
  QStringList ids;
  for (const DocumentArea& a : doc_->Areas()) {
    if (a.overflow) ids << a.id;
  }
  return ids;
}

// ---- editing ----

void DesignerWindow::Step(const QString& label, const std::function<void()>& edit,
                          StepOptions options) {
  // A step that does not merge first ends any merge in progress, so it is never joined to a run of
  // nudges.
  if (!options.merging) doc_->EndMerge();
  doc_->Checkpoint(label, options.merging);
  edit();
  if (!options.callerRefreshes) Refresh();
}

void DesignerWindow::Undo() {
  doc_->Undo();
  Refresh();
}

void DesignerWindow::Redo() {
  doc_->Redo();
  Refresh();
}

void DesignerWindow::SetSnapToGrid(bool on) {
  snap_ = on;
  // Zero turns snapping off in the document.
  doc_->SetSnap(on ? kGridMm : 0);
  // Each checkable is set only when it differs, so the toggled signals that call back here stop
  // after one round.
  if (snapAction_->isChecked() != on) snapAction_->setChecked(on);
  if (snapCheck_->isChecked() != on) snapCheck_->setChecked(on);
  Settings().setValue(QStringLiteral("snapToGrid"), on);
}

void DesignerWindow::SetDrawMode(bool on) {
  // Draw mode cannot be turned on without a template; the action is then unchecked again.
  drawMode_ = on && doc_->HasTemplate();
  if (drawAction_->isChecked() != drawMode_) drawAction_->setChecked(drawMode_);
  if (image_) image_->setCursor(drawMode_ ? Qt::CrossCursor : Qt::ArrowCursor);
  if (drawMode_) statusBar()->showMessage(tr("Drag on the form to draw the new area."));
}

int DesignerWindow::DeleteSelected() {
  int32_t count = 0;
  ctl_->get_SelectCount(&count);
  // With nothing selected, no undo step is recorded and zero is returned.
  if (count == 0) return 0;
  int n = 0;
  Step(tr("Delete"), [&] { n = doc_->DeleteSelected(); });
  return n;
}

int DesignerWindow::DuplicateSelected() {
  int32_t count = 0;
  ctl_->get_SelectCount(&count);
  if (count == 0) return 0;
  int n = 0;
  Step(tr("Duplicate"), [&] { n = doc_->DuplicateSelected(); });
  return n;
}

bool DesignerWindow::RequireModify() {
  VARIANT_BOOL on = VARIANT_FALSE;
  ctl_->get_CanModify(&on);
  if (!on) statusBar()->showMessage(tr("Turn on \"Can modify\" to move or size areas."));
  return on != 0;
}

void DesignerWindow::AlignSelected(TxDirection direction) {
  if (!doc_->HasTemplate() || !RequireModify()) return;
  Step(tr("Align"), [&] { ctl_->SetSelectedAlign(direction); });
}

void DesignerWindow::SameSize(const QString& label, double TxArea::*field,
                              HRESULT (IPrintedFormX::*set)(double)) {
  AreaRecord rec;
  int32_t count = 0;
  ctl_->get_SelectCount(&count);
  // At least two areas must be selected, modification must be on and the record must be read;
  // otherwise nothing is recorded.
  if (count < 2 || !RequireModify() || Failed(ctl_->get_SelectedArea(&rec.r))) return;
  Step(label, [&] { (ctl_.Get()->*set)(rec.r.*field); });
}

void DesignerWindow::SameWidth() {
  SameSize(tr("Same width"), &TxArea::Width, &IPrintedFormX::SetSelectedWidth);
}

void DesignerWindow::SameHeight() {
  SameSize(tr("Same height"), &TxArea::Height, &IPrintedFormX::SetSelectedHeight);
}

void DesignerWindow::MoveAll(double dxMm, double dyMm) {
  if (!doc_->HasTemplate() || !RequireModify()) return;
  Step(tr("Move all areas"), [&] {
    // A zero component is skipped, so a move that is only horizontal or only vertical makes one
    // call to the control.
    if (dxMm != 0) ctl_->MoveAllArea(dtRight, dxMm);
    if (dyMm != 0) ctl_->MoveAllArea(dtDown, dyMm);
  });
}

// ---- zoom ----

int DesignerWindow::ZoomPercent() const {
  double widthMm = 0;
  if (!image_ || !doc_->HasTemplate()) return 0;
  ctl_->get_TicketlWidth(&widthMm);
  // The form's width in millimetres is converted to screen pixels at the view's logical DPI. For
  // example, 210 mm at 96 dpi gives 793.7 px, and a view 1587 px wide gives 200 %.
  const double realPixels = widthMm / 25.4 * image_->logicalDpiX();
  return realPixels > 0 ? qRound(image_->width() * 100.0 / realPixels) : 0;
}

void DesignerWindow::UpdateZoomLabel() {
  const int percent = ZoomPercent();
  zoomLabel_->setText(percent > 0 ? QStringLiteral("%1 %").arg(percent) : QString());
}

void DesignerWindow::ZoomBy(double factor, QPoint anchor) {
  if (!doc_->HasTemplate()) return;
  // The document's zoom is multiplied and rounded to a whole percentage, around the anchor point.
  doc_->SetZoom(qRound(doc_->Zoom() * factor), anchor);
  UpdateZoomLabel();
}

void DesignerWindow::ZoomFit() {
  if (!doc_->HasTemplate()) return;
  // A document zoom of 100 fits the whole form, which is what the menu calls fitting.
  doc_->SetZoom(100, QPoint());
  UpdateZoomLabel();
}

void DesignerWindow::ZoomActualSize() {
  const int percent = ZoomPercent();
  if (percent <= 0) return;
  const QPoint centre(image_->width() / 2, image_->height() / 2);
  // Scales the document's zoom so the form is shown at 100 %. For example, a document zoom of 150
  // showing 200 % becomes 75.
  doc_->SetZoom(qRound(doc_->Zoom() * 100.0 / percent), centre);
  UpdateZoomLabel();
}

// ---- printing ----

void DesignerWindow::SetPrinter(const QString& name) { print_->SetPrinter(name); }
void DesignerWindow::SetUseProfile(bool on) { print_->SetUseProfile(on); }
void DesignerWindow::SetOffsets(double h, double v) { print_->SetOffsets(h, v); }
PrintCorrection DesignerWindow::CorrectionInForce() const { return print_->CorrectionInForce(); }
bool DesignerWindow::Print() { return print_->Print(); }
CalibrationDialog* DesignerWindow::Calibration() { return print_->Calibration(); }

// ---- keys and mouse on the view ----

bool DesignerWindow::Nudge(int key, Qt::KeyboardModifiers modifiers) {
  TxDirection direction;
  switch (key) {
    case Qt::Key_Left:
      direction = dtLeft;
      break;
    case Qt::Key_Right:
      direction = dtRight;
      break;
    case Qt::Key_Up:
      direction = dtUp;
      break;
    case Qt::Key_Down:
      direction = dtDown;
      break;
    default:
      return false;
  }
  // The keypad flag is removed so the arrows on the number pad also nudge. Any other modifier,
  // such as Ctrl or Alt, leaves the key to the form.
  modifiers &= ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) return false;
  int32_t count = 0;
  // Without a template or a selection, false lets the key go on to the form.
  if (!doc_->HasTemplate() || Failed(ctl_->get_SelectCount(&count)) || count == 0) return false;
  // The key is consumed even when modification is off, and the status bar says why nothing moved.
  if (!RequireModify()) return true;
  Step(tr("Nudge"),
       [&] {
         ctl_->MoveSelectedArea(direction,
                                modifiers == Qt::ShiftModifier ? kCoarseNudgeMm : kFineNudgeMm);
       },
       {.merging = true});
  return true;
}

// Draw mode: the drag's rectangle becomes a new area (a click makes one of a default size).
bool DesignerWindow::DrawEvent(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint p = mouse->position().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      bandStart_ = p;
      band_->setGeometry(QRect(p, QSize()));
      band_->show();
      return true;
    case QEvent::MouseMove:
      if (band_->isVisible()) band_->setGeometry(QRect(bandStart_, p).normalized());
      return true;
    case QEvent::MouseButtonRelease: {
      band_->hide();
      double w = 0, h = 0;
      ctl_->get_TicketlWidth(&w);
      ctl_->get_TicketHeight(&h);
      // Millimetres per pixel on each axis. For example, a 210 mm wide form shown 840 px wide
      // gives 0.25, so a 40 x 20 px drag makes a 10 x 5 mm area.
      const double sx = w / image_->width(), sy = h / image_->height();
      QRect px = QRect(bandStart_, p).normalized();
      QRectF mm(px.left() * sx, px.top() * sy, px.width() * sx, px.height() * sy);
      // When the drag is under the threshold in both directions, it is a click, and the area
      // starts at the pressed point with the default size.
      if (px.width() < kMinDragPixels && px.height() < kMinDragPixels) {
        mm =
            QRectF(bandStart_.x() * sx, bandStart_.y() * sy, kClickAreaWidthMm, kClickAreaHeightMm);
      }
      Step(tr("Draw an area"), [&] {
        doc_->AddArea(mm);
        // Draw mode is turned off inside the same step, so each drawn area needs the action again.
        SetDrawMode(false);
      });
      return true;
    }
    default:
      return false;
  }
}

bool DesignerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == image_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
        if (drawMode_) return DrawEvent(event);
        break;
      case QEvent::MouseButtonRelease:
        if (drawMode_) return DrawEvent(event);
        // The view handles the release first, so the drag has finished before Refresh reads the
        // moved areas. Returning true keeps the event from being delivered a second time.
        watched->event(event);  // the view finishes the drag first
        Refresh();
        return true;
      case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl, or with no template, the wheel goes on to the view and scrolls.
        if (!(wheel->modifiers() & Qt::ControlModifier) || !doc_->HasTemplate()) break;
        const int delta = wheel->angleDelta().y();
        // A wheel event with no vertical movement is consumed without zooming.
        if (delta == 0) return true;
        ZoomBy(delta > 0 ? kZoomFactor : 1 / kZoomFactor, wheel->position().toPoint());
        return true;
      }
      case QEvent::Resize:
        UpdateZoomLabel();
        break;
      default:
        break;
    }
  }
  // Only key presses on the form or its descendants are handled, so arrow keys and Delete keep
  // working in the docked panels' fields.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      (watched == form_ || form_->isAncestorOf(static_cast<QWidget*>(watched)))) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (Nudge(key->key(), key->modifiers())) return true;
    // Delete is consumed only when it removed an area; otherwise the form still gets it.
    if (key->key() == Qt::Key_Delete && DeleteSelected() > 0) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- events of the control ----

void DesignerWindow::ConnectEvents() {
  sink_->onEvent = [this](DISPID id) {
    // Only the selection-change event is handled. It ends the merge so later nudges start a new
    // step, and the panel refresh is put off until the control's call has returned.
    if (id != dispOnSelectedChange) return;
    doc_->EndMerge();
    QTimer::singleShot(0, this, [this] { areaProperties_->Refresh(); });
  };
  ComPtr<IConnectionPointContainer> container;
  // If the control offers no connection point, the window still works but receives no events.
  if (Failed(ctl_.As(IID_IConnectionPointContainer, &container))) return;
  if (Failed(container->FindConnectionPoint(DIID_IPrintedFormXEvents, point_.Out()))) return;
  point_->Advise(sink_.get(), &cookie_);
}

}  // namespace pagina::designer
