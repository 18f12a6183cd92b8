// Cheque rules on the pagina command line: derived values (--derive and the bill profile
// beside the template), the payment password from the device (--password, --port), and
// reprints (--rows, --copies). The layout and printing commands call these hooks; the
// conversions themselves live in common/bill_text.h and common/bill_profile.h.
// Single-threaded (a command-line program); the password is computed through the Kadenz
// control on the calling (GUI) thread.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/bill_profile.h"
#include "render/batch.h"
#include "template/model.h"

namespace pagina_tool {

// The help text of the options that TakeChequeOptions takes for each use.
extern const char* const kDeriveHelp;
extern const char* const kPrintChequeHelp;

// What a command accepts: layout and proof take derivations only; print takes everything.
enum class ChequeUse { kDerive, kPrint };

struct ChequeOptions {
  std::vector<ts::Derivation> Derivations;      // --derive, in order
  std::optional<ts::PasswordSetup> Password;    // --password
  int Port = 0;                                 // --port; 0: not given
  std::vector<std::pair<size_t, size_t>> Rows;  // --rows, as ranges of file rows; empty: every row
  int Copies = 1;                               // --copies
  std::string ProfilePath;  // --bill-profile; empty: the one beside the template
};

// Takes the cheque options of `use` out of `args` (like --set, before the other options are
// parsed). Throws UsageError for a malformed one.
ChequeOptions TakeChequeOptions(std::vector<std::string>& args, ChequeUse use);

// The entries of `values` that name an area of `tmpl` (the others are sources only).
pagina::BillValues AreaValuesOnly(const pagina::TTemplate& tmpl, const pagina::BillValues& values);

// One bill to print: its row in the batch file (0 without a batch) and the values to fill in
// (UTF-8), derived values and the password included.
struct PreparedBill {
  size_t Row = 0;
  pagina::BillValues Values;
};

// The cheque rules of one command: the bill profile (the file given, or the one beside the
// template when it exists) with the command line's derivations and password set-up over it.
class ChequeRules {
 public:
  // Only print (kPrint) computes passwords; layout and proof leave the password area alone.
  // With a password set-up, makes the process's QApplication (the device's control is a
  // widget), so construct this before anything else starts Qt. Throws CommandFailure
  // (status 1) for a profile that cannot be read.
  ChequeRules(const ChequeOptions& options, const std::string& templatePath, std::string command,
              ChequeUse use);

  // The names of areas or batch columns whose values the rules read (a batch column that is
  // not an area is allowed when it is one of these).
  std::vector<std::string> Sources() const { return profile_.Sources(); }
  // The print settings the template keeps in its bill profile (none kept: all empty).
  const ts::PrintSettings& KeptPrintSettings() const { return profile_.Print; }
  // The bill profile file read, or empty.
  const std::string& ProfileFile() const { return profileFile_; }

  // The bills of a command: the --set values, then (with a batch) each selected row's values
  // over them; then every derivation from those values as given, and with a password set-up
  // every bill's password, computed before this returns. A --set value may name an area or a
  // source the rules read (it is then no area's value). A source that neither the batch's
  // columns, the --set values nor the template's stored values give is reported once, before
  // any row (status 4). Numbers in scientific notation (sources of amounts, the account and
  // cheque number, split areas: a spreadsheet's reformatting), values that cannot be derived
  // and figures that need more cells than their split area has are reported on stderr by row
  // and column and refused (CommandFailure, status 4); a device error names the row and the
  // reason (status 1). Nothing is printed.
  std::vector<PreparedBill> Prepare(const pagina::TTemplate& tmpl, const pagina::BillValues& set,
                                    const pagina::BillTable* table) const;

  // Each bill's values `copies` times in a row, as the pages of one job.
  std::vector<pagina::BillValues> Pages(const std::vector<PreparedBill>& bills) const;

 private:
  std::vector<size_t> SelectedRows(const pagina::BillTable& table) const;
  // One sentence per source the rules read that no column, --set value or stored area value
  // gives.
  std::vector<std::string> MissingSources(const pagina::TTemplate& tmpl,
                                          const pagina::BillValues& set,
                                          const pagina::BillTable* table) const;
  void ComputePasswords(std::vector<PreparedBill>& bills,
                        const std::vector<std::vector<std::string>>& inputs) const;

  ts::BillProfile profile_;
  std::string profileFile_;  // the bill profile file read; empty: none
  ChequeOptions options_;
  std::string command_;
};

}  // namespace pagina_tool
