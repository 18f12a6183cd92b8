// Drawing of templates and areas from their stored layout (FontHeight and Lines), on any
// canvas: the design view's bitmap, the print bitmap, a printer page. The area renderers
// serve the screen and the printer alike.
//
// Threading: GUI thread only (uses the process-wide work bitmaps).
#pragma once

#include <QImage>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/canvas.h"
#include "template/model.h"

namespace pagina {

// Text colour of areas that are not printed.
inline const QColor kNonPrintingGray = QColor(128, 128, 128);

// Selects the area's face on the canvas and sets the font height to
// Round(surfaceHeight * area.FontHeight / layoutHeight): the layout's height scaled to a
// surface that shows the whole form surfaceHeight pixels high. With no layout height yet
// (layoutHeight <= 0) the height is the area's FontHeight as it is.
void SelectAreaFont(ts::gdi::Canvas& canvas, const TArea& area, int32_t surfaceHeight,
                    int32_t layoutHeight);

// Draws a template onto a bitmap that shows the whole form.
//  direct: background (when asked) stretched over the whole bitmap, then each printing
//          area with a value;
//  screen (direct false): background through ScratchBitmap (or a white image without it),
//          then every area with a value, non-printing ones in gray.
// Areas get their font by SelectAreaFont with the target's height and LayoutBitmap's height.
// A missing or undecodable picture draws nothing.
void DrawTemplate(ts::gdi::Bitmap& target, const TTemplate& tmpl, bool fitOnDraw, bool direct,
                  bool drawValues, bool drawBackground);

// Draws one area into its AreaPixelRect on the canvas (whose clip rectangle shows the whole
// form) with the font already selected, by kind: single line, multi-line (also auto-wrap
// text), split cells.
void DrawArea(ts::gdi::Canvas& canvas, const TTemplate& tmpl, const TArea& area, bool drawValues,
              bool fitOnDraw);

// The same into an explicit pixel rectangle (a printer page's device rectangle of the area).
void DrawArea(ts::gdi::Canvas& canvas, const TPixelRect& rect, const TTemplate& tmpl,
              const TArea& area, bool drawValues, bool fitOnDraw);

// The three renderers, each into an explicit pixel rectangle with the font already selected.
// Nothing is drawn when drawValues is false or the value is empty.
void DrawSingleLine(ts::gdi::Canvas& canvas, const TPixelRect& rect, const TTemplate& tmpl,
                    bool drawValues, bool fitOnDraw, const TArea& area);
void DrawMultiLine(ts::gdi::Canvas& canvas, const TPixelRect& rect, const TTemplate& tmpl,
                   bool drawValues, bool fitOnDraw, const TArea& area);
void DrawSplit(ts::gdi::Canvas& canvas, const TPixelRect& rect, const TTemplate& tmpl,
               bool drawValues, bool fitOnDraw, const TArea& area);

// The template's picture as an image (sharing the picture's decoded pixels), or a null image
// when the picture is empty or cannot be decoded. Valid while the picture is unchanged.
QImage PictureImage(const TTemplate& tmpl);

}  // namespace pagina
