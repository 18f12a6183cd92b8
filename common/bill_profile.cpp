// Bill profiles: derivations and the password set-up, their text form and file, and their
// application to a bill's values.
#include "common/bill_profile.h"

#include <algorithm>
#include <unordered_set>

#include "common/bill_text.h"
#include "common/codepage.h"
#include "common/file_replace.h"
#include "common/settings_file.h"
#include "common/text.h"

namespace ts {
namespace {

// Maps each kind to its profile word. ParseDerivation reads this table one way and
// FormatDerivation the other, so a kind missing from it formats as an empty string.
const std::pair<DeriveKind, const char*> kKindNames[] = {
    {DeriveKind::Words, "words"}, {DeriveKind::Date, "date"}, {DeriveKind::Figures, "figures"}};

// Words that begin the profile's lines; FormatBillProfile and ReaderOf write the same words that
// ParseBillProfile accepts.
const char* const kDeriveWord = "derive";
const char* const kPasswordWord = "password";
const char* const kPortWord = "port";
const char* const kPrinterWord = "printer";
const char* const kOrientationWord = "orientation";
const char* const kPlacementWord = "placement";

// Inner quotes are not escaped; used only to build messages.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The value of `name`, or a BillValueError saying the bill has no such area or column.
std::string Value(const std::string& name, const BillLookup& lookup) {
  // The lookup returns nullopt when the bill has no area or column of that name.
  if (auto v = lookup(name)) return *v;
  throw BillValueError("The bill has no area or column " + Quoted(name) + ".");
}

// Prefixes a value error with the source it came from.
template <typename F>
auto FromSource(const std::string& name, F f) {
  // The return type follows f. Only BillValueError is rewrapped with the source's name; other
  // exceptions pass through unchanged.
  try {
    return f();
  } catch (const BillValueError& e) {
    throw BillValueError(Quoted(name) + ": " + e.what());
  }
}

// The source is first looked up as an area or column. Only when that lookup fails is the source
// text itself parsed as a date, and an error then names both readings.
BillDate DateOf(const std::string& source, const BillLookup& lookup) {
  const std::optional<std::string> v = lookup(source);
  if (!v) {
    // Not an area or column: a date written out, or today.
    try {
      return ParseBillDate(source);
    } catch (const BillValueError&) {
      throw BillValueError("The bill has no area or column " + Quoted(source) +
                           ", and it is not a date.");
    }
  }
  return FromSource(source, [&] { return ParseBillDate(*v); });
}

// Unlike DateOf, an amount must come from an area or column; there is no fallback to a literal.
int64_t AmountOf(const std::string& source, const BillLookup& lookup) {
  const std::string v = Value(source, lookup);
  return FromSource(source, [&] { return ParseAmount(v); });
}

// Refuses a name of an area or column that no template can hold: one with a control character
// (a line break would end the profile's line) or a character that code page 936 lacks (the
// template would have "?" in its place).
std::string CheckedName(std::string_view name, std::string_view role) {
  const std::string text(name);
  // Bytes 0x80 and above pass this loop; the code page check below deals with them.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F)
      throw BillProfileError(std::string(role) + " " + Quoted(text) +
                             " holds a control character; a name is one line of text.");
  }
  // Round trip: any character lost in the conversion to the code page changes the text on the way
  // back.
  if (AnsiToUtf8(Utf8ToAnsi(text)) != text) {
    throw BillProfileError(std::string(role) + " " + Quoted(text) +
                           " holds a character that code page 936 lacks, so no area can have it.");
  }
  return text;
}

// A password input the device frame holds as given: `width` characters at most, not empty,
// and decimal digits only (PackField keeps only the first `width` characters and packs other
// characters as if they were digits).
std::string FieldValue(const std::string& source, const BillLookup& lookup, size_t width,
                       const char* what) {
  // Checks run in order: empty, then a non-digit, then length. With width 3, "12a" is reported as
  // not digits only and "1234" as having more than 3 digits.
  const std::string v = Value(source, lookup);
  std::string problem;
  if (v.empty()) {
    problem = "is empty";
  } else if (v.find_first_not_of("0123456789") != std::string::npos) {
    problem = "is not digits only";
  } else if (v.size() > width) {
    problem = "has more than " + std::to_string(width) + " digits";
  }
  if (problem.empty()) return v;
  throw BillValueError(Quoted(source) + ": the " + what + " " + Quoted(v) + " " + problem +
                       ", which the payment-password device cannot take.");
}

}  // namespace

std::optional<FormPlacement> ParseFormPlacement(std::string_view text) {
  if (text == "left") return FormPlacement::Left;
  if (text == "right") return FormPlacement::Right;
  // Both spellings are accepted, but FormPlacementName writes "center", so a saved profile uses
  // that one.
  if (text == "center" || text == "centre") return FormPlacement::Center;
  return std::nullopt;
}

const char* FormPlacementName(FormPlacement placement) {
  switch (placement) {
    case FormPlacement::Right:
      return "right";
    case FormPlacement::Center:
      return "center";
    // Left falls to the final return, which also covers any value outside the enum.
    case FormPlacement::Left:
      break;
  }
  return "left";
}

Derivation ParseDerivation(std::string_view text) {
  // The colon is searched for after the '=', so the kind and source come from after the target.
  // For "W=words:Amt", eq=1 and colon=7, which gives kind "words". An empty target or an empty
  // source is refused here; an empty kind is refused by the table lookup below.
  const size_t eq = text.find('='), colon = text.find(':', eq == text.npos ? 0 : eq);
  if (eq == text.npos || colon == text.npos || eq == 0 || colon + 1 == text.size()) {
    throw BillProfileError("A derivation is TARGET=KIND:SOURCE, not " + Quoted(text) + ".");
  }
  const std::string_view kind = text.substr(eq + 1, colon - eq - 1);
  for (const auto& [k, name] : kKindNames) {
    if (kind == name) {
      return {CheckedName(text.substr(0, eq), "The area"), k,
              CheckedName(text.substr(colon + 1), "The source")};
    }
  }
  throw BillProfileError("A derivation's kind is words, date or figures, not " + Quoted(kind) +
                         ".");
}

std::string FormatDerivation(const Derivation& d) {
  for (const auto& [k, name] : kKindNames) {
    if (k == d.Kind) return d.Target + "=" + name + ":" + d.Source;
  }
  // Reached only for a kind absent from kKindNames.
  return {};
}

PasswordSetup ParsePasswordSetup(std::string_view text) {
  const size_t colon = text.find(':');
  std::vector<std::string> parts;
  // Everything after the first colon is split on every comma. "P:a,b,c,d,e" gives five parts; a
  // trailing comma adds an empty sixth part, which the check below refuses.
  if (colon != text.npos) {
    std::string_view rest = text.substr(colon + 1);
    for (;;) {
      const size_t comma = rest.find(',');
      parts.emplace_back(rest.substr(0, comma));
      if (comma == rest.npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  const bool empty =
      std::any_of(parts.begin(), parts.end(), [](const std::string& s) { return s.empty(); });
  if (colon == text.npos || colon == 0 || parts.size() != 5 || empty) {
    throw BillProfileError("A password set-up is TARGET:ACCOUNT,SERVICE,DATE,CHECKNO,AMOUNT, not " +
                           Quoted(text) + ".");
  }
  // Checked only for the error; the text is kept from `parts` unchanged.
  for (const auto& part : parts) CheckedName(part, "The source");
  return {CheckedName(text.substr(0, colon), "The area"),
          parts[0],
          parts[1],
          parts[2],
          parts[3],
          parts[4]};
}

std::string FormatPasswordSetup(const PasswordSetup& p) {
  return p.Target + ":" + p.Account + "," + p.Service + "," + p.Date + "," + p.CheckNo + "," +
         p.Amount;
}

// Replaces a derivation with the same target in place, keeping the order; otherwise appends.
// ParseBillProfile refuses such duplicates instead.
void BillProfile::SetDerivation(const Derivation& d) {
  for (auto& existing : Derivations) {
    if (existing.Target == d.Target) {
      existing = d;
      return;
    }
  }
  Derivations.push_back(d);
}

// Derivation sources in order, then the five password sources; a name read by several entries
// appears more than once.
std::vector<std::string> BillProfile::Sources() const {
  std::vector<std::string> out;
  for (const auto& d : Derivations) out.push_back(d.Source);
  if (Password) {
    for (const auto* s : {&Password->Account, &Password->Service, &Password->Date,
                          &Password->CheckNo, &Password->Amount}) {
      out.push_back(*s);
    }
  }
  return out;
}

// Leaves out date derivations and the password's service and date, keeping only the sources whose
// values are parsed as amounts or digit strings.
std::vector<std::string> BillProfile::NumberSources() const {
  std::vector<std::string> out;
  for (const auto& d : Derivations) {
    if (d.Kind != DeriveKind::Date) out.push_back(d.Source);
  }
  if (Password) {
    for (const auto* s : {&Password->Account, &Password->CheckNo, &Password->Amount})
      out.push_back(*s);
  }
  return out;
}

// The profile line of the first entry that reads `source`, derivations before the password; empty
// when none does.
std::string BillProfile::ReaderOf(const std::string& source) const {
  for (const auto& d : Derivations) {
    if (d.Source == source) return std::string(kDeriveWord) + " " + FormatDerivation(d);
  }
  if (Password) {
    for (const auto* s : {&Password->Account, &Password->Service, &Password->Date,
                          &Password->CheckNo, &Password->Amount}) {
      if (*s == source) return std::string(kPasswordWord) + " " + FormatPasswordSetup(*Password);
    }
  }
  return {};
}

std::string BillProfilePath(const std::string& templatePath) {
  const size_t slash = templatePath.rfind('/');
  const size_t dot = templatePath.rfind('.');
  // "a/b.tpl" becomes "a/b.bill". For "a/.x" the dot directly after the slash is not an extension,
  // so the result is "a/.x.bill". For "x.d/f" the dot is before the slash, so the result is
  // "x.d/f.bill".
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? templatePath.substr(0, dot) : templatePath) + ".bill";
}

namespace {

// One of the print entries (printer, orientation, placement) into `print`.
void ParsePrintEntry(std::string_view word, std::string_view value, PrintSettings& print) {
  if (word == kPrinterWord) {
    if (value.empty()) throw BillProfileError("The printer entry needs the printer's name.");
    for (unsigned char c : value) {
      if (c < 0x20 || c == 0x7F)
        throw BillProfileError("The printer's name holds a control character.");
    }
    print.Printer = std::string(value);
  } else if (word == kOrientationWord) {
    if (value != "portrait" && value != "landscape") {
      throw BillProfileError("The orientation is portrait or landscape, not " + Quoted(value) +
                             ".");
    }
    print.Landscape = value == "landscape";
  } else {
    // Called only for the three print words, so this branch is placement.
    print.Placement = ParseFormPlacement(value);
    if (!print.Placement)
      throw BillProfileError("The placement is left, right or center, not " + Quoted(value) + ".");
  }
}

}  // namespace

// Reads the profile line by line. Every BillProfileError raised for a line is rethrown with its
// line number, and the first bad line ends the parse.
BillProfile ParseBillProfile(std::string_view text) {
  BillProfile profile;
  std::unordered_set<std::string> targets;
  bool portGiven = false;
  // Each entry but derive is given at most once.
  std::unordered_set<std::string> given;
  // A byte-order mark that an editor put before the first line is not part of it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // The last line is read even without a final LF.
    text.remove_prefix(end == text.npos ? text.size() : end + 1);
    ++lineNumber;
    const size_t cr = raw.find('\r');
    // A CR is allowed only as the raw line's last byte: "port 3\r" passes, "port\r3" is refused.
    if (cr != raw.npos && cr + 1 != raw.size()) {
      throw BillProfileError("line " + std::to_string(lineNumber) +
                             ": a carriage return inside the line; the profile's lines end with "
                             "LF or CR LF, not CR alone.");
    }
    const std::string_view line = Trim(raw, kLineBlanks);
    if (line.empty() || line.front() == '#') continue;
    // The word runs up to the first space or tab. A word alone gives an empty value, which each
    // entry's parser then has to refuse or accept.
    const size_t space = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, space);
    const std::string_view value =
        space == line.npos ? std::string_view() : Trim(line.substr(space), kLineBlanks);
    try {
      if (word == kDeriveWord) {
        const Derivation d = ParseDerivation(value);
        // Duplicate targets are refused here, unlike SetDerivation, which replaces them.
        if (!targets.insert(d.Target).second)
          throw BillProfileError("Area " + Quoted(d.Target) + " is derived twice.");
        profile.Derivations.push_back(d);
      } else if (word == kPasswordWord) {
        if (profile.Password) throw BillProfileError("The password is set up twice.");
        profile.Password = ParsePasswordSetup(value);
      } else if (word == kPortWord) {
        // The range is checked before the duplicate, so a second, invalid port is reported as out
        // of range.
        const auto port = ParseInt32(value);
        if (!port || *port < 1 || *port > 255)
          throw BillProfileError("The port is a number from 1 to 255.");
        if (portGiven) throw BillProfileError("The port is given twice.");
        portGiven = true;
        profile.Port = *port;
      } else if (word == kPrinterWord || word == kOrientationWord || word == kPlacementWord) {
        if (!given.insert(std::string(word)).second)
          throw BillProfileError("The " + std::string(word) + " is given twice.");
        ParsePrintEntry(word, value, profile.Print);
      } else {
        throw BillProfileError("Unknown entry " + Quoted(word) + ".");
      }
    } catch (const BillProfileError& e) {
      throw BillProfileError("line " + std::to_string(lineNumber) + ": " + e.what());
    }
  }
  return profile;
}

std::string FormatBillProfile(const BillProfile& profile) {
  std::string out;
  // Lines go out in a fixed order: derivations, password, port, printer, orientation, placement. A
  // port of 0 means not set and writes no line, and unset print settings write none either.
  for (const auto& d : profile.Derivations)
    out += std::string(kDeriveWord) + " " + FormatDerivation(d) + "\n";
  if (profile.Password)
    out += std::string(kPasswordWord) + " " + FormatPasswordSetup(*profile.Password) + "\n";
  if (profile.Port != 0) out += std::string(kPortWord) + " " + std::to_string(profile.Port) + "\n";
  const PrintSettings& print = profile.Print;
  if (!print.Printer.empty()) out += std::string(kPrinterWord) + " " + print.Printer + "\n";
  if (print.Landscape) {
    out += std::string(kOrientationWord) + (*print.Landscape ? " landscape" : " portrait") + "\n";
  }
  if (print.Placement)
    out += std::string(kPlacementWord) + " " + FormPlacementName(*print.Placement) + "\n";
  return out;
}

std::optional<BillProfile> LoadBillProfile(const std::string& path) {
  std::optional<std::string> text;
  try {
    text = ReadSettingsFile(path, "the bill profile");
  } catch (const SettingsFileError& e) {
    throw BillProfileError(e.what());
  }
  // No profile when ReadSettingsFile returns no text; parse errors are prefixed with the path.
  if (!text) return std::nullopt;
  try {
    return ParseBillProfile(*text);
  } catch (const BillProfileError& e) {
    throw BillProfileError(path + ", " + e.what());
  }
}

void SaveBillProfile(const std::string& path, const BillProfile& profile) {
  try {
    ReplaceFileContents(path, FormatBillProfile(profile), "the bill profile");
  } catch (const FileReplaceError& e) {
    throw BillProfileError(e.what());
  }
}

// Words and figures both parse the source's value as an amount; date goes through DateOf, so it
// may also be a literal date. The final return covers values outside the enum.
std::string Derive(const Derivation& d, const BillLookup& lookup) {
  switch (d.Kind) {
    case DeriveKind::Words:
      return AmountInWords(AmountOf(d.Source, lookup));
    case DeriveKind::Figures:
      return AmountInFigures(AmountOf(d.Source, lookup));
    case DeriveKind::Date:
      return DateInWords(DateOf(d.Source, lookup));
  }
  return {};
}

void CheckSplitCells(const std::string& target, const std::string& value, int cells) {
  size_t characters = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "12元" is five bytes but
  // three characters, so it needs three cells.
  for (unsigned char c : value) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  // A negative cell count is treated as zero, so any non-empty value then fails.
  cells = std::max(0, cells);
  if (characters <= static_cast<size_t>(cells)) return;
  throw BillValueError("area " + Quoted(target) + ": " + Quoted(value) + " needs " +
                       std::to_string(characters) + " cells but the area has " +
                       std::to_string(cells) + ".");
}

std::vector<std::pair<std::string, std::string>> DeriveAll(
    const std::vector<Derivation>& derivations, const BillLookup& lookup) {
  std::vector<std::pair<std::string, std::string>> out;
  // Pairs come out in derivation order; the first derivation that throws ends the call with no
  // partial result.
  for (const auto& d : derivations) out.emplace_back(d.Target, Derive(d, lookup));
  return out;
}

// Returns the five frame arguments in order: account, service, date digits, cheque number, and the
// amount as a decimal integer. The service is checked first, so its error comes before any other.
std::vector<std::string> PasswordArguments(const PasswordSetup& p, const BillLookup& lookup) {
  const std::string service = Value(p.Service, lookup);
  // The frame holds the service as one byte: the code of its first character.
  if (service.size() != 1 || static_cast<unsigned char>(service[0]) < 0x21 ||
      static_cast<unsigned char>(service[0]) > 0x7E) {
    throw BillValueError(Quoted(p.Service) + ": the service " + Quoted(service) +
                         " is not one ASCII letter, digit or sign, which the payment-password "
                         "device cannot take.");
  }
  return {FieldValue(p.Account, lookup, kPasswordAccountDigits, "account"), service,
          DateDigits(DateOf(p.Date, lookup)),
          FieldValue(p.CheckNo, lookup, kPasswordCheckNoDigits, "cheque number"),
          std::to_string(AmountOf(p.Amount, lookup))};
}

}  // namespace ts
