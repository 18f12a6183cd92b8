/*
 * Tests the payment-password device module. Frame building and parsing, field packing, hexadecimal
 * coding and the user's texts are checked as pure functions. The serial link is then checked on a
 * pseudo-terminal that COM9 is pointed at through the KADENZ_COM9 variable. FaultEnv replaces
 * LinkState's Env and hands out FaultPort wrappers that fail chosen calls, so each error path's
 * result code, trace line and port closing can be checked. Because LinkState is process-wide, the
 * Link fixture restores Env and the reply timeout after every test.
 */
#include "paydevice/ZFMMFront.h"
#include "common/testing/temp_folder.h"
#include "platform/serial/testing/pty.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ts::zfmm {
namespace {

namespace fs = std::filesystem;

// Every test runs in a fresh folder, so the trace file of this process lands there.
const auto* const kTempFolder =
    ::testing::AddGlobalTestEnvironment(new ts::testing::TempCurrentFolder("zfmm_test"));

// Builds the bytes from a string view, so a literal is cut at its first NUL character.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Reads the whole trace file. The module keeps the file open and unbuffered, so each entry is
// visible here as soon as TraceLog returns.
std::string ReadTrace() {
  std::ifstream in("zfmmlog.log", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ---- Frames --------------------------------------------------------------------------------

TEST(Frames, MatchIdRequestWithSequenceZeroIsTheFourteenByteFrame) {
  const auto frame = BuildRequestFrame(0, kCmdQueryMatchId, {});
  // The start and end bytes are separate literals, so the hex escape does not absorb the hex
  // digits that follow it.
  EXPECT_EQ(frame, Bytes("\x02"
                         "003100000093"
                         "\x03"));
  // Worked sum over 00 31 00 00: A stays 0 while C stays 0, then A=0x31 and C=0x31, then C=0x62,
  // then C=0x93.
  EXPECT_EQ(FrameChecksum(std::vector<uint8_t>{0x00, 0x31, 0x00, 0x00}), 0x0093);
}

TEST(Frames, PasswordBlockOfTheWorkedExampleAndItsFrame) {
  const auto block = BuildPasswordRequest("1234567890", '1', "20121003", "00001234", "150000");
  const std::string expected =
      "000000000000000000000000000000"    // 15 zero bytes
      "00000000000000000000001234567890"  // account
      "31"
      "20121003"
      "00001234"
      "0000000000150000";
  EXPECT_EQ(HexEncode(block), expected);

  const auto frame = BuildRequestFrame(7, kCmdComputePassword, block);
  // 48 data bytes give 2*48 + 14 = 110 line bytes.
  ASSERT_EQ(frame.size(), 110u);
  EXPECT_EQ(std::string(frame.end() - 5, frame.end() - 1), "3F71");
  // Sequence 07, command 38 and the data length 0x0030, which is 48.
  EXPECT_EQ(std::string(frame.begin() + 1, frame.begin() + 9), "07380030");
}

TEST(Frames, DataBeyondTheSendBufferBuildsNoFrame) {
  std::vector<uint8_t> data(kMaxRequestData);
  // 121 data bytes exactly fill the 256-byte send buffer (2*121 + 14 = 256); one more byte makes
  // BuildRequestFrame give up.
  EXPECT_EQ(BuildRequestFrame(0, 0x38, data).size(), 2 * kMaxRequestData + 14);
  data.push_back(0);
  EXPECT_TRUE(BuildRequestFrame(0, 0x38, data).empty());
}

TEST(Fields, PackFieldPadsWithZeroCharactersAndKeepsTheFirstWidthCharacters) {
  struct Case {
    const char* name;
    std::string text;
    size_t width;
    std::string hex;
  } cases[] = {
      {"date", "20121003", 8, "20121003"},
      {"short account gets 27 zeros", "12345", 32, std::string(27, '0') + "12345"},
      {"long account keeps first 32", std::string("1234567890") + std::string(30, '9'), 32,
       "1234567890" + std::string(22, '9')},
      {"empty", "", 8, "00000000"},
      {"balance", "150000", 16, "0000000000150000"},
  };
  // The account case keeps 32 of 40 characters: the first 10 digits and 22 of the 30 nines.
  for (const auto& c : cases) EXPECT_EQ(HexEncode(PackField(c.text, c.width)), c.hex) << c.name;
  // Non-digits are packed by the arithmetic rule: ('A'-48)*16 + ('1'-48) = 0x11 + 0x100.
  EXPECT_EQ(PackField("A1", 2), std::vector<uint8_t>{0x11});
}

TEST(Fields, ServiceSendsTheByteOfItsFirstCharacterOrZero) {
  // Index 31 comes after the 15 zero bytes and the 16 account bytes.
  EXPECT_EQ(BuildPasswordRequest("", '7', "", "", "")[31], '7');
  EXPECT_EQ(BuildPasswordRequest("", 0, "", "", "")[31], 0);
}

TEST(Hex, DecodeCountsNonDigitsAsCodeMinus55) {
  struct Case {
    const char* text;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"00FF7A", {0x00, 0xFF, 0x7A}},
      {"a0", {static_cast<uint8_t>((('a' - 55) * 16) % 256)}},  // lower case is not hex
      {"1", {}},                                                // odd character ignored
      {"G0", {static_cast<uint8_t>(('G' - 55) * 16)}},
  };
  // Traced for "G0": ('G' - 55) * 16 = 16 * 16 = 256, and 256 mod 256 gives 0x00.
  for (const auto& c : cases) EXPECT_EQ(HexDecode(c.text), c.bytes) << c.text;
  const std::vector<uint8_t> all = {0x00, 0x09, 0x0A, 0x10, 0x9F, 0xA0, 0xFF};
  EXPECT_EQ(HexEncode(all), "00090A109FA0FF");
  // The encoder's upper-case output survives the round trip byte for byte.
  EXPECT_EQ(HexDecode(HexEncode(all)), all);
}

// Reply frames of sequence 5, command 0x31, with their checksums worked out by hand from the
// frame format (A += b, C += A over the record).
std::vector<uint8_t> RepeatedDataFrame(const char* header, size_t n, const char* checksum) {
  // The start byte is its own string, so the header's hex digits are not read as part of the
  // escape.
  std::string text = std::string("\x02") + header;
  for (size_t i = 0; i < n; ++i) text += "42";
  return Bytes(text + checksum + "\x03");
}

TEST(ReplyFrames, ParseAcceptsGoodFramesAndRefusesDamagedOnes) {
  // Status 0 and the bytes 1 to 5.
  std::vector<uint8_t> good = Bytes(
      "\x02"
      "05310006"
      "000102030405"
      "0238"
      "\x03");
  // Garbage bytes in front of the frame must be skipped by the search for the first start byte.
  std::vector<uint8_t> noisy = Bytes("\xFF\x00zz");
  noisy.insert(noisy.end(), good.begin(), good.end());
  std::vector<uint8_t> bad_sum = Bytes(
      "\x02"
      "05310006"
      "000102030405"
      "0239"
      "\x03");
  // Declares 127 bytes, carries them and the right checksum: only the length limit refuses it.
  std::vector<uint8_t> too_long = RepeatedDataFrame("0531007F", 127, "8A71");
  // Cutting 6 bytes drops the end byte, the 4 checksum characters and one data character, so 11
  // characters remain where 12 are declared.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 6);
  // 251 filler bytes put the start byte at index 251, one beyond the searched window.
  std::vector<uint8_t> late_stx(251, 'x');
  late_stx.insert(late_stx.end(), good.begin(), good.end());
  std::vector<uint8_t> max_len = RepeatedDataFrame("0531007E", 126, "687F");

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    size_t n;
  } cases[] = {
      {"good", good, true, 6},
      {"noise before the start byte", noisy, true, 6},
      {"126 data bytes", max_len, true, 126},
      {"wrong checksum", bad_sum, false, 0},
      {"declared length 127", too_long, false, 0},
      {"fewer characters than declared", truncated, false, 0},
      {"header cut short",
       Bytes("\x02"
             "003100"),
       false, 0},
      {"no start byte", Bytes("003100000093\x03"), false, 0},
      {"start byte past position 250", late_stx, false, 0},
      {"empty", {}, false, 0},
  };
  for (const auto& c : cases) {
    // Pre-filled with 0xEE, so the size check also shows that a successful parse replaces the data
    // rather than appending to it.
    std::vector<uint8_t> data = {0xEE};
    EXPECT_EQ(ParseReplyFrame(c.bytes, data), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(data.size(), c.n) << c.name;
    }
  }
  std::vector<uint8_t> data;
  ASSERT_TRUE(ParseReplyFrame(noisy, data));
  EXPECT_EQ(data, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
}

// ---- Messages ------------------------------------------------------------------------------

TEST(Messages, LinkAndStatusTextsAreTheUsersChineseTexts) {
  struct Case {
    AnsiString ansi;
    const char8_t* utf8;
  } cases[] = {
      {LinkErrorText(131), u8"串口通讯其它错误[131]"},
      {LinkErrorText(142), u8"串口通讯其它错误[142]"},
      {LinkErrorText(262), u8"接收的数据太长，超过256"},
      {LinkErrorText(260), u8"打开串口失败"},
      {LinkErrorText(-8), u8"redarir.cfg error"},
      {DeviceStatusText(0x10), u8"密码器:数据包接收不完整"},
      {DeviceStatusText(0xA3), u8"密码器:非出纳权限,请确认为联机计算，非联机发行"},
      {DeviceStatusText(0x07), u8"支付密码器:不知道的错误码0x07"},
      {DeviceStatusText(0xC4), u8"支付密码器:不知道的错误码0xC4"},
      {InvalidReplyText(), u8"支付密码器校验码错误!"},
  };
  for (const auto& c : cases) {
    // AnsiString holds code page 936 bytes; comparing through UTF-8 keeps the expected texts
    // readable.
    EXPECT_EQ(AnsiToUtf8(c.ansi), reinterpret_cast<const char*>(c.utf8));
    // A round trip back to code page 936 must reproduce the same bytes.
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(c.ansi)), c.ansi) << "not code page 936 bytes";
  }
}

TEST(Messages, ThirtyFourStatusesHaveTextsThatFitTheBuffer) {
  int known = 0;
  for (int s = 1; s <= 255; ++s) {
    const std::string text = AnsiToUtf8(DeviceStatusText(s));
    // Texts for unknown statuses begin with the longer prefix, so only table rows match at
    // position 0.
    if (text.rfind(reinterpret_cast<const char*>(u8"密码器:"), 0) == 0) ++known;
    // A '?' would mark a character that the conversion could not map.
    EXPECT_EQ(text.find('?'), std::string::npos) << s;
    // Each text must fit the 100-byte message limit.
    EXPECT_LE(DeviceStatusText(s).size(), kMaxMessageBytes);
  }
  EXPECT_EQ(known, 34);
}

// ---- Link on a real pseudo-terminal, with faults injected at the port ---------------------

using ts::serial::testing::Pty;

struct Faults {
  bool get_timeouts = false;
  bool set_timeouts = false;
  bool read_call = false;
  bool stop_output = false;  // the line takes no bytes, as with flow control held
  int file_type = serial::kFileTypeChar;
  bool type_after_open = false;  // report `file_type` only after the open-time check
};

class FaultPort final : public serial::SerialPort {
 public:
  FaultPort(std::unique_ptr<serial::SerialPort> real, const Faults& f)
      : real_(std::move(real)), faults_(f) {
    // Suspends output on the real handle, so writes through this port find the line held.
    if (faults_.stop_output) tcflow(real_->Handle(), TCOOFF);
  }
  int Handle() const override { return real_->Handle(); }
  int GetFileType() const override {
    // The first call is the open-time character-device check; only later calls report the injected
    // type, which reaches ReadReply's own check.
    if (faults_.type_after_open && checks_++ == 0) return real_->GetFileType();
    return faults_.file_type;
  }
  bool SetupQueues(uint32_t r, uint32_t t) override { return real_->SetupQueues(r, t); }
  bool GetTimeouts(serial::Timeouts& t) override {
    return !faults_.get_timeouts && real_->GetTimeouts(t);
  }
  bool SetTimeouts(const serial::Timeouts& t) override {
    // Opening sets zero timeouts; only the read's own setting fails.
    if (faults_.set_timeouts && t.read_total_constant != 0) return false;
    return real_->SetTimeouts(t);
  }
  bool GetLineSettings(serial::LineSettings& s) override { return real_->GetLineSettings(s); }
  bool SetLineSettings(const serial::LineSettings& s) override { return real_->SetLineSettings(s); }
  bool Read(uint8_t* b, size_t n, size_t& got) override {
    if (faults_.read_call) return false;
    return real_->Read(b, n, got);
  }
  bool Write(const uint8_t* b, size_t n, size_t& w) override { return real_->Write(b, n, w); }
  bool Drain() override { return real_->Drain(); }

 private:
  std::unique_ptr<serial::SerialPort> real_;
  Faults faults_;
  // Mutable because GetFileType is const but counts its calls.
  mutable int checks_ = 0;
};

class FaultEnv final : public serial::SerialEnv {
 public:
  explicit FaultEnv(Faults f) : faults_(f) {}
  std::unique_ptr<serial::SerialPort> Open(const std::string& path, int* error) override {
    auto real = serial::DefaultSerialEnv().Open(path, error);
    // A failed real open passes through unchanged, so open errors reach the code under test as
    // they would without faults.
    if (!real) return nullptr;
    return std::make_unique<FaultPort>(std::move(real), faults_);
  }

 private:
  Faults faults_;
};

class Link : public ::testing::Test {
 protected:
  void SetUp() override {
    // PortPath maps COM9 to this variable's value, so the exchange opens the pseudo-terminal.
    setenv("KADENZ_COM9", pty_.path().c_str(), 1);
    GetLinkState().PortName = "COM9";
    // Shortens each one-byte wait, so silent-device cases end in about 200 ms instead of 5 s.
    GetLinkState().ReplyTimeoutMs = 200;
  }
  void TearDown() override {
    // Cases point Env at stack objects; resetting it keeps later tests from using a destroyed
    // environment.
    GetLinkState().Env = &serial::DefaultSerialEnv();
    GetLinkState().ReplyTimeoutMs = kReplyTimeoutMs;
  }
  // Runs one exchange and returns its result with the trace lines it added.
  std::pair<int, std::string> Exchange() {
    const std::string before = ReadTrace();
    std::vector<uint8_t> reply;
    const int r = ExchangeFrame(BuildRequestFrame(0, 0x31, {}), reply);
    // Keeps only the tail that this exchange appended to the trace.
    return {r, ReadTrace().substr(before.size())};
  }
  Pty pty_;
};

TEST_F(Link, EachFailureWhileCollectingTheReplyGives131AndItsTraceLine) {
  struct Case {
    const char* name;
    Faults faults;
    std::string line;
  } cases[] = {
      {"silent device", {}, "[paydevice/ZFMMFront:366]readdata CommTimeouts error\n"},
      {"failing read call",
       {.read_call = true},
       "[paydevice/ZFMMFront:366]readdata CommTimeouts error\n"},
      {"timeouts unreadable",
       {.get_timeouts = true},
       "[paydevice/ZFMMFront:340]GetCommTimeouts error\n"},
      {"timeouts not settable",
       {.set_timeouts = true},
       "[paydevice/ZFMMFront:355]SetCommTimeouts error\n"},
  };
  for (const auto& c : cases) {
    FaultEnv env(c.faults);
    GetLinkState().Env = &env;
    const auto [result, trace] = Exchange();
    EXPECT_EQ(result, kLinkNoReply) << c.name;
    EXPECT_EQ(trace, c.line) << c.name;
    // ExchangeFrame must release the port on every failure path.
    EXPECT_EQ(GetLinkState().PortHandle, nullptr) << c.name << ": port left open";
  }
}

TEST_F(Link, HandleThatIsNoLongerACharacterDeviceAtReadTime) {
  FaultEnv env({.file_type = serial::kFileTypePipe, .type_after_open = true});
  GetLinkState().Env = &env;
  const auto [result, trace] = Exchange();
  EXPECT_EQ(result, kLinkNoReply);
  EXPECT_TRUE(trace.starts_with("[paydevice/ZFMMFront:398]error file type hFile=")) << trace;
  // Type 3 is the injected kFileTypePipe value.
  EXPECT_TRUE(trace.ends_with(",type=3\n")) << trace;
}

TEST_F(Link, AHeldLineEndsInTheReplyTimeoutInsteadOfFreezingTheHost) {
  FaultEnv env({.stop_output = true});
  GetLinkState().Env = &env;
  // With a 300 ms write limit and the fixture's 200 ms reply timeout, the whole exchange should
  // take about half a second.
  GetLinkState().WriteTimeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  const auto [result, trace] = Exchange();
  const auto waited = std::chrono::steady_clock::now() - start;
  // Restored here because TearDown does not reset WriteTimeoutMs.
  GetLinkState().WriteTimeoutMs = kWriteTimeoutMs;
  EXPECT_EQ(result, kLinkNoReply);
  EXPECT_EQ(trace, "[paydevice/ZFMMFront:366]readdata CommTimeouts error\n");
  EXPECT_GE(waited, std::chrono::milliseconds(300)) << "the write waited for the line";
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  uint8_t byte;
  // The master read is expected to fail, meaning no request byte reached the peer.
  EXPECT_EQ(read(pty_.master(), &byte, 1), -1) << "nothing went out";
}

TEST_F(Link, OpenedPortHasNoFlowControlWhateverTheLineHadBefore) {
  {
    // A separate handle sets hardware and software flow control on the terminal before OpenPort
    // applies its own line settings.
    const int fd = open(pty_.path().c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    tcgetattr(fd, &tio);
    tio.c_cflag |= CRTSCTS;
    tio.c_iflag |= IXON | IXOFF;
    tcsetattr(fd, TCSANOW, &tio);
    close(fd);
  }
  auto port = OpenPort("COM9", kBaudRate);
  ASSERT_NE(port, nullptr);
  termios tio{};
  ASSERT_EQ(tcgetattr(port->Handle(), &tio), 0);
  EXPECT_FALSE(tio.c_cflag & CRTSCTS);
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
  // The mode string sets 9600 baud.
  EXPECT_EQ(cfgetospeed(&tio), B9600);
}

TEST_F(Link, OpenFailuresGive142WithoutTraceLines) {
  char file[] = "/tmp/zfmm_not_a_tty_XXXXXX";
  // Creates a regular file, which OpenPort must refuse because it is not a character device.
  close(mkstemp(file));
  // Keeps COM9 open, so the exclusive open in the "held" case fails.
  auto held = OpenPort("COM9", kBaudRate);
  ASSERT_NE(held, nullptr);
  // A terminal reachable as ./COM-7: a negative port number must not open it.
  ASSERT_EQ(symlink(pty_.path().c_str(), "COM-7"), 0);
  Pty other;
  ASSERT_EQ(symlink(other.path().c_str(), "COM7"), 0);
  struct Case {
    const char* name;
    std::string port;
  } cases[] = {
      {"port never set", "COM0"},        {"missing device", "/nonexistent/ttyS0"},
      {"not a character device", file},  {"held by another opener", "COM9"},
      {"the null device", "/dev/null"},  {"the zero device", "/dev/zero"},
      {"negative port number", "COM-7"}, {"relative name", "COM7/."},
  };
  for (const auto& c : cases) {
    GetLinkState().PortName = c.port;
    const auto [result, trace] = Exchange();
    EXPECT_EQ(result, kLinkOpenFailed) << c.name;
    // OpenPort writes no trace entry, so open failures add nothing to the trace.
    EXPECT_EQ(trace, "") << c.name;
  }
  unlink(file);
  unlink("COM-7");
  unlink("COM7");
}

TEST(Port, SetParamNumbersIncludingNegativeOnes) {
  struct Case {
    const char* param;
    int32_t n;
  } cases[] = {
      {"3", 3},
      {"  +7abc", 7},
      {"\t7.9", 7},
      {"abc", 0},
      {"", 0},
      {"-7", -7},
      {"99999999999999", 2147483647},
      {"-99999999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePortParam(c.param), c.n) << c.param;
}

TEST_F(Link, ReplyOf249BytesIsAcceptedAndA250thByteOverflowsEvenWhenItIsTheEndByte) {
  struct Case {
    size_t length;
    int result;
    bool traced;
  } cases[] = {{249, 0, false}, {250, kLinkOverflow, true}, {300, kLinkOverflow, true}};
  for (const auto& c : cases) {
    auto port = OpenPort("COM9", kBaudRate);
    ASSERT_NE(port, nullptr);
    std::vector<uint8_t> reply(c.length, 'A');
    // The end byte sits at the last position, so only the length decides between a good reply and
    // an overflow.
    reply[c.length - 1] = kEtx;
    pty_.Send(reply);
    std::vector<uint8_t> buffer(kReceiveBufferSize);
    const std::string before = ReadTrace();
    // A good read returns its byte count, here 249, in place of 0.
    EXPECT_EQ(ReadReply(*port, buffer, 200), c.result == 0 ? 249 : c.result) << c.length;
    const std::string trace = ReadTrace().substr(before.size());
    EXPECT_EQ(trace, c.traced ? "[paydevice/ZFMMFront:373]data full >256 error\n" : "");
  }
}

TEST_F(Link, ZeroTimeoutReturnsAtOnceWithWhatHasArrived) {
  auto port = OpenPort("COM9", kBaudRate);
  pty_.Send(
      Bytes("\x02"
            "00"));
  // Gives the sent bytes time to reach the port before the zero-timeout read.
  usleep(20000);
  std::vector<uint8_t> buffer(kReceiveBufferSize);
  int count = 0;
  // The start byte and "00" arrive, but no end byte comes, so the read that returns at once
  // reports -1.
  EXPECT_EQ(ReadUntilEtx(*port, buffer, count, 0), -1);
}

}  // namespace
}  // namespace ts::zfmm
