// The design view: a scrolling frame that owns the control's current template, shows it as a
// picture of the paper form at a zoom, and lets the user select, move and resize areas with
// the mouse. It also carries the operations the control uses to load, save, fill, select and
// print. It knows nothing of COM; it reports through two plain notifications.
//
// Threading: a Qt widget; every member runs on the thread that owns it (the control's
// thread). It has no lock of its own: the control holds ControlLock around the calls it names.
//
// Geometry: the template is held in millimetres; image pixels are derived from the current
// image size. A template whose width or height is not a positive finite number (for example
// the empty template left by a failed load) is treated as absent by every operation that
// converts between pixels and millimetres, so nothing divides by it.
//
// Drawing: the view bitmap has exactly the image's size in every observable respect
// (coordinates, scroll range, what is drawn where), but only the part visible in the frame's
// viewport is ever computed, so memory follows the viewport and not the zoom.
#pragma once

#include <QImage>
#include <QRect>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <memory>
#include <unordered_set>

#include "common/codepage.h"
#include "template/model.h"

namespace pagina {

class TShowFrame;

// Image1: shows the view bitmap at 1:1 and receives the mouse. Its size is set by the view.
class TViewImage : public QWidget {
  Q_OBJECT
 public:
  explicit TViewImage(TShowFrame* frame);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TShowFrame* frame_;
};

// A notification of the view: the view itself is the only argument.
using TNotifyEvent = std::function<void(TShowFrame* sender)>;

// Shift-state bits the view consults (the others are ignored).
enum TShiftBits : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

class TShowFrame : public QScrollArea {
  Q_OBJECT
 public:
  explicit TShowFrame(QWidget* parent = nullptr);
  ~TShowFrame() override;

  // --- state (published in the component's style) ---
  int32_t Zoom = 100;  // percent of the fitted size, 100..1000 in steps of 50
  int32_t FitWidth = 0;
  int32_t FitHeight = 0;
  bool Loading = false;
  bool ButtonDown = false;
  int32_t LastX = 0;
  int32_t LastY = 0;
  THitZone HitZone = hzNone;
  bool CanModify = false;
  TNotifyEvent SelectedChange;
  TNotifyEvent RuleChange;

  // Extensions for an editing host (the control leaves them at their defaults, which keep
  // the behaviour above unchanged):
  // Grid in millimetres that drags put the moved edges on; 0 (the default) snaps nothing.
  double SnapMm = 0;
  // Fired once per mouse cycle, just before its first drag step changes an area.
  TNotifyEvent EditStarting;
  // Whether areas whose value did not fit at any size are tinted red.
  bool MarkOverflow = false;

  // The template shown, or nullptr before the first load. Owned by the view; replaced as a
  // whole by each load, so a pointer kept across a load dangles.
  TTemplate* CurrentTemplate() const { return current_.get(); }

  // Image1 (never null; owned by the frame).
  TViewImage* Image1() const { return image1_; }

  // --- operations (the view's algorithms) ---
  // Fits, resizes and repaints the image, then fires RuleChange. Nothing without a drawable
  // template.
  void Redraw();
  // Zoom by one step of 50 (up when delta > 0), clamped to 100..1000; redraw, relayout every
  // area, redraw again.
  void ZoomStep(int32_t delta);
  // Selects the first area containing point (mm, edges included); toggles when additive.
  // Fires SelectedChange; returns SelectedIndex (-1 when nothing is selected or no template).
  int32_t SelectAt(double xMm, double yMm, bool additive);
  // Selects every area with exactly this ID (the last one becomes primary). No notification.
  // Returns SelectedIndex, or -1 without a template.
  int32_t SelectById(const ts::AnsiString& id);
  // Stores the value (or the auto-wrap flag) of the area with this ID and lays it out. Only
  // the primary area keeps its Selected mark afterwards. No redraw, no notification.
  void SetValue(const ts::AnsiString& id, const ts::AnsiString& value);
  void SetAutoWrap(const ts::AnsiString& id, int16_t flag);
  // Replaces the template by a new one read from the file. Throws what the file layer
  // throws; on failure the view keeps the new template (empty, or what a damaged file
  // yielded) and shows it.
  void LoadTemplate(const ts::AnsiString& fileName, const ts::AnsiString& key);
  // Replaces the template by `tmpl` as a load does (an editing host's new template).
  void ReplaceTemplate(TTemplate tmpl);
  // Writes the current template. Nothing without one; throws on failure.
  void SaveTemplate(const ts::AnsiString& fileName, const ts::AnsiString& key);
  // Prints the current template as a job named `jobTitle` (empty: the library's own name);
  // nothing without a drawable one. Throws on printer failure.
  void Print(const ts::AnsiString& printer, bool landscape, double offsetH, double offsetV,
             TxAlign placement, const std::string& jobTitle = {});
  // Sets the printer up and prints the calibration page (with or without a template).
  void PrintOffset(const ts::AnsiString& printer, bool landscape, double offsetH, double offsetV);

  // Lays one area out (the engine's LayoutArea) and remembers whether its value overflowed.
  // Every layout of the view and of the control goes through here.
  void LayoutOne(TArea& area);
  // Whether the last layout of the area found no size down to 2 mm that fits its value.
  bool Overflows(const TArea& area) const;
  // Forgets the layout result of an area that is about to be destroyed.
  void ForgetArea(const TArea& area);
  // Sets the zoom to any percentage of the fitted size in [kMinFreeZoom, 1000] (an editing
  // host's own zoom; the wheel's steps stay as above), relays every area out, and scrolls so
  // that the image point `anchor` (before the change) stays under the same viewport point.
  static constexpr int32_t kMinFreeZoom = 10;
  void ZoomTo(int32_t zoom, QPoint anchor);

  // --- event handlers (called by the widgets; tests may call them directly) ---
  void FrameResize();
  // Returns whether the wheel message was handled.
  bool FrameMouseWheel(unsigned shift, int wheelDelta);
  void FrameMouseMove();
  void Image1MouseDown(unsigned shift, int32_t x, int32_t y);
  void Image1MouseMove(unsigned shift, int32_t x, int32_t y);
  void Image1MouseUp(unsigned shift, int32_t x, int32_t y);

  // --- drawing ---
  // The pixels of the view bitmap inside `rect` (image coordinates), computed now. A rect
  // covering the whole image gives the whole view bitmap. Null without a drawable template.
  QImage RenderRegion(const QRect& rect) const;
  // The rectangle of the image currently visible in the viewport (image coordinates).
  QRect VisibleImageRect() const;

  // Pixel rectangle of an area on the current image.
  TPixelRect AreaRect(const TArea& area) const;
  // True when a template is loaded and its width and height are positive and finite.
  bool Drawable() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TViewImage;
  void ViewToMm(int32_t px, int32_t py, double& mmX, double& mmY) const;
  void SetCursorFromZone(THitZone zone);
  void DragStep(int32_t x, int32_t y);
  void Hover(int32_t x, int32_t y);
  void MarkAreas(QImage& region, QPoint origin) const;
  void RepaintVisible();
  void PaintImage(QPainter& painter, const QRect& exposed);
  void AfterLoad();
  void ChangeById(const ts::AnsiString& id, const std::function<void(TArea&)>& change);
  void Fire(const TNotifyEvent& notify);

  // The drag step's movement in millimetres, snapped to SnapMm when that is set.
  void StepDelta(int32_t x, int32_t y, double& dx, double& dy) const;
  void DrawBackgroundCached(QImage& region, const QRect& rect) const;

  std::unique_ptr<TTemplate> current_;
  // Areas whose last layout overflowed.
  std::unordered_set<const TArea*> overflow_;
  // The mouse cycle: where the button went down, the primary area's edges then, and whether
  // EditStarting fired.
  QPoint downAt_;
  double downLeft_ = 0, downTop_ = 0, downRight_ = 0, downBottom_ = 0;
  bool editStarted_ = false;
  // The background of the last region drawn, kept while the region, the image size and the
  // picture stay the same (an edit redraws the areas over it without rescaling the picture).
  mutable QImage backCache_;
  mutable QRect backRect_;
  mutable QSize backFull_;
  mutable const void* backPicture_ = nullptr;
  TViewImage* image1_ = nullptr;
  // The view bitmap's visible part, computed by the last redraw, and where it lies.
  QImage visible_;
  QRect visibleRect_;
};

// Selection-handle half size for an area of the given pixel height: min(Round((h+4)/4)-2, 4).
int32_t HandleSize(int32_t pixelHeight);

}  // namespace pagina
