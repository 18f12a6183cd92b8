// Serial ports on POSIX terminals: termios for the line, poll for read and write timeouts,
// flock plus TIOCEXCL plus the UUCP lock file for exclusive use.
#include "platform/serial/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <grp.h>
#include <signal.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <thread>

#include "common/settings_file.h"

namespace ts::serial {
namespace {

struct BaudEntry {
  uint32_t baud;
  speed_t code;
};
constexpr BaudEntry kBauds[] = {
    {110, B110},     {300, B300},     {600, B600},       {1200, B1200},
    {2400, B2400},   {4800, B4800},   {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

bool BaudToCode(uint32_t baud, speed_t& code) {
  for (const auto& b : kBauds) {
    if (b.baud == baud) {
      code = b.code;
      return true;
    }
  }
  return false;
}

uint32_t CodeToBaud(speed_t code) {
  for (const auto& b : kBauds) {
    if (b.code == code) return b.baud;
  }
  return 0;
}

int FileTypeOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return kFileTypeUnknown;
  if (S_ISCHR(st.st_mode)) return kFileTypeChar;
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode)) return kFileTypeDisk;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return kFileTypePipe;
  return kFileTypeUnknown;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ParseUnsigned(std::string_view text, uint32_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Applies one "key=value" pair; false when the key or value is not usable.
bool ApplyPair(std::string_view key, std::string_view value, LineSettings& s) {
  const std::string k = Lower(key);
  uint32_t n = 0;
  if (k == "baud") {
    speed_t code;
    if (!ParseUnsigned(value, n) || !BaudToCode(n, code)) return false;
    s.baud = n;
    return true;
  }
  if (k == "parity") {
    const std::string v = Lower(value);
    if (v != "n" && v != "e" && v != "o") return false;
    s.parity = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
    return true;
  }
  if (k == "data") {
    if (!ParseUnsigned(value, n) || n < 5 || n > 8) return false;
    s.data_bits = static_cast<int>(n);
    return true;
  }
  if (k == "stop") {
    if (!ParseUnsigned(value, n) || (n != 1 && n != 2)) return false;
    s.stop_bits = static_cast<int>(n);
    return true;
  }
  if (k == "octs" || k == "xon") {
    const std::string v = Lower(value);
    if (v != "on" && v != "off") return false;
    (k == "octs" ? s.rts_cts : s.xon_xoff) = v == "on";
    return true;
  }
  return false;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, at least 0.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

int ClampMs(uint64_t ms) { return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms); }

// ---- UUCP lock files ---------------------------------------------------------------------
// "LCK..<base name of the device>" in the lock folder, holding the owner's process number as
// ten characters and a line feed. A lock file whose process no longer runs is stale.

std::string LockFileFor(const std::string& device_path) {
  char* real = realpath(device_path.c_str(), nullptr);
  std::string resolved = real ? real : device_path;
  std::free(real);
  const size_t slash = resolved.rfind('/');
  return std::string(kLockFolder) + "/LCK.." + resolved.substr(slash + 1);
}

// The process number in a lock file; 0 when it cannot be read.
pid_t LockOwner(const std::string& lock) {
  const int fd = open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  char text[32] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  long pid = 0;
  const auto [end, ec] = std::from_chars(p, text + n, pid);
  if (ec != std::errc() || end == p || pid <= 0 || pid > 0x7FFFFFFF) return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Takes the UUCP lock of `device_path`. Returns the lock file's path when this process holds
// it now, "" when the lock folder cannot take lock files (the port is then used without one),
// and sets `busy` when another running process holds it.
std::string TakeUucpLock(const std::string& device_path, bool& busy) {
  busy = false;
  const std::string lock = LockFileFor(device_path);
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
  // Written in full under a temporary name, then linked into place: the link fails when
  // the lock exists, so no reader ever sees a half-written lock file.
  std::string tmp = std::string(kLockFolder) + "/LTMP.XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return "";
  const bool written = fchmod(fd, 0644) == 0 && write(fd, text, std::strlen(text)) ==
                                                    static_cast<ssize_t>(std::strlen(text));
  close(fd);
  std::string held;
  for (int attempt = 0; written && attempt < 2; ++attempt) {
    if (link(tmp.c_str(), lock.c_str()) == 0) {
      held = lock;
      break;
    }
    if (errno != EEXIST) break;
    const pid_t owner = LockOwner(lock);
    // Held by another open port of this process: the file lock decides, and the lock
    // file stays with the port that made it.
    if (owner == getpid()) break;
    if (owner == 0 || ProcessRuns(owner)) {
      busy = true;
      break;
    }
    unlink(lock.c_str());  // stale: its process is gone
  }
  unlink(tmp.c_str());
  return held;
}

void ReleaseUucpLock(const std::string& lock) {
  if (!lock.empty() && LockOwner(lock) == getpid()) unlink(lock.c_str());
}

class PosixPort final : public SerialPort {
 public:
  PosixPort(int fd, std::string lock_file, const termios& before)
      : fd_(fd), lock_file_(std::move(lock_file)), before_(before) {}
  ~PosixPort() override {
    tcsetattr(fd_, TCSANOW, &before_);  // the line as it was before the port was opened
    ioctl(fd_, TIOCNXCL);               // the exclusive mode outlives the descriptor otherwise
    flock(fd_, LOCK_UN);
    close(fd_);
    ReleaseUucpLock(lock_file_);
  }
  PosixPort(const PosixPort&) = delete;
  PosixPort& operator=(const PosixPort&) = delete;

  int Handle() const override { return fd_; }
  int GetFileType() const override { return FileTypeOf(fd_); }
  bool SetupQueues(uint32_t, uint32_t) override { return true; }

  bool GetTimeouts(Timeouts& out) override {
    out = timeouts_;
    return true;
  }
  bool SetTimeouts(const Timeouts& t) override {
    timeouts_ = t;
    return true;
  }

  bool GetLineSettings(LineSettings& out) override {
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return false;
    out.baud = CodeToBaud(cfgetospeed(&tio));
    out.parity = !(tio.c_cflag & PARENB) ? 'N' : (tio.c_cflag & PARODD) ? 'O' : 'E';
    switch (tio.c_cflag & CSIZE) {
      case CS5:
        out.data_bits = 5;
        break;
      case CS6:
        out.data_bits = 6;
        break;
      case CS7:
        out.data_bits = 7;
        break;
      default:
        out.data_bits = 8;
        break;
    }
    out.stop_bits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    out.rts_cts = (tio.c_cflag & CRTSCTS) != 0;
    out.xon_xoff = (tio.c_iflag & IXON) != 0;
    return true;
  }

  bool SetLineSettings(const LineSettings& s) override {
    termios tio{};
    speed_t code;
    if (!BaudToCode(s.baud, code) || tcgetattr(fd_, &tio) != 0) return false;
    cfsetispeed(&tio, code);
    cfsetospeed(&tio, code);
    tio.c_cflag &= ~(PARENB | PARODD | CSIZE | CSTOPB);
    if (s.parity != 'N') tio.c_cflag |= PARENB | (s.parity == 'O' ? PARODD : 0);
    const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag |= sizes[(s.data_bits < 5 || s.data_bits > 8) ? 3 : s.data_bits - 5];
    if (s.stop_bits == 2) tio.c_cflag |= CSTOPB;
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    if (s.rts_cts) tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    if (s.xon_xoff) tio.c_iflag |= IXON | IXOFF;
    return tcsetattr(fd_, TCSANOW, &tio) == 0;
  }

  bool Read(uint8_t* buffer, size_t count, size_t& got) override;
  bool Write(const uint8_t* bytes, size_t count, size_t& written) override;
  bool Drain() override;

 private:
  // Milliseconds a read of `count` bytes may wait: -1 without limit, 0 not at all.
  int ReadBudgetMs(size_t count) const {
    const Timeouts& t = timeouts_;
    if (t.read_interval == kReadIntervalReturnAtOnce && t.read_total_multiplier == 0 &&
        t.read_total_constant == 0) {
      return 0;
    }
    const uint64_t total = uint64_t{t.read_total_multiplier} * count + t.read_total_constant;
    if (total == 0) return -1;
    return ClampMs(total);
  }
  // Milliseconds a write of `count` bytes may wait: -1 without limit.
  int WriteBudgetMs(size_t count) const {
    const uint64_t total =
        uint64_t{timeouts_.write_total_multiplier} * count + timeouts_.write_total_constant;
    return total == 0 ? -1 : ClampMs(total);
  }

  int fd_;
  std::string lock_file_;
  termios before_;
  Timeouts timeouts_{};
};

bool PosixPort::Read(uint8_t* buffer, size_t count, size_t& got) {
  got = 0;
  const int budget = ReadBudgetMs(count);
  const auto deadline = Clock::now() + std::chrono::milliseconds(budget < 0 ? 0 : budget);
  while (got < count) {
    const int wait = budget > 0 ? MsLeft(deadline) : budget;
    pollfd p{fd_, POLLIN, 0};
    const int r = poll(&p, 1, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;  // timed out with what has arrived
    const ssize_t n = read(fd_, buffer + got, count - got);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    if (n == 0) return false;  // hung up
    got += static_cast<size_t>(n);
  }
  return true;
}

bool PosixPort::Write(const uint8_t* bytes, size_t count, size_t& written) {
  written = 0;
  const int budget = WriteBudgetMs(count);
  const auto deadline = Clock::now() + std::chrono::milliseconds(budget < 0 ? 0 : budget);
  while (written < count) {
    const ssize_t n = write(fd_, bytes + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // The driver takes no more (output held by flow control or a full queue).
        const int wait = budget < 0 ? -1 : MsLeft(deadline);
        if (wait == 0) return false;
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, wait) < 0 && errno != EINTR) return false;
        continue;
      }
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

bool PosixPort::Drain() {
  if (timeouts_.write_total_constant == 0) return tcdrain(fd_) == 0;
  // tcdrain cannot be bounded: watch the output queue empty, then let the last character
  // leave the line.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeouts_.write_total_constant);
  for (;;) {
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0) return false;
    if (queued == 0) return tcdrain(fd_) == 0;
    if (MsLeft(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Closes `fd`, drops `lock_file` and returns -1 with errno `e`.
int FailOpen(int fd, const std::string& lock_file, int e) {
  close(fd);
  ReleaseUucpLock(lock_file);
  errno = e;
  return -1;
}

// True when `fd` is the controlling terminal of this process's session (the user's own
// terminal, through /dev/tty or its own name).
bool IsOwnTerminal(int fd) {
  const pid_t session = tcgetsid(fd);
  return session != -1 && session == getsid(0);
}

// Opens, locks and makes the line raw; returns the descriptor (with `lock_file` set to the
// UUCP lock it holds, if any, and `before` to the line's settings before) or -1 with errno
// set. The process's own terminal is refused as in use (EBUSY).
int OpenExclusive(const std::string& path, std::string& lock_file, termios& before) {
  // Non-blocking so that a port waiting for carrier (or a FIFO) cannot hang the open.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return FailOpen(fd, "", ENOTTY);  // not a serial line
  if (IsOwnTerminal(fd)) return FailOpen(fd, "", EBUSY);
  before = tio;
  bool busy = false;
  lock_file = TakeUucpLock(path, busy);
  if (busy) return FailOpen(fd, "", EBUSY);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    return FailOpen(fd, lock_file, errno == EWOULDBLOCK ? EBUSY : errno);
  ioctl(fd, TIOCEXCL);
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &tio);
  tcflush(fd, TCIOFLUSH);
  return fd;
}

class PosixEnv final : public SerialEnv {
 public:
  std::unique_ptr<SerialPort> Open(const std::string& path, int* error) override {
    std::string lock_file;
    termios before{};
    const int fd = path.empty() ? (errno = ENOENT, -1) : OpenExclusive(path, lock_file, before);
    if (fd < 0) {
      if (error) *error = errno;
      return nullptr;
    }
    if (error) *error = 0;
    return std::make_unique<PosixPort>(fd, std::move(lock_file), before);
  }
};

// "COMn" with n a decimal number without sign: sets `n`. False for other names.
bool ParseComName(std::string_view name, uint32_t& n) {
  return name.size() > 3 && name.substr(0, 3) == "COM" && ParseUnsigned(name.substr(3), n);
}

std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

constexpr const char* kSystemPortMap = "/etc/tessaro/ports.conf";
constexpr const char* kUserPortMap = "tessaro/ports.conf";
constexpr size_t kMaxPortMapBytes = 64 * 1024;

}  // namespace

bool ApplyModeString(std::string_view mode, LineSettings& settings) {
  LineSettings s = settings;
  // As the platform's mode parser does: flow control only where the string asks for it.
  s.rts_cts = false;
  s.xon_xoff = false;
  size_t i = 0;
  while (i < mode.size()) {
    while (i < mode.size() && (mode[i] == ' ' || mode[i] == '\t')) ++i;
    if (i == mode.size()) break;
    size_t end = mode.find_first_of(" \t", i);
    if (end == std::string_view::npos) end = mode.size();
    const std::string_view pair = mode.substr(i, end - i);
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos || !ApplyPair(pair.substr(0, eq), pair.substr(eq + 1), s))
      return false;
    i = end;
  }
  settings = s;
  return true;
}

SerialEnv& DefaultSerialEnv() {
  static PosixEnv* env = new PosixEnv;  // never destroyed: ports may close during exit
  return *env;
}

std::string ResolvePortName(std::string_view name, std::string_view env_prefix) {
  if (!name.starts_with("COM")) return name.starts_with("/") ? std::string(name) : "";
  uint32_t n = 0;
  if (!ParseComName(name, n) || n == 0) return "";
  const std::string var = std::string(env_prefix) + "COM" + std::to_string(n);
  if (const char* v = std::getenv(var.c_str()); v && *v) return v;
  for (const std::string& file : PortMapFiles()) {
    if (std::string path = PortMapEntry(file, n); !path.empty()) return path;
  }
  return "/dev/ttyS" + std::to_string(n - 1);
}

std::vector<std::string> PortMapFiles() {
  std::vector<std::string> files;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') {
    files.push_back(std::string(x) + "/" + kUserPortMap);
  } else if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    files.push_back(std::string(h) + "/.config/" + kUserPortMap);
  }
  files.push_back(kSystemPortMap);
  return files;
}

std::string PortMapEntry(const std::string& path, uint32_t n) {
  // A FIFO, a device or an overlong file in the map's place is passed over at once.
  std::string text;
  try {
    text = ReadSettingsFile(path, "the port map", kMaxPortMapBytes).value_or("");
  } catch (const SettingsFileError&) {
    return "";
  }
  std::string found;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    uint32_t entry = 0;
    const std::string value = Trim(std::string_view(line).substr(eq + 1));
    if (ParseComName(Trim(std::string_view(line).substr(0, eq)), entry) && entry == n &&
        value.starts_with("/")) {
      found = value;  // the last entry for a port wins
    }
  }
  return found;
}

std::string OpenFailureText(const std::string& path, int error) {
  if (path.empty()) return "the port names no device";
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return "there is no serial port " + path;
    case EBUSY: {
      const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      const bool own = fd >= 0 && IsOwnTerminal(fd);
      if (fd >= 0) close(fd);
      if (own) return path + " is this program's own terminal, not the device's serial port";
      return "the serial port " + path + " is in use by another program";
    }
    case ENOTTY:
      return path + " is not a serial port";
    case EACCES:
    case EPERM: {
      std::string owner = "dialout";  // Debian's group of serial ports
      struct stat st {};
      if (stat(path.c_str(), &st) == 0) {
        if (const struct group* g = getgrgid(st.st_gid); g && g->gr_gid != 0) owner = g->gr_name;
      }
      return "no permission to open the serial port " + path +
             ": the user must be a member "
             "of the group " +
             owner + " (for example `sudo adduser $USER " + owner + "`, then log in again)";
    }
    default:
      return "cannot open the serial port " + path + ": " + std::strerror(error);
  }
}

}  // namespace ts::serial
