/*
 * Builds the desk's main window and wires its panels together: each panel gets the shared context,
 * and the bill and batch panels share the one template control. Changes in one panel reach the
 * others through callbacks set here, and switching tabs reloads what the new tab shows.
 * InteractivePrompts supplies message boxes for ordinary running, and ResolveUnconfirmed settles
 * bills left without an answer.
 */
#include "tools/zhangtai/desk_window.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>

#include "register/cheque_books.h"
#include "tools/zhangtai/batch_panel.h"
#include "tools/zhangtai/bill_panel.h"
#include "tools/zhangtai/books_panel.h"
#include "tools/zhangtai/operators_panel.h"
#include "tools/zhangtai/payees_panel.h"
#include "tools/zhangtai/register_panel.h"
#include "tools/zhangtai/settings_panel.h"

namespace zhangtai {

DeskPrompts InteractivePrompts(QWidget* parent) {
  DeskPrompts p;
  p.warning = [parent](const QString& text) {
    // Every prompt uses the parent window's title as its caption.
    QMessageBox::warning(parent, parent->windowTitle(), text);
  };
  p.ask = [parent](const QString& text) {
    return QMessageBox::question(parent, parent->windowTitle(), text) == QMessageBox::Yes;
  };
  p.reason = [parent](const QString& question) {
    // A cancelled dialog returns an empty text, which callers read as cancelled.
    return QInputDialog::getText(parent, parent->windowTitle(), question);
  };
  return p;
}

DeskWindow::DeskWindow(DeskContext& context, BillForm& form) : ctx_(context) {
  setWindowTitle(tr("Bill desk"));
  tabs_ = new QTabWidget(this);
  bill_ = new BillPanel(ctx_, form, tabs_);
  register_ = new RegisterPanel(ctx_, tabs_);
  books_ = new BooksPanel(ctx_, tabs_);
  batch_ = new BatchPanel(ctx_, form, tabs_);
  payees_ = new PayeesPanel(ctx_, tabs_);
  tabs_->addTab(bill_, tr("&Fill a bill"));
  tabs_->addTab(batch_, tr("&Batches"));
  tabs_->addTab(register_, tr("&Register"));
  tabs_->addTab(books_, tr("&Cheque books"));
  tabs_->addTab(payees_, tr("&Payee book"));
  // Only an administrator gets these two tabs; for others both pointers stay nullptr.
  if (ctx_.who.IsAdministrator()) {
    settings_ = new SettingsPanel(ctx_, tabs_);
    tabs_->addTab(settings_, tr("&Settings"));
    operators_ = new OperatorsPanel(ctx_, tabs_);
    tabs_->addTab(operators_, tr("&Operators"));
  }
  setCentralWidget(tabs_);
  // The callbacks are set after every panel exists, since each one reaches other panels through
  // this.
  books_->changed = [this] {
    bill_->RefreshBooks();
    batch_->RefreshBooks();
  };
  batch_->changed = [this] { bill_->RefreshBooks(); };
  payees_->changed = [this] { bill_->RefreshPayees(); };
  register_->reprint = [this](qint64 id) {
    // The bill tab is shown first; a failed preparation is reported only when a warning prompt is
    // set.
    tabs_->setCurrentWidget(bill_);
    const QString error = bill_->PrepareReprint(id);
    if (!error.isEmpty() && ctx_.prompts.warning) ctx_.prompts.warning(error);
  };
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (tabs_->widget(index) == register_) register_->Search();
    if (tabs_->widget(index) == books_) books_->Reload();
    // The register may be shared with other desks: the payees they added are offered too.
    if (tabs_->widget(index) == payees_) payees_->Search();
    // The batch panel loads its bill type's template into the one template control.
    if (tabs_->widget(index) == bill_) {
      // Puts the bill panel's template and typed values back on the control before the preview is
      // seen.
      bill_->ReloadTemplate();
      bill_->RefreshPayees();
    }
    if (tabs_->widget(index) == batch_) batch_->ReloadTemplate();
  });
  statusBar()->showMessage(
      tr("Signed in as %1")
          .arg(ctx_.who.displayName.isEmpty() ? ctx_.who.logName : ctx_.who.displayName));
  resize(1200, 640);
}

void DeskWindow::ResolveUnconfirmed() {
  ChequeBooks books(ctx_.db);
  // Each answer is recorded before the next question, so stopping midway leaves only the later
  // bills unresolved.
  for (const BillRecord& r : books.Unresolved()) {
    const bool right = ctx_.prompts.ask(
        tr("The bill number %1 to %2 (%3 yuan) was sent to the printer at %4, but the desk "
           "ended before you said how it came out. Is it on paper and right?")
            .arg(r.number, r.payee, r.amountFen ? YuanText(*r.amountFen) : QString(), r.printedAt));
    // A no records a fixed reason; a yes records none.
    books.Confirm(r.id, right, right ? QString() : tr("not confirmed after the desk ended"));
  }
  bill_->RefreshBooks();
}

}  // namespace zhangtai
