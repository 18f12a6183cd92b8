// The payment-password device module: serial link, trace log and device protocol.
#include "paydevice/ZFMMFront.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

namespace ts::zfmm {
namespace {

// ---- The user's texts, each in one place (converted to code page 936 on use) --------------

constexpr const char8_t* kInvalidReplyText = u8"支付密码器校验码错误!";
constexpr const char8_t* kStatusPrefix = u8"密码器:";
constexpr const char8_t* kUnknownStatusFormat = u8"支付密码器:不知道的错误码0x%02X";
constexpr const char8_t* kOtherLinkErrorFormat = u8"串口通讯其它错误[%d]";

struct CodeText {
  int code;
  const char8_t* text;
};

constexpr CodeText kLinkErrorTexts[] = {
    {257, u8"读串口失败"},       {258, u8"写串口失败"},   {259, u8"串口握手失败"},
    {260, u8"打开串口失败"},     {261, u8"串口恢复失败"}, {262, u8"接收的数据太长，超过256"},
    {-8, u8"redarir.cfg error"},
};

constexpr CodeText kDeviceStatusTexts[] = {
    {0x01, u8"芯片校验码错误"},                // chip check code error
    {0x02, u8"芯片请求类型错误"},              // chip request type error
    {0x03, u8"芯片请求数据错误"},              // chip request data error
    {0x04, u8"芯片银行主密钥错误"},            // chip bank master key error
    {0x05, u8"芯片增发签名错误"},              // chip additional-issue signature error
    {0x06, u8"芯片其他错误(芯片可能已损坏)"},  // other chip error (the chip may be damaged)
    {0x09, u8"芯片测试错误"},                  // chip test error
    {0x0A, u8"芯片LRC错误"},                   // chip LRC error
    {0x0B, u8"芯片数据不正确"},                // chip data incorrect
    {0x10, u8"数据包接收不完整"},        // packet received incomplete (also the resend status)
    {0x11, u8"数据包校验和错误"},        // packet checksum error
    {0x12, u8"支付密码器内存读错误"},    // device memory read error
    {0x13, u8"支付密码器内存写错误"},    // device memory write error
    {0x14, u8"支付密码器内存擦除错误"},  // device memory erase error
    {0x20, u8"读支付密码器序列号错"},    // reading the device serial number failed
    {0x21, u8"读芯片序列号错"},          // reading the chip serial number failed
    {0x22, u8"支付密码器帐号已满"},      // the device's account list is full
    {0x23, u8"支付密码器帐号已存在"},    // the account already exists in the device
    {0x24, u8"支付密码器未生成密钥对"},  // the device has not generated its key pair
    {0x25, u8"帐号不一致"},              // account mismatch
    {0x26, u8"账号不存在"},              // account does not exist
    {0x27, u8"随机解锁密码不匹配"},      // random unlock code mismatch
    {0x28, u8"帐号错误(全0)"},           // account error (all zeros)
    {0x2A, u8"金额超限"},                // amount over the limit
    {0x81, u8"FLASH地址无效"},           // invalid flash address
    {0x90, u8"通信字符无效"},            // invalid character on the line
    {0x91, u8"通信超时"},                // communication timeout
    {0xA3, u8"非出纳权限,请确认为联机计算，非联机发行"},  // no cashier right: use online
                                                          // calculation, not online issuing
    {0xA4, u8"签发票据类型无效"},                         // invalid bill type for issuing
    {0xA5, u8"签发金额无零"},                             // issuing amount without zero
    {0xB0, u8"支付密码器未发行"},                         // the device has not been issued
    {0xB1, u8"支付密码器已经发行"},                       // the device has already been issued
    {0xFE, u8"包长度不正确"},                             // wrong packet length
    {0xFF, u8"不识别的命令码"},                           // command code not recognised
};
static_assert(std::size(kDeviceStatusTexts) == 34);

const char* Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// UTF-8 text to code page 936, cut to the message buffer at a character boundary.
AnsiString Message(const std::string& utf8) {
  AnsiString ansi = Utf8ToAnsi(utf8);
  if (ansi.size() <= kMaxMessageBytes) return ansi;
  size_t keep = 0;
  for (size_t i = 0; i < ansi.size();) {
    const size_t len = static_cast<unsigned char>(ansi[i]) >= 0x81 ? 2 : 1;
    if (i + len > kMaxMessageBytes) break;
    i += len;
    keep = i;
  }
  ansi.resize(keep);
  return ansi;
}

std::string Format(const char8_t* format, int value) {
  char buf[160];
  std::snprintf(buf, sizeof buf, Utf8(format), value);
  return buf;
}

// ---- Trace entries -------------------------------------------------------------------------

// Opens a trace file for writing with truncation, as fopen's mode "w" does, without following
// a symbolic link (which could make the trace overwrite any file the user may write) and
// without waiting on a FIFO. Null when the name cannot be opened as a regular file.
FILE* OpenTraceSink(const std::string& name) {
  const int fd =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0 ||
      fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, "w");
  if (!f) ::close(fd);
  return f;
}

void OpenTraceSinks(LinkState& link) {
  link.TraceSinksOpened = true;  // set first: a failed opening is never retried
  const std::string list = kTraceSinkList;
  size_t i = 0;
  while (i < list.size() && link.TraceSinks.size() < kMaxTraceSinks) {
    const size_t start = list.find_first_not_of(" \t,;", i);
    if (start == std::string::npos) break;
    size_t end = list.find_first_of(" \t,;", start);
    if (end == std::string::npos) end = list.size();
    const std::string name = list.substr(start, end - start);
    errno = 0;
    if (FILE* f = OpenTraceSink(name)) {
      std::setvbuf(f, nullptr, _IONBF, 0);
      link.TraceSinks.push_back(f);
    } else {
      // Said once per process (the opening is never retried), so that a missing trace is
      // not a mystery when a link failure has to be looked into.
      char cwd[4096];
      const int error = errno;
      std::fprintf(stderr, "%s cannot be written in %s (%s); link failures are not recorded\n",
                   name.c_str(), ::getcwd(cwd, sizeof cwd) ? cwd : "the current folder",
                   error ? std::strerror(error) : "not a regular file");
    }
    i = end;
  }
}

// One trace entry: the location and site, then the message.
#define ZFMM_TRACE(site, ...)                    \
  do {                                           \
    TraceLog("[%s:%d]", kTraceLocation, (site)); \
    TraceLog(__VA_ARGS__);                       \
  } while (0)

}  // namespace

LinkState& GetLinkState() {
  static LinkState* state = new LinkState;  // lives to the end of the process
  return *state;
}

int TraceLog(const char* format, ...) {
  LinkState& link = GetLinkState();
  if (!link.TraceSinksOpened) OpenTraceSinks(link);
  for (FILE* sink : link.TraceSinks) {
    va_list args;
    va_start(args, format);
    std::vfprintf(sink, format, args);
    va_end(args);
  }
  return 0;
}

// ---- Serial link -----------------------------------------------------------------------------

std::string PortPath(const std::string& name) { return serial::ResolvePortName(name, "KADENZ_"); }

std::unique_ptr<serial::SerialPort> OpenPort(const std::string& name, int baud) {
  auto port = GetLinkState().Env->Open(PortPath(name));
  if (!port) return nullptr;
  if (port->GetFileType() != serial::kFileTypeChar) return nullptr;
  port->SetupQueues(kReceiveQueue, kTransmitQueue);
  port->SetTimeouts(serial::Timeouts{});
  serial::LineSettings line;
  char mode[64];
  std::snprintf(mode, sizeof mode, kModeFormat, baud);
  if (port->GetLineSettings(line) && serial::ApplyModeString(mode, line)) {
    port->SetLineSettings(line);
  }
  return port;
}

int WriteBytes(serial::SerialPort& port, std::span<const uint8_t> bytes, int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (const uint8_t& b : bytes) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) continue;  // the frame's time is up: dropped like a failed write
    serial::Timeouts t;
    if (port.GetTimeouts(t)) {
      t.write_total_multiplier = 0;
      t.write_total_constant = static_cast<uint32_t>(left);
      port.SetTimeouts(t);
    }
    size_t written = 0;
    if (port.Write(&b, 1, written) && written == 1) port.Drain();
  }
  return static_cast<int>(bytes.size());
}

int ReadUntilEtx(serial::SerialPort& port, std::span<uint8_t> buffer, int& count, int timeout_ms) {
  serial::Timeouts t;
  if (!port.GetTimeouts(t)) {
    ZFMM_TRACE(340, "GetCommTimeouts error\n");
    return -1;
  }
  if (timeout_ms > 0) {
    t.read_interval = 0;
    t.read_total_multiplier = 0;
    t.read_total_constant = static_cast<uint32_t>(timeout_ms);
  } else {
    t.read_interval = serial::kReadIntervalReturnAtOnce;
    t.read_total_multiplier = 0;
    t.read_total_constant = 0;
  }
  if (!port.SetTimeouts(t)) {
    ZFMM_TRACE(355, "SetCommTimeouts error\n");
    return -1;
  }
  size_t position = 0;
  for (;;) {
    size_t got = 0;
    // A read call that fails counts as a timeout, so a broken line ends at once.
    if (position >= buffer.size() || !port.Read(&buffer[position], 1, got) || got == 0) {
      ZFMM_TRACE(366, "readdata CommTimeouts error\n");
      return -1;
    }
    ++position;
    if (position >= static_cast<size_t>(kOverflowPosition)) {
      ZFMM_TRACE(373, "data full >256 error\n");
      return kLinkOverflow;
    }
    if (buffer[position - 1] == kEtx) {
      count = static_cast<int>(position);
      return 0;
    }
  }
}

int ReadReply(serial::SerialPort& port, std::span<uint8_t> buffer, int timeout_ms) {
  const int type = port.GetFileType();
  if (type != serial::kFileTypeChar) {
    ZFMM_TRACE(398, "error file type hFile=%d,type=%d\n", port.Handle(), type);
    return -1;
  }
  int count = 0;
  const int r = ReadUntilEtx(port, buffer, count, timeout_ms);
  return r == -1 || r == kLinkOverflow ? r : count;
}

int ClosePort(std::unique_ptr<serial::SerialPort>& handle) {
  handle.reset();
  return 0;
}

int ExchangeFrame(std::span<const uint8_t> request, std::vector<uint8_t>& reply) {
  LinkState& link = GetLinkState();
  std::array<uint8_t, kReceiveBufferSize> received{};
  link.PortHandle = OpenPort(link.PortName, kBaudRate);
  if (!link.PortHandle) return kLinkOpenFailed;
  WriteBytes(*link.PortHandle, request, link.WriteTimeoutMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int r = ReadReply(*link.PortHandle, received, link.ReplyTimeoutMs);
  int result = kLinkNoReply;
  if (r == kLinkOverflow) {
    result = kLinkOverflow;
  } else if (r > 0) {
    reply.assign(received.begin(), received.begin() + r);
    result = kLinkOk;
  }
  ClosePort(link.PortHandle);
  return result;
}

// ---- Device protocol -------------------------------------------------------------------------

uint16_t FrameChecksum(std::span<const uint8_t> bytes) {
  uint16_t a = 0;
  uint16_t c = 0;
  for (uint8_t b : bytes) {
    a = static_cast<uint16_t>(a + b);
    c = static_cast<uint16_t>(c + a);
  }
  return c;
}

std::string HexEncode(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

namespace {
int HexDigitValue(char c) {
  const int code = static_cast<unsigned char>(c);
  return c >= '0' && c <= '9' ? code - '0' : code - 55;
}
}  // namespace

std::vector<uint8_t> HexDecode(std::string_view text) {
  std::vector<uint8_t> out(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<uint8_t>(HexDigitValue(text[2 * i]) * 16 + HexDigitValue(text[2 * i + 1]));
  }
  return out;
}

std::vector<uint8_t> PackDecimal(std::string_view field, size_t width) {
  std::vector<uint8_t> out(width / 2);
  for (size_t i = 0; i < out.size() && 2 * i + 1 < field.size(); ++i) {
    const int c0 = static_cast<unsigned char>(field[2 * i]);
    const int c1 = static_cast<unsigned char>(field[2 * i + 1]);
    out[i] = static_cast<uint8_t>((c0 - 48) * 16 + (c1 - 48));
  }
  return out;
}

std::vector<uint8_t> PackField(std::string_view text, size_t width) {
  std::string field;
  if (text.size() < width) field.assign(width - text.size(), '0');
  field.append(text);
  return PackDecimal(field, width);
}

std::vector<uint8_t> BuildRequestFrame(uint8_t sequence, uint8_t command,
                                       std::span<const uint8_t> data) {
  if (data.size() > kMaxRequestData) return {};
  return EncodeFrame(sequence, command, data);
}

std::vector<uint8_t> EncodeFrame(uint8_t sequence, uint8_t command, std::span<const uint8_t> data) {
  if (data.size() > 0xFFFF) return {};
  std::vector<uint8_t> record = {sequence, command, static_cast<uint8_t>(data.size() >> 8),
                                 static_cast<uint8_t>(data.size() & 0xFF)};
  record.insert(record.end(), data.begin(), data.end());
  const uint16_t sum = FrameChecksum(record);
  record.push_back(static_cast<uint8_t>(sum >> 8));
  record.push_back(static_cast<uint8_t>(sum & 0xFF));
  const std::string hex = HexEncode(record);
  std::vector<uint8_t> frame;
  frame.reserve(hex.size() + 2);
  frame.push_back(kStx);
  frame.insert(frame.end(), hex.begin(), hex.end());
  frame.push_back(kEtx);
  return frame;
}

bool ParseReplyFrame(std::span<const uint8_t> received, std::vector<uint8_t>& data) {
  const size_t search_end = std::min<size_t>(received.size(), kOverflowPosition + 1);
  size_t stx = 0;
  while (stx < search_end && received[stx] != kStx) ++stx;
  if (stx == search_end) return false;
  const std::string_view text(reinterpret_cast<const char*>(received.data()) + stx + 1,
                              received.size() - stx - 1);
  if (text.size() < 8) return false;
  std::vector<uint8_t> record = HexDecode(text.substr(0, 8));
  const size_t n = size_t{record[2]} * 256 + record[3];
  if (n > kMaxReplyData) return false;
  if (text.size() < 8 + 2 * n + 4) return false;
  const std::vector<uint8_t> rest = HexDecode(text.substr(8, 2 * n + 4));
  record.insert(record.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
  const uint16_t sum = FrameChecksum(record);
  if (rest[n] != (sum >> 8) || rest[n + 1] != (sum & 0xFF)) return false;
  data.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
  return true;
}

std::array<uint8_t, kPasswordRequestSize> BuildPasswordRequest(std::string_view account,
                                                               uint8_t service,
                                                               std::string_view date,
                                                               std::string_view check_no,
                                                               std::string_view balance) {
  std::array<uint8_t, kPasswordRequestSize> block{};
  auto put = [&block](size_t offset, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  put(15, PackField(account, 32));
  block[31] = service;
  put(32, PackField(date, 8));
  put(36, PackField(check_no, 8));
  put(40, PackField(balance, 16));
  return block;
}

int Transact(uint8_t command, std::span<const uint8_t> data, std::vector<uint8_t>& reply,
             AnsiString& message) {
  LinkState& link = GetLinkState();
  link.Sequence = static_cast<uint8_t>(command - kCmdQueryMatchId);
  for (int attempt = 1;; ++attempt) {
    const std::vector<uint8_t> frame = BuildRequestFrame(link.Sequence, command, data);
    link.Sequence = static_cast<uint8_t>(link.Sequence + 1);
    std::vector<uint8_t> received;
    const int link_result = ExchangeFrame(frame, received);
    if (link_result != kLinkOk) {
      message = LinkErrorText(link_result);
      return link_result;
    }
    std::vector<uint8_t> reply_data;
    // A reply without a status byte is as unusable as a damaged one.
    if (!ParseReplyFrame(received, reply_data) || reply_data.empty()) {
      message = InvalidReplyText();
      return kInvalidReply;
    }
    const uint8_t status = reply_data[0];
    if (status == kStatusResend && attempt < kMaxFramesPerCommand) continue;
    if (status == kStatusOk) {
      reply = std::move(reply_data);
      return 0;
    }
    message = DeviceStatusText(status);
    return status;
  }
}

namespace {
void FormatPortName(LinkState& link) {
  char name[32];
  std::snprintf(name, sizeof name, "COM%d", link.PortNumber);
  link.PortName = name;
}

// Runs one command and hands out `result_bytes` bytes after the status as hexadecimal text.
// A reply too short to hold them is reported like a damaged one.
int RunCommand(uint8_t command, std::span<const uint8_t> data, size_t result_bytes,
               std::string& result, AnsiString& message) {
  LinkState& link = GetLinkState();
  FormatPortName(link);
  std::vector<uint8_t> reply;
  const int r = Transact(command, data, reply, message);
  if (r != 0) return r;
  if (reply.size() < 1 + result_bytes) {
    message = InvalidReplyText();
    return kInvalidReply;
  }
  result = HexEncode(std::span(reply).subspan(1, result_bytes));
  return 0;
}
}  // namespace

int QueryMatchId(std::string& match_id, AnsiString& message) {
  return RunCommand(kCmdQueryMatchId, {}, kMatchIdBytes, match_id, message);
}

int ComputePassword(std::string_view account, uint8_t service, std::string_view date,
                    std::string_view check_no, std::string_view balance, std::string& password,
                    AnsiString& message) {
  const auto block = BuildPasswordRequest(account, service, date, check_no, balance);
  return RunCommand(kCmdComputePassword, block, kPasswordBytes, password, message);
}

int32_t ParsePortParam(const std::string& param) {
  const char* p = param.c_str();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 1LL + INT32_MAX) value = 1LL + INT32_MAX;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(value);
}

AnsiString LinkErrorText(int code) {
  for (const auto& row : kLinkErrorTexts) {
    if (row.code == code) return Message(Utf8(row.text));
  }
  return Message(Format(kOtherLinkErrorFormat, code));
}

AnsiString DeviceStatusText(int status) {
  for (const auto& row : kDeviceStatusTexts) {
    if (row.code == status) return Message(std::string(Utf8(kStatusPrefix)) + Utf8(row.text));
  }
  return Message(Format(kUnknownStatusFormat, status));
}

AnsiString InvalidReplyText() { return Message(Utf8(kInvalidReplyText)); }

}  // namespace ts::zfmm
