#include "platform/serial/serial.h"
#include "platform/serial/testing/pty.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace ts::serial {
namespace {

using ts::serial::testing::Pty;

TEST(SerialOpen, SecondOpenerFailsInThisProcessAndAnother) {
    Pty pty;
    auto first = DefaultSerialEnv().Open(pty.path());
    ASSERT_NE(first, nullptr);
    int error = 0;
    EXPECT_EQ(DefaultSerialEnv().Open(pty.path(), &error), nullptr);
    EXPECT_EQ(error, EBUSY);

    const pid_t child = fork();
    if (child == 0) _exit(DefaultSerialEnv().Open(pty.path()) == nullptr ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "other process opened it";

    first.reset();
    EXPECT_NE(DefaultSerialEnv().Open(pty.path()), nullptr) << "closing must release the port";
}

TEST(SerialOpen, MissingPathFailsAndRegularFileIsNotACharacterDevice) {
    int error = 0;
    EXPECT_EQ(DefaultSerialEnv().Open("/nonexistent/tty", &error), nullptr);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(DefaultSerialEnv().Open(""), nullptr);

    char name[] = "/tmp/serial_test_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    auto port = DefaultSerialEnv().Open(name);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->GetFileType(), kFileTypeDisk);
    unlink(name);

    Pty pty;
    EXPECT_EQ(DefaultSerialEnv().Open(pty.path())->GetFileType(), kFileTypeChar);
}

TEST(SerialLine, ModeStringChangesOnlyWhatItNamesAndKeepsOtherDriverSettings) {
    Pty pty;
    {
        // The driver's own setting the mode string does not name: hardware flow control.
        const int fd = open(pty.path().c_str(), O_RDWR | O_NOCTTY);
        termios tio{};
        tcgetattr(fd, &tio);
        tio.c_cflag |= CRTSCTS;
        tcsetattr(fd, TCSANOW, &tio);
        close(fd);
    }
    auto port = DefaultSerialEnv().Open(pty.path());
    ASSERT_NE(port, nullptr);
    LineSettings s;
    s.baud = 1200;
    s.parity = 'E';
    s.data_bits = 7;
    s.stop_bits = 2;
    ASSERT_TRUE(port->SetLineSettings(s));
    ASSERT_TRUE(port->GetLineSettings(s));
    ASSERT_TRUE(ApplyModeString("baud=9600 parity=N data=8 stop=1", s));
    ASSERT_TRUE(port->SetLineSettings(s));

    LineSettings now;
    ASSERT_TRUE(port->GetLineSettings(now));
    EXPECT_EQ(now.baud, 9600u);
    EXPECT_EQ(now.parity, 'N');
    EXPECT_EQ(now.data_bits, 8);
    EXPECT_EQ(now.stop_bits, 1);
    termios tio{};
    tcgetattr(port->Handle(), &tio);
    EXPECT_TRUE(tio.c_cflag & CRTSCTS);
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO)) << "a serial port is a raw line";
}

TEST(SerialLine, ModeStringRefusesUnknownKeysAndValuesWithoutChangingAnything) {
    const char* bad[] = {"baud=9601", "parity=X", "data=9", "stop=3", "speed=9600", "baud"};
    for (const char* mode : bad) {
        LineSettings s;
        s.baud = 1200;
        EXPECT_FALSE(ApplyModeString(mode, s)) << mode;
        EXPECT_EQ(s.baud, 1200u) << mode;
    }
    LineSettings s;
    EXPECT_TRUE(ApplyModeString("  BAUD=2400\tParity=o ", s));
    EXPECT_EQ(s.baud, 2400u);
    EXPECT_EQ(s.parity, 'O');
}

TEST(SerialRead, WaitsForTheTotalTimeoutThenReturnsNothing) {
    Pty pty;
    auto port = DefaultSerialEnv().Open(pty.path());
    ASSERT_NE(port, nullptr);
    Timeouts t;
    t.read_total_constant = 100;
    port->SetTimeouts(t);
    uint8_t b = 0;
    size_t got = 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(port->Read(&b, 1, got));
    EXPECT_EQ(got, 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));

    ASSERT_EQ(write(pty.master(), "\x42", 1), 1);
    EXPECT_TRUE(port->Read(&b, 1, got));
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(b, 0x42);
}

TEST(SerialRead, ReturnAtOnceModeDoesNotWait) {
    Pty pty;
    auto port = DefaultSerialEnv().Open(pty.path());
    Timeouts t;
    t.read_interval = kReadIntervalReturnAtOnce;
    port->SetTimeouts(t);
    uint8_t buf[4];
    size_t got = 9;
    EXPECT_TRUE(port->Read(buf, sizeof buf, got));
    EXPECT_EQ(got, 0u);
}

TEST(SerialWrite, BytesReachThePeerAfterDrain) {
    Pty pty;
    auto port = DefaultSerialEnv().Open(pty.path());
    const uint8_t bytes[] = {0x02, 0x30, 0x03};
    size_t written = 0;
    ASSERT_TRUE(port->Write(bytes, sizeof bytes, written));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(port->Drain());
    uint8_t in[3] = {};
    ASSERT_EQ(read(pty.master(), in, 3), 3);
    EXPECT_EQ(in[2], 0x03);
}

TEST(SerialNames, ComNamesMapToTheEnvironmentOrTheSerialDevices) {
    setenv("SERIALTEST_COM7", "/tmp/link7", 1);
    setenv("SERIALTEST_COM8", "", 1);
    struct Case { const char* name; const char* path; } cases[] = {
        {"COM1", "/dev/ttyS0"}, {"COM12", "/dev/ttyS11"}, {"COM7", "/tmp/link7"},
        {"COM8", "/dev/ttyS7"}, {"COM0", ""},           {"COM-1", "COM-1"},
        {"COMX", "COMX"},       {"/dev/ttyUSB0", "/dev/ttyUSB0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolvePortName(c.name, "SERIALTEST_"), c.path) << c.name;
}

}  // namespace
}  // namespace ts::serial
