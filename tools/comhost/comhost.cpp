// comhost: registers COM server libraries, prints their type libraries as IDL, and drives
// an object by ProgID from a script. See README.md ("comhost") for the command line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/cli.h"
#include "platform/com/com.h"
#include "platform/com/registry.h"
#include "tools/comhost/script.h"
#include "tools/translation/cli_translation.h"

namespace {

using namespace ts::com;

// Passed to the locale catalogue, the translation of the usage text, help and version handling,
// and usage failures.
constexpr const char* kProgram = "comhost";

// main translates this text at start-up and prints it for help requests and usage errors. The
// script rules it states match ParseScriptLine and RunScript.
constexpr const char* kUsage =
    "Usage:\n"
    "  comhost register LIB       call DllRegisterServer of LIB and print its HRESULT\n"
    "  comhost unregister LIB     call DllUnregisterServer of LIB and print its HRESULT\n"
    "  comhost register --system LIB, comhost unregister --system LIB\n"
    "                             the same, writing the system-wide registry\n"
    "  comhost run PROGID [SCRIPT] create PROGID (or {CLSID}) and run SCRIPT (default: stdin)\n"
    "  comhost idl LIB            print the type library of LIB as IDL\n"
    "  comhost --help, comhost --version\n"
    "\n"
    "Script lines: `Member arg ...` calls a method (or gets a property when there are no\n"
    "arguments); `Member= value` puts a property. Arguments are JSON values; a record is a\n"
    "JSON object with its field names. Each line prints one JSON object:\n"
    "{\"member\", \"hr\", \"result\", \"error\", \"events\"}. Blank lines and lines starting\n"
    "with # are skipped. The user's registry file is $COM_REGISTRY_FILE or\n"
    "${XDG_DATA_HOME:-~/.local/share}/com/registry.json; the system-wide one, read after\n"
    "it, is $COM_SYSTEM_REGISTRY_FILE or /var/lib/tessaro/com/registry.json.\n";

// Formats the code as eight upper-case hex digits and adds HresultName's text in parentheses only
// when it differs from the bare hex, so an unnamed code is not printed twice. The 16-byte buffer
// holds the ten characters plus the terminator.
std::string HresultText(HRESULT hr) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
  std::string name = HresultName(hr);
  return name == hex ? std::string(hex) : std::string(hex) + " (" + name + ")";
}

// Returns 1 so that each caller can return it directly as the process exit status.
int Fail(const std::string& sentence) {
  std::cerr << "comhost: " << ts::cli::Message(sentence) << "\n";
  return 1;
}

// add chooses DllRegisterServer or DllUnregisterServer. The HRESULT is printed even when it
// failed, and the exit status is 0 only when it succeeded.
int Register(const std::string& path, bool add) {
  ServerLibrary lib;
  std::string error;
  // Open puts its own reason into error, and the added period closes it as a sentence.
  if (!lib.Open(path, &error)) return Fail(error + ".");
  HRESULT hr = add ? lib.RegisterServer() : lib.UnregisterServer();
  std::cout << (add ? "DllRegisterServer: " : "DllUnregisterServer: ") << HresultText(hr) << "\n";
  return Succeeded(hr) ? 0 : 1;
}

int Idl(const std::string& path) {
  ServerLibrary lib;
  std::string error;
  if (!lib.Open(path, &error)) return Fail(error + ".");
  const TypeLibraryDesc* desc = nullptr;
  HRESULT hr = lib.GetTypeLibrary(&desc);
  // A call that succeeds but still leaves desc null also counts as having no type library.
  if (Failed(hr) || !desc)
    return Fail(path + " has no type library (DllGetTypeLibrary: " + HresultText(hr) + ").");
  std::cout << FormatIdl(*desc);
  return 0;
}

int Run(const std::string& progId, const char* scriptPath) {
  std::ifstream file;
  // The script file is opened before the object is created, so an unreadable path fails without
  // loading any server.
  if (scriptPath) {
    file.open(scriptPath);
    if (!file) return Fail(std::string("cannot open the script ") + scriptPath + ".");
  }
  {
    // The block releases the object before CoFreeUnusedLibraries, so a server with no live objects
    // can be unloaded.
    ComPtr<IDispatch> object;
    HRESULT hr = CreateInstanceByName(progId, IID_IDispatch, object.OutVoid());
    if (Failed(hr)) {
      // Any error description left by the failed creation is appended after the HRESULT.
      std::optional<std::string> why = TakeErrorDescription();
      return Fail("cannot create " + progId + ": " + HresultText(hr) + (why ? ": " + *why : "") +
                  ".");
    }
    comhost::RunScript(object.Get(), scriptPath ? static_cast<std::istream&>(file) : std::cin,
                       std::cout);
  }
  CoFreeUnusedLibraries();
  // RunScript's count of failed lines is not used, so once the object exists the exit status is 0.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ts::cli::QuietToolkitWarnings();
  ts::cli::UseLocaleLanguage(kProgram);
  const std::string usage = ts::cli::Translate(kProgram, kUsage);  // translations/*.ts
  const std::vector<std::string> args(argv + 1, argv + argc);
  // A bare help word is answered here, before HandleHelpAndVersion, with the translated usage.
  if (!args.empty() && args[0] == "help") {
    std::cout << usage;
    return ts::cli::kExitOk;
  }
  if (const std::optional<int> done = ts::cli::HandleHelpAndVersion(kProgram, usage, args)) {
    return *done;
  }
  try {
    // --system is passed in the third list so that a.Has can report it below.
    const ts::cli::Args a(args, {}, {"--system"});
    const std::vector<std::string>& p = a.Positional();
    if (p.empty()) throw ts::cli::UsageError("a command is needed.");
    const std::string& command = p[0];
    if (command == "register" || command == "unregister") {
      // Requires exactly two positionals: the command and one library.
      a.ExpectPositional(2, 2, "one library after the command");
      // The registry is switched to the system-wide one before Register runs, so the server's
      // registration writes go there.
      if (a.Has("--system")) RegisterIntoSystemRegistry(true);
      return Register(p[1], command == "register");
    }
    // Only commands other than register and unregister reach this point, and for them --system is
    // a usage error.
    if (a.Has("--system")) {
      throw ts::cli::UsageError("--system goes only with register and unregister.");
    }
    if (command == "idl") {
      a.ExpectPositional(2, 2, "one library after idl");
      return Idl(p[1]);
    }
    if (command == "run") {
      // Takes two or three positionals. The optional third is the script path; without it the
      // script is read from standard input.
      a.ExpectPositional(2, 3, "a ProgID and at most one script after run");
      return Run(p[1], p.size() == 3 ? p[2].c_str() : nullptr);
    }
    throw ts::cli::UsageError("unknown command " + command + ".");
  } catch (const ts::cli::UsageError& e) {
    return ts::cli::UsageFailure(kProgram, ts::cli::Message(e.what()), usage);
  }
}
