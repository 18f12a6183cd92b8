/*
 * Builds the register panel: filter fields, a state list, a table of the records found, a totals
 * line, and buttons to search, export and reprint. Search and Export both run ReadFilter first.
 * ReadFilter checks the dates and amounts and reports a bad one in the totals line instead of
 * querying. Each then calls Records(ctx_.db).Find on its own, so an export holds what the filters
 * give at that moment, which differs from the table if the filters were edited without searching.
 * Column 0 of each row keeps the record id under Qt::UserRole for the reprint callback.
 */
#include "tools/zhangtai/register_panel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/bill_text.h"
#include "sheets/sheets.h"
#include "tools/zhangtai/register_export.h"

namespace zhangtai {

// The yuan part goes through the C locale, and the fen are padded to two digits: 5 fen gives 0.05.
QString YuanText(qint64 fen) {
  const QString yuan = QLocale::c().toString(fen / 100);
  return QStringLiteral("%1.%2").arg(yuan).arg(fen % 100, 2, 10, QLatin1Char('0'));
}

// Plain integer formatting with two fen digits: 123456 fen gives 1234.56.
QString PlainYuanText(qint64 fen) {
  return QStringLiteral("%1.%2").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'));
}

RegisterPanel::RegisterPanel(DeskContext& context, QWidget* parent)
    : QWidget(parent), ctx_(context) {
  // Each filter field gets an object name, which Filter() looks it up by, and Return in it runs
  // Search.
  auto field = [this](const char* name, const QString& hint) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setPlaceholderText(hint);
    connect(e, &QLineEdit::returnPressed, this, [this] { Search(); });
    return e;
  };
  from_ = field("dateFrom", tr("from YYYY-MM-DD"));
  to_ = field("dateTo", tr("to YYYY-MM-DD"));
  payee_ = field("payee", tr("payee"));
  min_ = field("amountMin", tr("amount from"));
  max_ = field("amountMax", tr("amount to"));
  number_ = field("number", tr("number"));
  operator_ = field("operator", tr("operator"));
  status_ = new QComboBox(this);
  // "Any state" carries an empty word as data, and each other entry carries StatusWord of its
  // state. ReadFilter passes the chosen word to StatusFromWord.
  status_->addItem(tr("any state"), QString());
  for (RecordStatus s :
       {RecordStatus::Printed, RecordStatus::Spoiled, RecordStatus::Void, RecordStatus::Reserved}) {
    status_->addItem(StatusText(s), StatusWord(s));
  }
  auto* search = new QPushButton(tr("&Search"), this);
  connect(search, &QPushButton::clicked, this, [this] { Search(); });
  auto* exportButton = new QPushButton(tr("&Export..."), this);
  connect(exportButton, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Export the register"), QString(),
                                     tr("Excel workbook (*.xlsx);;CSV for Excel (*.csv)"));
    if (!path.isEmpty()) Export(path);
  });
  auto* reprintButton = new QPushButton(tr("Print &again on the next number"), this);
  reprintButton->setObjectName("reprint");
  connect(reprintButton, &QPushButton::clicked, this, [this] {
    // Nothing happens when no row is current, when the row has no id (0), or when no reprint
    // callback is set.
    const qint64 id = RecordAt(table_->currentRow());
    if (id != 0 && reprint) reprint(id);
  });
  table_ = new QTableWidget(this);
  table_->setColumnCount(9);
  table_->setHorizontalHeaderLabels({tr("Number"), tr("State"), tr("Payee"), tr("Amount"),
                                     tr("Date"), tr("Purpose"), tr("Operator"), tr("Printer"),
                                     tr("Time")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->horizontalHeader()->setStretchLastSection(true);
  totals_ = new QLabel(this);
  auto* filters = new QGridLayout;
  QWidget* row[] = {from_, to_, payee_, min_, max_, number_, status_, operator_, search};
  // Nine widgets are laid out in rows of five: i/5 and i%5 put the search button, i = 8, at row 1,
  // column 3.
  for (int i = 0; i < 9; ++i) filters->addWidget(row[i], i / 5, i % 5);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filters);
  layout->addWidget(table_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(totals_, 1);
  bottom->addWidget(reprintButton);
  bottom->addWidget(exportButton);
  layout->addLayout(bottom);
  // The table is first filled with empty filters.
  Search();
}

// Returns null when no filter field has that object name.
QLineEdit* RegisterPanel::Filter(const QString& name) const { return findChild<QLineEdit*>(name); }

bool RegisterPanel::ReadFilter(RecordFilter* f) {
  // The pattern checks only the shape, so 9999-99-99 passes. The error message quotes the text
  // untrimmed.
  static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  for (QLineEdit* d : {from_, to_}) {
    if (!d->text().trimmed().isEmpty() && !date.match(d->text().trimmed()).hasMatch()) {
      totals_->setText(tr("A date is written YYYY-MM-DD, not \"%1\".").arg(d->text()));
      return false;
    }
  }
  f->dateFrom = from_->text().trimmed();
  f->dateTo = to_->text().trimmed();
  // The payee and the number are passed untrimmed, unlike the dates and the operator.
  f->payee = payee_->text();
  f->number = number_->text();
  f->operatorName = operator_->text().trimmed();
  f->status = StatusFromWord(status_->currentData().toString());
  try {
    // An amount is set only when its field is not blank. A ParseAmount failure shows its own
    // message, and false is returned with f partly filled.
    if (!min_->text().trimmed().isEmpty())
      f->amountMinFen = ts::ParseAmount(min_->text().toStdString());
    if (!max_->text().trimmed().isEmpty())
      f->amountMaxFen = ts::ParseAmount(max_->text().toStdString());
  } catch (const ts::BillValueError& e) {
    totals_->setText(QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

bool RegisterPanel::Search() {
  RecordFilter f;
  // On a bad filter the table and its rows stay as they were; only the totals line changes.
  if (!ReadFilter(&f)) return false;
  const std::vector<BillRecord> found = Records(ctx_.db).Find(f);
  Fill(found);
  const RecordTotals t = TotalsOf(found);
  totals_->setText(tr("%1 records: %2 printed for %3 yuan, %4 spoiled, %5 void, %6 awaiting an "
                      "answer")
                       .arg(t.records)
                       .arg(t.printed)
                       .arg(YuanText(t.printedAmountFen))
                       .arg(t.spoiled)
                       .arg(t.voided)
                       .arg(t.reserved));
  return true;
}

// Rebuilds every row. The table has nine columns, fewer than the export, which adds the account,
// bank, cheque book and reason.
void RegisterPanel::Fill(const std::vector<BillRecord>& records) {
  table_->setRowCount(static_cast<int>(records.size()));
  for (int i = 0; i < static_cast<int>(records.size()); ++i) {
    const BillRecord& r = records[size_t(i)];
    const QString cells[] = {r.number,       StatusText(r.status),
                             r.payee,        r.amountFen ? YuanText(*r.amountFen) : QString(),
                             r.billDate,     r.purpose,
                             r.operatorName, r.printer,
                             r.printedAt};
    for (int c = 0; c < 9; ++c) table_->setItem(i, c, new QTableWidgetItem(cells[c]));
    table_->item(i, 0)->setData(Qt::UserRole, r.id);
  }
}

// Row -1 or a missing cell gives 0, which callers treat as no record.
qint64 RegisterPanel::RecordAt(int row) const {
  const QTableWidgetItem* item = row >= 0 ? table_->item(row, 0) : nullptr;
  return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

bool RegisterPanel::Export(const QString& path) {
  RecordFilter f;
  if (!ReadFilter(&f)) return false;
  const std::vector<BillRecord> found = Records(ctx_.db).Find(f);
  // ExportRecords writes the rows Find returned here, not the table's. A write failure is shown in
  // the totals line and, when set, through the warning prompt.
  try {
    ExportRecords(found, path);
  } catch (const ts::sheets::SheetError& e) {
    const QString text =
        tr("The register cannot be exported: %1").arg(QString::fromStdString(e.what()));
    totals_->setText(text);
    if (ctx_.prompts.warning) ctx_.prompts.warning(text);
    return false;
  }
  totals_->setText(tr("%1 records exported to %2.").arg(found.size()).arg(path));
  return true;
}

}  // namespace zhangtai
