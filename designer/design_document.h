// The editing face of the template control for a designer program in the same process: the
// document the control's view shows, with an in-memory undo stack of template states, area
// editing beyond the control's members (add, delete, duplicate, a template from a scanned
// form), the layout results (which values overflow) and a preview of the printed page.
//
// It is a plain C++ interface, not a COM interface: its members take and give Qt types (both
// sides use the same Qt libraries), report failures by throwing std::exception with the
// reason, as documented member by member, and every call runs inside the library, next to
// the engine state the control owns. The control hands it out through the small COM
// interface IDesignDocumentSource (reached by QueryInterface, private to this project like
// IWidgetWindow and not part of the type library); hosts that do not ask for it see the
// control exactly as before.
//
// Threading: the control's thread only, as every member of the control.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/com/interfaces.h"

namespace pagina {

// One area as the document lists it.
struct DocumentArea {
  QString id;
  QString desc;
  QString value;
  QRectF mm;  // left, top, width, height in millimetres
  bool selected = false;
  bool overflow = false;  // the last layout found no size down to 2 mm for the value
  int cells = -1;         // the number of cells of a split area; -1: not split
};

// What a preview of the printed page shows.
struct PagePreview {
  QImage page;             // the whole page at a reduced resolution; null on failure
  double pageWidthMm = 0;  // the page in the chosen orientation
  double pageHeightMm = 0;
  bool fits = true;  // the form lies wholly on the page
  QString error;     // why there is no page (the printer's message), else empty
};

// The print settings a preview or a fit check uses.
struct PreviewSettings {
  QString printer;
  bool landscape = false;
  double offsetHmm = 0;
  double offsetVmm = 0;
  double scaleX = 1;
  double scaleY = 1;
  int32_t placement = 0;  // TxAlign
};

// What opening a template file came to.
struct OpenOutcome {
  bool read = false;   // the file was read whole and is the open template now
  bool shown = false;  // the file is damaged and what was read of it is shown
  QString error;       // why it was not read whole, else empty
};

class IDesignDocument {
 public:
  // --- undo stack ---
  // Records the current state of the template as the state to return to by undoing the edit
  // that follows, labelled `label`. A mergeable checkpoint directly after another mergeable
  // one with the same label adds nothing (a run of arrow-key nudges is one step). Clears the
  // redo steps. Nothing without a template.
  virtual void Checkpoint(const QString& label, bool mergeable = false) = 0;
  // Ends a run of mergeable checkpoints.
  virtual void EndMerge() = 0;
  virtual bool CanUndo() const = 0;
  virtual bool CanRedo() const = 0;
  virtual QString UndoLabel() const = 0;
  virtual QString RedoLabel() const = 0;
  // Steps back or forward (steps that would change nothing are skipped). Returns whether the
  // template changed.
  virtual bool Undo() = 0;
  virtual bool Redo() = 0;
  // Forgets every step and takes the current template as the saved one (after a load).
  virtual void ResetHistory() = 0;
  // The current template is what the file holds now (after a save).
  virtual void MarkSaved() = 0;
  // Whether the template differs from the saved one (values typed into areas do not count:
  // template files do not carry them).
  virtual bool IsModified() const = 0;

  // --- areas ---
  virtual bool HasTemplate() const = 0;
  virtual std::vector<DocumentArea> Areas() const = 0;
  // Fills the value of the area at `index` (identifiers may repeat or hold any character),
  // lays it out and redraws. Out-of-range indexes do nothing.
  virtual void SetValueAt(int index, const QString& value) = 0;
  // Makes the area at `index` the only selected one (-1: none) and redraws.
  virtual void SelectIndex(int index) = 0;
  // Adds an area with the template's font at `mm`, selects it and returns its index. The
  // identifier is the first free one of "A1", "A2", ...
  virtual int AddArea(const QRectF& mm) = 0;
  // Deletes the selected areas; returns how many.
  virtual int DeleteSelected() = 0;
  // Copies the selected areas 5 mm right and down (kept on the form), with fresh
  // identifiers, and selects the copies; returns how many.
  virtual int DuplicateSelected() = 0;
  // Replaces the template by a new one: the JPEG `jpeg` as its picture, widthMm x heightMm,
  // the name as its identifier and description, no areas. Clears the undo stack; the new
  // template counts as not saved. Throws std::exception with the reason for a picture that
  // is not a decodable JPEG or a size that is not positive.
  virtual void NewTemplate(const QByteArray& jpeg, double widthMm, double heightMm,
                           const QString& name) = 0;

  // Reads the template file `file` (key `key`, code page 936 aside) into a new template
  // without touching the open one. Read whole, it replaces the open template and the undo
  // steps are forgotten. Otherwise the open template, its values and its undo steps stay as
  // they were, except for a damaged file (its content read in part) when `showDamaged`
  // (given the reason) answers true: what was read then replaces the open template.
  virtual OpenOutcome OpenFile(const QString& file, const QString& key,
                               const std::function<bool(const QString& reason)>& showDamaged) = 0;

  // --- view ---
  // Drags put moved edges on this grid (0: off).
  virtual void SetSnap(double gridMm) = 0;
  // The zoom in percent of the fitted size, and setting it (any value from 10 to 1000)
  // keeping the image point `anchor` under the pointer.
  virtual int32_t Zoom() const = 0;
  virtual void SetZoom(int32_t zoom, QPoint anchor) = 0;
  // Tints the areas whose values overflow.
  virtual void SetMarkOverflow(bool on) = 0;
  // The labels of the undo steps that mouse drags in the view record.
  virtual void SetDragLabels(const QString& move, const QString& resize) = 0;

  // --- printing ---
  // The page the print settings give (the background when the template prints it, the
  // frames of every area, the values that print), scaled down to at most `maxSide` pixels
  // (no picture for 0), and whether the form fits the page.
  virtual PagePreview Preview(const PreviewSettings& settings, int maxSide) = 0;
  // The name, as the system lists it, of the printer `name` names (letter case aside), or
  // empty when no printer has that name.
  virtual QString ListedPrinter(const QString& name) = 0;
  // Prints one copy of the filled template with these settings (scale included) on exactly
  // the printer they name (letter case aside) and returns that printer's name as the system
  // lists it. Throws std::exception with the reason, before anything is printed, when no
  // printer has that name, and with the printer's reason when it does not take the job;
  // nothing without a template (an empty name is returned).
  virtual QString Print(const PreviewSettings& settings) = 0;
  // Prints the calibration page with these settings' offsets and scale on the printer they
  // name, placed as the template with these settings' placement would be (at the page's
  // corner without a template). Returns and throws as Print.
  virtual QString PrintCalibration(const PreviewSettings& settings) = 0;

 protected:
  ~IDesignDocument() = default;
};

// How a designer in the same process reaches the control's document. The document belongs to
// the control and lives as long as the control's form: hold the control while using it.
struct IDesignDocumentSource : ts::com::IUnknown {
  // The document, or E_FAIL (and null) once the control's form is gone.
  virtual ts::com::HRESULT GetDesignDocument(IDesignDocument** document) = 0;

 protected:
  ~IDesignDocumentSource() = default;
};
constexpr ts::com::IID IID_IDesignDocumentSource =
    ts::com::MakeGuid("{5735D03F-27AC-4754-927C-D7AF852BC658}");

}  // namespace pagina
