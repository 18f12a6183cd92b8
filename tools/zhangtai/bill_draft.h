// One bill being filled in at the desk: the values the operator types, what the bill type's
// profile derives from them (docs/bill-profile.md), the number and the drawer's account the
// cheque book gives, and the record the register keeps of it. No widgets.
//
// Threading: GUI thread (plain data; no locks).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "common/bill_profile.h"
#include "register/bill_types.h"
#include "register/records.h"
#include "tools/zhangtai/bill_form.h"

namespace zhangtai {

// The name under which the cheque book's number reaches the profile (password sources).
inline constexpr const char* kNumberField = "chequeno";

class BillDraft {
 public:
  BillDraft(BillKind kind, std::optional<ts::BillProfile> profile, std::vector<AreaName> areas);

  // The fields the operator fills, in the template's order: every area that is not derived
  // from another field, filled from the book or the password, then the profile's sources
  // that are no area (the date of issue, for example).
  QStringList Fields() const { return fields_; }
  // What a field is called on the form (the area's description, or the field's name).
  QString Label(const QString& field) const;
  void Set(const QString& field, const QString& value) { typed_[field] = value; }
  QString Get(const QString& field) const { return typed_.value(field); }
  void SetNumber(const QString& number) { number_ = number; }
  void SetDrawerAccount(const QString& account) { drawerAccount_ = account; }
  void SetPassword(const QString& password) { password_ = password; }

  struct Outcome {
    std::vector<std::pair<QString, QString>> areas;  // every area's value, in order
    QStringList problems;                            // why the bill cannot print yet
    QStringList problemFields;  // for each problem, the field whose value is at fault
  };
  // The value of every area, and the problems (a value the profile cannot read, an empty
  // payee or amount, a password area without its password).
  Outcome Compute() const;

  bool NeedsPassword() const { return profile_ && profile_->Password.has_value(); }
  // The device's five texts for the password from the bill's values and number. Throws
  // ts::BillValueError.
  std::vector<std::string> PasswordArguments() const;
  int ProfilePort() const { return profile_ ? profile_->Port : 0; }
  QString PasswordArea() const;

  // The record of this bill (payee, amount, date, purpose, every area's value and the
  // values typed that are no area; the password area's value is kept out of the register).
  BillRecord ToRecord() const;
  const BillKind& Kind() const { return kind_; }

 private:
  std::optional<std::string> Lookup(const std::string& name) const;
  QString Value(const QString& field) const;

  BillKind kind_;
  std::optional<ts::BillProfile> profile_;
  std::vector<AreaName> areas_;
  QStringList fields_;
  QMap<QString, QString> typed_;
  QString number_, drawerAccount_, password_;
};

}  // namespace zhangtai
