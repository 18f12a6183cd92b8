// The command-line convention every program of the project follows, and the one parser they
// share. Single-threaded (parsing happens once, in main).
//
// The convention:
//   - "-h"/"--help" prints the usage on standard output and exits 0; "--version" prints
//     "PROGRAM VERSION" (and lines a program adds) and exits 0. Both do nothing else: no
//     display, no files, no network.
//   - A wrong command line prints "PROGRAM: one sentence." and the usage on standard error and
//     exits 2 (kExitUsage).
//   - An option that takes one value may be given once; a second time is an error, never
//     "last one wins". Options meant to repeat (such as "--set ID=VALUE") are declared so.
//   - Numbers are checked where they are read: "--port x" is an error, not a port.
//   - Messages are the program's own, naming the file or printer at fault; the toolkit's
//     warnings (such as a missing runtime folder) are not shown (QuietToolkitWarnings).
#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace ts::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;

// A wrong command line. The message is one sentence.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The project's version, as "MAJOR.MINOR".
const char* Version();

// Arguments split into positional ones and options. Options are "--name VALUE" (or "-o VALUE")
// for the names declared as taking a value, "--name" for flags; "--name=VALUE" works too.
// "-" alone and everything after "--" are positional.
class Args {
 public:
  // `valued`: options taking one value, at most once. `flags`: options without a value, at
  // most once. `repeatable`: options taking a value that may be given many times (in order).
  // Throws UsageError for an unknown option, a missing value or a repeated single option.
  Args(const std::vector<std::string>& args, const std::set<std::string>& valued,
       const std::set<std::string>& flags = {}, const std::set<std::string>& repeatable = {});

  const std::vector<std::string>& Positional() const { return positional_; }
  bool Has(const std::string& option) const;
  // The option's value, or `fallback` when it was not given.
  std::string Get(const std::string& option, const std::string& fallback = "") const;
  // The option's value; throws UsageError when it was not given.
  std::string Require(const std::string& option) const;
  // Every value of a repeatable option, in the order given.
  const std::vector<std::string>& All(const std::string& option) const;
  // The option's value as a whole number in [min, max], or `fallback` when it was not given;
  // throws UsageError naming the option for anything else.
  long long Integer(const std::string& option, long long min, long long max,
                    long long fallback) const;
  // The same for a decimal number ("." as the separator whatever the locale).
  double Number(const std::string& option, double min, double max, double fallback) const;
  // Throws UsageError unless there are between min and max positional arguments.
  void ExpectPositional(size_t min, size_t max, const char* what) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::string> single_;
  std::map<std::string, std::vector<std::string>> repeated_;
};

// `text` as a whole number in [min, max]; throws UsageError naming `what` otherwise.
long long ParseInteger(const std::string& text, const std::string& what, long long min,
                       long long max);
// `text` as a finite decimal number in [min, max]; throws UsageError naming `what` otherwise.
double ParseNumber(const std::string& text, const std::string& what, double min, double max);

// True when `args` (the arguments after the program name) ask for help or the version
// before any "--".
bool WantsHelp(const std::vector<std::string>& args);
bool WantsVersion(const std::vector<std::string>& args);

// Handles "--help" and "--version" for a program: returns the exit status when one of them
// was given (the text printed), nothing otherwise. `versionExtra` is printed after the
// version line when not empty (for example the key a program trusts).
std::optional<int> HandleHelpAndVersion(const char* program, const std::string& usage,
                                        const std::vector<std::string>& args,
                                        const std::string& versionExtra = "");

// Prints "PROGRAM: SENTENCE" and the usage on standard error; returns kExitUsage.
int UsageFailure(const char* program, const std::string& sentence, const std::string& usage);

// Keeps the toolkit's warning and debug messages (from this process and from libraries it
// loads) off standard error by setting QT_LOGGING_RULES before the toolkit starts. A user who
// set QT_LOGGING_RULES keeps their rules. Call at the start of main.
void QuietToolkitWarnings();

// `text` as a whole number in [min, max], decimal or hexadecimal after "0x"; throws UsageError
// naming `what` otherwise.
long long ParseIntegerOrHex(const std::string& text, const std::string& what, long long min,
                            long long max);

}  // namespace ts::cli
