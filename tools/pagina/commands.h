// The subcommands of the pagina tool: a small registry that main.cpp dispatches through, and
// the command-line helpers every subcommand shares. Single-threaded (a command-line program).
//
// Adding subcommands: put them in a source file of their own (for example
// render_commands.cpp), define one `int Run...(const std::vector<std::string>& args)` per
// subcommand and register each with a namespace-scope
//   static const bool registered = pagina_tool::RegisterCommand({"name", "synopsis", "help", Run});
// then add the file (and the libraries it needs) to tools/pagina/CMakeLists.txt.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pagina_tool {

// Exit statuses shared by the subcommands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;   // cannot open, read or write; shorter than announced
inline constexpr int kExitUsage = 2;    // the command line is wrong
inline constexpr int kExitDamaged = 3;  // read, but damaged or enciphered with another key
inline constexpr int kExitRefused = 4;  // values that would not print as given; nothing printed

struct Command {
  std::string name;      // the word after "pagina"
  std::string synopsis;  // one line: arguments and options
  std::string help;      // the text after the synopsis in `pagina NAME --help`
  int (*run)(const std::vector<std::string>& args);  // args exclude the command's name
};

// Adds a command to the registry; returns true so it can initialise a static variable.
// A second command of the same name replaces nothing and aborts the program at start.
bool RegisterCommand(const Command& command);

// The registered commands, sorted by name.
const std::vector<Command>& Commands();

// A wrong command line; main prints its message as one sentence and exits with kExitUsage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure with its exit status; main prints the message and exits with the status.
class CommandFailure : public std::runtime_error {
 public:
  CommandFailure(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Arguments split into positional ones and options. Options are "--name VALUE" (or "-o VALUE")
// for the names given as taking a value and "--name" for flags; "--name=VALUE" works too.
// "-" alone and everything after "--" are positional.
class ParsedArgs {
 public:
  // Throws UsageError for an unknown option or a missing value.
  ParsedArgs(const std::vector<std::string>& args, const std::set<std::string>& valued,
             const std::set<std::string>& flags = {});

  const std::vector<std::string>& Positional() const { return positional_; }
  bool Has(const std::string& option) const { return options_.count(option) != 0; }
  // The option's value, or `fallback` when it was not given.
  std::string Get(const std::string& option, const std::string& fallback = "") const;
  // The option's value; throws UsageError when it was not given.
  std::string Require(const std::string& option) const;
  // Throws UsageError unless there are between min and max positional arguments.
  void ExpectPositional(size_t min, size_t max, const char* what) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::string> options_;
};

// Whole-file helpers; failures throw CommandFailure(kExitFailed, one sentence).
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);  // "-" is stdout

}  // namespace pagina_tool
