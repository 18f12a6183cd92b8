/*
 * Signs operators in against the Operators table and lets passwords and accounts be changed. A
 * stored text in the form of a password hash is checked by re-deriving the hash; any other stored
 * text is compared as a clear password and then forces a change. StorePassword and Add both
 * enforce the minimum length and hash with the iteration count given at construction. Add checks
 * for the name and inserts it inside one transaction.
 */
#include "register/operators.h"

#include "register/password_hash.h"

namespace zhangtai {

namespace {

constexpr int kMinimumPasswordLength = 6;

// One text for an unknown name and for a wrong password, so the message does not tell which one
// failed.
QString Refused() { return RegisterTr::tr("The name or the password is wrong."); }

}  // namespace

SignIn Operators::SignInAs(const QString& logName, const QString& password) {
  QSqlQuery q = db_.Run(
      "SELECT Log_Name, User_Password, Permission, Display_Name, Must_Change, Disabled"
      " FROM Operators WHERE Log_Name = ?",
      {logName.trimmed()}, "signing in");
  if (!q.next()) throw RegisterError(Refused());
  SignIn s;
  s.who.logName = q.value(0).toString();
  const std::string stored = q.value(1).toString().toStdString();
  s.who.permission = q.value(2).toInt();
  s.who.displayName = q.value(3).toString();
  // Disabled is read here but reported only after the password matched; a wrong password on a
  // disabled account gets the plain refusal.
  s.who.disabled = q.value(5).toInt() != 0;
  const std::string typed = password.toStdString();
  bool ok = false;
  if (IsPasswordHash(stored)) {
    ok = VerifyPasswordHash(stored, typed);
    // The row's must-change mark counts only for a hashed password.
    s.mustChangePassword = q.value(4).toInt() != 0;
  } else {
    // A password in clear (written by the updater's migration): accepted this once, and a
    // new one must be chosen before the desk opens.
    ok = !stored.empty() && stored == typed;
    s.mustChangePassword = true;
  }
  if (!ok) throw RegisterError(Refused());
  if (s.who.disabled)
    throw RegisterError(RegisterTr::tr("The account %1 is disabled.").arg(s.who.logName));
  return s;
}

void Operators::SetPassword(const QString& logName, const QString& password) {
  StorePassword(logName, password, false);
}

void Operators::ResetPassword(const QString& logName, const QString& password) {
  StorePassword(logName, password, true);
}

void Operators::StorePassword(const QString& logName, const QString& password, bool mustChange) {
  // QString::size counts UTF-16 units, so five characters are refused and six are accepted.
  if (password.size() < kMinimumPasswordLength) {
    throw RegisterError(
        RegisterTr::tr("A password needs at least %1 characters.").arg(kMinimumPasswordLength));
  }
  const QString hash = QString::fromStdString(HashPassword(password.toStdString(), iterations_));
  QSqlQuery q =
      db_.Run("UPDATE Operators SET User_Password = ?, Must_Change = ? WHERE Log_Name = ?",
              {hash, mustChange ? 1 : 0, logName}, "changing a password");
  // An unknown name updates no row and is reported here.
  if (q.numRowsAffected() != 1)
    throw RegisterError(RegisterTr::tr("There is no account %1.").arg(logName));
}

void Operators::Add(const Operator& op, const QString& password) {
  const QString name = op.logName.trimmed();
  if (name.isEmpty()) throw RegisterError(RegisterTr::tr("An account needs a name."));
  if (password.size() < kMinimumPasswordLength) {
    throw RegisterError(
        RegisterTr::tr("A password needs at least %1 characters.").arg(kMinimumPasswordLength));
  }
  // The existence check and the insert share one transaction; any throw before Commit rolls both
  // back.
  Transaction t(db_);
  if (db_.Run("SELECT 1 FROM Operators WHERE Log_Name = ?", {name}).next()) {
    throw RegisterError(RegisterTr::tr("The account %1 exists already.").arg(name));
  }
  db_.Run(
      "INSERT INTO Operators (Log_Name, User_Password, Permission, Display_Name, Must_Change,"
      " Disabled) VALUES (?, ?, ?, ?, 1, ?)",
      {name, QString::fromStdString(HashPassword(password.toStdString(), iterations_)),
       op.permission, op.displayName, op.disabled ? 1 : 0},
      "adding an account");
  t.Commit();
}

void Operators::SetDisabled(const QString& logName, bool disabled) {
  // An unknown name changes nothing and raises no error.
  db_.Run("UPDATE Operators SET Disabled = ? WHERE Log_Name = ?", {disabled ? 1 : 0, logName});
}

std::vector<Operator> Operators::List() {
  std::vector<Operator> out;
  QSqlQuery q = db_.Run(
      "SELECT Log_Name, Display_Name, Permission, Disabled FROM Operators ORDER BY Log_Name");
  while (q.next()) {
    out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
                   q.value(3).toInt() != 0});
  }
  return out;
}

}  // namespace zhangtai
