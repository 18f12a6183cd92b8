/*
 * Edits the settings of one bill type at a time. Show loads a type's stored settings into the
 * fields and remembers its id in shown_, and Save writes the fields back under that id. The type
 * list is filled from the register and calls Show when the user picks a type. The Save button
 * calls Save, which reports its outcome in the message label.
 */
#include "tools/zhangtai/settings_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>

namespace zhangtai {

namespace {

// Offsets run from -100 to 100 mm in half-millimetre steps with one decimal, and a stored value
// outside that range is clamped when shown.
QDoubleSpinBox* Millimetres(QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(-100, 100);
  box->setDecimals(1);
  box->setSingleStep(0.5);
  box->setSuffix(QStringLiteral(" mm"));
  return box;
}

}  // namespace

SettingsPanel::SettingsPanel(DeskContext& context, QWidget* parent)
    : QWidget(parent), ctx_(context) {
  type_ = new QComboBox(this);
  for (const BillKind& k : BillTypes(ctx_.db).List(true)) type_->addItem(k.name, k.id);
  printer_ = new QComboBox(this);
  // Editable, so a stored printer that this machine does not list is still shown, and is saved as
  // typed (trimmed).
  printer_->setEditable(true);
  printer_->addItems(QPrinterInfo::availablePrinterNames());
  orientation_ = new QComboBox(this);
  orientation_->addItems({tr("Portrait"), tr("Landscape")});
  placement_ = new QComboBox(this);
  placement_->addItems({tr("At the left edge"), tr("At the right edge"), tr("Centred")});
  offsetH_ = Millimetres(this);
  offsetV_ = Millimetres(this);
  port_ = new QSpinBox(this);
  port_->setRange(0, 255);
  // Port 0 shows this text instead of a number and is saved as 0.
  port_->setSpecialValueText(tr("as the bill profile says"));
  visible_ = new QCheckBox(tr("Offered for filling"), this);
  message_ = new QLabel(this);
  auto* save = new QPushButton(tr("&Save"), this);
  auto* form = new QFormLayout(this);
  form->addRow(tr("Bill type"), type_);
  form->addRow(tr("Printer"), printer_);
  form->addRow(tr("Orientation"), orientation_);
  form->addRow(tr("Placement on a landscape page"), placement_);
  form->addRow(tr("Move left by"), offsetH_);
  form->addRow(tr("Move up by"), offsetV_);
  form->addRow(tr("Password device port (COM)"), port_);
  form->addRow(visible_);
  form->addRow(save);
  form->addRow(message_);
  // activated comes only from the user's choice, not from the items added above.
  connect(type_, &QComboBox::activated, this,
          [this](int index) { Show(type_->itemData(index).toInt()); });
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  // With no bill types, shown_ stays 0, so Save returns false and writes nothing.
  if (type_->count() > 0) Show(type_->itemData(0).toInt());
}

void SettingsPanel::Show(int id) {
  shown_ = id;
  const BillSettings s = BillTypes(ctx_.db).Settings(id);
  printer_->setCurrentText(s.printer);
  // Any stored orientation other than 1 shows as Portrait, and a placement outside 0..2 shows as
  // the left edge.
  orientation_->setCurrentIndex(s.orientation == 1 ? 1 : 0);
  placement_->setCurrentIndex(s.placement >= 0 && s.placement <= 2 ? s.placement : 0);
  offsetH_->setValue(s.offsetH);
  offsetV_->setValue(s.offsetV);
  port_->setValue(s.devicePort);
  const auto kind = BillTypes(ctx_.db).Find(id);
  visible_->setChecked(!kind || kind->visible);
}

bool SettingsPanel::Save() {
  if (shown_ == 0) return false;
  BillSettings s;
  s.printer = printer_->currentText().trimmed();
  s.orientation = orientation_->currentIndex();
  s.placement = placement_->currentIndex();
  s.offsetH = offsetH_->value();
  s.offsetV = offsetV_->value();
  s.devicePort = port_->value();
  // A RegisterError from either write is shown in the message label, and false is returned.
  try {
    BillTypes(ctx_.db).SaveSettings(shown_, s);
    BillTypes(ctx_.db).SetVisible(shown_, visible_->isChecked());
  } catch (const RegisterError& e) {
    message_->setText(e.Text());
    return false;
  }
  message_->setText(tr("Saved."));
  return true;
}

}  // namespace zhangtai
