// The bill-profile dialog: the derivations of the open template (area, kind, source), its
// payment password (the area it goes to and its five sources) and the device's COM port, with
// the device's state checked on request. It edits a copy; the window saves what it gives
// (docs/bill-profile.md).
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <functional>
#include <optional>

#include "common/bill_profile.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace pagina::designer {

class BillProfileDialog : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(BillProfileDialog)

 public:
  // `checkDevice` reads the device's state on a port and returns it as one line.
  BillProfileDialog(std::function<QString(int port)> checkDevice, QWidget* parent);

  // Shows `profile` (none: an empty one) for editing.
  void Show(const std::optional<ts::BillProfile>& profile);
  // The profile the fields hold, or nothing with the reason in Problem() (a name left
  // empty or that the file cannot hold, a password without a port).
  std::optional<ts::BillProfile> Profile() const;
  QString Problem() const { return problem_; }

  // The fields, for tests and the window.
  QTableWidget* Derivations() { return derivations_; }
  void AddDerivation(const ts::Derivation& d);
  QCheckBox* HasPassword() { return hasPassword_; }
  QLineEdit* PasswordTarget() { return passwordFields_[0]; }
  // Account, service, date, cheque number and amount, in the device's order.
  QLineEdit* PasswordSource(int i) { return passwordFields_[i + 1]; }
  QSpinBox* Port() { return port_; }
  // Reads the device on the chosen port and shows its state.
  void CheckDevice();
  QString DeviceState() const;

 private:
  std::function<QString(int)> checkDevice_;
  QTableWidget* derivations_;
  QCheckBox* hasPassword_;
  QLineEdit* passwordFields_[6];
  QSpinBox* port_;
  QLabel* deviceState_;
  QLabel* problemText_;
  mutable QString problem_;
};

}  // namespace pagina::designer
