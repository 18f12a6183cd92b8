/*
 * Turns bill records into rows of UTF-8 strings, first a translated header and then one row per
 * record in the given order, and writes them through the sheets library as XLSX or CSV.
 * FormulaSafe guards CSV cells. StatusText gives the translated state word that the register
 * panel's table also uses.
 */
#include "tools/zhangtai/register_export.h"

#include <QCoreApplication>

#include "sheets/sheets.h"
#include "tools/zhangtai/register_panel.h"

namespace zhangtai {

namespace {

// Gives this file's free functions a tr() under the context RegisterExportTr.
struct RegisterExportTr {
  Q_DECLARE_TR_FUNCTIONS(RegisterExportTr)
};

std::string Utf8(const QString& s) { return s.toStdString(); }

}  // namespace

std::string FormulaSafe(const std::string& text) {
  // Only the first character counts: "-5" becomes "'-5", while "a=b" and the empty string are
  // returned unchanged.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos) {
    return "'" + text;
  }
  return text;
}

// Each of the four states has its own word. Any other value falls through to an empty string.
QString StatusText(RecordStatus status) {
  switch (status) {
    case RecordStatus::Reserved:
      return RegisterExportTr::tr("awaiting an answer");
    case RecordStatus::Printed:
      return RegisterExportTr::tr("printed");
    case RecordStatus::Spoiled:
      return RegisterExportTr::tr("spoiled");
    case RecordStatus::Void:
      return RegisterExportTr::tr("void");
  }
  return {};
}

void ExportRecords(const std::vector<BillRecord>& records, const QString& path) {
  // This is the index of "Amount (yuan)" in the header below, and it must move with that column.
  constexpr int kAmountColumn = 5;
  std::vector<std::vector<std::string>> rows;
  rows.push_back({});
  for (const QString& h : {RegisterExportTr::tr("Number"), RegisterExportTr::tr("State"),
                           RegisterExportTr::tr("Payee"), RegisterExportTr::tr("Payee's account"),
                           RegisterExportTr::tr("Payee's bank"),
                           RegisterExportTr::tr("Amount (yuan)"), RegisterExportTr::tr("Date"),
                           RegisterExportTr::tr("Purpose"), RegisterExportTr::tr("Cheque book"),
                           RegisterExportTr::tr("Operator"), RegisterExportTr::tr("Printer"),
                           RegisterExportTr::tr("Time"), RegisterExportTr::tr("Reason")}) {
    rows.back().push_back(Utf8(h));
  }
  for (const BillRecord& r : records) {
    rows.push_back({Utf8(r.number), Utf8(StatusText(r.status)), Utf8(r.payee), Utf8(r.payeeAccount),
                    Utf8(r.payeeBank),
                    r.amountFen ? Utf8(PlainYuanText(*r.amountFen)) : std::string(),
                    Utf8(r.billDate), Utf8(r.purpose), Utf8(r.book), Utf8(r.operatorName),
                    Utf8(r.printer), Utf8(r.printedAt), Utf8(r.reason)});
  }
  if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
    ts::sheets::WriteOptions options;
    // Every column is typed Text except the amount column, which gets the Amount type.
    options.Types.assign(rows[0].size(), ts::sheets::ColumnType::Text);
    options.Types[kAmountColumn] = ts::sheets::ColumnType::Amount;
    ts::sheets::WriteXlsx(path.toStdString(), rows, options);
    return;
  }
  // The CSV guard is applied to every cell, the header and the amounts included.
  for (auto& row : rows) {
    for (auto& cell : row) cell = FormulaSafe(cell);
  }
  ts::sheets::WriteCsv(path.toStdString(), rows);
}

}  // namespace zhangtai
