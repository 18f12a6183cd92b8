// A small writer of one JSON value for the pagina tool's output. Single-threaded.
#pragma once

#include <string>
#include <string_view>

namespace pagina_tool {

// Builds JSON text: objects and arrays with comma placement handled; strings are UTF-8 and
// escaped; numbers are written in the shortest general form with "." whatever the locale.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view name);  // inside an object, before each value
  JsonWriter& String(std::string_view utf8);
  JsonWriter& Number(double value);
  JsonWriter& Integer(long long value);
  JsonWriter& Bool(bool value);

  const std::string& Text() const { return text_; }

 private:
  void BeforeValue();
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);
  JsonWriter& Literal(std::string_view text);  // a number or true/false as it is written
  std::string text_;
  bool needComma_ = false;
};

}  // namespace pagina_tool
