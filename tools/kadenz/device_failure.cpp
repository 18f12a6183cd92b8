// The reasons for the link failures of the payment-password control.
#include "tools/kadenz/device_failure.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "paydevice/ZFMMFront.h"
#include "platform/serial/serial.h"

namespace kadenz {
namespace {

// Where port `name` (COMn) gets its device path from, as a clause: the environment, a port
// map, or the default.
std::string MappingSource(const std::string& name, int32_t n) {
  // The variable for COM3 is KADENZ_COM3; a set, non-empty value is reported first, then each
  // port-map file in the order PortMapFiles gives, then the default, matching the lookup order the
  // usage text describes.
  const std::string variable = "KADENZ_" + name;
  if (const char* v = std::getenv(variable.c_str()); v && *v) return "$" + variable + " names it";
  for (const std::string& file : ts::serial::PortMapFiles()) {
    if (!ts::serial::PortMapEntry(file, static_cast<uint32_t>(n)).empty())
      return "the port map " + file + " names it";
  }
  // Reached only when neither the environment nor any map file names the port; the clause names
  // the first and last map files and the exact line the user would add for this port.
  const std::vector<std::string> maps = ts::serial::PortMapFiles();
  return "no port map names it (" + maps.front() + " or " + maps.back() + ": a line \"" + name +
         " = /dev/ttyUSB0\")";
}

// Builds the sentence for the port-did-not-open result. An empty path from PortPath gets the
// no-port sentence without trying any open.
std::string OpenFailure(const std::string& name, int32_t n) {
  const std::string path = ts::zfmm::PortPath(name);
  if (path.empty()) {
    return name + ": no port is set; give the device's COM port number (1 to 255)";
  }
  int error = 0;
  // The open is tried once more only to learn its errno; if it succeeds now, the earlier failure
  // is reported as a port that was busy and has since become free.
  if (ts::serial::DefaultSerialEnv().Open(path, &error))
    return name + ": the serial port " + path + " was busy and is free now; try again";
  const std::string why = name + ": " + ts::serial::OpenFailureText(path, error);
  // A missing device and a non-terminal path add where the COMn mapping came from, so the user can
  // correct it; a busy port adds what to do; any other errno keeps only the OpenFailureText
  // sentence.
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
      return why + "; check that the device is plugged in and that " + name +
             " leads to its port (" + MappingSource(name, n) + ")";
    case ENOTTY:
      return why + "; " + name + " must lead to the device's serial port (" +
             MappingSource(name, n) + ")";
    case EBUSY:
      return why + "; close the program that holds it, or wait until it is done";
    default:
      return why;
  }
}

}  // namespace

bool IsLinkFailure(long result) {
  return result == ts::zfmm::kLinkOpenFailed || result == ts::zfmm::kLinkNoReply;
}

std::string LinkFailureReason(const std::optional<std::string>& port, long result) {
  // Without a port the number is 0, so the name becomes COM0.
  const int32_t n = port ? ts::zfmm::ParsePortParam(*port) : 0;
  const std::string name = "COM" + std::to_string(n);
  if (result == ts::zfmm::kLinkOpenFailed) return OpenFailure(name, n);
  if (result == ts::zfmm::kLinkNoReply) {
    return name + " (" + ts::zfmm::PortPath(name) +
           "): the device did not answer; check that it is switched on and connected to this "
           "port, and that " +
           name + " is the device's port";
  }
  // Every other result gives an empty string, which main tests before printing a second line.
  return {};
}

}  // namespace kadenz
