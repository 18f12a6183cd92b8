// The bill profile of the open template (common/bill_profile.h) applied to the values the
// user types: each derived area is filled from its source as the source is typed, exactly as
// `pagina print` fills it, and a source value that cannot be derived gives the reason instead.
//
// The values as given are the areas' values, except for the derived areas, whose own values
// are what was derived; for them the values as given are what was typed for them (an area
// may be its own source: the amount typed as 1409.5 into `amount` prints as ￥140950) or,
// before anything was typed, the value the area had when the profile was taken up. Every
// derivation reads the values as given, never another's result.
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/bill_profile.h"
#include "designer/design_document.h"

namespace pagina::designer {

// What the values panel shows for one derived area.
struct DerivedArea {
  QString how;             // the kind and the source, e.g. "amount in capitals of amount"
  bool ownSource = false;  // the area is its own source: its cell holds the typed text
  QString typed;           // what was typed for it
  QString value;           // what was derived, empty when it cannot be
  QString problem;         // why it cannot be derived, or empty
};

// The derivations of the profile applied to the values as given.
struct BillOutcome {
  std::vector<std::pair<QString, QString>> values;  // (derived area, its value), in order
  QHash<QString, DerivedArea> derived;              // by area identifier
  QHash<QString, QString> sourceProblems;           // source area -> why it cannot be derived
  QStringList problems;                             // every reason, in the profile's order
};

class BillValues {
  Q_DECLARE_TR_FUNCTIONS(BillValues)

 public:
  // Takes up `profile` (nothing: none) for a template with these areas; their values become
  // the values as given of the derived areas, except for those in `typed` (what was typed
  // for them under the profile taken up before, when a changed profile replaces it: an
  // area's value is then what that profile derived).
  void Reset(std::optional<ts::BillProfile> profile, const std::vector<DocumentArea>& areas,
             const QHash<QString, QString>& typed = {});
  const QHash<QString, QString>& TypedValues() const { return typed_; }
  const std::optional<ts::BillProfile>& Profile() const { return profile_; }

  // Whether the area is filled by a derivation (or is the payment password's, filled when
  // printing), and whether it is also its own source.
  bool IsDerived(const QString& id) const;
  bool IsOwnSource(const QString& id) const;
  // Records `text` as the value as given of the derived area `id`.
  void Type(const QString& id, const QString& text);
  QString Typed(const QString& id) const { return typed_.value(id); }

  // Every derivation applied to the values as given; a derived area lacking from `areas`
  // is left out. A source left blank leaves its derived areas blank without a reason; a
  // split area gets no value with more characters than it has cells.
  BillOutcome Derive(const std::vector<DocumentArea>& areas) const;

  // The five texts the device takes for the profile's payment password (PasswordArguments),
  // from the values as given. Throws ts::BillValueError naming the source that is missing or
  // cannot be read, or ts::BillProfileError when the profile has no password.
  std::vector<std::string> PasswordInputs(const std::vector<DocumentArea>& areas) const;

  // The derivation's kind and source as the user reads them.
  static QString Describe(const ts::Derivation& d);

 private:
  // The values as given: what was typed for a derived area, else the area's value.
  ts::BillLookup Given(const std::vector<DocumentArea>& areas) const;

  std::optional<ts::BillProfile> profile_;
  QHash<QString, QString> typed_;
};

// Why the values of split areas cannot print as given: one sentence for each split area
// whose value has more characters than cells (its first characters would have no cell).
QStringList SplitCellProblems(const std::vector<DocumentArea>& areas);

}  // namespace pagina::designer
