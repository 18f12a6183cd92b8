// The payment-password device module: the serial link with its trace log (one open, write,
// read and close cycle per request frame) and the device protocol on top of it (frames,
// checksum, sequence numbers, the two commands, resends and the user's error texts).
//
// Threading: one device command at a time per process. `LinkState` is process-wide and
// unlocked; callers (the control, tools, tests) must not run two commands at once.
// Nothing here throws: every operation returns a signed integer, and messages for the user
// are code page 936 byte strings.
#pragma once

#include <array>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "platform/serial/serial.h"

namespace ts::zfmm {

// ---- Link constants and result codes -------------------------------------------------------

inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr int kBaudRate = 9600;
inline constexpr int kReceiveQueue = 4096;
inline constexpr int kTransmitQueue = 2048;
inline constexpr int kReplyTimeoutMs = 5000;  // per one-byte read of a reply
// Writing and draining one request frame: at 9600 baud the longest frame (256 bytes) leaves
// the line in 267 ms, so a line that takes no bytes for this long is held (flow control
// asserted by a peer that never releases it, output stopped) and the frame is given up.
inline constexpr int kWriteTimeoutMs = 2000;
inline constexpr size_t kReceiveBufferSize = 1000;
inline constexpr int kOverflowPosition = 250;  // a reply may hold at most 249 bytes
inline constexpr const char* kModeFormat = "baud=%1d parity=N data=8 stop=1";
inline constexpr const char* kTraceSinkList = "zfmmlog.log";
inline constexpr size_t kMaxTraceSinks = 10;
// The location text at the head of every trace entry.
inline constexpr const char* kTraceLocation = "paydevice/ZFMMFront";

// Link result codes of `ExchangeFrame`.
inline constexpr int kLinkOk = 0;
inline constexpr int kLinkNoReply = 131;
inline constexpr int kLinkOpenFailed = 142;
inline constexpr int kLinkOverflow = 262;

// ---- Protocol constants --------------------------------------------------------------------

inline constexpr uint8_t kCmdQueryMatchId = 0x31;
inline constexpr uint8_t kCmdComputePassword = 0x38;
inline constexpr uint8_t kStatusOk = 0x00;
inline constexpr uint8_t kStatusResend = 0x10;
inline constexpr int kMaxFramesPerCommand = 3;
inline constexpr size_t kSendBufferSize = 256;
inline constexpr size_t kMaxRequestData = (kSendBufferSize - 14) / 2;  // 121
inline constexpr size_t kMaxReplyData = 126;
inline constexpr size_t kPasswordRequestSize = 48;
inline constexpr size_t kMatchIdBytes = 5;
inline constexpr size_t kPasswordBytes = 10;
inline constexpr size_t kMaxMessageBytes = 100;
// The result of every command whose reply frame is unusable.
inline constexpr int kInvalidReply = -1;

// ---- Process-wide state ----------------------------------------------------------------------

struct LinkState {
  int32_t PortNumber = 0;  // written only by the control's SetParam
  std::string PortName;    // "COM%d" from PortNumber, set at the start of each command
  std::unique_ptr<serial::SerialPort> PortHandle;  // open only inside one ExchangeFrame
  uint8_t Sequence = 0;                            // frame sequence number
  std::vector<FILE*> TraceSinks;                   // opened at the first trace entry, never closed
  bool TraceSinksOpened = false;

  // The platform edge and the per-byte reply timeout. Production keeps the defaults; tests
  // inject faults or shorten the wait for a silent device.
  serial::SerialEnv* Env = &serial::DefaultSerialEnv();
  int ReplyTimeoutMs = kReplyTimeoutMs;
  int WriteTimeoutMs = kWriteTimeoutMs;
};

// The one `LinkState` of the process. Lives until the process ends.
LinkState& GetLinkState();

// The port number that the control's SetParam reads from `param`: blanks skipped, an
// optional sign, then decimal digits up to the first other character; no digits give 0.
// Values beyond 32 bits saturate. (A negative number names no port: opening it fails.)
int32_t ParsePortParam(const std::string& param);

// ---- Serial link -----------------------------------------------------------------------------

// The device path of the port `name`: "COMn" maps to the path in the environment variable
// KADENZ_COMn when set, else to the port map's entry, else /dev/ttyS(n-1) (see
// serial::ResolvePortName).
std::string PortPath(const std::string& name);

// Opens the port `name` (see `PortPath`) exclusively; checks it is a character device; sets
// the queues, zero timeouts and the line "baud=<baud> parity=N data=8 stop=1" on top of its
// current settings (which leaves no flow control). Returns the open port, or nullptr when the
// open failed or the name is not a serial line (nothing is left open then). Writes no trace
// entry.
std::unique_ptr<serial::SerialPort> OpenPort(const std::string& name, int baud);

// Sends each byte in a write call of its own, draining after each complete write; failures
// are dropped and the next byte is written. Writing and draining the whole frame take at
// most `timeout_ms`: bytes whose turn comes later are dropped like failed writes, so a held
// line ends, as a silent device does, in the reply's timeout. Returns `bytes.size()`.
int WriteBytes(serial::SerialPort& port, std::span<const uint8_t> bytes, int timeout_ms);

// Reads one byte at a time into `buffer` (at least 250 bytes) until the end byte 0x03,
// each read waiting at most `timeout_ms` (0: return at once with what has arrived).
// Returns 0 with `count` set; -1 on a timeout, a failed read call or a failed timeout
// access (trace sites 340, 355, 366); 262 when 250 bytes arrived without a final 0x03
// (site 373), even when the 250th byte is 0x03.
int ReadUntilEtx(serial::SerialPort& port, std::span<uint8_t> buffer, int& count, int timeout_ms);

// Checks the port is a character device (else trace site 398 and -1), then reads as
// `ReadUntilEtx`. Returns the byte count (> 0), -1 or 262.
int ReadReply(serial::SerialPort& port, std::span<uint8_t> buffer, int timeout_ms);

// Closes the port held by `handle` (nothing when it is empty). Returns 0.
int ClosePort(std::unique_ptr<serial::SerialPort>& handle);

// One request/reply cycle on `LinkState::PortName` at 9600 baud. Returns 0 with `reply`
// holding every byte received up to and including the end byte (at most 249), 131 when no
// reply came (also when the request could not be written in time), 142 when the port could
// not be opened, 262 on an overlong reply. The port is closed on every path.
int ExchangeFrame(std::span<const uint8_t> request, std::vector<uint8_t>& reply);

// printf-style text into every trace sink ("zfmmlog.log" in the current folder, created or
// truncated at the first call of the process and kept open, unbuffered; a symbolic link or
// anything but a regular file in its place is not opened, and tracing stays silent).
// Returns 0.
int TraceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Device protocol -------------------------------------------------------------------------

// The Fletcher-style sum: A += b, C += A (both mod 65536) per byte; returns C.
uint16_t FrameChecksum(std::span<const uint8_t> bytes);

// Two upper-case hexadecimal characters per byte, high nibble first.
std::string HexEncode(std::span<const uint8_t> bytes);

// One byte per pair of characters (a trailing odd character is ignored): "0".."9" count as
// 0..9, every other character as its code minus 55 ("A".."F" = 10..15); the byte is
// (high * 16 + low) mod 256. Never fails.
std::vector<uint8_t> HexDecode(std::string_view text);

// Each pair of the first `width` characters of `field` becomes ((c0-48)*16 + (c1-48)) mod 256
// (packed BCD for digits). `field` must hold at least `width` characters; `width` is even.
std::vector<uint8_t> PackDecimal(std::string_view field, size_t width);

// `text` right-aligned in `width` characters, padded on the left with "0" characters (a longer
// text keeps its first `width` characters), then `PackDecimal`. Returns width/2 bytes.
std::vector<uint8_t> PackField(std::string_view text, size_t width);

// The line form of one request: 0x02, the hexadecimal record (sequence, command, length
// high, length low, data, checksum high, checksum low), 0x03: 2n + 14 bytes. Data longer
// than 121 bytes does not fit the send buffer: returns an empty frame.
std::vector<uint8_t> BuildRequestFrame(uint8_t sequence, uint8_t command,
                                       std::span<const uint8_t> data);

// The line form of any record, as `BuildRequestFrame` makes it but without the send-buffer
// limit (the device side uses it for replies). Data beyond 65535 bytes gives an empty frame.
std::vector<uint8_t> EncodeFrame(uint8_t sequence, uint8_t command, std::span<const uint8_t> data);

// Finds the first 0x02 within the first 251 bytes, decodes the header, the declared data
// (at most 126 bytes) and the checksum, and checks it. Returns true with `data` set to the
// reply data; false for a frame without start byte, with a declared length above 126, with
// fewer characters than its length needs, or with a wrong checksum. Never reads past
// `received`.
bool ParseReplyFrame(std::span<const uint8_t> received, std::vector<uint8_t>& data);

// The 48 data bytes of the password command.
std::array<uint8_t, kPasswordRequestSize> BuildPasswordRequest(std::string_view account,
                                                               uint8_t service,
                                                               std::string_view date,
                                                               std::string_view check_no,
                                                               std::string_view balance);

// One command with up to two resends on status 0x10. Returns 0 with `reply` set to the reply
// data (status first); the device status (1..255, 16 after three resend answers); -1 for an
// unusable reply (including one without a status byte); or the link code. On failure
// `message` is replaced by the user's text; on success it is left untouched.
int Transact(uint8_t command, std::span<const uint8_t> data, std::vector<uint8_t>& reply,
             AnsiString& message);

// Reads the device's match identifier (10 hexadecimal characters) from `LinkState::
// PortNumber`'s port. Returns as `Transact`; a reply too short to hold the identifier is -1.
// `match_id` is written only on success.
int QueryMatchId(std::string& match_id, AnsiString& message);

// Computes a cheque's payment password (20 hexadecimal characters). `service` is the byte of
// the first character of the service text (0 for an empty one). Returns as `QueryMatchId`.
int ComputePassword(std::string_view account, uint8_t service, std::string_view date,
                    std::string_view check_no, std::string_view balance, std::string& password,
                    AnsiString& message);

// The user's text for a link code (257..262, -8, or "串口通讯其它错误[code]").
AnsiString LinkErrorText(int code);

// "密码器:" and the status row's text, or "支付密码器:不知道的错误码0xNN" for a status the table
// lacks.
AnsiString DeviceStatusText(int status);

// The user's text for an unusable reply frame.
AnsiString InvalidReplyText();

}  // namespace ts::zfmm
