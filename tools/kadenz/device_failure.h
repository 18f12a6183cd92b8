// Why a call of the payment-password control gave no result, in words for the user: the port
// that SetParam selected, the device path that port leads to and where that mapping comes
// from, and what to check. Every host of the control in this project (kadenz, pagina, the
// designer) gives these same sentences. Reads the environment and the port-map files and
// tries the port once; call it on the thread that made the failed call, after the call.
#pragma once

#include <optional>
#include <string>

namespace kadenz {

// The reason for result `result` of ReadMatchID or ZFMM2_CalcZFMM on the port that SetParam
// was given `port` (its text; nothing when SetParam was not called):
//   142 (the port did not open): "COM3: there is no serial port /dev/ttyS2; check that ...";
//   131 (no reply): "COM3 (/dev/ttyUSB0): the device did not answer; check that ...".
// Empty for every other result, which the device's own message in RetString explains.
std::string LinkFailureReason(const std::optional<std::string>& port, long result);

// True for the results that LinkFailureReason explains: the device was not reached.
bool IsLinkFailure(long result);

}  // namespace kadenz
