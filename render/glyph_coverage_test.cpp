#include "render/glyph_coverage.h"

#include <gtest/gtest.h>

#include "platform/gdi/gui.h"

namespace pagina {
namespace {

TEST(GlyphCoverage, ReportsOnlyCharactersNoFontCanDraw) {
  ts::gdi::EnsureGuiApplication();
  EXPECT_TRUE(MissingGlyphs("宋体", QString::fromUtf8("北京 ABC 壹万元整\n")).empty());
  // Private-use and unassigned characters have no glyph in any installed font; each is
  // reported once, in order.
  const QString text = QString::fromUtf8("付\uE000款\U0010FFFD\uE000");
  EXPECT_EQ(MissingGlyphs("宋体", text), (std::vector<char32_t>{0xE000, 0x10FFFD}));
  EXPECT_EQ(CodePointName(0xE000), "U+E000");
  EXPECT_EQ(CodePointName(0x10FFFD), "U+10FFFD");
}

}  // namespace
}  // namespace pagina
