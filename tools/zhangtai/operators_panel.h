// The administrator's panel of operators (register/operators.h): the accounts with their
// rights and state; add an account (its first password must be changed at its first
// sign-in), disable or enable one, and give one a new first password. The administrator
// signed in cannot disable their own account.
//
// Threading: GUI thread only.
#pragma once

#include <QCoreApplication>
#include <QWidget>

#include "tools/zhangtai/desk_context.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace zhangtai {

class OperatorsPanel : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(OperatorsPanel)

 public:
  explicit OperatorsPanel(DeskContext& context, QWidget* parent = nullptr);

  void Reload();
  // Adds the account the fields describe. Returns whether it was added.
  bool AddOperator();
  // Disables or enables the account at the table's `row`.
  bool ToggleDisabled(int row);
  // Gives the account at `row` the password in the password field, to be changed at its next
  // sign-in.
  bool ResetPassword(int row);

  QLineEdit* NameField() const { return name_; }
  QLineEdit* DisplayField() const { return display_; }
  QLineEdit* PasswordField() const { return password_; }
  QCheckBox* AdministratorBox() const { return admin_; }
  QTableWidget* Table() const { return table_; }
  QLabel* Message() const { return message_; }

 private:
  QString LogNameAt(int row) const;
  void Say(const QString& text, bool warn);

  DeskContext& ctx_;
  QLineEdit *name_, *display_, *password_;
  QCheckBox* admin_;
  QTableWidget* table_;
  QLabel* message_;
};

}  // namespace zhangtai
