// A drawing surface with the conventions of the Windows graphics interface that the template
// engine was designed on, drawn with QPainter:
//  - a negative font height is the character height in pixels without internal leading (the
//    em size); a positive one is the full cell height (ascent + descent); 0 is the default;
//  - TextWidth/TextHeight are the text extent in the surface's own pixels (TextHeight is the
//    font's full line height whatever the text), measured from the font's unhinted design
//    metrics, so a width measured at one resolution is the width the text has when printed
//    at that resolution (never narrower than the glyphs drawn);
//  - lines exclude their end point; Rectangle outlines to (x2-1, y2-1) and fills the inside;
//  - text is drawn with a transparent background, its top-left corner at the given point;
//  - pen, brush, text colour and font are canvas state that stays until changed.
// Not thread-safe: one canvas is used by one thread (the GUI thread) at a time.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <memory>

namespace ts::gdi {

struct Rect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;   // exclusive
  int32_t Bottom = 0;  // exclusive
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool operator==(const Rect&) const = default;
};

enum class PenStyle { Solid, Dash, Dot, Clear };
enum class BrushStyle { Solid, Clear, Horizontal, Vertical, Cross, DiagCross };

// Line metrics of a font face at one em size, in pixels (fractions kept).
struct FaceMetrics {
  double Ascent = 0;
  double Descent = 0;
};

// Text measurement shared by every canvas: widths of texts and line metrics of faces at a
// reference size, scaled to the requested em size. Exposed for tests and benchmarks.
class TextMeasure {
 public:
  // Width in pixels of `text` in `face` at em size `emPx` (fractional, unhinted).
  static double Width(const QString& face, const QString& text, double emPx);
  // Ascent and descent of `face` at em size `emPx`.
  static FaceMetrics Metrics(const QString& face, double emPx);
  // The family fontconfig and Qt resolve `face` to (for diagnostics and tests).
  static QString ResolvedFamily(const QString& face);
};

class Canvas {
 public:
  // dpiX/dpiY: the surface's resolution (used by SetFontSize only).
  Canvas(int32_t dpiX, int32_t dpiY);
  virtual ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // --- state ---
  void SetFontName(const QString& face);
  const QString& FontName() const { return fontName_; }
  // GDI height convention (see the top of this file).
  void SetFontHeight(int32_t height);
  int32_t FontHeight() const { return fontHeight_; }
  // Sets the height for a size in points at the surface's vertical resolution:
  // height = -Round(points * DpiY / 72).
  void SetFontSize(int32_t points);
  void SetTextColor(QColor c) { textColor_ = c; }
  QColor TextColor() const { return textColor_; }
  void SetPenColor(QColor c) { penColor_ = c; }
  QColor PenColor() const { return penColor_; }
  void SetPenStyle(PenStyle s) { penStyle_ = s; }
  PenStyle GetPenStyle() const { return penStyle_; }
  void SetPenWidth(int32_t w) { penWidth_ = w < 1 ? 1 : w; }
  void SetBrushColor(QColor c) { brushColor_ = c; }
  void SetBrushStyle(BrushStyle s) { brushStyle_ = s; }
  BrushStyle GetBrushStyle() const { return brushStyle_; }
  int32_t DpiX() const { return dpiX_; }
  int32_t DpiY() const { return dpiY_; }
  void SetDpi(int32_t dpiX, int32_t dpiY);

  // --- measurement (never touches pixels) ---
  // Width of the text's extent in the current font, in pixels, rounded up.
  int32_t TextWidth(const QString& text);
  // The current font's full line height (ascent + descent) in pixels, rounded up.
  int32_t TextHeight(const QString& text);
  // The current em size in pixels that the font height stands for.
  double EmPixels() const;
  // Number of TextWidth/TextHeight calls since the canvas was made or the count was reset.
  int64_t MeasureCount() const { return measureCount_; }
  void ResetMeasureCount() { measureCount_ = 0; }

  // --- drawing ---
  void TextOut(int32_t x, int32_t y, const QString& text);
  void MoveTo(int32_t x, int32_t y) {
    penX_ = x;
    penY_ = y;
  }
  void LineTo(int32_t x, int32_t y);
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void FillRect(const Rect& r);  // with the current brush, no outline
  // Draws `image` scaled into `dest` (nothing when the image is null).
  void StretchDraw(const Rect& dest, const QImage& image);
  // Copies `src` (a rectangle of `image`) scaled into `dest`.
  void CopyRect(const Rect& dest, const QImage& image, const Rect& src);

  // Scales all later drawing by (sx, sy) about the surface point (cx, cy), so that point
  // stays where it is; (1, 1) draws unscaled again. Measurement is not affected.
  void SetDrawingScale(double cx, double cy, double sx, double sy);

  // The whole surface: (0, 0, width, height).
  virtual Rect ClipRect() const = 0;

 protected:
  // The painter of the surface, begun on first use (a bitmap allocates its pixels then).
  virtual QPainter& Painter() = 0;

 private:
  QFont MakeFont() const;
  void ApplyPen(QPainter& p) const;
  QBrush CurrentBrush() const;  // the brush's colour and style

  int32_t dpiX_;
  int32_t dpiY_;
  QString fontName_;
  int32_t fontHeight_ = 0;
  QColor textColor_ = Qt::black;
  QColor penColor_ = Qt::black;
  PenStyle penStyle_ = PenStyle::Solid;
  int32_t penWidth_ = 1;
  QColor brushColor_ = Qt::white;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  int32_t penX_ = 0;
  int32_t penY_ = 0;
  int64_t measureCount_ = 0;
};

// The face a new canvas starts with: "宋体" (the system face of the Chinese desktop).
QString DefaultFontName();

// A canvas over a painter that someone else owns and has begun (a print job's page).
class PainterCanvas : public Canvas {
 public:
  // `painter` must outlive the canvas; `size` is the surface in pixels.
  PainterCanvas(QPainter& painter, int32_t width, int32_t height, int32_t dpiX, int32_t dpiY);
  Rect ClipRect() const override { return {0, 0, width_, height_}; }

 protected:
  QPainter& Painter() override { return painter_; }

 private:
  QPainter& painter_;
  int32_t width_;
  int32_t height_;
};

}  // namespace ts::gdi
