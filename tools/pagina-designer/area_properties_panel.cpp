/*
 * Shows the designer control's selected area as a form and writes the form back through
 * put_SelectedArea. The constructor builds the widgets into in_ and calls Refresh, which reads
 * get_SelectCount and get_SelectedArea to fill the fields and enable them by selection size. The
 * button only calls applyRequested; Apply, called by its owner, reads the selection again and
 * builds a TxArea from the fields. With several areas selected, fields left as shown are sent as
 * the control's "unchanged" values, so each area keeps its own. Faces with known Chinese names are
 * shown translated, and on Apply the area's original name is written back.
 */
#include "tools/pagina-designer/area_properties_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>
#include <initializer_list>

#include "template/model.h"
#include "tools/pagina-designer/control_text.h"
#include "tools/pagina-designer/millimetre_box.h"

namespace pagina::designer {

using namespace ts::com;  // NOLINT
using namespace pagina::com;

namespace {

// The tolerance within which an edited millimetre value counts as the value that was shown.
constexpr double kEpsilon = 1e-6;

// Every position and size box shares this range and number of decimals.
QDoubleSpinBox* MmBox() { return MillimetreBox(-1000, 1000, 3); }

// The faces a template names in English whose Chinese names the user knows them by.
const char* const kFaceNames[] = {
    QT_TRANSLATE_NOOP("FontNames", "SimSun"),   QT_TRANSLATE_NOOP("FontNames", "NSimSun"),
    QT_TRANSLATE_NOOP("FontNames", "SimHei"),   QT_TRANSLATE_NOOP("FontNames", "KaiTi"),
    QT_TRANSLATE_NOOP("FontNames", "FangSong"), QT_TRANSLATE_NOOP("FontNames", "Microsoft YaHei"),
};

// A font face as the user reads it: in Chinese, 宋体 for SimSun and so on; other faces as
// the template names them.
QString ShownFace(const QString& face) {
  // Matching ignores case, so "simsun" is shown under SimSun's translated name; a face not in the
  // table is shown as stored.
  for (const char* name : kFaceNames) {
    if (face.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return QCoreApplication::translate("FontNames", name);
  }
  return face;
}

}  // namespace

AreaPropertiesPanel::AreaPropertiesPanel(IPrintedFormX* control, QWidget* parent)
    : QWidget(parent), ctl_(control) {
  auto* form = new QFormLayout(this);
  AreaPropertiesFields& in = in_;
  in.id = new QLineEdit;
  in.desc = new QLineEdit;
  in.type = new QComboBox;
  // The combo indices are used directly as the AreaType and Align values in both Refresh and
  // Apply, so the order of these items must match the control's numbering.
  in.type->addItems({tr("single line"), tr("several lines"), tr("one character per cell")});
  in.align = new QComboBox;
  in.align->addItems({tr("left"), tr("right"), tr("centre")});
  in.left = MmBox();
  in.top = MmBox();
  in.width = MmBox();
  in.height = MmBox();
  in.value = new QLineEdit;
  in.splitCount = new QSpinBox;
  in.splitCount->setRange(0, 100);
  in.wordsPerLine = new QSpinBox;
  in.wordsPerLine->setRange(0, 1000);
  in.lineCount = new QSpinBox;
  in.lineCount->setRange(0, 100);
  in.isPrint = new QCheckBox(tr("printed"));
  in.autoWrap = new QCheckBox(tr("wrap automatically"));
  in.font = new QLineEdit;
  in.font->setObjectName(QStringLiteral("font"));
  in.maxFontSize = new QSpinBox;
  // The values are indices into FontSizeTable, 0 the largest size, as the tooltip says.
  in.maxFontSize->setRange(0, 13);
  in.maxFontSize->setToolTip(tr("0 is the largest size (14.82 mm), 13 the smallest (2.29 mm)"));
  form->addRow(tr("ID"), in.id);
  form->addRow(tr("Description"), in.desc);
  form->addRow(tr("Kind"), in.type);
  form->addRow(tr("Alignment"), in.align);
  form->addRow(tr("Left"), in.left);
  form->addRow(tr("Top"), in.top);
  form->addRow(tr("Width"), in.width);
  form->addRow(tr("Height"), in.height);
  form->addRow(tr("Value"), in.value);
  form->addRow(tr("Cells"), in.splitCount);
  form->addRow(tr("Characters per line"), in.wordsPerLine);
  form->addRow(tr("Lines"), in.lineCount);
  form->addRow(QString(), in.isPrint);
  form->addRow(QString(), in.autoWrap);
  form->addRow(tr("Font face"), in.font);
  // The index with the character height it stands for, in millimetres.
  auto* sizeRow = new QHBoxLayout;
  auto* sizeMm = new QLabel;
  sizeRow->addWidget(in.maxFontSize, 1);
  sizeRow->addWidget(sizeMm);
  // Each value change looks the height up again; ClampFontSizeIndex keeps the index inside the
  // table.
  const auto showMm = [sizeMm](int index) {
    sizeMm->setText(tr("%1 mm").arg(FontSizeTable[ClampFontSizeIndex(index)]));
  };
  connect(in.maxFontSize, &QSpinBox::valueChanged, sizeMm, showMm);
  // Fills the label for the starting value, for which no valueChanged has been emitted.
  showMm(in.maxFontSize->value());
  form->addRow(tr("Largest size"), sizeRow);
  in.apply = new QPushButton(tr("Apply to the selected area"));
  form->addRow(in.apply);
  // The button does not apply anything itself; it only forwards to applyRequested when that
  // callback is set.
  connect(in.apply, &QPushButton::clicked, this, [this] {
    if (applyRequested) applyRequested();
  });
  Refresh();
}

void AreaPropertiesPanel::Refresh() {
  AreaRecord rec;
  int32_t count = 0;
  // A failing get_SelectedArea is treated as nothing selected, so every field shows the empty
  // record and stays disabled.
  ctl_->get_SelectCount(&count);
  if (count > 0 && Failed(ctl_->get_SelectedArea(&rec.r))) count = 0;
  const TxArea& r = rec.r;  // an empty record with nothing selected
  AreaPropertiesFields& in = in_;
  in.id->setText(QStringFromBstr(r.ID));
  in.desc->setText(QStringFromBstr(r.Desc));
  // An index of -1 leaves both combos blank when nothing is selected.
  in.type->setCurrentIndex(count > 0 ? r.AreaType : -1);
  in.align->setCurrentIndex(count > 0 ? r.Align : -1);
  in.left->setValue(r.Left);
  in.top->setValue(r.Top);
  in.width->setValue(r.Width);
  in.height->setValue(r.Height);
  in.value->setText(QStringFromBstr(r.Value));
  in.splitCount->setValue(r.SplitCount);
  in.wordsPerLine->setValue(r.WordsPerLine);
  in.lineCount->setValue(r.LineCount);
  in.isPrint->setChecked(r.IsPrint != 0);
  in.autoWrap->setChecked(r.IsAutoWrap != 0);
  // The face is shown through ShownFace, so Apply compares against the same translated text to
  // tell whether the user changed it.
  in.font->setText(ShownFace(QStringFromBstr(r.FontName)));
  in.maxFontSize->setValue(r.MaxFontSize);
  // Fields shown for nothing would be zeros the user could "apply".
  for (QWidget* w : std::initializer_list<QWidget*>{in.left, in.top, in.width, in.height, in.font,
                                                    in.maxFontSize, in.apply}) {
    w->setEnabled(count > 0);
  }
  // With several areas selected, Apply changes only the position, size and font fields the
  // user edits; identities and values stay each area's own.
  for (QWidget* w :
       std::initializer_list<QWidget*>{in.id, in.desc, in.type, in.align, in.value, in.splitCount,
                                       in.wordsPerLine, in.lineCount, in.isPrint, in.autoWrap}) {
    // Only a single selection enables the identity and value fields; with several selected only
    // the fields enabled above remain editable.
    w->setEnabled(count == 1);
  }
  // With three areas selected, for example, the button reads "Apply to the 3 selected areas".
  in.apply->setText(count > 1 ? tr("Apply to the %1 selected areas").arg(count)
                              : tr("Apply to the selected area"));
}

// Reads the selection again instead of trusting the last Refresh; before holds the record
// get_SelectedArea gives, against which edits are compared.
int AreaPropertiesPanel::Apply() {
  const AreaPropertiesFields& in = in_;
  AreaRecord before;
  int32_t count = 0;
  ctl_->get_SelectCount(&count);
  if (count == 0 || Failed(ctl_->get_SelectedArea(&before.r))) return 0;
  const bool several = count > 1;
  // The face as shown is the area's own: it keeps the name the template gives it.
  const QString face = QStringFromBstr(before.r.FontName);
  // Text equal to the translated form of the stored face means the user left the face alone.
  const bool faceKept = in.font->text() == ShownFace(face);
  // The font is empty (unchanged) for several areas with the face kept, the stored English name
  // for one area with the face kept (so SimSun, shown translated, is written back as SimSun), and
  // the typed text otherwise.
  Bstr id = BstrFromQString(in.id->text()), desc = BstrFromQString(in.desc->text()),
       value = BstrFromQString(several ? QStringLiteral("nochange") : in.value->text()),
       font = BstrFromQString(several && faceKept ? QString()
                              : faceKept          ? face
                                                  : in.font->text());
  // Several areas: a field left as shown keeps each area's own (negative numbers and an
  // empty font face mean "unchanged" to the control).
  auto field = [several](double shown, double edited) {
    // With three areas, a shown 10.0 left at 10.0 becomes -1 and an edit to 12.5 stays 12.5; with
    // one area the edited value is always sent.
    return several && std::fabs(shown - edited) < kEpsilon ? -1.0 : edited;
  };
  TxArea r{};
  // These pointers borrow from the Bstr locals above, which live until after put_SelectedArea
  // returns.
  r.ID = id.Get();
  r.Desc = desc.Get();
  r.AreaType = in.type->currentIndex();
  r.Align = in.align->currentIndex();
  r.WordsPerLine = in.wordsPerLine->value();
  r.LineCount = in.lineCount->value();
  r.Left = field(before.r.Left, in.left->value());
  r.Top = field(before.r.Top, in.top->value());
  r.Width = field(before.r.Width, in.width->value());
  r.Height = field(before.r.Height, in.height->value());
  r.Value = value.Get();
  r.SplitCount = in.splitCount->value();
  r.IsPrint = in.isPrint->isChecked() ? VARIANT_TRUE : VARIANT_FALSE;
  r.FontName = font.Get();
  // The same "unchanged" rule as field, compared exactly because the size is an index.
  r.MaxFontSize =
      several && in.maxFontSize->value() == before.r.MaxFontSize ? -1 : in.maxFontSize->value();
  r.IsAutoWrap = in.autoWrap->isChecked() ? VARIANT_TRUE : VARIANT_FALSE;
  // A refusal returns 0; otherwise the result is the number of areas that were selected.
  if (Failed(ctl_->put_SelectedArea(r))) return 0;
  return count;
}

}  // namespace pagina::designer
