// The panel where one bill is filled and printed: the bill type and cheque book, a field for
// each value the operator types (the payee picked from the payee book, the purpose from the
// purposes), the bill's preview drawn by the template control, and Print.
//
// Print: the values are checked; the payment password is computed through the Kadenz
// control when the bill type has a password area (a bill whose password area is empty never
// prints); the book's next number is taken together with the bill's record; the control
// prints; the operator says whether the bill came out right: yes records it as printed, no
// records it as spoiled and prints it again on the next number. A job the printer refuses
// gives the number back. A payee typed rather than picked is offered for the payee book.
//
// Threading: GUI thread only.
#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QMap>
#include <QWidget>
#include <memory>
#include <optional>

#include "tools/zhangtai/bill_draft.h"
#include "tools/zhangtai/bill_form.h"
#include "tools/zhangtai/bill_printing.h"
#include "tools/zhangtai/desk_context.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace zhangtai {

class BillPanel : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(BillPanel)

 public:
  BillPanel(DeskContext& context, BillForm& form, QWidget* parent = nullptr);
  // Gives the control's widget back to the control, which deletes it when it is released.
  ~BillPanel() override;

  // Chooses a bill type by id: loads its template into the control and builds the fields.
  // Returns an empty text or why the type cannot be used.
  QString ChooseType(int id);
  // Chooses the cheque book by name.
  bool ChooseBook(const QString& name);
  // The field of a value (nullptr when the bill has none of that name).
  QLineEdit* Field(const QString& name) const { return fields_.value(name); }
  void SetFieldValue(const QString& name, const QString& value);
  // Fills payee, account and bank from the payee book's entry.
  void PickPayee(qint64 payeeId);
  // Prints the bill as the Print button does. Returns the printed record's number, or nothing
  // when no bill came out right (refused, cancelled or failed; the reason was shown).
  std::optional<QString> Print();
  QStringList Problems() const;
  // Fills the panel from the record `recordId` (its bill type, cheque book and the values on
  // its paper) to print it again on the next number: the operator checks the values and
  // prints; the new record names the one it replaces, and a replaced printed bill may then
  // be recorded as spoiled. Returns an empty text or why the record cannot be printed again.
  QString PrepareReprint(qint64 recordId);
  QComboBox* BookBox() const { return books_; }
  QLabel* Status() const { return status_; }
  // Reloads the cheque books (after the books panel changed them).
  void RefreshBooks();
  // Loads the bill type's template into the control again (another panel used the control)
  // and puts the values typed back on it.
  void ReloadTemplate();
  // Lists the payee book again (after the payee panel changed it).
  void RefreshPayees();

 private:
  void BuildFields();
  void Refresh();
  // One attempt on the book's next number; sets *again when it must be printed again.
  std::optional<BillRecord> PrintOnce(qint64 replaces, bool* again);
  bool ComputePassword();
  // A payee typed rather than picked is offered for the payee book.
  void OfferPayee(const BillRecord& record);
  // After a reprint: asks whether the printed bill it replaces is to be recorded as spoiled.
  void SpoilReplaced(const BillRecord& printed);
  BillSettings Settings() const;
  void Warn(const QString& text);

  DeskContext& ctx_;
  BillForm& form_;
  QComboBox* types_;
  QComboBox* books_;
  QComboBox* payeeBook_;
  QWidget* fieldsBox_;
  QFormLayout* fieldsForm_;
  QLabel* problems_;
  QLabel* status_;
  QPushButton* print_;
  QMap<QString, QLineEdit*> fields_;
  std::unique_ptr<BillDraft> draft_;
  qint64 reprintOf_ = 0;  // the record the next print replaces
};

}  // namespace zhangtai
