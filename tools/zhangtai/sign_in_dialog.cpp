/*
 * Signs an operator in, in one or two steps. TrySignIn checks the name and password. When the
 * register says the password must be replaced, it keeps that sign-in as pending, locks the first
 * two fields and shows the new-password fields, and the next press of Sign in goes to
 * ChangePassword instead. The dialog is accepted, with Result set, only when a sign-in completes.
 */
#include "tools/zhangtai/sign_in_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zhangtai {

SignInDialog::SignInDialog(Operators& operators, QWidget* parent)
    : QDialog(parent), operators_(operators) {
  setWindowTitle(tr("Sign in to the bill desk"));
  name_ = new QLineEdit(this);
  name_->setObjectName("name");
  password_ = new QLineEdit(this);
  password_->setObjectName("password");
  password_->setEchoMode(QLineEdit::Password);
  newPassword_ = new QLineEdit(this);
  newPassword_->setObjectName("newPassword");
  newPassword_->setEchoMode(QLineEdit::Password);
  repeat_ = new QLineEdit(this);
  repeat_->setObjectName("repeatPassword");
  repeat_->setEchoMode(QLineEdit::Password);
  message_ = new QLabel(this);
  message_->setWordWrap(true);
  auto* form = new QFormLayout;
  form->addRow(tr("Operator"), name_);
  form->addRow(tr("Password"), password_);
  changeBox_ = new QWidget(this);
  auto* change = new QFormLayout(changeBox_);
  change->addRow(new QLabel(tr("Choose a new password (at least 6 characters).")));
  change->addRow(tr("New password"), newPassword_);
  change->addRow(tr("Repeat it"), repeat_);
  changeBox_->hide();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("Sign in"));
  // The button box does not accept by itself: only TrySignIn's success closes the dialog, so a
  // failed try leaves it open with the reason shown.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { TrySignIn(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(changeBox_);
  layout->addWidget(message_);
  layout->addWidget(buttons);
}

bool SignInDialog::TrySignIn() {
  try {
    // Called inside the try, so a RegisterError from SetPassword is shown like a failed sign-in.
    if (pending_) return ChangePassword();
    const SignIn s = operators_.SignInAs(name_->text(), password_->text());
    if (s.mustChangePassword) {
      pending_ = s;
      name_->setEnabled(false);
      password_->setEnabled(false);
      changeBox_->show();
      message_->setText(
          tr("The password of %1 must be replaced before the desk opens.").arg(s.who.logName));
      newPassword_->setFocus();
      return false;
    }
    result_ = s;
  } catch (const RegisterError& e) {
    message_->setText(e.Text());
    return false;
  }
  accept();
  return true;
}

bool SignInDialog::ChangePassword() {
  if (newPassword_->text() != repeat_->text()) {
    message_->setText(tr("The two new passwords differ."));
    return false;
  }
  // password_ still holds the old password, disabled but unchanged since the first step.
  if (newPassword_->text() == password_->text()) {
    message_->setText(tr("The new password must differ from the old one."));
    return false;
  }
  operators_.SetPassword(pending_->who.logName, newPassword_->text());
  // The result is the first step's sign-in, with the replacement no longer pending.
  result_ = pending_;
  result_->mustChangePassword = false;
  accept();
  return true;
}

}  // namespace zhangtai
