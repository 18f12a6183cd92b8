/*
 * Fills a four-column table from the document's areas and a bill outcome, rebuilding every row on
 * each Refresh. Edits reach the owner through valueEdited only for the value column, and only when
 * the user rather than Refresh changed the cell; refreshing_ marks the rebuild. Row numbers passed
 * to either callback are indexes into the area list of the last Refresh.
 */
#include "tools/pagina-designer/values_panel.h"

#include <QHeaderView>

namespace pagina::designer {

namespace {

const QColor kOverflowTint(255, 200, 200);
const QColor kDerivedTint(225, 235, 245);
const QColor kProblemTint(255, 215, 160);

}  // namespace

ValuesPanel::ValuesPanel(IDesignDocument* document, QWidget* parent)
    : QTableWidget(0, 4, parent), doc_(document) {
  setObjectName(QStringLiteral("values"));
  setHorizontalHeaderLabels({tr("ID"), tr("Description"), tr("Value"), tr("Derived")});
  horizontalHeader()->setStretchLastSection(true);
  // Identifiers and descriptions are shown whole ("出票日期（大写）", not "出票日期（大…").
  horizontalHeader()->setSectionResizeMode(kId, QHeaderView::ResizeToContents);
  horizontalHeader()->setSectionResizeMode(kDescription, QHeaderView::ResizeToContents);
  setColumnWidth(kValue, 140);
  setMinimumWidth(440);
  verticalHeader()->hide();
  setWordWrap(false);  // long values are elided; their full text is in the view
  connect(this, &QTableWidget::cellChanged, this, [this](int row, int column) {
    // setItem during Refresh fires cellChanged, and the flag keeps those signals from looking like
    // user edits.
    if (refreshing_ || column != kValue || !valueEdited) return;
    valueEdited(row, item(row, kValue)->text());
  });
  connect(this, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (rowClicked) rowClicked(row);
  });
}

void ValuesPanel::Refresh(const BillOutcome& bill) {
  refreshing_ = true;
  const std::vector<DocumentArea> areas = doc_->Areas();
  setRowCount(static_cast<int>(areas.size()));
  auto readOnly = [](QTableWidgetItem* item) {
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
  };
  for (int row = 0; row < static_cast<int>(areas.size()); ++row) {
    const DocumentArea& a = areas[row];
    auto* value = new QTableWidgetItem(a.value);
    auto* derived = readOnly(new QTableWidgetItem);
    // Areas without a derived entry keep an editable value and an empty derived cell.
    const auto d = bill.derived.find(a.id);
    if (d != bill.derived.end()) {
      // A problem, when there is one, replaces the description of how the value is derived.
      derived->setText(d->problem.isEmpty() ? d->how : d->problem);
      derived->setToolTip(d->problem.isEmpty() ? d->how : tr("%1: %2").arg(d->how, d->problem));
      if (!d->problem.isEmpty()) derived->setBackground(kProblemTint);
      if (d->ownSource) {
        // An area that is its own source shows the typed text and stays editable; the tooltip
        // gives the printed form.
        value->setText(d->typed);
        value->setToolTip(d->problem.isEmpty() ? tr("Printed as %1").arg(d->value) : d->problem);
      } else {
        readOnly(value);
        QFont italic = value->font();
        italic.setItalic(true);
        value->setFont(italic);
        value->setBackground(kDerivedTint);
        value->setToolTip(tr("Filled in: %1").arg(d->how));
      }
    }
    // Checked after the derived entry, so a source problem's tint and tooltip replace those set
    // above; the overflow tint is used only when there is no source problem.
    const auto problem = bill.sourceProblems.find(a.id);
    if (problem != bill.sourceProblems.end()) {
      value->setBackground(kProblemTint);
      value->setToolTip(*problem);
    } else if (a.overflow) {
      value->setBackground(kOverflowTint);
      value->setToolTip(tr("This value does not fit the area at any size down to 2 mm."));
    }
    setItem(row, kId, readOnly(new QTableWidgetItem(a.id)));
    setItem(row, kDescription, readOnly(new QTableWidgetItem(a.desc)));
    setItem(row, kValue, value);
    setItem(row, kDerived, derived);
  }
  // Cleared only after every row is set, so none of this rebuild reaches valueEdited.
  refreshing_ = false;
}

}  // namespace pagina::designer
