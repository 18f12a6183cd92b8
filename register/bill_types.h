// Bill types: what the release ships (table BillPrintType: the template under "Template",
// which areas hold the payee, amount, date, purpose and the drawer's account, visible or
// hidden) and what the user set for each (table BillType: printer, orientation, placement,
// calibration offsets, the password device's port).
//
// Threading: the thread of the Database.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "register/database.h"

namespace zhangtai {

struct BillKind {
  int id = 0;
  QString name;
  QString templateFile;  // relative to the installation's "Template" folder
  bool visible = true;   // IsVisble "1"; "2" is hidden
  // Names of the areas (or, for amount and date, of the fields) that hold each part of a
  // bill; empty when the template has none.
  QString payeeArea, payeeBankArea, payeeAccountArea, amountField, dateField, purposeArea,
      drawerAccountArea, numberArea;
};

// The user's printing settings of a bill type. Orientation and placement take the values of
// the template control (0 portrait, 1 landscape; 0 left, 1 right, 2 centre).
struct BillSettings {
  QString printer;
  int orientation = 0;
  int placement = 0;
  double offsetH = 0, offsetV = 0;  // millimetres
  int devicePort = 0;               // 0: the bill profile's port
};

class BillTypes {
 public:
  explicit BillTypes(Database& db) : db_(db) {}

  // All bill types by id; hidden ones only when `withHidden`.
  std::vector<BillKind> List(bool withHidden = false);
  std::optional<BillKind> Find(int id);
  // Shows or hides a bill type (administrators).
  void SetVisible(int id, bool visible);

  // The settings of a bill type: the stored ones, or the defaults when none are stored.
  BillSettings Settings(int id);
  void SaveSettings(int id, const BillSettings& settings);

 private:
  Database& db_;
};

}  // namespace zhangtai
