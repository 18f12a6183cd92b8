// Kernel and shell services on POSIX and /proc. See shell.h.
#include "platform/shell/shell.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netdb.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <arpa/inet.h>

namespace ts::shell {
namespace {

// True only for an existing folder. stat follows symbolic links, so a link to a folder also
// counts.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Allows only letters, digits, '.', '_' and '-', up to 200 characters, and neither "." nor "..". A
// name can therefore hold no '/', and the lock path built from it stays inside the runtime folder;
// "../x" and "a/b" fail on the '/'.
bool ValidMutexName(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) {
                       return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ||
                              c == '-';
                     }) &&
         name != "." && name != "..";
}

// Compares byte by byte after std::toupper, so only ASCII letters fold; texts of different lengths
// never match.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Gives the text after the last '/', or the whole path when it has none; a path ending in '/'
// gives an empty name.
std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Forks a grandchild in its own session that execs argv; reports the exec result back
// through a close-on-exec pipe so the caller learns whether the program started.
bool SpawnDetached(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipefd[2];
  // Both ends are close-on-exec. A successful exec therefore closes the grandchild's copy of the
  // write end, and that is what lets the parent read end-of-file.
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    return false;
  }
  // The intermediate child starts a new session, forks the program and exits at once, so the
  // program is never a child the caller must reap.
  if (child == 0) {
    ::close(pipefd[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      // The errno goes back through the pipe; any bytes there make the parent report failure.
      int err = errno;
      (void)!::write(pipefd[1], &err, sizeof err);
      ::_exit(1);
    }
    if (grandchild == 0) {
      ::execvp(argv[0], argv.data());
      int err = errno;
      (void)!::write(pipefd[1], &err, sizeof err);
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(pipefd[1]);
  // The parent's write end was closed just above. Without that, the read below would never see
  // end-of-file. Waiting reaps the intermediate child and is retried when a signal interrupts it.
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  // Blocks until the grandchild writes an errno (n > 0, fork or exec failed) or every write end
  // has closed (n == 0). A read error (n < 0) also counts as failure.
  while ((n = ::read(pipefd[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(pipefd[0]);
  return n == 0;  // the pipe closed on a successful exec
}

std::string ReadLink(const std::string& path) {
  char buf[4096];
  // readlink writes no terminator, so n is the length. On failure (n < 0, for instance a process
  // that has gone) the result is an empty text.
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string Argv0Name(pid_t pid) {
  // The arguments in cmdline are separated by NUL bytes, so reading to the first NUL gives
  // argv[0]; a file that cannot be opened gives an empty name.
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string arg0;
  std::getline(in, arg0, '\0');
  return BaseName(arg0);
}

}  // namespace

NamedMutex::NamedMutex(std::string_view name) {
  if (!ValidMutexName(name)) {
    error_ = "invalid mutex name";
    return;
  }
  const std::string folder = RuntimeFolder();
  if (folder.empty()) {
    error_ = "no runtime folder";
    return;
  }
  path_ = folder + std::string(name) + ".lock";
  // O_NOFOLLOW refuses a symbolic link at the lock path, and mode 0600 keeps the file to its
  // owner. The file is never removed; only the flock on it marks the holder.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting. flock belongs to
  // the open file, so a second NamedMutex in the same process also sees the lock as held.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Created;
    return;
  }
  // Whether the lock is held elsewhere or locking failed, the descriptor is closed below so this
  // object holds nothing, while path_ is kept.
  if (errno == EWOULDBLOCK) {
    state_ = State::AlreadyExists;
  } else {
    error_ = std::strerror(errno);
  }
  ::close(fd_);
  fd_ = -1;
}

NamedMutex::~NamedMutex() {
  if (fd_ >= 0) ::close(fd_);
}

std::string RuntimeFolder() {
  // XDG_RUNTIME_DIR is used as given, with a trailing '/' added, whenever it names an existing
  // folder.
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && IsFolder(xdg)) {
    return WithSlash(xdg);
  }
  const std::string folder = "/tmp/ts-" + std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  // mkdir's result is ignored because the folder may already exist. lstat then checks what is
  // really there, refusing a symbolic link, a non-folder or a folder owned by another user.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    return {};
  }
  return folder + "/";
}

bool ShellOpen(const std::string& path, std::string_view verb) {
  if (path.empty()) return false;
  struct stat st {};
  const bool executable =
      ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
  // Any other verb, or a path that is not an executable regular file, goes to xdg-open.
  if (verb == "open" && executable) {
    // An absolute or ./-prefixed path so execvp never searches PATH for it.
    const std::string target = path.find('/') == std::string::npos ? "./" + path : path;
    return SpawnDetached({target});
  }
  return SpawnDetached({"xdg-open", path});
}

bool StartDetached(const std::string& program, const std::vector<std::string>& args) {
  // program becomes argv[0], so execvp searches PATH for it when it holds no '/'.
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  return SpawnDetached(all);
}

std::string ProgramFolder() {
  // /proc/self/exe links to the running executable; when it cannot be read the result is "./".
  const std::string exe = ReadLink("/proc/self/exe");
  const auto slash = exe.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty $TMPDIR counts as unset.
  const std::string folder = tmp && *tmp ? std::string(tmp) : std::string("/tmp");
  return IsFolder(folder) ? WithSlash(folder) : std::string();
}

std::vector<ProcessEntry> SnapshotProcesses() {
  std::vector<ProcessEntry> list;
  DIR* dir = ::opendir("/proc");
  if (!dir) return list;
  while (const dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Only all-digit entry names are processes. The end-pointer check skips "self", "sys" and
    // every other name with a non-digit.
    if (pid <= 0 || *end != '\0') continue;
    ProcessEntry p;
    p.pid = static_cast<pid_t>(pid);
    p.exePath = ReadLink("/proc/" + std::string(e->d_name) + "/exe");
    constexpr std::string_view deleted = " (deleted)";
    // The kernel appends " (deleted)" to the link of an executable whose file was removed.
    // Stripping it keeps name matching working for programs still running from such a file.
    if (p.exePath.ends_with(deleted)) p.exePath.resize(p.exePath.size() - deleted.size());
    p.exeName = BaseName(p.exePath);
    p.argv0Name = Argv0Name(p.pid);
    // Entries with neither an executable path nor a first argument are left out, for instance
    // kernel threads or processes that vanished during the walk.
    if (p.exePath.empty() && p.argv0Name.empty()) continue;
    list.push_back(std::move(p));
  }
  ::closedir(dir);
  return list;
}

int TerminateProcessesByName(std::string_view name) {
  if (name.empty()) return 0;
  int count = 0;
  const pid_t self = ::getpid();
  for (const auto& p : SnapshotProcesses()) {
    // The caller is never signalled, even when its own name matches.
    if (p.pid == self) continue;
    const bool match = (!p.exeName.empty() && EqualsNoCase(p.exeName, name)) ||
                       (!p.exePath.empty() && EqualsNoCase(p.exePath, name)) ||
                       (!p.argv0Name.empty() && EqualsNoCase(p.argv0Name, name));
    // Only signals the kernel accepted are counted, so a process that refuses the kill (another
    // user's, for example) is skipped silently.
    if (match && ::kill(p.pid, SIGKILL) == 0) ++count;
  }
  return count;
}

uint16_t LanguageIdFromLocale(std::string_view locale) {
  // The codeset after '.' and the modifier after '@' are dropped first: "de_DE@euro" becomes
  // "de_DE" and "C.UTF-8" becomes "C".
  const auto cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  if (locale.empty() || locale == "C" || locale == "POSIX") return 0x0409;
  const auto underscore = locale.find('_');
  // The language is folded to lower case and the country to upper case, so "ZH_cn" reads as
  // "zh_CN"; with no '_' the country is empty.
  std::string lang(locale.substr(0, underscore));
  std::string country(underscore == std::string_view::npos ? std::string_view()
                                                           : locale.substr(underscore + 1));
  for (auto& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Primary {
    const char* code;
    uint16_t id;
  };
  static constexpr Primary kPrimary[] = {
      {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
      {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
      {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
      {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
      {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E},
      {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25},
      {"lv", 0x26}, {"lt", 0x27}, {"vi", 0x2A}, {"eu", 0x2D}, {"af", 0x36}, {"ms", 0x3E}};
  uint16_t primary = 0;
  // Codes are unique except nb and no, which share one id, so the scan's last match is also its
  // only match.
  for (const auto& p : kPrimary) {
    if (lang == p.code) primary = p.id;
  }
  uint16_t sub = 1;  // the default sublanguage
  // Chinese picks its sublanguage by country, with 2 as the default: zh_HK gives 0x04 | 3 << 10 =
  // 0x0C04 and a bare "zh" gives 0x0804. Portuguese is 1 only for BR, so pt_PT gives 0x0816. en_GB
  // gives 0x0809.
  if (primary == 0x04) {
    sub = country == "TW" ? 1 : country == "HK" ? 3 : country == "SG" ? 4 : country == "MO" ? 5 : 2;
  } else if (primary == 0x16) {
    sub = country == "BR" ? 1 : 2;
  } else if (primary == 0x09 && country == "GB") {
    sub = 2;
  }
  // An unknown language code gives 0 in full, with no sublanguage bits, as "xx_YY" does.
  if (primary == 0) sub = 0;
  return static_cast<uint16_t>(primary | (sub << 10));
}

uint16_t SystemDefaultLanguageId() {
  // The first variable that is set and not empty decides, even when its locale maps to 0.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) return LanguageIdFromLocale(value);
  }
  return 0x0409;
}

std::optional<std::string> RegistryReadString(std::string_view, std::string_view,
                                              std::string_view) {
  return std::nullopt;
}

std::optional<uint32_t> RegistryReadDword(std::string_view, std::string_view, std::string_view) {
  return std::nullopt;
}

std::string LastAddressOfLocalHost() {
  char host[256] = {};
  // The buffer is zero-filled and one byte longer than the length passed, so the name stays
  // terminated even if gethostname truncates it.
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  addrinfo hints{};
  // Only IPv4 addresses are asked for, so each ai_addr can be read as a sockaddr_in.
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &result) != 0 || !result) return {};
  std::string last;
  for (addrinfo* a = result; a; a = a->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    // Each converted address overwrites the previous one, leaving the last in the resolver's
    // order.
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) last = text;
  }
  ::freeaddrinfo(result);
  return last;
}

}  // namespace ts::shell
