// The desk's main window: the bill panel, the register and the cheque books, one view class
// each, for the operator signed in.
//
// Threading: GUI thread only.
#pragma once

#include <QCoreApplication>
#include <QMainWindow>

#include "tools/zhangtai/bill_form.h"
#include "tools/zhangtai/desk_context.h"

class QTabWidget;

namespace zhangtai {

class BatchPanel;
class BillPanel;
class BooksPanel;
class OperatorsPanel;
class PayeesPanel;
class RegisterPanel;
class SettingsPanel;

class DeskWindow : public QMainWindow {
  Q_DECLARE_TR_FUNCTIONS(DeskWindow)

 public:
  DeskWindow(DeskContext& context, BillForm& form);

  BillPanel* Bill() const { return bill_; }
  RegisterPanel* Register() const { return register_; }
  BooksPanel* Books() const { return books_; }
  BatchPanel* Batch() const { return batch_; }
  PayeesPanel* PayeeBook() const { return payees_; }
  // Administrators only; nullptr for an operator.
  OperatorsPanel* OperatorsView() const { return operators_; }
  // Administrators only; nullptr for an operator.
  SettingsPanel* Settings() const { return settings_; }
  QTabWidget* Tabs() const { return tabs_; }
  // Asks about every bill still awaiting an answer (after a crash): did it come out right?
  void ResolveUnconfirmed();

 private:
  DeskContext& ctx_;
  QTabWidget* tabs_;
  BillPanel* bill_;
  RegisterPanel* register_;
  BooksPanel* books_;
  BatchPanel* batch_;
  PayeesPanel* payees_;
  OperatorsPanel* operators_ = nullptr;
  SettingsPanel* settings_ = nullptr;
};

}  // namespace zhangtai
