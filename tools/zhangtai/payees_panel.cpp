/*
 * Builds the payee book panel: a search field whose every edit re-runs Payees::Search into a
 * read-only table, the fields of the chosen payee, and buttons to add, save, delete and import.
 * Each table row keeps its payee id in column 0 under Qt::UserRole. Choosing a row loads that
 * payee again from the database into the fields and puts its id in selected_, which SaveSelected
 * and DeleteSelected act on. After each change the search runs again, which clears the choice, and
 * then changed is called when it is set.
 */
#include "tools/zhangtai/payees_panel.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "register/payees.h"
#include "sheets/sheets.h"

namespace zhangtai {

namespace {

// The column of a header that names one of `names` (letter case ignored); -1 when none does.
int ColumnOf(const std::vector<std::string>& header, std::initializer_list<const char*> names) {
  // Columns are tried left to right, and each against every name, so the leftmost matching column
  // wins. For example, a header of 收款人, 名称 gives column 0 for the name list. Header cells are
  // trimmed before the comparison.
  for (size_t c = 0; c < header.size(); ++c) {
    const QString h = QString::fromStdString(header[c]).trimmed();
    for (const char* n : names) {
      if (h.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0) return static_cast<int>(c);
    }
  }
  return -1;
}

}  // namespace

// The fields and the table are built first; the final Search() fills the table for an empty search
// text.
PayeesPanel::PayeesPanel(DeskContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
  search_ = new QLineEdit(this);
  search_->setPlaceholderText(tr("name, account or pinyin initials"));
  name_ = new QLineEdit(this);
  account_ = new QLineEdit(this);
  bank_ = new QLineEdit(this);
  remark_ = new QLineEdit(this);
  table_ = new QTableWidget(0, 4, this);
  table_->setHorizontalHeaderLabels({tr("Name"), tr("Account"), tr("Bank"), tr("Remark")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->horizontalHeader()->setStretchLastSection(true);
  message_ = new QLabel(this);
  message_->setWordWrap(true);
  auto* add = new QPushButton(tr("&Add as new"), this);
  auto* save = new QPushButton(tr("&Save changes"), this);
  auto* remove = new QPushButton(tr("&Delete"), this);
  auto* import = new QPushButton(tr("&Import..."), this);

  auto* form = new QFormLayout;
  form->addRow(tr("Name"), name_);
  form->addRow(tr("Account"), account_);
  form->addRow(tr("Bank"), bank_);
  form->addRow(tr("Remark"), remark_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {add, save, remove, import}) buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search_);
  layout->addWidget(table_, 1);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addWidget(message_);

  connect(search_, &QLineEdit::textChanged, this, [this] { Search(); });
  // currentCellChanged passes the new row first. The lambda takes only that, and the column and
  // the previous cell are ignored.
  connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) { Select(row); });
  connect(add, &QPushButton::clicked, this, [this] { AddNew(); });
  connect(save, &QPushButton::clicked, this, [this] { SaveSelected(); });
  connect(remove, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  connect(import, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Import payees"), QString(),
                                     tr("Tables (*.csv *.xlsx *.xls *.txt);;All files (*)"));
    if (!path.isEmpty()) Import(path);
  });
  Search();
}

void PayeesPanel::Say(const QString& text, bool warn) {
  message_->setText(text);
  if (warn && ctx_.prompts.warning) ctx_.prompts.warning(text);
}

void PayeesPanel::Search() {
  const std::vector<Payee> found = Payees(ctx_.db).Search(search_->text().trimmed());
  // Table signals are blocked during the rebuild, so neither setRowCount nor setCurrentCell(-1,
  // -1) reaches Select. That is why selected_ is reset by hand, and the form fields keep their
  // text.
  const QSignalBlocker block(table_);
  table_->setRowCount(static_cast<int>(found.size()));
  for (int i = 0; i < table_->rowCount(); ++i) {
    const Payee& p = found[size_t(i)];
    const QString cells[] = {p.name, p.account, p.bank, p.remark};
    for (int c = 0; c < 4; ++c) table_->setItem(i, c, new QTableWidgetItem(cells[c]));
    table_->item(i, 0)->setData(Qt::UserRole, p.id);
  }
  table_->setCurrentCell(-1, -1);  // nothing chosen: choosing a row shows it
  selected_ = 0;
}

void PayeesPanel::Select(int row) {
  const QTableWidgetItem* item = row >= 0 ? table_->item(row, 0) : nullptr;
  // The payee is fetched again by id rather than read from the cells. If it has gone since, or the
  // row is -1, the fields are emptied and selected_ becomes 0.
  const std::optional<Payee> p =
      item ? Payees(ctx_.db).Get(item->data(Qt::UserRole).toLongLong()) : std::nullopt;
  selected_ = p ? p->id : 0;
  name_->setText(p ? p->name : QString());
  account_->setText(p ? p->account : QString());
  bank_->setText(p ? p->bank : QString());
  remark_->setText(p ? p->remark : QString());
}

bool PayeesPanel::AddNew() {
  try {
    // AddNew passes 0 in the first place, where SaveSelected passes the chosen payee's stored id.
    // The fifth value is always 0 here and is never taken from the form.
    Payees(ctx_.db).Save({0, name_->text().trimmed(), account_->text().trimmed(),
                          bank_->text().trimmed(), 0, remark_->text().trimmed()});
  } catch (const RegisterError& e) {
    Say(e.Text(), true);
    return false;
  }
  // The fields are not cleared after an add, so pressing Add again submits the same payee to Save
  // a second time.
  Say(tr("%1 was added to the payee book.").arg(name_->text().trimmed()), false);
  Search();
  if (changed) changed();
  return true;
}

bool PayeesPanel::SaveSelected() {
  if (selected_ == 0) {
    Say(tr("Choose a payee in the list first."), true);
    return false;
  }
  try {
    Payees payees(ctx_.db);
    // Starting from the stored payee keeps the values this form does not edit; only the four shown
    // fields are replaced.
    Payee p = *payees.Get(selected_);
    p.name = name_->text().trimmed();
    p.account = account_->text().trimmed();
    p.bank = bank_->text().trimmed();
    p.remark = remark_->text().trimmed();
    payees.Save(p);
  } catch (const RegisterError& e) {
    Say(e.Text(), true);
    return false;
  }
  Say(tr("%1 was saved.").arg(name_->text().trimmed()), false);
  Search();
  if (changed) changed();
  return true;
}

bool PayeesPanel::DeleteSelected() {
  if (selected_ == 0) {
    Say(tr("Choose a payee in the list first."), true);
    return false;
  }
  // The payee is fetched again so that the question names the stored name and account, not the
  // edited fields. A payee that has gone, or a "no" answer, returns false without a message.
  const std::optional<Payee> p = Payees(ctx_.db).Get(selected_);
  if (!p || !ctx_.prompts.ask(tr("Delete %1 (account %2) from the payee book? Bills already "
                                 "printed keep the payee.")
                                  .arg(p->name, p->account))) {
    return false;
  }
  try {
    Payees(ctx_.db).Remove(p->id);
  } catch (const RegisterError& e) {
    Say(e.Text(), true);
    return false;
  }
  Say(tr("%1 was deleted from the payee book.").arg(p->name), false);
  Search();
  if (changed) changed();
  return true;
}

// Reads the whole file, takes row 0 as the header and imports each later row. An unreadable file,
// or a header with no name column, returns -1 before anything is saved.
int PayeesPanel::Import(const QString& path) {
  problems_.clear();
  ts::sheets::Table table;
  try {
    table = ts::sheets::ReadTable(path.toStdString());
  } catch (const ts::sheets::SheetError& e) {
    Say(tr("The file cannot be imported: %1").arg(QString::fromStdString(e.what())), true);
    return -1;
  }
  // A file with no rows gives an empty header, so the name column is -1 and the import is refused
  // below.
  const std::vector<std::string> header =
      table.Rows.empty() ? std::vector<std::string>() : table.Rows[0];
  const int name = ColumnOf(header, {"名称", "收款人", "收款人名称", "单位名称", "name"});
  const int account = ColumnOf(header, {"账号", "收款人账号", "account"});
  const int bank = ColumnOf(header, {"开户行", "开户银行", "收款人开户行", "bank"});
  const int remark = ColumnOf(header, {"备注", "remark"});
  if (name < 0) {
    Say(tr("The first row of %1 names no column of payees' names (名称, 收款人 or name).")
            .arg(path),
        true);
    return -1;
  }
  Payees payees(ctx_.db);
  int added = 0, known = 0;
  // A missing column (-1) gives empty text; any other column is read from the row and trimmed.
  auto cell = [](const std::vector<std::string>& row, int c) {
    return c >= 0 ? QString::fromStdString(row[size_t(c)]).trimmed() : QString();
  };
  for (size_t r = 1; r < table.Rows.size(); ++r) {
    const auto& row = table.Rows[r];
    const Payee p{0, cell(row, name), cell(row, account), cell(row, bank), 0, cell(row, remark)};
    // Rows with neither a name nor an account are skipped and counted nowhere.
    if (p.name.isEmpty() && p.account.isEmpty()) continue;  // an empty row
    bool exists = false;
    // A row counts as known only when a search by its name returns a payee with exactly the same
    // name and account. For example, with "A Co" and account 1 in the book, a row "A Co" with
    // account 2 is added. A second identical row in the same file is found after the first is
    // saved, so it counts as known.
    for (const Payee& other : payees.Search(p.name)) {
      exists = exists || (other.name == p.name && other.account == p.account);
    }
    if (exists) {
      ++known;
      continue;
    }
    try {
      payees.Save(p);
      ++added;
    } catch (const RegisterError& e) {
      // A refused row is reported with table.RowNumbers[r], not with the loop index r, and the
      // loop goes on with the next row.
      problems_ << tr("Row %1: %2").arg(table.RowNumbers[r]).arg(e.Text());
    }
  }
  // The summary warns only when some row was refused; it then lists those rows one per line.
  Say(tr("%1 payees imported, %2 already in the book, %3 rows refused.")
              .arg(added)
              .arg(known)
              .arg(problems_.size()) +
          (problems_.isEmpty() ? QString() : '\n' + problems_.join('\n')),
      !problems_.isEmpty());
  // The search and changed run even when nothing was added.
  Search();
  if (changed) changed();
  return added;
}

}  // namespace zhangtai
