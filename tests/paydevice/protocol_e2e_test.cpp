// The device module against zfmm-sim on a real pseudo-terminal: every fault the simulator
// can inject, the exclusive open across processes, a silent device, and a fault soak.
#include <dirent.h>
#include <gtest/gtest.h>

#include <random>

#include "paydevice/ZFMMFront.h"
#include "tests/paydevice/sim_fixture.h"

namespace ts::zfmm {
namespace {

using ts::testing::Simulator;
using ts::testing::TempFolder;

// Reinterprets the bytes of a u8 literal as a std::string without converting them, so expected
// texts compare byte for byte with the UTF-8 that AnsiToUtf8 produces.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// A cheque and the password the simulated device gives for it: the first 10 bytes of SHA-256
// over the 48-byte request block, worked out outside this code from the packed block (for
// the first cheque: 15 zero bytes, 00000000000000000000001234567890, 31, 20121003, 00001234,
// 0000000000150000).
struct Cheque {
  std::string account = "1234567890";
  uint8_t service = '1';
  std::string date = "20121003";
  std::string check_no = "00001234";
  std::string balance = "150000";
  std::string expected = "ABBE4188B48E786C4852";
};

struct Outcome {
  int result;
  std::string value;    // password or match identifier
  std::string message;  // UTF-8
};

// Sends the cheque's fields through ComputePassword and converts the device module's ANSI message
// to UTF-8, so a test can compare it with u8 literals.
Outcome Password(const Cheque& c = {}) {
  Outcome o;
  AnsiString message;
  o.result = ComputePassword(c.account, c.service, c.date, c.check_no, c.balance, o.value, message);
  o.message = AnsiToUtf8(message);
  return o;
}

// Same as Password, but for QueryMatchId, which takes no cheque data.
Outcome MatchId() {
  Outcome o;
  AnsiString message;
  o.result = QueryMatchId(o.value, message);
  o.message = AnsiToUtf8(message);
  return o;
}

class DeviceTest : public ::testing::Test {
 protected:
  // Port 5 matches the Simulator's default port, which sets KADENZ_COM5. The 300 ms reply timeout
  // lets the fault cases that wait for an answer end quickly.
  void SetUp() override {
    GetLinkState().PortNumber = 5;
    GetLinkState().ReplyTimeoutMs = 300;
  }
  // The link state is global, so the shortened timeout is restored or it would carry into the next
  // test.
  void TearDown() override { GetLinkState().ReplyTimeoutMs = kReplyTimeoutMs; }
  TempFolder dir_;
};

TEST_F(DeviceTest, MatchIdAndPasswordFromAHealthyDevice) {
  Simulator sim(dir_, {"--match", "0011AABB99"});
  ASSERT_TRUE(sim.Ready());
  EXPECT_EQ(MatchId().value, "0011AABB99");
  Cheque c;
  const Outcome p = Password(c);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.value, c.expected);
  EXPECT_EQ(p.message, "");
  // The simulator's log holds one line per request frame. The match request goes out as sequence 0
  // with command 31 and no data; the password request goes out as sequence 7 with command 38 and
  // the 48-byte block.
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "request seq=0 cmd=31 n=0 checksum=ok");
  EXPECT_EQ(requests[1], "request seq=7 cmd=38 n=48 checksum=ok");
}

TEST_F(DeviceTest, EachInjectedFaultGivesItsResultAndMessage) {
  const std::string invalid = Utf8(u8"支付密码器校验码错误!");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int result;
    std::string message;
    size_t frames;
  } cases[] = {
      {"unknown status", {"--status", "7"}, 7, Utf8(u8"支付密码器:不知道的错误码0x07"), 1},
      {"known status", {"--status", "0x2A"}, 0x2A, Utf8(u8"密码器:金额超限"), 1},
      {"0x10 three times", {"--resend", "3"}, 16, Utf8(u8"密码器:数据包接收不完整"), 3},
      {"0x10 once", {"--resend", "1"}, 0, "", 2},
      {"0x10 twice", {"--resend", "2"}, 0, "", 3},
      {"bad checksum is not resent", {"--bad-checksum"}, -1, invalid, 1},
      {"declared length 127, more than the frame carries", {"--declare", "127"}, -1, invalid, 1},
      {"noise before the start byte", {"--noise", "40"}, 0, "", 1},
      {"reply without a start byte", {"--no-start"}, -1, invalid, 1},
      {"overlong reply", {"--overlong"}, 262, Utf8(u8"接收的数据太长，超过256"), 1},
      {"reply shorter than the result", {"--short"}, -1, invalid, 1},
      {"reply without a status byte", {"--declare", "0", "--status", "0"}, -1, invalid, 1},
      {"silent device", {"--silent"}, 131, Utf8(u8"串口通讯其它错误[131]"), 1},
  };
  // Each case gets a fresh folder and simulator, so the request log and any queued fault start
  // empty. Otherwise the frame counts of earlier cases would add up.
  for (const auto& c : cases) {
    TempFolder dir;
    Simulator sim(dir, c.options);
    ASSERT_TRUE(sim.Ready()) << c.name;
    Cheque cheque;
    const Outcome p = Password(cheque);
    EXPECT_EQ(p.result, c.result) << c.name;
    EXPECT_EQ(p.message, c.message) << c.name;
    // On any nonzero result the module must leave the password empty.
    EXPECT_EQ(p.value, c.result == 0 ? cheque.expected : "") << c.name;
    const auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), c.frames) << c.name;
    for (size_t i = 0; i < requests.size(); ++i) {
      // Resends count up from 7. For example, the three-resend case expects frames with seq=7, 8
      // and 9, each carrying the same 48 bytes.
      EXPECT_EQ(requests[i], "request seq=" + std::to_string(7 + i) + " cmd=38 n=48 checksum=ok")
          << c.name << ": resends carry consecutive sequence numbers";
    }
  }
}

// string_view from a const char* stops at the first NUL, so the frames below contain no NUL bytes.
std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The simulator's frames on the line, byte for byte, with checksums worked out by hand.
TEST_F(DeviceTest, SimulatorAnswersRequestsAsTheDeviceDoes) {
  Simulator sim(dir_, {});
  ASSERT_TRUE(sim.Ready());
  GetLinkState().PortName = "COM5";
  // Each literal is split after "\x02" because a hex escape would otherwise swallow the hex digits
  // that follow it.
  struct Case {
    const char* name;
    const char* request;
    const char* reply;
  } cases[] = {
      {"match identifier",
       "\x02"
       "003100000093"
       "\x03",
       "\x02"
       "0031000600A1B2C3D4E50CA6"
       "\x03"},
      {"checksum wrong",
       "\x02"
       "003100000090"
       "\x03",
       "\x02"
       "003100011100D7"
       "\x03"},
      {"not hexadecimal",
       "\x02"
       "00Z100000093"
       "\x03",
       "\x02"
       "00000001900092"
       "\x03"},
      {"unknown command",
       "\x02"
       "00350000009F"
       "\x03",
       "\x02"
       "00350001FF01D5"
       "\x03"},
      {"match request with data",
       "\x02"
       "00310001420108"
       "\x03",
       "\x02"
       "00310001FE01C4"
       "\x03"},
      {"password request of 1 byte",
       "\x02"
       "07380001420147"
       "\x03",
       "\x02"
       "07380001FE0203"
       "\x03"},
  };
  // All cases use the one simulator in turn, and each reply is compared with its expected frame
  // byte for byte, checksum included.
  for (const auto& c : cases) {
    std::vector<uint8_t> received;
    ASSERT_EQ(ExchangeFrame(Bytes(c.request), received), kLinkOk) << c.name;
    EXPECT_EQ(std::string(received.begin(), received.end()), c.reply) << c.name;
  }
}

TEST_F(DeviceTest, ChequeFieldsReachTheDeviceAsPacked) {
  Simulator sim(dir_, {});
  ASSERT_TRUE(sim.Ready());
  // The expected passwords were worked out outside this code from the packed block. A 40-digit
  // account, a zero service byte and empty fields must all pack without error.
  struct Case {
    const char* name;
    Cheque cheque;
  } cases[] = {
      {"40-digit account",
       {std::string(20, '1') + std::string(20, '2'), '3', "20240229", "1", "99999999",
        "74AF8EB93E1CE14D13D4"}},
      {"empty service and short fields", {"5", 0, "", "", "", "A338EAF3D89FBF5150B6"}},
  };
  for (const auto& c : cases) {
    const Outcome p = Password(c.cheque);
    EXPECT_EQ(p.result, 0) << c.name;
    EXPECT_EQ(p.value, c.cheque.expected) << c.name;
  }
}

TEST_F(DeviceTest, PortHeldByAnotherProcessGives142) {
  Simulator sim(dir_, {});
  ASSERT_TRUE(sim.Ready());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t test = getpid();
  const pid_t holder = fork();
  // The child opens the port and holds it, reports 'y' or 'n' through the pipe, then waits in
  // pause() until it is killed. EndWithTest stops it from outliving the test.
  if (holder == 0) {
    ts::testing::EndWithTest(test);
    auto port = serial::DefaultSerialEnv().Open(sim.link());
    const char c = port ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  // MatchId runs only while the child reports that it holds the port; otherwise an empty Outcome
  // stands in its place.
  const bool held = read(ready[0], &c, 1) == 1 && c == 'y';
  const Outcome m = held ? MatchId() : Outcome{};
  // The holder is killed and reaped before any ASSERT. A failing assertion returns early, and
  // doing this first keeps the child from being left running.
  kill(holder, SIGKILL);
  ts::testing::Wait(holder);
  ASSERT_TRUE(held) << "the other process did not open the port";
  EXPECT_EQ(m.result, kLinkOpenFailed);
  EXPECT_EQ(m.message, Utf8(u8"串口通讯其它错误[142]"));
  // The open fails before any frame is written, so the simulator logs nothing.
  EXPECT_TRUE(sim.Requests().empty());
  EXPECT_EQ(MatchId().result, 0) << "the port is free again once the holder is gone";
}

TEST_F(DeviceTest, SilentDeviceCostsTheFullFiveSecondsPerFrame) {
  Simulator sim(dir_, {"--silent"});
  ASSERT_TRUE(sim.Ready());
  // Unlike SetUp's 300 ms, this test waits with the module's own timeout. The test asserts a wait
  // of at least 5 s, and the 7 s bound leaves 2 s of slack.
  GetLinkState().ReplyTimeoutMs = kReplyTimeoutMs;
  const auto start = std::chrono::steady_clock::now();
  const Outcome m = MatchId();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(m.result, kLinkNoReply);
  EXPECT_GE(waited, std::chrono::milliseconds(5000));
  EXPECT_LT(waited, std::chrono::milliseconds(7000));
}

// readdir also yields "." and "..", plus the descriptor that opendir itself holds. The same
// surplus appears in every count, so only comparisons between counts are meaningful.
size_t OpenDescriptors() {
  size_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// One command of the soak: the replies the simulator gives and what the module must report.
struct SoakStep {
  // One script line per frame the simulator answers.
  std::vector<std::string> script;
  // Chooses a password request over a match-identifier request.
  bool password;
  int result;
  std::string message;
};

// Device statuses and the texts the user must see for them: some of the table's rows and some
// statuses the table lacks.
struct StatusText {
  int status;
  const char8_t* text;
};
// Mixes statuses that have their own text with statuses the module reports as unknown, such as
// 0x07, 0x2B and 0xC4.
constexpr StatusText kSoakStatuses[] = {
    {0x01, u8"密码器:芯片校验码错误"},
    {0x06, u8"密码器:芯片其他错误(芯片可能已损坏)"},
    {0x07, u8"支付密码器:不知道的错误码0x07"},
    {0x11, u8"密码器:数据包校验和错误"},
    {0x2A, u8"密码器:金额超限"},
    {0x2B, u8"支付密码器:不知道的错误码0x2B"},
    {0x91, u8"密码器:通信超时"},
    {0xA3, u8"密码器:非出纳权限,请确认为联机计算，非联机发行"},
    {0xB1, u8"密码器:支付密码器已经发行"},
    {0xC4, u8"支付密码器:不知道的错误码0xC4"},
    {0xFE, u8"密码器:包长度不正确"},
    {0xFF, u8"密码器:不识别的命令码"},
};

SoakStep RandomStep(std::mt19937& rng) {
  const std::string invalid = Utf8(u8"支付密码器校验码错误!");
  SoakStep s;
  // The password choice is drawn before the fault kind. Changing the number or order of draws
  // changes every later step of the seeded soak.
  s.password = rng() % 2 == 0;
  switch (rng() % 8) {
    case 0:
      s.script = {"ok"};
      s.result = 0;
      break;
    case 1: {
      const StatusText& row = kSoakStatuses[rng() % std::size(kSoakStatuses)];
      s.script = {"status " + std::to_string(row.status)};
      s.result = row.status;
      s.message = Utf8(row.text);
      break;
    }
    case 2: {
      // With 1 or 2 resends an "ok" line follows, so two resends take three frames and end with
      // result 0. Three resends end with result 16 and no "ok" line, because the module stops
      // asking after the third.
      const int resends = 1 + static_cast<int>(rng() % 3);
      s.script.assign(static_cast<size_t>(resends), "resend");
      if (resends < 3) s.script.push_back("ok");
      s.result = resends < 3 ? 0 : 16;
      if (resends == 3) s.message = Utf8(u8"密码器:数据包接收不完整");
      break;
    }
    case 3:
      s.script = {"bad-checksum"};
      s.result = -1;
      s.message = invalid;
      break;
    case 4:
      // Declared lengths range from 127 to 626, always more than the frame carries.
      s.script = {"declare " + std::to_string(127 + rng() % 500)};
      s.result = -1;
      s.message = invalid;
      break;
    case 5:
      // Between 1 and 60 noise bytes come before the start byte, and the reply must still be read.
      s.script = {"noise " + std::to_string(1 + rng() % 60)};
      s.result = 0;
      break;
    case 6:
      s.script = {"overlong"};
      s.result = 262;
      s.message = Utf8(u8"接收的数据太长，超过256");
      break;
    default:
      s.script = {"short"};
      s.result = -1;
      s.message = invalid;
      break;
  }
  return s;
}

TEST_F(DeviceTest, SoakOfTwoThousandExchangesWithRandomFaults) {
  // The fixed seed replays the same steps on every run, so a failing step number can be
  // reproduced.
  std::mt19937 rng(20121003);
  std::vector<SoakStep> steps;
  std::string script;
  size_t frames = 0;
  // Whole steps are added, so the total can pass 2000. For example, at 1999 frames a three-resend
  // step ends the loop at 2002.
  while (frames < 2000) {
    steps.push_back(RandomStep(rng));
    for (const auto& line : steps.back().script) script += line + "\n";
    frames += steps.back().script.size();
  }
  const std::string script_path = dir_.path() + "/faults";
  // The temporary stream is flushed and closed at the end of this statement, before the simulator
  // reads the script.
  std::ofstream(script_path) << script;
  Simulator sim(dir_, {"--script", script_path, "--match", "5566778899"});
  ASSERT_TRUE(sim.Ready());

  // The count is taken after the simulator is ready, so a later difference can only come from
  // descriptors the module left open across the commands.
  const size_t fds_before = OpenDescriptors();
  Cheque cheque;
  const std::string password = cheque.expected;
  for (size_t i = 0; i < steps.size(); ++i) {
    const SoakStep& s = steps[i];
    const Outcome o = s.password ? Password(cheque) : MatchId();
    // ASSERT stops at the first mismatch. The script lines after it are then never consumed, and
    // the frame count below would not be reached.
    ASSERT_EQ(o.result, s.result) << "step " << i << ": " << s.script[0];
    ASSERT_EQ(o.message, s.message) << "step " << i;
    if (s.result == 0) {
      ASSERT_EQ(o.value, s.password ? password : "5566778899") << i;
    }
  }
  // Every script line is meant to be consumed by exactly one request frame.
  EXPECT_EQ(sim.Requests().size(), frames);
  EXPECT_EQ(OpenDescriptors(), fds_before) << "descriptors leaked";
}

}  // namespace
}  // namespace ts::zfmm
