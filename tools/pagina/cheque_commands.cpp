// pagina words, date, figures and bill-profile, and the cheque rules that layout, proof and
// print apply: derived values, the payment password from the device, row selection and
// copies.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/bill_profile.h"
#include "common/bill_text.h"
#include "common/codepage.h"
#include "common/text.h"
#include "platform/com/qt_application.h"
#include "tools/kadenz/device_failure.h"
#include "tools/kadenz/kadenz_client.h"
#include "tools/pagina/cheque.h"
#include "tools/pagina/commands.h"
#include "tools/translation/cli_translation.h"

namespace pagina_tool {
namespace {

// Option names are compared with the part of each argument before '=', so both "--rows=3" and
// "--rows 3" match.
const char* const kDeriveOption = "--derive";
const char* const kProfileOption = "--bill-profile";
const char* const kPasswordOption = "--password";
const char* const kPortOption = "--port";
const char* const kRowsOption = "--rows";
const char* const kCopiesOption = "--copies";
// The upper bound for --copies, used both in the check and in its error message.
constexpr int kMaxCopies = 999;
// The head of F characters that RetString carries before the device's message on a failure.
constexpr size_t kPasswordLength = 20;

// Wraps the text in double quotes without escaping anything inside it.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Row 0 stands for "no batch" and gives no prefix; row 12 gives "row 12: ".
std::string RowPrefix(size_t row) { return row > 0 ? "row " + std::to_string(row) + ": " : ""; }

// A whole number of decimal digits only, from min to max.
std::optional<long> Whole(const std::string& text, long min, long max) {
  // Refusing signs, blanks and more than nine digits keeps the value below 10^9, so std::stol
  // cannot overflow even with a 32-bit long. For example, "007" gives 7, while "+5" and "1e3" give
  // nothing.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const long v = std::stol(text);
  if (v < min || v > max) return std::nullopt;
  return v;
}

// "3,7-9" as ranges of file rows.
std::vector<std::pair<size_t, size_t>> ParseRows(const std::string& text) {
  // Splits the text at commas; each item is one number or "a-b". For example, "3,7-9" gives
  // (3,3),(7,9). An empty item ("3,,5" or a trailing comma), a second dash ("3-5-7") or a reversed
  // range ("9-7") is refused.
  std::vector<std::pair<size_t, size_t>> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // Blanks around the numbers are allowed ("7, 12", "3 - 5").
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t dash = item.find('-');
    const auto number = [](std::string_view part) {
      return Whole(std::string(ts::Trim(part, ts::kSpacesAndTabs)), 1, 999999999);
    };
    const auto a = number(std::string_view(item).substr(0, dash));
    // Without a dash the item is a single row, so that row is both the start and the end of its
    // range.
    const auto b = dash == std::string::npos ? a : number(std::string_view(item).substr(dash + 1));
    if (!a || !b || *a > *b) {
      throw UsageError(
          "--rows needs row numbers and ranges such as 3,7-9 (as numbered in the file), "
          "not " +
          Quoted(text) + ".");
    }
    out.emplace_back(*a, *b);
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

bool IsArea(const pagina::TTemplate& tmpl, const std::string& id) {
  // Area IDs are kept in the ANSI code page, so the UTF-8 name is converted before the exact,
  // linear comparison.
  const ts::AnsiString ansi = ts::Utf8ToAnsi(id);
  for (const auto& a : tmpl.Areas) {
    if (a->ID == ansi) return true;
  }
  return false;
}

// Same search as IsArea. The returned pointer belongs to the template's area list and is null when
// no area has that ID.
const pagina::TArea* FindArea(const pagina::TTemplate& tmpl, const std::string& id) {
  const ts::AnsiString ansi = ts::Utf8ToAnsi(id);
  for (const auto& a : tmpl.Areas) {
    if (a->ID == ansi) return a.get();
  }
  return nullptr;
}

// One sentence for each of the values of `names` (each checked once) that is a number in
// scientific notation, naming the row and column (`columnOf` gives 0 for a value that is no
// batch column: then the name alone).
std::vector<std::string> ScientificNotationCells(
    const std::vector<std::string>& names, const ts::BillLookup& lookup,
    const std::function<size_t(const std::string&)>& columnOf, size_t row) {
  std::vector<std::string> found;
  std::set<std::string> checked;
  for (const std::string& name : names) {
    const std::optional<std::string> value = lookup(name);
    // The insert runs first, so a repeated name is skipped even when the lookup has no value. A
    // name without a value is never checked.
    if (!checked.insert(name).second || !value) continue;
    try {
      ts::RefuseScientificNotation(*value);
    } catch (const ts::BillValueError& e) {
      // The column counts from 1. For example, with column 3 and row 12 the message starts "row
      // 12, column 3 ("amount"): ".
      const size_t c = columnOf(name);
      found.push_back((c > 0 ? "row " + std::to_string(row) + ", column " + std::to_string(c) +
                                   " (" + Quoted(name) + "): "
                             : Quoted(name) + ": ") +
                      e.what());
    }
  }
  return found;
}

}  // namespace

// Shown in the help of every command that takes --derive.
const char* const kDeriveHelp =
    "--derive TARGET=KIND:SOURCE (repeatable) fills area TARGET with the amount in capitals\n"
    "(words), the amount in figures for split cells (figures) or the date in capitals (date)\n"
    "of the value of area or column SOURCE as given (a date: source may also be YYYY-MM-DD or\n"
    "today). The bill profile beside the template (its name with .bill; --bill-profile FILE\n"
    "for another) adds its derivations; see pagina bill-profile.\n";
// Shown only with print, the one use that accepts these options.
const char* const kPrintChequeHelp =
    "--password TARGET:ACCOUNT,SERVICE,DATE,CHECKNO,AMOUNT with --port N fills area TARGET\n"
    "with the payment password from the device (every bill's before anything prints).\n"
    "--rows 57-80 or 3,7-9 prints only those rows of --csv (numbered as in the file);\n"
    "--copies N prints N copies of each bill in the same job.\n";

// Removes the cheque options of `use` from args and keeps every other argument in its original
// order. For kDerive only --derive and --bill-profile are taken; the print-only options stay in
// args for the command's own parser.
ChequeOptions TakeChequeOptions(std::vector<std::string>& args, ChequeUse use) {
  std::set<std::string> names = {kDeriveOption, kProfileOption};
  if (use == ChequeUse::kPrint)
    names.insert({kPasswordOption, kPortOption, kRowsOption, kCopiesOption});
  ChequeOptions o;
  std::vector<std::string> rest;
  std::set<std::string> given;  // each option but --derive is given at most once
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // "--" ends the scan. It and everything after it go back unread.
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (names.count(name) == 0) {
      rest.push_back(arg);
      continue;
    }
    // --derive may repeat, one per target; any other option given twice is refused.
    if (name != kDeriveOption && !given.insert(name).second) {
      throw UsageError("the option " + name + " is given more than once.");
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value even when it starts with "-".
      value = args[++i];
    } else {
      throw UsageError("the option " + name + " needs a value.");
    }
    try {
      if (name == kDeriveOption) {
        const ts::Derivation d = ts::ParseDerivation(value);
        // Two --derive options on the command line may not fill the same area.
        for (const auto& e : o.Derivations) {
          if (e.Target == d.Target)
            throw UsageError("--derive gives area " + Quoted(d.Target) + " twice.");
        }
        o.Derivations.push_back(d);
      } else if (name == kPasswordOption) {
        o.Password = ts::ParsePasswordSetup(value);
      } else if (name == kProfileOption) {
        o.ProfilePath = value;
      } else if (name == kRowsOption) {
        o.Rows = ParseRows(value);
      } else if (name == kPortOption) {
        const auto port = Whole(value, 1, 255);
        if (!port) throw UsageError("--port needs the device's COM port number, 1 to 255.");
        o.Port = static_cast<int>(*port);
      } else if (name == kCopiesOption) {
        const auto copies = Whole(value, 1, kMaxCopies);
        if (!copies)
          throw UsageError("--copies needs a number from 1 to " + std::to_string(kMaxCopies) + ".");
        o.Copies = static_cast<int>(*copies);
      }
    } catch (const ts::BillProfileError& e) {
      throw UsageError(e.what());
    }
  }
  // args keeps only what this function did not take, for the options parsed after it.
  args = rest;
  return o;
}

ChequeRules::ChequeRules(const ChequeOptions& options, const std::string& templatePath,
                         std::string command, ChequeUse use)
    : options_(options), command_(std::move(command)) {
  // An explicit --bill-profile wins; otherwise the path is derived from the template's path.
  const std::string path =
      options.ProfilePath.empty() ? ts::BillProfilePath(templatePath) : options.ProfilePath;
  try {
    // A missing profile beside the template just leaves the profile empty. A missing file named
    // with --bill-profile is an error.
    if (auto saved = ts::LoadBillProfile(path)) {
      profile_ = std::move(*saved);
      profileFile_ = path;
    } else if (!options.ProfilePath.empty()) {
      throw CommandFailure(kExitFailed, "there is no bill profile " + path + ".");
    }
  } catch (const ts::BillProfileError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
  // The command line's derivations, password and port are applied after the file is read. A port
  // of 0 means the option was not given and leaves the profile's port as it is.
  for (const auto& d : options.Derivations) profile_.SetDerivation(d);
  if (options.Password) profile_.Password = options.Password;
  if (options.Port != 0) profile_.Port = options.Port;
  // Layout and proof drop even a password kept in the profile, so they never need the device or
  // the QApplication.
  if (use != ChequeUse::kPrint) profile_.Password.reset();
  // The control is a widget: the process's application must be a QApplication, made before
  // printing makes a plain GUI application.
  if (profile_.Password && !ts::com::EnsureApplication()) {
    throw CommandFailure(kExitFailed,
                         "the payment-password control cannot be created in this process.");
  }
}

// Returns indices into table.Rows in file order. Without --rows, every row is returned.
std::vector<size_t> ChequeRules::SelectedRows(const pagina::BillTable& table) const {
  std::vector<size_t> out;
  if (options_.Rows.empty()) {
    for (size_t r = 0; r < table.Rows.size(); ++r) out.push_back(r);
    return out;
  }
  // The range check uses the front and back of RowNumbers as the file's first and last bill rows.
  const size_t first = table.RowNumbers.front(), last = table.RowNumbers.back();
  for (const auto& [a, b] : options_.Rows) {
    const std::string item =
        a == b ? std::to_string(a) : std::to_string(a) + "-" + std::to_string(b);
    if (a < first || b > last) {
      throw UsageError("--rows " + item + " is outside the file's bill rows, " +
                       std::to_string(first) + " to " + std::to_string(last) + ".");
    }
    bool any = false;
    // A range inside those bounds can still miss every bill row. For example, with rows {2,3,5},
    // "--rows 4" falls on a row that has no bill.
    for (size_t n : table.RowNumbers) any = any || (n >= a && n <= b);
    if (!any)
      throw UsageError("--rows " + item + " selects no bill row (the file's row " + item +
                       " is blank).");
  }
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    const size_t n = table.RowNumbers[r];
    // The break means each row is selected only once, even when ranges overlap ("3,2-3" gives two
    // rows, not three).
    for (const auto& [a, b] : options_.Rows) {
      if (n >= a && n <= b) {
        out.push_back(r);
        break;
      }
    }
  }
  return out;
}

// Keeps the order of values and drops every entry that names no area of the template.
pagina::BillValues AreaValuesOnly(const pagina::TTemplate& tmpl, const pagina::BillValues& values) {
  pagina::BillValues out;
  for (const auto& entry : values) {
    if (IsArea(tmpl, entry.first)) out.push_back(entry);
  }
  return out;
}

std::vector<std::string> ChequeRules::MissingSources(const pagina::TTemplate& tmpl,
                                                     const pagina::BillValues& set,
                                                     const pagina::BillTable* table) const {
  // Each distinct source is judged once. It counts as given by a batch column, by a --set entry,
  // or by an area whose stored value is not empty.
  std::vector<std::string> missing;
  std::set<std::string> seen;
  for (const std::string& source : profile_.Sources()) {
    if (!seen.insert(source).second) continue;
    const bool column = table != nullptr &&
                        std::find(table->Ids.begin(), table->Ids.end(), source) != table->Ids.end();
    const bool given = std::any_of(set.begin(), set.end(),
                                   [&](const auto& entry) { return entry.first == source; });
    const pagina::TArea* area = FindArea(tmpl, source);
    if (column || given || (area != nullptr && !area->Value.empty())) continue;
    // A date source may be a date written out, or today.
    try {
      // A source that parses as a bill date, such as "today" or "2026-02-10", carries its own
      // value and needs nobody to give it.
      ts::ParseBillDate(source);
      continue;
    } catch (const ts::BillValueError&) {
    }
    const std::string reader = profile_.ReaderOf(source);
    // With a batch the fix is a column; without one it is a --set value, so the message names the
    // right one.
    missing.push_back(table != nullptr
                          ? "the batch file has no column " + Quoted(source) + ", which " + reader +
                                " reads."
                          : "the bill has no value for " + Quoted(source) + ", which " + reader +
                                " reads: give it with --set " + source + "=VALUE.");
  }
  return missing;
}

std::vector<PreparedBill> ChequeRules::Prepare(const pagina::TTemplate& tmpl,
                                               const pagina::BillValues& set,
                                               const pagina::BillTable* table) const {
  // Checks that need no rows come first: --rows without a batch, --set names that nothing uses,
  // derivation and password targets, and the port.
  if (table == nullptr && !options_.Rows.empty()) throw UsageError("--rows goes with --csv.");
  const std::vector<std::string> sources = profile_.Sources();
  for (const auto& entry : set) {
    // A value that is no area may still be a source, as a batch column may be.
    if (!IsArea(tmpl, entry.first) &&
        std::find(sources.begin(), sources.end(), entry.first) == sources.end()) {
      throw UsageError("the template has no area " + Quoted(entry.first) +
                       " for --set, and no derivation or password reads it.");
    }
  }
  // A mistake of the command line is a usage error; one of the bill profile names the profile.
  const auto refuse = [&](bool fromCommandLine, const std::string& what) {
    if (fromCommandLine) throw UsageError(what);
    throw CommandFailure(kExitFailed, "the bill profile " + profileFile_ + ": " + what);
  };
  for (const auto& d : profile_.Derivations) {
    // Tells whether this target came from the command line, which decides how refuse reports it.
    const bool typed = std::any_of(options_.Derivations.begin(), options_.Derivations.end(),
                                   [&](const ts::Derivation& o) { return o.Target == d.Target; });
    if (!IsArea(tmpl, d.Target))
      refuse(typed, "the template has no area " + Quoted(d.Target) + " to derive.");
  }
  if (profile_.Password) {
    if (!IsArea(tmpl, profile_.Password->Target)) {
      refuse(
          options_.Password.has_value(),
          "the template has no area " + Quoted(profile_.Password->Target) + " for the password.");
    }
    // Port 0 means neither the profile nor --port gave one.
    if (profile_.Port == 0) {
      refuse(options_.Password.has_value(),
             "the payment password needs --port N (or a port in the bill profile).");
    }
  }
  // A value the rules read and nobody gives is reported once, before any row is checked.
  if (const std::vector<std::string> missing = MissingSources(tmpl, set, table); !missing.empty()) {
    for (const auto& m : missing)
      std::fprintf(stderr, "pagina %s: %s\n", command_.c_str(), ts::cli::Message(m).c_str());
    // Every missing source has already been printed; the failure only counts them.
    throw CommandFailure(kExitRefused,
                         std::to_string(missing.size()) +
                             (missing.size() == 1 ? " value that the cheque rules read is"
                                                  : " values that the cheque rules read are") +
                             " missing; nothing was printed.");
  }
  // Without a batch there is one bill, with row number 0, so it carries no row prefix.
  const std::vector<size_t> rows = table != nullptr ? SelectedRows(*table) : std::vector<size_t>{0};
  // Each bill starts from the --set values that name areas; its row's area columns are appended
  // after them.
  const pagina::BillValues setAreas = AreaValuesOnly(tmpl, set);
  std::vector<PreparedBill> bills;
  std::vector<std::vector<std::string>> passwordInputs;
  std::vector<std::string> problems;
  for (size_t r : rows) {
    PreparedBill bill{table != nullptr ? table->RowNumbers[r] : 0, setAreas};
    // The column (from 1) of `name` in the batch file, 0 when it is none.
    const auto columnOf = [&](const std::string& name) -> size_t {
      if (table == nullptr) return 0;
      const auto it = std::find(table->Ids.begin(), table->Ids.end(), name);
      return it == table->Ids.end() ? 0 : static_cast<size_t>(it - table->Ids.begin()) + 1;
    };
    // Sources are looked up in this order: this row's batch column, then the last --set entry of
    // that name (searched backwards so a later --set wins), then the template's stored area value
    // converted to UTF-8. A derived value is never seen here, so one derivation cannot read
    // another's result.
    const ts::BillLookup lookup = [&](const std::string& name) -> std::optional<std::string> {
      if (const size_t c = columnOf(name)) return table->Rows[r][c - 1];
      for (auto it = set.rbegin(); it != set.rend(); ++it) {
        if (it->first == name) return it->second;
      }
      if (const pagina::TArea* area = FindArea(tmpl, name)) return ts::AnsiToUtf8(area->Value);
      return std::nullopt;
    };
    if (table != nullptr) {
      // A column that names no area is only a source for the lookup and never a printed value.
      for (const auto& [id, value] : pagina::RowValues(*table, r)) {
        if (IsArea(tmpl, id))
          bill.Values.emplace_back(id, value);  // other columns are only sources
      }
    }
    // Numbers a spreadsheet turned into scientific notation: every such cell of the row.
    std::vector<std::string> numbers = profile_.NumberSources();
    for (const auto& entry : bill.Values) {
      // FindArea cannot return null here, because bill.Values holds only names that passed IsArea.
      if (FindArea(tmpl, entry.first)->AreaType == pagina::atSplitText)
        numbers.push_back(entry.first);
    }
    const std::vector<std::string> mangled =
        ScientificNotationCells(numbers, lookup, columnOf, bill.Row);
    problems.insert(problems.end(), mangled.begin(), mangled.end());
    // A row with a mangled number skips its derivations, so it is not reported a second time. It
    // is still counted as a bill, and the problems found make the whole call throw below.
    if (!mangled.empty()) {
      bills.push_back(std::move(bill));
      continue;
    }
    try {
      for (const auto& d : profile_.Derivations) {
        std::string value = ts::Derive(d, lookup);
        // Split cells drop the leading characters that have no cell: refuse instead.
        const pagina::TArea* area = FindArea(tmpl, d.Target);
        if (area->AreaType == pagina::atSplitText)
          ts::CheckSplitCells(d.Target, value, std::max(1, area->SplitCount));
        bill.Values.emplace_back(d.Target, std::move(value));
      }
      if (profile_.Password)
        passwordInputs.push_back(ts::PasswordArguments(*profile_.Password, lookup));
    } catch (const ts::BillValueError& e) {
      problems.push_back(RowPrefix(bill.Row) + e.what());
    }
    bills.push_back(std::move(bill));
  }
  // Every problem of every row is printed before the single failure, so one run reports all the
  // bad cells of a batch.
  if (!problems.empty()) {
    for (const auto& p : problems)
      std::fprintf(stderr, "pagina %s: %s\n", command_.c_str(), ts::cli::Message(p).c_str());
    throw CommandFailure(kExitRefused,
                         std::to_string(problems.size()) +
                             (problems.size() == 1 ? " value cannot" : " values cannot") +
                             " be written as a cheque requires; nothing was printed.");
  }
  // The device is asked only after every row has passed, so a batch that would be refused never
  // calls it.
  if (profile_.Password) ComputePasswords(bills, passwordInputs);
  return bills;
}

void ChequeRules::ComputePasswords(std::vector<PreparedBill>& bills,
                                   const std::vector<std::vector<std::string>>& inputs) const {
  // Any failure here aborts the whole job with no bill printed, so passwords are never half
  // computed.
  kadenz::KadenzClient control;
  std::string error;
  if (ts::com::Failed(control.Create(&error)))
    throw CommandFailure(kExitFailed, error + "; nothing was printed.");
  ts::com::LONG result = 0;
  const std::string port = std::to_string(profile_.Port);
  if (ts::com::Failed(control.Call("SetParam", {port}, &result))) {
    throw CommandFailure(kExitFailed,
                         "the payment-password control refused SetParam; nothing was printed.");
  }
  // The device is asked once whether it is there at all, so that a missing or silent device
  // is named (with what to check) before any bill, and costs one wait, not one per bill.
  if (ts::com::Succeeded(control.Call("ReadMatchID", {""}, &result)) &&
      kadenz::IsLinkFailure(result)) {
    throw CommandFailure(kExitFailed, "the payment-password device cannot be reached: " +
                                          kadenz::LinkFailureReason(port, result) +
                                          "; nothing was printed.");
  }
  for (size_t i = 0; i < bills.size(); ++i) {
    const ts::com::HRESULT hr = control.Call("ZFMM2_CalcZFMM", inputs[i], &result);
    std::string text;
    if (ts::com::Failed(hr) || ts::com::Failed(control.GetRetString(&text))) {
      throw CommandFailure(kExitFailed, RowPrefix(bills[i].Row) +
                                            "the call of ZFMM2_CalcZFMM failed (" +
                                            ts::com::HresultName(hr) + "); nothing was printed.");
    }
    if (kadenz::IsLinkFailure(result)) {
      throw CommandFailure(
          kExitFailed, RowPrefix(bills[i].Row) + "the payment-password device cannot be reached: " +
                           kadenz::LinkFailureReason(port, result) + "; nothing was printed.");
    }
    if (result != 0) {
      // After the leading F characters comes the device's message. For example, 20 Fs followed by
      // "bad account" gives "bad account"; text of 20 or fewer characters is shown whole.
      const std::string message =
          text.size() > kPasswordLength ? text.substr(kPasswordLength) : text;
      throw CommandFailure(kExitFailed,
                           RowPrefix(bills[i].Row) + "the payment-password device answered " +
                               std::to_string(result) + " (" + message + "); nothing was printed.");
    }
    // On success the returned text is the password, added as the bill's last value after the
    // derived ones.
    bills[i].Values.emplace_back(profile_.Password->Target, text);
  }
}

// Each bill is repeated in place, not collated. For example, two bills with --copies 3 give A A A
// B B B.
std::vector<pagina::BillValues> ChequeRules::Pages(const std::vector<PreparedBill>& bills) const {
  std::vector<pagina::BillValues> pages;
  for (const auto& bill : bills) {
    for (int c = 0; c < options_.Copies; ++c) pages.push_back(bill.Values);
  }
  return pages;
}

namespace {

// The one argument of words, date and figures (a leading "-" is a value, not an option).
std::string OnlyArgument(const std::vector<std::string>& args, const char* what) {
  if (args.size() != 1) throw UsageError(std::string("expected ") + what + ".");
  return args[0];
}

template <typename F>
int PrintConverted(F convert) {
  try {
    std::printf("%s\n", convert().c_str());
  } catch (const ts::BillValueError& e) {
    throw UsageError(e.what());
  }
  return kExitOk;
}

int RunWords(const std::vector<std::string>& args) {
  const std::string amount = OnlyArgument(args, "one amount");
  return PrintConverted([&] { return ts::AmountInWords(ts::ParseAmount(amount)); });
}

int RunFigures(const std::vector<std::string>& args) {
  const std::string amount = OnlyArgument(args, "one amount");
  return PrintConverted([&] { return ts::AmountInFigures(ts::ParseAmount(amount)); });
}

int RunDate(const std::vector<std::string>& args) {
  const std::string date = OnlyArgument(args, "one date, YYYY-MM-DD or today");
  return PrintConverted([&] { return ts::DateInWords(ts::ParseBillDate(date)); });
}

int RunBillProfile(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  // Takes the print options so that --password and --port are accepted. --rows and --copies are
  // taken too, only to refuse them below.
  ChequeOptions o = TakeChequeOptions(args, ChequeUse::kPrint);
  const ParsedArgs a(args, {"--printer", "--align"}, {"--clear", "--landscape", "--portrait"});
  a.ExpectPositional(1, 1, "one template file");
  if (!o.Rows.empty() || o.Copies != 1)
    throw UsageError("--rows and --copies belong to print, not to a profile.");
  if (a.Has("--landscape") && a.Has("--portrait"))
    throw UsageError("Give either --landscape or --portrait.");
  std::optional<ts::FormPlacement> placement;
  if (a.Has("--align")) {
    placement = ts::ParseFormPlacement(a.Get("--align"));
    if (!placement) throw UsageError("--align needs left, right or center.");
  }
  if (a.Has("--printer") && a.Get("--printer").empty())
    throw UsageError("--printer needs the printer's name.");
  const std::string path =
      o.ProfilePath.empty() ? ts::BillProfilePath(a.Positional()[0]) : o.ProfilePath;
  // The profile is saved only when some option changes it; with none it is only shown.
  const bool change = a.Has("--clear") || !o.Derivations.empty() || o.Password || o.Port != 0 ||
                      a.Has("--printer") || a.Has("--landscape") || a.Has("--portrait") ||
                      placement.has_value();
  try {
    ts::BillProfile profile;
    // --clear starts from an empty profile without reading the file; a missing file also starts
    // empty.
    if (!a.Has("--clear")) profile = ts::LoadBillProfile(path).value_or(ts::BillProfile{});
    for (const auto& d : o.Derivations) profile.SetDerivation(d);
    if (o.Password) profile.Password = o.Password;
    if (o.Port != 0) profile.Port = o.Port;
    if (a.Has("--printer")) profile.Print.Printer = a.Get("--printer");
    // Landscape is true for --landscape and false for --portrait; with neither, the kept setting
    // stays.
    if (a.Has("--landscape") || a.Has("--portrait")) profile.Print.Landscape = a.Has("--landscape");
    if (placement) profile.Print.Placement = placement;
    if (change) ts::SaveBillProfile(path, profile);
    // Prints the path as a "#" line, then the profile, whether or not it was saved.
    std::printf("# %s\n%s", path.c_str(), ts::FormatBillProfile(profile).c_str());
  } catch (const ts::BillProfileError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
  return kExitOk;
}

const char* const kAmountHelp =
    "AMOUNT is in yuan: 1409.5, 1,409.50, ¥1409.50, ￥1409.50 or 1409 (at most two decimals,\n"
    "below 10^12 yuan).\n";

// The registrations run during static initialization. The && chain stops at the first
// RegisterCommand that returns false, and the variable exists only to hold its result.
[[maybe_unused]] const bool registered =
    RegisterCommand(
        {"words", "AMOUNT",
         std::string(
             "Prints the amount in capitals as a cheque requires (人民币壹仟肆佰零玖元伍角).\n"
             "A zero 万 or 元 digit between written digits is always written as 零.\n") +
             kAmountHelp,
         RunWords}) &&
    RegisterCommand(
        {"figures", "AMOUNT",
         std::string("Prints the amount in figures for split cells: ￥ and the amount in fen, at\n"
                     "least three digits (￥140950).\n") +
             kAmountHelp,
         RunFigures}) &&
    RegisterCommand(
        {"date", "YYYY-MM-DD|today",
         "Prints the date in capitals as a cheque requires (贰零贰陆年零壹月壹拾伍日); today is\n"
         "the current local date. Dates may also be written 2026-2-10, 2026/2/10 or\n"
         "2026年2月10日.\n",
         RunDate}) &&
    RegisterCommand(
        {"bill-profile",
         "FILE [--derive TARGET=KIND:SOURCE ...] [--password "
         "TARGET:ACCOUNT,SERVICE,DATE,CHECKNO,AMOUNT] "
         "[--port N] [--printer NAME] [--landscape|--portrait] [--align left|right|center] "
         "[--clear] [--bill-profile PROFILE]",
         "Shows the bill profile of template FILE (FILE's name with the extension .bill),\n"
         "after adding the derivations, password set-up and port given (--clear: starting\n"
         "from an empty profile) and saving it. layout, proof and print apply the profile\n"
         "to every bill; see docs/bill-profile.md. --printer, --landscape or --portrait and\n"
         "--align keep the template's print settings, which print and calibrate use when\n"
         "their command line does not give them.\n",
         RunBillProfile});

}  // namespace
}  // namespace pagina_tool
