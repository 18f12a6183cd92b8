// A spin box for a length in millimetres, as every panel and dialog of the designer shows one.
#pragma once

#include <QDoubleSpinBox>
#include <QString>
#include <cmath>

namespace pagina::designer {

inline QDoubleSpinBox* MillimetreBox(double low, double high, int decimals) {
  auto* box = new QDoubleSpinBox;
  box->setRange(low, high);
  box->setDecimals(decimals);
  box->setSuffix(QStringLiteral(" mm"));
  return box;
}

// A paper's side measured in device pixels, in millimetres as the user knows it: whole
// millimetres when it is within 0.2 mm of them (A4 at 300 dpi is 2480 pixels, 209.97 mm:
// "210"), else to a tenth.
inline QString PaperMm(double mm) {
  const double whole = std::round(mm);
  return std::abs(mm - whole) < 0.2 ? QString::number(whole, 'f', 0) : QString::number(mm, 'f', 1);
}

}  // namespace pagina::designer
