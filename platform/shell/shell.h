// Kernel and shell services the updater needs, on POSIX and /proc: a named mutex held for the
// life of the process, opening files the way a desktop shell does, process snapshots and
// termination by executable name, the temporary folder, the program folder, the system's
// default language, and registry reads (which always fail: there is no registry here).
// Every function is safe from any thread unless its comment says otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace ts::shell {

// A process-wide named lock: a lock file "<runtime folder>/<name>.lock" locked with flock.
// The lock belongs to the open file, so it ends when this object is destroyed or the process
// ends for any reason (a crashed process never blocks the next one).
class NamedMutex {
 public:
  enum class State { Created, AlreadyExists, Failed };

  // Creates or opens the lock file and tries to take the lock without waiting. `name` may only
  // hold letters, digits, '.', '_' and '-'; any other name gives State::Failed.
  explicit NamedMutex(std::string_view name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // Created: this object holds the lock. AlreadyExists: another holder has it (nothing is
  // held). Failed: the lock file could not be made; Error() says why.
  State state() const { return state_; }
  const std::string& Error() const { return error_; }
  // The path of the lock file (also when the lock was not taken).
  const std::string& Path() const { return path_; }

 private:
  State state_ = State::Failed;
  int fd_ = -1;
  std::string path_;
  std::string error_;
};

// The user's runtime folder with a trailing '/': $XDG_RUNTIME_DIR when it names a folder,
// else /tmp/ts-<uid>/ (created with mode 0700 and refused when another user owns it).
// Returns an empty text when no usable folder exists.
std::string RuntimeFolder();

// Opens `path` as the shell's verb `verb` does. "open" on an executable regular file starts
// it detached (its own session, no arguments, the caller's working folder); anything else is
// handed to xdg-open. Returns true when the program was started (for xdg-open: when xdg-open
// itself started). Never waits for the started program.
bool ShellOpen(const std::string& path, std::string_view verb = "open");

// Starts `program` detached with one argument `arg` (used for opening an address in a
// browser). Returns true when exec succeeded.
bool StartDetached(const std::string& program, const std::vector<std::string>& args);

// The program folder: the folder of the running executable, with a trailing '/'.
std::string ProgramFolder();

// The temporary folder with a trailing '/': $TMPDIR when set, else /tmp. Returns an empty text
// when that path is not an existing folder (callers then use their own fallback).
std::string TempFolder();

// One process of a snapshot. `exeName` is the file name of its executable (from /proc/<pid>/exe),
// `exePath` the full path, `argv0Name` the file name of its first argument (scripts run by an
// interpreter are found by this one).
struct ProcessEntry {
  pid_t pid = 0;
  std::string exeName;
  std::string exePath;
  std::string argv0Name;
};

// Every process that /proc lists and that can be inspected. Processes that vanish during the
// walk are left out.
std::vector<ProcessEntry> SnapshotProcesses();

// Terminates (SIGKILL) every process other than the caller whose executable file name, full
// executable path or first-argument file name equals `name` ignoring ASCII letter case.
// Failures are ignored. Returns the number of processes signalled.
int TerminateProcessesByName(std::string_view name);

// The system's default language as a Windows-style language identifier: primary language in
// the low 10 bits, sublanguage above them. Read from LC_ALL, LC_MESSAGES or LANG (the first
// one that is set and not empty); "C", "POSIX" or nothing set give English (United States),
// 0x0409; an unknown language code gives primary 0 (neutral).
uint16_t SystemDefaultLanguageId();

// The same mapping for one locale text such as "zh_CN.UTF-8" or "pt_BR".
uint16_t LanguageIdFromLocale(std::string_view locale);

// Registry reads. There is no registry on this system: every read returns nothing, so callers
// take the path they take when a key or value cannot be read.
std::optional<std::string> RegistryReadString(std::string_view root, std::string_view key,
                                              std::string_view value);
std::optional<uint32_t> RegistryReadDword(std::string_view root, std::string_view key,
                                          std::string_view value);

// The last address to which the local host name resolves, as text ("" when it does not
// resolve).
std::string LastAddressOfLocalHost();

}  // namespace ts::shell
