/*
 * Reads a scanned form picture into JPEG bytes with its pixel size and, when the file records a
 * resolution, its size in millimetres. The dialog lets the user pick that picture, confirm or type
 * the form's width and height, and name the template. SetPicture feeds ReadScannedForm's result
 * into the fields, and every change of size or name runs Update.
 */
#include "tools/pagina-designer/new_template_dialog.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tools/pagina-designer/file_dialogs.h"
#include "tools/pagina-designer/millimetre_box.h"

namespace pagina::designer {

namespace {
constexpr int kJpegQuality = 90;
// Upper bound of both size boxes; the lower bound is 0, so "no size yet" can be shown, and Update
// keeps OK disabled for it.
constexpr double kMaxFormMm = 2000;

// Whether the picture file records its resolution: a PNG's pHYs chunk (before its image
// data), a JPEG's JFIF header with dots per inch or per centimetre. Without one the decoder
// makes up 96 dpi, which says nothing about the form's size.
bool RecordsResolution(const QByteArray& bytes, const QByteArray& format) {
  if (format == "png") {
    // A plain byte search: pHYs counts only when it comes before the first IDAT, or when no IDAT
    // is found.
    const qsizetype phys = bytes.indexOf("pHYs");
    const qsizetype data = bytes.indexOf("IDAT");
    return phys >= 0 && (data < 0 || phys < data);
  }
  // SOI, then APP0 "JFIF\0", version (2 bytes), units (0: no unit, 1: inch, 2: cm).
  constexpr int kUnits = 2 + 4 + 5 + 2;
  // kUnits is 13: SOI, the APP0 marker and its length take 6 bytes, so JFIF starts at offset 6,
  // followed by 5 bytes of JFIF\0 and 2 of version. Unit 0 counts as no resolution.
  return bytes.size() > kUnits && bytes.mid(6, 5) == QByteArray("JFIF\0", 5) &&
         (bytes[kUnits] == 1 || bytes[kUnits] == 2);
}
}  // namespace

std::optional<ScannedForm> ReadScannedForm(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = NewTemplateDialog::tr("%1 cannot be read: %2").arg(path, file.errorString());
    return std::nullopt;
  }
  // The file is read once, so the same bytes serve format detection, decoding and, for a JPEG, the
  // stored picture.
  const QByteArray bytes = file.readAll();
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  // The reader sees a buffer with no file name, so the format comes from the content, and a PNG
  // named .jpg is still read as PNG.
  const QByteArray format = reader.format();
  if (format != "jpeg" && format != "png") {
    *error = NewTemplateDialog::tr("%1 is not a JPEG or PNG picture.").arg(path);
    return std::nullopt;
  }
  const QImage image = reader.read();
  if (image.isNull()) {
    *error = NewTemplateDialog::tr("%1 cannot be decoded: %2").arg(path, reader.errorString());
    return std::nullopt;
  }
  ScannedForm form;
  form.pixels = image.size();
  if (format == "jpeg") {
    form.jpeg = bytes;
  } else {
    QBuffer out(&form.jpeg);
    out.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the PNG is flattened to RGB32 first and stored at quality 90.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&out, "JPEG", kJpegQuality)) {
      *error = NewTemplateDialog::tr("%1 cannot be converted to JPEG.").arg(path);
      return std::nullopt;
    }
  }
  if (RecordsResolution(bytes, format) && image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
    // Dots per metre to millimetres: 2480 pixels at 11811 dots per metre (300 dpi) gives 2480 *
    // 1000 / 11811 = 209.97 mm.
    form.widthMm = image.width() * 1000.0 / image.dotsPerMeterX();
    form.heightMm = image.height() * 1000.0 / image.dotsPerMeterY();
  }
  return form;
}

NewTemplateDialog::NewTemplateDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("New template from a scanned form"));
  auto* form = new QFormLayout(this);
  path_ = new QLineEdit;
  path_->setReadOnly(true);
  auto* browse = new QPushButton(tr("Choose..."));
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(path_, 1);
  pathRow->addWidget(browse);
  width_ = MillimetreBox(0, kMaxFormMm, 1);
  height_ = MillimetreBox(0, kMaxFormMm, 1);
  fromResolution_ = new QPushButton(tr("Take the size from the picture's resolution"));
  name_ = new QLineEdit;
  message_ = new QLabel;
  message_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  form->addRow(tr("Scanned form (JPEG or PNG)"), pathRow);
  form->addRow(tr("Width of the form"), width_);
  form->addRow(tr("Height of the form"), height_);
  form->addRow(QString(), fromResolution_);
  form->addRow(tr("Name"), name_);
  form->addRow(message_);
  form->addRow(buttons);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString file = AskFileName(this, FileDialogMode::kOpen, tr("Choose the scanned form"),
                                     QString(), tr("Pictures (*.jpg *.jpeg *.png)"));
    if (!file.isEmpty()) SetPicture(file);
  });
  connect(fromResolution_, &QPushButton::clicked, this, [this] { SizeFromResolution(); });
  connect(width_, &QDoubleSpinBox::valueChanged, this, [this] { Update(); });
  connect(height_, &QDoubleSpinBox::valueChanged, this, [this] { Update(); });
  connect(name_, &QLineEdit::textChanged, this, [this] { Update(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  Update();
}

bool NewTemplateDialog::SetPicture(const QString& path) {
  QString error;
  // A failed read replaces any earlier picture with nothing, so Update turns the size button and
  // OK off.
  form_ = ReadScannedForm(path, &error);
  path_->setText(path);
  if (!form_) {
    message_->setText(error);
  } else {
    message_->setText(tr("%1 x %2 pixels").arg(form_->pixels.width()).arg(form_->pixels.height()));
    // A name the user already typed is kept; otherwise the file name without its last suffix is
    // used, so "scan.front.png" gives "scan.front".
    if (name_->text().isEmpty()) name_->setText(QFileInfo(path).completeBaseName());
    if (form_->widthMm > 0) {
      SizeFromResolution();
    } else {
      // Nothing to guess from: the user gives the form's size.
      SetSize(0, 0);
      message_->setText(message_->text() + "\n" +
                        tr("The picture does not record its resolution: type the form's width "
                           "and height (measure the paper form)."));
    }
  }
  // setValue runs Update only when a value actually changes, so this call covers the cases where
  // nothing changed.
  Update();
  return form_.has_value();
}

void NewTemplateDialog::SizeFromResolution() {
  if (!form_ || form_->widthMm <= 0) return;
  width_->setValue(form_->widthMm);
  height_->setValue(form_->heightMm);
}

void NewTemplateDialog::SetSize(double widthMm, double heightMm) {
  width_->setValue(widthMm);
  height_->setValue(heightMm);
}

void NewTemplateDialog::SetName(const QString& name) { name_->setText(name); }
double NewTemplateDialog::WidthMm() const { return width_->value(); }
double NewTemplateDialog::HeightMm() const { return height_->value(); }
// Trimmed, so a name of only spaces counts as empty and keeps OK disabled.
QString NewTemplateDialog::Name() const { return name_->text().trimmed(); }
QString NewTemplateDialog::PicturePath() const { return path_->text(); }
QString NewTemplateDialog::Message() const { return message_->text(); }

void NewTemplateDialog::Update() {
  fromResolution_->setEnabled(form_ && form_->widthMm > 0);
  ok_->setEnabled(form_ && width_->value() > 0 && height_->value() > 0 && !Name().isEmpty());
}

}  // namespace pagina::designer
