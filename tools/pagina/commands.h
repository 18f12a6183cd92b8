// The subcommands of the pagina tool: a small registry that main.cpp dispatches through, and
// the command-line helpers every subcommand shares. Single-threaded (a command-line program).
//
// Adding subcommands: put them in a source file of their own (for example
// render_commands.cpp), define one `int Run...(const std::vector<std::string>& args)` per
// subcommand and register each with a namespace-scope
//   static const bool registered = pagina_tool::RegisterCommand({"name", "synopsis", "help", Run});
// then add the file (and the libraries it needs) to tools/pagina/CMakeLists.txt.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/cli.h"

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
using UsageError = ts::cli::UsageError;

// A failure with its exit status; main prints the message and exits with the status.
class CommandFailure : public std::runtime_error {
 public:
  CommandFailure(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Arguments split into positional ones and options, by the project's shared parser: a
// single-value option given twice and an unknown option are usage errors.
using ParsedArgs = ts::cli::Args;

// `message` about the file `path`, naming it ("PATH: message") unless it does already.
std::string AboutFile(const std::string& path, const std::string& message);

// Whole-file helpers; failures throw CommandFailure(kExitFailed, one sentence).
std::string ReadFileBytes(const std::string& path);
// WriteFileBytes replaces the file whole (ts::ReplaceFileContents); "-" is stdout.
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace pagina_tool
