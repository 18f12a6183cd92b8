// The print panel: printer, the correction printing uses (the printer's saved calibration
// profile unless the user overrides it with offsets of their own), orientation, placement,
// whether the background prints; Print (with a warning first when the form does not fit the
// page in the chosen orientation), Preview (the proof drawn with these settings) and the
// guided calibration.
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>

#include "common/bill_profile.h"
#include "designer/Pagina_TLB.h"
#include "designer/design_document.h"
#include "render/print_pages.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace pagina::designer {

class CalibrationDialog;

// The page a print would produce, shown before printing.
class PreviewDialog : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(PreviewDialog)

 public:
  explicit PreviewDialog(QWidget* parent);
  // Shows the page with `offPage` (the warning about a form that does not lie wholly on it,
  // or empty) above it.
  void Show(const PagePreview& preview, const QString& offPage);
  QString Warning() const;  // the off-page warning shown, or empty
  const QImage& Page() const { return page_; }
  QPushButton* PrintButton() { return print_; }

 private:
  QLabel* picture_;
  QPushButton* print_;
  QLabel* warning_;
  QImage page_;
};

// What the panel asks of the window.
struct PrintHost {
  std::function<void(const QString&)> warn;    // a failure the user must see
  std::function<void(const QString&)> status;  // a passing note
  // The form does not fit the page: print anyway?
  std::function<bool(const QString& warning)> confirmOffPage;
  std::function<void(bool printBack)> printBackChanged;  // the user switched the flag
  // Why the values cannot be printed (derived areas not filled in), or empty.
  std::function<QString()> valuesProblem;
  // Last step before printing on a printer that exists: fills what is computed for the bill
  // (its payment password) and returns why it cannot print, or empty.
  std::function<QString()> preparePrint;
  // Reads the payment-password device (its state is then shown).
  std::function<void()> checkDevice;
  // The bill printed with the panel's settings (Kept()).
  std::function<void()> printed;
};

class PrintPanel : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(PrintPanel)

 public:
  PrintPanel(com::IPrintedFormX* control, IDesignDocument* document, PrintHost host,
             QWidget* parent = nullptr);

  void SetPrinter(const QString& name);
  void SetUseProfile(bool on);
  void SetOffsets(double horizontalMm, double verticalMm);
  void SetLandscape(bool on);
  void SetPlacement(TxAlign placement);
  // The print settings a template keeps (its bill profile): the printer shown, the
  // orientation and the placement.
  ts::PrintSettings Kept() const;
  // Shows a template's kept settings; orientation and placement not kept show portrait and
  // left, a printer not kept leaves the printer shown.
  void ShowKept(const ts::PrintSettings& kept);
  // Shows the template's "print the background" flag.
  void ShowPrintBack(bool on);
  // Shows the payment-password device's state (empty: the bill has no password; the row
  // is hidden).
  void ShowDeviceState(const QString& text);
  QString DeviceState() const;
  PrintCorrection CorrectionInForce() const;
  PreviewSettings Settings() const;

  // The warning about a form that does not lie wholly on the page with the current settings
  // (orientation, placement, offsets and scale), or empty.
  QString OffPageWarning();
  // Prints the filled template (after the off-page question). Returns whether it printed.
  bool Print();
  // Shows the preview dialog.
  void ShowPreview();
  PreviewDialog* Preview() { return preview_; }
  CalibrationDialog* Calibration() { return calibration_; }

 private:
  void Refresh();
  QString OffPageText(const PagePreview& p) const;
  bool PrintCalibrationPage(const PrintCorrection& correction);

  com::IPrintedFormX* ctl_;
  IDesignDocument* doc_;
  PrintHost host_;
  QComboBox* printer_;
  QCheckBox* useProfile_;
  QLabel* profileText_;
  std::optional<PrintCorrection> profile_;
  QDoubleSpinBox* offsetH_;
  QDoubleSpinBox* offsetV_;
  QComboBox* orientation_;
  QComboBox* placement_;
  QCheckBox* printBack_;
  QWidget* deviceRow_;
  QLabel* deviceState_;
  bool showing_ = false;
  PreviewDialog* preview_;
  CalibrationDialog* calibration_;
};

}  // namespace pagina::designer
