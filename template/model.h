// The in-memory bill template: TTemplate with its ordered TArea list, the enumerations whose
// values are fixed by stored files and the control's type library, the font-size table,
// millimetre-to-pixel geometry, the area hit test and the process-wide printer state.
//
// Threading: plain data without locks. The control facade serialises every use of a template
// and of the process-wide state (PrinterMetrics and the work bitmaps) with its own lock.
//
// The two process-wide work bitmaps of the engine, LayoutBitmap (printer resolution, the
// current template's size; text is measured on it) and ScratchBitmap (the size of the last
// screen drawing target), are drawing surfaces: they are declared by the render layer
// (render/), which links the drawing library. This layer holds only plain data.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/codepage.h"
#include "common/rounding.h"
#include "common/text.h"
#include "template/picture.h"

namespace pagina {

using ts::AnsiString;
using ts::MidStr;      // character slices counted in UTF-16 units
using ts::MmToPixels;  // Round(dpi * mm / 25.4)

// Values fixed by stored files and the control's type library.
enum TxAreaType : uint8_t { atText = 0, atMultiLineText = 1, atSplitText = 2 };
enum TxAlign : uint8_t { alLeft = 0, alRight = 1, alCenter = 2 };
enum TxOrientation : uint8_t { otPortait = 0, otLandscape = 1 };
enum THitZone : int32_t {
  hzNone = 0,
  hzInside = 1,
  hzLeft = 2,
  hzRight = 3,
  hzTop = 4,
  hzBottom = 5,
  hzTopLeft = 6,
  hzBottomLeft = 7,
  hzTopRight = 8,
  hzBottomRight = 9
};

// Character heights in millimetres selected by a font-size index; index 0 is the largest.
inline constexpr int kFontSizeCount = 14;
inline constexpr std::array<double, kFontSizeCount> FontSizeTable = {
    14.82, 12.7, 9.17, 8.47, 7.76, 6.35, 5.64, 5.29, 4.94, 4.32, 3.7, 3.18, 2.65, 2.29};

// Font-size indices outside 0..13 are clamped to the nearest end of the table where they
// enter the engine (the file reader and the control interface use this function), so that a
// stored index is always a valid index into FontSizeTable. Returns the clamped index.
int32_t ClampFontSizeIndex(int64_t index);

// One area of a template: a rectangle in millimetres into which one value is printed.
// A record: copy it by value where a private copy is needed. A new area has every number 0,
// every string empty and every flag false (the file reader then applies its defaults).
// template/fields.h describes each field's use; a field added here is described there too.
struct TArea {
  AnsiString ID;
  AnsiString Desc;
  TxAreaType AreaType = atText;
  TxAlign Align = alLeft;
  int32_t WordsPerLine = 0;  // carried for the host; not used by layout
  int32_t LineCount = 0;     // lines of a multi-line area; 0 or 1 means as many as fit
  double Left = 0;           // millimetres from the form's left edge
  double Top = 0;            // millimetres from the form's top edge
  double Width = 0;
  double Height = 0;
  AnsiString Value;  // run-time text from the host; never stored in files
  int32_t SplitCount = 0;
  bool IsAutoWrap = false;
  bool Selected = false;
  AnsiString FontName;
  int32_t FontHeight = 0;         // fitted height in LayoutBitmap pixels, negative; set by layout
  std::vector<AnsiString> Lines;  // lines produced by layout
  int32_t MaxFontSize = 0;        // largest allowed font-size index, 0..13
  bool IsPrint = false;
};

// The template's own fields: everything but its picture and its areas. A record: the
// designer's undo steps copy it whole, so a field added here is carried by undo without
// another edit (template/fields.h describes each field's use).
struct TTemplateFields {
  AnsiString ID;
  AnsiString Desc;
  double Width = 0;   // millimetres
  double Height = 0;  // millimetres
  AnsiString FontName;
  int32_t FontSize = 0;        // default font-size index of areas, 0..13
  AnsiString File;             // picture file name as carried in the file; never opened
  int32_t SelectedIndex = -1;  // -1 or a valid index into Areas
  bool IsDrawBack = false;
  bool IsPrintBack = false;
  bool MultiSelected = false;  // maintained by the design view
};

// One bill template. Owns its picture and its areas; areas are held by pointer so that a
// TArea* handed to the design view stays valid while the list grows or is reordered.
class TTemplate : public TTemplateFields {
 public:
  TTemplate() = default;
  ~TTemplate() = default;
  TTemplate(const TTemplate&) = delete;
  TTemplate& operator=(const TTemplate&) = delete;
  TTemplate(TTemplate&&) = default;
  TTemplate& operator=(TTemplate&&) = default;

  TPicture Picture;
  std::vector<std::unique_ptr<TArea>> Areas;  // file order; nothing sorts it
};

// Rectangle in pixels; Right and Bottom are the rectangle's far edges.
struct TPixelRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TPixelRect&) const = default;
};

// The area's rectangle on a surface of targetWidth x targetHeight pixels that shows the
// whole form: each edge is Round(target size * millimetres / form size), ties to even, with
// long double intermediates. A template of zero width or height gives saturated or zero
// coordinates (never undefined behaviour).
TPixelRect AreaPixelRect(const TTemplate& tmpl, const TArea& area, int32_t targetWidth,
                         int32_t targetHeight);

// Classifies the point (x, y) against an area's pixel rectangle with a tolerance of 5 pixels
// (edges, corners, the middles of the edges, inside, or none). The left band is tested
// before the right one and the top before the bottom.
THitZone HitTestArea(int32_t x, int32_t y, const TPixelRect& rect);

// The negative font height an area's layout starts from on a LayoutBitmap that is
// layoutHeightPx pixels high: -Round(H * FontSizeTable[area.MaxFontSize] / tmpl.Height) - 1.
// An index outside 0..13 is clamped; the result is clamped to the int32 range.
int32_t StartingFontHeight(int32_t layoutHeightPx, const TTemplate& tmpl, const TArea& area);

// The printer state shared by every control of the process. Written only by the printer
// set-up of the render layer; read by layout, drawing and printing. Zero until the first
// set-up.
struct TPrinterMetrics {
  bool Landscape = false;
  int32_t DpiX = 0;
  int32_t DpiY = 0;
  int32_t PhysicalOffsetX = 0;
  int32_t PhysicalOffsetY = 0;
  int32_t OffsetXPx = 0;
  int32_t OffsetYPx = 0;
  int32_t OriginX = 0;  // -(PhysicalOffsetX + OffsetXPx)
  int32_t OriginY = 0;  // -(PhysicalOffsetY + OffsetYPx)
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
};

// The one process-wide instance; lives until the library is unloaded.
extern TPrinterMetrics PrinterMetrics;

}  // namespace pagina
