// The command registry and the shared command-line helpers of the pagina tool.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/pagina/commands.h"

namespace pagina_tool {

namespace {

std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

}  // namespace

bool RegisterCommand(const Command& command) {
  auto& commands = Registry();
  for (const auto& c : commands) {
    if (c.name == command.name) {
      std::fprintf(stderr, "pagina: the command %s is registered twice.\n", c.name.c_str());
      std::abort();
    }
  }
  commands.push_back(command);
  std::sort(commands.begin(), commands.end(),
            [](const Command& a, const Command& b) { return a.name < b.name; });
  return true;
}

const std::vector<Command>& Commands() { return Registry(); }

ParsedArgs::ParsedArgs(const std::vector<std::string>& args, const std::set<std::string>& valued,
                       const std::set<std::string>& flags) {
  bool onlyPositional = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (onlyPositional || a.size() < 2 || a[0] != '-') {
      positional_.push_back(a);
      continue;
    }
    if (a == "--") {
      onlyPositional = true;
      continue;
    }
    const size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    if (valued.count(name) != 0) {
      if (eq != std::string::npos) {
        options_[name] = a.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        options_[name] = args[++i];
      } else {
        throw UsageError("the option " + name + " needs a value.");
      }
    } else if (flags.count(name) != 0 && eq == std::string::npos) {
      options_[name] = "";
    } else {
      throw UsageError("unknown option " + a + ".");
    }
  }
}

std::string ParsedArgs::Get(const std::string& option, const std::string& fallback) const {
  const auto it = options_.find(option);
  return it == options_.end() ? fallback : it->second;
}

std::string ParsedArgs::Require(const std::string& option) const {
  const auto it = options_.find(option);
  if (it == options_.end()) throw UsageError("the option " + option + " is required.");
  return it->second;
}

void ParsedArgs::ExpectPositional(size_t min, size_t max, const char* what) const {
  if (positional_.size() < min || positional_.size() > max)
    throw UsageError(std::string("expected ") + what + ".");
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandFailure(kExitFailed, "cannot open " + path + ".");
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) throw CommandFailure(kExitFailed, "cannot read " + path + ".");
  return bytes;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  if (path == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (!std::cout) throw CommandFailure(kExitFailed, "cannot write to the standard output.");
    return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw CommandFailure(kExitFailed, "cannot write " + path + ".");
}

}  // namespace pagina_tool
