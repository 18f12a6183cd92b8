// The area properties panel: the selected area's record as edit fields, written back into the area
// (or, with several areas selected, the fields the user edited into all of them) by Apply. With
// nothing selected every field is empty and disabled, and so is Apply.
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <functional>

#include "designer/Pagina_TLB.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pagina::designer {

// The record's fields as edit widgets.
struct AreaPropertiesFields {
  QLineEdit* id;
  QLineEdit* desc;
  QComboBox* type;
  QComboBox* align;
  QDoubleSpinBox* left;
  QDoubleSpinBox* top;
  QDoubleSpinBox* width;
  QDoubleSpinBox* height;
  QLineEdit* value;
  QSpinBox* splitCount;
  QSpinBox* wordsPerLine;
  QSpinBox* lineCount;
  QCheckBox* isPrint;
  QCheckBox* autoWrap;
  QLineEdit* font;
  QSpinBox* maxFontSize;
  QPushButton* apply;
};

class AreaPropertiesPanel : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(AreaPropertiesPanel)

 public:
  explicit AreaPropertiesPanel(com::IPrintedFormX* control, QWidget* parent = nullptr);

  // Shows the selected area's record (or nothing).
  void Refresh();
  // Writes the fields into the selected area or areas. Returns the number of areas written
  // (0 with nothing selected or when the control refused).
  int Apply();
  AreaPropertiesFields& fields() { return in_; }

  // Called when the user presses Apply (the window records the edit and calls Apply).
  std::function<void()> applyRequested;

 private:
  com::IPrintedFormX* ctl_;
  AreaPropertiesFields in_{};
};

}  // namespace pagina::designer
