/*
 * Applies the open template's bill profile to the values the user types. Reset seeds typed_ with
 * each derived target's starting value, Type records later entries, and Given builds one lookup
 * that prefers typed_ over the areas' own values. Derive runs every derivation through ts::Derive
 * with that lookup and gathers the values to write, what the panel shows and the reasons for
 * failures. PasswordInputs feeds the same lookup to the device's argument builder.
 */
#include "tools/pagina-designer/bill_values.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/bill_text.h"
#include "tools/pagina-designer/engine_text.h"

namespace pagina::designer {

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }
// The size is passed explicitly, so the conversion does not stop at the first null character.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), text.size()); }

// The last area with this identifier, as the window's SetValue finds it.
const DocumentArea* FindArea(const std::vector<DocumentArea>& areas, const QString& id) {
  // Searching from the end makes the last of several areas with one identifier win, the same area
  // that IndexOf in the window picks.
  for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
    if (it->id == id) return &*it;
  }
  return nullptr;
}

}  // namespace

void BillValues::Reset(std::optional<ts::BillProfile> profile,
                       const std::vector<DocumentArea>& areas,
                       const QHash<QString, QString>& typedBefore) {
  // The copy is needed because typed_ is cleared two lines below; if the caller passed
  // TypedValues(), the loop would otherwise read an empty hash and lose everything typed.
  const QHash<QString, QString> typed = typedBefore;  // may be typed_ itself
  profile_ = std::move(profile);
  typed_.clear();
  // With no profile typed_ stays empty, and every query below answers as if nothing were derived.
  if (!profile_) return;
  for (const ts::Derivation& d : profile_->Derivations) {
    const QString target = FromUtf8(d.Target);
    // Text typed under the earlier profile wins over the area's value, which by then holds that
    // profile's result rather than what was typed.
    if (typed.contains(target)) {
      typed_.insert(target, typed.value(target));
    } else if (const DocumentArea* a = FindArea(areas, target)) {
      typed_.insert(target, a->value);
    }
  }
}

bool BillValues::IsDerived(const QString& id) const {
  if (!profile_) return false;
  // The payment password's target counts as derived even though no derivation fills it, so the
  // window refuses to let it be typed.
  if (profile_->Password && FromUtf8(profile_->Password->Target) == id) return true;
  for (const ts::Derivation& d : profile_->Derivations) {
    if (FromUtf8(d.Target) == id) return true;
  }
  return false;
}

bool BillValues::IsOwnSource(const QString& id) const {
  if (!profile_) return false;
  for (const ts::Derivation& d : profile_->Derivations) {
    // Only derivations are checked, so the password's target is never its own source.
    if (FromUtf8(d.Target) == id && d.Source == d.Target) return true;
  }
  return false;
}

void BillValues::Type(const QString& id, const QString& text) {
  // Ids that are not derived are ignored here; the window writes those straight into the document.
  if (IsDerived(id)) typed_.insert(id, text);
}

QString BillValues::Describe(const ts::Derivation& d) {
  QString kind;
  switch (d.Kind) {
    case ts::DeriveKind::Words:
      kind = tr("amount in capitals");
      break;
    case ts::DeriveKind::Figures:
      kind = tr("amount in figures");
      break;
    case ts::DeriveKind::Date:
      kind = tr("date in capitals");
      break;
  }
  // Both the kind and the "%1 of %2" pattern go through tr, while the source's name is inserted
  // unchanged.
  return tr("%1 of %2").arg(kind, FromUtf8(d.Source));
}

ts::BillLookup BillValues::Given(const std::vector<DocumentArea>& areas) const {
  // The lookup captures this and areas by reference, so it must not outlive either; Derive and
  // PasswordInputs use it only during their own call.
  return [this, &areas](const std::string& name) -> std::optional<std::string> {
    const QString id = FromUtf8(name);
    // A typed entry is returned even when it is empty, so a derived area that was cleared reads as
    // blank rather than falling back to the area's value.
    if (typed_.contains(id)) return Utf8(typed_.value(id));
    if (const DocumentArea* a = FindArea(areas, id)) return Utf8(a->value);
    return std::nullopt;
  };
}

std::vector<std::string> BillValues::PasswordInputs(const std::vector<DocumentArea>& areas) const {
  if (!profile_ || !profile_->Password) throw ts::BillProfileError("The bill has no password.");
  return ts::PasswordArguments(*profile_->Password, Given(areas));
}

BillOutcome BillValues::Derive(const std::vector<DocumentArea>& areas) const {
  BillOutcome out;
  if (!profile_) return out;
  const ts::BillLookup given = Given(areas);
  for (const ts::Derivation& d : profile_->Derivations) {
    const QString target = FromUtf8(d.Target);
    const DocumentArea* area = FindArea(areas, target);
    if (!area) continue;
    // The record starts with its description, its own-source flag and the typed text; value and
    // problem stay empty until the derivation succeeds or fails.
    DerivedArea shown{Describe(d), d.Source == d.Target, typed_.value(target), {}, {}};
    const std::optional<std::string> source = given(d.Source);
    // Only a source that is found but blank after trimming is skipped. A source found nowhere goes
    // on to ts::Derive, so for example "  " blanks the target without a reason.
    if (source && QString::fromStdString(*source).trimmed().isEmpty()) {
      // Nothing typed yet: nothing to fill in, and nothing wrong.
      out.values.emplace_back(target, QString());
      out.derived.insert(target, shown);
      continue;
    }
    try {
      const std::string value = ts::Derive(d, given);
      // A negative cell count marks an area that is not split. A split area whose value is too
      // long throws here and ends in the catch block, so no value is shown for it.
      if (area->cells >= 0) ts::CheckSplitCells(d.Target, value, area->cells);
      shown.value = FromUtf8(value);
    } catch (const ts::BillValueError& e) {
      // On failure shown.value stays empty, and it is still written into the target below, so no
      // earlier result is left standing.
      shown.problem = EngineText(FromUtf8(e.what()));
      out.problems << shown.problem;
      const QString source = FromUtf8(d.Source);
      // A reason is attached to a source only if that source is an area of the template, and only
      // the first reason for each source is kept.
      if (FindArea(areas, source) && !out.sourceProblems.contains(source)) {
        out.sourceProblems.insert(source, shown.problem);
      }
    }
    out.values.emplace_back(target, shown.value);
    out.derived.insert(target, shown);
  }
  if (profile_->Password) {
    // Filled by the device when printing, never typed.
    const ts::PasswordSetup& p = *profile_->Password;
    const QString target = FromUtf8(p.Target);
    if (const DocumentArea* area = FindArea(areas, target)) {
      // The password target gets a panel entry but no item in values, so ApplyBillProfile never
      // overwrites what the device wrote. The entry shows the area's current content.
      DerivedArea shown{tr("payment password of %1, computed when printing")
                            .arg(FromUtf8(p.Account + ", " + p.Service + ", " + p.Date + ", " +
                                          p.CheckNo + ", " + p.Amount)),
                        false,
                        {},
                        area->value,
                        {}};
      out.derived.insert(target, shown);
    }
  }
  return out;
}

QStringList SplitCellProblems(const std::vector<DocumentArea>& areas) {
  QStringList problems;
  for (const DocumentArea& a : areas) {
    if (a.cells < 0) continue;
    try {
      // A cell count of zero is checked as one cell, so any value longer than one character is
      // reported for it.
      ts::CheckSplitCells(Utf8(a.id), Utf8(a.value), std::max(1, a.cells));
    } catch (const ts::BillValueError& e) {
      problems << FromUtf8(e.what());
    }
  }
  return problems;
}

}  // namespace pagina::designer
