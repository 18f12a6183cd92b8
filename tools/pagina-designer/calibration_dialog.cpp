/*
 * Builds the three-step printer calibration dialog and works out its correction. Any change to the
 * four measurement fields or the ruler checkbox calls Update, which runs ComputeCalibration on
 * printedWith_ and the current Reading(). It shows either the correction or the engine's reason
 * and enables Save only on success. Start resets printedWith_ to the host's correction in force,
 * and Print replaces it only after a page has actually been printed. Save computes the result
 * again, writes it to the default profile store under the printer's name and then tells the host.
 */
#include "tools/pagina-designer/calibration_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <stdexcept>

#include "tools/pagina-designer/engine_text.h"
#include "tools/pagina-designer/millimetre_box.h"

namespace pagina::designer {
namespace {

// The range is set before the value, so a starting value outside it is clamped by the spin box.
// Steps are 0.5 mm, shown with two decimals.
QDoubleSpinBox* MmField(double low, double high, double value) {
  QDoubleSpinBox* box = MillimetreBox(low, high, 2);
  box->setSingleStep(0.5);
  box->setValue(value);
  return box;
}

}  // namespace

QString DescribeCorrection(const PrintCorrection& c) {
  // Offsets are shown with three decimals and scales with four. For example, offsets 1.5 and 2
  // with no scaling give "horizontal offset 1.500 mm, vertical offset 2.000 mm, scale 1.0000 x
  // 1.0000".
  return CalibrationDialog::tr("horizontal offset %1 mm, vertical offset %2 mm, scale %3 x %4")
      .arg(c.OffsetHmm, 0, 'f', 3)
      .arg(c.OffsetVmm, 0, 'f', 3)
      .arg(c.ScaleX, 0, 'f', 4)
      .arg(c.ScaleY, 0, 'f', 4);
}

CalibrationDialog::CalibrationDialog(CalibrationHost host, QWidget* parent)
    : QDialog(parent), host_(std::move(host)) {
  setWindowTitle(tr("Calibrate the printer"));
  auto* layout = new QVBoxLayout(this);
  printer_ = new QLabel;
  layout->addWidget(printer_);

  layout->addWidget(new QLabel(
      tr("1. Print the calibration page on the paper you print forms on. It shows a vertical "
         "line 10 mm from the form's left edge and a horizontal line 10 mm below its top edge.")));
  auto* print = new QPushButton(tr("Print the calibration page"));
  layout->addWidget(print);
  printedWithText_ = new QLabel;
  layout->addWidget(printedWithText_);

  layout->addWidget(new QLabel(tr("2. Measure on the paper and type what you read:")));
  auto* form = new QFormLayout;
  // Both edge distances start at the distance the page prints its lines at. The range reaches down
  // to -100 mm, so a reading is never rejected by the field itself.
  left_ = MmField(-100, 500, kCalibrationLineMm);
  top_ = MmField(-100, 500, kCalibrationLineMm);
  rulers_ = new QCheckBox(tr("I also measured the length of the rulers"));
  // Each ruler field accepts half to twice its ruler's nominal length and starts at the nominal
  // length.
  horizontal_ = MmField(kHorizontalRulerMm / 2, kHorizontalRulerMm * 2, kHorizontalRulerMm);
  vertical_ = MmField(kVerticalRulerMm / 2, kVerticalRulerMm * 2, kVerticalRulerMm);
  form->addRow(tr("Vertical line from the left paper edge"), left_);
  form->addRow(tr("Horizontal line from the top paper edge"), top_);
  form->addRow(rulers_);
  form->addRow(tr("Length of the 0 to 20 ruler (200 mm)"), horizontal_);
  form->addRow(tr("Length of the 0 to 8 ruler (80 mm)"), vertical_);
  layout->addLayout(form);

  layout->addWidget(new QLabel(tr("3. The correction that puts the form where it belongs:")));
  result_ = new QLabel;
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(result_);
  save_ = new QPushButton(tr("Save to the printer's profile"));
  layout->addWidget(save_);
  message_ = new QLabel;
  message_->setWordWrap(true);
  layout->addWidget(message_);
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(close);

  // These connections are made only after every field exists, because Update reads all of them.
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  connect(save_, &QPushButton::clicked, this, [this] { Save(); });
  connect(rulers_, &QCheckBox::toggled, this, [this] { Update(); });
  for (QDoubleSpinBox* box : {left_, top_, horizontal_, vertical_}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { Update(); });
  }
}

void CalibrationDialog::Start() {
  // A page printed earlier with a different correction no longer counts, so the reading is
  // interpreted against the correction the window now uses.
  printedWith_ = host_.correction();
  message_->clear();
  Update();
  show();
  raise();
}

bool CalibrationDialog::Print() {
  // The correction is read when the button is pressed. If printing fails, printedWith_ keeps the
  // old value, so the fields still relate to the page printed before.
  const PrintCorrection correction = host_.correction();
  if (!host_.printPage(correction)) {
    message_->setText(tr("The calibration page was not printed."));
    return false;
  }
  printedWith_ = correction;
  message_->setText(tr("The calibration page was printed on %1.").arg(host_.printer()));
  Update();
  return true;
}

void CalibrationDialog::SetReading(const CalibrationReading& reading) {
  left_->setValue(reading.LeftMm);
  top_->setValue(reading.TopMm);
  // The ruler box is checked when either length is given; a length that is missing falls back to
  // its nominal value.
  const bool rulers = reading.HorizontalRulerMm || reading.VerticalRulerMm;
  rulers_->setChecked(rulers);
  horizontal_->setValue(reading.HorizontalRulerMm.value_or(kHorizontalRulerMm));
  vertical_->setValue(reading.VerticalRulerMm.value_or(kVerticalRulerMm));
  Update();
}

CalibrationReading CalibrationDialog::Reading() const {
  CalibrationReading r;
  r.LeftMm = left_->value();
  r.TopMm = top_->value();
  // With the box unchecked, both ruler lengths stay unset in the reading, even though the fields
  // still hold numbers.
  if (rulers_->isChecked()) {
    r.HorizontalRulerMm = horizontal_->value();
    r.VerticalRulerMm = vertical_->value();
  }
  return r;
}

std::optional<PrintCorrection> CalibrationDialog::Result() const {
  try {
    // Any std::invalid_argument from the computation becomes an empty result; Update has already
    // shown its text in the result label.
    return ComputeCalibration(printedWith_, Reading());
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

void CalibrationDialog::Update() {
  printer_->setText(tr("Printer: %1").arg(host_.printer()));
  printedWithText_->setText(tr("The page is printed with the correction in force: %1.")
                                .arg(DescribeCorrection(printedWith_)));
  // The ruler fields are editable only while the box is checked, matching what Reading() takes
  // from them.
  horizontal_->setEnabled(rulers_->isChecked());
  vertical_->setEnabled(rulers_->isChecked());
  try {
    result_->setText(DescribeCorrection(ComputeCalibration(printedWith_, Reading())));
    save_->setEnabled(true);
  } catch (const std::invalid_argument& e) {
    result_->setText(EngineText(e.what()));
    save_->setEnabled(false);
  }
}

bool CalibrationDialog::Save() {
  const std::optional<PrintCorrection> result = Result();
  const QString printer = host_.printer();
  if (!result || printer.isEmpty()) {
    // A missing printer is reported first. Otherwise the message repeats the reason Update put in
    // the result label.
    message_->setText(printer.isEmpty() ? tr("Choose a printer first.") : result_->text());
    return false;
  }
  try {
    // The store is opened afresh at the default path for each save, and the message names the path
    // the store reports.
    ProfileStore store(DefaultProfilePath());
    store.Save(printer.toStdString(), *result);
    message_->setText(tr("Saved for %1 in %2. Printing from the designer now uses it.")
                          .arg(printer, QString::fromStdString(store.Path())));
  } catch (const ProfileError& e) {
    message_->setText(tr("Not saved: %1").arg(EngineText(e.what())));
    return false;
  }
  // The host hears of the profile only after it has been written, and only if it supplied a
  // callback.
  if (host_.saved) host_.saved();
  return true;
}

}  // namespace pagina::designer
