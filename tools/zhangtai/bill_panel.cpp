/*
 * Drives the single-bill screen. Choosing a bill type rebuilds one line edit per draft field. Each
 * edit then writes into the draft and re-renders the shared template control through Refresh.
 * Print warns about an earlier bill with the same payee, amount and date, then loops over
 * PrintOnce. PrintOnce reserves the book's next number, prints, and asks the operator whether the
 * bill came out right. A wrong bill is recorded spoiled and printed again on the next number.
 * reprintOf_ carries a reprint from PrepareReprint to Print, which may then spoil the original.
 */
#include "tools/zhangtai/bill_panel.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/bill_text.h"
#include "register/cheque_books.h"
#include "register/payees.h"
#include "tools/zhangtai/books_panel.h"
#include "tools/zhangtai/register_panel.h"

namespace zhangtai {

BillPanel::BillPanel(DeskContext& context, BillForm& form, QWidget* parent)
    : QWidget(parent), ctx_(context), form_(form) {
  types_ = new QComboBox(this);
  types_->setObjectName("billType");
  for (const BillKind& k : BillTypes(ctx_.db).List()) types_->addItem(k.name, k.id);
  books_ = new QComboBox(this);
  books_->setObjectName("chequeBook");
  payeeBook_ = new QComboBox(this);
  payeeBook_->setObjectName("payeeBook");
  payeeBook_->setEditable(true);
  // The payee box is editable only to search; typed text is never added as an entry.
  payeeBook_->setInsertPolicy(QComboBox::NoInsert);
  RefreshPayees();
  fieldsBox_ = new QWidget(this);
  fieldsForm_ = new QFormLayout(fieldsBox_);
  problems_ = new QLabel(this);
  problems_->setWordWrap(true);
  problems_->setStyleSheet("color: #a00000");
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  print_ = new QPushButton(tr("&Print"), this);
  print_->setObjectName("print");

  auto* chooser = new QFormLayout;
  chooser->addRow(tr("Bill type"), types_);
  chooser->addRow(tr("Cheque book"), books_);
  chooser->addRow(tr("From the payee book"), payeeBook_);
  auto* left = new QVBoxLayout;
  left->addLayout(chooser);
  left->addWidget(fieldsBox_);
  left->addWidget(problems_);
  left->addStretch();
  left->addWidget(print_);
  left->addWidget(status_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  // The control's widget moves into this layout; the destructor gives it back before Qt deletes
  // children.
  if (form_.Widget()) layout->addWidget(form_.Widget(), 2);

  // Choosing a type by hand abandons any pending reprint.
  connect(types_, &QComboBox::activated, this, [this](int index) {
    reprintOf_ = 0;
    Warn(ChooseType(types_->itemData(index).toInt()));
  });
  connect(payeeBook_, &QComboBox::activated, this,
          [this](int index) { PickPayee(payeeBook_->itemData(index).toLongLong()); });
  connect(print_, &QPushButton::clicked, this, [this] { Print(); });
  // The first type is loaded at start so the form is not blank. A failure goes only to the status
  // line, without a prompt.
  if (types_->count() > 0) {
    const QString error = ChooseType(types_->itemData(0).toInt());
    if (!error.isEmpty()) status_->setText(error);
  }
}

BillPanel::~BillPanel() {
  // The widget is the control's: left among this panel's children, Qt would delete it under the
  // control, which then could not free its document.
  if (QWidget* widget = form_.Widget(); widget && widget->parent() == this) {
    widget->hide();
    widget->setParent(nullptr);
  }
}

// Empty texts are ignored, so a ChooseType result can be passed straight in. The warning prompt is
// optional.
void BillPanel::Warn(const QString& text) {
  if (text.isEmpty()) return;
  status_->setText(text);
  if (ctx_.prompts.warning) ctx_.prompts.warning(text);
}

QString BillPanel::ChooseType(int id) {
  QString error;
  // A failed load leaves the previous draft and its fields in place.
  std::unique_ptr<BillDraft> draft = LoadBillType(ctx_, form_, id, &error);
  if (!draft) return error;
  draft_ = std::move(draft);
  // Selects the combo entry as well, because PrepareReprint also calls this with a type the
  // operator did not pick.
  types_->setCurrentIndex(types_->findData(id));
  RefreshBooks();
  BuildFields();
  Refresh();
  return {};
}

void BillPanel::RefreshPayees() {
  payeeBook_->clear();
  for (const Payee& p : Payees(ctx_.db).Search({})) {
    payeeBook_->addItem(QStringLiteral("%1  %2").arg(p.name, p.account), p.id);
  }
  // No payee is preselected, so the box shows none until one is picked.
  payeeBook_->setCurrentIndex(-1);
}

void BillPanel::ReloadTemplate() {
  if (!draft_) return;
  // Needed after another panel has loaded a different template into the shared control; Refresh
  // then pushes this draft's values back into it.
  const QString error = form_.Load(ctx_.installation.TemplatePath(draft_->Kind().templateFile));
  if (!error.isEmpty()) status_->setText(error);
  Refresh();
}

void BillPanel::RefreshBooks() {
  if (draft_) {
    FillBookBox(books_, ctx_.db, draft_->Kind().id);
  } else {
    books_->clear();
  }
}

bool BillPanel::ChooseBook(const QString& name) { return ChooseBookIn(books_, name); }

void BillPanel::BuildFields() {
  while (fieldsForm_->rowCount() > 0) fieldsForm_->removeRow(0);
  fields_.clear();
  QStringList purposes;
  for (const QString& p : Purposes(ctx_.db).List()) purposes << p;
  for (const QString& name : draft_->Fields()) {
    auto* edit = new QLineEdit(fieldsBox_);
    edit->setObjectName("field_" + name);
    if (name == draft_->Kind().purposeArea) edit->setCompleter(new QCompleter(purposes, edit));
    if (name == draft_->Kind().dateField) edit->setPlaceholderText(tr("YYYY-MM-DD, empty: today"));
    // Each keystroke updates the draft and re-renders, so the preview and the problem list follow
    // the typing.
    connect(edit, &QLineEdit::textChanged, this, [this, name](const QString& text) {
      draft_->Set(name, text);
      Refresh();
    });
    fieldsForm_->addRow(draft_->Label(name), edit);
    fields_[name] = edit;
  }
}

void BillPanel::SetFieldValue(const QString& name, const QString& value) {
  // Names the draft has no edit for are ignored. setText fires textChanged, which updates the
  // draft and the preview.
  if (QLineEdit* edit = fields_.value(name)) edit->setText(value);
}

void BillPanel::PickPayee(qint64 payeeId) {
  const std::optional<Payee> p = Payees(ctx_.db).Get(payeeId);
  if (!p || !draft_) return;
  const BillKind& k = draft_->Kind();
  SetFieldValue(k.payeeArea, p->name);
  SetFieldValue(k.payeeAccountArea, p->account);
  SetFieldValue(k.payeeBankArea, p->bank);
}

QStringList BillPanel::Problems() const {
  return draft_ ? draft_->Compute().problems : QStringList{tr("No bill type is chosen.")};
}

void BillPanel::Refresh() {
  if (!draft_) return;
  // The preview shows the number the chosen book would give next, or none when the book is used
  // up. With no book found, the draft keeps its old number and account.
  if (const auto book = ChequeBooks(ctx_.db).Find(books_->currentData().toString())) {
    draft_->SetDrawerAccount(book->account);
    draft_->SetNumber(book->NextNumber().value_or(QString()));
  }
  const BillDraft::Outcome outcome = draft_->Compute();
  for (const auto& [area, value] : outcome.areas) form_.SetValue(area, value);
  form_.Repaint();
  problems_->setText(outcome.problems.join('\n'));
}

BillSettings BillPanel::Settings() const { return BillTypes(ctx_.db).Settings(draft_->Kind().id); }

bool BillPanel::ComputePassword() {
  // The password is cleared first, so a failed or skipped computation never leaves an earlier
  // bill's password in the draft.
  draft_->SetPassword({});
  if (!draft_->NeedsPassword()) return true;
  std::vector<std::string> args;
  try {
    args = draft_->PasswordArguments();
  } catch (const std::exception& e) {
    Warn(tr("The payment password cannot be computed: %1").arg(QString::fromStdString(e.what())));
    return false;
  }
  QString error;
  PasswordDevice device;
  const std::optional<QString> password =
      device.Compute(DevicePort(Settings(), *draft_), args, &error);
  if (!password) {
    Warn(error);
    return false;
  }
  draft_->SetPassword(*password);
  return true;
}

std::optional<BillRecord> BillPanel::PrintOnce(qint64 replaces, bool* again) {
  *again = false;
  ChequeBooks books(ctx_.db);
  const QString bookName = books_->currentData().toString();
  const std::optional<ChequeBook> book = books.Find(bookName);
  // With no book, or a book with no numbers left, nothing is reserved and nothing prints.
  if (!book || !book->NextNumber()) {
    Warn(tr("Choose a cheque book that has numbers left."));
    return std::nullopt;
  }
  // The draft takes the exact number about to be reserved before the password is computed, since
  // the password's sources can include the number.
  draft_->SetNumber(*book->NextNumber());
  draft_->SetDrawerAccount(book->account);
  if (!ComputePassword()) return std::nullopt;
  const BillDraft::Outcome outcome = draft_->Compute();
  if (!outcome.problems.isEmpty()) {
    Warn(outcome.problems.join('\n'));
    return std::nullopt;
  }
  if (const QString empty = EmptyPasswordProblem(*draft_, outcome); !empty.isEmpty()) {
    Warn(empty);
    return std::nullopt;
  }
  const BillSettings s = Settings();
  BillRecord bill = draft_->ToRecord();
  bill.operatorName = ctx_.who.logName;
  bill.printer = s.printer;
  bill.replaces = replaces;
  BillRecord record;
  try {
    // Reserving before printing means a number already taken elsewhere raises RegisterError and
    // stops the bill before paper is used.
    record = books.Reserve(bookName, *book->NextNumber(), bill);
  } catch (const RegisterError& e) {
    Warn(e.Text());
    return std::nullopt;
  }
  const QString error = PutOnPaper(form_, outcome, s, JobTitle(draft_->Kind(), record.number));
  if (!error.isEmpty()) {
    try {
      // Release says whether the number went back to the book or was recorded as void, and the
      // warning tells the operator which.
      const bool returned =
          books.Release(record.id, tr("the printer refused the job: %1").arg(error));
      Warn((returned ? tr("The printer %1 refused the bill: %2. The number %3 was not used.")
                     : tr("The printer %1 refused the bill: %2. The number %3 is recorded as "
                          "void."))
               .arg(s.printer, error, record.number));
    } catch (const RegisterError& e) {
      Warn(e.Text());  // the record stays reserved and is asked about at the next start
    }
    return std::nullopt;
  }
  // The operator's answer decides between printed and spoiled; a spoiled bill makes Print try
  // again.
  const bool right =
      ctx_.prompts.ask(tr("Did the bill number %1 come out right?").arg(record.number));
  try {
    books.Confirm(record.id, right, right ? QString() : tr("came out wrong"));
  } catch (const RegisterError& e) {
    Warn(e.Text());  // printed, but still reserved: asked about at the next start
    return std::nullopt;
  }
  // The record returned by Reserve still carries the reserved status, so it is set here to match
  // what Confirm recorded.
  record.status = right ? RecordStatus::Printed : RecordStatus::Spoiled;
  *again = !right;
  return record;
}

void BillPanel::OfferPayee(const BillRecord& r) {
  if (r.payee.isEmpty()) return;
  Payees payees(ctx_.db);
  // A payee already in the book under the same name is not offered again. When an account was
  // typed, that account must match too.
  for (const Payee& p : payees.Search(r.payee)) {
    if (p.name == r.payee && (r.payeeAccount.isEmpty() || p.account == r.payeeAccount)) return;
  }
  if (!ctx_.prompts.ask(tr("%1 is not in the payee book. Save it?").arg(r.payee))) return;
  try {
    const qint64 id = payees.Save({0, r.payee, r.payeeAccount, r.payeeBank});
    // The new entry is appended directly instead of reloading the whole list.
    payeeBook_->addItem(QStringLiteral("%1  %2").arg(r.payee, r.payeeAccount), id);
  } catch (const RegisterError& e) {
    Warn(e.Text());
  }
}

std::optional<QString> BillPanel::Print() {
  if (!draft_) {
    Warn(tr("No bill type is chosen."));
    return std::nullopt;
  }
  const BillRecord preview = draft_->ToRecord();
  std::vector<BillRecord> same;
  // The duplicate check needs a parsed amount; without one, it is skipped.
  if (preview.amountFen) {
    for (const BillRecord& r :
         Records(ctx_.db).SameBill(preview.payee, *preview.amountFen, preview.billDate)) {
      if (r.id != reprintOf_) same.push_back(r);  // the bill being replaced is no duplicate
    }
  }
  if (!same.empty()) {
    if (!ctx_.prompts.ask(tr("A bill to %1 of the same amount and date was printed already. "
                             "Print this one too?")
                              .arg(preview.payee))) {
      return std::nullopt;
    }
  }
  // Each spoiled attempt becomes the bill the next attempt replaces. A reprint of record 7 whose
  // first try, record 12, comes out wrong is printed again with replaces set to 12.
  qint64 replaces = reprintOf_;
  for (;;) {
    bool again = false;
    const std::optional<BillRecord> r = PrintOnce(replaces, &again);
    // Books are refreshed after every attempt, because an attempt may have used a number even when
    // it failed.
    RefreshBooks();
    if (!r) return std::nullopt;
    if (!again) {
      status_->setText(tr("The bill number %1 was printed and recorded.").arg(r->number));
      // The original of a reprint is offered for spoiling only once its replacement printed right.
      if (reprintOf_ != 0) SpoilReplaced(*r);
      reprintOf_ = 0;
      OfferPayee(*r);
      return r->number;
    }
    status_->setText(tr("The number %1 was recorded as spoiled; printing again.").arg(r->number));
    replaces = r->id;
  }
}

QString BillPanel::PrepareReprint(qint64 recordId) {
  const std::optional<BillRecord> r = Records(ctx_.db).Get(recordId);
  if (!r) return tr("There is no record %1.").arg(recordId);
  // A void record, or one without stored area values, has nothing to refill the form with.
  if (r->status == RecordStatus::Void || r->areaValues.isEmpty()) {
    return tr("The number %1 was voided blank: there is no bill to print again.").arg(r->number);
  }
  if (const QString error = ChooseType(r->billType); !error.isEmpty()) return error;
  // The result is ignored: PrintOnce checks whichever book is selected when printing.
  ChooseBook(r->book);
  // Only typed fields are refilled; derived areas are recomputed from them.
  for (const QString& field : draft_->Fields()) {
    if (r->areaValues.contains(field)) SetFieldValue(field, r->areaValues.value(field).toString());
  }
  // The amount and date as typed (their areas hold what the profile derived from them).
  if (r->amountFen) {
    SetFieldValue(draft_->Kind().amountField, PlainYuanText(*r->amountFen));
  }
  if (!r->billDate.isEmpty()) SetFieldValue(draft_->Kind().dateField, r->billDate);
  // Set last, after ChooseType and the refills, so the combo handler's reset does not affect it
  // and Print knows which record is replaced.
  reprintOf_ = recordId;
  status_->setText(tr("The bill number %1 is filled in again; check it and print it on the next "
                      "number.")
                       .arg(r->number));
  return {};
}

void BillPanel::SpoilReplaced(const BillRecord& printed) {
  const std::optional<BillRecord> old = Records(ctx_.db).Get(reprintOf_);
  // Only a bill still recorded as printed is offered; one already spoiled or voided is left alone.
  if (!old || old->status != RecordStatus::Printed) return;
  if (!ctx_.prompts.ask(tr("The bill number %1 was printed again as number %2. Record the number "
                           "%1 as spoiled (destroy that cheque)?")
                            .arg(old->number, printed.number))) {
    return;
  }
  try {
    ChequeBooks(ctx_.db).SpoilPrinted(old->id,
                                      tr("printed again as number %1").arg(printed.number));
  } catch (const RegisterError& e) {
    Warn(e.Text());
  }
}

}  // namespace zhangtai
