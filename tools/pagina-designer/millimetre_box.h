// A spin box for a length in millimetres, as every panel and dialog of the designer shows one.
#pragma once

#include <QDoubleSpinBox>
#include <QString>

namespace pagina::designer {

inline QDoubleSpinBox* MillimetreBox(double low, double high, int decimals) {
  auto* box = new QDoubleSpinBox;
  box->setRange(low, high);
  box->setDecimals(decimals);
  box->setSuffix(QStringLiteral(" mm"));
  return box;
}

}  // namespace pagina::designer
