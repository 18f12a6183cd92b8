// The command registry and the shared command-line helpers of the pagina tool.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "common/file_replace.h"
#include "tools/pagina/commands.h"

namespace pagina_tool {

namespace {

// Function-local static, so the vector is constructed on first use, before any namespace-scope
// RegisterCommand call runs, whatever order the source files' static initialisers take.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

}  // namespace

// Runs during static initialisation, before main, so a duplicate name aborts instead of throwing.
bool RegisterCommand(const Command& command) {
  auto& commands = Registry();
  for (const auto& c : commands) {
    if (c.name == command.name) {
      std::fprintf(stderr, "pagina: the command %s is registered twice.\n", c.name.c_str());
      std::abort();
    }
  }
  commands.push_back(command);
  // Re-sorting after each push keeps Commands() ordered by name for the overview listing.
  std::sort(commands.begin(), commands.end(),
            [](const Command& a, const Command& b) { return a.name < b.name; });
  return true;
}

const std::vector<Command>& Commands() { return Registry(); }

std::string AboutFile(const std::string& path, const std::string& message) {
  // Substring test: for path "a.tpl", a message already containing "a.tpl" is returned as is;
  // otherwise it becomes "a.tpl: message".
  return message.find(path) != std::string::npos ? message : path + ": " + message;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandFailure(kExitFailed, "cannot open " + path + ".");
  // Reading to the end sets eofbit, so only bad() below counts as a read failure.
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) throw CommandFailure(kExitFailed, "cannot read " + path + ".");
  return bytes;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  if (path == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the check lets a buffered write error show up here rather than at exit.
    std::cout.flush();
    if (!std::cout) throw CommandFailure(kExitFailed, "cannot write to the standard output.");
    return;
  }
  try {
    ts::ReplaceFileContents(path, bytes);
  } catch (const ts::FileReplaceError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
}

}  // namespace pagina_tool
