// The project's JSON reader and writer: the COM registry files, the scripting host and the
// tools' JSON output. The reader treats its input as hostile: input size, nesting depth and
// string lengths are bounded, UTF-8 is validated and errors are reported, never thrown.
// Objects keep their members in order (the tools' output has a documented order) and
// integers keep all 64 bits. Values are plain data; safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ts::com::json {

class Value {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };
  using Array = std::vector<Value>;
  using Object = std::vector<std::pair<std::string, Value>>;  // keeps member order

  Value() = default;
  static Value Bool(bool b);
  static Value Number(double d);
  static Value Integer(int64_t i);
  static Value String(std::string utf8);
  static Value MakeArray(Array items = {});
  static Value MakeObject(Object members = {});

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  bool IsNumber() const { return kind_ == Kind::Number; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }
  // True for a number written without fraction or exponent that fits in 64 bits.
  bool IsInteger() const { return kind_ == Kind::Number && integral_; }

  bool AsBool() const { return bool_; }
  double AsNumber() const { return number_; }
  int64_t AsInteger() const { return integer_; }
  const std::string& AsString() const { return string_; }
  const Array& AsArray() const { return array_; }
  Array& AsArray() { return array_; }
  const Object& AsObject() const { return object_; }
  Object& AsObject() { return object_; }

  // The member `key` of an object (the first one with that key), null when absent or when
  // this is not an object.
  const Value* Find(std::string_view key) const;
  // Appends a member to an object (this must be an object).
  void Add(std::string key, Value value);

 private:
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  bool integral_ = false;
  double number_ = 0;
  int64_t integer_ = 0;
  std::string string_;
  Array array_;
  Object object_;
};

struct ParseLimits {
  size_t maxDepth = 64;
  size_t maxInputBytes = 16u << 20;
};

// Parses exactly one JSON value filling all of `text` (blanks around allowed). Nothing, with
// `error` saying what and where, for anything else.
std::optional<Value> Parse(std::string_view text, std::string* error,
                           const ParseLimits& limits = {});
// Parses one JSON value at the start of `text` and sets *consumed to the bytes it used (for
// reading several values from one line). Leading blanks are skipped and counted.
std::optional<Value> ParsePrefix(std::string_view text, size_t* consumed, std::string* error,
                                 const ParseLimits& limits = {});

// Compact JSON text (no blanks) or, with `indent` > 0, one member per line. Numbers are
// written in the shortest form that reads back to the same double (negative zero as "-0.0",
// which reads back as negative zero, not as the integer 0); NaN and infinities are
// written as null. Strings are escaped as needed (control characters as \u00XX).
std::string Write(const Value& value, int indent = 0);

// Builds one value front to back, for output written in the order it is produced:
//   Writer w; w.BeginObject().Key("id").String("x").Key("n").Integer(3).EndObject();
//   w.Text()  // {"id":"x","n":3}
// Inside an object each value follows its Key. Single-threaded.
class Writer {
 public:
  Writer& BeginObject();
  Writer& EndObject();
  Writer& BeginArray();
  Writer& EndArray();
  Writer& Key(std::string_view name);
  Writer& String(std::string_view utf8);
  Writer& Number(double value);
  Writer& Integer(int64_t value);
  Writer& Bool(bool value);
  Writer& Null();

  // The value built so far as JSON text (as `Write` gives it; containers still open are
  // left out).
  std::string Text(int indent = 0) const { return Write(root_, indent); }

 private:
  Writer& Append(Value value);

  Value root_;
  std::vector<Value> open_;        // containers begun and not yet ended
  std::vector<std::string> keys_;  // the key each open container goes under
  std::string key_;                // the key of the next value in an object
};

}  // namespace ts::com::json
