// The main window of pagina-designer: the PrintedFormX control hosted through the COM layer
// with a values panel, an inspector for the selected area's record, a print panel with the
// printer's calibration profile, undo and redo of every edit, arrow-key nudging, snapping of
// drags to a 0.5 mm grid, recent files, the question about unsaved changes and marks on the
// areas whose value does not fit.
//
// Every edit goes through the control's members or its mouse handling; the window watches the
// control (its events and the mouse and keys that reach its view) and compares the document
// before and after to record what changed.
//
// Threading: GUI thread only (the control is apartment-threaded).
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "designer/Pagina_TLB.h"
#include "platform/com/client.h"
#include "render/print_pages.h"
#include "tools/pagina-designer/edit_history.h"
#include "tools/pagina-designer/recent_files.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace pagina::designer {

class CalibrationDialog;
class EventSink;
class OverflowOverlay;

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

// How the window talks to the user where it would otherwise open a modal box; tests replace
// them to answer without a modal loop.
struct Prompts {
  // The document has unsaved changes and `action` ("closing", "opening FILE") would lose
  // them: QMessageBox::Save, Discard or Cancel.
  std::function<QMessageBox::StandardButton(const QString& action)> unsavedChanges;
  // A failure the user must see.
  std::function<void(const QString& text)> warning;
};

class DesignerWindow : public QMainWindow {
 public:
  // Nudge steps of the arrow keys, in millimetres (Shift takes the coarse one).
  static constexpr double kFineNudgeMm = 0.1;
  static constexpr double kCoarseNudgeMm = 1.0;
  // The grid that drags snap to when snapping is on.
  static constexpr double kGridMm = 0.5;

  DesignerWindow(ts::com::ComPtr<com::IPrintedFormX> control, QWidget* form);
  ~DesignerWindow() override;

  Prompts& prompts() { return prompts_; }
  com::IPrintedFormX* Control() { return ctl_.Get(); }
  QWidget* View() { return form_; }
  QWidget* Image() { return image_; }

  // Opens a template file (after the unsaved-changes question). Returns whether it opened.
  bool Open(const QString& file, const QString& key);
  // Saves the template to `file` (empty: the open file). Returns whether it was saved.
  bool Save(const QString& file = {});
  const QString& FileName() const { return file_; }
  // Whether the template differs from the file it was opened from or last saved to.
  bool IsModified() const;

  // Fills an area's value as the values panel does.
  void SetValue(const QString& id, const QString& value);
  QString Value(const QString& id) const;
  void Select(const QString& id);
  void SetCanModify(bool on);
  // Writes the inspector's fields into the selected area (its Apply button).
  void ApplyInspector();
  Inspector& inspector() { return inspector_; }

  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  QString UndoLabel() const { return history_.UndoLabel(); }
  void Undo();
  void Redo();

  void SetSnapToGrid(bool on);
  bool SnapToGrid() const { return snap_; }

  QStringList RecentFileList() const { return recent_.List(); }

  // Identifiers of the areas whose value does not fit at any size down to 2 mm.
  QStringList OverflowingAreas() const;

  // The print panel: printer, and the correction that printing uses (the printer's saved
  // profile unless the user overrides it with offsets of their own).
  void SetPrinter(const QString& name);
  void SetUseProfile(bool on);
  void SetOffsets(double horizontalMm, double verticalMm);
  PrintCorrection CorrectionInForce() const;
  // Prints the filled template with the correction in force (the Print button). Returns
  // whether the job was handed to the printer.
  bool Print();
  CalibrationDialog* Calibration() { return calibration_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Geometry {
    double left = 0, top = 0, width = 0, height = 0;
  };

  bool Check(ts::com::HRESULT hr, const QString& what);
  void Warn(const QString& text);
  bool ConfirmDiscard(const QString& action);
  void BuildMenus();
  void BuildValuesDock();
  void BuildInspectorDock();
  void BuildPrintDock();
  void ConnectEvents();
  void OpenDialog();
  void SaveAsDialog();
  void FillRecentMenu();
  void Zoom(int delta);
  void RefreshValues();
  void RefreshInspector();
  void RefreshPrintPanel();
  void UpdateTitle();
  void UpdateEditActions();

  // The document as the control holds it now, or nothing without a template or when the
  // control cannot save it (a template without a background picture).
  std::optional<DocumentState> Snapshot();
  // Records an edit when the document changed since the last recorded state.
  void Commit(const QString& label, bool mergeable = false);
  // Makes the control hold `state`.
  void Restore(const DocumentState& state);
  // Loads the current state into the engine copy of the template and finds overflows.
  void UpdateMirror(bool templateChanged);
  // Index of the primary selected area in area order, or -1.
  int PrimaryIndex();
  int IndexOf(const QString& id) const;
  std::optional<Geometry> SelectedGeometry();

  bool Nudge(int key, Qt::KeyboardModifiers modifiers);
  void DragStep(QObject* image, QEvent* move);
  bool PrintCalibrationPage(const PrintCorrection& correction);

  ts::com::ComPtr<com::IPrintedFormX> ctl_;
  QWidget* form_;
  QWidget* image_ = nullptr;
  std::unique_ptr<EventSink> sink_;
  ts::com::ComPtr<ts::com::IConnectionPoint> point_;
  ts::com::DWORD cookie_ = 0;
  Prompts prompts_;
  QString file_;
  QString key_;
  QTemporaryDir scratch_;

  QStringList ids_;     // area identifiers in area order (from the area list)
  QStringList values_;  // the value of each area, in area order
  std::optional<DocumentState> current_;
  std::optional<DocumentState> saved_;  // as last opened or saved (its template counts)
  EditHistory history_;
  RecentFiles recent_;
  bool restoring_ = false;

  std::unique_ptr<TTemplate> mirror_;
  QStringList overflow_;
  OverflowOverlay* overlay_ = nullptr;

  bool snap_ = false;
  bool buttonDown_ = false;
  std::optional<Geometry> dragStart_, dragRaw_;

  bool refreshing_ = false;
  QTableWidget* valuesTable_ = nullptr;
  QCheckBox* backCheck_ = nullptr;
  QCheckBox* printBackCheck_ = nullptr;
  QCheckBox* modifyCheck_ = nullptr;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  QAction* snapAction_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  Inspector inspector_{};
  QComboBox* printer_ = nullptr;
  QCheckBox* useProfile_ = nullptr;
  QLabel* profileText_ = nullptr;
  std::optional<PrintCorrection> profile_;
  QDoubleSpinBox* offsetH_ = nullptr;
  QDoubleSpinBox* offsetV_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QComboBox* placement_ = nullptr;
  CalibrationDialog* calibration_ = nullptr;
};

}  // namespace pagina::designer
