/*
 * Drives the payment-password control. Check and Compute both go through Call, which creates the
 * Kadenz client on first use and keeps it in control_ for later calls. Call then selects the port
 * with SetParam, invokes the named member and fetches the return string. A zero result gives an ok
 * answer carrying that string. Otherwise the reason is the kadenz link-failure text for the port
 * or, when there is none, the result code with the return string minus its head. DeviceStateText
 * turns either answer into one line for the user.
 */
#include "tools/pagina-designer/password_device.h"

#include "platform/com/com.h"
#include "tools/kadenz/device_failure.h"
#include "tools/kadenz/kadenz_client.h"
#include "tools/pagina-designer/engine_text.h"

namespace pagina::designer {

namespace {
// RetString starts with this many characters of F when a call fails.
constexpr size_t kMatchHead = 10;
// Head length cut from the return string when Compute fails, as kMatchHead is for Check.
constexpr size_t kPasswordHead = 20;
}  // namespace

PasswordDevice::PasswordDevice() = default;
PasswordDevice::~PasswordDevice() = default;

// A failed Create leaves control_ empty, so the next call tries to create the control again rather
// than staying broken.
DeviceAnswer PasswordDevice::Call(int port, const char* member,
                                  const std::vector<std::string>& args, size_t headLength) {
  DeviceAnswer a;
  if (!control_) {
    auto control = std::make_unique<kadenz::KadenzClient>();
    std::string error;
    if (ts::com::Failed(control->Create(&error))) {
      a.reason = tr("The payment-password control cannot be created: %1")
                     .arg(EngineText(QString::fromStdString(error)));
      return a;
    }
    control_ = std::move(control);
  }
  ts::com::LONG result = 0;
  std::string text;
  // SetParam goes first so the member call is made for this port; the || chain stops at the first
  // failed step, and every such failure gives the same reason naming the member.
  if (ts::com::Failed(control_->Call("SetParam", {std::to_string(port)}, &result)) ||
      ts::com::Failed(control_->Call(member, args, &result)) ||
      ts::com::Failed(control_->GetRetString(&text))) {
    a.reason = tr("The payment-password control did not take the call %1.")
                   .arg(QString::fromLatin1(member));
    return a;
  }
  // Only a zero result counts as success; the value is then the whole return string, uncut.
  if (result == 0) {
    a.ok = true;
    a.value = QString::fromStdString(text);
    return a;
  }
  // The same reason the kadenz tool gives: the port and what to check for a link failure,
  // else the device's own message.
  const std::string link = kadenz::LinkFailureReason(std::to_string(port), result);
  // A return string no longer than headLength is shown whole; with headLength 10, a 25-character
  // string shows its last 15 characters.
  const QString message =
      QString::fromStdString(text.size() > headLength ? text.substr(headLength) : text);
  // An empty link text means the result was not a link failure, so the device's code and message
  // are shown instead.
  a.reason = link.empty() ? tr("the device answered %1 (%2)").arg(result).arg(message)
                          : EngineText(QString::fromStdString(link));
  return a;
}

// ReadMatchID is called with a single empty argument.
DeviceAnswer PasswordDevice::Check(int port) { return Call(port, "ReadMatchID", {""}, kMatchHead); }

DeviceAnswer PasswordDevice::Compute(int port, const std::vector<std::string>& inputs) {
  return Call(port, "ZFMM2_CalcZFMM", inputs, kPasswordHead);
}

QString DeviceStateText(int port, const DeviceAnswer& answer) {
  if (answer.ok) {
    return PasswordDevice::tr("Payment-password device on COM%1: ready (match identifier %2).")
        .arg(port)
        .arg(answer.value);
  }
  return PasswordDevice::tr("Payment-password device on COM%1: %2").arg(port).arg(answer.reason);
}

}  // namespace pagina::designer
