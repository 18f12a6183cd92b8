// Cheque books: the books with their next number and how many are left; an administrator
// registers a book (name, bill type, account, first number, number of sheets); anyone voids
// the next blank number of a book with a reason.
//
// Threading: GUI thread only.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <functional>

#include "tools/zhangtai/desk_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace zhangtai {

class BooksPanel : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(BooksPanel)

 public:
  BooksPanel(DeskContext& context, QWidget* parent = nullptr);
  // Registers the book the fields describe. Returns whether it was registered.
  bool AddBook();
  // Voids the next number of the selected book (the reason from the prompts).
  bool VoidNext(const QString& book);
  void Reload();
  QLineEdit* NameField() const { return name_; }
  QLineEdit* AccountField() const { return account_; }
  QLineEdit* FirstField() const { return first_; }
  QSpinBox* CountField() const { return count_; }
  QTableWidget* Table() const { return table_; }
  QLabel* Message() const { return message_; }
  // Called after the books changed.
  std::function<void()> changed;

 private:
  DeskContext& ctx_;
  QLineEdit *name_, *account_, *first_;
  QComboBox* type_;
  QSpinBox* count_;
  QTableWidget* table_;
  QLabel* message_;
};

// Lists in `box` the cheque books of `billType` that have numbers left (data: the book's
// name), keeping the one chosen before when it is still there.
void FillBookBox(QComboBox* box, Database& db, int billType);
// Chooses the book named `name` in a box FillBookBox filled; false when it is not there.
bool ChooseBookIn(QComboBox* box, const QString& name);

}  // namespace zhangtai
