// A new template from a scanned form: the picture (JPEG kept as it is, PNG converted to
// JPEG), the form's size in millimetres (typed, or taken from the picture's resolution) and
// the template's name.
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDialog>
#include <QSize>
#include <QString>
#include <optional>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pagina::designer {

// A scanned form read from a picture file.
struct ScannedForm {
  QByteArray jpeg;  // the picture as JPEG
  QSize pixels;
  double widthMm = 0;  // the size its resolution gives; 0 when it records none
  double heightMm = 0;
};

// Reads a JPEG or PNG file. Nothing, with the reason in `error`, for a file that cannot be
// read or is not a JPEG or PNG picture.
std::optional<ScannedForm> ReadScannedForm(const QString& path, QString* error);

class NewTemplateDialog : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(NewTemplateDialog)

 public:
  explicit NewTemplateDialog(QWidget* parent);

  // Chooses the picture (what the Browse button does after its file dialog). Returns whether
  // it could be read; the size fields take its resolution's size when it has one.
  bool SetPicture(const QString& path);
  void SetSize(double widthMm, double heightMm);
  void SetName(const QString& name);
  // Takes the size from the picture's resolution (its button).
  void SizeFromResolution();

  const std::optional<ScannedForm>& Form() const { return form_; }
  double WidthMm() const;
  double HeightMm() const;
  QString Name() const;
  QString PicturePath() const;
  QString Message() const;

 private:
  void Update();

  std::optional<ScannedForm> form_;
  QLineEdit* path_;
  QDoubleSpinBox* width_;
  QDoubleSpinBox* height_;
  QPushButton* fromResolution_;
  QLineEdit* name_;
  QLabel* message_;
  QPushButton* ok_;
};

}  // namespace pagina::designer
