// The design view. See uShowFrame.h for the contract.
#include "designer/uShowFrame.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "common/rounding.h"
#include "designer/engine_bridge.h"

namespace pagina {

namespace {

constexpr double kMinSideMm = 2.0;  // a dragged side stays longer than this
const QColor kGray(128, 128, 128);

unsigned ShiftBits(Qt::KeyboardModifiers mods) {
  unsigned bits = 0;
  if (mods & Qt::ShiftModifier) bits |= ssShift;
  if (mods & Qt::AltModifier) bits |= ssAlt;
  if (mods & Qt::ControlModifier) bits |= ssCtrl;
  return bits;
}

// The area lies wholly on the form (edges may touch).
bool LiesInside(const TArea& a, double w, double h) {
  return a.Left >= 0 && a.Top >= 0 && a.Left + a.Width <= w && a.Top + a.Height <= h;
}

// The move rule for one area: the moved rectangle is strictly inside, or the area does not
// lie inside now (so an area off the form can always be dragged back).
bool MoveAllowed(const TArea& a, double dx, double dy, double w, double h) {
  const bool inside =
      a.Left + dx > 0 && a.Top + dy > 0 && a.Left + dx + a.Width < w && a.Top + dy + a.Height < h;
  return inside || !LiesInside(a, w, h);
}

// One drag step of a single area by zone; each zone's conditions are checked on the changed
// values. Returns whether the area changed.
bool DragArea(TArea& a, THitZone zone, double dx, double dy, double w, double h) {
  const bool free = !LiesInside(a, w, h);
  auto apply = [&](bool ok, auto change) {
    if (!ok && !free) return false;
    change();
    return true;
  };
  switch (zone) {
    case hzInside:
      return apply(MoveAllowed(a, dx, dy, w, h), [&] { a.Left += dx, a.Top += dy; });
    case hzLeft:
      return apply(a.Left + dx > 0 && a.Width - dx > kMinSideMm,
                   [&] { a.Left += dx, a.Width -= dx; });
    case hzRight:
      return apply(a.Left + a.Width + dx < w && a.Width + dx > kMinSideMm, [&] { a.Width += dx; });
    case hzTop:
      return apply(a.Top + dy > 0 && a.Height - dy > kMinSideMm,
                   [&] { a.Top += dy, a.Height -= dy; });
    case hzBottom:
      return apply(a.Top + a.Height + dy < h && a.Height + dy > kMinSideMm,
                   [&] { a.Height += dy; });
    case hzTopLeft:
      return apply(a.Left + dx > 0 && a.Top + dy > 0 && a.Width - dx > kMinSideMm &&
                       a.Height - dy > kMinSideMm,
                   [&] { a.Left += dx, a.Top += dy, a.Width -= dx, a.Height -= dy; });
    case hzBottomLeft:
      return apply(a.Left + dx > 0 && a.Top + a.Height + dy < h && a.Width - dx > kMinSideMm &&
                       a.Height + dy > kMinSideMm,
                   [&] { a.Left += dx, a.Width -= dx, a.Height += dy; });
    case hzTopRight:
      return apply(a.Top + dy > 0 && a.Width + dx > kMinSideMm && a.Left + a.Width + dx < w &&
                       a.Height - dy > kMinSideMm,
                   [&] { a.Top += dy, a.Width += dx, a.Height -= dy; });
    case hzBottomRight:
      return apply(a.Width + dx > kMinSideMm && a.Height + dy > kMinSideMm &&
                       a.Top + a.Height + dy < h && a.Left + a.Width + dx < w,
                   [&] { a.Width += dx, a.Height += dy; });
    case hzNone:
      break;
  }
  return false;
}

Qt::CursorShape CursorFor(THitZone zone) {
  switch (zone) {
    case hzInside:
      return Qt::SizeAllCursor;
    case hzLeft:
    case hzRight:
      return Qt::SizeHorCursor;
    case hzTop:
    case hzBottom:
      return Qt::SizeVerCursor;
    case hzTopLeft:
    case hzBottomRight:
      return Qt::SizeFDiagCursor;
    case hzBottomLeft:
    case hzTopRight:
      return Qt::SizeBDiagCursor;
    case hzNone:
      break;
  }
  return Qt::ArrowCursor;
}

// Pixel-exact drawing of the view's marks into a part of the view bitmap: `origin` is the
// image pixel of the part's top-left corner; pixels outside the part are skipped, so a mark
// looks the same whichever part of the image is drawn.
class MarkPainter {
 public:
  MarkPainter(QImage& part, QPoint origin) : part_(part), origin_(origin) {}

  // Pixels (x1..x2-1, y) or (x, y1..y2-1); `on` decides per pixel (dotted lines).
  template <class On>
  void Horizontal(int x1, int x2, int y, QRgb color, On on) {
    const int py = y - origin_.y();
    if (py < 0 || py >= part_.height()) return;
    const int from = std::max(x1, origin_.x()), to = std::min(x2, origin_.x() + part_.width());
    auto* row = reinterpret_cast<QRgb*>(part_.scanLine(py));
    for (int x = from; x < to; ++x) {
      if (on(x)) row[x - origin_.x()] = color;
    }
  }
  template <class On>
  void Vertical(int x, int y1, int y2, QRgb color, On on) {
    const int px = x - origin_.x();
    if (px < 0 || px >= part_.width()) return;
    const int from = std::max(y1, origin_.y()), to = std::min(y2, origin_.y() + part_.height());
    for (int y = from; y < to; ++y) {
      if (on(y)) reinterpret_cast<QRgb*>(part_.scanLine(y - origin_.y()))[px] = color;
    }
  }

  // Outline from (x1, y1) to (x2 - 1, y2 - 1), the platform's rectangle convention; an
  // empty rectangle draws nothing.
  void Outline(int x1, int y1, int x2, int y2, QRgb color) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    auto all = [](int) { return true; };
    Horizontal(x1, x2, y1, color, all);
    Horizontal(x1, x2, y2 - 1, color, all);
    Vertical(x1, y1, y2, color, all);
    Vertical(x2 - 1, y1, y2, color, all);
  }

  // The same outline dotted: three pixels on, three off, counted along the outline clockwise
  // from the top-left corner.
  void DottedOutline(int x1, int y1, int x2, int y2, QRgb color) {
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    const int w = x2 - 1 - x1, h = y2 - 1 - y1;
    auto dot = [](long d) { return d % 6 < 3; };
    Horizontal(x1, x2, y1, color, [&](int x) { return dot(x - x1); });
    Vertical(x2 - 1, y1, y2, color, [&](int y) { return dot(long{w} + (y - y1)); });
    Horizontal(x1, x2, y2 - 1, color, [&](int x) { return dot(long{w} + h + (x2 - 1 - x)); });
    Vertical(x1, y1, y2, color, [&](int y) { return dot(2L * w + h + (y2 - 1 - y)); });
  }

 private:
  QImage& part_;
  QPoint origin_;
};

bool ValidIndex(const TTemplate& t, int32_t i) {
  return i >= 0 && i < static_cast<int32_t>(t.Areas.size());
}

}  // namespace

int32_t HandleSize(int32_t pixelHeight) {
  const int32_t k = ts::Round((static_cast<long double>(pixelHeight) + 4) / 4) - 2;
  return std::min(k, 4);
}

// ----------------------------------------------------------------------------- Image1

TViewImage::TViewImage(TShowFrame* frame) : QWidget(nullptr), frame_(frame) {
  setObjectName("Image1");
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
}

void TViewImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  frame_->PaintImage(painter, event->rect());
}

void TViewImage::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  frame_->Image1MouseDown(ShiftBits(event->modifiers()), p.x(), p.y());
  event->accept();
}

void TViewImage::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  frame_->Image1MouseMove(ShiftBits(event->modifiers()), p.x(), p.y());
  event->accept();
}

void TViewImage::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  frame_->Image1MouseUp(ShiftBits(event->modifiers()), p.x(), p.y());
  event->accept();
}

// ----------------------------------------------------------------------------- frame

namespace {
// Zoomed-in area texts are hundreds of pixels high. Above its glyph-cache limit (64 pixels by
// default) the raster engine fills every glyph as a path on each drawing, which makes a drag
// step at high zoom several times slower; glyphs up to this size are rasterized once and
// reused instead. A host's own setting is kept; the value is read by the first large text.
void RaiseGlyphCacheLimit() {
  if (!qEnvironmentVariableIsSet("QT_MAX_CACHED_GLYPH_SIZE")) {
    qputenv("QT_MAX_CACHED_GLYPH_SIZE", "1024");
  }
}
}  // namespace

TShowFrame::TShowFrame(QWidget* parent) : QScrollArea(parent) {
  RaiseGlyphCacheLimit();
  setObjectName("ShowFrame1");
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFocusPolicy(Qt::StrongFocus);
  image1_ = new TViewImage(this);
  image1_->resize(0, 0);
  setWidget(image1_);
  viewport()->setMouseTracking(true);
  viewport()->installEventFilter(this);
  image1_->installEventFilter(this);
}

TShowFrame::~TShowFrame() = default;

bool TShowFrame::Drawable() const {
  return current_ && std::isfinite(current_->Width) && std::isfinite(current_->Height) &&
         current_->Width > 0 && current_->Height > 0;
}

void TShowFrame::Fire(const TNotifyEvent& notify) {
  if (notify) notify(this);
}

TPixelRect TShowFrame::AreaRect(const TArea& area) const {
  return AreaPixelRect(*current_, area, image1_->width(), image1_->height());
}

void TShowFrame::ViewToMm(int32_t px, int32_t py, double& mmX, double& mmY) const {
  mmX = static_cast<double>(px) * current_->Width / image1_->width();
  mmY = static_cast<double>(py) * current_->Height / image1_->height();
}

void TShowFrame::SetCursorFromZone(THitZone zone) { image1_->setCursor(CursorFor(zone)); }

// Redraw: fit the form into the client area, size the image by the zoom, repaint.
void TShowFrame::Redraw() {
  if (!Drawable()) return;
  const long double w = current_->Width;
  const long double h = current_->Height;
  const int32_t cw = viewport()->width();
  const int32_t ch = viewport()->height();
  if (ch <= cw * h / w) {
    FitHeight = ch;
    FitWidth = ts::Round(ch * w / h);
  } else {
    FitWidth = cw;
    FitHeight = ts::Round(cw * h / w);
  }
  const int32_t iw = ts::Round(static_cast<long double>(FitWidth * Zoom) / 100);
  const int32_t ih = ts::Round(static_cast<long double>(FitHeight * Zoom) / 100);
  image1_->resize(iw, ih);
  if (!Loading) RepaintVisible();
  Fire(RuleChange);
}

QRect TShowFrame::VisibleImageRect() const {
  const QRect view(-image1_->x(), -image1_->y(), viewport()->width(), viewport()->height());
  return view.intersected(QRect(0, 0, image1_->width(), image1_->height()));
}

void TShowFrame::RepaintVisible() {
  visibleRect_ = VisibleImageRect();
  visible_ = RenderRegion(visibleRect_);
  image1_->update();
}

QImage TShowFrame::RenderRegion(const QRect& rect) const {
  if (!Drawable() || rect.isEmpty()) return {};
  QImage region(rect.size(), QImage::Format_RGB32);
  if (current_->IsDrawBack) {
    DrawBackgroundCached(region, rect);
  } else {
    region.fill(Qt::white);
  }
  bridge::DrawTemplateRegion(region, rect.topLeft(), image1_->size(), *current_, false);
  MarkAreas(region, rect.topLeft());
  return region;
}

// Scaling a large picture costs far more than drawing the areas; while the region, the image
// size and the picture stay the same the scaled part is reused.
void TShowFrame::DrawBackgroundCached(QImage& region, const QRect& rect) const {
  const void* picture = current_->Picture.JpegBytes().data();
  if (backCache_.isNull() || backRect_ != rect || backFull_ != image1_->size() ||
      backPicture_ != picture) {
    backCache_ = QImage(rect.size(), QImage::Format_RGB32);
    backCache_.fill(Qt::white);
    bridge::DrawBackgroundRegion(backCache_, rect.topLeft(), image1_->size(), *current_);
    backRect_ = rect;
    backFull_ = image1_->size();
    backPicture_ = picture;
  }
  region = backCache_.copy();
}

void TShowFrame::LayoutOne(TArea& area) {
  if (bridge::LayoutArea(*current_, area)) {
    overflow_.insert(&area);
  } else {
    overflow_.erase(&area);
  }
}

bool TShowFrame::Overflows(const TArea& area) const { return overflow_.count(&area) != 0; }

void TShowFrame::ForgetArea(const TArea& area) { overflow_.erase(&area); }

void TShowFrame::ZoomTo(int32_t zoom, QPoint anchor) {
  if (!Drawable()) return;
  const QPoint inViewport = anchor + image1_->pos();
  const double fx = image1_->width() > 0 ? static_cast<double>(anchor.x()) / image1_->width() : 0;
  const double fy = image1_->height() > 0 ? static_cast<double>(anchor.y()) / image1_->height() : 0;
  Zoom = std::clamp(zoom, kMinFreeZoom, 1000);
  Redraw();
  for (auto& area : current_->Areas) LayoutOne(*area);
  horizontalScrollBar()->setValue(qRound(fx * image1_->width()) - inViewport.x());
  verticalScrollBar()->setValue(qRound(fy * image1_->height()) - inViewport.y());
  Redraw();
}

// After the engine's drawing: dotted frames, split dividers and selection handles.
void TShowFrame::MarkAreas(QImage& region, QPoint origin) const {
  MarkPainter p(region, origin);
  const QRgb gray = kGray.rgb();
  for (const auto& area : current_->Areas) {
    const TPixelRect r = AreaRect(*area);
    const QRgb pen = area->IsPrint ? qRgb(0, 0, 0) : gray;
    p.DottedOutline(r.Left, r.Top, r.Right, r.Bottom, pen);
    if (area->AreaType == atSplitText && area->SplitCount >= 2) {
      const double step = static_cast<double>(r.Right - r.Left) / area->SplitCount;
      const auto dot = [top = r.Top](int y) { return (y - top) % 6 < 3; };
      for (int32_t i = 1; i < area->SplitCount; ++i) {
        p.Vertical(ts::Round(static_cast<long double>(i) * step + r.Left), r.Top, r.Bottom, pen,
                   dot);
      }
    }
    if (MarkOverflow && Overflows(*area)) {
      const QRect box = QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1))
                            .normalized()
                            .translated(-origin)
                            .intersected(region.rect());
      for (int y = box.top(); y <= box.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(region.scanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
          row[x] = qRgb(255, qGreen(row[x]) * 3 / 5, qBlue(row[x]) * 3 / 5);
        }
      }
    }
    if (!area->Selected) continue;
    const QRgb handle = CanModify ? qRgb(255, 0, 0) : gray;
    const int32_t k = HandleSize(r.Bottom - r.Top);
    for (int cx : {r.Left, r.Right}) {
      for (int cy : {r.Top, r.Bottom}) p.Outline(cx - k + 1, cy - k + 1, cx + k, cy + k, handle);
    }
    const int32_t mx = r.Left + ts::Round(static_cast<long double>(r.Right - r.Left) / 2);
    for (int cy : {r.Top, r.Bottom}) p.Outline(mx - k, cy - k + 1, mx + k - 1, cy + k, handle);
    const int32_t my = r.Top + ts::Round(static_cast<long double>(r.Bottom - r.Top) / 2);
    for (int cx : {r.Left, r.Right}) p.Outline(cx - k + 1, my - k, cx + k, my + k - 1, handle);
  }
}

void TShowFrame::PaintImage(QPainter& painter, const QRect& exposed) {
  const bool cached = !visible_.isNull() && visibleRect_.contains(exposed);
  if (cached) {
    painter.drawImage(exposed, visible_, exposed.translated(-visibleRect_.topLeft()));
    return;
  }
  if (!Drawable() || Loading) {
    painter.fillRect(exposed, Qt::white);
    return;
  }
  // Scrolled since the last redraw: compute what became visible and keep it for later exposes.
  visibleRect_ = VisibleImageRect().united(exposed);
  visible_ = RenderRegion(visibleRect_);
  painter.drawImage(exposed, visible_, exposed.translated(-visibleRect_.topLeft()));
}

// Zoom step.
void TShowFrame::ZoomStep(int32_t delta) {
  if (!Drawable()) return;
  Zoom += delta > 0 ? 50 : -50;
  Zoom = std::clamp(Zoom, 100, 1000);
  Redraw();
  for (auto& area : current_->Areas) LayoutOne(*area);
  Redraw();
}

// Select at a point (millimetres, edges included, no tolerance); the earliest area wins.
int32_t TShowFrame::SelectAt(double xMm, double yMm, bool additive) {
  if (!current_) return -1;
  const int32_t old = current_->SelectedIndex;
  current_->SelectedIndex = -1;
  if (!additive) {
    for (auto& area : current_->Areas) area->Selected = false;
  }
  for (size_t i = 0; i < current_->Areas.size(); ++i) {
    TArea& a = *current_->Areas[i];
    if (a.Left <= xMm && xMm <= a.Left + a.Width && a.Top <= yMm && yMm <= a.Top + a.Height) {
      a.Selected = !a.Selected;
      current_->SelectedIndex = a.Selected ? static_cast<int32_t>(i) : old;
      break;
    }
  }
  Fire(SelectedChange);
  return current_->SelectedIndex;
}

// Select by identifier: every exact match is marked, the last becomes primary.
int32_t TShowFrame::SelectById(const ts::AnsiString& id) {
  if (!current_) return -1;
  current_->SelectedIndex = -1;
  for (size_t i = 0; i < current_->Areas.size(); ++i) {
    TArea& a = *current_->Areas[i];
    a.Selected = a.ID == id;
    if (a.Selected) current_->SelectedIndex = static_cast<int32_t>(i);
  }
  return current_->SelectedIndex;
}

// Mouse down on the image: re-evaluate the selection, or keep it and start a drag.
void TShowFrame::Image1MouseDown(unsigned shift, int32_t x, int32_t y) {
  if (!Drawable() || image1_->width() <= 0 || image1_->height() <= 0) return;
  const bool shiftHeld = shift & ssShift;
  const bool arrow = image1_->cursor().shape() == Qt::ArrowCursor;
  if (shiftHeld || (!ButtonDown && arrow)) {
    double mx = 0, my = 0;
    ViewToMm(x, y, mx, my);
    if (shiftHeld) {
      SelectAt(mx, my, true);
      int32_t count = 0, only = -1;
      for (size_t i = 0; i < current_->Areas.size(); ++i) {
        if (current_->Areas[i]->Selected) ++count, only = static_cast<int32_t>(i);
      }
      current_->MultiSelected = count > 1;
      if (count == 1) current_->SelectedIndex = only;
      if (count == 0) {
        current_->SelectedIndex = -1;
        HitZone = hzNone;
        SetCursorFromZone(hzNone);
      }
    } else {
      current_->MultiSelected = false;
      const int32_t i = SelectAt(mx, my, false);
      if (i >= 0) {
        HitZone = HitTestArea(x, y, AreaRect(*current_->Areas[i]));
        SetCursorFromZone(HitZone);
      }
    }
    Redraw();
  }
  LastX = x;
  LastY = y;
  ButtonDown = true;
  downAt_ = QPoint(x, y);
  editStarted_ = false;
  if (ValidIndex(*current_, current_->SelectedIndex)) {
    const TArea& a = *current_->Areas[current_->SelectedIndex];
    downLeft_ = a.Left, downTop_ = a.Top;
    downRight_ = a.Left + a.Width, downBottom_ = a.Top + a.Height;
  }
}

namespace {
double SnapTo(double mm, double grid) { return std::round(mm / grid) * grid; }
bool MovesLeftEdge(THitZone z) {
  return z == hzInside || z == hzLeft || z == hzTopLeft || z == hzBottomLeft;
}
bool MovesRightEdge(THitZone z) { return z == hzRight || z == hzTopRight || z == hzBottomRight; }
bool MovesTopEdge(THitZone z) {
  return z == hzInside || z == hzTop || z == hzTopLeft || z == hzTopRight;
}
bool MovesBottomEdge(THitZone z) {
  return z == hzBottom || z == hzBottomLeft || z == hzBottomRight;
}
}  // namespace

// Without a grid: the pointer's movement since the last step. With one: the movement that
// puts the edges this zone moves on the grid nearest to where the pointer's whole movement
// since the button went down would put them (small steps add up; none is lost to rounding).
void TShowFrame::StepDelta(int32_t x, int32_t y, double& dx, double& dy) const {
  if (!(SnapMm > 0)) {
    ViewToMm(x - LastX, y - LastY, dx, dy);
    return;
  }
  double tx = 0, ty = 0;
  ViewToMm(x - downAt_.x(), y - downAt_.y(), tx, ty);
  const TArea& a = *current_->Areas[current_->SelectedIndex];
  dx = dy = 0;
  if (MovesLeftEdge(HitZone)) dx = SnapTo(downLeft_ + tx, SnapMm) - a.Left;
  if (MovesRightEdge(HitZone)) dx = SnapTo(downRight_ + tx, SnapMm) - (a.Left + a.Width);
  if (MovesTopEdge(HitZone)) dy = SnapTo(downTop_ + ty, SnapMm) - a.Top;
  if (MovesBottomEdge(HitZone)) dy = SnapTo(downBottom_ + ty, SnapMm) - (a.Top + a.Height);
}

void TShowFrame::Image1MouseMove(unsigned /*shift*/, int32_t x, int32_t y) {
  if (ButtonDown && CanModify) {
    DragStep(x, y);
  } else {
    Hover(x, y);
  }
}

// Hover: the zone under the pointer chooses the cursor and what a drag will do.
void TShowFrame::Hover(int32_t x, int32_t y) {
  if (!Drawable() || !ValidIndex(*current_, current_->SelectedIndex)) return;
  setFocus(Qt::MouseFocusReason);
  if (current_->MultiSelected) {
    for (const auto& area : current_->Areas) {
      if (!area->Selected) continue;
      HitZone = HitTestArea(x, y, AreaRect(*area));
      if (HitZone != hzNone) {
        HitZone = hzInside;
        SetCursorFromZone(hzInside);
        return;
      }
      SetCursorFromZone(hzNone);
    }
    return;
  }
  HitZone = HitTestArea(x, y, AreaRect(*current_->Areas[current_->SelectedIndex]));
  SetCursorFromZone(HitZone);
}

// Drag step: move or resize by the pointer's movement in millimetres, within the limits.
void TShowFrame::DragStep(int32_t x, int32_t y) {
  if (!Drawable() || !ValidIndex(*current_, current_->SelectedIndex) || image1_->width() <= 0 ||
      image1_->height() <= 0) {
    return;
  }
  TArea& primary = *current_->Areas[current_->SelectedIndex];
  const double w = current_->Width;
  const double h = current_->Height;
  double dx = 0, dy = 0;
  StepDelta(x, y, dx, dy);
  if (EditStarting && !editStarted_ && HitZone != hzNone && (dx != 0 || dy != 0)) {
    editStarted_ = true;
    Fire(EditStarting);
  }
  if (current_->MultiSelected && HitZone == hzInside) {
    const bool all = std::all_of(current_->Areas.begin(), current_->Areas.end(), [&](auto& a) {
      return !a->Selected || MoveAllowed(*a, dx, dy, w, h);
    });
    if (all) {
      for (auto& a : current_->Areas) {
        if (a->Selected) a->Left += dx, a->Top += dy;
      }
    }
  } else {
    DragArea(primary, HitZone, dx, dy, w, h);
  }
  LastX = x;
  LastY = y;
  LayoutOne(primary);
  Redraw();
}

// Mouse up: end of the drag; relayout the primary area and report the selection.
void TShowFrame::Image1MouseUp(unsigned /*shift*/, int32_t /*x*/, int32_t /*y*/) {
  ButtonDown = false;
  if (!Drawable()) return;
  Redraw();
  const int32_t i = current_->SelectedIndex;
  if (ValidIndex(*current_, i)) {
    LayoutOne(*current_->Areas[i]);
    Fire(SelectedChange);
  }
}

// Set value / auto-wrap: the area is found by SelectById, changed, laid out; the previous
// primary area gets its mark back.
void TShowFrame::ChangeById(const ts::AnsiString& id, const std::function<void(TArea&)>& change) {
  if (!current_) return;
  const int32_t old = current_->SelectedIndex;
  const int32_t i = SelectById(id);
  if (i >= 0) {
    TArea& a = *current_->Areas[i];
    change(a);
    a.Selected = false;
    LayoutOne(a);
    if (ValidIndex(*current_, old)) current_->Areas[old]->Selected = true;
  }
  current_->SelectedIndex = old;
}

void TShowFrame::SetValue(const ts::AnsiString& id, const ts::AnsiString& value) {
  ChangeById(id, [&](TArea& a) { a.Value = value; });
}

void TShowFrame::SetAutoWrap(const ts::AnsiString& id, int16_t flag) {
  ChangeById(id, [&](TArea& a) { a.IsAutoWrap = flag != 0; });
}

// Load: the old template goes first, then the new one is read into a fresh template.
void TShowFrame::LoadTemplate(const ts::AnsiString& fileName, const ts::AnsiString& key) {
  Loading = true;
  current_.reset();
  bridge::DiscardScratchBitmap();
  current_ = std::make_unique<TTemplate>();
  overflow_.clear();
  backCache_ = QImage();
  visible_ = QImage();
  visibleRect_ = QRect();
  try {
    bridge::LoadTemplateFile(*current_, fileName, key);
  } catch (...) {
    // The view shows what was read (nothing for an unreadable file) rather than staying in
    // the loading state.
    AfterLoad();
    throw;
  }
  AfterLoad();
}

void TShowFrame::ReplaceTemplate(TTemplate tmpl) {
  Loading = true;
  current_.reset();
  bridge::DiscardScratchBitmap();
  current_ = std::make_unique<TTemplate>(std::move(tmpl));
  overflow_.clear();
  backCache_ = QImage();
  visible_ = QImage();
  visibleRect_ = QRect();
  try {
    bridge::PrepareLayoutBitmap(current_.get(), "");
  } catch (...) {
    AfterLoad();
    throw;
  }
  AfterLoad();
}

void TShowFrame::AfterLoad() {
  Loading = false;
  // A cursor left over from the previous template would keep the next click from selecting.
  SetCursorFromZone(hzNone);
  if (Drawable()) {
    Redraw();
  } else {
    image1_->resize(0, 0);
    image1_->update();
  }
}

void TShowFrame::SaveTemplate(const ts::AnsiString& fileName, const ts::AnsiString& key) {
  if (!current_) return;
  bridge::SaveTemplateFile(*current_, fileName, key);
}

void TShowFrame::Print(const ts::AnsiString& printer, bool landscape, double offsetH,
                       double offsetV, TxAlign placement, const std::string& jobTitle) {
  if (!Drawable()) return;
  bridge::PrintTemplate(*current_, printer, landscape, offsetH, offsetV, placement, jobTitle);
}

void TShowFrame::PrintOffset(const ts::AnsiString& printer, bool landscape, double offsetH,
                             double offsetV) {
  bridge::PrintCalibrationPage(printer, landscape, offsetH, offsetV);
}

// ----------------------------------------------------------------------------- handlers

void TShowFrame::FrameResize() {
  if (current_) Redraw();
}

// Mouse wheel: Ctrl zooms; otherwise, when zoomed in, scrolls 10 pixels (Alt: sideways).
bool TShowFrame::FrameMouseWheel(unsigned shift, int wheelDelta) {
  if (!Drawable()) return false;
  if (shift & ssCtrl) {
    ZoomStep(wheelDelta);
    return true;
  }
  if (Zoom <= 100) return false;
  QScrollBar* bar = (shift & ssAlt) ? horizontalScrollBar() : verticalScrollBar();
  bar->setValue(bar->value() + (wheelDelta > 0 ? -10 : 10));
  Fire(RuleChange);
  return true;
}

void TShowFrame::FrameMouseMove() { setFocus(Qt::MouseFocusReason); }

void TShowFrame::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  FrameResize();
}

void TShowFrame::wheelEvent(QWheelEvent* event) {
  const QPoint d = event->angleDelta();
  const int delta = d.y() != 0 ? d.y() : d.x();
  if (FrameMouseWheel(ShiftBits(event->modifiers()), delta)) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool TShowFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport() && event->type() == QEvent::MouseMove) FrameMouseMove();
  // Wheel messages over the image are the frame's, whether the platform or a test sent them.
  if (watched == image1_ && event->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return event->isAccepted();
  }
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace pagina
