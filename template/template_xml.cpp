// Reading and writing the XML vocabulary of templates with pugixml.
#include "template/template_xml.h"

#include <sstream>

#include "common/text.h"
#include "template/template_errors.h"

namespace pagina {

namespace {

// Reads the attributes of one element; each failure names the element and the attribute.
class AttributeReader {
 public:
  // where_ is the phrase that follows "The template's " in every error, such as "template element"
  // or "area 3". A failure then reads "The template's area 3 lacks the attribute "left"."
  AttributeReader(const pugi::xml_node& node, std::string where)
      : node_(node), where_(std::move(where)) {}

  bool Has(const char* name) const { return !node_.attribute(name).empty(); }

  // An attribute written with an empty value counts as present and gives "". Only a missing one
  // fails. The view points into the document's own storage, so it is good only while the document
  // lives.
  std::string_view Raw(const char* name) const {
    const pugi::xml_attribute a = node_.attribute(name);
    if (a.empty()) Fail("lacks the attribute \"" + std::string(name) + "\"");
    return a.value();
  }

  AnsiString Text(const char* name) const { return ts::Utf8ToAnsi(Raw(name)); }

  // The message quotes at most the first 40 characters of the bad value. The tests show that "1,5"
  // does not parse as a number.
  double Number(const char* name) const {
    const std::string_view raw = Raw(name);
    const auto value = ts::ParseNumber(raw);
    if (!value) BadNumber(name, raw);
    return *value;
  }

  int32_t Integer(const char* name) const {
    const std::string_view raw = Raw(name);
    const auto value = ts::ParseInt32(raw);
    if (!value) BadNumber(name, raw);
    return *value;
  }

  // Only a missing attribute falls back to `absent`; one that is present but not an integer still
  // throws.
  int32_t OptionalInteger(const char* name, int32_t absent) const {
    return Has(name) ? Integer(name) : absent;
  }

  // Present: the value equals `word` exactly. Absent: `absent`.
  bool Equals(const char* name, std::string_view word, bool absent) const {
    return Has(name) ? Raw(name) == word : absent;
  }

 private:
  // Both helpers throw TemplateDamagedError and never return, which is why Number and Integer can
  // dereference the optional right after their check.
  [[noreturn]] void Fail(const std::string& what) const {
    throw TemplateDamagedError("The template's " + where_ + " " + what + ".");
  }
  [[noreturn]] void BadNumber(const char* name, std::string_view raw) const {
    Fail("has an attribute \"" + std::string(name) + "\" that is not a number (\"" +
         std::string(raw.substr(0, 40)) + "\")");
  }

  pugi::xml_node node_;
  std::string where_;
};

// Matching is exact and case-sensitive. Only "multilinetext" and "splittext" are recognised;
// "text", "SplitText", an empty value and any other word all give atText.
TxAreaType AreaTypeFromWord(std::string_view word) {
  if (word == "multilinetext") return atMultiLineText;
  if (word == "splittext") return atSplitText;
  return atText;
}

// Alignment follows the same rule: only "right" and "center" are recognised, and everything else,
// "Center" included, gives alLeft.
TxAlign AlignFromWord(std::string_view word) {
  if (word == "right") return alRight;
  if (word == "center") return alCenter;
  return alLeft;
}

// Fields are assigned one at a time in this order, so if height fails to parse, the id, desc and
// width already stored stay in the template. An absent isdrawback means true and an absent
// isprintback means false.
void ReadTemplateAttributes(TTemplate& t, const AttributeReader& in) {
  t.ID = in.Text("id");
  t.Desc = in.Text("desc");
  t.Width = in.Number("width");
  t.Height = in.Number("height");
  t.FontName = in.Text("fontname");
  t.FontSize = ClampFontSizeIndex(in.Integer("fontsize"));
  t.File = in.Text("file");
  t.IsDrawBack = in.Equals("isdrawback", "true", true);
  t.IsPrintBack = in.Equals("isprintback", "true", false);
}

// The area is built in its own unique_ptr. If any attribute throws, the pointer frees it while
// unwinding, and the caller never appends it.
std::unique_ptr<TArea> ReadArea(const TTemplate& t, const AttributeReader& in) {
  auto a = std::make_unique<TArea>();
  a->ID = in.Text("id");
  a->Desc = in.Text("desc");
  a->AreaType = AreaTypeFromWord(in.Raw("type"));
  a->Align = AlignFromWord(in.Raw("align"));
  a->WordsPerLine = in.OptionalInteger("wordsperline", 0);
  a->LineCount = in.OptionalInteger("linecount", 0);
  a->Left = in.Number("left");
  a->Top = in.Number("top");
  a->Width = in.Number("width");
  a->Height = in.Number("height");
  a->SplitCount = in.OptionalInteger("splitcount", 0);
  // Only the exact word "false" stops printing; "False", "0" and an empty value all leave IsPrint
  // true.
  a->IsPrint = !(in.Has("isprint") && in.Raw("isprint") == "false");
  // An area without its own font takes the template's name and size, so the template's attributes
  // must be read before any area. The writer leaves these out whenever they equal the template's,
  // so a changed template font carries over to such areas.
  a->FontName = in.Has("fontname") ? in.Text("fontname") : t.FontName;
  a->MaxFontSize = ClampFontSizeIndex(in.OptionalInteger("fontsize", t.FontSize));
  a->IsAutoWrap = in.Equals("autowrap", "true", false);
  return a;
}

}  // namespace

// index counts every child node, not only elements, so the number in a message is the node's
// position among all children of the template element.
void ReadTemplateXml(TTemplate& tmpl, const pugi::xml_document& document) {
  const pugi::xml_node root = document.child("template");
  if (root.empty()) throw TemplateDamagedError("The template's XML has no template element.");
  ReadTemplateAttributes(tmpl, AttributeReader(root, "template element"));
  int index = 0;
  for (const pugi::xml_node& child : root.children()) {
    ++index;
    const std::string where = "area " + std::to_string(index);
    // A comment, processing instruction or stray text among the areas stops the read here, after
    // the areas before it were appended.
    if (child.type() != pugi::node_element)
      throw TemplateDamagedError("The template's " + where + " is not an element.");
    tmpl.Areas.push_back(ReadArea(tmpl, AttributeReader(child, where)));
  }
}

void ReadTemplateXmlText(TTemplate& tmpl, std::string_view text) {
  // A UTF-8 byte-order mark is skipped before parsing, so it never reaches pugixml as content.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  pugi::xml_document document;
  // Comments and processing instructions are kept so that, inside `template`, they count as
  // (failing) area nodes; whitespace-only text between elements is dropped.
  const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  // Parsing goes into a local document, so malformed text throws before tmpl is touched. The
  // message gives pugixml's description and the byte offset of the error.
  if (!parsed)
    throw TemplateDamagedError(std::string("The template's XML is not well-formed (") +
                               parsed.description() + " at byte " + std::to_string(parsed.offset) +
                               ").");
  ReadTemplateXml(tmpl, document);
}

namespace {

// A value outside the three enumerators gives nullptr, and WriteArea then leaves the type
// attribute out altogether.
const char* AreaTypeWord(TxAreaType type) {
  switch (type) {
    case atText:
      return "text";
    case atMultiLineText:
      return "multilinetext";
    case atSplitText:
      return "splittext";
  }
  return nullptr;
}

const char* AlignWord(TxAlign align) {
  switch (align) {
    case alLeft:
      return "left";
    case alRight:
      return "right";
    case alCenter:
      return "center";
  }
  return nullptr;
}

// Text fields are held as ANSI strings and converted to UTF-8 on the way out, the reverse of
// AttributeReader::Text.
void SetText(pugi::xml_node& node, const char* name, std::string_view ansi) {
  node.append_attribute(name).set_value(ts::AnsiToUtf8(ansi).c_str());
}

void SetRaw(pugi::xml_node& node, const char* name, const std::string& value) {
  node.append_attribute(name).set_value(value.c_str());
}

// Positions and sizes get three decimals, so 12.3456 is stored as "12.346". Counts of 1 or less, a
// true IsPrint, a false IsAutoWrap and fonts equal to the template's are left out. The reader
// restores missing counts as 0, so a count of 1 reads back as 0.
void WriteArea(const TTemplate& t, const TArea& a, pugi::xml_node& node) {
  SetText(node, "id", a.ID);
  SetText(node, "desc", a.Desc);
  if (const char* type = AreaTypeWord(a.AreaType)) SetRaw(node, "type", type);
  if (const char* align = AlignWord(a.Align)) SetRaw(node, "align", align);
  SetRaw(node, "left", ts::FormatFixed3(a.Left));
  SetRaw(node, "top", ts::FormatFixed3(a.Top));
  SetRaw(node, "width", ts::FormatFixed3(a.Width));
  SetRaw(node, "height", ts::FormatFixed3(a.Height));
  if (a.IsAutoWrap) SetRaw(node, "autowrap", "true");
  if (a.SplitCount > 1) SetRaw(node, "splitcount", std::to_string(a.SplitCount));
  if (a.WordsPerLine > 1) SetRaw(node, "wordsperline", std::to_string(a.WordsPerLine));
  if (a.LineCount > 1) SetRaw(node, "linecount", std::to_string(a.LineCount));
  if (!a.IsPrint) SetRaw(node, "isprint", "false");
  if (a.FontName != t.FontName) SetText(node, "fontname", a.FontName);
  if (a.MaxFontSize != t.FontSize) SetRaw(node, "fontsize", std::to_string(a.MaxFontSize));
}

}  // namespace

void WriteTemplateXml(const TTemplate& tmpl, pugi::xml_document& document) {
  // Clears whatever the document held before, so the same document can be written more than once.
  document.reset();
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version").set_value("1.0");
  declaration.append_attribute("encoding").set_value("UTF-8");
  pugi::xml_node root = document.append_child("template");
  SetText(root, "id", tmpl.ID);
  SetText(root, "desc", tmpl.Desc);
  // The template's size uses the general format, not three decimals: 99.5 gives "99.5", 210 gives
  // "210", and 123.456789012345678 keeps 15 significant digits as "123.456789012346".
  SetRaw(root, "width", ts::FormatGeneral(tmpl.Width));
  SetRaw(root, "height", ts::FormatGeneral(tmpl.Height));
  SetText(root, "fontname", tmpl.FontName);
  SetRaw(root, "fontsize", std::to_string(tmpl.FontSize));
  SetText(root, "file", tmpl.File);
  SetRaw(root, "isdrawback", tmpl.IsDrawBack ? "true" : "false");
  SetRaw(root, "isprintback", tmpl.IsPrintBack ? "true" : "false");
  for (const auto& area : tmpl.Areas) {
    pugi::xml_node node = root.append_child("area");
    WriteArea(tmpl, *area, node);
  }
}

// pugixml writes bare LF breaks, and each gets a CR put before it here. Line breaks inside
// attribute values survive the round trip unchanged, as the control-character test shows, so only
// the layout's own breaks are touched. The reserve allows about one break per 16 bytes before the
// string grows.
std::string WriteTemplateXmlText(const TTemplate& tmpl) {
  pugi::xml_document document;
  WriteTemplateXml(tmpl, document);
  std::ostringstream out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  std::string lf = out.str(), crlf;
  crlf.reserve(lf.size() + lf.size() / 16);
  for (char c : lf) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  return crlf;
}

}  // namespace pagina
