// The values panel: one row per area in area order (identifier, description, value), the
// value editable. Rows come from the document's area array, so identifiers holding "," or
// "|" and repeated identifiers are rows of their own. Values that do not fit their area at
// any size down to 2 mm are shown red with a tooltip.
//
// With a bill profile, a derived area's row says what it is derived from (the fourth
// column) and its value is read-only and tinted; an area that is its own source keeps the
// typed text in its cell (the view shows what was derived). A source value that cannot be
// derived keeps its text, is tinted orange and gives the reason in its tooltip and in the
// fourth column of the areas derived from it.
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QCoreApplication>
#include <QTableWidget>
#include <functional>

#include "designer/design_document.h"
#include "tools/pagina-designer/bill_values.h"

namespace pagina::designer {

class ValuesPanel : public QTableWidget {
  Q_DECLARE_TR_FUNCTIONS(ValuesPanel)

 public:
  explicit ValuesPanel(IDesignDocument* document, QWidget* parent = nullptr);

  // The columns.
  enum Column { kId, kDescription, kValue, kDerived };

  // Rebuilds the rows from the document (what a damaged file yielded included) and the
  // outcome of the bill profile.
  void Refresh(const BillOutcome& bill = {});

  // The user typed a value into a row, or clicked a row.
  std::function<void(int row, const QString& value)> valueEdited;
  std::function<void(int row)> rowClicked;

 private:
  IDesignDocument* doc_;
  bool refreshing_ = false;
};

}  // namespace pagina::designer
