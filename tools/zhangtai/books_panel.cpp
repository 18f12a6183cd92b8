/*
 * Shows the cheque books in a read-only table and lets the operator register a book or void a
 * book's next number. Each change goes through ChequeBooks on the shared database; on success the
 * table is reloaded and the changed callback lets other panels refresh. FillBookBox and
 * ChooseBookIn serve the bill and batch panels: the first lists books with numbers left, keyed by
 * name, and the second selects one of them by that name.
 */
#include "tools/zhangtai/books_panel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "register/bill_types.h"
#include "register/cheque_books.h"

namespace zhangtai {

BooksPanel::BooksPanel(DeskContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  table_ = new QTableWidget(this);
  table_->setColumnCount(6);
  table_->setHorizontalHeaderLabels(
      {tr("Book"), tr("Account"), tr("First number"), tr("Sheets"), tr("Next number"), tr("Left")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->horizontalHeader()->setStretchLastSection(true);
  name_ = new QLineEdit(this);
  account_ = new QLineEdit(this);
  first_ = new QLineEdit(this);
  count_ = new QSpinBox(this);
  // The sheets are bounded by the register's limit; 25 is only the starting value.
  count_->setRange(1, ChequeBooks::kMaxSheets);
  count_->setValue(25);
  type_ = new QComboBox(this);
  // The bill types are read once, here, so a type added later appears only in a new panel.
  for (const BillKind& k : BillTypes(ctx_.db).List()) type_->addItem(k.name, k.id);
  message_ = new QLabel(this);
  message_->setWordWrap(true);
  auto* add = new QPushButton(tr("&Register the book"), this);
  auto* voidNext = new QPushButton(tr("&Void the next number..."), this);
  connect(add, &QPushButton::clicked, this, [this] { AddBook(); });
  connect(voidNext, &QPushButton::clicked, this, [this] {
    // Nothing happens when no row is selected; the book is named by its first column's text.
    const int row = table_->currentRow();
    if (row >= 0) VoidNext(table_->item(row, 0)->text());
  });
  auto* form = new QFormLayout;
  form->addRow(tr("Name"), name_);
  form->addRow(tr("Bill type"), type_);
  form->addRow(tr("Account"), account_);
  form->addRow(tr("First number"), first_);
  form->addRow(tr("Sheets"), count_);
  form->addRow(add);
  auto* adminBox = new QWidget(this);
  adminBox->setLayout(form);
  // The registration fields are hidden rather than left out, so AddBook and the field accessors
  // still exist for an operator who is not an administrator.
  adminBox->setVisible(ctx_.who.IsAdministrator());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(voidNext);
  layout->addWidget(adminBox);
  layout->addWidget(message_);
  Reload();
}

void BooksPanel::Reload() {
  const auto books = ChequeBooks(ctx_.db).List();
  // Setting the row count first lets setItem fill each row, and it drops rows beyond the new
  // count.
  table_->setRowCount(static_cast<int>(books.size()));
  for (int i = 0; i < static_cast<int>(books.size()); ++i) {
    const ChequeBook& b = books[size_t(i)];
    const QString cells[] = {b.name,
                             b.account,
                             b.firstNumber,
                             QString::number(b.count),
                             b.NextNumber().value_or(tr("used up")),
                             QString::number(b.Remaining())};
    for (int c = 0; c < 6; ++c) table_->setItem(i, c, new QTableWidgetItem(cells[c]));
  }
}

bool BooksPanel::AddBook() {
  ChequeBook b;
  b.name = name_->text();
  b.billType = type_->currentData().toInt();
  b.account = account_->text().trimmed();
  b.firstNumber = first_->text().trimmed();
  b.count = count_->value();
  try {
    // A refused registration leaves the table and fields as they are and shows the register's
    // reason.
    ChequeBooks(ctx_.db).Add(b);
  } catch (const RegisterError& e) {
    message_->setText(e.Text());
    return false;
  }
  message_->setText(tr("The cheque book %1 was registered.").arg(b.name.trimmed()));
  Reload();
  // changed may be unset; it is called only after a successful change, once the table already
  // shows it.
  if (changed) changed();
  return true;
}

bool BooksPanel::VoidNext(const QString& book) {
  const QString reason = ctx_.prompts.reason(tr("Why is the next number of %1 voided?").arg(book));
  // An empty or blank reason counts as cancelled, and nothing is voided.
  if (reason.trimmed().isEmpty()) return false;
  try {
    // The message names the number from the record the register returns.
    const BillRecord r = ChequeBooks(ctx_.db).VoidNext(book, reason, ctx_.who.logName);
    message_->setText(tr("The number %1 was voided.").arg(r.number));
  } catch (const RegisterError& e) {
    message_->setText(e.Text());
    return false;
  }
  Reload();
  if (changed) changed();
  return true;
}

void FillBookBox(QComboBox* box, Database& db, int billType) {
  // The chosen book's name is saved before clear, which drops the selection.
  const QString current = box->currentData().toString();
  box->clear();
  for (const ChequeBook& b : ChequeBooks(db).List(billType)) {
    // Books with nothing remaining are not offered.
    if (b.Remaining() <= 0) continue;
    box->addItem(BooksPanel::tr("%1 (account %2, next %3, %4 left)")
                     .arg(b.name, b.account, *b.NextNumber())
                     .arg(b.Remaining()),
                 b.name);
  }
  const int keep = box->findData(current);
  // When the saved book is no longer listed, the first entry is chosen.
  box->setCurrentIndex(keep >= 0 ? keep : 0);
}

bool ChooseBookIn(QComboBox* box, const QString& name) {
  const int index = box->findData(name);
  // An absent name leaves the current choice unchanged.
  if (index >= 0) box->setCurrentIndex(index);
  return index >= 0;
}

}  // namespace zhangtai
