// The payment-password device as the designer uses it: the Kadenz control, created from the
// COM registry as any host creates it, told the port of the template's bill profile; its
// state (the match identifier, or why it cannot be reached) and the password of one bill.
// Each call blocks until the device has answered (up to the link's timeouts).
//
// Threading: GUI thread of the designer only (the control is apartment-threaded).
#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace kadenz {
class KadenzClient;
}

namespace pagina::designer {

// What one call of the device came to.
struct DeviceAnswer {
  bool ok = false;
  QString value;   // the match identifier or the password, when ok
  QString reason;  // why not, naming the port and what to check, when not ok
};

class PasswordDevice {
  Q_DECLARE_TR_FUNCTIONS(PasswordDevice)

 public:
  PasswordDevice();
  ~PasswordDevice();

  // Reads the match identifier of the device on COM`port`.
  DeviceAnswer Check(int port);
  // Computes the payment password from the five texts of ts::PasswordArguments.
  DeviceAnswer Compute(int port, const std::vector<std::string>& inputs);

 private:
  DeviceAnswer Call(int port, const char* member, const std::vector<std::string>& args,
                    size_t headLength);

  std::unique_ptr<kadenz::KadenzClient> control_;
};

// The device's state in one line for the user: "COM5: ready (match identifier …)" or why not.
QString DeviceStateText(int port, const DeviceAnswer& answer);

}  // namespace pagina::designer
