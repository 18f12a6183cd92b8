/*
 * Builds the operators panel: a read-only table of the accounts that Operators(ctx_.db).List()
 * returns, a form for a new account, and three buttons that act on the table's current row. Each
 * action opens a fresh Operators over the shared database and reports through Say. Adding and
 * toggling then rebuild the table with Reload, so the table shows the database as of the last
 * successful change. A refusal arrives as a RegisterError, whose text is shown as it comes.
 */
#include "tools/zhangtai/operators_panel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "register/operators.h"

namespace zhangtai {

// Every widget is parented to the panel, so Qt deletes it with the panel. The table is filled once
// at the end and is not rebuilt again until an add or a toggle succeeds.
OperatorsPanel::OperatorsPanel(DeskContext& context, QWidget* parent)
    : QWidget(parent), ctx_(context) {
  name_ = new QLineEdit(this);
  display_ = new QLineEdit(this);
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  admin_ = new QCheckBox(tr("Administrator"), this);
  table_ = new QTableWidget(0, 4, this);
  table_->setHorizontalHeaderLabels({tr("Sign-in name"), tr("Name"), tr("Rights"), tr("State")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->horizontalHeader()->setStretchLastSection(true);
  message_ = new QLabel(this);
  message_->setWordWrap(true);
  auto* add = new QPushButton(tr("&Add the operator"), this);
  auto* toggle = new QPushButton(tr("&Disable / enable"), this);
  auto* reset = new QPushButton(tr("&Give a new first password"), this);
  auto* form = new QFormLayout;
  form->addRow(tr("Sign-in name"), name_);
  form->addRow(tr("Name"), display_);
  form->addRow(tr("First password"), password_);
  form->addRow(QString(), admin_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {add, toggle, reset}) buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_, 1);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addWidget(message_);
  connect(add, &QPushButton::clicked, this, [this] { AddOperator(); });
  // The current row is -1 when nothing is chosen; LogNameAt turns that into an empty name, which
  // both actions refuse.
  connect(toggle, &QPushButton::clicked, this, [this] { ToggleDisabled(table_->currentRow()); });
  connect(reset, &QPushButton::clicked, this, [this] { ResetPassword(table_->currentRow()); });
  Reload();
}

// Every outcome lands in the label. Only warn=true also calls the desk's warning prompt, and only
// when ctx_.prompts.warning is set.
void OperatorsPanel::Say(const QString& text, bool warn) {
  message_->setText(text);
  if (warn && ctx_.prompts.warning) ctx_.prompts.warning(text);
}

// Rebuilds every row in List() order. The rights and state cells hold translated words, and
// ToggleDisabled later reads the state word back.
void OperatorsPanel::Reload() {
  const std::vector<Operator> all = Operators(ctx_.db).List();
  table_->setRowCount(static_cast<int>(all.size()));
  for (int i = 0; i < table_->rowCount(); ++i) {
    const Operator& o = all[size_t(i)];
    const QString cells[] = {o.logName, o.displayName,
                             o.IsAdministrator() ? tr("administrator") : tr("operator"),
                             o.disabled ? tr("disabled") : tr("active")};
    for (int c = 0; c < 4; ++c) table_->setItem(i, c, new QTableWidgetItem(cells[c]));
  }
}

// Column 0 holds the sign-in name. A negative row or a missing cell both give an empty string.
QString OperatorsPanel::LogNameAt(int row) const {
  const QTableWidgetItem* item = row >= 0 ? table_->item(row, 0) : nullptr;
  return item ? item->text() : QString();
}

bool OperatorsPanel::AddOperator() {
  Operator o;
  o.logName = name_->text().trimmed();
  o.displayName = display_->text().trimmed();
  o.permission = admin_->isChecked() ? kPermissionAdministrator : kPermissionOperator;
  try {
    // Nothing is checked here. Any refusal of the name, the rights or the password comes back from
    // Operators::Add as a RegisterError.
    Operators(ctx_.db).Add(o, password_->text());
  } catch (const RegisterError& e) {
    Say(e.Text(), true);
    return false;
  }
  // The password is cleared only on success. The name fields and the box are kept either way.
  password_->clear();
  Say(tr("%1 was added; the first password must be changed at the first sign-in.").arg(o.logName),
      false);
  Reload();
  return true;
}

bool OperatorsPanel::ToggleDisabled(int row) {
  const QString name = LogNameAt(row);
  if (name.isEmpty()) {
    Say(tr("Choose an operator in the list first."), true);
    return false;
  }
  // The comparison is against the sign-in name of the operator held in ctx_.who, so the signed-in
  // account can never be toggled from here.
  if (name == ctx_.who.logName) {
    Say(tr("You cannot disable the account you are signed in with."), true);
    return false;
  }
  // The state is read from the table, against the same translated word Reload wrote. A row showing
  // "active" gets disabled and a row showing "disabled" gets enabled.
  const bool disable = table_->item(row, 3)->text() != tr("disabled");
  try {
    Operators(ctx_.db).SetDisabled(name, disable);
  } catch (const RegisterError& e) {
    Say(e.Text(), true);
    return false;
  }
  Say((disable ? tr("%1 is disabled.") : tr("%1 is enabled.")).arg(name), false);
  Reload();
  return true;
}

bool OperatorsPanel::ResetPassword(int row) {
  const QString name = LogNameAt(row);
  if (name.isEmpty()) {
    Say(tr("Choose an operator in the list first."), true);
    return false;
  }
  try {
    // Whatever the password field holds is passed, even when it is empty. The table is not
    // reloaded, since neither the rights nor the state column changes.
    Operators(ctx_.db).ResetPassword(name, password_->text());
  } catch (const RegisterError& e) {
    Say(e.Text(), true);
    return false;
  }
  password_->clear();
  Say(tr("%1 has a new first password, to be changed at the next sign-in.").arg(name), false);
  return true;
}

}  // namespace zhangtai
