// The settings of each bill type (administrators): printer, orientation, placement,
// calibration offsets and the payment-password device's port, and whether the type is shown.
//
// Threading: GUI thread only.
#pragma once

#include <QCoreApplication>
#include <QWidget>

#include "register/bill_types.h"
#include "tools/zhangtai/desk_context.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace zhangtai {

class SettingsPanel : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(SettingsPanel)

 public:
  SettingsPanel(DeskContext& context, QWidget* parent = nullptr);
  // Shows the settings of bill type `id`.
  void Show(int id);
  // Saves what the fields hold for the bill type shown.
  bool Save();
  QComboBox* Printer() const { return printer_; }
  QSpinBox* Port() const { return port_; }
  QLabel* Message() const { return message_; }

 private:
  DeskContext& ctx_;
  int shown_ = 0;
  QComboBox *type_, *printer_, *orientation_, *placement_;
  QDoubleSpinBox *offsetH_, *offsetV_;
  QSpinBox* port_;
  QCheckBox* visible_;
  QLabel* message_;
};

}  // namespace zhangtai
