// pagina: template files and printing from the command line.
//
// main() only dispatches: `pagina NAME ARGS...` runs the registered command NAME (see
// commands.h). Each group of commands lives in its own source file and registers itself at
// start-up, so adding commands never touches this file:
//   template_commands.cpp   pack, unpack, dump, resave (template files; no drawing library)
//   render_commands.cpp     layout, render, print, proof, calibrate, printers (the render layer)
// To add a group, write NAME_commands.cpp with one RegisterCommand(...) per command and list
// the file and its libraries in tools/pagina/CMakeLists.txt.
//
// Exit statuses: 0 done, 1 failed (cannot open/read/write), 2 wrong command line, 3 the
// template file was read but is damaged or enciphered with another key, 4 printing refused
// because values would not print as given.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/pagina/commands.h"

namespace {

using pagina_tool::Command;
using pagina_tool::Commands;

void PrintOverview(std::FILE* to) {
  std::fprintf(to,
               "Usage: pagina COMMAND [ARGS...]\n"
               "Template files and printing from the command line.\n\nCommands:\n");
  for (const auto& c : Commands())
    std::fprintf(to, "  %s %s\n", c.name.c_str(), c.synopsis.c_str());
  std::fprintf(to, "\n'pagina COMMAND --help' describes one command.\n");
}

const Command* Find(const std::string& name) {
  for (const auto& c : Commands())
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  ts::cli::QuietToolkitWarnings();
  if (argc < 2) {
    std::fprintf(stderr, "pagina: a command is needed.\n");
    PrintOverview(stderr);
    return pagina_tool::kExitUsage;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintOverview(stdout);
    return pagina_tool::kExitOk;
  }
  if (name == "--version") {
    std::printf("pagina %s\n", ts::cli::Version());
    return pagina_tool::kExitOk;
  }
  const Command* command = Find(name);
  if (command == nullptr) {
    std::fprintf(stderr, "pagina: unknown command %s.\n", name.c_str());
    PrintOverview(stderr);
    return pagina_tool::kExitUsage;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (ts::cli::WantsHelp(args)) {
    std::printf("Usage: pagina %s %s\n\n%s\n", command->name.c_str(), command->synopsis.c_str(),
                command->help.c_str());
    return pagina_tool::kExitOk;
  }
  try {
    return command->run(args);
  } catch (const pagina_tool::UsageError& e) {
    std::fprintf(stderr, "pagina %s: %s\nUsage: pagina %s %s\n", name.c_str(), e.what(),
                 name.c_str(), command->synopsis.c_str());
    return pagina_tool::kExitUsage;
  } catch (const pagina_tool::CommandFailure& e) {
    std::fprintf(stderr, "pagina %s: %s\n", name.c_str(), e.what());
    return e.status();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pagina %s: %s\n", name.c_str(), e.what());
    return pagina_tool::kExitFailed;
  }
}
