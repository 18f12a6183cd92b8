// Drawing of templates and of the three kinds of areas from their stored layout.
#include "render/draw.h"

#include <algorithm>

#include "common/rounding.h"
#include "render/printer_setup.h"
#include "render/qstring_ansi.h"

namespace pagina {
namespace {

using ts::gdi::BrushStyle;
using ts::gdi::Canvas;
using ts::gdi::PenStyle;

// Areas marked for printing are drawn in black and the others in kNonPrintingGray, so the screen
// view shows which areas will not print.
QColor TextColour(const TArea& area) { return area.IsPrint ? QColor(Qt::black) : kNonPrintingGray; }

// Makes the font one pixel smaller at a time while `text` is wider than `width`, down to a
// height of -1 (the shrink of fit on draw; only the canvas font changes).
void ShrinkToWidth(Canvas& c, const QString& text, int32_t width) {
  while (c.TextWidth(text) > width && c.FontHeight() < -1) c.SetFontHeight(c.FontHeight() + 1);
}

// Draws each area whose value is non-empty, or only the printing ones when onlyPrinting is set.
// Before its renderer runs, each area's font is scaled from LayoutBitmap's height to the target's
// height. An area with an empty value is skipped before any font is selected.
void DrawAreas(ts::gdi::Bitmap& target, const TTemplate& tmpl, bool onlyPrinting, bool drawValues,
               bool fitOnDraw) {
  Canvas& c = target.GetCanvas();
  // Read once for all areas: every stored FontHeight was computed against this height, so it is
  // the denominator of the scaling.
  const int32_t layoutHeight = LayoutBitmapHeight();
  for (const auto& a : tmpl.Areas) {
    if (a->Value.empty() || (onlyPrinting && !a->IsPrint)) continue;
    // The renderers measure and draw with the canvas's current font, so the font must be selected
    // before DrawArea runs.
    SelectAreaFont(c, *a, target.Height(), layoutHeight);
    DrawArea(c, tmpl, *a, drawValues, fitOnDraw);
  }
}

}  // namespace

// Wraps the decoded pixels in place, with rows of Width * 4 bytes in RGBX order, so a
// 100-pixel-wide picture has 400-byte rows. The image is only valid while tmpl.Picture keeps those
// pixels.
QImage PictureImage(const TTemplate& tmpl) {
  if (tmpl.Picture.Empty()) return QImage();
  try {
    const TDecodedImage& d = tmpl.Picture.Decoded();
    if (d.Width <= 0 || d.Height <= 0) return QImage();
    return QImage(d.Pixels.data(), d.Width, d.Height, static_cast<qsizetype>(d.Width) * 4,
                  QImage::Format_RGBX8888);
  } catch (const JpegError&) {
    return QImage();
  }
}

void SelectAreaFont(Canvas& canvas, const TArea& area, int32_t surfaceHeight,
                    int32_t layoutHeight) {
  canvas.SetFontName(ToQString(area.FontName));
  if (layoutHeight <= 0) {
    canvas.SetFontHeight(area.FontHeight);
    return;
  }
  // The product is taken in long double so a large surface times a large height cannot overflow
  // int32. For example, surfaceHeight 500 and FontHeight -100 over a layout height of 2000 give
  // -25, while a surface of 2 gives -0.1, which rounds to 0.
  int32_t h = ts::Round(static_cast<long double>(surfaceHeight) * area.FontHeight / layoutHeight);
  // A fitted (negative) height never becomes 0, which would mean the default size.
  if (area.FontHeight < 0 && h == 0) h = -1;
  canvas.SetFontHeight(h);
}

// The canvas's clip rectangle is taken as the whole form. The direct path draws straight onto the
// target without clearing it, while the screen path first replaces the target's contents with the
// background or with white.
void DrawTemplate(ts::gdi::Bitmap& target, const TTemplate& tmpl, bool fitOnDraw, bool direct,
                  bool drawValues, bool drawBackground) {
  Canvas& c = target.GetCanvas();
  const ts::gdi::Rect whole = c.ClipRect();
  if (direct) {
    if (drawBackground) c.StretchDraw(whole, PictureImage(tmpl));
    if (drawValues) DrawAreas(target, tmpl, true, drawValues, fitOnDraw);
    return;
  }
  ts::gdi::Bitmap& scratch = ScratchBitmap();
  // The scratch bitmap is resized only when its size differs from the target's, so repeated
  // redraws at one size reuse it.
  if (scratch.Width() != target.Width() || scratch.Height() != target.Height()) {
    scratch.SetSize(target.Width(), target.Height());
  }
  if (drawBackground) {
    scratch.GetCanvas().StretchDraw(whole, PictureImage(tmpl));
    // The picture is stretched on the scratch bitmap and then copied over the whole target,
    // replacing whatever the target showed before.
    c.CopyRect(whole, scratch.Image(), whole);
  } else {
    target.SetSize(target.Width(), target.Height());  // a blank white image
  }
  // In screen mode non-printing areas are drawn too, in gray. drawValues still decides whether any
  // text appears.
  DrawAreas(target, tmpl, false, drawValues, fitOnDraw);
}

void DrawArea(Canvas& canvas, const TTemplate& tmpl, const TArea& area, bool drawValues,
              bool fitOnDraw) {
  const ts::gdi::Rect clip = canvas.ClipRect();
  DrawArea(canvas, AreaPixelRect(tmpl, area, clip.Width(), clip.Height()), tmpl, area, drawValues,
           fitOnDraw);
}

void DrawArea(Canvas& canvas, const TPixelRect& r, const TTemplate& tmpl, const TArea& area,
              bool drawValues, bool fitOnDraw) {
  // Only atText without auto-wrap takes the single-line renderer. Auto-wrapping text shares the
  // multi-line renderer, matching its layout with LineCount 1. An AreaType outside these cases
  // draws nothing.
  switch (area.AreaType) {
    case atText:
      if (!area.IsAutoWrap) {
        DrawSingleLine(canvas, r, tmpl, drawValues, fitOnDraw, area);
        return;
      }
      [[fallthrough]];
    case atMultiLineText:
      DrawMultiLine(canvas, r, tmpl, drawValues, fitOnDraw, area);
      return;
    case atSplitText:
      DrawSplit(canvas, r, tmpl, drawValues, fitOnDraw, area);
      return;
  }
}

// Draws only the first laid-out line, not Value itself, so an overflowing value shows the prefix
// the layout chose.
void DrawSingleLine(Canvas& c, const TPixelRect& r, const TTemplate&, bool drawValues,
                    bool fitOnDraw, const TArea& area) {
  // Without a layout there is no line to draw.
  if (!drawValues || area.Value.empty() || area.Lines.empty()) return;
  // The pen style and colour are saved here and restored after drawing.
  const PenStyle penStyle = c.GetPenStyle();
  const QColor penColor = c.PenColor();
  c.SetTextColor(TextColour(area));
  c.SetBrushStyle(BrushStyle::Cross);
  const QString line = ToQString(area.Lines.front());
  if (fitOnDraw) ShrinkToWidth(c, line, r.Right - r.Left);
  const int32_t w = c.TextWidth(line);
  // Centres vertically: with Top 40, Bottom 120 and a text height of 20, y = (80 - 20) / 2 + 40 =
  // 60.
  const int32_t y =
      ts::Round(static_cast<long double>(r.Bottom - r.Top - c.TextHeight(line)) / 2 + r.Top);
  switch (area.Align) {
    case alLeft:
      c.TextOut(r.Left, y, line);
      break;
    case alRight:
      c.TextOut(r.Right - w, y, line);
      break;
    case alCenter:
      // With Left 200, Right 800 and a width of 100, x = Round(250) + 200 = 450.
      c.TextOut(ts::Round(static_cast<long double>(r.Right - r.Left - w) / 2) + r.Left, y, line);
      break;
  }
  c.SetPenStyle(penStyle);
  c.SetPenColor(penColor);
}

void DrawMultiLine(Canvas& c, const TPixelRect& r, const TTemplate&, bool drawValues,
                   bool fitOnDraw, const TArea& area) {
  // The pen, text colour and brush below are set even when Lines turns out to be empty.
  if (!drawValues || area.Value.empty()) return;
  c.SetPenStyle(PenStyle::Solid);
  c.SetTextColor(TextColour(area));
  c.SetBrushStyle(BrushStyle::Clear);
  if (area.Lines.empty()) return;
  // Only the first line is measured for the shrink, and the other lines are drawn at whatever size
  // results.
  if (fitOnDraw) ShrinkToWidth(c, ToQString(area.Lines.front()), r.Right - r.Left);
  const long double m = static_cast<long double>(area.Lines.size());
  for (size_t i = 0; i < area.Lines.size(); ++i) {
    // The lines are spaced evenly over the rectangle's height, one pixel below each slot's top:
    // three lines in a 150-pixel rectangle at Top 0 land at y = 1, 51 and 101.
    const int32_t y = ts::Round(static_cast<long double>(i) * (r.Bottom - r.Top) / m + r.Top) + 1;
    c.TextOut(r.Left, y, ToQString(area.Lines[i]));
  }
}

void DrawSplit(Canvas& c, const TPixelRect& r, const TTemplate&, bool drawValues, bool,
               const TArea& area) {
  if (!drawValues || area.Value.empty()) return;
  const QString value = ToQString(area.Value);
  c.SetPenStyle(PenStyle::Solid);
  c.SetTextColor(TextColour(area));
  // A SplitCount below 1 counts as one cell.
  const int64_t cells = std::max(1, area.SplitCount);
  const int64_t chars = value.size();
  const long double cell = static_cast<long double>(r.Right - r.Left) / cells;
  // Right-justified: the last character in the last cell. Only cells that receive a
  // character are visited, whatever the cell count.
  for (int64_t i = std::max<int64_t>(0, cells - chars); i < cells; ++i) {
    // The character index is chars - cells + i. For "12345" in 8 cells, i starts at 3 with index
    // 0, so '1' goes to cell 3 and '5' to cell 7. For "1234567890", i starts at 0 with index 2, so
    // '3' takes the first cell.
    const QString ch = value.mid(chars - cells + i, 1);
    // Centres the character's advance width in its cell: with 100-pixel cells, a width of 40, i =
    // 3 and Left 100, x = 30 + 400 = 430.
    const int32_t x = ts::Round((cell - c.TextWidth(ch)) / 2 + (i * cell + r.Left));
    const int32_t y =
        ts::Round(static_cast<long double>(r.Bottom - r.Top - c.TextHeight(ch)) / 2 + r.Top);
    c.TextOut(x, y, ch);
  }
}

}  // namespace pagina
