#include "register/bill_types.h"

namespace zhangtai {

namespace {

constexpr const char* kColumns =
    "Bill_Print_Type, Bill_Print_Name, Template_File, IsVisble, Payee_Area, Payee_Bank_Area,"
    " Payee_Account_Area, Amount_Field, Date_Field, Purpose_Area, Drawer_Account_Area,"
    " Number_Area";

BillKind FromRow(const QSqlQuery& q) {
  BillKind k;
  k.id = q.value(0).toInt();
  k.name = q.value(1).toString();
  k.templateFile = q.value(2).toString();
  k.visible = q.value(3).toString().trimmed() != QLatin1String("2");
  QString* areas[] = {&k.payeeArea, &k.payeeBankArea, &k.payeeAccountArea,  &k.amountField,
                      &k.dateField, &k.purposeArea,   &k.drawerAccountArea, &k.numberArea};
  for (int i = 0; i < 8; ++i) *areas[i] = q.value(4 + i).toString();
  return k;
}

}  // namespace

std::vector<BillKind> BillTypes::List(bool withHidden) {
  std::vector<BillKind> out;
  QSqlQuery q = db_.Run(QStringLiteral("SELECT %1 FROM BillPrintType ORDER BY Bill_Print_Type")
                            .arg(QLatin1String(kColumns)),
                        {}, "reading the bill types");
  while (q.next()) {
    BillKind k = FromRow(q);
    if (k.visible || withHidden) out.push_back(std::move(k));
  }
  return out;
}

std::optional<BillKind> BillTypes::Find(int id) {
  QSqlQuery q = db_.Run(QStringLiteral("SELECT %1 FROM BillPrintType WHERE Bill_Print_Type = ?")
                            .arg(QLatin1String(kColumns)),
                        {id}, "reading a bill type");
  if (!q.next()) return std::nullopt;
  return FromRow(q);
}

void BillTypes::SetVisible(int id, bool visible) {
  db_.Run("UPDATE BillPrintType SET IsVisble = ? WHERE Bill_Print_Type = ?",
          {visible ? "1" : "2", id}, "showing or hiding a bill type");
}

BillSettings BillTypes::Settings(int id) {
  QSqlQuery q = db_.Run(
      "SELECT Printer_Name, Orientation, Placement, Offset_H, Offset_V, Device_Port FROM BillType"
      " WHERE Bill_Print_Type = ?",
      {id}, "reading a bill type's settings");
  BillSettings s;
  if (!q.next()) return s;
  s.printer = q.value(0).toString();
  s.orientation = q.value(1).toInt();
  s.placement = q.value(2).toInt();
  s.offsetH = q.value(3).toDouble();
  s.offsetV = q.value(4).toDouble();
  s.devicePort = q.value(5).toInt();
  return s;
}

void BillTypes::SaveSettings(int id, const BillSettings& s) {
  Transaction t(db_);
  db_.Run("DELETE FROM BillType WHERE Bill_Print_Type = ?", {id});
  db_.Run(
      "INSERT INTO BillType (Bill_Print_Type, Printer_Name, Orientation, Placement, Offset_H,"
      " Offset_V, Device_Port) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {id, s.printer, s.orientation, s.placement, s.offsetH, s.offsetV, s.devicePort},
      "saving a bill type's settings");
  t.Commit();
}

}  // namespace zhangtai
