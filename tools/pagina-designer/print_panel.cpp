/*
 * Builds the print panel and its preview dialog, and turns the widgets' state into the settings
 * the document prints and previews with. Refresh reloads the chosen printer's calibration profile
 * whenever the printer or the profile box changes. CorrectionInForce then picks the profile or the
 * typed offsets, and Settings, Print, ShowPreview and the calibration dialog all read it. Print
 * runs the host's checks in a fixed order before asking the document to print, and reports through
 * the host's warn and status callbacks. showing_ lets the window set the background flag without
 * it being reported back as a user change.
 */
#include "tools/pagina-designer/print_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "render/calibration_profile.h"
#include "tools/pagina-designer/engine_text.h"
#include "tools/pagina-designer/calibration_dialog.h"
#include "tools/pagina-designer/millimetre_box.h"

namespace pagina::designer {

using namespace ts::com;  // NOLINT

namespace {

QDoubleSpinBox* MmBox() { return MillimetreBox(-1000, 1000, 3); }

constexpr int kPreviewSide = 900;  // pixels of the preview's longer side

}  // namespace

// ---- preview ----

PreviewDialog::PreviewDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Print preview"));
  auto* layout = new QVBoxLayout(this);
  warning_ = new QLabel;
  warning_->setWordWrap(true);
  warning_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
  picture_ = new QLabel;
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setStyleSheet(QStringLiteral("background: #808080; padding: 8px"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  print_ = buttons->addButton(tr("Print"), QDialogButtonBox::AcceptRole);
  print_->setObjectName(QStringLiteral("previewPrint"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(warning_);
  layout->addWidget(picture_, 1);
  layout->addWidget(buttons);
}

void PreviewDialog::Show(const PagePreview& p, const QString& offPage) {
  page_ = p.page;
  warning_->setText(!p.error.isEmpty() ? tr("No preview: %1").arg(EngineText(p.error)) : offPage);
  warning_->setVisible(!warning_->text().isEmpty());
  // The page is rendered at kPreviewSide by ShowPreview and shown scaled to fit 600 x 600 with its
  // aspect ratio kept; the unscaled image stays in page_ for Page().
  QImage shown = page_.scaled(600, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  picture_->setPixmap(QPixmap::fromImage(shown));
  show();
  raise();
}

QString PreviewDialog::Warning() const {
  // A hidden label means no error and no off-page text was given to Show, so nothing is reported.
  return warning_->isVisible() ? warning_->text() : QString();
}

// ---- panel ----

PrintPanel::PrintPanel(com::IPrintedFormX* control, IDesignDocument* document, PrintHost host,
                       QWidget* parent)
    : QWidget(parent), ctl_(control), doc_(document), host_(std::move(host)) {
  auto* form = new QFormLayout(this);
  printer_ = new QComboBox;
  printer_->setObjectName(QStringLiteral("printer"));
  printer_->setEditable(true);
  printer_->addItems(QPrinterInfo::availablePrinterNames());
  printer_->setCurrentText(QPrinterInfo::defaultPrinterName());
  useProfile_ = new QCheckBox(tr("use the printer's calibration"));
  useProfile_->setChecked(true);
  profileText_ = new QLabel;
  profileText_->setWordWrap(true);
  offsetH_ = MmBox();
  offsetV_ = MmBox();
  offsetH_->setToolTip(tr("A positive value moves the print to the left"));
  offsetV_->setToolTip(tr("A positive value moves the print up"));
  orientation_ = new QComboBox;
  orientation_->addItems({tr("portrait"), tr("landscape")});
  orientation_->setObjectName(QStringLiteral("orientation"));
  placement_ = new QComboBox;
  placement_->setObjectName(QStringLiteral("placement"));
  placement_->addItems({tr("left"), tr("right"), tr("centre")});
  printBack_ = new QCheckBox(tr("print the background picture"));
  // ShowPrintBack sets showing_ while it checks the box, so only a toggle by the user reaches
  // printBackChanged.
  connect(printBack_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_ && host_.printBackChanged) host_.printBackChanged(on);
  });
  form->addRow(tr("Printer"), printer_);
  form->addRow(QString(), useProfile_);
  form->addRow(profileText_);
  form->addRow(tr("Horizontal offset"), offsetH_);
  form->addRow(tr("Vertical offset"), offsetV_);
  form->addRow(tr("Orientation"), orientation_);
  form->addRow(tr("Placement"), placement_);
  form->addRow(QString(), printBack_);
  deviceRow_ = new QWidget;
  auto* deviceLayout = new QHBoxLayout(deviceRow_);
  deviceLayout->setContentsMargins(0, 0, 0, 0);
  deviceState_ = new QLabel;
  deviceState_->setObjectName(QStringLiteral("deviceState"));
  deviceState_->setWordWrap(true);
  auto* check = new QPushButton(tr("Check"));
  deviceLayout->addWidget(deviceState_, 1);
  deviceLayout->addWidget(check);
  connect(check, &QPushButton::clicked, this, [this] {
    if (host_.checkDevice) host_.checkDevice();
  });
  form->addRow(deviceRow_);
  // The device row stays hidden until ShowDeviceState is given a non-empty text.
  deviceRow_->hide();
  auto* buttons = new QHBoxLayout;
  auto* preview = new QPushButton(tr("Preview..."));
  auto* print = new QPushButton(tr("Print"));
  print->setObjectName(QStringLiteral("print"));
  auto* calibrate = new QPushButton(tr("Calibrate..."));
  buttons->addWidget(preview);
  buttons->addWidget(print);
  buttons->addWidget(calibrate);
  form->addRow(buttons);
  preview_ = new PreviewDialog(this);
  // Printing from the preview prints what it shows; the preview closes when the print went.
  connect(preview_->PrintButton(), &QPushButton::clicked, this, [this] {
    if (Print()) preview_->accept();
  });
  connect(preview, &QPushButton::clicked, this, [this] { ShowPreview(); });
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  // The callbacks give the dialog the printer name, the correction in force and a way to print a
  // calibration page; the last one switches back to the printer's profile and rereads it, so the
  // offsets shown come from the profile store.
  calibration_ = new CalibrationDialog(
      {[this] { return printer_->currentText(); }, [this] { return CorrectionInForce(); },
       [this](const PrintCorrection& c) { return PrintCalibrationPage(c); },
       [this] {
         useProfile_->setChecked(true);
         Refresh();
       }},
      this);
  connect(calibrate, &QPushButton::clicked, this, [this] { calibration_->Start(); });
  connect(printer_, &QComboBox::currentTextChanged, this, [this] { Refresh(); });
  connect(useProfile_, &QCheckBox::toggled, this, [this] { Refresh(); });
  // Run once here so the default printer's profile is shown before any signal fires.
  Refresh();
}

void PrintPanel::Refresh() {
  // Cleared first so a failed or skipped lookup never leaves the previous printer's profile in
  // force.
  profile_.reset();
  const QString name = printer_->currentText();
  QString problem;
  try {
    // An empty printer name skips the lookup; a ProfileError leaves profile_ empty and its message
    // shown.
    if (!name.isEmpty()) profile_ = ProfileStore(DefaultProfilePath()).Find(name.toStdString());
  } catch (const ProfileError& e) {
    problem = tr("The calibration profiles cannot be read: %1").arg(EngineText(e.what()));
  }
  // The offset boxes are locked to the profile only when it is wanted and found; otherwise they
  // are editable and keep whatever they last held, including a profile's values.
  const bool fromProfile = useProfile_->isChecked() && profile_;
  offsetH_->setEnabled(!fromProfile);
  offsetV_->setEnabled(!fromProfile);
  if (fromProfile) {
    offsetH_->setValue(profile_->OffsetHmm);
    offsetV_->setValue(profile_->OffsetVmm);
    profileText_->setText(tr("Calibrated: %1.").arg(DescribeCorrection(*profile_)));
  } else if (!problem.isEmpty()) {
    profileText_->setText(problem);
  } else if (useProfile_->isChecked()) {
    profileText_->setText(tr("No calibration saved for this printer."));
  } else {
    profileText_->setText(tr("These offsets replace the calibration."));
  }
}

void PrintPanel::SetPrinter(const QString& name) { printer_->setCurrentText(name); }
void PrintPanel::SetUseProfile(bool on) { useProfile_->setChecked(on); }
void PrintPanel::SetOffsets(double horizontalMm, double verticalMm) {
  offsetH_->setValue(horizontalMm);
  offsetV_->setValue(verticalMm);
}
void PrintPanel::SetLandscape(bool on) { orientation_->setCurrentIndex(on ? 1 : 0); }
// The placement combo's index is the value itself: 0 left, 1 right, 2 centre, in the order the
// items were added; Kept casts it back the same way.
void PrintPanel::SetPlacement(TxAlign placement) { placement_->setCurrentIndex(placement); }

ts::PrintSettings PrintPanel::Kept() const {
  // A printer typed in another letter case is kept by the name the system lists.
  const QString typed = printer_->currentText().trimmed();
  // ListedPrinter gives the system's name for the typed one, or empty; an unlisted name is kept as
  // typed.
  const QString listed = doc_->ListedPrinter(typed);
  return {(listed.isEmpty() ? typed : listed).toStdString(), orientation_->currentIndex() == 1,
          static_cast<ts::FormPlacement>(placement_->currentIndex())};
}

void PrintPanel::ShowKept(const ts::PrintSettings& kept) {
  // An empty kept printer leaves the current choice, while orientation and placement always
  // change.
  if (!kept.Printer.empty()) SetPrinter(QString::fromStdString(kept.Printer));
  SetLandscape(kept.Landscape.value_or(false));
  placement_->setCurrentIndex(static_cast<int>(kept.Placement.value_or(ts::FormPlacement::Left)));
}

void PrintPanel::ShowPrintBack(bool on) {
  showing_ = true;
  printBack_->setChecked(on);
  showing_ = false;
}

void PrintPanel::ShowDeviceState(const QString& text) {
  deviceState_->setText(text);
  deviceRow_->setVisible(!text.isEmpty());
}

QString PrintPanel::DeviceState() const { return deviceState_->text(); }

PrintCorrection PrintPanel::CorrectionInForce() const {
  if (useProfile_->isChecked() && profile_) return *profile_;
  // Typed offsets come with scale 1 on both axes, so only the shift is corrected.
  return PrintCorrection{offsetH_->value(), offsetV_->value(), 1, 1};
}

PreviewSettings PrintPanel::Settings() const {
  const PrintCorrection c = CorrectionInForce();
  return {printer_->currentText(),
          orientation_->currentIndex() == 1,
          c.OffsetHmm,
          c.OffsetVmm,
          c.ScaleX,
          c.ScaleY,
          placement_->currentIndex()};
}

namespace {
// Reads the form's width or height in mm from the control; v starts at 0, which is returned if the
// getter leaves it untouched.
double FormSize(com::IPrintedFormX* ctl, bool width) {
  double v = 0;
  if (width) {
    ctl->get_TicketlWidth(&v);
  } else {
    ctl->get_TicketHeight(&v);
  }
  return v;
}
}  // namespace

QString PrintPanel::OffPageText(const PagePreview& p) const {
  // Empty when the preview failed, since the preview dialog then shows the error itself, or when
  // the form fits the page.
  if (!p.error.isEmpty() || p.fits) return {};
  return tr("The form (%1 x %2 mm) does not lie wholly on the page (%3 x %4 mm, %5) with this "
            "placement and these offsets: part of it would not be printed.")
      .arg(FormSize(ctl_, true), 0, 'f', 1)
      .arg(FormSize(ctl_, false), 0, 'f', 1)
      .arg(PaperMm(p.pageWidthMm))
      .arg(PaperMm(p.pageHeightMm))
      .arg(orientation_->currentText());
}

// Asks the document for a preview with side 0 and uses only its fit result and page size.
QString PrintPanel::OffPageWarning() { return OffPageText(doc_->Preview(Settings(), 0)); }

// Checks run in order: a template exists, the host's values are complete, the printer is listed,
// the host's preparation succeeds and the off-page question is answered yes; the first that fails
// stops the print.
bool PrintPanel::Print() {
  if (!doc_->HasTemplate()) return false;
  const QString problem = host_.valuesProblem ? host_.valuesProblem() : QString();
  if (!problem.isEmpty()) {
    host_.warn(tr("Not printed: %1").arg(problem));
    return false;
  }
  const QString printer = printer_->currentText().trimmed();
  if (doc_->ListedPrinter(printer).isEmpty()) {
    host_.warn(
        printer.isEmpty()
            ? tr("Not printed: choose a printer first.")
            : tr("Not printed: there is no printer named \"%1\" on this computer.").arg(printer));
    return false;
  }
  // Runs only after the printer check, so the bill's computed values are prepared only for a
  // printer that exists.
  const QString unprepared = host_.preparePrint ? host_.preparePrint() : QString();
  if (!unprepared.isEmpty()) {
    host_.warn(tr("Not printed: %1").arg(unprepared));
    return false;
  }
  const QString warning = OffPageWarning();
  // Without a confirmOffPage callback an off-page form is never printed.
  if (!warning.isEmpty() && !(host_.confirmOffPage && host_.confirmOffPage(warning))) {
    // The user chose this, so it is a status note rather than a warning.
    host_.status(tr("Not printed: %1").arg(warning));
    return false;
  }
  QString printedOn;
  try {
    printedOn = doc_->Print(Settings());
  } catch (const std::exception& e) {
    host_.warn(tr("Printing failed: %1").arg(EngineText(e.what())));
    return false;
  }
  host_.status(tr("Printed on %1").arg(printedOn));
  if (host_.printed) host_.printed();
  return true;
}

void PrintPanel::ShowPreview() {
  if (!doc_->HasTemplate()) return;
  // Unlike OffPageWarning, this asks for a real image of kPreviewSide pixels on its longer side.
  const PagePreview p = doc_->Preview(Settings(), kPreviewSide);
  preview_->Show(p, OffPageText(p));
}

bool PrintPanel::PrintCalibrationPage(const PrintCorrection& c) {
  // The calibration page uses the panel's printer, orientation and placement but the given
  // correction in place of the one in force.
  PreviewSettings s = Settings();
  s.offsetHmm = c.OffsetHmm;
  s.offsetVmm = c.OffsetVmm;
  s.scaleX = c.ScaleX;
  s.scaleY = c.ScaleY;
  try {
    host_.status(tr("The calibration page was printed on %1.").arg(doc_->PrintCalibration(s)));
    return true;
  } catch (const std::exception& e) {
    host_.warn(tr("Printing the calibration page failed: %1").arg(EngineText(e.what())));
    return false;
  }
}

}  // namespace pagina::designer
