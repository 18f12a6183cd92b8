/*
 * Checks the template XML reader and writer against each other and against hand-written documents:
 * round trips, number formats, CR LF breaks, defaults left out and restored, exact flag and type
 * words, font-size clamping, UTF-8 text, and what stays in a template after a failed read. Doc and
 * Area build the smallest text the reader accepts, with a hook for extra attributes. Read parses a
 * text into a fresh template, so each case starts empty.
 */
#include <gtest/gtest.h>

#include "template/sample_template.h"
#include "template/template_errors.h"
#include "template/template_xml.h"

namespace pagina {
namespace {

// A template element with the required attributes and the given extra text inside it.
std::string Doc(const std::string& templateExtra, const std::string& areas) {
  // The extra template attributes go just before the closing ">", so they must begin with a space.
  // `areas` is any text placed as the element's content, elements or not.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template id=\"t1\" desc=\"d\" "
         "width=\"210\" height=\"99.5\" fontname=\"F\" fontsize=\"9\" file=\"f.jpg\"" +
         templateExtra + ">" + areas + "</template>";
}

// Every attribute the reader requires is already present, so `attrs` only adds optional ones and
// must also begin with a space.
std::string Area(const std::string& attrs) {
  return "<area id=\"a\" desc=\"\" type=\"text\" align=\"left\" left=\"1\" top=\"2\" width=\"3\" "
         "height=\"4\"" +
         attrs + "/>";
}

TTemplate Read(const std::string& text) {
  TTemplate t;
  ReadTemplateXmlText(t, text);
  return t;
}

TEST(TemplateXml, RoundTripKeepsStoredFields) {
  TTemplate original = SampleChequeTemplate();
  // These values exercise both formats: the template width is written in the general format, and
  // area coordinates are written with three decimals.
  original.Width = 123.456789012345678;
  original.Areas[0]->Left = 12.3456;
  original.Areas[1]->Top = -0.25;
  original.Areas[2]->WordsPerLine = 7;
  const TTemplate back = Read(WriteTemplateXmlText(original));
  EXPECT_EQ(back.ID, original.ID);
  EXPECT_EQ(back.Desc, original.Desc);
  // Cutting 123.456789012345678 to 15 significant digits rounds the last kept digit up, giving
  // 123.456789012346.
  EXPECT_EQ(back.Width, 123.456789012346);  // 15 significant digits
  EXPECT_EQ(back.Height, original.Height);
  EXPECT_EQ(back.FontName, original.FontName);
  EXPECT_EQ(back.FontSize, original.FontSize);
  EXPECT_EQ(back.File, original.File);
  EXPECT_EQ(back.IsDrawBack, original.IsDrawBack);
  EXPECT_EQ(back.IsPrintBack, original.IsPrintBack);
  ASSERT_EQ(back.Areas.size(), original.Areas.size());
  EXPECT_EQ(back.Areas[0]->Left, 12.346);  // rounded to 0.001 mm
  EXPECT_EQ(back.Areas[1]->Top, -0.25);
  for (size_t i = 0; i < back.Areas.size(); ++i) {
    const TArea &a = *back.Areas[i], &o = *original.Areas[i];
    EXPECT_EQ(a.ID, o.ID);
    EXPECT_EQ(a.Desc, o.Desc);
    EXPECT_EQ(a.AreaType, o.AreaType);
    EXPECT_EQ(a.Align, o.Align);
    EXPECT_EQ(a.WordsPerLine, o.WordsPerLine);
    EXPECT_EQ(a.LineCount, o.LineCount);
    EXPECT_EQ(a.SplitCount, o.SplitCount);
    EXPECT_EQ(a.IsAutoWrap, o.IsAutoWrap);
    EXPECT_EQ(a.IsPrint, o.IsPrint);
    EXPECT_EQ(a.FontName, o.FontName);
    EXPECT_EQ(a.MaxFontSize, o.MaxFontSize);
    // Selection and filled-in lines are not stored in the file, so they come back at their
    // defaults whatever the original held.
    EXPECT_FALSE(a.Selected);
    EXPECT_TRUE(a.Lines.empty());
  }
}

TEST(TemplateXml, WriterFormatsNumbersDeclarationAndLineBreaks) {
  TTemplate t;
  t.Width = 99.5;
  t.Height = 210;
  auto a = std::make_unique<TArea>();
  a->Left = 12.5;
  a->Top = -0.25;
  a->IsPrint = true;
  t.Areas.push_back(std::move(a));
  const std::string text = WriteTemplateXmlText(t);
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
  EXPECT_NE(text.find("width=\"99.5\" height=\"210\""), std::string::npos) << text;
  // The area's width was never set, so it is written as "0.000"; top shows that the sign is kept.
  EXPECT_NE(text.find("left=\"12.500\" top=\"-0.250\" width=\"0.000\""), std::string::npos);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_EQ(text[i - 1], '\r') << "bare LF at " << i;
    }
  }
}

// Counts of exactly 1, and a font equal to the template's, are left out when writing. Reading
// gives the counts back as 0, not 1.
TEST(TemplateXml, WriterOmitsDefaultsAndReaderRestoresThem) {
  TTemplate t;
  t.FontName = "Old";
  t.FontSize = 4;
  auto a = std::make_unique<TArea>();
  a->LineCount = 1;
  a->SplitCount = 1;
  a->WordsPerLine = 1;
  a->IsPrint = true;
  a->FontName = "Old";
  a->MaxFontSize = 4;
  t.Areas.push_back(std::move(a));
  std::string text = WriteTemplateXmlText(t);
  // The search starts at "<area", so the template's own fontname and fontsize attributes are not
  // counted.
  for (const char* omitted : {"linecount", "splitcount", "wordsperline", "isprint", "autowrap",
                              "area fontname", "\" fontsize"})
    EXPECT_EQ(text.find(omitted, text.find("<area")), std::string::npos) << omitted;
  // The area follows a changed default font of the template.
  text.replace(text.find("fontname=\"Old\""), 14, "fontname=\"New\"");
  // 14 is the length of fontname="Old" and 12 that of fontsize="4". find returns the first match,
  // which is the template's, because the area carries neither attribute.
  text.replace(text.find("fontsize=\"4\""), 12, "fontsize=\"6\"");
  const TTemplate back = Read(text);
  const TArea& b = *back.Areas.at(0);
  EXPECT_EQ(b.LineCount, 0);
  EXPECT_EQ(b.SplitCount, 0);
  EXPECT_EQ(b.WordsPerLine, 0);
  EXPECT_TRUE(b.IsPrint);
  EXPECT_EQ(b.FontName, "New");
  EXPECT_EQ(b.MaxFontSize, 6);
}

// Each case gives an area's flag attributes and the IsPrint and IsAutoWrap values they must read
// as.
TEST(TemplateXml, FlagWordsAreExactAndCaseSensitive) {
  struct Case {
    const char* attrs;
    bool isPrint, autoWrap;
  } cases[] = {
      {"", true, false},
      {" isprint=\"false\"", false, false},
      {" isprint=\"False\"", true, false},
      {" isprint=\"0\"", true, false},
      {" isprint=\"\"", true, false},
      {" autowrap=\"true\"", true, true},
      {" autowrap=\"TRUE\"", true, false},
  };
  for (const auto& c : cases) {
    const TTemplate t = Read(Doc("", Area(c.attrs)));
    EXPECT_EQ(t.Areas.at(0)->IsPrint, c.isPrint) << c.attrs;
    EXPECT_EQ(t.Areas.at(0)->IsAutoWrap, c.autoWrap) << c.attrs;
  }
  // Without the attributes, isdrawback reads as true and isprintback as false. "True" is not the
  // word "true", so it reads as false.
  EXPECT_TRUE(Read(Doc("", "")).IsDrawBack);
  EXPECT_FALSE(Read(Doc("", "")).IsPrintBack);
  EXPECT_FALSE(Read(Doc(" isdrawback=\"True\"", "")).IsDrawBack);
  EXPECT_TRUE(Read(Doc(" isprintback=\"true\"", "")).IsPrintBack);
}

// Words are matched case-sensitively: "SplitText" and "Center" fall back to text and left, just
// like an unknown or empty word.
TEST(TemplateXml, TypeAndAlignWords) {
  struct Case {
    const char *type, *align;
    TxAreaType t;
    TxAlign a;
  } cases[] = {{"multilinetext", "right", atMultiLineText, alRight},
               {"splittext", "center", atSplitText, alCenter},
               {"SplitText", "Center", atText, alLeft},
               {"whatever", "", atText, alLeft}};
  for (const auto& c : cases) {
    const std::string area = std::string("<area id=\"a\" desc=\"\" type=\"") + c.type +
                             "\" align=\"" + c.align +
                             "\" left=\"1\" top=\"2\" width=\"3\" height=\"4\"/>";
    const TTemplate t = Read(Doc("", area));
    EXPECT_EQ(t.Areas.at(0)->AreaType, c.t) << c.type;
    EXPECT_EQ(t.Areas.at(0)->Align, c.a) << c.align;
  }
  // 7 and 9 lie outside both enumerations, so the writer has no word for them and leaves type and
  // align out.
  TTemplate bad;
  auto a = std::make_unique<TArea>();
  a->AreaType = static_cast<TxAreaType>(7);
  a->Align = static_cast<TxAlign>(9);
  bad.Areas.push_back(std::move(a));
  const std::string text = WriteTemplateXmlText(bad);
  EXPECT_EQ(text.find("type="), std::string::npos);
  EXPECT_EQ(text.find("align="), std::string::npos);
}

TEST(TemplateXml, FontSizeIndicesAreClampedToTheTable) {
  // The template's fontsize of 9 lies within 0..13 and is kept; the areas' 20 and -1 clamp to 13
  // and 0.
  const TTemplate t = Read(Doc("", Area(" fontsize=\"20\"") + Area(" fontsize=\"-1\"")));
  EXPECT_EQ(t.FontSize, 9);
  EXPECT_EQ(t.Areas.at(0)->MaxFontSize, 13);
  EXPECT_EQ(t.Areas.at(1)->MaxFontSize, 0);
}

TEST(TemplateXml, ChineseTextTravelsAsUtf8) {
  TTemplate t;
  // Desc holds ANSI bytes, so the UTF-8 literal is converted first; the written file must carry it
  // as UTF-8 again.
  t.Desc = ts::Utf8ToAnsi("转账支票");
  const std::string text = WriteTemplateXmlText(t);
  EXPECT_NE(text.find("desc=\"转账支票\""), std::string::npos);
  EXPECT_EQ(Read(text).Desc, t.Desc);
  // A leading byte-order mark must not change what is read.
  EXPECT_EQ(Read("\xEF\xBB\xBF" + text).Desc, t.Desc) << "with a byte-order mark";
}

TEST(TemplateXml, ControlCharactersInTextSurvive) {
  TTemplate t;
  // CR LF, tab, quotes and markup characters in a value must come through the XML escaping and the
  // writer's CR LF conversion unchanged.
  t.Desc = "line one\r\nline two\t\"quoted\" <&>";
  EXPECT_EQ(Read(WriteTemplateXmlText(t)).Desc, t.Desc);
}

// Each failure keeps what was read before it; a failing area is not added and later areas
// are not read.
TEST(TemplateXml, FailuresKeepWhatWasReadBefore) {
  // `areas` is how many areas the template must hold after the throw, and `heightRead` is whether
  // Height was set before it.
  struct Case {
    const char* name;
    std::string text;
    size_t areas;
    bool heightRead;
  } cases[] = {
      {"area without left",
       Doc("", Area("") +
                   "<area id=\"b\" desc=\"\" type=\"text\" "
                   "align=\"left\" top=\"1\" width=\"1\" height=\"1\"/>" +
                   Area("")),
       1, true},
      {"bad number in an area", Doc("", Area("") + Area(" linecount=\"2x\"")), 1, true},
      {"comment among areas", Doc("", Area("") + "<!-- note -->" + Area("")), 1, true},
      {"text among areas", Doc("", Area("") + "stray" + Area("")), 1, true},
      {"bad template height",
       "<template id=\"x\" desc=\"d\" width=\"1\" height=\"1,5\" fontname=\"F\" fontsize=\"1\" "
       "file=\"\"/>",
       0, false},
  };
  // In the first four cases the first area is complete and is appended. The second node (an area
  // without left, a bad linecount, a comment or the text "stray") stops the read, and the third
  // area is never reached. In the last case, id and width are read before height "1,5" fails.
  for (const auto& c : cases) {
    TTemplate t;
    EXPECT_THROW(ReadTemplateXmlText(t, c.text), TemplateDamagedError) << c.name;
    EXPECT_EQ(t.Areas.size(), c.areas) << c.name;
    // Every case reads the template's id before failing, so ID is never empty here.
    EXPECT_FALSE(t.ID.empty()) << c.name;
    EXPECT_EQ(t.Height != 0, c.heightRead) << c.name;
  }
}

TEST(TemplateXml, DocumentsWithoutATemplateFail) {
  // None of these texts yields a template element with all its required attributes: they fail the
  // parse, name another element, or lack width. No area is ever added.
  for (const char* text :
       {"", "not xml", "<template id=\"x\"", "<other/>", "<template id=\"x\" desc=\"\"/>"}) {
    TTemplate t;
    EXPECT_THROW(ReadTemplateXmlText(t, text), TemplateDamagedError) << text;
    EXPECT_TRUE(t.Areas.empty());
  }
}

}  // namespace
}  // namespace pagina
