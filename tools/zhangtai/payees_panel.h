// The payee book (register/payees.h): search by name, account or pinyin initials; add, edit
// and delete; import from a CSV, XLSX or XLS file whose header names the columns (名称 or
// 收款人 or name; 账号 or account; 开户行 or bank; 备注 or remark), payees already in the
// book skipped and bad rows listed by row.
//
// Threading: GUI thread only.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "tools/zhangtai/desk_context.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace zhangtai {

class PayeesPanel : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(PayeesPanel)

 public:
  explicit PayeesPanel(DeskContext& context, QWidget* parent = nullptr);

  // Lists the payees the search field finds.
  void Search();
  // Shows the listed payee at `row` in the fields (to edit or delete it).
  void Select(int row);
  // Adds the payee the fields describe as a new one; edits the selected one; deletes it
  // (after asking). Each returns whether it was done (the reason shown when not).
  bool AddNew();
  bool SaveSelected();
  bool DeleteSelected();
  // Imports the payees of a file. Returns how many were added, or -1 when the file cannot be
  // read; the problems of single rows are in Problems().
  int Import(const QString& path);
  const QStringList& Problems() const { return problems_; }

  QLineEdit* SearchField() const { return search_; }
  QLineEdit* NameField() const { return name_; }
  QLineEdit* AccountField() const { return account_; }
  QLineEdit* BankField() const { return bank_; }
  QTableWidget* Table() const { return table_; }
  QLabel* Message() const { return message_; }
  // Called after the book changed.
  std::function<void()> changed;

 private:
  void Say(const QString& text, bool warn);

  DeskContext& ctx_;
  QLineEdit *search_, *name_, *account_, *bank_, *remark_;
  QTableWidget* table_;
  QLabel* message_;
  qint64 selected_ = 0;
  QStringList problems_;
};

}  // namespace zhangtai
