// Canvas state, measurement from design metrics, and drawing with GDI conventions.
#include "platform/gdi/canvas.h"

#include <QTransform>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPen>
#include <cmath>
#include <unordered_map>

#include "common/rounding.h"
#include "platform/gdi/gui.h"

namespace ts::gdi {
namespace {

// Every width and line metric is measured once at this em size and scaled linearly: with
// hinting off, glyph advances are the design advances scaled to the em size, so the scaled
// value is the width the text has at any size (to a small fraction of a pixel).
constexpr double kReferenceEm = 2048.0;
// Bounds the caches; measuring a few thousand distinct texts is normal, millions are not.
constexpr size_t kCacheLimit = 200000;

// Builds the font used for both measuring and drawing: hinting and kerning are off, so advances
// are the design advances, the pixel size is at least 1, and an empty face falls back to the
// default face.
QFont FaceAt(const QString& face, int pixelSize) {
  QFont f(face.isEmpty() ? DefaultFontName() : face);
  f.setPixelSize(pixelSize < 1 ? 1 : pixelSize);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  return f;
}

// Per-face cache of the line metrics and of every text width measured so far, both at the
// reference em size.
struct FaceEntry {
  FaceMetrics metrics;
  std::unordered_map<QString, double> widths;  // at kReferenceEm
};

// Each thread keeps its own map, so no lock is needed; the GUI application is made sure of before
// Qt measures a new face.
FaceEntry& Entry(const QString& face) {
  thread_local std::unordered_map<QString, FaceEntry> faces;
  auto it = faces.find(face);
  if (it != faces.end()) return it->second;
  // More than 256 faces drops every entry, width caches included; they are measured again on
  // demand.
  if (faces.size() > 256) faces.clear();
  EnsureGuiApplication();
  QFontMetricsF fm(FaceAt(face, static_cast<int>(kReferenceEm)));
  FaceEntry e;
  e.metrics.Ascent = fm.ascent();
  e.metrics.Descent = fm.descent();
  return faces.emplace(face, std::move(e)).first->second;
}

// Example: 12.0000004 becomes 12, while 12.01 becomes 13.
int32_t CeilPixels(double v) {
  // A hair below an integer counts as that integer (scaling noise), never less.
  return ts::Round(std::ceil(v - 1e-6));
}

Qt::PenStyle QtPenStyle(PenStyle s) {
  switch (s) {
    case PenStyle::Solid:
      return Qt::SolidLine;
    case PenStyle::Dash:
      return Qt::DashLine;
    case PenStyle::Dot:
      return Qt::DotLine;
    case PenStyle::Clear:
      return Qt::NoPen;
  }
  return Qt::SolidLine;
}

Qt::BrushStyle QtBrushStyle(BrushStyle s) {
  switch (s) {
    case BrushStyle::Solid:
      return Qt::SolidPattern;
    case BrushStyle::Clear:
      return Qt::NoBrush;
    case BrushStyle::Horizontal:
      return Qt::HorPattern;
    case BrushStyle::Vertical:
      return Qt::VerPattern;
    case BrushStyle::Cross:
      return Qt::CrossPattern;
    case BrushStyle::DiagCross:
      return Qt::DiagCrossPattern;
  }
  return Qt::SolidPattern;
}

}  // namespace

QString DefaultFontName() { return QStringLiteral("宋体"); }

// An empty text is 0 without touching the cache. Otherwise the advance at 2048 pixels is measured
// once per face and text and scaled: an advance of 4096 at the reference size gives 24 pixels at
// emPx 12.
double TextMeasure::Width(const QString& face, const QString& text, double emPx) {
  if (text.isEmpty()) return 0;
  FaceEntry& e = Entry(face);
  auto it = e.widths.find(text);
  if (it == e.widths.end()) {
    if (e.widths.size() > kCacheLimit) e.widths.clear();
    QFontMetricsF fm(FaceAt(face, static_cast<int>(kReferenceEm)));
    it = e.widths.emplace(text, fm.horizontalAdvance(text)).first;
  }
  return it->second * emPx / kReferenceEm;
}

FaceMetrics TextMeasure::Metrics(const QString& face, double emPx) {
  const FaceMetrics& m = Entry(face).metrics;
  return {m.Ascent * emPx / kReferenceEm, m.Descent * emPx / kReferenceEm};
}

QString TextMeasure::ResolvedFamily(const QString& face) {
  EnsureGuiApplication();
  return QFontInfo(FaceAt(face, 20)).family();
}

Canvas::Canvas(int32_t dpiX, int32_t dpiY)
    : dpiX_(dpiX), dpiY_(dpiY), fontName_(DefaultFontName()) {}

Canvas::~Canvas() = default;

void Canvas::SetFontName(const QString& face) {
  fontName_ = face.isEmpty() ? DefaultFontName() : face;
}

void Canvas::SetFontHeight(int32_t height) { fontHeight_ = height; }

void Canvas::SetFontSize(int32_t points) {
  // Example: 12 points at 600 dots per inch gives -Round(100) = -100, an em of 100 pixels.
  fontHeight_ = -ts::Round(static_cast<long double>(points) * dpiY_ / 72.0L);
}

void Canvas::SetDpi(int32_t dpiX, int32_t dpiY) {
  dpiX_ = dpiX;
  dpiY_ = dpiY;
}

// A negative height is the em itself; a positive one is a cell height converted through the face's
// ascent + descent at the reference size: with a cell of 2560 there, a height of 120 gives
// Round(120 * 2048 / 2560) = 96.
double Canvas::EmPixels() const {
  if (fontHeight_ < 0) return -static_cast<double>(fontHeight_);
  // Zero is 9 points at DpiY: at 96 dots per inch that is 12 pixels, and never below 1.
  if (fontHeight_ == 0) {
    // The default size: 9 points at the surface's resolution.
    return std::max(1, ts::Round(9.0L * dpiY_ / 72.0L));
  }
  FaceMetrics m = TextMeasure::Metrics(fontName_, kReferenceEm);
  double cell = m.Ascent + m.Descent;
  // A face with no line metrics falls back to treating the height as the em.
  if (cell <= 0) return fontHeight_;
  return std::max(1, ts::Round(fontHeight_ * kReferenceEm / cell));
}

int32_t Canvas::TextWidth(const QString& text) {
  ++measureCount_;
  return CeilPixels(TextMeasure::Width(fontName_, text, EmPixels()));
}

int32_t Canvas::TextHeight(const QString&) {
  ++measureCount_;
  FaceMetrics m = TextMeasure::Metrics(fontName_, EmPixels());
  return CeilPixels(m.Ascent + m.Descent);
}

QFont Canvas::MakeFont() const { return FaceAt(fontName_, static_cast<int>(EmPixels())); }

void Canvas::ApplyPen(QPainter& p) const {
  QPen pen(penColor_);
  pen.setStyle(QtPenStyle(penStyle_));
  pen.setWidth(penWidth_);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
}

QBrush Canvas::CurrentBrush() const { return QBrush(brushColor_, QtBrushStyle(brushStyle_)); }

void Canvas::TextOut(int32_t x, int32_t y, const QString& text) {
  if (text.isEmpty()) return;
  QPainter& p = Painter();
  p.setFont(MakeFont());
  p.setPen(QPen(textColor_));
  p.setBackgroundMode(Qt::TransparentMode);
  // The given y is the top of the text, so the baseline is placed one ascent below it; the
  // painter's pen is replaced by the text colour and its background made transparent.
  double ascent = TextMeasure::Metrics(fontName_, EmPixels()).Ascent;
  p.drawText(QPointF(x, y + ascent), text);
}

void Canvas::LineTo(int32_t x, int32_t y) {
  const int32_t x0 = penX_;
  const int32_t y0 = penY_;
  penX_ = x;
  penY_ = y;
  // The pen position moves even when nothing is drawn: a clear pen or a zero-length line leaves
  // the pixels untouched.
  if (penStyle_ == PenStyle::Clear || (x0 == x && y0 == y)) return;
  // The end point is not drawn: a flat cap on an aliased line stops short of it.
  QPainter& p = Painter();
  ApplyPen(p);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.drawLine(QPoint(x0, y0), QPoint(x, y));
}

void Canvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // An empty or inverted rectangle draws nothing; with x1 = 5 and x2 = 15 the fill covers columns
  // 5 to 14.
  if (x2 <= x1 || y2 <= y1) return;
  QPainter& p = Painter();
  p.setRenderHint(QPainter::Antialiasing, false);
  if (brushStyle_ != BrushStyle::Clear) {
    // The fill covers the whole rectangle first, so the outline below is drawn on top of it.
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), CurrentBrush());
  }
  if (penStyle_ != PenStyle::Clear) {
    ApplyPen(p);
    p.setBrush(Qt::NoBrush);
    // A 1-pixel outline on the outermost pixels: x1..x2-1, y1..y2-1.
    p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  }
}

void Canvas::FillRect(const Rect& r) {
  // Nothing happens for an empty rectangle or a clear brush; the pen is never used here.
  if (r.Width() <= 0 || r.Height() <= 0 || brushStyle_ == BrushStyle::Clear) return;
  Painter().fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), CurrentBrush());
}

void Canvas::SetDrawingScale(double cx, double cy, double sx, double sy) {
  // Maps x to sx*x + cx - sx*cx, which keeps cx fixed: with cx = 100 and sx = 2, x = 110 lands at
  // 120. The transform replaces the painter's previous one instead of composing with it.
  Painter().setTransform(QTransform(sx, 0, 0, sy, cx - sx * cx, cy - sy * cy));
}

void Canvas::StretchDraw(const Rect& dest, const QImage& image) {
  if (image.isNull() || dest.Width() <= 0 || dest.Height() <= 0) return;
  QPainter& p = Painter();
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), image);
}

void Canvas::CopyRect(const Rect& dest, const QImage& image, const Rect& src) {
  if (image.isNull() || dest.Width() <= 0 || dest.Height() <= 0) return;
  Painter().drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), image,
                      QRect(src.Left, src.Top, src.Width(), src.Height()));
}

PainterCanvas::PainterCanvas(QPainter& painter, int32_t width, int32_t height, int32_t dpiX,
                             int32_t dpiY)
    : Canvas(dpiX, dpiY), painter_(painter), width_(width), height_(height) {}

}  // namespace ts::gdi
