/*
 * Imports a table file as a batch of bills and prints it. The bill type chosen in types_ gives
 * draft_, the template each row is copied from; the file's header row fills per-field column boxes
 * in mapping_, and the remembered choices are kept per bill type in the installation's INI
 * settings. Check runs every row through a filled draft. PrintImported stores the rows as a batch
 * in the register and hands it to Resume. Resume settles bills left unanswered, computes every
 * remaining draft and password, then reserves a number, prints, and asks the operator through
 * Settle which bills came out right.
 */
#include "tools/zhangtai/batch_panel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include "register/bill_types.h"
#include "register/cheque_books.h"
#include "sheets/sheets.h"
#include "tools/zhangtai/books_panel.h"

namespace zhangtai {

namespace {

// One settings group per bill type: id 3 gives "BatchColumns3", so each type remembers its own
// columns.
QString SettingsGroup(int billType) { return QStringLiteral("BatchColumns%1").arg(billType); }

}  // namespace

// No bill type is loaded here; draft_ stays empty until the user picks a type, imports a file or
// resumes a batch. Each of these calls ChooseType.
BatchPanel::BatchPanel(DeskContext& context, BillForm& form, QWidget* parent)
    : QWidget(parent), ctx_(context), form_(form) {
  types_ = new QComboBox(this);
  types_->setObjectName("batchBillType");
  for (const BillKind& k : BillTypes(ctx_.db).List()) types_->addItem(k.name, k.id);
  books_ = new QComboBox(this);
  books_->setObjectName("batchChequeBook");
  file_ = new QLabel(tr("No file is imported."), this);
  auto* open = new QPushButton(tr("&Import a file..."), this);
  columns_ = new QTableWidget(0, 2, this);
  columns_->setHorizontalHeaderLabels({tr("Field"), tr("Column of the file")});
  columns_->horizontalHeader()->setStretchLastSection(true);
  columns_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  problems_ = new QListWidget(this);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  auto* check = new QPushButton(tr("&Check the rows"), this);
  auto* print = new QPushButton(tr("&Print the batch"), this);
  tasks_ = new QComboBox(this);
  auto* resume = new QPushButton(tr("&Resume"), this);

  auto* chooser = new QFormLayout;
  chooser->addRow(tr("Bill type"), types_);
  chooser->addRow(tr("Cheque book"), books_);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(open);
  chooser->addRow(tr("File"), fileRow);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(check);
  buttons->addWidget(print);
  buttons->addStretch();
  buttons->addWidget(new QLabel(tr("Unfinished batches"), this));
  buttons->addWidget(tasks_, 1);
  buttons->addWidget(resume);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(chooser);
  layout->addWidget(columns_, 2);
  layout->addLayout(buttons);
  layout->addWidget(problems_, 1);
  layout->addWidget(status_);

  // Only a choice by the user emits activated, so the setCurrentIndex inside ChooseType does not
  // come back through this handler.
  connect(types_, &QComboBox::activated, this,
          [this](int index) { Warn(ChooseType(types_->itemData(index).toInt())); });
  connect(open, &QPushButton::clicked, this, [this] {
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Import a batch"), QString(),
                                     tr("Tables (*.csv *.xlsx *.xls *.txt);;All files (*)"));
    if (!path.isEmpty()) Import(path);
  });
  connect(check, &QPushButton::clicked, this, [this] { Check(); });
  connect(print, &QPushButton::clicked, this, [this] { PrintImported(); });
  // With no open batches the box is empty and currentIndex is -1, so nothing is resumed.
  connect(resume, &QPushButton::clicked, this, [this] {
    if (tasks_->currentIndex() >= 0) Resume(tasks_->currentData().toLongLong());
  });
  RefreshTasks();
}

// Empty text is ignored, so callers can pass ChooseType's result straight in. The warning prompt
// is optional and is called only when set.
void BatchPanel::Warn(const QString& text) {
  if (text.isEmpty()) return;
  status_->setText(text);
  if (ctx_.prompts.warning) ctx_.prompts.warning(text);
}

// Returns an empty string on success, else the error text; on failure draft_ and the box keep
// their old state. The box must point at `id` before RefreshBooks, which reads its current data to
// pick the books.
QString BatchPanel::ChooseType(int id) {
  QString error;
  std::unique_ptr<BillDraft> draft = LoadBillType(ctx_, form_, id, &error);
  if (!draft) return error;
  draft_ = std::move(draft);
  types_->setCurrentIndex(types_->findData(id));
  RefreshBooks();
  BuildMapping();
  return {};
}

// With no draft this loads the type in the box. Otherwise only the form's template is reloaded,
// and a load error goes to the status line without a prompt.
void BatchPanel::ReloadTemplate() {
  if (!draft_) {
    if (types_->count() > 0) Warn(ChooseType(types_->currentData().toInt()));
    return;
  }
  if (const QString e = form_.Load(ctx_.installation.TemplatePath(draft_->Kind().templateFile));
      !e.isEmpty()) {
    status_->setText(e);
  }
}

void BatchPanel::RefreshBooks() { FillBookBox(books_, ctx_.db, types_->currentData().toInt()); }

bool BatchPanel::ChooseBook(const QString& name) { return ChooseBookIn(books_, name); }

void BatchPanel::RefreshTasks() {
  tasks_->clear();
  for (const BatchTask& t : Batches(ctx_.db).Open()) tasks_->addItem(TaskText(t), t.id);
}

// Done rows are counted afresh from the register, e.g. "pay.csv (createdAt, 3 of 10 printed)".
QString BatchPanel::TaskText(const BatchTask& t) const {
  int done = 0;
  for (const BatchRow& r : Batches(ctx_.db).Rows(t.id)) done += r.Done() ? 1 : 0;
  return tr("%1 (%2, %3 of %4 printed)")
      .arg(QFileInfo(t.sourceFile).fileName(), t.createdAt)
      .arg(done)
      .arg(t.rowCount);
}

// Row 0 of the table is the header, so at least two rows are needed. The earlier import is
// replaced only after these checks pass. A file of 11 rows shows "10 rows".
bool BatchPanel::Import(const QString& path) {
  if (!draft_) {
    if (types_->count() == 0) return false;
    if (const QString e = ChooseType(types_->currentData().toInt()); !e.isEmpty()) {
      Warn(e);
      return false;
    }
  }
  ts::sheets::Table table;
  try {
    table = ts::sheets::ReadTable(path.toStdString());
  } catch (const ts::sheets::SheetError& e) {
    Warn(tr("The file cannot be imported: %1").arg(QString::fromStdString(e.what())));
    return false;
  }
  if (table.Rows.size() < 2) {
    Warn(tr("The file %1 has no rows below its header.").arg(path));
    return false;
  }
  path_ = path;
  header_and_rows_ = std::move(table.Rows);
  rowNumbers_ = std::move(table.RowNumbers);
  file_->setText(tr("%1: %2 rows").arg(path).arg(header_and_rows_.size() - 1));
  BuildMapping();
  problems_->clear();
  status_->clear();
  return true;
}

// Box index is column + 1, since index 0 is "(none)" with data -1. Headers ["Payee","Amount"] with
// field "Amount" not remembered: indexOf gives 1 and the box shows index 2. A miss on all three
// lookups gives -1 and so "(none)".
void BatchPanel::BuildMapping() {
  columns_->setRowCount(0);
  // Cleared with the rows so mapping_ never points at a box of the old table.
  mapping_.clear();
  if (!draft_) return;
  QStringList headers;
  // Before any import, headers is empty and every box holds only "(none)".
  if (!header_and_rows_.empty()) {
    for (const std::string& h : header_and_rows_[0]) headers << QString::fromStdString(h).trimmed();
  }
  QSettings remembered(ctx_.installation.ConfigPath(), QSettings::IniFormat);
  remembered.beginGroup(SettingsGroup(draft_->Kind().id));
  const QStringList fields = draft_->Fields();
  columns_->setRowCount(static_cast<int>(fields.size()));
  for (int i = 0; i < fields.size(); ++i) {
    const QString& field = fields[i];
    auto* box = new QComboBox(columns_);
    box->setObjectName("column_" + field);
    box->addItem(tr("(none)"), -1);
    for (int c = 0; c < headers.size(); ++c) box->addItem(headers[c], c);
    // The column remembered for this bill type, else the one named as the field or its label.
    int chosen = headers.indexOf(remembered.value(field).toString());
    if (chosen < 0) chosen = headers.indexOf(field);
    if (chosen < 0) chosen = headers.indexOf(draft_->Label(field));
    box->setCurrentIndex(chosen + 1);
    columns_->setItem(i, 0, new QTableWidgetItem(draft_->Label(field)));
    columns_->setCellWidget(i, 1, box);
    mapping_[field] = box;
  }
}

// Stores the header text, not the index, so a later file with its columns in another order still
// matches. A field set to "(none)" has its key removed. It needs draft_; its only caller runs it
// after Check has passed, and Check requires a draft.
void BatchPanel::RememberMapping() {
  QSettings remembered(ctx_.installation.ConfigPath(), QSettings::IniFormat);
  remembered.beginGroup(SettingsGroup(draft_->Kind().id));
  for (auto it = mapping_.begin(); it != mapping_.end(); ++it) {
    if (it.value()->currentData().toInt() >= 0) {
      remembered.setValue(it.key(), it.value()->currentText());
    } else {
      remembered.remove(it.key());
    }
  }
}

// `row` indexes header_and_rows_, so data rows start at 1. A mapped column past the end of a short
// row is left out of the map rather than set empty.
QVariantMap BatchPanel::RowValues(size_t row) const {
  QVariantMap values;
  const std::vector<std::string>& cells = header_and_rows_[row];
  for (auto it = mapping_.begin(); it != mapping_.end(); ++it) {
    const int c = it.value()->currentData().toInt();
    if (c >= 0 && size_t(c) < cells.size()) {
      values[it.key()] = QString::fromStdString(cells[size_t(c)]).trimmed();
    }
  }
  return values;
}

// Works on a copy, so the panel's draft_ stays blank for the next row.
BillDraft BatchPanel::Filled(const QVariantMap& values) const {
  BillDraft d = *draft_;
  for (auto it = values.begin(); it != values.end(); ++it) d.Set(it.key(), it.value().toString());
  return d;
}

QStringList BatchPanel::Check() {
  problems_->clear();
  QStringList out;
  if (!draft_ || header_and_rows_.size() < 2) {
    out << tr("Import a file first.");
  } else {
    // Every row is checked with the same number, the book's next one, or an empty string when no
    // book is found or it has no next number.
    const std::optional<ChequeBook> book =
        ChequeBooks(ctx_.db).Find(books_->currentData().toString());
    const QString someNumber = book && book->NextNumber() ? *book->NextNumber() : QString();
    // Names the file's column chosen for the field, or the field's label when it is mapped to
    // "(none)".
    auto column = [this](const QString& field) {
      QComboBox* box = mapping_.value(field);
      return box && box->currentData().toInt() >= 0 ? box->currentText() : draft_->Label(field);
    };
    for (size_t r = 1; r < header_and_rows_.size(); ++r) {
      BillDraft d = Filled(RowValues(r));
      d.SetNumber(someNumber);
      if (book) d.SetDrawerAccount(book->account);
      const BillDraft::Outcome o = d.Compute();
      // rowNumbers_ gives the row's number in the file itself, so messages point at what the user
      // sees in it.
      const int rowNo = static_cast<int>(rowNumbers_[r]);
      for (int i = 0; i < o.problems.size(); ++i) {
        out << tr("Row %1, column %2: %3")
                   .arg(rowNo)
                   .arg(column(o.problemFields.value(i)), o.problems[i]);
      }
      if (o.problems.isEmpty() && d.NeedsPassword()) {
        try {
          // Called only to learn whether it throws; its result is dropped here.
          d.PasswordArguments();
        } catch (const std::exception& e) {
          out << tr("Row %1: %2").arg(rowNo).arg(QString::fromStdString(e.what()));
        }
      }
    }
  }
  problems_->addItems(out);
  status_->setText(
      out.isEmpty() ? tr("Every row can be printed.")
                    : tr("%1 problems; nothing is printed until they are mended.").arg(out.size()));
  return out;
}

std::optional<qint64> BatchPanel::PrintImported() {
  const QStringList problems = Check();
  if (!problems.isEmpty()) {
    Warn(problems.join('\n'));
    return std::nullopt;
  }
  // Checked after Check, so an empty book is reported only for a file whose rows are all right.
  const QString book = books_->currentData().toString();
  if (book.isEmpty()) {
    Warn(tr("Choose a cheque book that has numbers left."));
    return std::nullopt;
  }
  RememberMapping();
  std::vector<BatchRowInput> rows;
  for (size_t r = 1; r < header_and_rows_.size(); ++r) {
    rows.push_back({static_cast<int>(rowNumbers_[r]), RowValues(r)});
  }
  qint64 id = 0;
  try {
    // The rows are stored with their values, so Resume can print later without the file.
    id = Batches(ctx_.db).Create(draft_->Kind().id, book, path_, ctx_.who.logName, rows);
  } catch (const RegisterError& e) {
    Warn(e.Text());
    return std::nullopt;
  }
  Resume(id);
  return id;
}

// Returns true only when the batch is finished. A RegisterError anywhere is caught at the end;
// bills already reserved stay in the register.
bool BatchPanel::Resume(qint64 taskId) {
  Batches batches(ctx_.db);
  ChequeBooks books(ctx_.db);
  std::optional<BatchTask> task;
  std::vector<BillRecord> sent;
  try {
    task = batches.Get(taskId);
    if (!task || task->status != QLatin1String("open")) {
      Warn(tr("The batch %1 is not open.").arg(taskId));
      return false;
    }
    if (!draft_ || draft_->Kind().id != task->billType) {
      if (const QString e = ChooseType(task->billType); !e.isEmpty()) {
        Warn(e);
        return false;
      }
    } else {
      // Same type already loaded: only the template is reloaded, keeping the user's column
      // choices.
      ReloadTemplate();
    }
    // Bills sent before and not answered (the desk ended) are asked about first.
    std::vector<BillRecord> waiting;
    for (const BatchRow& r : batches.Rows(taskId)) {
      if (r.AwaitingAnswer()) {
        if (const auto record = Records(ctx_.db).Get(r.recordId)) waiting.push_back(*record);
      }
    }
    if (!waiting.empty()) Settle(*task, waiting);

    std::vector<BatchRow> todo;
    for (const BatchRow& r : batches.Rows(taskId)) {
      if (!r.Done() && !r.AwaitingAnswer()) todo.push_back(r);
    }
    if (todo.empty()) {
      const bool done = batches.FinishIfDone(taskId);
      status_->setText(done ? tr("The batch is printed.")
                            : tr("Bills of the batch await an answer."));
      RefreshTasks();
      return done;
    }
    const std::optional<ChequeBook> book = books.Find(task->book);
    // All-or-nothing check of the whole remainder, so a batch never starts on a book that would
    // run out halfway.
    if (!book || book->Remaining() < static_cast<int>(todo.size())) {
      Warn(tr("The cheque book %1 has %2 numbers left; the batch needs %3. Nothing was printed.")
               .arg(task->book)
               .arg(book ? book->Remaining() : 0)
               .arg(todo.size()));
      return false;
    }
    // Every row's values, number and password before the first bill prints.
    const BillSettings settings = BillTypes(ctx_.db).Settings(task->billType);
    // Every password is computed before the first bill prints, so a device failure stops the batch
    // before any number is used.
    PasswordDevice device;
    std::vector<BillDraft> drafts;
    for (size_t i = 0; i < todo.size(); ++i) {
      BillDraft d = Filled(todo[i].values);
      // Row i takes NumberAt(taken + i): with taken 40, the third row gets NumberAt(42). Reserve
      // below uses the same expression, so the two must stay equal.
      d.SetNumber(book->NumberAt(book->taken + static_cast<int>(i)));
      d.SetDrawerAccount(book->account);
      QStringList problems = d.Compute().problems;
      if (problems.isEmpty() && d.NeedsPassword()) {
        QString error;
        std::optional<QString> password;
        try {
          password = device.Compute(DevicePort(settings, d), d.PasswordArguments(), &error);
        } catch (const std::exception& e) {
          error = QString::fromStdString(e.what());
        }
        if (!password) {
          Warn(tr("Row %1: %2").arg(todo[i].rowNo).arg(error));
          return false;
        }
        d.SetPassword(*password);
      }
      if (problems.isEmpty()) {
        // Run after the password is set, on a fresh Compute, so it sees the draft that will print.
        if (const QString p = EmptyPasswordProblem(d, d.Compute()); !p.isEmpty()) problems << p;
      }
      if (!problems.isEmpty()) {
        Warn(tr("Row %1: %2").arg(todo[i].rowNo).arg(problems.join(' ')));
        return false;
      }
      drafts.push_back(std::move(d));
    }
    for (size_t i = 0; i < todo.size(); ++i) {
      const BillDraft::Outcome outcome = drafts[i].Compute();
      BillRecord bill = drafts[i].ToRecord();
      bill.operatorName = ctx_.who.logName;
      bill.printer = settings.printer;
      // A row that already has a record is being printed again, so the new bill points at the old
      // one.
      if (todo[i].recordId != 0) bill.replaces = todo[i].recordId;
      BillRecord record;
      try {
        record = batches.Reserve(*task, todo[i].id, book->NumberAt(book->taken + int(i)), bill);
      } catch (const RegisterError& e) {
        Warn(tr("Row %1: %2 The batch stopped; resume it to print the rest.")
                 .arg(todo[i].rowNo)
                 .arg(e.Text()));
        // A failed reservation stops the loop, but the bills already sent are still settled below.
        break;
      }
      const QString error =
          PutOnPaper(form_, outcome, settings, JobTitle(drafts[i].Kind(), record.number));
      if (!error.isEmpty()) {
        // The message depends on whether Release could hand the number back or had to record it as
        // void.
        const bool returned =
            books.Release(record.id, tr("the printer refused the job: %1").arg(error));
        Warn((returned ? tr("The printer %1 refused the bill of row %2: %3. The number %4 was "
                            "not used; the batch stopped.")
                       : tr("The printer %1 refused the bill of row %2: %3. The number %4 is "
                            "recorded as void; the batch stopped."))
                 .arg(settings.printer)
                 .arg(todo[i].rowNo)
                 .arg(error, record.number));
        break;
      }
      sent.push_back(record);
      status_->setText(tr("Row %1 sent on number %2.").arg(todo[i].rowNo).arg(record.number));
    }
    if (!sent.empty()) Settle(*task, sent);
    const bool done = batches.FinishIfDone(taskId);
    int printed = 0;
    for (const BatchRow& r : batches.Rows(taskId)) printed += r.Done() ? 1 : 0;
    status_->setText(done ? tr("The batch is printed: %1 bills.").arg(printed)
                          : tr("%1 of %2 bills of the batch are printed; resume it to print the "
                               "rest.")
                                .arg(printed)
                                .arg(task->rowCount));
    RefreshTasks();
    RefreshBooks();
    // changed is an optional callback and is called only when set.
    if (changed) changed();
    return done;
  } catch (const RegisterError& e) {
    Warn(e.Text());  // bills sent stay reserved and are asked about at the next start
    RefreshTasks();
    return false;
  }
}

// Callers pass a non-empty `sent`, since front() and back() are read. Sent 101 to 105 with answer
// "103": 101 and 102 are confirmed printed, 103 to 105 spoiled.
void BatchPanel::Settle(const BatchTask& task, const std::vector<BillRecord>& sent) {
  ChequeBooks books(ctx_.db);
  const bool allRight = ctx_.prompts.ask(
      tr("The bills numbered %1 to %2 (%3 bills) of the batch were sent to the printer. Did all "
         "of them come out right?")
          .arg(sent.front().number, sent.back().number)
          .arg(sent.size()));
  size_t firstBad = sent.size();
  if (!allRight) {
    const QString answer =
        ctx_.prompts
            .reason(tr("Which number is the first that did not come out right? The "
                       "bills before it are recorded as printed, it and those after "
                       "it as spoiled, and the batch prints them again on the next "
                       "numbers."))
            .trimmed();
    bool isNumber = false;
    // Compared as numbers, so "0103" and "103" both match bill number 103.
    const qint64 asked = answer.toLongLong(&isNumber);
    for (size_t i = 0; i < sent.size() && firstBad == sent.size(); ++i) {
      if (isNumber && sent[i].number.toLongLong() == asked) firstBad = i;
    }
    // A blank, non-numeric or out-of-range answer leaves firstBad at sent.size().
    if (firstBad == sent.size()) {
      // No answer the desk can use: the bills stay waiting, asked about again on resuming.
      Warn(tr("\"%1\" is none of the numbers %2 to %3; those bills wait for an answer.")
               .arg(answer, sent.front().number, sent.back().number));
      return;
    }
  }
  for (size_t i = 0; i < sent.size(); ++i) {
    // Each bill is confirmed once: true before firstBad, false from it on with the batch named as
    // the reason.
    books.Confirm(sent[i].id, i < firstBad,
                  i < firstBad ? QString() : tr("did not come out right in batch %1").arg(task.id));
  }
}

}  // namespace zhangtai
