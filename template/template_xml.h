// The XML form of a template: the reader that fills a TTemplate from a parsed document and
// the writer that builds the document (and its UTF-8 text with CR LF line breaks) from a
// template. The vocabulary is described in docs/template-file.md.
// Threading: no shared state; one template and one document per thread at a time.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

#include "template/model.h"

namespace pagina {

// Fills an empty template from a document: the template's attributes, then one area per
// child node of the `template` element, in document order. Each area is appended only once
// all its attributes have been read. Font-size indices outside 0..13 are clamped.
// Throws TemplateDamagedError when there is no `template` element, a required attribute is
// missing, a number does not parse, or a child node is not an element; everything read
// before the failure stays in the template (a failing area is not added).
void ReadTemplateXml(TTemplate& tmpl, const pugi::xml_document& document);

// Parses UTF-8 text (with or without a byte-order mark) and reads it as above. Text that is
// not well-formed XML throws TemplateDamagedError and leaves the template unchanged.
void ReadTemplateXmlText(TTemplate& tmpl, std::string_view text);

// Replaces the document's content with the template's XML: a declaration (version 1.0,
// UTF-8), the `template` element and one `area` element per area in list order.
void WriteTemplateXml(const TTemplate& tmpl, pugi::xml_document& document);

// The template's XML as UTF-8 text with CR LF line breaks, as stored in template files.
std::string WriteTemplateXmlText(const TTemplate& tmpl);

}  // namespace pagina
