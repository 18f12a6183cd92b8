// The values panel: one row per area in area order (identifier, description, value), the
// value editable. Rows come from the document's area array, so identifiers holding "," or
// "|" and repeated identifiers are rows of their own. Values that do not fit their area at
// any size down to 2 mm are shown red with a tooltip.
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QCoreApplication>
#include <QTableWidget>
#include <functional>

#include "designer/design_document.h"

namespace pagina::designer {

class ValuesPanel : public QTableWidget {
  Q_DECLARE_TR_FUNCTIONS(ValuesPanel)

 public:
  explicit ValuesPanel(IDesignDocument* document, QWidget* parent = nullptr);

  // Rebuilds the rows from the document (what a damaged file yielded included).
  void Refresh();

  // The user typed a value into a row, or clicked a row.
  std::function<void(int row, const QString& value)> valueEdited;
  std::function<void(int row)> rowClicked;

 private:
  IDesignDocument* doc_;
  bool refreshing_ = false;
};

}  // namespace pagina::designer
