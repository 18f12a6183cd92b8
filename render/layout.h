// Layout of an area's value: the largest font height, from the area's maximum font size down
// to a 2 mm floor, at which the value fits the area's rectangle on LayoutBitmap, and the
// value broken into lines. Results go into the area's FontHeight (negative, LayoutBitmap
// pixels) and Lines.
//
// Threading: GUI thread only (uses the process-wide LayoutBitmap).
#pragma once

#include <cstdint>

#include "platform/gdi/canvas.h"
#include "template/model.h"

namespace pagina {

// What a layout did.
enum class LayoutOutcome {
  Skipped,   // no template, an empty value, or a form without size: nothing changed
  Fitted,    // a size from the maximum down to 2 mm fit
  Overflow,  // nothing fit down to 2 mm (the kind's fallback filled Lines), or a split area's
             // value has more characters than cells (its leading characters have no cell)
};

// Recomputes area.FontHeight and area.Lines (an auto-wrap text area also gets LineCount 1).
// Prepares LayoutBitmap with the current printer first when it does not exist yet (which
// throws ts::print::PrintError when that printer cannot be opened). With an empty Value
// nothing changes. Single-line, multi-line and split areas fit as their kind says; a
// split area with SplitCount below 1 fits as if it had one cell, and overflows whatever the
// size when its value has more characters (UTF-16 units, as drawn) than cells.
LayoutOutcome LayoutArea(const TTemplate* tmpl, TArea& area);

// The same results reached by trying every pixel size from the maximum down, one at a time
// (the reference LayoutArea is checked against; measures far more often).
LayoutOutcome LayoutAreaStepwise(const TTemplate* tmpl, TArea& area);

// Greedy wrap of `text` (code page 936) into `width` pixels in the canvas's current font:
// a line ends before the character that would make it wider than `width`; a character wider
// than `width` by itself becomes a line of its own. Returns the lines in order.
std::vector<AnsiString> WrapText(ts::gdi::Canvas& canvas, const AnsiString& text, int32_t width);

}  // namespace pagina
