// kadenz: reads the match identifier or computes a payment password through the Kadenz
// control, created by ProgID from the COM registry, exactly as a host application does.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/cli.h"
#include "platform/com/com.h"
#include "tools/kadenz/device_failure.h"
#include "tools/kadenz/kadenz_client.h"
#include "tools/translation/cli_translation.h"

namespace {

// The program name under which translations, help, version and usage failures are looked up.
constexpr const char* kProgram = "kadenz";
// The COM port numbers --port accepts (COM1 to COM255).
constexpr long long kFirstPort = 1;
constexpr long long kLastPort = 255;

// main translates this text before it is ever printed.
const char* kUsage =
    "usage: kadenz [--port N] match\n"
    "       kadenz [--port N] calc ACCOUNT SERVICE DATE CHECKNO BALANCE\n"
    "       kadenz register|unregister [LIBRARY]\n"
    "       kadenz --help | --version\n"
    "Creates KADENZ.KadenzCtrl.1 from the COM registry ($COM_REGISTRY_FILE or the user's\n"
    "registry, then the system's), calls SetParam with N (1 to 255, when given), then\n"
    "ReadMatchID or ZFMM2_CalcZFMM, and prints RetString. Exit 0 on result 0; otherwise the\n"
    "result code goes to stderr and the exit status is 1; when the port cannot be opened\n"
    "(142) or the device does not answer (131) a second line says why and what to check.\n"
    "Exit 1 also when the control cannot be created, 2 for a wrong command line.\n"
    "Port COMn is the path in $KADENZ_COMn, else the entry for COMn in\n"
    "$XDG_CONFIG_HOME/tessaro/ports.conf, else in /etc/tessaro/ports.conf, else /dev/ttyS(n-1).\n"
    "register/unregister call the library's self-registration (default: libKadenz.so in\n"
    "the lib folder beside this program's folder).\n";

// A failure that is not the command line's: the library or the control cannot be used.
int Fail(const std::string& sentence) {
  // The sentence may come back translated from ts::cli::Message; the status 1 is what the usage
  // text promises for a control that cannot be used.
  std::fprintf(stderr, "kadenz: %s\n", ts::cli::Message(sentence).c_str());
  return 1;
}

// Resolves the running binary through /proc/self/exe; /opt/x/bin/kadenz, for example, gives
// /opt/x/lib/libKadenz.so.
std::string DefaultLibrary() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path().parent_path() / "lib" / "libKadenz.so").string();
}

// The HRESULT name is printed on stdout whether the call succeeded or not; the exit status is 0
// only when it succeeded.
int Register(bool add, const std::string& path) {
  ts::com::ServerLibrary library;
  std::string error;
  if (!library.Open(path, &error)) return Fail("cannot load " + path + ": " + error);
  const ts::com::HRESULT hr = add ? library.RegisterServer() : library.UnregisterServer();
  std::printf("%s %s: %s\n", add ? "register" : "unregister", path.c_str(),
              ts::com::HresultName(hr).c_str());
  return ts::com::Succeeded(hr) ? 0 : 1;
}

// The steps run in a fixed order: create the control, call SetParam only when a port was given
// (its text already range-checked by main), then the command. Failures of any of these calls exit
// 1.
int Run(const std::string* port, const std::string& command, const std::vector<std::string>& args) {
  kadenz::KadenzClient control;
  std::string error;
  if (ts::com::Failed(control.Create(&error))) return Fail(error);
  ts::com::LONG result = 0;
  if (port) {
    if (ts::com::Failed(control.Call("SetParam", {*port}, &result)))
      return Fail("SetParam failed.");
  }
  // ReadMatchID is called with one empty-string argument; calc passes its five arguments in
  // command-line order.
  const ts::com::HRESULT hr = command == "match" ? control.Call("ReadMatchID", {""}, &result)
                                                 : control.Call("ZFMM2_CalcZFMM", args, &result);
  if (ts::com::Failed(hr)) return Fail(command + " failed: " + ts::com::HresultName(hr) + ".");
  std::string text;
  // RetString is printed even when the result is nonzero, and stdout is flushed so that it comes
  // out before the lines written to stderr.
  control.GetRetString(&text);
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  if (result == 0) return 0;
  // The result code stands alone on its own stderr line, before any reason.
  std::fprintf(stderr, "%d\n", static_cast<int>(result));
  const std::string reason =
      kadenz::LinkFailureReason(port ? std::optional(*port) : std::nullopt, result);
  if (!reason.empty()) {
    const std::string said = ts::cli::Message(reason);
    // When Message returns the reason unchanged it gets a full stop; any translated text gets the
    // ideographic full stop instead.
    std::fprintf(stderr, "kadenz: %s%s\n", said.c_str(), said == reason ? "." : "。");
  }
  return 1;
}

}  // namespace

// Help and version are handled before the command line is parsed, so they work even alongside
// arguments that would be rejected.
int main(int argc, char** argv) {
  ts::cli::QuietToolkitWarnings();
  ts::cli::UseLocaleLanguage(kProgram);
  const std::string usage = ts::cli::Translate(kProgram, kUsage);  // translations/*.ts
  const std::vector<std::string> all(argv + 1, argv + argc);
  if (const std::optional<int> done = ts::cli::HandleHelpAndVersion(kProgram, usage, all))
    return *done;
  try {
    // --port is declared as an option that takes a value.
    const ts::cli::Args a(all, {"--port"});
    std::vector<std::string> args = a.Positional();
    if (args.empty())
      throw ts::cli::UsageError("a command is needed: match, calc, register or unregister.");
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "register" || command == "unregister") {
      if (a.Has("--port")) throw ts::cli::UsageError("--port goes only with match and calc.");
      if (args.size() > 1) throw ts::cli::UsageError(command + " takes at most one library path.");
      return Register(command == "register", args.size() == 1 ? args[0] : DefaultLibrary());
    }
    // The control takes the port as text; the number is checked here, where it is read.
    std::optional<std::string> port;
    // Integer enforces the range 1 to 255, and the number is turned back into the text that
    // SetParam takes.
    if (a.Has("--port")) port = std::to_string(a.Integer("--port", kFirstPort, kLastPort, 0));
    // match takes no further arguments and calc exactly five; anything else falls through to a
    // usage error below.
    if (command == "match" && args.empty()) return Run(port ? &*port : nullptr, command, args);
    if (command == "calc" && args.size() == 5) return Run(port ? &*port : nullptr, command, args);
    if (command == "match" || command == "calc")
      throw ts::cli::UsageError("expected 'match' or 'calc ACCOUNT SERVICE DATE CHECKNO BALANCE'.");
    throw ts::cli::UsageError("unknown command " + command + ".");
  } catch (const ts::cli::UsageError& e) {
    // Every usage error ends here, with the exit status 2 the usage text promises; "kadenz calc a
    // b", for example, arrives here.
    return ts::cli::UsageFailure(kProgram, ts::cli::Message(e.what()), usage);
  }
}
