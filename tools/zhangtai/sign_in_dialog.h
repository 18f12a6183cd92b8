// The sign-in: operator name and password, checked against the register's operators; when
// the password must be replaced (a default, or one the updater wrote in clear) a new one is
// asked for before the desk opens.
//
// Threading: GUI thread only.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <optional>

#include "register/operators.h"

class QLabel;
class QLineEdit;

namespace zhangtai {

class SignInDialog : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(SignInDialog)

 public:
  SignInDialog(Operators& operators, QWidget* parent = nullptr);

  QLineEdit* NameField() const { return name_; }
  QLineEdit* PasswordField() const { return password_; }
  QLineEdit* NewPasswordField() const { return newPassword_; }
  QLineEdit* RepeatField() const { return repeat_; }
  QLabel* Message() const { return message_; }
  // Checks what was typed; on success the dialog is accepted. Returns whether it was.
  bool TrySignIn();
  const std::optional<SignIn>& Result() const { return result_; }

 private:
  bool ChangePassword();
  Operators& operators_;
  QLineEdit* name_;
  QLineEdit* password_;
  QLineEdit* newPassword_;
  QLineEdit* repeat_;
  QWidget* changeBox_;
  QLabel* message_;
  std::optional<SignIn> pending_;
  std::optional<SignIn> result_;
};

}  // namespace zhangtai
