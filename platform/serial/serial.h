// Serial ports with the semantics the device link expects: an exclusive open of an existing
// character device, a raw line configured by a mode string ("baud=9600 parity=N data=8
// stop=1") on top of the port's current settings, per-port read timeouts in milliseconds,
// and writes that can be drained until the bytes have left the driver, each within its time.
//
// Everything here reports failure by its return value and never throws. `SerialEnv` is the
// operating-system edge: production code uses `DefaultSerialEnv()`, tests may wrap it to
// inject faults. A `SerialPort` is used by one thread at a time; distinct ports and the
// default environment may be used from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts::serial {

// The file type numbers a port reports (the values the link writes into its trace lines).
enum FileType : int {
  kFileTypeUnknown = 0,
  kFileTypeDisk = 1,
  kFileTypeChar = 2,
  kFileTypePipe = 3,
};

// Read and write timeouts of a port, in milliseconds. A read of n bytes waits at most
// `read_total_multiplier * n + read_total_constant`; all read fields 0 wait without limit;
// `read_interval == kReadIntervalReturnAtOnce` with both totals 0 returns at once with what
// has arrived. A write of n bytes waits at most `write_total_multiplier * n +
// write_total_constant` for the driver to accept them, and a drain at most
// `write_total_constant`; both write fields 0 wait without limit.
struct Timeouts {
  uint32_t read_interval = 0;
  uint32_t read_total_multiplier = 0;
  uint32_t read_total_constant = 0;
  uint32_t write_total_multiplier = 0;
  uint32_t write_total_constant = 0;
};
inline constexpr uint32_t kReadIntervalReturnAtOnce = 0xFFFFFFFFu;

// Line settings of a port, as far as the mode string can name them.
struct LineSettings {
  uint32_t baud = 9600;
  char parity = 'N';      // 'N', 'E', 'O' (mark and space are not offered by the platform)
  int data_bits = 8;      // 5 to 8
  int stop_bits = 1;      // 1 or 2
  bool rts_cts = false;   // hardware flow control: output waits for the peer's CTS
  bool xon_xoff = false;  // software flow control in both directions
};

// Applies a mode string ("baud=9600 parity=N data=8 stop=1", keys in any order and case,
// each optional; "octs=on|off" and "xon=on|off" name the flow controls) to `settings`.
// Keys the string does not name keep their value, except flow control: a string that does
// not ask for it leaves none, so that a line left with flow control by another program
// cannot hold the output of a device wired with three wires.
// Returns false, leaving `settings` unchanged, on an unknown key or an unusable value.
bool ApplyModeString(std::string_view mode, LineSettings& settings);

// One open port. Closing happens when the object is destroyed.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // The handle value shown in diagnostics (the file descriptor on this platform).
  virtual int Handle() const = 0;
  // The file type of the open handle (`FileType`).
  virtual int GetFileType() const = 0;
  // Sets the driver's receive and transmit queue sizes. Returns true; this platform's
  // terminal driver has fixed queues, so the request is accepted and has no effect.
  virtual bool SetupQueues(uint32_t receive, uint32_t transmit) = 0;
  virtual bool GetTimeouts(Timeouts& out) = 0;
  virtual bool SetTimeouts(const Timeouts& timeouts) = 0;
  // Reads the current line settings from the driver / writes them back. False on failure.
  virtual bool GetLineSettings(LineSettings& out) = 0;
  virtual bool SetLineSettings(const LineSettings& settings) = 0;
  // Reads up to `count` bytes, waiting as the timeouts say. Returns false when the read call
  // itself failed (including a hung-up line); true otherwise with `got` set, 0 on a timeout.
  virtual bool Read(uint8_t* buffer, size_t count, size_t& got) = 0;
  // Writes up to `count` bytes, waiting as the write timeouts say. Returns false on failure
  // or when the time ran out; `written` tells how many went.
  virtual bool Write(const uint8_t* bytes, size_t count, size_t& written) = 0;
  // Waits until every byte written has left the driver, at most the write total constant
  // (0: without limit). False on failure or when the time ran out.
  virtual bool Drain() = 0;
};

// Opens serial ports; the edge where tests inject faults.
class SerialEnv {
 public:
  virtual ~SerialEnv() = default;
  // Opens an existing port path for reading and writing, exclusively: while it is open, any
  // other open of the same port fails, in this process or another (a file lock, the
  // terminal's exclusive mode, and the UUCP lock file "LCK..<device>" in /var/lock that
  // other serial programs honour; a lock file of a process that no longer runs is removed).
  // A path that is not a terminal (a file, /dev/null) fails with ENOTTY. Pending input and
  // output are discarded and the line is set raw (no echo, no line editing, no
  // translation), as a serial port is expected to be.
  // The process's own controlling terminal (/dev/tty, or its name) is refused as busy
  // (EBUSY); closing the port gives the line back the settings it had before it was opened.
  // Returns nullptr on failure, with `error` (if given) set to the errno value.
  virtual std::unique_ptr<SerialPort> Open(const std::string& path, int* error = nullptr) = 0;
};

// The process-wide environment on the real operating system. Never destroyed.
SerialEnv& DefaultSerialEnv();

// The folder of the UUCP lock files.
inline constexpr const char* kLockFolder = "/var/lock";

// The device path of a port name "COMn" (n a decimal number without sign): the value of the
// environment variable `<env_prefix>COMn` when set and not empty, else the port map's entry
// for COMn (see `PortMapFiles`), else "/dev/ttyS<n-1>". COM0, a negative or otherwise
// malformed number after "COM", and a relative path name no device and give "" (opening it
// fails); an absolute path is returned unchanged, so that it opens exactly the path given.
std::string ResolvePortName(std::string_view name, std::string_view env_prefix);

// The port-map files, strongest first: ${XDG_CONFIG_HOME:-$HOME/.config}/tessaro/ports.conf
// (when either variable gives an absolute folder), then /etc/tessaro/ports.conf. Each line is
// "COMn = /absolute/device/path"; blank lines and lines starting with "#" are ignored, and
// so are lines that do not have that form (docs/device-frame.md).
std::vector<std::string> PortMapFiles();

// The path that the port-map file `path` gives for "COMn", or "" when it names none (or the
// file cannot be read: ts::ReadSettingsFile refuses a FIFO, a device or more than 64 KiB).
std::string PortMapEntry(const std::string& path, uint32_t n);

// One sentence for the user on why opening the port at `path` failed with `error` (an errno
// value), naming the cause: a missing device, a device in use, a file that is not a serial
// line, the program's own terminal, or missing permission, which names the group that owns
// the device (on Debian "dialout") that the user must belong to.
std::string OpenFailureText(const std::string& path, int error);

}  // namespace ts::serial
