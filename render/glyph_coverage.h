// Glyph coverage: whether the characters of a value can be drawn at all, by the area's face
// as the font configuration resolves it or, failing that, by any installed font (the
// fallback the text drawing uses). A character nothing can draw would print as a box.
//
// Threading: GUI thread only (Qt fonts; a process-wide cache of fontconfig answers).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace pagina {

// The distinct characters (Unicode scalar values, in order of first appearance) of `text`
// that neither `face` (resolved through the font configuration) nor any installed font can
// draw. Line breaks, tabs and other control characters are ignored; an unpaired surrogate
// counts as a character nothing can draw. Empty when everything can be drawn.
std::vector<char32_t> MissingGlyphs(const QString& face, const QString& text);

// "U+XXXX" for a character (at least four hex digits).
QString CodePointName(char32_t c);

}  // namespace pagina
