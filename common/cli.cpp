/*
 * Parses a program's arguments into positional ones, single-value options, flags and repeatable
 * options, and reads numbers with their range checked, turning every mistake into a one-sentence
 * UsageError. It also prints help, version and usage failures in the project's fixed form with its
 * exit codes. Args is built once from the argument list and the three option sets, and its
 * accessors read the two maps the constructor fills. The integer and number readers are shared by
 * Args::Integer, Args::Number and ParseIntegerOrHex.
 */
#include "common/cli.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace ts::cli {

#ifndef TS_VERSION
// Used only when the build does not define TS_VERSION; the tests expect a real version to be set.
#define TS_VERSION "0.0"
#endif

const char* Version() { return TS_VERSION; }

Args::Args(const std::vector<std::string>& args, const std::set<std::string>& valued,
           const std::set<std::string>& flags, const std::set<std::string>& repeatable) {
  // Set by a bare "--", after which every argument is positional, even one that starts with a
  // dash.
  bool onlyPositional = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and anything not starting with "-" are positional.
    if (onlyPositional || a.size() < 2 || a[0] != '-') {
      positional_.push_back(a);
      continue;
    }
    if (a == "--") {
      onlyPositional = true;
      continue;
    }
    // The name ends at the first "=", so "--set=b=2" gives the name "--set" and the value "b=2".
    const size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    const bool isRepeatable = repeatable.count(name) != 0;
    // Repeatable is checked first, so a name declared both valued and repeatable collects every
    // value. A value taken from the next argument is used as given, even if it starts with a dash.
    if (valued.count(name) != 0 || isRepeatable) {
      std::string value;
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        throw UsageError("the option " + name + " needs a value.");
      }
      if (isRepeatable) {
        repeated_[name].push_back(value);
      } else if (!single_.emplace(name, value).second) {
        throw UsageError("the option " + name + " is given more than once.");
      }
    } else if (flags.count(name) != 0 && eq == std::string::npos) {
      if (!single_.emplace(name, "").second) {
        throw UsageError("the option " + name + " is given more than once.");
      }
    } else {
      throw UsageError("unknown option " + a + ".");
    }
  }
}

// True for a flag, a single-value option or a repeatable option that was given.
bool Args::Has(const std::string& option) const {
  return single_.count(option) != 0 || repeated_.count(option) != 0;
}

// Looks only at single-value options and flags, so a repeatable option always yields the fallback
// here; its values come from All.
std::string Args::Get(const std::string& option, const std::string& fallback) const {
  const auto it = single_.find(option);
  return it == single_.end() ? fallback : it->second;
}

std::string Args::Require(const std::string& option) const {
  const auto it = single_.find(option);
  if (it == single_.end()) throw UsageError("the option " + option + " is required.");
  return it->second;
}

// Returns a reference to a static empty vector when the option was never given, so the returned
// reference is valid either way.
const std::vector<std::string>& Args::All(const std::string& option) const {
  static const std::vector<std::string> kNone;
  const auto it = repeated_.find(option);
  return it == repeated_.end() ? kNone : it->second;
}

// When the option was given as a flag, its empty value fails ParseInteger and throws.
long long Args::Integer(const std::string& option, long long min, long long max,
                        long long fallback) const {
  if (!Has(option)) return fallback;
  return ParseInteger(Get(option), option, min, max);
}

double Args::Number(const std::string& option, double min, double max, double fallback) const {
  if (!Has(option)) return fallback;
  return ParseNumber(Get(option), option, min, max);
}

void Args::ExpectPositional(size_t min, size_t max, const char* what) const {
  if (positional_.size() < min || positional_.size() > max) {
    throw UsageError(std::string("expected ") + what + ".");
  }
}

namespace {

// For example, Range("--port", "x", "1", "255") gives: --port needs a number from 1 to 255, not
// "x".
std::string Range(const std::string& what, const std::string& text, const std::string& min,
                  const std::string& max) {
  return what + " needs a number from " + min + " to " + max + ", not \"" + text + "\".";
}

// to_chars without a precision writes the shortest text that reads back as the same double, so
// -100.0 prints as "-100".
std::string NumberText(double v) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

}  // namespace

long long ParseInteger(const std::string& text, const std::string& what, long long min,
                       long long max) {
  long long value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars does not accept a leading "+", so one is skipped by hand. It is kept when nothing
  // follows or a "-" follows, so "+" and "+-7" still fail.
  if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-') ++begin;
  const auto r = std::from_chars(begin, end, value);
  // Requiring ptr to reach end refuses trailing or leading blanks and letters, as in "7x" and "
  // 7". An out-of-range value such as twenty nines sets ec.
  if (text.empty() || r.ec != std::errc() || r.ptr != end || value < min || value > max) {
    throw UsageError(Range(what, text, std::to_string(min), std::to_string(max)));
  }
  return value;
}

double ParseNumber(const std::string& text, const std::string& what, double min, double max) {
  double value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-') ++begin;
  // The fixed format stops before an exponent, so "1e300" leaves "e300" unread and is refused.
  const auto r = std::from_chars(begin, end, value, std::chars_format::fixed);
  // isfinite turns away any infinity or NaN that from_chars read.
  if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(value) || value < min ||
      value > max) {
    throw UsageError(Range(what, text, NumberText(min), NumberText(max)));
  }
  return value;
}

namespace {

// Scanning stops at "--", so "--help" given as a positional argument after it does not count.
bool WantsAny(const std::vector<std::string>& args, const char* a, const char* b) {
  for (const auto& arg : args) {
    if (arg == "--") return false;
    if (arg == a || (b != nullptr && arg == b)) return true;
  }
  return false;
}

}  // namespace

bool WantsHelp(const std::vector<std::string>& args) { return WantsAny(args, "--help", "-h"); }

bool WantsVersion(const std::vector<std::string>& args) {
  return WantsAny(args, "--version", nullptr);
}

// Help is checked first, so when both are given only the usage is printed.
std::optional<int> HandleHelpAndVersion(const char* program, const std::string& usage,
                                        const std::vector<std::string>& args,
                                        const std::string& versionExtra) {
  if (WantsHelp(args)) {
    std::fputs(usage.c_str(), stdout);
    // Adds a newline when the usage text lacks a final one, so the shell prompt starts on a fresh
    // line.
    if (!usage.empty() && usage.back() != '\n') std::fputc('\n', stdout);
    return kExitOk;
  }
  if (WantsVersion(args)) {
    std::printf("%s %s\n", program, Version());
    if (!versionExtra.empty()) {
      std::fputs(versionExtra.c_str(), stdout);
      if (versionExtra.back() != '\n') std::fputc('\n', stdout);
    }
    return kExitOk;
  }
  return std::nullopt;
}

// Writes to standard error, so output a script captures from standard output stays clean.
int UsageFailure(const char* program, const std::string& sentence, const std::string& usage) {
  std::fprintf(stderr, "%s: %s\n", program, sentence.c_str());
  std::fputs(usage.c_str(), stderr);
  if (!usage.empty() && usage.back() != '\n') std::fputc('\n', stderr);
  return kExitUsage;
}

// The final 0 passed to setenv leaves any existing QT_LOGGING_RULES untouched.
void QuietToolkitWarnings() {
  // "*" covers the default category too, that is plain qWarning()/qDebug() calls.
  setenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false", 0);
}

long long ParseIntegerOrHex(const std::string& text, const std::string& what, long long min,
                            long long max) {
  // The check that the third character is not "-" refuses "0x-1", which from_chars would read as
  // negative. A bare "0x" fails the length check and then fails as a decimal number.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && text[2] != '-') {
    long long value = 0;
    const char* end = text.data() + text.size();
    // Base 16 accepts upper- and lower-case digits, as in "0x1F" and "0X0a". No "+" is allowed
    // after the prefix.
    const auto r = std::from_chars(text.data() + 2, end, value, 16);
    if (r.ec == std::errc() && r.ptr == end && value >= min && value <= max) return value;
    throw UsageError(Range(what, text, std::to_string(min), std::to_string(max)));
  }
  // Text without the prefix is decimal, so "010" is ten, not octal eight.
  return ParseInteger(text, what, min, max);
}

}  // namespace ts::cli
