// The device module against zfmm-sim on a real pseudo-terminal: every fault the simulator
// can inject, the exclusive open across processes, a silent device, and a fault soak.
#include <dirent.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>

#include "paydevice/ZFMMFront.h"
#include "tests/paydevice/sim_fixture.h"

namespace ts::zfmm {
namespace {

using ts::testing::Simulator;
using ts::testing::TempDir;

std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The password the simulator computes for a request block.
std::string ExpectedPassword(std::span<const uint8_t> block) {
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(block.data(), block.size(), digest);
    return HexEncode(std::span(digest, kPasswordBytes));
}

struct Cheque {
    std::string account = "1234567890";
    uint8_t service = '1';
    std::string date = "20121003";
    std::string check_no = "00001234";
    std::string balance = "150000";
    std::string Expected() const {
        return ExpectedPassword(BuildPasswordRequest(account, service, date, check_no, balance));
    }
};

struct Outcome {
    int result;
    std::string value;    // password or match identifier
    std::string message;  // UTF-8
};

Outcome Password(const Cheque& c = {}) {
    Outcome o;
    AnsiString message;
    o.result = ComputePassword(c.account, c.service, c.date, c.check_no, c.balance, o.value,
                               message);
    o.message = AnsiToUtf8(message);
    return o;
}

Outcome MatchId() {
    Outcome o;
    AnsiString message;
    o.result = QueryMatchId(o.value, message);
    o.message = AnsiToUtf8(message);
    return o;
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetLinkState().PortNumber = 5;
        GetLinkState().ReplyTimeoutMs = 300;
    }
    void TearDown() override { GetLinkState().ReplyTimeoutMs = kReplyTimeoutMs; }
    TempDir dir_;
};

TEST_F(DeviceTest, MatchIdAndPasswordFromAHealthyDevice) {
    Simulator sim(dir_, {"--match", "0011AABB99"});
    ASSERT_TRUE(sim.Ready());
    EXPECT_EQ(MatchId().value, "0011AABB99");
    Cheque c;
    const Outcome p = Password(c);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.value, c.Expected());
    EXPECT_EQ(p.message, "");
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
        {"declared length 127", {"--declare", "127"}, -1, invalid, 1},
        {"noise before the start byte", {"--noise", "40"}, 0, "", 1},
        {"reply without a start byte", {"--no-start"}, -1, invalid, 1},
        {"overlong reply", {"--overlong"}, 262, Utf8(u8"接收的数据太长，超过256"), 1},
        {"reply shorter than the result", {"--short"}, -1, invalid, 1},
        {"reply without a status byte", {"--declare", "0", "--status", "0"}, -1, invalid, 1},
        {"silent device", {"--silent"}, 131, Utf8(u8"串口通讯其它错误[131]"), 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        Simulator sim(dir, c.options);
        ASSERT_TRUE(sim.Ready()) << c.name;
        Cheque cheque;
        const Outcome p = Password(cheque);
        EXPECT_EQ(p.result, c.result) << c.name;
        EXPECT_EQ(p.message, c.message) << c.name;
        EXPECT_EQ(p.value, c.result == 0 ? cheque.Expected() : "") << c.name;
        const auto requests = sim.Requests();
        ASSERT_EQ(requests.size(), c.frames) << c.name;
        for (size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i], "request seq=" + std::to_string(7 + i) +
                                       " cmd=38 n=48 checksum=ok")
                << c.name << ": resends carry consecutive sequence numbers";
        }
    }
}

TEST_F(DeviceTest, SimulatorChecksRequestsAsTheDeviceDoes) {
    Simulator sim(dir_, {});
    ASSERT_TRUE(sim.Ready());
    GetLinkState().PortName = "COM5";
    std::vector<uint8_t> bad_sum = BuildRequestFrame(0, kCmdQueryMatchId, {});
    bad_sum[bad_sum.size() - 2] = '0';
    std::vector<uint8_t> not_hex = BuildRequestFrame(0, kCmdQueryMatchId, {});
    not_hex[3] = 'Z';
    const std::vector<uint8_t> one_byte = {0x42};
    struct Case { const char* name; std::vector<uint8_t> frame; uint8_t status; } cases[] = {
        {"checksum wrong", bad_sum, 0x11},
        {"not hexadecimal", not_hex, 0x90},
        {"unknown command", BuildRequestFrame(0, 0x35, {}), 0xFF},
        {"match request with data", BuildRequestFrame(0, kCmdQueryMatchId, one_byte), 0xFE},
        {"password request of 1 byte", BuildRequestFrame(7, kCmdComputePassword, one_byte), 0xFE},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> received, data;
        ASSERT_EQ(ExchangeFrame(c.frame, received), kLinkOk) << c.name;
        ASSERT_TRUE(ParseReplyFrame(received, data)) << c.name;
        ASSERT_EQ(data.size(), 1u) << c.name;
        EXPECT_EQ(data[0], c.status) << c.name;
    }
}

TEST_F(DeviceTest, ChequeFieldsReachTheDeviceAsPacked) {
    Simulator sim(dir_, {});
    ASSERT_TRUE(sim.Ready());
    struct Case { const char* name; Cheque cheque; } cases[] = {
        {"40-digit account", {std::string(20, '1') + std::string(20, '2'), '3', "20240229", "1",
                              "99999999"}},
        {"empty service and short fields", {"5", 0, "", "", ""}},
    };
    for (const auto& c : cases) {
        const Outcome p = Password(c.cheque);
        EXPECT_EQ(p.result, 0) << c.name;
        EXPECT_EQ(p.value, c.cheque.Expected()) << c.name;
    }
}

TEST_F(DeviceTest, PortHeldByAnotherProcessGives142) {
    Simulator sim(dir_, {});
    ASSERT_TRUE(sim.Ready());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        auto port = serial::DefaultSerialEnv().Open(sim.link());
        const char c = port ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    const Outcome m = MatchId();
    kill(holder, SIGKILL);
    ts::testing::Wait(holder);
    EXPECT_EQ(m.result, kLinkOpenFailed);
    EXPECT_EQ(m.message, Utf8(u8"串口通讯其它错误[142]"));
    EXPECT_TRUE(sim.Requests().empty());
    EXPECT_EQ(MatchId().result, 0) << "the port is free again once the holder is gone";
}

TEST_F(DeviceTest, SilentDeviceCostsTheFullFiveSecondsPerFrame) {
    Simulator sim(dir_, {"--silent"});
    ASSERT_TRUE(sim.Ready());
    GetLinkState().ReplyTimeoutMs = kReplyTimeoutMs;
    const auto start = std::chrono::steady_clock::now();
    const Outcome m = MatchId();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(m.result, kLinkNoReply);
    EXPECT_GE(waited, std::chrono::milliseconds(5000));
    EXPECT_LT(waited, std::chrono::milliseconds(7000));
}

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
    std::vector<std::string> script;
    bool password;
    int result;
    std::string message;
};

SoakStep RandomStep(std::mt19937& rng) {
    const std::string invalid = Utf8(u8"支付密码器校验码错误!");
    SoakStep s;
    s.password = rng() % 2 == 0;
    switch (rng() % 8) {
        case 0: s.script = {"ok"}; s.result = 0; break;
        case 1: {
            int status = 1 + static_cast<int>(rng() % 255);
            if (status == 0x10) status = 0x11;
            s.script = {"status " + std::to_string(status)};
            s.result = status;
            s.message = AnsiToUtf8(DeviceStatusText(status));
            break;
        }
        case 2: {
            const int resends = 1 + static_cast<int>(rng() % 3);
            s.script.assign(static_cast<size_t>(resends), "resend");
            if (resends < 3) s.script.push_back("ok");
            s.result = resends < 3 ? 0 : 16;
            if (resends == 3) s.message = Utf8(u8"密码器:数据包接收不完整");
            break;
        }
        case 3: s.script = {"bad-checksum"}; s.result = -1; s.message = invalid; break;
        case 4: s.script = {"declare " + std::to_string(127 + rng() % 500)}; s.result = -1;
                s.message = invalid; break;
        case 5: s.script = {"noise " + std::to_string(1 + rng() % 60)}; s.result = 0; break;
        case 6: s.script = {"overlong"}; s.result = 262;
                s.message = Utf8(u8"接收的数据太长，超过256"); break;
        default: s.script = {"short"}; s.result = -1; s.message = invalid; break;
    }
    return s;
}

TEST_F(DeviceTest, SoakOfTwoThousandExchangesWithRandomFaults) {
    std::mt19937 rng(20121003);
    std::vector<SoakStep> steps;
    std::string script;
    size_t frames = 0;
    while (frames < 2000) {
        steps.push_back(RandomStep(rng));
        for (const auto& line : steps.back().script) script += line + "\n";
        frames += steps.back().script.size();
    }
    const std::string script_path = dir_.path() + "/faults";
    std::ofstream(script_path) << script;
    Simulator sim(dir_, {"--script", script_path, "--match", "5566778899"});
    ASSERT_TRUE(sim.Ready());

    const size_t fds_before = OpenDescriptors();
    Cheque cheque;
    const std::string password = cheque.Expected();
    for (size_t i = 0; i < steps.size(); ++i) {
        const SoakStep& s = steps[i];
        const Outcome o = s.password ? Password(cheque) : MatchId();
        ASSERT_EQ(o.result, s.result) << "step " << i << ": " << s.script[0];
        ASSERT_EQ(o.message, s.message) << "step " << i;
        if (s.result == 0) {
            ASSERT_EQ(o.value, s.password ? password : "5566778899") << i;
        }
    }
    EXPECT_EQ(sim.Requests().size(), frames);
    EXPECT_EQ(OpenDescriptors(), fds_before) << "descriptors leaked";
}

}  // namespace
}  // namespace ts::zfmm
