// The register of bills: filters (date range, payee, amount range, number, status,
// operator), the matching records newest first, and their totals.
//
// Threading: GUI thread only.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <functional>

#include "register/records.h"
#include "tools/zhangtai/desk_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace zhangtai {

class RegisterPanel : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(RegisterPanel)

 public:
  explicit RegisterPanel(DeskContext& context, QWidget* parent = nullptr);

  // Reads the filter fields and lists what matches. Returns false (with the reason shown)
  // when a field cannot be read.
  bool Search();
  // Writes the records the filter finds to `path` (XLSX for a .xlsx name, else CSV;
  // register_export.h). Returns false (the reason shown) when it cannot.
  bool Export(const QString& path);
  // The record of the table's row `row` (0 when there is none).
  qint64 RecordAt(int row) const;
  // Called with a record's id when the operator asks to print it again on the next number.
  std::function<void(qint64)> reprint;
  QLineEdit* Filter(const QString& name) const;
  QComboBox* StatusBox() const { return status_; }
  QTableWidget* Table() const { return table_; }
  QLabel* Totals() const { return totals_; }

 private:
  bool ReadFilter(RecordFilter* filter);
  void Fill(const std::vector<BillRecord>& records);

  DeskContext& ctx_;
  QLineEdit *from_, *to_, *payee_, *min_, *max_, *number_, *operator_;
  QComboBox* status_;
  QTableWidget* table_;
  QLabel* totals_;
};

// Money in yuan with two decimals ("1,409.50") from fen.
QString YuanText(qint64 fen);
// The same without separators ("1409.50"), as it is typed and as a spreadsheet reads it.
QString PlainYuanText(qint64 fen);

}  // namespace zhangtai
