// pagina: template files and printing from the command line.
//
// main() only dispatches: `pagina NAME ARGS...` runs the registered command NAME (see
// commands.h). Each group of commands lives in its own source file and registers itself at
// start-up, so adding commands never touches this file:
//   template_commands.cpp   pack, unpack, dump, resave (template files; no drawing library)
//   render_commands.cpp     layout, render, print, proof, calibrate, printers (the render layer)
//   cheque_commands.cpp     words, figures, date, bill-profile (the cheque rules that layout,
//                           proof and print also apply)
// To add a group, write NAME_commands.cpp with one RegisterCommand(...) per command and list
// the file and its libraries in tools/pagina/CMakeLists.txt.
//
// Texts: the overview, each command's help and the usage lines are shown in the locale's
// language (translations/pagina_zh_CN.ts, pagina_zh_TW.ts; the source text is the English one,
// whole, so a changed English text shows in English until its translation follows). Messages
// built at run time go through ts::cli::Message where they are printed (the shared message
// tables of tools/translation).
//
// Exit statuses: 0 done, 1 failed (cannot open/read/write), 2 wrong command line, 3 the
// template file was read but is damaged or enciphered with another key, 4 printing refused
// because values would not print as given.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/pagina/commands.h"
#include "tools/translation/cli_translation.h"

namespace {

using pagina_tool::Command;
using pagina_tool::Commands;

// A text of this tool in the locale's language (tools/pagina/translations).
std::string Tr(const std::string& source) { return ts::cli::Translate("pagina", source); }

void PrintOverview(std::FILE* to) {
  std::fprintf(to, "%s\n%s\n\n%s\n", Tr("Usage: pagina COMMAND [ARGS...]").c_str(),
               Tr("Template files and printing from the command line.").c_str(),
               Tr("Commands:").c_str());
  for (const auto& c : Commands())
    std::fprintf(to, "  %s %s\n", c.name.c_str(), c.synopsis.c_str());
  std::fprintf(to, "\n%s\n", Tr("'pagina COMMAND --help' describes one command.").c_str());
}

const Command* Find(const std::string& name) {
  for (const auto& c : Commands())
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  ts::cli::QuietToolkitWarnings();
  ts::cli::UseLocaleLanguage("pagina");
  if (argc < 2) {
    std::fprintf(stderr, "pagina: %s\n", Tr("a command is needed.").c_str());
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
    std::fprintf(stderr, "pagina: %s\n", ts::cli::Arg(Tr("unknown command %1."), name).c_str());
    PrintOverview(stderr);
    return pagina_tool::kExitUsage;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (ts::cli::WantsHelp(args)) {
    std::printf("%s pagina %s %s\n\n%s\n", Tr("Usage:").c_str(), command->name.c_str(),
                command->synopsis.c_str(), Tr(command->help).c_str());
    return pagina_tool::kExitOk;
  }
  try {
    return command->run(args);
  } catch (const pagina_tool::UsageError& e) {
    std::fprintf(stderr, "pagina %s: %s\n%s pagina %s %s\n", name.c_str(),
                 ts::cli::Message(e.what()).c_str(), Tr("Usage:").c_str(), name.c_str(),
                 command->synopsis.c_str());
    return pagina_tool::kExitUsage;
  } catch (const pagina_tool::CommandFailure& e) {
    std::fprintf(stderr, "pagina %s: %s\n", name.c_str(), ts::cli::Message(e.what()).c_str());
    return e.status();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pagina %s: %s\n", name.c_str(), ts::cli::Message(e.what()).c_str());
    return pagina_tool::kExitFailed;
  }
}
