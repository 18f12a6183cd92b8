// The guided calibration of a printer: print the calibration page with the correction in
// force, type the distances of its two lines from the paper's edges (and, optionally, the
// measured lengths of its rulers), see the correction that results, and save it as the
// printer's profile.
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <optional>

#include "render/calibration_profile.h"

namespace pagina::designer {

// What the dialog needs of the window it belongs to.
struct CalibrationHost {
  std::function<QString()> printer;                       // the chosen printer's name
  std::function<PrintCorrection()> correction;            // the correction in force for it
  std::function<bool(const PrintCorrection&)> printPage;  // prints the page; false on failure
  std::function<void()> saved;                            // a profile was saved
};

class CalibrationDialog : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(CalibrationDialog)

 public:
  CalibrationDialog(CalibrationHost host, QWidget* parent);

  // Shows the dialog for the window's printer; the page counts as printed with the
  // correction in force until Print() prints it again.
  void Start();
  // Step 1: prints the calibration page. Returns whether it was printed.
  bool Print();
  // Step 2: the distances read off the paper (what the edit fields hold).
  void SetReading(const CalibrationReading& reading);
  // The correction the reading gives, or nothing with the reason in Message().
  std::optional<PrintCorrection> Result() const;
  // Step 3: saves the result as the printer's profile. Returns whether it was saved.
  bool Save();

  QString Message() const { return message_->text(); }
  const PrintCorrection& PrintedWith() const { return printedWith_; }

 private:
  CalibrationReading Reading() const;
  void Update();

  CalibrationHost host_;
  PrintCorrection printedWith_;
  QLabel* printer_;
  QLabel* printedWithText_;
  QDoubleSpinBox* left_;
  QDoubleSpinBox* top_;
  QCheckBox* rulers_;
  QDoubleSpinBox* horizontal_;
  QDoubleSpinBox* vertical_;
  QLabel* result_;
  QLabel* message_;
  QPushButton* save_;
};

// "offset 1.500 mm across, 2.000 mm down, scale 1.0000 x 1.0000".
QString DescribeCorrection(const PrintCorrection& c);

}  // namespace pagina::designer
