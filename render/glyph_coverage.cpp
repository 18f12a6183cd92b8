// Glyph coverage through Qt's raw fonts and fontconfig's character sets.
#include "render/glyph_coverage.h"

#include <fontconfig/fontconfig.h>

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "platform/gdi/canvas.h"

namespace pagina {
namespace {

// True when some installed font has a glyph for `c`; answers are kept for the process.
bool AnyFontHas(char32_t c) {
  // Keyed by code point and kept for the process, so each distinct character costs at most one
  // fontconfig query.
  static std::unordered_map<char32_t, bool> cache;
  if (auto it = cache.find(c); it != cache.end()) return it->second;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* set = FcCharSetCreate();
  FcCharSetAddChar(set, c);
  FcPatternAddCharSet(pattern, FC_CHARSET, set);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // Lists the fonts whose character set includes `c`. Only the family is requested, because the
  // count is all that matters.
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts != nullptr && fonts->nfont > 0;
  // Every fontconfig object created above is released before returning, whether or not a font was
  // found.
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcCharSetDestroy(set);
  FcPatternDestroy(pattern);
  cache.emplace(c, found);
  return found;
}

// The face as text drawing resolves it, kept per face name.
const QRawFont& ResolvedFont(const QString& face) {
  // Each font is held through a shared_ptr so the returned reference stays valid when the hash
  // grows and rehashes.
  static QHash<QString, std::shared_ptr<QRawFont>> fonts;
  auto it = fonts.find(face);
  if (it == fonts.end()) {
    QFont f(ts::gdi::TextMeasure::ResolvedFamily(face));
    f.setPixelSize(32);
    it = fonts.insert(face, std::make_shared<QRawFont>(QRawFont::fromFont(f)));
  }
  return **it;
}

}  // namespace

std::vector<char32_t> MissingGlyphs(const QString& face, const QString& text) {
  std::vector<char32_t> missing;
  const QRawFont& font = ResolvedFont(face);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    char32_t c = ch.unicode();
    // A character beyond the BMP, such as U+10FFFD, arrives as two UTF-16 units. They are joined
    // into one code point and i skips the low unit.
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(ch, text[++i]);
    } else if (ch.isSurrogate()) {
      if (std::find(missing.begin(), missing.end(), c) == missing.end()) missing.push_back(c);
      continue;
    }
    // C0 and C1 controls (below 0x20, and 0x7F to 0x9F) are skipped, so a line break is never
    // reported.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
    if (std::find(missing.begin(), missing.end(), c) != missing.end()) continue;
    // The face is checked first, so fontconfig is only asked about characters the face cannot
    // draw.
    if ((font.isValid() && font.supportsCharacter(static_cast<uint>(c))) || AnyFontHas(c)) continue;
    missing.push_back(c);
  }
  return missing;
}

// Pads to four upper-case hex digits and never truncates: 0x41 gives "U+0041" and 0x10FFFD gives
// "U+10FFFD".
QString CodePointName(char32_t c) {
  return QStringLiteral("U+") +
         QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, '0');
}

}  // namespace pagina
