// A bill profile: what a template derives from a bill's own values (the amount in capitals and
// in figures, the date in capitals) and where the payment password goes and comes from. It
// is kept in a text file beside the template (docs/bill-profile.md) and applied to each bill's
// values before they are filled in. Pure functions and values; safe from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ts {

// A derivation, profile or password set-up that is written wrongly; one sentence.
class BillProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class DeriveKind { Words, Date, Figures };

// Area TARGET gets the KIND of the value of area or column SOURCE.
struct Derivation {
  std::string Target;
  DeriveKind Kind = DeriveKind::Words;
  std::string Source;
  bool operator==(const Derivation&) const = default;
};

// Reads "TARGET=KIND:SOURCE", KIND being words, date or figures. Throws BillProfileError, also
// for a name with a control character (a line break, a tab) or a character that code page 936
// lacks (as ParsePasswordSetup).
Derivation ParseDerivation(std::string_view text);
std::string FormatDerivation(const Derivation& d);

// The payment password: area Target gets the password the device computes from the values
// of the five sources (areas or columns), in the order the device takes them.
struct PasswordSetup {
  std::string Target;
  std::string Account, Service, Date, CheckNo, Amount;
  bool operator==(const PasswordSetup&) const = default;
};

// Reads "TARGET:ACCOUNT,SERVICE,DATE,CHECKNO,AMOUNT". Throws BillProfileError.
PasswordSetup ParsePasswordSetup(std::string_view text);
std::string FormatPasswordSetup(const PasswordSetup& p);

// Where the form goes on a landscape page, as the template's bills are placed.
enum class FormPlacement { Left, Right, Center };

// How a template's bills are printed, as the user last printed them: each part empty when not
// kept (the printing program's default then holds; a command-line option always wins).
struct PrintSettings {
  std::string Printer;                     // the printer's name; empty: not kept
  std::optional<bool> Landscape;           // the page's orientation
  std::optional<FormPlacement> Placement;  // where the form goes on a landscape page
  bool operator==(const PrintSettings&) const = default;
};

// "left", "right" or "center" (also "centre") as a placement; nothing for another text.
std::optional<FormPlacement> ParseFormPlacement(std::string_view text);
const char* FormPlacementName(FormPlacement placement);

struct BillProfile {
  std::vector<Derivation> Derivations;  // applied in this order; one per target
  std::optional<PasswordSetup> Password;
  int Port = 0;  // the device's COM port number; 0: not set
  PrintSettings Print;

  // Adds `d`, replacing a derivation of the same target.
  void SetDerivation(const Derivation& d);
  // The names of areas or columns whose values the profile reads.
  std::vector<std::string> Sources() const;
  // The sources that hold a number: the amounts that words and figures read, and the
  // password's account, cheque number and amount.
  std::vector<std::string> NumberSources() const;
  // The entry that reads `source` first, as the profile writes it ("derive a=words:b",
  // "password ..."); empty when none reads it.
  std::string ReaderOf(const std::string& source) const;
  bool operator==(const BillProfile&) const = default;
};

// The profile file of a template: the template's path with its extension replaced by
// ".bill" (cheque.tpl → cheque.bill; a path without an extension gets ".bill" added).
std::string BillProfilePath(const std::string& templatePath);

// Reads the text of a profile (a UTF-8 byte-order mark before it is skipped; lines end with LF
// or CR LF). Throws BillProfileError naming the line, also for a carriage return alone, a
// target derived twice, and a password set-up, port, printer, orientation or placement given
// twice.
BillProfile ParseBillProfile(std::string_view text);
std::string FormatBillProfile(const BillProfile& profile);

// Reads the profile file at `path` (ReadSettingsFile): nothing when there is none; throws
// BillProfileError naming the file when it cannot be read (a symbolic link to a missing file,
// a folder, a FIFO, a device, more than 1 MiB) or is written wrongly.
std::optional<BillProfile> LoadBillProfile(const std::string& path);
// Writes the profile file as one step (ReplaceFileContents: a symbolic link's target is
// written, the permission bits kept); throws BillProfileError when it cannot be written.
void SaveBillProfile(const std::string& path, const BillProfile& profile);

// The value of an area or column by name, or nothing when the bill has none of that name.
using BillLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The value a derivation gives, from the source's value as `lookup` has it (a date
// derivation's source may also be a date written out, or "today"). Throws BillValueError
// (bill_text.h) for a source value that is not an amount or date, or a source the bill
// lacks; the message names the source and its value.
std::string Derive(const Derivation& d, const BillLookup& lookup);

// Refuses a value for area `target` split into `cells` cells when it has more characters
// than cells (the split drops the leading characters that have no cell): throws
// BillValueError naming the target, the value and both counts. Does nothing when the value
// fits.
void CheckSplitCells(const std::string& target, const std::string& value, int cells);

// Every derivation of `derivations` from the values `lookup` has (none sees another's
// result), as (target, value) in order.
std::vector<std::pair<std::string, std::string>> DeriveAll(
    const std::vector<Derivation>& derivations, const BillLookup& lookup);

// The widths of the password request's packed fields, in digits (the device packs only the
// first digits of a longer text).
inline constexpr size_t kPasswordAccountDigits = 32;
inline constexpr size_t kPasswordCheckNoDigits = 8;

// The five texts the device takes for the password: account, service and cheque number as
// the bill has them, the date as YYYYMMDD, the amount in fen. Every path that computes a
// password goes through this check: throws BillValueError as Derive, and, naming the source
// and its value, for an account or cheque number that is empty, not digits only, or longer
// than its field, and for a service that is not one printable ASCII character (the frame
// holds its byte).
std::vector<std::string> PasswordArguments(const PasswordSetup& p, const BillLookup& lookup);

}  // namespace ts
