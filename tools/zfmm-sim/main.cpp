// zfmm-sim: answers as a payment-password device on a pseudo-terminal whose slave side is
// linked at a path of the user's choice, so the link can open it like a serial port.
//
// It parses each request frame as the device does (start byte, hexadecimal record, length,
// checksum, command), answers 0x31 with the match identifier and 0x38 with the first 10
// bytes of SHA-256 over the 48 request data bytes, and can inject every fault the link
// and protocol handle. Single-threaded; stops on SIGINT/SIGTERM and removes its link.
//
// The device side is written on its own, from the frame format (docs/device-frame.md), and
// shares no code with the host's device module: tests that talk to it check the module
// against an independent peer.
#include <fcntl.h>
#include <openssl/sha.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/cli.h"
#include "tools/translation/cli_translation.h"

namespace {

constexpr const char* kProgram = "zfmm-sim";

// ---- The frame format, as the device implements it ----------------------------------------

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kCmdMatchId = 0x31;
constexpr uint8_t kCmdPassword = 0x38;
constexpr size_t kPasswordRequestBytes = 48;
constexpr size_t kPasswordBytes = 10;
constexpr size_t kLongestRequest = 256;  // a request that runs longer is dropped
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The record's checksum: A += b, C += A (both modulo 65536) over every byte; C is sent.
uint16_t Checksum(std::span<const uint8_t> record) {
  unsigned a = 0, c = 0;
  for (uint8_t b : record) {
    a = (a + b) & 0xFFFF;
    c = (c + a) & 0xFFFF;
  }
  return static_cast<uint16_t>(c);
}

std::string ToHex(std::span<const uint8_t> bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 0x0F]);
  }
  return out;
}

// `hex` holds only upper-case hexadecimal digits, an even number of them.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// STX, the record (sequence, command, length, data, checksum) in hexadecimal, ETX.
std::vector<uint8_t> EncodeFrame(uint8_t sequence, uint8_t command,
                                 const std::vector<uint8_t>& data) {
  std::vector<uint8_t> record;
  record.reserve(data.size() + 6);
  for (uint8_t b : {sequence, command, static_cast<uint8_t>(data.size() >> 8),
                    static_cast<uint8_t>(data.size() & 0xFF)})
    record.push_back(b);
  for (uint8_t b : data) record.push_back(b);
  const uint16_t sum = Checksum(record);
  record.push_back(static_cast<uint8_t>(sum >> 8));
  record.push_back(static_cast<uint8_t>(sum & 0xFF));
  std::vector<uint8_t> frame(1, kStx);
  for (char c : ToHex(record)) frame.push_back(static_cast<uint8_t>(c));
  frame.push_back(kEtx);
  return frame;
}

const char* kUsage =
    "usage: zfmm-sim --link PATH [options]\n"
    "Makes a pseudo-terminal, links PATH to it and answers as the payment-password device.\n"
    "  --match HEX10      match identifier for command 0x31 (default A1B2C3D4E5)\n"
    "  --status CODE      answer every request with this status (decimal or 0xNN)\n"
    "  --resend N         answer the first N frames of each command with status 0x10\n"
    "  --silent           never answer\n"
    "  --noise N          send N noise bytes before the start byte of each reply\n"
    "  --bad-checksum     send replies whose checksum is wrong\n"
    "  --no-start         send replies without their start byte\n"
    "  --overlong         send 300 bytes without an end byte instead of a reply\n"
    "  --short            answer status 0 with fewer result bytes than the command needs\n"
    "  --declare N        declare N data bytes in the reply header whatever is sent\n"
    "  --script FILE      one fault per line for successive replies, as the options above\n"
    "                     without dashes (ok, status 7, resend, silent, noise 5, bad-checksum,\n"
    "                     no-start, overlong, short, declare 127); then the options apply\n"
    "  --log FILE         append one line per request received\n"
    "  -h, --help         print this text; --version prints the version\n"
    "Numbers are decimal; --status and script values also take 0xNN. Each option is given\n"
    "at most once.\n";

// What to do with one reply.
struct Fault {
  std::optional<int> status;  // answer this status instead of the real result
  bool silent = false;
  int noise = 0;
  bool bad_checksum = false;
  bool no_start = false;
  bool overlong = false;
  bool short_reply = false;
  std::optional<int> declare;
};

struct Options {
  std::string link;
  std::vector<uint8_t> match = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5};
  Fault fault;
  int resend = 0;
  std::string script_path;
  std::deque<Fault> script;
  std::string log;
};

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// A fault's number, decimal or hexadecimal after "0x", in [0, max].
bool ParseInt(const std::string& s, int max, int& out) {
  try {
    out = static_cast<int>(ts::cli::ParseIntegerOrHex(s, "", 0, max));
    return true;
  } catch (const ts::cli::UsageError&) {
    return false;
  }
}

bool ParseMatch(const std::string& hex, std::vector<uint8_t>& out) {
  if (hex.size() != 10 || hex.find_first_not_of("0123456789ABCDEF") != std::string::npos)
    return false;
  out = FromHex(hex);
  return true;
}

// Applies one fault word (with its value, if it takes one) to `f`. Returns false when the
// word is unknown or the value unusable; sets `used_value` when the value was consumed.
bool ApplyFault(const std::string& word, const std::string* value, Fault& f, bool& used_value) {
  used_value = false;
  int n = 0;
  auto number = [&](int max) {
    if (!value || !ParseInt(*value, max, n)) return false;
    used_value = true;
    return true;
  };
  if (word == "ok") return true;
  if (word == "silent") return f.silent = true;
  if (word == "bad-checksum") return f.bad_checksum = true;
  if (word == "no-start") return f.no_start = true;
  if (word == "overlong") return f.overlong = true;
  if (word == "short") return f.short_reply = true;
  if (word == "resend") return f.status = 0x10, true;
  if (word == "status") return number(255) && (f.status = n, true);
  if (word == "noise") return number(200) && (f.noise = n, true);
  if (word == "declare") return number(65535) && (f.declare = n, true);
  return false;
}

bool LoadScript(const std::string& path, std::deque<Fault>& script) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const size_t sp = line.find(' ');
    const std::string word = line.substr(0, sp);
    const std::string value = sp == std::string::npos ? "" : line.substr(sp + 1);
    Fault f;
    bool used = false;
    if (!ApplyFault(word, value.empty() ? nullptr : &value, f, used) || (!value.empty() && !used)) {
      std::fprintf(stderr, "zfmm-sim: %s\n",
                   ts::cli::Message(path + ": bad script line: " + line).c_str());
      return false;
    }
    script.push_back(f);
  }
  return true;
}

// The options; throws ts::cli::UsageError for a wrong command line.
Options ParseArgs(const std::vector<std::string>& args) {
  const ts::cli::Args a(
      args,
      {"--link", "--match", "--status", "--resend", "--noise", "--declare", "--script", "--log"},
      {"--silent", "--bad-checksum", "--no-start", "--overlong", "--short"});
  a.ExpectPositional(0, 0, "only options");
  Options o;
  o.link = a.Require("--link");
  if (o.link.empty()) throw ts::cli::UsageError("--link needs a path.");
  o.log = a.Get("--log");
  o.script_path = a.Get("--script");
  if (a.Has("--match") && !ParseMatch(a.Get("--match"), o.match))
    throw ts::cli::UsageError("--match needs 10 upper-case hexadecimal digits.");
  o.resend = static_cast<int>(a.Integer("--resend", 0, 100000, 0));
  if (a.Has("--status"))
    o.fault.status =
        static_cast<int>(ts::cli::ParseIntegerOrHex(a.Get("--status"), "--status", 0, 255));
  o.fault.noise = static_cast<int>(a.Integer("--noise", 0, 200, 0));
  if (a.Has("--declare")) o.fault.declare = static_cast<int>(a.Integer("--declare", 0, 65535, 0));
  o.fault.silent = a.Has("--silent");
  o.fault.bad_checksum = a.Has("--bad-checksum");
  o.fault.no_start = a.Has("--no-start");
  o.fault.overlong = a.Has("--overlong");
  o.fault.short_reply = a.Has("--short");
  return o;
}

// A request as the device reads it.
struct Request {
  uint8_t sequence = 0;
  uint8_t command = 0;
  std::vector<uint8_t> data;
  bool checksum_ok = false;
  bool well_formed = false;
};

// `frame` runs from the start byte to the end byte inclusive.
Request ParseRequest(const std::vector<uint8_t>& frame) {
  Request r;
  const std::string text(frame.begin() + 1, frame.end() - 1);
  if (text.size() < 12 || text.size() % 2 != 0 ||
      text.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
    return r;
  }
  const std::vector<uint8_t> record = FromHex(text);
  const size_t n = size_t{record[2]} * 256 + record[3];
  if (record.size() != n + 6) return r;
  r.well_formed = true;
  r.sequence = record[0];
  r.command = record[1];
  r.data.assign(record.begin() + 4, record.begin() + 4 + static_cast<std::ptrdiff_t>(n));
  const uint16_t sum = Checksum(std::span(record).first(4 + n));
  r.checksum_ok = record[4 + n] == (sum >> 8) && record[5 + n] == (sum & 0xFF);
  return r;
}

class Device {
 public:
  explicit Device(Options o) : options_(std::move(o)) {}

  // The bytes to send for `frame`, or nothing when the device stays silent.
  std::vector<uint8_t> Answer(const std::vector<uint8_t>& frame) {
    const Request req = ParseRequest(frame);
    if (req.well_formed && req.sequence == static_cast<uint8_t>(req.command - kCmdMatchId)) {
      resends_left_ = options_.resend;  // the first frame of a command
    }
    Fault f = options_.fault;
    if (!options_.script.empty()) {
      f = options_.script.front();
      options_.script.pop_front();
    } else if (resends_left_ > 0) {
      --resends_left_;
      f.status = 0x10;
    }
    Log(req);
    if (f.silent) return {};
    if (f.overlong) {
      std::vector<uint8_t> bytes(300, '0');
      bytes[0] = kStx;
      return bytes;
    }
    std::vector<uint8_t> data = Result(req, f);
    std::vector<uint8_t> out = EncodeFrame(req.sequence, req.command, data);
    Damage(out, f);
    std::vector<uint8_t> noisy(static_cast<size_t>(f.noise), 0x55);
    noisy.insert(noisy.end(), out.begin(), out.end());
    return noisy;
  }

 private:
  // The reply data: status byte first, then the command's result on success.
  std::vector<uint8_t> Result(const Request& req, const Fault& f) const {
    if (f.status) return {static_cast<uint8_t>(*f.status)};
    if (!req.well_formed) return {0x90};
    if (!req.checksum_ok) return {0x11};
    std::vector<uint8_t> data(1, 0x00);
    if (req.command == kCmdMatchId) {
      if (!req.data.empty()) return {0xFE};
      for (uint8_t b : options_.match) data.push_back(b);
    } else if (req.command == kCmdPassword) {
      if (req.data.size() != kPasswordRequestBytes) return {0xFE};
      uint8_t digest[SHA256_DIGEST_LENGTH];
      SHA256(req.data.data(), req.data.size(), digest);
      for (size_t i = 0; i < kPasswordBytes; ++i) data.push_back(digest[i]);
    } else {
      return {0xFF};
    }
    if (f.short_reply) data.resize(3);
    return data;
  }

  static void Damage(std::vector<uint8_t>& frame, const Fault& f) {
    if (f.bad_checksum) {
      uint8_t& digit = frame[frame.size() - 2];
      digit = digit == '0' ? '1' : '0';
    }
    if (f.declare) {
      const std::string len = ToHex(std::vector<uint8_t>{static_cast<uint8_t>(*f.declare >> 8),
                                                         static_cast<uint8_t>(*f.declare & 0xFF)});
      std::copy(len.begin(), len.end(), frame.begin() + 5);
    }
    if (f.no_start) frame.erase(frame.begin());
  }

  void Log(const Request& req) const {
    if (options_.log.empty()) return;
    if (FILE* f = std::fopen(options_.log.c_str(), "a")) {
      std::fprintf(f, "request seq=%u cmd=%02X n=%zu checksum=%s\n", req.sequence, req.command,
                   req.data.size(),
                   !req.well_formed  ? "malformed"
                   : req.checksum_ok ? "ok"
                                     : "bad");
      std::fclose(f);
    }
  }

  Options options_;
  int resends_left_ = 0;
};

// Makes the pseudo-terminal; returns the master and keeps a raw slave open in `slave`.
int OpenPty(int& slave, std::string& slave_path) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  slave_path = ptsname(master);
  // Held open so that the line survives between the link's opens.
  slave = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return -1;
  termios tio{};
  tcgetattr(slave, &tio);
  cfmakeraw(&tio);
  tcsetattr(slave, TCSANOW, &tio);
  return master;
}

bool LinkPath(const std::string& target, const std::string& link) {
  const std::string tmp = link + ".tmp" + std::to_string(getpid());
  unlink(tmp.c_str());
  if (symlink(target.c_str(), tmp.c_str()) != 0) return false;
  return rename(tmp.c_str(), link.c_str()) == 0;
}

void WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

int Serve(int master, Device& device) {
  std::vector<uint8_t> frame;
  bool in_frame = false;
  while (!g_stop) {
    pollfd p{master, POLLIN, 0};
    const int r = poll(&p, 1, 100);
    if (r <= 0) continue;
    uint8_t buf[512];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) continue;
    for (ssize_t i = 0; i < n; ++i) {
      const uint8_t b = buf[i];
      if (b == kStx) {
        frame.assign(1, b);
        in_frame = true;
      } else if (in_frame) {
        frame.push_back(b);
        if (b == kEtx) {
          in_frame = false;
          WriteAll(master, device.Answer(frame));
        } else if (frame.size() > kLongestRequest) {
          in_frame = false;  // no end byte in sight: wait for the next start byte
        }
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ts::cli::UseLocaleLanguage(kProgram);
  const std::string usage = ts::cli::Translate(kProgram, kUsage);  // translations/*.ts
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const std::optional<int> done = ts::cli::HandleHelpAndVersion(kProgram, usage, args))
    return *done;
  std::optional<Options> options;
  try {
    options = ParseArgs(args);
  } catch (const ts::cli::UsageError& e) {
    return ts::cli::UsageFailure(kProgram, ts::cli::Message(e.what()), usage);
  }
  // The script is a file: a fault in it is not the command line's.
  if (!options->script_path.empty() && !LoadScript(options->script_path, options->script)) {
    std::fprintf(stderr, "zfmm-sim: %s\n",
                 ts::cli::Message("cannot use the script " + options->script_path + ".").c_str());
    return 1;
  }
  int slave = -1;
  std::string slave_path;
  const int master = OpenPty(slave, slave_path);
  if (master < 0) {
    std::fprintf(stderr, "zfmm-sim: %s\n",
                 ts::cli::Message(std::string("cannot make a pseudo-terminal: ") +
                                  std::strerror(errno) + ".")
                     .c_str());
    return 1;
  }
  const std::string link = options->link;
  if (!LinkPath(slave_path, link)) {
    std::fprintf(
        stderr, "zfmm-sim: %s\n",
        ts::cli::Message("cannot link " + link + ": " + std::strerror(errno) + ".").c_str());
    return 1;
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::printf("zfmm-sim: %s -> %s\n", link.c_str(), slave_path.c_str());
  std::fflush(stdout);
  Device device(std::move(*options));
  const int rc = Serve(master, device);
  unlink(link.c_str());
  close(slave);
  close(master);
  return rc;
}
