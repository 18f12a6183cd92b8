/*
 * Edits a bill profile: a table of areas filled in from other values (target, kind, source) and an
 * optional payment-password setup with its areas and device port. Show loads a profile into the
 * widgets and displays the dialog; Profile reads the widgets back into a BillProfile and checks it
 * by writing and re-reading it in the file format, leaving any message in problem_. Save accepts
 * only when Profile succeeds, and shows the problem otherwise. The device check runs the callback
 * given to the constructor and shows its text.
 */
#include "tools/pagina-designer/bill_profile_dialog.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "tools/pagina-designer/engine_text.h"

namespace pagina::designer {

namespace {

// Column indices of the derivation table.
enum Column { kTarget, kKind, kSource };
// The order matches the combo items added in AddDerivation; Profile maps a combo index back
// through this table.
constexpr ts::DeriveKind kKinds[] = {ts::DeriveKind::Words, ts::DeriveKind::Figures,
                                     ts::DeriveKind::Date};

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), s.size()); }

}  // namespace

BillProfileDialog::BillProfileDialog(std::function<QString(int)> checkDevice, QWidget* parent)
    : QDialog(parent), checkDevice_(std::move(checkDevice)) {
  setWindowTitle(tr("Bill profile"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Areas filled in from other values:")));
  derivations_ = new QTableWidget(0, 3);
  derivations_->setHorizontalHeaderLabels({tr("Area"), tr("Filled with"), tr("From")});
  derivations_->horizontalHeader()->setStretchLastSection(true);
  derivations_->verticalHeader()->hide();
  layout->addWidget(derivations_);
  auto* rowButtons = new QHBoxLayout;
  auto* add = new QPushButton(tr("Add"));
  auto* remove = new QPushButton(tr("Remove"));
  rowButtons->addWidget(add);
  rowButtons->addWidget(remove);
  rowButtons->addStretch();
  layout->addLayout(rowButtons);
  // Add appends an empty row, which Profile skips if it is left empty.
  connect(add, &QPushButton::clicked, this, [this] { AddDerivation({}); });
  connect(remove, &QPushButton::clicked, this,
          [this] { derivations_->removeRow(derivations_->currentRow()); });

  hasPassword_ = new QCheckBox(tr("The bill has a payment password"));
  layout->addWidget(hasPassword_);
  auto* form = new QFormLayout;
  // The label order matches passwordFields_ and the Target, Account, Service, Date, CheckNo,
  // Amount order that Show and Profile both use.
  const QString labels[] = {tr("Password area"), tr("Account from"),       tr("Service from"),
                            tr("Date from"),     tr("Cheque number from"), tr("Amount from")};
  for (int i = 0; i < 6; ++i) {
    passwordFields_[i] = new QLineEdit;
    form->addRow(labels[i], passwordFields_[i]);
  }
  port_ = new QSpinBox;
  // The same 1 to 255 range as kadenz's --port.
  port_->setRange(1, 255);
  port_->setPrefix(QStringLiteral("COM"));
  form->addRow(tr("Device port"), port_);
  auto* check = new QPushButton(tr("Check the device"));
  deviceState_ = new QLabel;
  deviceState_->setWordWrap(true);
  form->addRow(check, deviceState_);
  layout->addLayout(form);
  connect(check, &QPushButton::clicked, this, [this] { CheckDevice(); });
  const auto enable = [this](bool on) {
    for (QLineEdit* field : passwordFields_) field->setEnabled(on);
    port_->setEnabled(on);
  };
  // The password fields and the port are editable only while the box is ticked; toggled also fires
  // when Show changes the box.
  connect(hasPassword_, &QCheckBox::toggled, this, enable);

  problemText_ = new QLabel;
  problemText_->setWordWrap(true);
  problemText_->setStyleSheet(QStringLiteral("color: #b00000"));
  layout->addWidget(problemText_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  // The problem text is refreshed on every save attempt, and the dialog closes only with a valid
  // profile.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    const bool ok = Profile().has_value();
    problemText_->setText(problem_);
    if (ok) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Sets the disabled start state, since the unticked box never emitted toggled.
  enable(false);
  resize(560, 520);
}

void BillProfileDialog::AddDerivation(const ts::Derivation& d) {
  const int row = derivations_->rowCount();
  derivations_->insertRow(row);
  derivations_->setItem(row, kTarget, new QTableWidgetItem(FromUtf8(d.Target)));
  auto* kind = new QComboBox;
  kind->addItems({tr("amount in capitals"), tr("amount in figures"), tr("date in capitals")});
  for (int i = 0; i < 3; ++i) {
    // A kind not found in kKinds leaves the first item current.
    if (kKinds[i] == d.Kind) kind->setCurrentIndex(i);
  }
  derivations_->setCellWidget(row, kKind, kind);
  derivations_->setItem(row, kSource, new QTableWidgetItem(FromUtf8(d.Source)));
}

void BillProfileDialog::Show(const std::optional<ts::BillProfile>& profile) {
  // Without a profile an empty default one is shown.
  const ts::BillProfile p = profile.value_or(ts::BillProfile{});
  derivations_->setRowCount(0);
  for (const ts::Derivation& d : p.Derivations) AddDerivation(d);
  hasPassword_->setChecked(p.Password.has_value());
  const ts::PasswordSetup s = p.Password.value_or(ts::PasswordSetup{});
  const std::string* texts[] = {&s.Target, &s.Account, &s.Service, &s.Date, &s.CheckNo, &s.Amount};
  for (int i = 0; i < 6; ++i) passwordFields_[i]->setText(FromUtf8(*texts[i]));
  // A port of 0 or less is shown as COM1.
  port_->setValue(p.Port > 0 ? p.Port : 1);
  deviceState_->clear();
  problemText_->clear();
  problem_.clear();
  // The device state and any earlier problem are cleared first; raise brings a dialog that is
  // already open to the front.
  show();
  raise();
}

std::optional<ts::BillProfile> BillProfileDialog::Profile() const {
  ts::BillProfile p;
  const auto text = [](const QTableWidgetItem* item) {
    return item ? item->text().trimmed().toStdString() : std::string();
  };
  for (int row = 0; row < derivations_->rowCount(); ++row) {
    ts::Derivation d;
    d.Target = text(derivations_->item(row, kTarget));
    d.Source = text(derivations_->item(row, kSource));
    // Only rows with both names blank are skipped; a row with one name blank is kept, for the
    // round trip to judge.
    if (d.Target.empty() && d.Source.empty()) continue;  // a row added and left empty
    const auto* kind = static_cast<QComboBox*>(derivations_->cellWidget(row, kKind));
    // std::max turns a combo with no selection (-1) into the first kind.
    d.Kind = kKinds[std::max(0, kind->currentIndex())];
    p.Derivations.push_back(d);
  }
  if (hasPassword_->isChecked()) {
    ts::PasswordSetup s;
    std::string* fields[] = {&s.Target, &s.Account, &s.Service, &s.Date, &s.CheckNo, &s.Amount};
    for (int i = 0; i < 6; ++i) *fields[i] = passwordFields_[i]->text().trimmed().toStdString();
    p.Password = s;
    // The port is saved only together with the password setup.
    p.Port = port_->value();
  }
  // The file's own reader decides what it can hold: names left empty, names with the
  // separators of its lines, a target derived twice.
  try {
    // Any profile that does not read back equal after being written is reported instead of saved.
    if (!(ts::ParseBillProfile(ts::FormatBillProfile(p)) == p)) {
      problem_ = tr("An area or source name holds a character the bill profile cannot keep.");
      return std::nullopt;
    }
  } catch (const ts::BillProfileError& e) {
    // The reader's error message is shown through EngineText.
    problem_ = EngineText(e.what());
    return std::nullopt;
  }
  problem_.clear();
  return p;
}

// The callback runs on the GUI thread with the chosen port number, and the text it returns is
// shown as the device state.
void BillProfileDialog::CheckDevice() { deviceState_->setText(checkDevice_(port_->value())); }
QString BillProfileDialog::DeviceState() const { return deviceState_->text(); }

}  // namespace pagina::designer
