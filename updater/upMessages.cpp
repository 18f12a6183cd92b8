// The message table's lookup, language choice and formatting (see upMessages.h).
#include "updater/upMessages.h"

#include <charconv>
#include <cmath>

#include "platform/shell/shell.h"

namespace ts::updater {
namespace {

using L = TupUpgraderLanguage;

// Entries are indexed by language ordinal minus one. Two values each appear twice, so a plain
// reverse search would always land on the first; LanguageForLanguageId tells those pairs apart by
// sublanguage before searching.
constexpr uint16_t kPrimaryIds[kLanguageCount] = {
    0x09, 0x19, 0x07, 0x0C, 0x0A, 0x16, 0x16, 0x10, 0x13, 0x06, 0x1D, 0x0B, 0x25,
    0x22, 0x05, 0x0E, 0x18, 0x03, 0x2D, 0x36, 0x04, 0x04, 0x21, 0x3E, 0x0F};

constexpr int kFirstBlock = 41000;
// Each language owns a run of kBlockStride resource ids starting at kFirstBlock.
constexpr int kBlockStride = 50;

// The language last requested, which may be an automatic value, kept apart from the resolved
// g_language.
L g_assigned = L::wlAuto;
L g_language = L::wlEnglish;
bool g_chosen = false;

int Ordinal(L language) { return static_cast<int>(language); }

// Resolves lazily: the first lookup before any SetMessageLanguage call picks the language from the
// system default.
L Chosen() {
  if (!g_chosen) SetMessageLanguage(L::wlAuto);
  return g_language;
}

// Reads a specifier after its '%' at `pos`: an optional ".N" (one or two digits) and one of
// s, d, f. Returns false, leaving `pos`, when the text there is no specifier we know.
bool ReadSpecifier(std::string_view f, size_t& pos, int& precision, char& conversion) {
  size_t p = pos;
  precision = -1;
  if (p < f.size() && f[p] == '.') {
    ++p;
    size_t start = p;
    while (p < f.size() && p - start < 2 && f[p] >= '0' && f[p] <= '9') ++p;
    if (p == start) return false;
    precision = 0;
    std::from_chars(f.data() + start, f.data() + p, precision);
  }
  if (p >= f.size() || (f[p] != 's' && f[p] != 'd' && f[p] != 'f')) return false;
  conversion = f[p];
  pos = p + 1;
  return true;
}

int64_t AsInteger(const MessageArg& arg) {
  if (auto* i = std::get_if<int32_t>(&arg)) return *i;
  if (auto* d = std::get_if<double>(&arg)) {
    // Truncates toward zero; NaN, infinities and magnitudes of 9e18 or more become 0 rather than
    // overflowing the cast.
    return std::isfinite(*d) && std::fabs(*d) < 9e18 ? static_cast<int64_t>(*d) : 0;
  }
  int64_t out = 0;
  const auto& s = std::get<AnsiString>(arg);
  // Reads a leading integer, so "12abc" gives 12; a leading '+', whitespace or no digits leaves 0.
  std::from_chars(s.data(), s.data() + s.size(), out);
  return out;
}

double AsReal(const MessageArg& arg) {
  if (auto* d = std::get_if<double>(&arg)) return *d;
  if (auto* i = std::get_if<int32_t>(&arg)) return *i;
  double out = 0;
  const auto& s = std::get<AnsiString>(arg);
  std::from_chars(s.data(), s.data() + s.size(), out);
  return out;
}

std::string IntegerText(int64_t value, int digits) {
  // Negating in unsigned arithmetic keeps the lowest int64 value from overflowing.
  uint64_t magnitude =
      value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string text = std::to_string(magnitude);
  // Zero padding applies to the digits only, so (-5, 3) gives "-005".
  if (digits > 0 && static_cast<int>(text.size()) < digits) {
    text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
  }
  return value < 0 ? "-" + text : text;
}

std::string RealText(double value, int decimals) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                 decimals < 0 ? 2 : decimals);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string Substitute(char conversion, int precision, const MessageArg& arg) {
  switch (conversion) {
    case 's':
      if (auto* s = std::get_if<AnsiString>(&arg)) return AnsiToUtf8(*s);
      // Text arguments are converted from ANSI to UTF-8; an integer under %s ignores any
      // precision.
      if (auto* d = std::get_if<double>(&arg)) return RealText(*d, precision);
      return IntegerText(AsInteger(arg), -1);
    case 'd':
      return IntegerText(AsInteger(arg), precision);
    default:
      return RealText(AsReal(arg), precision);
  }
}

}  // namespace

uint16_t PrimaryLanguageId(L language) {
  int k = Ordinal(language);
  // Ordinals outside 1..kLanguageCount yield 0.
  return k >= 1 && k <= kLanguageCount ? kPrimaryIds[k - 1] : 0;
}

L LanguageForLanguageId(uint16_t languageId) {
  // The low 10 bits are the primary id and the rest the sublanguage; 0x0416 gives primary 0x16,
  // sub 1.
  uint16_t primary = languageId & 0x3FF;
  uint16_t sub = languageId >> 10;
  if (primary == 0x16) return sub == 1 ? L::wlPortugueseBrazilian : L::wlPortuguese;
  if (primary == 0x04) return sub == 2 ? L::wlChineseSimplified : L::wlChineseTraditional;
  for (int k = 1; k <= kLanguageCount; ++k) {
    if (kPrimaryIds[k - 1] == primary) return static_cast<L>(k);
  }
  // Any unmatched id falls back to English.
  return L::wlEnglish;
}

int MessageBlockStart(L language) {
  int k = Ordinal(language);
  if (k < 1 || k > kLanguageCount) k = 1;
  // Out-of-range ordinals use the first block; ordinal 3 starts at 41000 + 50 * 2 = 41100.
  return kFirstBlock + kBlockStride * (k - 1);
}

void SetMessageLanguage(L language) {
  g_assigned = language;
  int k = Ordinal(language);
  // An ordinal outside the table means "automatic" and is resolved from the system default
  // language id.
  g_language = (k < 1 || k > kLanguageCount)
                   ? LanguageForLanguageId(shell::SystemDefaultLanguageId())
                   : language;
  g_chosen = true;
}

L MessageLanguage() { return Chosen(); }
L AssignedMessageLanguage() { return g_assigned; }

std::string LoadResourceString(int id) {
  if (id == kSharedStringId) return std::string(kSharedString);
  // Splits the id back into block and index: 41123 gives block 2, index 23, empty if either is out
  // of range.
  int offset = id - kFirstBlock;
  if (offset < 0) return {};
  int block = offset / kBlockStride;
  int n = offset % kBlockStride;
  if (block >= kLanguageCount || n >= kMessagesPerLanguage) return {};
  return kMessageTable[block][n];
}

std::string LoadMessageUtf8(int n) {
  if (n < 0 || n >= kMessagesPerLanguage) return {};
  return LoadResourceString(MessageBlockStart(Chosen()) + n);
}

std::string FormatMessageUtf8(int n, std::span<const MessageArg> args) {
  return FormatText(LoadMessageUtf8(n), args);
}

AnsiString LoadMessage(int n) { return Utf8ToAnsi(LoadMessageUtf8(n)); }

AnsiString FormatMessage(int n, std::span<const MessageArg> args) {
  return Utf8ToAnsi(FormatMessageUtf8(n, args));
}

std::string SafeguardTextUtf8(SafeguardText text) {
  L language = Chosen();
  // Row 0 serves every language except the two Chinese variants.
  int row = language == L::wlChineseSimplified ? 1 : language == L::wlChineseTraditional ? 2 : 0;
  return kSafeguardTable[row][static_cast<int>(text)];
}

std::string InstallFailedNoteUtf8(std::string_view what, bool restored, std::string_view archive) {
  using T = SafeguardText;
  // The failure reason follows the heading, then a blank line, the restore status, and the backup
  // location on its own line.
  return SafeguardTextUtf8(T::kInstallFailed) + std::string(what) + "\r\r" +
         SafeguardTextUtf8(restored ? T::kRestored : T::kRestoreAtNextStart) + "\r" +
         SafeguardTextUtf8(T::kBackupKeptAt) + std::string(archive);
}

std::string UnfinishedRestoreNoteUtf8(std::string_view why) {
  return SafeguardTextUtf8(SafeguardText::kUnfinishedRestore) + std::string(why) +
         SafeguardTextUtf8(SafeguardText::kUnfinishedRestoreAdvice);
}

std::string FormatText(std::string_view f, std::span<const MessageArg> args) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  // Arguments are consumed strictly in order; extra arguments are ignored.
  while (i < f.size()) {
    if (f[i] != '%') {
      out += f[i++];
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    size_t pos = i + 1;
    int precision;
    char conversion;
    // An unrecognised specifier emits only the '%' and scanning resumes after it, so its remaining
    // characters are copied as plain text.
    if (ReadSpecifier(f, pos, precision, conversion)) {
      if (next < args.size()) {
        out += Substitute(conversion, precision, args[next++]);
      } else {
        out.append(f.substr(i, pos - i));  // no argument left: copied as it stands
      }
      i = pos;
    } else {
      out += '%';
      ++i;
    }
  }
  return out;
}

std::vector<std::string> FormatSpecifiers(std::string_view f) {
  std::vector<std::string> specs;
  // Skipping a specifier's own characters is unnecessary here, since none of them can be '%'.
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t pos = i + 1;
    int precision;
    char conversion;
    // Unrecognised specifiers are recorded as "%?", so every lone '%' yields exactly one entry.
    specs.push_back(ReadSpecifier(f, pos, precision, conversion) ? std::string(f.substr(i, pos - i))
                                                                 : std::string("%?"));
  }
  return specs;
}

}  // namespace ts::updater
