// JSON text for the pagina tool.
#include "tools/pagina/json.h"

#include <cstdio>

#include "common/text.h"

namespace pagina_tool {

// needComma_ records whether a value was already written at this level, so every value but the
// first in a container is preceded by a comma.
void JsonWriter::BeforeValue() {
  if (needComma_) text_ += ',';
  needComma_ = true;
}

// The bracket itself is a value of the enclosing container and may need a comma, but its first
// element must not get one.
JsonWriter& JsonWriter::Open(char bracket) {
  BeforeValue();
  text_ += bracket;
  needComma_ = false;
  return *this;
}

// Closing never takes a comma; the finished container counts as a value, so a following sibling
// gets one.
JsonWriter& JsonWriter::Close(char bracket) {
  text_ += bracket;
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Literal(std::string_view text) {
  BeforeValue();
  text_ += text;
  return *this;
}

JsonWriter& JsonWriter::BeginObject() { return Open('{'); }
JsonWriter& JsonWriter::EndObject() { return Close('}'); }
JsonWriter& JsonWriter::BeginArray() { return Open('['); }
JsonWriter& JsonWriter::EndArray() { return Close(']'); }

// Written as a string, so it gets any comma; clearing needComma_ keeps the value after ':' from
// getting one, e.g. Key("a").Integer(1).Key("b") gives "a":1,"b".
JsonWriter& JsonWriter::Key(std::string_view name) {
  String(name);
  text_ += ':';
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
  BeforeValue();
  text_ += '"';
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      text_ += '\\';
      text_ += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      text_ += escaped;
    } else {
      text_ += static_cast<char>(c);
    }
  }
  text_ += '"';
  return *this;
}

JsonWriter& JsonWriter::Number(double value) { return Literal(ts::FormatGeneral(value)); }
JsonWriter& JsonWriter::Integer(long long value) { return Literal(std::to_string(value)); }
JsonWriter& JsonWriter::Bool(bool value) { return Literal(value ? "true" : "false"); }

}  // namespace pagina_tool
