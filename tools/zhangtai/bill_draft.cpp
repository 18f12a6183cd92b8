/*
 * Works out once, in the constructor, which fields the operator types, then turns the typed
 * values, the book's number, the drawer's account and the password into each area's value and a
 * register record. Compute runs every profile derivation through Lookup. Lookup answers only for
 * the number field, typed fields, the drawer's account area and template areas. A derivation that
 * throws blanks its target and adds one problem. ToRecord calls Compute again, so the recorded
 * area values match what the preview shows, except that the password is masked.
 */
#include "tools/zhangtai/bill_draft.h"

#include <QCoreApplication>
#include <set>

#include "common/bill_text.h"

namespace zhangtai {

namespace {

struct BillDraftTr {
  Q_DECLARE_TR_FUNCTIONS(BillDraftTr)
};

std::string Utf8(const QString& s) { return s.toStdString(); }
QString FromUtf8(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

BillDraft::BillDraft(BillKind kind, std::optional<ts::BillProfile> profile,
                     std::vector<AreaName> areas)
    : kind_(std::move(kind)), profile_(std::move(profile)), areas_(std::move(areas)) {
  // Areas filled by the profile, the password or the book get no edit. A derivation whose target
  // equals its source does not count, so an area derived from itself stays typeable.
  std::set<QString> derived, isArea;
  for (const AreaName& a : areas_) isArea.insert(a.id);
  if (profile_) {
    for (const ts::Derivation& d : profile_->Derivations) {
      if (d.Target != d.Source) derived.insert(FromUtf8(d.Target));
    }
    if (profile_->Password) derived.insert(FromUtf8(profile_->Password->Target));
  }
  for (const QString& fixed : {kind_.drawerAccountArea, kind_.numberArea}) {
    if (!fixed.isEmpty()) derived.insert(fixed);
  }
  for (const AreaName& a : areas_) {
    if (!derived.count(a.id) && !fields_.contains(a.id)) fields_ << a.id;
  }
  // Without a profile, only the template's areas that the book does not fill are typed.
  if (!profile_) return;
  // Profile sources that are not areas become extra typed fields after the areas. The cheque
  // number, "today" and names already listed are skipped.
  for (const std::string& s : profile_->Sources()) {
    const QString name = FromUtf8(s);
    if (isArea.count(name) || name == QLatin1String(kNumberField) ||
        name == QLatin1String("today") || fields_.contains(name)) {
      continue;
    }
    fields_ << name;
  }
}

QString BillDraft::Label(const QString& field) const {
  for (const AreaName& a : areas_) {
    if (a.id == field && !a.description.isEmpty()) return a.description;
  }
  // Fallback labels for the two non-area fields known here; any other field is shown under its own
  // name.
  if (field == QLatin1String("issued")) return BillDraftTr::tr("Date of issue");
  if (field == QLatin1String("service")) return BillDraftTr::tr("Service code");
  return field;
}

QString BillDraft::Value(const QString& field) const {
  // The number reaches the profile under kNumberField and also fills the kind's number area when
  // it has one. Both read number_, so one SetNumber updates both.
  if (field == QLatin1String(kNumberField)) return number_;
  if (!kind_.drawerAccountArea.isEmpty() && field == kind_.drawerAccountArea) return drawerAccount_;
  if (!kind_.numberArea.isEmpty() && field == kind_.numberArea) return number_;
  return typed_.value(field);
}

// Names that are not the number, a typed field, the drawer's account area or a template area give
// nullopt, so an unknown name is kept apart from an empty value.
std::optional<std::string> BillDraft::Lookup(const std::string& name) const {
  const QString field = FromUtf8(name);
  if (field == QLatin1String(kNumberField) || fields_.contains(field) ||
      field == kind_.drawerAccountArea) {
    return Utf8(Value(field));
  }
  for (const AreaName& a : areas_) {
    if (a.id == field) return Utf8(Value(field));
  }
  return std::nullopt;
}

BillDraft::Outcome BillDraft::Compute() const {
  Outcome out;
  QMap<QString, QString> values;
  // Starts from each area's own value, typed or from the book. Derivations then overwrite their
  // targets in profile order, so when two write the same target, the later one wins.
  for (const AreaName& a : areas_) values[a.id] = Value(a.id);
  if (profile_) {
    const ts::BillLookup lookup = [this](const std::string& n) { return Lookup(n); };
    for (const ts::Derivation& d : profile_->Derivations) {
      try {
        values[FromUtf8(d.Target)] = FromUtf8(ts::Derive(d, lookup));
      } catch (const std::exception& e) {
        // A failed derivation blanks its target instead of keeping the typed text, so the preview
        // shows no half-derived value.
        values[FromUtf8(d.Target)].clear();
        // Because the text is deduplicated, problemFields keeps the source of the first derivation
        // that raised it, and the two lists stay the same length.
        if (!out.problems.contains(FromUtf8(e.what()))) {  // one source, several targets
          out.problems << FromUtf8(e.what());
          out.problemFields << FromUtf8(d.Source);
        }
      }
    }
    if (profile_->Password) values[PasswordArea()] = password_;
  }
  // Payee and amount must be non-blank after trimming. A kind that leaves one of these names empty
  // skips that check.
  for (const QString& required : {kind_.payeeArea, kind_.amountField}) {
    if (!required.isEmpty() && Value(required).trimmed().isEmpty()) {
      out.problems << BillDraftTr::tr("%1 is empty.").arg(Label(required));
      out.problemFields << required;
    }
  }
  // Areas come out in template order. A derivation target that is not an area is dropped here.
  for (const AreaName& a : areas_) out.areas.emplace_back(a.id, values.value(a.id));
  return out;
}

QString BillDraft::PasswordArea() const {
  return profile_ && profile_->Password ? FromUtf8(profile_->Password->Target) : QString();
}

// Precondition: NeedsPassword() is true, since profile_ and its Password are dereferenced without
// a check.
std::vector<std::string> BillDraft::PasswordArguments() const {
  return ts::PasswordArguments(*profile_->Password,
                               [this](const std::string& n) { return Lookup(n); });
}

BillRecord BillDraft::ToRecord() const {
  BillRecord r;
  r.billType = kind_.id;
  r.payee = Value(kind_.payeeArea).trimmed();
  r.payeeAccount = Value(kind_.payeeAccountArea).trimmed();
  r.payeeBank = Value(kind_.payeeBankArea).trimmed();
  r.purpose = Value(kind_.purposeArea).trimmed();
  // An amount that does not parse leaves amountFen unset; the record is still built.
  try {
    r.amountFen = ts::ParseAmount(Utf8(Value(kind_.amountField)));
  } catch (const ts::BillValueError&) {
  }
  const QString date = Value(kind_.dateField).trimmed();
  try {
    // A blank date is read as "today". The date is stored zero-padded as YYYY-MM-DD, so month 3
    // becomes 03. A date that does not parse leaves billDate empty.
    const ts::BillDate d = ts::ParseBillDate(Utf8(date.isEmpty() ? QStringLiteral("today") : date));
    r.billDate = QStringLiteral("%1-%2-%3")
                     .arg(d.Year, 4, 10, QLatin1Char('0'))
                     .arg(d.Month, 2, 10, QLatin1Char('0'))
                     .arg(d.Day, 2, 10, QLatin1Char('0'));
  } catch (const ts::BillValueError&) {
  }
  // A filled password area is stored as eight asterisks, so the register never holds the password.
  // An empty password area stays empty.
  const QString secret = PasswordArea();
  for (const auto& [area, value] : Compute().areas) {
    r.areaValues[area] = (area == secret && !value.isEmpty()) ? QStringLiteral("********") : value;
  }
  // The values typed that are no area (the date of issue, the service code): a bill printed
  // again is filled from the record.
  for (const QString& field : fields_) {
    // Only fields that are not areas are added, so an area keeps Compute's derived value rather
    // than the raw typed text.
    if (!r.areaValues.contains(field)) r.areaValues[field] = typed_.value(field);
  }
  return r;
}

}  // namespace zhangtai
