// The JSON reader (recursive descent with a depth bound) and writer.
#include "platform/com/json.h"

#include "common/codepage.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <locale.h>

namespace ts::com::json {

Value Value::Bool(bool b) {
  Value v;
  v.kind_ = Kind::Bool;
  v.bool_ = b;
  return v;
}

Value Value::Number(double d) {
  Value v;
  v.kind_ = Kind::Number;
  v.number_ = d;
  return v;
}

// Keeps the exact integer beside its double approximation and marks it integral, so the writer
// prints it digit for digit; Number leaves a value non-integral.
Value Value::Integer(int64_t i) {
  Value v;
  v.kind_ = Kind::Number;
  v.number_ = static_cast<double>(i);
  v.integer_ = i;
  v.integral_ = true;
  return v;
}

Value Value::String(std::string utf8) {
  Value v;
  v.kind_ = Kind::String;
  v.string_ = std::move(utf8);
  return v;
}

Value Value::MakeArray(Array items) {
  Value v;
  v.kind_ = Kind::Array;
  v.array_ = std::move(items);
  return v;
}

Value Value::MakeObject(Object members) {
  Value v;
  v.kind_ = Kind::Object;
  v.object_ = std::move(members);
  return v;
}

// Linear scan in insertion order; a key stored twice (Add does not check, and the parser keeps
// duplicates) returns its first occurrence. Anything but an object gives null.
const Value* Value::Find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (const auto& [k, v] : object_)
    if (k == key) return &v;
  return nullptr;
}

void Value::Add(std::string key, Value value) {
  object_.emplace_back(std::move(key), std::move(value));
}

namespace {

class Parser {
 public:
  Parser(std::string_view text, const ParseLimits& limits) : s_(text), limits_(limits) {}

  // `depth` counts the containers around this value: in "[[1]]" the outer array is at 0 and the 1
  // at 2, so with maxDepth 2 that parses while "[[[1]]]" fails with nesting too deep.
  std::optional<Value> ParseValue(size_t depth) {
    SkipBlanks();
    if (pos_ >= s_.size()) return Fail("unexpected end of input");
    if (depth > limits_.maxDepth) return Fail("nesting too deep");
    char c = s_[pos_];
    if (c == '{') return ParseObject(depth);
    if (c == '[') return ParseArray(depth);
    if (c == '"') {
      std::string str;
      if (!ParseString(&str)) return std::nullopt;
      return Value::String(std::move(str));
    }
    if (c == 't') return Literal("true", Value::Bool(true));
    if (c == 'f') return Literal("false", Value::Bool(false));
    // The word must match in full, so "nul" or "tru" fails as an unknown word.
    if (c == 'n') return Literal("null", Value());
    if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber();
    return Fail("unexpected character");
  }

  void SkipBlanks() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }
  size_t Pos() const { return pos_; }
  const std::string& Error() const { return error_; }

 private:
  // Only the first failure is kept, with the byte offset where it happened. Returning nullopt_t
  // lets optional-returning callers return it directly, and bool callers pair it with false.
  std::nullopt_t Fail(const char* what) {
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(pos_);
    return std::nullopt;
  }

  std::optional<Value> Literal(std::string_view word, Value v) {
    if (s_.substr(pos_, word.size()) != word) return Fail("unknown word");
    pos_ += word.size();
    return v;
  }

  // A leading zero ends the integer part: "01" reads as 0 and stops before the 1, which the caller
  // then rejects as trailing text or a missing comma.
  std::optional<Value> ParseNumber() {
    size_t start = pos_;
    bool integral = true;
    if (s_[pos_] == '-') ++pos_;
    if (pos_ >= s_.size() || !IsDigit(s_[pos_])) return Fail("bad number");
    if (s_[pos_] == '0') {
      ++pos_;
    } else {
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    if (pos_ < s_.size() && s_[pos_] == '.') {
      integral = false;
      ++pos_;
      if (pos_ >= s_.size() || !IsDigit(s_[pos_])) return Fail("bad number");
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      integral = false;
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (pos_ >= s_.size() || !IsDigit(s_[pos_])) return Fail("bad number");
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    std::string text(s_.substr(start, pos_ - start));
    // Integral texts of at most 19 characters try strtoll; "9999999999999999999" overflows, sets
    // errno and falls through to a double, and "-9223372036854775808" has 20 characters so it goes
    // straight to the double path.
    if (integral && text.size() <= 19) {
      errno = 0;
      long long i = std::strtoll(text.c_str(), nullptr, 10);
      if (errno == 0) return Value::Integer(i);
    }
    // strtod reads "." whatever the locale's decimal point only in the C locale; parse by
    // hand-normalising to avoid LC_NUMERIC surprises.
    double d = LocaleFreeStrtod(text);
    // Exponents such as 1e400 overflow to infinity and are rejected rather than stored.
    if (!std::isfinite(d)) return Fail("number out of range");
    return Value::Number(d);
  }

  static double LocaleFreeStrtod(const std::string& text) {
    // The C locale of a thread may differ; strtod_l with a C locale object is the portable
    // way on glibc.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    return strtod_l(text.c_str(), nullptr, c);
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool ReadHex4(uint32_t* out) {
    if (s_.size() - pos_ < 4) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    *out = v;
    return true;
  }

  // Encodes one code point in one to four bytes; for example, 0xE9 becomes 0xC3 0xA9 (0xC0|3, then
  // 0x80|0x29).
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Length of the valid UTF-8 sequence at pos_, or 0.
  size_t Utf8Length() const { return ts::DecodeUtf8(s_.substr(pos_)).Length; }

  // The opening quote is at pos_. Unescaped bytes are copied only as whole validated UTF-8
  // sequences; escapes are decoded into UTF-8.
  bool ParseString(std::string* out) {
    ++pos_;  // the opening quote
    while (true) {
      if (pos_ >= s_.size()) return Fail("unterminated string"), false;
      char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      // Raw bytes below 0x20, including literal newlines and tabs, are not allowed unescaped
      // inside a JSON string.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in string"), false;
      if (c != '\\') {
        size_t n = Utf8Length();
        if (n == 0) return Fail("invalid UTF-8 in string"), false;
        out->append(s_.substr(pos_, n));
        pos_ += n;
        continue;
      }
      ++pos_;
      if (pos_ >= s_.size()) return Fail("unterminated string"), false;
      char e = s_[pos_++];
      switch (e) {
        case '"':
          *out += '"';
          break;
        case '\\':
          *out += '\\';
          break;
        case '/':
          *out += '/';
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case 'u': {
          uint32_t cp;
          if (!ReadHex4(&cp)) return Fail("bad \\u escape"), false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            if (s_.substr(pos_, 2) != "\\u") return Fail("unpaired surrogate"), false;
            pos_ += 2;
            if (!ReadHex4(&low) || low < 0xDC00 || low > 0xDFFF)
              return Fail("unpaired surrogate"), false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return Fail("unpaired surrogate"), false;
          }
          AppendUtf8(*out, cp);
          break;
        }
        default:
          return Fail("bad escape"), false;
      }
    }
  }

  // Reads the items of an array or the members of an object up to `close`, calling
  // `item` for each; the opening bracket is at pos_.
  template <class Item>
  bool ParseList(char close, const char* what, Item&& item) {
    // An empty list closes at once; otherwise every comma needs a following item, so "[1,]" fails
    // in ParseValue with unexpected character and {"a":1,} with expected a member name.
    ++pos_;
    SkipBlanks();
    if (pos_ < s_.size() && s_[pos_] == close) {
      ++pos_;
      return true;
    }
    while (true) {
      if (!item()) return false;
      SkipBlanks();
      if (pos_ >= s_.size()) return Fail(what), false;
      if (s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (s_[pos_] == close) {
        ++pos_;
        return true;
      }
      return Fail(close == ']' ? "expected , or ]" : "expected , or }"), false;
    }
  }

  std::optional<Value> ParseArray(size_t depth) {
    Value v = Value::MakeArray();
    bool ok = ParseList(']', "unterminated array", [&] {
      // Each item is one level deeper than its array, which is what the depth bound counts.
      std::optional<Value> item = ParseValue(depth + 1);
      if (item) v.AsArray().push_back(std::move(*item));
      return item.has_value();
    });
    if (!ok) return std::nullopt;
    return v;
  }

  std::optional<Value> ParseObject(size_t depth) {
    Value v = Value::MakeObject();
    bool ok = ParseList('}', "unterminated object", [&] {
      // ParseList does not skip blanks after a comma, so the member name needs its own skip;
      // ParseValue skips for itself.
      SkipBlanks();
      if (pos_ >= s_.size() || s_[pos_] != '"') return Fail("expected a member name"), false;
      std::string key;
      if (!ParseString(&key)) return false;
      SkipBlanks();
      if (pos_ >= s_.size() || s_[pos_] != ':') return Fail("expected :"), false;
      ++pos_;
      std::optional<Value> item = ParseValue(depth + 1);
      if (item) v.Add(std::move(key), std::move(*item));
      return item.has_value();
    });
    if (!ok) return std::nullopt;
    return v;
  }

  std::string_view s_;
  const ParseLimits& limits_;
  size_t pos_ = 0;
  std::string error_;
};

void WriteString(const std::string& s, std::string& out) {
  out += '"';
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void WriteNumber(const Value& v, std::string& out) {
  if (v.IsInteger()) {
    out += std::to_string(v.AsInteger());
    return;
  }
  double d = v.AsNumber();
  // JSON has no NaN or infinity, so such values are written as null.
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0 && std::signbit(d)) {
    out += "-0.0";  // "-0" would read back as the integer 0
    return;
  }
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  // Switches only this thread's locale, so snprintf and strtod use '.', and restores it
  // afterwards.
  locale_t old = uselocale(c);
  char buf[40];
  // Tries 15, 16, then 17 significant digits and keeps the first text that reads back as the same
  // double, so 0.1 prints as 0.1; if none matches, buf keeps the 17-digit form.
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  uselocale(old);
  out += buf;
}

// `indent` spaces per level; zero or less writes compact text. With indent 2, [1] becomes "[\n
// 1\n]", and an empty container stays "[]" because the closing newline is written only when there
// are items.
void WriteValue(const Value& v, int indent, int level, std::string& out) {
  auto newline = [&](int l) {
    if (indent <= 0) return;
    out += '\n';
    out.append(static_cast<size_t>(indent * l), ' ');
  };
  switch (v.kind()) {
    case Value::Kind::Null:
      out += "null";
      break;
    case Value::Kind::Bool:
      out += v.AsBool() ? "true" : "false";
      break;
    case Value::Kind::Number:
      WriteNumber(v, out);
      break;
    case Value::Kind::String:
      WriteString(v.AsString(), out);
      break;
    case Value::Kind::Array: {
      out += '[';
      bool first = true;
      for (const Value& item : v.AsArray()) {
        if (!first) out += ',';
        first = false;
        newline(level + 1);
        WriteValue(item, indent, level + 1, out);
      }
      if (!v.AsArray().empty()) newline(level);
      out += ']';
      break;
    }
    case Value::Kind::Object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : v.AsObject()) {
        if (!first) out += ',';
        first = false;
        newline(level + 1);
        WriteString(key, out);
        // Pretty output puts a space after the colon; compact output does not.
        out += indent > 0 ? ": " : ":";
        WriteValue(item, indent, level + 1, out);
      }
      if (!v.AsObject().empty()) newline(level);
      out += '}';
      break;
    }
  }
}

}  // namespace

std::optional<Value> ParsePrefix(std::string_view text, size_t* consumed, std::string* error,
                                 const ParseLimits& limits) {
  // Oversized input is refused before any parsing starts.
  if (text.size() > limits.maxInputBytes) {
    if (error) *error = "input too large";
    return std::nullopt;
  }
  Parser p(text, limits);
  std::optional<Value> v = p.ParseValue(0);
  if (!v) {
    if (error) *error = p.Error();
    return std::nullopt;
  }
  // `consumed` stops right after the value, before any trailing blanks, so a caller can continue
  // reading from there; it is left untouched on failure.
  if (consumed) *consumed = p.Pos();
  return v;
}

std::optional<Value> Parse(std::string_view text, std::string* error, const ParseLimits& limits) {
  size_t used = 0;
  std::optional<Value> v = ParsePrefix(text, &used, error, limits);
  if (!v) return std::nullopt;
  // Only blanks may follow the value; "1 2" fails with unexpected text at byte 2.
  while (used < text.size() &&
         (text[used] == ' ' || text[used] == '\t' || text[used] == '\n' || text[used] == '\r'))
    ++used;
  if (used != text.size()) {
    if (error) *error = "unexpected text after the value at byte " + std::to_string(used);
    return std::nullopt;
  }
  return v;
}

std::string Write(const Value& value, int indent) {
  std::string out;
  WriteValue(value, indent, 0, out);
  return out;
}

// With nothing open, the value becomes the root and replaces any earlier one; inside an object, it
// takes the pending key from Key, which is then cleared.
Writer& Writer::Append(Value value) {
  if (open_.empty()) {
    root_ = std::move(value);
  } else if (open_.back().IsArray()) {
    open_.back().AsArray().push_back(std::move(value));
  } else {
    open_.back().Add(std::move(key_), std::move(value));
    key_.clear();
  }
  return *this;
}

Writer& Writer::BeginObject() {
  // The key pending for this container is saved on keys_ so that Key calls inside it do not lose
  // it; EndObject restores it, so Key("a").BeginObject().Key("b").Integer(1).EndObject() attaches
  // {"b":1} under "a".
  keys_.push_back(std::move(key_));
  key_.clear();
  open_.push_back(Value::MakeObject());
  return *this;
}

Writer& Writer::BeginArray() {
  keys_.push_back(std::move(key_));
  key_.clear();
  open_.push_back(Value::MakeArray());
  return *this;
}

// Pops the innermost container whatever its kind, so EndArray and EndObject behave the same; with
// nothing open it does nothing.
Writer& Writer::EndObject() {
  if (open_.empty()) return *this;
  Value done = std::move(open_.back());
  open_.pop_back();
  key_ = std::move(keys_.back());
  keys_.pop_back();
  return Append(std::move(done));
}

Writer& Writer::EndArray() { return EndObject(); }

Writer& Writer::Key(std::string_view name) {
  key_ = std::string(name);
  return *this;
}

Writer& Writer::String(std::string_view utf8) { return Append(Value::String(std::string(utf8))); }
Writer& Writer::Number(double value) { return Append(Value::Number(value)); }
Writer& Writer::Integer(int64_t value) { return Append(Value::Integer(value)); }
Writer& Writer::Bool(bool value) { return Append(Value::Bool(value)); }
Writer& Writer::Null() { return Append(Value()); }

}  // namespace ts::com::json
