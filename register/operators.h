// Operators of the desk (table Operators): sign-in, password changes, and the
// administrator's management of accounts. Permission 1 is an administrator, 2 an operator.
//
// Threading: the thread of the Database.
#pragma once

#include <QString>
#include <vector>

#include "register/database.h"

namespace zhangtai {

inline constexpr int kPermissionAdministrator = 1;
inline constexpr int kPermissionOperator = 2;

struct Operator {
  QString logName;
  QString displayName;
  int permission = kPermissionOperator;
  bool disabled = false;
  bool IsAdministrator() const { return permission == kPermissionAdministrator; }
};

// The result of a sign-in: who signed in, and whether a new password must be chosen before
// anything else (a password stored in clear, or the default of a new database).
struct SignIn {
  Operator who;
  bool mustChangePassword = false;
};

class Operators {
 public:
  explicit Operators(Database& db, int iterations = kDefaultIterations)
      : db_(db), iterations_(iterations) {}
  static constexpr int kDefaultIterations = 100000;

  // Checks the name and password. Throws RegisterError with one sentence ("the name or the
  // password is wrong", or the account is disabled) when the sign-in is refused; the text
  // never says which of the two was wrong.
  SignIn SignInAs(const QString& logName, const QString& password);

  // Replaces the password of `logName` by a hash of `password` and clears the must-change
  // mark. Throws RegisterError for an empty password or one shorter than 6 characters, or an
  // unknown account.
  void SetPassword(const QString& logName, const QString& password);
  // The same, but the password must be changed at the account's next sign-in (an
  // administrator giving an operator a new first password).
  void ResetPassword(const QString& logName, const QString& password);

  // Adds an account (its password hashed; it must be changed at the first sign-in). Throws
  // RegisterError when the name is taken or empty.
  void Add(const Operator& op, const QString& password);
  void SetDisabled(const QString& logName, bool disabled);
  std::vector<Operator> List();

 private:
  void StorePassword(const QString& logName, const QString& password, bool mustChange);
  Database& db_;
  int iterations_;
};

}  // namespace zhangtai
