#include "tools/pagina-designer/values_panel.h"

#include <QHeaderView>

namespace pagina::designer {

ValuesPanel::ValuesPanel(IDesignDocument* document, QWidget* parent)
    : QTableWidget(0, 3, parent), doc_(document) {
  setObjectName(QStringLiteral("values"));
  setHorizontalHeaderLabels({tr("ID"), tr("Description"), tr("Value")});
  horizontalHeader()->setStretchLastSection(true);
  setColumnWidth(0, 90);
  setColumnWidth(1, 110);
  setMinimumWidth(340);
  verticalHeader()->hide();
  connect(this, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (refreshing_ || column != 2 || !valueEdited) return;
    valueEdited(row, item(row, 2)->text());
  });
  connect(this, &QTableWidget::cellClicked, this, [this](int row, int) {
    if (rowClicked) rowClicked(row);
  });
}

void ValuesPanel::Refresh() {
  refreshing_ = true;
  const std::vector<DocumentArea> areas = doc_->Areas();
  setRowCount(static_cast<int>(areas.size()));
  for (int row = 0; row < static_cast<int>(areas.size()); ++row) {
    const DocumentArea& a = areas[row];
    auto* id = new QTableWidgetItem(a.id);
    auto* desc = new QTableWidgetItem(a.desc);
    id->setFlags(id->flags() & ~Qt::ItemIsEditable);
    desc->setFlags(desc->flags() & ~Qt::ItemIsEditable);
    auto* value = new QTableWidgetItem(a.value);
    value->setBackground(a.overflow ? QColor(255, 200, 200) : QBrush());
    value->setToolTip(a.overflow ? tr("This value does not fit the area at any size down to 2 mm.")
                                 : QString());
    setItem(row, 0, id);
    setItem(row, 1, desc);
    setItem(row, 2, value);
  }
  refreshing_ = false;
}

}  // namespace pagina::designer
