// Serial ports on POSIX terminals: termios for the line, poll for read timeouts, flock plus
// TIOCEXCL for exclusive use.
#include "platform/serial/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cctype>

namespace ts::serial {
namespace {

struct BaudEntry {
    uint32_t baud;
    speed_t code;
};
constexpr BaudEntry kBauds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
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
    return false;
}

class PosixPort final : public SerialPort {
public:
    explicit PosixPort(int fd) : fd_(fd) {}
    ~PosixPort() override {
        ioctl(fd_, TIOCNXCL);  // the exclusive mode outlives the descriptor otherwise
        flock(fd_, LOCK_UN);
        close(fd_);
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
            case CS5: out.data_bits = 5; break;
            case CS6: out.data_bits = 6; break;
            case CS7: out.data_bits = 7; break;
            default: out.data_bits = 8; break;
        }
        out.stop_bits = (tio.c_cflag & CSTOPB) ? 2 : 1;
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
        return tcsetattr(fd_, TCSANOW, &tio) == 0;
    }

    bool Read(uint8_t* buffer, size_t count, size_t& got) override;
    bool Write(const uint8_t* bytes, size_t count, size_t& written) override;
    bool Drain() override { return tcdrain(fd_) == 0; }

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
        return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
    }

    int fd_;
    Timeouts timeouts_{};
};

bool PosixPort::Read(uint8_t* buffer, size_t count, size_t& got) {
    using Clock = std::chrono::steady_clock;
    got = 0;
    const int budget = ReadBudgetMs(count);
    const auto deadline = Clock::now() + std::chrono::milliseconds(budget < 0 ? 0 : budget);
    while (got < count) {
        int wait = budget;
        if (budget > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - Clock::now());
            wait = left.count() < 0 ? 0 : static_cast<int>(left.count());
        }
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
    while (written < count) {
        const ssize_t n = write(fd_, bytes + written, count - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{fd_, POLLOUT, 0};
                if (poll(&p, 1, -1) < 0 && errno != EINTR) return false;
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Opens, locks and makes the line raw; returns the descriptor or -1 with errno set.
int OpenExclusive(const std::string& path) {
    // Non-blocking so that a port waiting for carrier (or a FIFO) cannot hang the open.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno == EWOULDBLOCK ? EBUSY : errno;
        close(fd);
        errno = e;
        return -1;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        ioctl(fd, TIOCEXCL);
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &tio);
        tcflush(fd, TCIOFLUSH);
    }
    return fd;
}

class PosixEnv final : public SerialEnv {
public:
    std::unique_ptr<SerialPort> Open(const std::string& path, int* error) override {
        const int fd = path.empty() ? (errno = ENOENT, -1) : OpenExclusive(path);
        if (fd < 0) {
            if (error) *error = errno;
            return nullptr;
        }
        if (error) *error = 0;
        return std::make_unique<PosixPort>(fd);
    }
};

}  // namespace

bool ApplyModeString(std::string_view mode, LineSettings& settings) {
    LineSettings s = settings;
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
    if (name.size() < 4 || name.substr(0, 3) != "COM") return std::string(name);
    uint32_t n = 0;
    if (!ParseUnsigned(name.substr(3), n)) return std::string(name);
    if (n == 0) return "";
    const std::string var = std::string(env_prefix) + "COM" + std::to_string(n);
    if (const char* v = std::getenv(var.c_str()); v && *v) return v;
    return "/dev/ttyS" + std::to_string(n - 1);
}

}  // namespace ts::serial
