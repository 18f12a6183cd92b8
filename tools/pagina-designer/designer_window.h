// The main window of pagina-designer: the PrintedFormX control hosted through the COM layer,
// its menus and toolbar, and its views, each a class of its own: the values panel, the
// area properties panel of the selected area, the print panel (with preview and calibration).
//
// The document lives in the control: the window edits it through the control's members and
// through the control's private editing face IDesignDocument (undo stack of template states,
// area editing, layout results, preview). Every command of the window makes its edit through
// Step, which records the undo step just before the edit; mouse drags in the view are
// recorded by the document itself. Nothing is written to disk while editing.
//
// Threading: GUI thread only (the control is apartment-threaded).
#pragma once

#include <QCoreApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>
#include <functional>
#include <memory>

#include "designer/Pagina_TLB.h"
#include "designer/design_document.h"
#include "platform/com/client.h"
#include "render/print_pages.h"
#include "tools/pagina-designer/bill_values.h"
#include "tools/pagina-designer/area_properties_panel.h"
#include "tools/pagina-designer/recent_files.h"

class QCheckBox;
class QLabel;
class QRubberBand;

namespace pagina::designer {

class BillProfileDialog;
class CalibrationDialog;
class EventSink;
class PasswordDevice;
class NewTemplateDialog;
class PrintPanel;
class ValuesPanel;

// How the window talks to the user where it would otherwise open a modal box; tests and the
// screenshot mode replace them to answer without a modal loop.
struct Prompts {
  // The document has unsaved changes and `action` ("closing", "opening FILE") would lose
  // them: QMessageBox::Save, Discard or Cancel.
  std::function<QMessageBox::StandardButton(const QString& action)> unsavedChanges;
  // A failure the user must see.
  std::function<void(const QString& text)> warning;
  // The form does not fit the page: print anyway?
  std::function<bool(const QString& text)> confirmOffPage;
  // `file` is damaged (`reason`): show what could be read of it in place of the open
  // template? Asked only when a template is open.
  std::function<bool(const QString& file, const QString& reason)> showDamaged;
};

// How an edit of the window joins the undo steps and when the views follow it.
struct StepOptions {
  // A run of merging steps with one label (arrow-key nudges) is one undo step.
  bool merging = false;
  // The views are brought up to date by the caller (a values panel edit refreshes after the
  // panel's signal, not inside it).
  bool callerRefreshes = false;
};

class DesignerWindow : public QMainWindow {
  Q_DECLARE_TR_FUNCTIONS(DesignerWindow)

 public:
  // Nudge steps of the arrow keys, in millimetres (Shift takes the coarse one).
  static constexpr double kFineNudgeMm = 0.1;
  static constexpr double kCoarseNudgeMm = 1.0;
  // The grid that drags snap to when snapping is on.
  static constexpr double kGridMm = 0.5;
  // One zoom step of the buttons and of Ctrl+wheel.
  static constexpr double kZoomFactor = 1.25;

  DesignerWindow(ts::com::ComPtr<com::IPrintedFormX> control, QWidget* form);
  ~DesignerWindow() override;

  Prompts& prompts() { return prompts_; }
  com::IPrintedFormX* Control() { return ctl_.Get(); }
  IDesignDocument* Document() { return doc_; }
  QWidget* View() { return form_; }
  QWidget* Image() { return image_; }
  ValuesPanel* Values() { return values_; }
  AreaPropertiesPanel* AreaProperties() { return areaProperties_; }
  PrintPanel* Printing() { return print_; }

  // --- files ---
  // Opens a template file (after the unsaved-changes question). Returns whether it was read
  // whole. A file that is not a template is refused first, without a question; a failed open
  // leaves the open template and its values as they were, except that a damaged file shows
  // (and lists) what could be read when no template was open or the user asks for it.
  bool Open(const QString& file, const QString& key);
  // A new template from a scanned form's picture (after the unsaved-changes question).
  bool NewFromPicture(const QString& picture, double widthMm, double heightMm, const QString& name);
  // Saves the template to `file` (empty: the open file). Returns whether it was saved.
  bool Save(const QString& file = {});
  const QString& FileName() const { return file_; }
  bool IsModified() const;
  QStringList RecentFileList() const { return recent_.List(); }

  // --- bill profile ---
  // Takes up the bill profile in `path` (docs/bill-profile.md): its derived areas are filled
  // from their sources as these are typed. Open takes up the profile beside the template
  // (cheque.tpl: cheque.bill), or none. Returns whether the file was read; a profile that
  // cannot be read is reported and none is used. `typed`: see BillValues::Reset.
  bool LoadBillProfile(const QString& path, const QHash<QString, QString>& typed = {});
  const std::optional<ts::BillProfile>& BillProfile() const { return bill_.Profile(); }
  QString BillProfileFile() const { return billFile_; }
  // Why derived areas cannot be filled from the values typed, one reason each; empty when
  // every one is filled. Printing refuses while there is one.
  QStringList BillProblems() const { return billOutcome_.problems; }
  // The bill-profile dialog, shown with the profile in use.
  BillProfileDialog* EditBillProfile();
  // Saves `profile` beside the open template (cheque.tpl: cheque.bill) and takes it up.
  // Returns whether it was saved; the reason is warned about otherwise (a template never
  // saved has no place for it yet).
  bool SaveBillProfile(const ts::BillProfile& profile);
  // Keeps the print panel's printer, orientation and placement in the bill profile beside the
  // open template (the profile's other entries as the file has them), as a print does. Does
  // nothing for a template never saved or when they are kept already; a profile that cannot
  // be read is not written over (warned about). Returns whether the profile holds them now.
  bool KeepPrintSettings();
  // With a payment password in the profile: reads the device on the profile's port, shows
  // its state in the print panel and returns it; empty without a password.
  QString CheckDevice();
  // Computes the payment password of the values typed through the device and fills its
  // area. Returns why it could not, or empty (also when the profile has no password). Print
  // runs it before printing and refuses without a password.
  QString ComputePassword();

  // --- values and selection ---
  // Fills the value of the (last) area with this identifier, as the values panel does. For
  // an area that is derived from its own value it is the value as typed (Value gives what
  // was derived); the value of an area derived from another is not set.
  void SetValue(const QString& id, const QString& value);
  QString Value(const QString& id) const;
  void Select(const QString& id);
  void SetCanModify(bool on);
  // Writes the area properties panel's fields into the selected area (its Apply button).
  void ApplyAreaProperties();
  // Identifiers of the areas whose value does not fit at any size down to 2 mm.
  QStringList OverflowingAreas() const;

  // --- editing ---
  bool CanUndo() const { return doc_->CanUndo(); }
  bool CanRedo() const { return doc_->CanRedo(); }
  QString UndoLabel() const { return doc_->UndoLabel(); }
  void Undo();
  void Redo();
  void SetSnapToGrid(bool on);
  bool SnapToGrid() const { return snap_; }
  // The next mouse drag on the view draws a new area (instead of selecting).
  void SetDrawMode(bool on);
  bool DrawMode() const { return drawMode_; }
  int DeleteSelected();
  int DuplicateSelected();
  // Aligns the selection on its outermost left, right, top or bottom edge.
  void AlignSelected(com::TxDirection direction);
  // Gives every selected area the primary area's width (or height).
  void SameWidth();
  void SameHeight();
  // Moves every area by (dx, dy) millimetres.
  void MoveAll(double dxMm, double dyMm);

  // --- zoom ---
  // The zoom as the image's size against the form's real size on this screen, in percent.
  int ZoomPercent() const;
  void ZoomFit();
  void ZoomActualSize();
  // Zooms by `factor` keeping the image point `anchor` under the pointer.
  void ZoomBy(double factor, QPoint anchor);

  // --- printing (the print panel) ---
  void SetPrinter(const QString& name);
  void SetUseProfile(bool on);
  void SetOffsets(double horizontalMm, double verticalMm);
  PrintCorrection CorrectionInForce() const;
  bool Print();
  CalibrationDialog* Calibration();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Check(ts::com::HRESULT hr, const QString& what);
  QString ErrorText(ts::com::HRESULT hr);
  void Warn(const QString& text);
  // The reasons of BillProblems, each once (an amount that cannot be read stops both its
  // capitals and its figures for the same reason).
  QString BillProblemsText() const;
  bool ConfirmDiscard(const QString& action);
  // Runs `edit` as one undoable step labelled `label`: ends a run of merging steps (unless
  // this one merges), records the state to return to, makes the edit and refreshes the views.
  void Step(const QString& label, const std::function<void()>& edit, StepOptions options = {});
  // Gives every selected area the primary area's value of `field` through `set`.
  void SameSize(const QString& label, double com::TxArea::*field,
                ts::com::HRESULT (com::IPrintedFormX::*set)(double));
  // The value typed into the area at `index` (the values panel's row).
  void EditValue(int index, const QString& value);
  // Fills the derived areas from the values as given.
  void ApplyBillProfile();
  // The print panel's device row for the profile in use (hidden without a password).
  void ShowDeviceNotChecked();
  void BuildActions();
  void BuildDocks();
  void ConnectEvents();
  void OpenDialog();
  void SaveAsDialog();
  void NewDialog();
  void MoveAllDialog();
  void FillRecentMenu();
  // Brings every view up to date after an edit, a load or an undo.
  void Refresh();
  void UpdateTitle();
  void UpdateEditActions();
  void UpdateZoomLabel();
  bool RequireModify();
  int IndexOf(const QString& id) const;
  bool Nudge(int key, Qt::KeyboardModifiers modifiers);
  bool DrawEvent(QEvent* event);

  ts::com::ComPtr<com::IPrintedFormX> ctl_;
  IDesignDocument* doc_ = nullptr;  // the control's; lives as long as ctl_
  QWidget* form_;
  QWidget* image_ = nullptr;
  std::unique_ptr<EventSink> sink_;
  ts::com::ComPtr<ts::com::IConnectionPoint> point_;
  ts::com::DWORD cookie_ = 0;
  Prompts prompts_;
  QString file_;
  QString name_;  // of a new template not saved yet
  QString key_;
  RecentFiles recent_;
  BillValues bill_;
  BillOutcome billOutcome_;
  QString billFile_;
  std::unique_ptr<PasswordDevice> device_;
  BillProfileDialog* billDialog_ = nullptr;
  bool snap_ = false;
  bool drawMode_ = false;
  QRubberBand* band_ = nullptr;
  QPoint bandStart_;
  bool refreshing_ = false;

  ValuesPanel* values_ = nullptr;
  AreaPropertiesPanel* areaProperties_ = nullptr;
  PrintPanel* print_ = nullptr;
  NewTemplateDialog* newDialog_ = nullptr;
  QAction* undoAction_ = nullptr;  // the menu's, with the step's label
  QAction* redoAction_ = nullptr;
  QAction* undoTool_ = nullptr;  // the toolbar's, with a fixed text
  QAction* redoTool_ = nullptr;
  QAction* snapAction_ = nullptr;
  QAction* drawAction_ = nullptr;
  QCheckBox* snapCheck_ = nullptr;
  QCheckBox* modifyCheck_ = nullptr;
  QCheckBox* backCheck_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QMenu* panelsMenu_ = nullptr;
};

}  // namespace pagina::designer
