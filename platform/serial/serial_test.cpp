/*
 * Tests the serial layer against pseudo-terminals, where the slave side plays the port and the
 * master side plays the device at the far end. The tests cover the exclusive open, both in this
 * process and in a forked child, and the refusal of paths that are not terminals, checked by
 * errno. They also cover the UUCP lock file, how mode strings reach the driver's settings, read
 * timeouts, and writes and drains on a line whose output is stopped. The last tests check COM-name
 * resolution through the environment, the port map and the default devices, and the user-facing
 * failure texts. Each test makes its own `Pty`, but all of them share the process-wide
 * `DefaultSerialEnv()`.
 */
#include "platform/serial/serial.h"
#include "platform/serial/testing/pty.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace ts::serial {
namespace {

using ts::serial::testing::Pty;

// Holding one open must refuse a second opener in this process with EBUSY and in a forked process
// too, and dropping the first must release the port.
TEST(SerialOpen, SecondOpenerFailsInThisProcessAndAnother) {
  Pty pty;
  auto first = DefaultSerialEnv().Open(pty.path());
  ASSERT_NE(first, nullptr);
  int error = 0;
  EXPECT_EQ(DefaultSerialEnv().Open(pty.path(), &error), nullptr);
  EXPECT_EQ(error, EBUSY);

  // The child reports through its exit code: 0 means its open was refused, 1 means it got the
  // port.
  const pid_t child = fork();
  if (child == 0) _exit(DefaultSerialEnv().Open(pty.path()) == nullptr ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "other process opened it";

  // Destroying the port object is what closes it, so the open that follows must succeed.
  first.reset();
  EXPECT_NE(DefaultSerialEnv().Open(pty.path()), nullptr) << "closing must release the port";
}

TEST(SerialOpen, OnlyAnExistingTerminalOpens) {
  // A regular file from mkstemp is the case of an existing path that is not a terminal, so it must
  // fail with ENOTTY.
  char name[] = "/tmp/serial_test_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {"/nonexistent/tty", ENOENT},
      {"", ENOENT},
      // Character devices that are not serial lines: they would "accept" every write and
      // answer with nothing (/dev/null) or with endless zero bytes (/dev/zero).
      {"/dev/null", ENOTTY},
      {"/dev/zero", ENOTTY},
      {name, ENOTTY},
  };
  for (const auto& c : cases) {
    int error = 0;
    EXPECT_EQ(DefaultSerialEnv().Open(c.path, &error), nullptr) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  unlink(name);

  Pty pty;
  // The error starts at -1 so the check below proves that a successful open writes 0 into it.
  int error = -1;
  auto port = DefaultSerialEnv().Open(pty.path(), &error);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(port->GetFileType(), kFileTypeChar);
}

// The UUCP lock file of a pseudo-terminal /dev/pts/N: "LCK..N".
std::string LockFileOf(const Pty& pty) {
  // For a pty path such as /dev/pts/5, the file name part gives "/var/lock/LCK..5".
  return std::string("/var/lock/LCK..") + std::filesystem::path(pty.path()).filename().string();
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) {
  // The stream is a temporary, so the text is flushed and the file closed before the function
  // returns.
  std::ofstream(path, std::ios::binary) << text;
}

// A process number that runs no process: a child that has exited and been reaped.
pid_t DeadPid() {
  // The child exits at once and is reaped, so its process number names no running process when it
  // is returned.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

std::string LockText(pid_t pid) {
  char text[16];
  // The number is right-aligned in ten characters and followed by a line feed: pid 1 gives nine
  // spaces, "1" and "\n", the same as the literal written below.
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  return text;
}

TEST(SerialOpen, HonoursAndWritesTheUucpLockFilesOfOtherSerialPrograms) {
  // Tests that rely on lock files are skipped where the test user cannot create them.
  if (access("/var/lock", W_OK) != 0) GTEST_SKIP() << "/var/lock is not writable here";
  Pty pty;
  const std::string lock = LockFileOf(pty);
  {
    auto port = DefaultSerialEnv().Open(pty.path());
    ASSERT_NE(port, nullptr);
    // HDB UUCP form: the process number in ten characters and a line feed.
    EXPECT_EQ(ReadText(lock), LockText(getpid()));
    // The second open is refused, and the following check shows that the refused opener did not
    // rewrite or remove the holder's lock.
    EXPECT_EQ(DefaultSerialEnv().Open(pty.path()), nullptr);
    EXPECT_EQ(ReadText(lock), LockText(getpid())) << "a refused opener leaves the lock alone";
  }
  // The port was destroyed at the end of the scope above, so its lock file must be gone.
  EXPECT_FALSE(std::filesystem::exists(lock)) << "closing the port removes its lock file";

  // Held by a running program (process 1 always runs): the port is busy, the lock stays.
  WriteText(lock, "         1\n");
  int error = 0;
  EXPECT_EQ(DefaultSerialEnv().Open(pty.path(), &error), nullptr);
  EXPECT_EQ(error, EBUSY);
  EXPECT_EQ(ReadText(lock), "         1\n");

  // Left behind by a program that has ended: stale, replaced by ours.
  WriteText(lock, LockText(DeadPid()));
  // A lock naming a reaped child counts as stale: the open succeeds, and the file now holds this
  // process's number.
  auto port = DefaultSerialEnv().Open(pty.path(), &error);
  ASSERT_NE(port, nullptr) << error;
  EXPECT_EQ(ReadText(lock), LockText(getpid()));
  port.reset();
  EXPECT_FALSE(std::filesystem::exists(lock));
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
  ASSERT_TRUE(port->GetLineSettings(s));
  EXPECT_TRUE(s.rts_cts) << "read back from the driver";
  s.baud = 1200;
  s.parity = 'E';
  s.data_bits = 7;
  s.stop_bits = 2;
  // The settings are written and read back before the mode string is applied, so the string works
  // on what the driver actually holds.
  ASSERT_TRUE(port->SetLineSettings(s));
  ASSERT_TRUE(port->GetLineSettings(s));
  // This string names all four line keys but no flow control, so the CRTSCTS set above must be
  // cleared.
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
  // A mode string without flow-control keys leaves none: the hardware flow control another
  // program left on the line is gone.
  EXPECT_FALSE(tio.c_cflag & CRTSCTS);
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
  EXPECT_TRUE(tio.c_cflag & CLOCAL) << "modem lines kept out of the way";
  EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO)) << "a serial port is a raw line";

  // Naming the flow controls turns them on, and the termios flags confirm it.
  ASSERT_TRUE(ApplyModeString("octs=on xon=on", now));
  ASSERT_TRUE(port->SetLineSettings(now));
  tcgetattr(port->Handle(), &tio);
  EXPECT_TRUE(tio.c_cflag & CRTSCTS) << "flow control asked for by name";
  EXPECT_TRUE(tio.c_iflag & IXON);
}

TEST(SerialLine, ModeStringRefusesUnknownKeysAndValuesWithoutChangingAnything) {
  // Each entry has either an unknown key, a value outside the allowed range, or a key without a
  // value. Each must return false and leave the preset baud of 1200 untouched.
  const char* bad[] = {"baud=9601",  "parity=X", "data=9",  "stop=3",
                       "speed=9600", "baud",     "octs=yes"};
  for (const char* mode : bad) {
    LineSettings s;
    s.baud = 1200;
    EXPECT_FALSE(ApplyModeString(mode, s)) << mode;
    EXPECT_EQ(s.baud, 1200u) << mode;
  }
  LineSettings s;
  // Keys and values are matched without regard to case and may be separated by spaces or tabs, and
  // a lowercase parity is stored as uppercase 'O'.
  EXPECT_TRUE(ApplyModeString("  BAUD=2400\tParity=o ", s));
  EXPECT_EQ(s.baud, 2400u);
  EXPECT_EQ(s.parity, 'O');
}

TEST(SerialRead, WaitsForTheTotalTimeoutThenReturnsNothing) {
  Pty pty;
  auto port = DefaultSerialEnv().Open(pty.path());
  ASSERT_NE(port, nullptr);
  Timeouts t;
  // A total constant of 100 ms with no multiplier means a one-byte read waits about 100 ms; the
  // check allows 95 ms for timer slack.
  t.read_total_constant = 100;
  port->SetTimeouts(t);
  uint8_t b = 0;
  // `got` starts at 1 so the test sees the timeout path set it to 0.
  size_t got = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(port->Read(&b, 1, got));
  EXPECT_EQ(got, 0u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));

  // A byte written on the master side is what the port reads as input from the device.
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
  // `got` starts at 9 so the test proves the return-at-once read wrote 0.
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
  // The drain comes before the master-side read, so all three bytes must already have reached the
  // peer.
  EXPECT_TRUE(port->Drain());
  uint8_t in[3] = {};
  ASSERT_EQ(read(pty.master(), in, 3), 3);
  EXPECT_EQ(in[2], 0x03);
}

TEST(SerialWrite, AHeldLineEndsTheWriteAndTheDrainInTime) {
  Pty pty;
  auto port = DefaultSerialEnv().Open(pty.path());
  ASSERT_NE(port, nullptr);
  // Output stopped, as a peer holding CTS low or having sent XOFF leaves it.
  ASSERT_EQ(tcflow(port->Handle(), TCOOFF), 0);
  Timeouts t;
  // With both write fields set to 0 the write would wait without limit, so the 150 ms constant is
  // what bounds the write and the drain.
  t.write_total_constant = 150;
  port->SetTimeouts(t);
  const uint8_t byte = 0x02;
  size_t written = 9;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port->Write(&byte, 1, written));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(written, 0u);
  // The lower bound shows the write waited for the timeout, and the upper bound shows it did not
  // hang.
  EXPECT_GE(waited, std::chrono::milliseconds(140));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));

  // Once output resumes, the same byte goes through and drains to the master.
  ASSERT_EQ(tcflow(port->Handle(), TCOON), 0);
  EXPECT_TRUE(port->Write(&byte, 1, written));
  EXPECT_TRUE(port->Drain());
  uint8_t in = 0;
  ASSERT_EQ(read(pty.master(), &in, 1), 1);
  EXPECT_EQ(in, 0x02);
}

TEST(SerialNames, ComNamesMapToTheEnvironmentThePortMapOrTheSerialDevices) {
  char tmpl[] = "/tmp/serial_names_XXXXXX";
  const std::string config = mkdtemp(tmpl);
  std::filesystem::create_directories(config + "/tessaro");
  // Of these map lines, only the ones for COM3, COM4, COM7 and the two COM10 lines have the
  // accepted form. COM4 shows that surrounding spaces and a CR before the line feed are stripped,
  // COM5 is refused because its path is relative, "COM-6" is malformed, and "COM9" has no '='.
  WriteText(config + "/tessaro/ports.conf",
            "# ports of this workstation\n"
            "COM3 = /dev/ttyUSB0\n"
            "  COM4=/dev/ttyACM1  \r\n"
            "COM5 = relative/path\n"
            "COM-6 = /dev/ttyUSB6\n"
            "COM7 = /dev/ttyUSB7\n"
            "COM9 /dev/ttyUSB9\n"
            "COM10 = /dev/ttyUSB1\n"
            "COM10 = /dev/ttyUSB2\n");
  // XDG_CONFIG_HOME points at the temporary folder, so its ports.conf becomes the user's map.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("SERIALTEST_COM7", "/tmp/link7", 1);
  // An empty variable counts as unset, so COM8 falls through; it has no map entry, so it gets
  // /dev/ttyS7.
  setenv("SERIALTEST_COM8", "", 1);
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"COM12", "/dev/ttyS11"},
      {"COM7", "/tmp/link7"},
      {"COM8", "/dev/ttyS7"},
      {"COM3", "/dev/ttyUSB0"},
      {"COM4", "/dev/ttyACM1"},
      {"COM5", "/dev/ttyS4"},
      {"COM9", "/dev/ttyS8"},
      {"COM10", "/dev/ttyUSB2"},
      {"COM6", "/dev/ttyS5"},
      {"COM0", ""},
      {"COM-7", ""},
      {"COM+7", ""},
      {"COMX", ""},
      {"COM99999999999", ""},
      {"ttyS0", ""},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePortName(c.name, "SERIALTEST_"), c.path) << c.name;

  const std::vector<std::string> files = PortMapFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], config + "/tessaro/ports.conf") << "the user's map comes first";
  EXPECT_EQ(files[1], "/etc/tessaro/ports.conf");
  // Without XDG_CONFIG_HOME, the user's map is looked for under $HOME/.config.
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/teller", 1);
  EXPECT_EQ(PortMapFiles()[0], "/home/teller/.config/tessaro/ports.conf");
  std::filesystem::remove_all(config);
}

TEST(SerialNames, OpenFailuresAreExplainedAndMissingPermissionNamesTheGroup) {
  EXPECT_EQ(OpenFailureText("/dev/ttyS9", ENOENT), "there is no serial port /dev/ttyS9");
  EXPECT_EQ(OpenFailureText("/dev/null", ENOTTY), "/dev/null is not a serial port");
  EXPECT_EQ(OpenFailureText("/dev/ttyS0", EBUSY),
            "the serial port /dev/ttyS0 is in use by another program");
  // The first three texts need no device. The permission text needs a device that the test user is
  // denied, which takes root to set up.
  if (getuid() != 0) GTEST_SKIP() << "needs root to make a device the test user may not open";
  // A real port whose group lets only its members in, opened by a user outside it.
  const struct group* dialout = getgrnam("dialout");
  if (!dialout) GTEST_SKIP() << "no group dialout on this system";
  Pty pty;
  // The device is given group dialout and mode 0660, so only root and the group's members may open
  // it.
  ASSERT_EQ(chown(pty.path().c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(pty.path().c_str(), 0660), 0);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    int error = 0;
    // The child drops its supplementary groups and becomes uid and gid 65534, which are outside
    // dialout. It exits with 2 if dropping fails and with 3 if the open unexpectedly succeeds.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    if (DefaultSerialEnv().Open(pty.path(), &error)) _exit(3);
    const std::string text = OpenFailureText(pty.path(), error);
    (void)!write(pipe_fds[1], text.data(), text.size());
    _exit(0);
  }
  // Closing the parent's write end lets the read see end of file once the child exits, so it
  // cannot block forever.
  close(pipe_fds[1]);
  char buf[512] = {};
  const ssize_t n = read(pipe_fds[0], buf, sizeof buf - 1);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0),
            "no permission to open the serial port " + pty.path() +
                ": the user must be a member of the group dialout (for example `sudo adduser "
                "$USER dialout`, then log in again)");
}

}  // namespace
}  // namespace ts::serial
