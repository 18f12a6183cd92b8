// The designer's window as its user meets it: the control created through the COM layer
// from libPagina.so, mouse drags, arrow keys and panel edits sent to the window, and the
// document, the settings and the calibration profiles checked afterwards.
#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QTranslator>
#include <QWheelEvent>
#include <QCheckBox>
#include <QDockWidget>
#include <QMenu>
#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QTableWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>

#include "designer/Pagina_TLB.h"
#include "platform/com/client.h"
#include "platform/com/variant.h"
#include "render/calibration_profile.h"
#include "template/sample_template.h"
#include "template/template_file.h"
#include "paydevice/ZFMMFront.h"
#include "tests/designer/com_host.h"
#include "tests/paydevice/sim_fixture.h"
#include "tools/pagina-designer/bill_profile_dialog.h"
#include "tools/pagina-designer/calibration_dialog.h"
#include "tools/pagina-designer/designer_window.h"
#include "common/bill_profile.h"
#include "common/bill_text.h"
#include "common/settings_file.h"
#include "tools/pagina-designer/engine_text.h"
#include "tools/pagina-designer/area_properties_panel.h"
#include "tools/pagina-designer/new_template_dialog.h"
#include "tools/pagina-designer/print_panel.h"
#include "tools/pagina-designer/translations.h"
#include "tools/pagina-designer/values_panel.h"

namespace pagina {
namespace {

using namespace ts::com;  // NOLINT
using namespace pagina::com;
using designer::DesignerWindow;

// 200 x 100 mm on a white picture: A1 (10, 10, 20 x 10), A2 a narrow 5 x 10 box.
TTemplate Form(const char* id) {
  TTemplate t;
  t.ID = id;
  t.Width = 200;
  t.Height = 100;
  t.FontName = "SimSun";
  t.FontSize = 5;
  t.IsDrawBack = true;
  const std::vector<uint8_t> white(8 * 4 * 3, 0xFF);
  t.Picture.SetJpeg(EncodeJpeg(white, 8, 4, 90));
  for (const auto& [id, desc, left, width] :
       {std::tuple{"A1", "Payee", 10.0, 20.0}, std::tuple{"A2", "Amount", 50.0, 5.0}}) {
    t.Areas.push_back(std::make_unique<TArea>(TArea{.ID = id,
                                                    .Desc = desc,
                                                    .Left = left,
                                                    .Top = 10,
                                                    .Width = width,
                                                    .Height = 10,
                                                    .FontName = "SimSun",
                                                    .MaxFontSize = 5,
                                                    .IsPrint = true}));
  }
  return t;
}

struct Geo {
  double left, top, width, height;
  QString value;
};

class DesignerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    designer::RecentFiles().Clear();
    QFile::remove(QString::fromStdString(DefaultProfilePath()));
    ComPtr<IPrintedFormX> ctl;
    ASSERT_EQ(CreateInstanceByName(kProgId, IID_IPrintedFormX, ctl.OutVoid()), S_OK);
    ComPtr<IWidgetWindow> widget;
    QWidget* form = nullptr;
    ASSERT_EQ(ctl.As(IID_IWidgetWindow, &widget), S_OK);
    ASSERT_EQ(widget->GetWidget(&form), S_OK);
    ctl->put_AxBorderStyle(afbNone);
    w_ = new DesignerWindow(ctl, form);
    w_->prompts().warning = [this](const QString& text) { warnings_ << text; };
    w_->prompts().unsavedChanges = [this](const QString& action) {
      asked_ << action;
      return answer_;
    };
    w_->prompts().confirmOffPage = [this](const QString& text) {
      offPage_ << text;
      return printAnyway_;
    };
    w_->SetSnapToGrid(false);
    w_->resize(1400, 900);
    w_->show();
    path_ = dir_.filePath("form.tpl");
    SaveTemplateFile(Form("F1"), path_.toStdString());
  }

  void TearDown() override { delete w_; }

  void Open() {
    ASSERT_TRUE(w_->Open(path_, "")) << warnings_.join("\n").toStdString();
    QApplication::processEvents();
  }
  // Image pixels of a point in millimetres of the 200 x 100 mm form.
  QPoint Px(double x, double y) {
    QWidget* image = w_->Image();
    return {qRound(image->width() * x / 200), qRound(image->height() * y / 100)};
  }
  double MmPerPx() { return 200.0 / w_->Image()->width(); }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers mods = {}) {
    QMouseEvent ev(type, QPointF(p), QPointF(w_->Image()->mapToGlobal(p)),
                   type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(w_->Image(), &ev);
  }
  // Hovers at `from` (which chooses the drag's zone), then drags by `by` pixels in `steps`.
  void Drag(QPoint from, QPoint by, int steps = 1) {
    Mouse(QEvent::MouseMove, from, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i)
      Mouse(QEvent::MouseMove, from + by * i / steps, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
  }
  Geo Area(const QString& id) {
    w_->Control()->SelectArea(Bstr(id.toStdU16String()).Get());
    TxArea r{};
    w_->Control()->get_SelectedArea(&r);
    Geo g{r.Left, r.Top, r.Width, r.Height,
          QString::fromStdU16String(std::u16string(BstrView(r.Value)))};
    for (BSTR b : {r.ID, r.Desc, r.Value, r.FontName}) SysFreeString(b);
    return g;
  }
  // An area's geometry without touching the selection.
  QRectF Peek(const QString& id) {
    for (const DocumentArea& a : w_->Document()->Areas()) {
      if (a.id == id) return a.mm;
    }
    return {};
  }
  QString AreaList() {
    BSTR list = nullptr;
    w_->Control()->get_AreaList(&list);
    QString text = QString::fromStdU16String(std::u16string(BstrView(list)));
    SysFreeString(list);
    return text;
  }
  void Key(int key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(w_->View(), Qt::Key(key), mods);
  }
  static double Snap(double mm) { return std::round(mm * 2) / 2; }

  QTemporaryDir dir_;
  QString path_;
  DesignerWindow* w_ = nullptr;
  QStringList warnings_, asked_, offPage_;
  QMessageBox::StandardButton answer_ = QMessageBox::Cancel;
  bool printAnyway_ = true;
};

TEST_F(DesignerWindowTest, MoveAndResizeByMouseAreUndoneAndRedone) {
  Open();
  w_->SetCanModify(true);
  EXPECT_FALSE(w_->CanUndo());
  Drag(Px(15, 15), QPoint(20, 10));
  const Geo moved = Area("A1");
  EXPECT_NEAR(moved.left, 10 + 20 * MmPerPx(), 2e-3);
  EXPECT_NEAR(moved.width, 20, 1e-9);
  EXPECT_EQ(w_->UndoLabel(), "Move");
  EXPECT_TRUE(w_->IsModified());
  EXPECT_TRUE(w_->windowTitle().contains("form.tpl"));

  Drag(Px(moved.left + moved.width, moved.top + 5), QPoint(15, 0));  // the right edge
  EXPECT_EQ(w_->UndoLabel(), "Resize");
  EXPECT_NEAR(Area("A1").width, 20 + 15 * MmPerPx(), 2e-3);

  w_->Undo();
  const Geo back = Area("A1");
  EXPECT_NEAR(back.left, moved.left, 1e-9);
  EXPECT_NEAR(back.width, 20, 1e-9);
  w_->Undo();
  EXPECT_NEAR(Area("A1").left, 10, 1e-9);
  EXPECT_FALSE(w_->IsModified()) << "back at the state of the file";
  EXPECT_FALSE(w_->CanUndo());
  w_->Redo();
  w_->Redo();
  EXPECT_NEAR(Area("A1").width, 20 + 15 * MmPerPx(), 2e-3);
  EXPECT_FALSE(w_->CanRedo());

  // A drag that changes nothing (a click) records nothing; a new edit drops the redo steps.
  // The drags start at the middle of the 5 mm area, which is wider than its edges' two resize
  // zones at this window's size.
  ASSERT_GT(Px(55, 15).x() - Px(50, 15).x(), 2 * 5 + 1) << "the window is too small";
  w_->Undo();
  Drag(Px(52.5, 15), QPoint(0, 0));
  EXPECT_TRUE(w_->CanRedo());
  Drag(Px(52.5, 15), QPoint(0, 8));
  EXPECT_FALSE(w_->CanRedo());
  EXPECT_NEAR(Area("A2").top, 10 + 8 * 100.0 / w_->Image()->height(), 2e-3);
}

TEST_F(DesignerWindowTest, ValueAndPropertyEditsAreUndoneAndRedone) {
  Open();
  w_->SetValue("A1", "Li Lei");
  w_->SetValue("A1", "Han Meimei");
  EXPECT_FALSE(w_->IsModified()) << "values are not part of the template file";
  w_->Undo();
  EXPECT_EQ(Area("A1").value, "Li Lei");
  EXPECT_EQ(w_->Value("A1"), "Li Lei");
  w_->Undo();
  EXPECT_EQ(Area("A1").value, "");
  w_->Redo();
  EXPECT_EQ(Area("A1").value, "Li Lei");

  // Properties through the inspector; the value typed before survives undoing them.
  w_->Select("A2");
  w_->AreaProperties()->fields().desc->setText("Sum");
  w_->AreaProperties()->fields().width->setValue(12.5);
  w_->ApplyAreaProperties();
  EXPECT_EQ(AreaList(), "A1|Payee,A2|Sum");
  EXPECT_NEAR(Area("A2").width, 12.5, 1e-9);
  EXPECT_TRUE(w_->IsModified());
  w_->Undo();
  EXPECT_EQ(AreaList(), "A1|Payee,A2|Amount");
  EXPECT_NEAR(Area("A2").width, 5, 1e-9);
  EXPECT_EQ(Area("A1").value, "Li Lei");
  w_->Redo();
  EXPECT_EQ(AreaList(), "A1|Payee,A2|Sum");
  EXPECT_EQ(Area("A1").value, "Li Lei");

  w_->Undo();
  EXPECT_FALSE(w_->IsModified());

  // Switching a template flag is an edit too.
  QCheckBox* back = nullptr;
  for (QCheckBox* box : w_->findChildren<QCheckBox*>()) {
    if (box->text() == "Show background") back = box;
  }
  ASSERT_NE(back, nullptr);
  back->setChecked(false);
  EXPECT_EQ(w_->UndoLabel(), "Hide the background");
  EXPECT_TRUE(w_->IsModified());
  w_->Undo();
  VARIANT_BOOL drawBack = VARIANT_FALSE;
  w_->Control()->get_isDrawBack(&drawBack);
  EXPECT_NE(drawBack, VARIANT_FALSE);
  EXPECT_TRUE(back->isChecked());
}

TEST_F(DesignerWindowTest, ApplyOnSeveralAreasChangesOnlyTheEditedFields) {
  Open();
  w_->SetValue("A1", "Li Lei");
  w_->SetValue("A2", "42");
  for (const QPoint p : {Px(15, 15), Px(52, 15)}) {
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton, Qt::ShiftModifier);
  }
  QApplication::processEvents();  // the inspector follows the selection
  int32_t count = 0;
  w_->Control()->get_SelectCount(&count);
  ASSERT_EQ(count, 2);
  EXPECT_FALSE(w_->AreaProperties()->fields().value->isEnabled());
  w_->AreaProperties()->fields().height->setValue(6);
  w_->ApplyAreaProperties();
  const Geo a1 = Area("A1"), a2 = Area("A2");
  EXPECT_DOUBLE_EQ(a1.height, 6);
  EXPECT_DOUBLE_EQ(a2.height, 6);
  EXPECT_DOUBLE_EQ(a1.left, 10) << "fields left as shown keep each area's own";
  EXPECT_DOUBLE_EQ(a2.left, 50);
  EXPECT_DOUBLE_EQ(a2.width, 5);
  EXPECT_EQ(a1.value, "Li Lei");
  EXPECT_EQ(a2.value, "42");
  EXPECT_EQ(w_->UndoLabel(), "Properties of 2 areas");
  w_->Undo();
  EXPECT_DOUBLE_EQ(Area("A1").height, 10);
  EXPECT_DOUBLE_EQ(Area("A2").height, 10);
  EXPECT_EQ(Area("A2").value, "42");
}

TEST_F(DesignerWindowTest, ArrowKeysNudgeTheSelection) {
  Open();
  w_->Select("A1");
  Key(Qt::Key_Right);
  EXPECT_NEAR(Area("A1").left, 10, 1e-9) << "Can modify is off";
  EXPECT_FALSE(w_->CanUndo());

  w_->SetCanModify(true);
  w_->Select("A1");
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    double left, top;
  };
  const Case cases[] = {{Qt::Key_Right, {}, 10.1, 10},
                        {Qt::Key_Right, Qt::ShiftModifier, 11.1, 10},
                        {Qt::Key_Down, Qt::ShiftModifier, 11.1, 11},
                        {Qt::Key_Up, {}, 11.1, 10.9},
                        {Qt::Key_Left, Qt::ShiftModifier, 10.1, 10.9}};
  for (const Case& c : cases) {
    Key(c.key, c.mods);
    const Geo g = Area("A1");
    EXPECT_NEAR(g.left, c.left, 1e-9) << c.key;
    EXPECT_NEAR(g.top, c.top, 1e-9) << c.key;
  }
  EXPECT_NEAR(Area("A2").left, 50, 1e-9) << "only the selection moves";
  // A run of nudges is one step.
  EXPECT_EQ(w_->UndoLabel(), "Nudge");
  w_->Undo();
  EXPECT_NEAR(Area("A1").left, 10, 1e-9);
  EXPECT_NEAR(Area("A1").top, 10, 1e-9);
  EXPECT_FALSE(w_->CanUndo());

  // Ctrl+arrow is not a nudge.
  Key(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_NEAR(Area("A1").left, 10, 1e-9);
}

TEST_F(DesignerWindowTest, DragsSnapToTheHalfMillimetreGridWhenAsked) {
  Open();
  w_->SetCanModify(true);
  w_->SetSnapToGrid(true);
  // Small steps add up (each alone would snap back) and the corner lands on the grid.
  Drag(Px(15, 15), QPoint(9, 5), 9);
  Geo g = Area("A1");
  EXPECT_DOUBLE_EQ(g.left, Snap(10 + 9 * MmPerPx()));
  EXPECT_DOUBLE_EQ(g.top, Snap(10 + 5 * 100.0 / w_->Image()->height()));
  EXPECT_GT(g.left, 10);
  EXPECT_DOUBLE_EQ(g.width, 20);
  // Resizing by the right edge puts that edge on the grid and keeps the left one.
  Drag(Px(g.left + g.width, g.top + 5), QPoint(13, 0), 4);
  const Geo r = Area("A1");
  EXPECT_DOUBLE_EQ(r.left, g.left);
  EXPECT_DOUBLE_EQ(r.left + r.width, Snap(g.left + 20 + 13 * MmPerPx()));
  EXPECT_EQ(w_->UndoLabel(), "Resize");

  // Off: the drag keeps the pointer's exact millimetres.
  w_->SetSnapToGrid(false);
  w_->Undo();
  w_->Undo();
  Drag(Px(15, 15), QPoint(7, 0), 7);
  EXPECT_NEAR(Area("A1").left, 10 + 7 * MmPerPx(), 2e-3);
  w_->Undo();

  // Several selected areas move together and keep their distance.
  w_->SetSnapToGrid(true);
  w_->Select("A1");
  Mouse(QEvent::MouseButtonPress, Px(52, 15), Qt::LeftButton, Qt::ShiftModifier);
  Mouse(QEvent::MouseButtonRelease, Px(52, 15), Qt::NoButton, Qt::ShiftModifier);
  Drag(Px(15, 15), QPoint(5, 0), 5);
  EXPECT_DOUBLE_EQ(Area("A1").left, Snap(10 + 5 * MmPerPx()));
  EXPECT_DOUBLE_EQ(Area("A2").left, Snap(10 + 5 * MmPerPx()) + 40);
}

TEST_F(DesignerWindowTest, RecentFilesArePersistedMostRecentFirst) {
  const QString other = dir_.filePath("other.tpl");
  SaveTemplateFile(Form("F2"), other.toStdString());
  Open();
  ASSERT_TRUE(w_->Open(other, ""));
  EXPECT_EQ(designer::RecentFiles().List(), (QStringList{other, path_}));
  ASSERT_TRUE(w_->Open(path_, ""));
  EXPECT_EQ(w_->RecentFileList(), (QStringList{path_, other}));

  // A file that is gone leaves the list when opening it fails.
  QFile::remove(other);
  EXPECT_FALSE(w_->Open(other, ""));
  EXPECT_EQ(w_->RecentFileList(), QStringList{path_});
  EXPECT_EQ(warnings_.size(), 1);

  designer::RecentFiles recent;
  for (int i = 0; i < 10; ++i) recent.Add(dir_.filePath(QString("f%1.tpl").arg(i)));
  EXPECT_EQ(recent.List().size(), designer::RecentFiles::kMaxEntries);
  EXPECT_EQ(recent.List().front(), dir_.filePath("f9.tpl"));
}

TEST_F(DesignerWindowTest, UnsavedChangesAreAskedAboutOnCloseAndOpen) {
  Open();
  EXPECT_TRUE(w_->close()) << "nothing changed: no question";
  EXPECT_TRUE(asked_.isEmpty());
  w_->show();

  w_->SetCanModify(true);
  w_->Select("A1");
  Key(Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_TRUE(w_->IsModified());

  answer_ = QMessageBox::Cancel;
  EXPECT_FALSE(w_->close());
  EXPECT_TRUE(w_->isVisible());
  EXPECT_FALSE(w_->Open(path_, ""));
  EXPECT_EQ(asked_, (QStringList{"closing", "opening form.tpl"}));
  EXPECT_NEAR(Area("A1").top, 11, 1e-9) << "the edit is still there";

  answer_ = QMessageBox::Save;
  EXPECT_TRUE(w_->close());
  TTemplate saved;
  LoadTemplateFile(saved, path_.toStdString(), "");
  EXPECT_DOUBLE_EQ(saved.Areas[0]->Top, 11);
  EXPECT_FALSE(w_->IsModified());

  w_->show();
  Key(Qt::Key_Down, Qt::ShiftModifier);
  answer_ = QMessageBox::Discard;
  EXPECT_TRUE(w_->Open(path_, ""));
  EXPECT_NEAR(Area("A1").top, 11, 1e-9) << "reopened from the saved file";
  EXPECT_FALSE(w_->CanUndo());
}

TEST_F(DesignerWindowTest, OverflowingValuesAreMarked) {
  Open();
  QTableWidget* table = w_->findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  const QPoint inside = Px(52.5, 11);
  const QColor before = w_->Image()->grab().toImage().pixelColor(inside);

  w_->SetValue("A1", "Li Lei");
  EXPECT_TRUE(w_->OverflowingAreas().isEmpty());
  w_->SetValue("A2", "1234567890123456789012345678901234567890");
  EXPECT_EQ(w_->OverflowingAreas(), QStringList{"A2"});
  EXPECT_FALSE(table->item(1, 2)->toolTip().isEmpty());
  EXPECT_TRUE(table->item(0, 2)->toolTip().isEmpty());
  const QColor marked = w_->Image()->grab().toImage().pixelColor(inside);
  EXPECT_GT(marked.red() - marked.green(), 20)
      << "before " << before.name().toStdString() << ", after " << marked.name().toStdString();

  // Widening the area makes the value fit; undoing brings the mark back.
  w_->Select("A2");
  w_->AreaProperties()->fields().width->setValue(140);
  w_->ApplyAreaProperties();
  EXPECT_TRUE(w_->OverflowingAreas().isEmpty());
  w_->Undo();
  EXPECT_EQ(w_->OverflowingAreas(), QStringList{"A2"});
  w_->Undo();
  EXPECT_TRUE(w_->OverflowingAreas().isEmpty());
  EXPECT_TRUE(table->item(1, 2)->toolTip().isEmpty());
}

bool Same(const PrintCorrection& a, const PrintCorrection& b) {
  return std::fabs(a.OffsetHmm - b.OffsetHmm) < 1e-9 &&
         std::fabs(a.OffsetVmm - b.OffsetVmm) < 1e-9 && std::fabs(a.ScaleX - b.ScaleX) < 1e-9 &&
         std::fabs(a.ScaleY - b.ScaleY) < 1e-9;
}

TEST_F(DesignerWindowTest, CalibrationIsComputedSavedAndUsedForPrinting) {
  w_->SetPrinter("Desk-Printer");
  w_->SetUseProfile(true);
  w_->SetOffsets(1, 2);
  EXPECT_TRUE(Same(w_->CorrectionInForce(), {1, 2, 1, 1})) << "no profile yet: the offsets";

  designer::CalibrationDialog* c = w_->Calibration();
  c->Start();
  EXPECT_TRUE(Same(c->PrintedWith(), {1, 2, 1, 1}));
  // The vertical line 1.5 mm too far right, the horizontal one 1 mm too high.
  c->SetReading({11.5, 9, {}, {}});
  ASSERT_TRUE(c->Result());
  EXPECT_TRUE(Same(*c->Result(), {2.5, 1, 1, 1}));
  ASSERT_TRUE(c->Save()) << c->Message().toStdString();
  const auto stored = ProfileStore(DefaultProfilePath()).Find("desk-printer");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(Same(*stored, {2.5, 1, 1, 1}));
  EXPECT_TRUE(Same(w_->CorrectionInForce(), {2.5, 1, 1, 1}));

  // Measured rulers give a scale; the page counted as printed with the saved profile.
  c->Start();
  c->SetReading({10, 10, 199, 80});
  ASSERT_TRUE(c->Result());
  EXPECT_NEAR(c->Result()->ScaleX, 200.0 / 199, 1e-12);
  EXPECT_DOUBLE_EQ(c->Result()->ScaleY, 1);
  EXPECT_DOUBLE_EQ(c->Result()->OffsetVmm, 1);

  // The user's own offsets override the profile; the profile returns when asked for.
  w_->SetUseProfile(false);
  w_->SetOffsets(5, 6);
  EXPECT_TRUE(Same(w_->CorrectionInForce(), {5, 6, 1, 1}));
  w_->SetUseProfile(true);
  EXPECT_TRUE(Same(w_->CorrectionInForce(), {2.5, 1, 1, 1}));
  w_->SetPrinter("Other-Printer");
  EXPECT_TRUE(Same(w_->CorrectionInForce(), {2.5, 1, 1, 1})) << "offsets stay as shown";
}

TEST_F(DesignerWindowTest, ADamagedProfileFileIsNeitherUsedNorOverwritten) {
  const QString path = QString::fromStdString(DefaultProfilePath());
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("{\"printers\": [");
  f.close();
  w_->SetPrinter("Desk-Printer-2");
  w_->SetOffsets(3, 4);
  EXPECT_TRUE(Same(w_->CorrectionInForce(), {3, 4, 1, 1}));
  designer::CalibrationDialog* c = w_->Calibration();
  c->Start();
  c->SetReading({12, 12, {}, {}});
  EXPECT_FALSE(c->Save());
  EXPECT_TRUE(c->Message().startsWith("Not saved")) << c->Message().toStdString();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "{\"printers\": [");
}

TEST_F(DesignerWindowTest, ARefusedCalibrationPageIsReported) {
  if (!QPrinterInfo::availablePrinterNames().contains("PDF-Rejecting")) {
    GTEST_SKIP() << "the PDF-Rejecting queue is missing: run scripts/services start";
  }
  w_->SetPrinter("PDF-Rejecting");
  designer::CalibrationDialog* c = w_->Calibration();
  c->Start();
  EXPECT_FALSE(c->Print());
  EXPECT_EQ(warnings_.size(), 1);
  EXPECT_TRUE(c->Message().contains("not printed"));
}

// The leftmost ink on the first page of a PDF, in millimetres from the paper's left edge
// (the page rendered at 200 dpi by pdftoppm); -1 for a blank page.
double InkLeft(const QString& pdf) {
  QTemporaryDir dir;
  const QString base = dir.filePath("page");
  QProcess::execute("pdftoppm",
                    {"-gray", "-r", "200", "-f", "1", "-l", "1", "-singlefile", pdf, base});
  const QImage page(base + ".pgm");
  for (int x = 0; x < page.width(); ++x) {
    for (int y = 0; y < page.height(); ++y) {
      if (qGray(page.pixel(x, y)) < 128) return x * 25.4 / 200;
    }
  }
  return -1;
}

// Runs `print` and waits (up to a minute) for the PDF that cups-pdf writes for the job.
QString PrintedPdf(const std::function<bool()>& print) {
  const char* env = std::getenv("TS_CUPS_PDF_DIR");
  const QDir spool(QString::fromUtf8(env != nullptr ? env : "/var/spool/tessaro-pdf"));
  const QStringList earlier = spool.entryList({"*.pdf"}, QDir::Files);
  if (!print()) return {};
  for (QElapsedTimer t; t.isValid() ? t.elapsed() < 60000 : (t.start(), true);
       QThread::msleep(100)) {
    for (const QString& name : spool.entryList({"*.pdf"}, QDir::Files)) {
      QFile f(spool.filePath(name));
      if (!earlier.contains(name) && f.open(QIODevice::ReadOnly) &&
          f.readAll().trimmed().endsWith("%%EOF")) {
        return f.fileName();
      }
    }
  }
  return {};
}

TEST_F(DesignerWindowTest, PrintingUsesTheProfileWithItsScaleUnlessOverridden) {
  if (!QPrinterInfo::availablePrinterNames().contains("PDF")) {
    GTEST_SKIP() << "the PDF queue is missing: run scripts/services start";
  }
  Open();
  w_->SetValue("A1", "WWWW");
  w_->SetPrinter("PDF");
  // Overridden: the control prints at the typed offsets (none).
  w_->SetUseProfile(false);
  w_->SetOffsets(0, 0);
  const QString plain = PrintedPdf([this] { return w_->Print(); });
  ASSERT_FALSE(plain.isEmpty()) << warnings_.join("\n").toStdString();
  // The profile stretches the form by half across and moves it 2 mm left.
  ProfileStore(DefaultProfilePath()).Save("PDF", {2, 0, 1.5, 1});
  w_->SetUseProfile(true);
  ASSERT_TRUE(Same(w_->CorrectionInForce(), {2, 0, 1.5, 1}));
  const QString scaled = PrintedPdf([this] { return w_->Print(); });
  ASSERT_FALSE(scaled.isEmpty()) << warnings_.join("\n").toStdString();

  const double p = InkLeft(plain), s = InkLeft(scaled);
  EXPECT_NEAR(p, 10, 1.5) << "the value starts at the area's left edge";
  EXPECT_NEAR(s, 1.5 * p - 2, 0.3);
}

// The print jobs CUPS knows of (completed or not), job number to queue, from
// `lpstat -W all -o`.
std::map<int, QString> Jobs() {
  QProcess lpstat;
  lpstat.start("lpstat", {"-W", "all", "-o"});
  lpstat.waitForFinished(30000);
  std::map<int, QString> jobs;
  for (const QString& line : QString::fromUtf8(lpstat.readAllStandardOutput()).split('\n')) {
    const QString job = line.section(' ', 0, 0);
    const int dash = job.lastIndexOf('-');
    if (dash > 0) jobs[job.mid(dash + 1).toInt()] = job.left(dash);
  }
  return jobs;
}

// The queue that took the job whose PDF cups-pdf wrote as `pdf` ("…job_N.pdf").
QString QueueOf(const QString& pdf) {
  const auto m = QRegularExpression(R"(job_(\d+)\.pdf$)").match(pdf);
  return m.hasMatch() ? Jobs()[m.captured(1).toInt()] : QString();
}

TEST_F(DesignerWindowTest, APrintGoesToExactlyThePrinterTypedOrRefusesIt) {
  const QStringList queues = QPrinterInfo::availablePrinterNames();
  if (!queues.contains("PDF") || !queues.contains("PDF-Margins")) {
    GTEST_SKIP() << "the PDF queues are missing: run scripts/services start";
  }
  Open();
  w_->SetValue("A1", "WWWW");
  w_->SetUseProfile(false);
  w_->SetOffsets(0, 0);
  auto* box = w_->findChild<QComboBox*>("printer");
  auto* print = w_->findChild<QPushButton*>("print");
  ASSERT_TRUE(box && box->lineEdit() && print);
  const auto typeAndPrint = [&](const QString& name) {
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), name);
    return PrintedPdf([&] {
      QTest::mouseClick(print, Qt::LeftButton);
      return true;
    });
  };
  // A queue picked from the list, then other names typed over it, in other letter case.
  const struct {
    const char* picked;
    const char* typed;
    const char* queue;
  } cases[] = {{"PDF-Margins", "pdf", "PDF"}, {"PDF", "pdf-MARGINS", "PDF-Margins"}};
  for (const auto& c : cases) {
    box->setCurrentIndex(box->findText(c.picked));
    warnings_.clear();
    const QString pdf = typeAndPrint(c.typed);
    ASSERT_FALSE(pdf.isEmpty()) << c.typed << warnings_.join("\n").toStdString();
    EXPECT_EQ(QueueOf(pdf), c.queue) << c.typed;
    EXPECT_EQ(w_->statusBar()->currentMessage(), QString("Printed on ") + c.queue);
  }

  // A name that is no printer's: refused before anything reaches a queue.
  const std::map<int, QString> before = Jobs();
  box->setCurrentIndex(box->findText("PDF"));
  warnings_.clear();
  box->lineEdit()->selectAll();
  QTest::keyClicks(box->lineEdit(), "NoSuchPrinter");
  QTest::mouseClick(print, Qt::LeftButton);
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_TRUE(warnings_[0].contains("NoSuchPrinter")) << warnings_[0].toStdString();
  EXPECT_FALSE(w_->statusBar()->currentMessage().startsWith("Printed"));
  EXPECT_EQ(Jobs(), before) << "no job was sent";
}

// Printer, orientation and placement chosen in the print panel are kept in the template's
// bill profile when it prints, beside the profile's own entries; the template shows them
// again when it is opened, a template that keeps none shows portrait and left, and the bill
// profile dialog leaves them as they are.
TEST_F(DesignerWindowTest, PrintSettingsAreKeptPerTemplateInItsBillProfile) {
  const QStringList queues = QPrinterInfo::availablePrinterNames();
  if (!queues.contains("PDF") || !queues.contains("PDF-Margins")) {
    GTEST_SKIP() << "the PDF queues are missing: run scripts/services start";
  }
  const QString bill = QString::fromStdString(ts::BillProfilePath(path_.toStdString()));
  {
    QFile f(bill);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# the desk's cheque\nderive A1=figures:A1\n");
  }
  const QString other = dir_.filePath("other.tpl");
  SaveTemplateFile(Form("F2"), other.toStdString());
  Open();
  w_->SetValue("A1", "1");
  w_->SetUseProfile(false);
  w_->SetOffsets(0, 0);
  auto* printer = w_->findChild<QComboBox*>("printer");
  auto* orientation = w_->findChild<QComboBox*>("orientation");
  auto* placement = w_->findChild<QComboBox*>("placement");
  auto* print = w_->findChild<QPushButton*>("print");
  ASSERT_TRUE(printer && orientation && placement && print);
  // Typed in another letter case: kept by the name the system lists.
  printer->lineEdit()->selectAll();
  QTest::keyClicks(printer->lineEdit(), "pdf-margins");
  orientation->setCurrentIndex(orientation->findText("landscape"));
  placement->setCurrentIndex(placement->findText("centre"));
  const QString pdf = PrintedPdf([&] {
    QTest::mouseClick(print, Qt::LeftButton);
    return true;
  });
  ASSERT_FALSE(pdf.isEmpty()) << warnings_.join("\n").toStdString();
  EXPECT_EQ(QueueOf(pdf), "PDF-Margins");
  // Landscape A4 lies on the sheet turned a quarter counter-clockwise (landscape (x, y) is
  // sheet (y, 297 - x)); centred, the 200 x 100 mm form starts 55 mm down the landscape page,
  // so A1's value (10 mm below the form's top) starts about 65 mm from the sheet's left edge
  // (10 mm in portrait, 120 mm placed left).
  const double ink = InkLeft(pdf);
  EXPECT_GT(ink, 62) << "landscape, centred";
  EXPECT_LT(ink, 78) << "landscape, centred";
  const auto kept = ts::LoadBillProfile(bill.toStdString());
  ASSERT_TRUE(kept);
  EXPECT_EQ(ts::FormatBillProfile(*kept),
            "derive A1=figures:A1\nprinter PDF-Margins\norientation landscape\n"
            "placement center\n");

  // Another template keeps none: portrait and left, the printer as it was.
  ASSERT_TRUE(w_->Open(other, "")) << warnings_.join("\n").toStdString();
  EXPECT_EQ(orientation->currentText(), "portrait");
  EXPECT_EQ(placement->currentText(), "left");
  printer->setCurrentIndex(printer->findText("PDF"));
  ASSERT_TRUE(w_->Open(path_, ""));
  EXPECT_EQ(printer->currentText(), "PDF-Margins");
  EXPECT_EQ(orientation->currentText(), "landscape");
  EXPECT_EQ(placement->currentText(), "centre");

  // The bill profile dialog saves the derivations and keeps the print settings.
  designer::BillProfileDialog* dialog = w_->EditBillProfile();
  dialog->AddDerivation({"A2", ts::DeriveKind::Date, "today"});
  dialog->accept();
  const auto edited = ts::LoadBillProfile(bill.toStdString());
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->Derivations.size(), 2u);
  EXPECT_EQ(edited->Print, kept->Print);
  EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join("\n").toStdString();
}

// ---- the faults users met, and the flows of a new template ----

// Writes a picture file of `w` x `h` pixels at `dpi` (grey with a dark frame).
QString WritePicture(const QString& path, int w, int h, int dpi, const char* format) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(230, 230, 230));
  for (int x = 0; x < w; ++x) image.setPixel(x, 0, qRgb(0, 0, 0));
  image.setDotsPerMeterX(qRound(dpi / 0.0254));
  image.setDotsPerMeterY(qRound(dpi / 0.0254));
  EXPECT_TRUE(image.save(path, format));
  return path;
}

TEST_F(DesignerWindowTest, ApplyAfterTypingAValueKeepsTheValue) {
  Open();
  w_->Select("A1");
  QTableWidget* table = w_->findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  table->item(0, 2)->setText("Li Lei");  // typed into the values panel
  QApplication::processEvents();
  EXPECT_EQ(w_->AreaProperties()->fields().value->text(), "Li Lei")
      << "the inspector follows the value";
  w_->AreaProperties()->fields().apply->click();
  EXPECT_EQ(Area("A1").value, "Li Lei");
}

TEST_F(DesignerWindowTest, WithNothingSelectedTheInspectorIsDisabled) {
  Open();
  designer::AreaPropertiesFields& in = w_->AreaProperties()->fields();
  EXPECT_FALSE(in.apply->isEnabled());
  EXPECT_FALSE(in.left->isEnabled());
  EXPECT_FALSE(in.id->isEnabled());
  w_->Select("A2");
  EXPECT_TRUE(in.apply->isEnabled());
  EXPECT_TRUE(in.left->isEnabled());
  EXPECT_DOUBLE_EQ(in.left->value(), 50);
  w_->Select("nothing");
  EXPECT_FALSE(in.apply->isEnabled());
}

TEST_F(DesignerWindowTest, TheToolbarDoesNotShiftWhenTheUndoLabelChanges) {
  Open();
  w_->SetCanModify(true);
  QToolBar* bar = w_->findChild<QToolBar*>("tools");
  ASSERT_NE(bar, nullptr);
  QCheckBox* snap = nullptr;
  for (QCheckBox* box : bar->findChildren<QCheckBox*>()) {
    if (box->text().contains("0.5")) snap = box;
  }
  ASSERT_NE(snap, nullptr) << "Snap to 0.5 mm is a checkbox";
  QApplication::processEvents();
  const QPoint before = snap->mapTo(w_, QPoint());
  Drag(Px(15, 15), QPoint(20, 10));
  w_->SetValue("A2", "a long value that makes a long undo label");
  QApplication::processEvents();
  EXPECT_EQ(snap->mapTo(w_, QPoint()), before);
  snap->click();
  EXPECT_TRUE(w_->SnapToGrid());
}

TEST_F(DesignerWindowTest, ADamagedFileShowsAndListsWhatWasRead) {
  QFile f(path_);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  const qsizetype jpeg = bytes.indexOf(QByteArray("\xFF\xD8\xFF", 3));
  ASSERT_GT(jpeg, 0);
  bytes[jpeg] = 0;  // the picture block no longer holds a JPEG
  f.seek(0);
  f.write(bytes);
  f.close();
  EXPECT_FALSE(w_->Open(path_, ""));
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_TRUE(warnings_[0].contains("form.tpl")) << warnings_[0].toStdString();
  QTableWidget* table = w_->findChild<QTableWidget*>();
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(1, 0)->text(), "A2");
  EXPECT_TRUE(w_->FileName().isEmpty()) << "Save must not write over the damaged file";
}

TEST_F(DesignerWindowTest, AFailedOpenKeepsTheOpenTemplateAndItsValues) {
  Open();
  w_->SetValue("A1", "Li Lei");
  w_->SetCanModify(true);
  w_->Select("A1");
  Key(Qt::Key_Down, Qt::ShiftModifier);  // an edit not saved
  ASSERT_TRUE(w_->IsModified());
  QTableWidget* table = w_->findChild<QTableWidget*>();
  const auto unchanged = [&](const char* what) {
    EXPECT_EQ(w_->FileName(), path_) << what;
    EXPECT_EQ(w_->Value("A1"), "Li Lei") << what;
    EXPECT_EQ(table->rowCount(), 2) << what;
    EXPECT_NEAR(Peek("A1").top(), 11, 1e-9) << what;
    EXPECT_TRUE(w_->CanUndo()) << what;
    EXPECT_TRUE(w_->IsModified()) << what;
  };

  // Files that are not templates: named as such, with no question asked first.
  QFile csv(dir_.filePath("payments.csv"));
  ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
  csv.write("payee,amount\r\nZHANG,1.00\r\n");
  csv.close();
  const QString picture = WritePicture(dir_.filePath("scan.png"), 40, 20, 96, "PNG");
  for (const QString& file : {csv.fileName(), picture}) {
    warnings_.clear();
    EXPECT_FALSE(w_->Open(file, ""));
    ASSERT_EQ(warnings_.size(), 1);
    EXPECT_TRUE(warnings_[0].contains(file + " is not a template file."))
        << warnings_[0].toStdString();
    EXPECT_TRUE(asked_.isEmpty()) << asked_.join(", ").toStdString();
    unchanged("not a template");
  }

  // A damaged template: asked whether to show what was read; declined, nothing changes.
  const QString damaged = dir_.filePath("damaged.tpl");
  QFile::copy(path_, damaged);
  QFile f(damaged);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  bytes[bytes.indexOf(QByteArray("\xFF\xD8\xFF", 3))] = 0;
  f.seek(0);
  f.write(bytes);
  f.close();
  answer_ = QMessageBox::Discard;  // the unsaved edit may go
  QStringList shownFor;
  bool show = false;
  w_->prompts().showDamaged = [&](const QString& file, const QString&) {
    shownFor << file;
    return show;
  };
  warnings_.clear();
  EXPECT_FALSE(w_->Open(damaged, ""));
  EXPECT_EQ(shownFor, QStringList{damaged});
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_TRUE(warnings_[0].contains("damaged.tpl"));
  unchanged("damaged, kept");
  // Asked for, what was read replaces it and is not saved over the damaged file.
  show = true;
  EXPECT_FALSE(w_->Open(damaged, ""));
  EXPECT_TRUE(w_->FileName().isEmpty());
  EXPECT_EQ(w_->Value("A1"), "");
  EXPECT_EQ(table->rowCount(), 2);
}

TEST_F(DesignerWindowTest, IdentifiersWithCommasAndBarsAreRowsOfTheirOwn) {
  TTemplate t = Form("F3");
  t.Areas[0]->ID = "A,1";
  t.Areas[1]->ID = "B|2";
  SaveTemplateFile(t, path_.toStdString());
  Open();
  QTableWidget* table = w_->findChild<QTableWidget*>();
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 0)->text(), "A,1");
  EXPECT_EQ(table->item(1, 0)->text(), "B|2");
  table->item(1, 2)->setText("42");
  QApplication::processEvents();
  EXPECT_EQ(Area("B|2").value, "42");
  EXPECT_EQ(Area("A,1").value, "");
}

TEST_F(DesignerWindowTest, ANewTemplateIsMadeFromAScannedPicture) {
  // The dialog reads the size from the picture's resolution: 480 x 240 pixels at 200 dpi.
  designer::NewTemplateDialog dialog(w_);
  ASSERT_TRUE(dialog.SetPicture(WritePicture(dir_.filePath("cheque.png"), 480, 240, 200, "PNG")));
  EXPECT_NEAR(dialog.WidthMm(), 480 * 25.4 / 200, 0.1);
  EXPECT_NEAR(dialog.HeightMm(), 240 * 25.4 / 200, 0.1);
  EXPECT_EQ(dialog.Name(), "cheque");
  ASSERT_TRUE(dialog.Form());
  EXPECT_TRUE(dialog.Form()->jpeg.startsWith("\xFF\xD8")) << "PNG converted to JPEG";
  EXPECT_FALSE(dialog.SetPicture(path_)) << "a template file is no picture";
  EXPECT_FALSE(dialog.Message().isEmpty());
  // A picture that records no resolution (a PNG without its pHYs chunk): the size is asked
  // for, not made up from the decoder's 96 dpi (which would give 476.2 x 185.2 mm here).
  QFile png(WritePicture(dir_.filePath("bare.png"), 1800, 700, 96, "PNG"));
  ASSERT_TRUE(png.open(QIODevice::ReadWrite));
  QByteArray bytes = png.readAll();
  const qsizetype phys = bytes.indexOf("pHYs");
  ASSERT_GT(phys, 4);
  bytes.remove(phys - 4, 4 + 4 + 9 + 4);  // length, type, data, CRC
  png.resize(0);
  png.write(bytes);
  png.close();
  ASSERT_TRUE(dialog.SetPicture(png.fileName()));
  EXPECT_EQ(dialog.WidthMm(), 0);
  EXPECT_EQ(dialog.HeightMm(), 0);
  EXPECT_TRUE(dialog.Message().contains("does not record its resolution"))
      << dialog.Message().toStdString();
  dialog.SetSize(240, 80);
  EXPECT_TRUE(dialog.Form());

  ASSERT_TRUE(w_->NewFromPicture(dir_.filePath("cheque.png"), 200, 100, "Cheque"))
      << warnings_.join("\n").toStdString();
  QApplication::processEvents();
  EXPECT_TRUE(w_->IsModified());
  EXPECT_TRUE(w_->windowTitle().contains("Cheque"));

  // Draw an area with the mouse, then a second by a click.
  w_->SetDrawMode(true);
  Mouse(QEvent::MouseButtonPress, Px(10, 20), Qt::LeftButton);
  Mouse(QEvent::MouseMove, Px(40, 30), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, Px(60, 30), Qt::NoButton);
  EXPECT_FALSE(w_->DrawMode()) << "back to selecting";
  EXPECT_EQ(AreaList(), "A1|");
  const Geo a1 = Area("A1");
  EXPECT_NEAR(a1.left, 10, 2 * MmPerPx());
  EXPECT_NEAR(a1.width, 50, 2 * MmPerPx());
  EXPECT_NEAR(a1.height, 10, 2 * 100.0 / w_->Image()->height());
  EXPECT_EQ(w_->UndoLabel(), "Draw an area");
  w_->SetDrawMode(true);
  Mouse(QEvent::MouseButtonPress, Px(100, 50), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, Px(100, 50), Qt::NoButton);
  EXPECT_EQ(AreaList(), "A1|,A2|");

  const QString saved = dir_.filePath("new.tpl");
  ASSERT_TRUE(w_->Save(saved));
  EXPECT_FALSE(w_->IsModified());
  TTemplate back;
  LoadTemplateFile(back, saved.toStdString(), "");
  EXPECT_DOUBLE_EQ(back.Width, 200);
  EXPECT_EQ(back.ID, "Cheque");
  ASSERT_EQ(back.Areas.size(), 2u);
  EXPECT_EQ(back.Picture.HeaderSize(), (std::pair<int32_t, int32_t>{480, 240}));

  // A picture that cannot be read is refused with the reason.
  EXPECT_FALSE(w_->NewFromPicture(dir_.filePath("missing.png"), 200, 100, "X"));
  EXPECT_EQ(warnings_.size(), 1);
}

TEST_F(DesignerWindowTest, AreasAreDuplicatedDeletedAndTheStepsUndone) {
  Open();
  w_->Select("A1");
  EXPECT_EQ(w_->DuplicateSelected(), 1);
  EXPECT_EQ(AreaList(), "A1|Payee,A2|Amount,A3|Payee");
  const Geo copy = Area("A3");
  EXPECT_DOUBLE_EQ(copy.left, 15);
  EXPECT_DOUBLE_EQ(copy.top, 15);
  w_->Select("A2");
  Key(Qt::Key_Delete);
  EXPECT_EQ(AreaList(), "A1|Payee,A3|Payee");
  EXPECT_TRUE(w_->IsModified());
  w_->Undo();
  EXPECT_EQ(AreaList(), "A1|Payee,A2|Amount,A3|Payee");
  w_->Undo();
  EXPECT_EQ(AreaList(), "A1|Payee,A2|Amount");
  EXPECT_FALSE(w_->IsModified());
  w_->Redo();
  w_->Redo();
  EXPECT_EQ(AreaList(), "A1|Payee,A3|Payee");
}

TEST_F(DesignerWindowTest, TheSelectionIsAlignedSizedAndAllAreasMoved) {
  Open();
  w_->SetCanModify(true);
  w_->Select("A1");
  Mouse(QEvent::MouseButtonPress, Px(52, 15), Qt::LeftButton, Qt::ShiftModifier);
  Mouse(QEvent::MouseButtonRelease, Px(52, 15), Qt::NoButton, Qt::ShiftModifier);
  // Right edges: r = max(10 + 20, 50 + 5) = 55.
  w_->AlignSelected(dtRight);
  EXPECT_DOUBLE_EQ(Peek("A1").left(), 35);
  EXPECT_DOUBLE_EQ(Peek("A2").left(), 50);
  w_->SameWidth();  // the primary area (A2, clicked last) gives its width
  EXPECT_DOUBLE_EQ(Peek("A1").width(), 5);
  w_->MoveAll(2, -1);
  EXPECT_DOUBLE_EQ(Peek("A1").left(), 37);
  EXPECT_DOUBLE_EQ(Peek("A2").top(), 9);
  EXPECT_EQ(w_->UndoLabel(), "Move all areas");
  w_->Undo();
  w_->Undo();
  w_->Undo();
  EXPECT_DOUBLE_EQ(Area("A1").left, 10);
  EXPECT_DOUBLE_EQ(Area("A1").width, 20);
  EXPECT_FALSE(w_->IsModified());
}

TEST_F(DesignerWindowTest, NoFileIsWrittenWhileEditing) {
  Open();
  const QString watched = dir_.filePath("tmp");
  ASSERT_TRUE(QDir().mkpath(watched));
  const QByteArray tmpBefore = qgetenv("TMPDIR");
  qputenv("TMPDIR", watched.toUtf8());
  const QDateTime stamp = QFileInfo(path_).lastModified();
  w_->SetCanModify(true);
  Drag(Px(15, 15), QPoint(10, 5));
  Key(Qt::Key_Right);
  w_->SetValue("A2", "42");
  w_->Undo();
  w_->Undo();
  w_->Redo();
  qputenv("TMPDIR", tmpBefore);
  EXPECT_TRUE(QDir(watched).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  EXPECT_EQ(QFileInfo(path_).lastModified(), stamp);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"form.tpl"});
}

TEST_F(DesignerWindowTest, ZoomIsShownInPerCentFitsAndFollowsThePointer) {
  Open();
  w_->ZoomFit();
  EXPECT_EQ(w_->Document()->Zoom(), 100);
  w_->ZoomActualSize();
  EXPECT_NEAR(w_->ZoomPercent(), 100, 1);
  QLabel* label = w_->findChild<QLabel*>("zoom");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QString("%1 %").arg(w_->ZoomPercent()));

  // Ctrl+wheel zooms in at the pointer: the millimetre under it stays under it.
  w_->ZoomFit();
  QScrollArea* frame = w_->findChild<QScrollArea*>("ShowFrame1");
  ASSERT_NE(frame, nullptr);
  const QPoint inViewport = Px(150, 50) + w_->Image()->pos();
  int zoom = w_->Document()->Zoom();
  for (int step = 0; step < 4; ++step) {
    const QPoint at = inViewport - w_->Image()->pos();  // the pointer stays where it is
    QWheelEvent wheel(QPointF(at), QPointF(w_->Image()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w_->Image(), &wheel);
    EXPECT_EQ(w_->Document()->Zoom(), qRound(zoom * DesignerWindow::kZoomFactor));
    zoom = w_->Document()->Zoom();
  }
  // The image point under the pointer now (where the scroll range allows: the form's top
  // cannot come down from the viewport's top).
  const QPoint now = inViewport - w_->Image()->pos();
  EXPECT_NEAR(now.x() * 200.0 / w_->Image()->width(), 150, 0.5);
  const QScrollBar* down = frame->verticalScrollBar();
  if (down->value() > 0 && down->value() < down->maximum()) {
    EXPECT_NEAR(now.y() * 100.0 / w_->Image()->height(), 50, 0.5);
  }
}

TEST_F(DesignerWindowTest, APreviewWarnsWhenTheFormDoesNotFitThePage) {
  // A 240 mm cheque: wider than A4 in portrait (210 mm), not in landscape (297 mm).
  TTemplate t = Form("CHQ");
  t.Width = 240;
  SaveTemplateFile(t, path_.toStdString());
  Open();
  w_->SetValue("A1", "Li Lei");
  designer::PrintPanel* panel = w_->Printing();
  if (!QPrinterInfo::availablePrinterNames().contains("PDF")) {
    GTEST_SKIP() << "the PDF queue is missing: run scripts/services start";
  }
  panel->SetPrinter("PDF");  // A4, the whole sheet printable
  w_->SetUseProfile(false);
  w_->SetOffsets(0, 0);
  panel->SetLandscape(false);
  panel->ShowPreview();
  designer::PreviewDialog* preview = panel->Preview();
  EXPECT_FALSE(preview->Page().isNull());
  EXPECT_TRUE(preview->Warning().contains("240")) << preview->Warning().toStdString();
  EXPECT_GT(preview->Page().height(), preview->Page().width()) << "a portrait page";

  // Printing asks first; declined, nothing is printed.
  printAnyway_ = false;
  EXPECT_FALSE(w_->Print());
  ASSERT_EQ(offPage_.size(), 1);
  EXPECT_TRUE(offPage_[0].contains("240"));
  // The page as its user knows it: A4 is 210 mm wide (the queue's 595 points are 209.9).
  EXPECT_TRUE(offPage_[0].contains("(210 x 297 mm")) << offPage_[0].toStdString();

  panel->SetLandscape(true);
  panel->ShowPreview();
  EXPECT_TRUE(preview->Warning().isEmpty()) << preview->Warning().toStdString();
  EXPECT_GT(preview->Page().width(), preview->Page().height());
  EXPECT_TRUE(panel->OffPageWarning().isEmpty());
  // The proof shows the value's ink starting at the area's left edge, 10 mm from the paper's.
  const QImage page = preview->Page();
  int leftmost = page.width();
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < leftmost; ++x) {
      if (qGray(page.pixel(x, y)) < 100) leftmost = x;
    }
  }
  EXPECT_NEAR(leftmost * 297.0 / page.width(), 10, 1.5);
  // The preview prints what it shows, and closes once it has.
  const QString pdf = PrintedPdf([&] {
    QTest::mouseClick(preview->PrintButton(), Qt::LeftButton);
    return true;
  });
  EXPECT_FALSE(pdf.isEmpty()) << warnings_.join("\n").toStdString();
  EXPECT_FALSE(preview->isVisible());
}

TEST_F(DesignerWindowTest, ClosedPanelsComeBackFromTheViewMenu) {
  QMenu* panels = nullptr;
  for (QMenu* menu : w_->findChildren<QMenu*>()) {
    if (menu->title() == "&Panels") panels = menu;
  }
  ASSERT_NE(panels, nullptr);
  ASSERT_EQ(panels->actions().size(), 3);
  for (QDockWidget* dock : w_->findChildren<QDockWidget*>()) {
    dock->close();
    EXPECT_FALSE(dock->isVisible());
    QAction* show = nullptr;
    for (QAction* a : panels->actions()) {
      if (a->text() == dock->windowTitle()) show = a;
    }
    ASSERT_NE(show, nullptr) << dock->windowTitle().toStdString();
    show->trigger();
    EXPECT_TRUE(dock->isVisible()) << dock->windowTitle().toStdString();
  }
}

TEST_F(DesignerWindowTest, TheOffPageWarningFollowsTheLandscapePlacement) {
  // 200 x 150 mm on landscape A4 (297 x 210 mm), printed 20 mm higher: off the top where
  // the form stays at the top of the page, on it where it goes to the bottom (60 mm lower).
  TTemplate t = Form("LAND");
  t.Height = 150;
  SaveTemplateFile(t, path_.toStdString());
  Open();
  designer::PrintPanel* panel = w_->Printing();
  if (!QPrinterInfo::availablePrinterNames().contains("PDF")) {
    GTEST_SKIP() << "the PDF queue is missing: run scripts/services start";
  }
  panel->SetPrinter("PDF");  // A4, the whole sheet printable
  w_->SetUseProfile(false);
  w_->SetOffsets(0, 20);
  panel->SetLandscape(true);
  const struct {
    TxAlign placement;
    bool fits;
  } cases[] = {{alRight, false}, {alLeft, true}, {alCenter, true}};
  for (const auto& c : cases) {
    panel->SetPlacement(c.placement);
    EXPECT_EQ(panel->OffPageWarning().isEmpty(), c.fits) << int(c.placement);
    panel->ShowPreview();
    EXPECT_EQ(panel->Preview()->Warning().isEmpty(), c.fits) << int(c.placement);
  }
  // Printed 10 mm further right instead: on the page at the left end, off it at the right.
  w_->SetOffsets(-10, 0);
  panel->SetPlacement(alRight);
  EXPECT_TRUE(panel->OffPageWarning().isEmpty());
  panel->SetPlacement(alCenter);
  EXPECT_FALSE(panel->OffPageWarning().isEmpty());
  printAnyway_ = false;
  EXPECT_FALSE(w_->Print()) << "asked first, and declined";
  EXPECT_EQ(offPage_.size(), 1);
}

// ---- cheques: derived values ----

// The dark pixels of the first page of a PDF inside `mm` (millimetres from the paper's
// top-left corner), at 100 dpi.
int InkIn(const QString& pdf, const QRectF& mm) {
  QTemporaryDir dir;
  const QString base = dir.filePath("page");
  QProcess::execute("pdftoppm",
                    {"-gray", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdf, base});
  const QImage page(base + ".pgm");
  int ink = 0;
  const double px = 100 / 25.4;
  for (int y = qRound(mm.top() * px); y < qRound(mm.bottom() * px) && y < page.height(); ++y) {
    for (int x = qRound(mm.left() * px); x < qRound(mm.right() * px) && x < page.width(); ++x) {
      if (qGray(page.pixel(x, y)) < 128) ++ink;
    }
  }
  return ink;
}

// InkIn for a landscape print, `mm` measured on the landscape page (297 x 210 mm): the queue
// writes it on portrait paper turned a quarter, the landscape page's left edge at the
// paper's bottom.
int InkInLandscape(const QString& pdf, const QRectF& mm) {
  return InkIn(pdf, QRectF(mm.top(), 297 - mm.right(), mm.height(), mm.width()));
}

TEST_F(DesignerWindowTest, TheCalibrationPageLandsWhereTheBillDoes) {
  if (!QPrinterInfo::availablePrinterNames().contains("PDF")) {
    GTEST_SKIP() << "the PDF queue is missing: run scripts/services start";
  }
  // The 200 x 100 mm form on landscape A4 (297 x 210 mm) placed left: at the bottom of the
  // page, its top edge 110 mm below the paper's.
  Open();
  w_->SetValue("A1", "WWWW");
  w_->SetPrinter("PDF");
  w_->SetUseProfile(false);
  w_->SetOffsets(0, 0);
  w_->Printing()->SetLandscape(true);
  w_->Printing()->SetPlacement(alLeft);
  const QString bill = PrintedPdf([this] { return w_->Print(); });
  ASSERT_FALSE(bill.isEmpty()) << warnings_.join("\n").toStdString();
  designer::CalibrationDialog* c = w_->Calibration();
  c->Start();
  const QString page = PrintedPdf([c] { return c->Print(); });
  ASSERT_FALSE(page.isEmpty()) << warnings_.join("\n").toStdString();

  // The value in A1 (10 mm right, 10 mm down in the form), not at the top of the page.
  EXPECT_GT(InkInLandscape(bill, QRectF(10, 120, 20, 10)), 20);
  EXPECT_EQ(InkInLandscape(bill, QRectF(0, 0, 297, 100)), 0);
  // The rulers' lines 10 mm inside the form's edges: the horizontal line 120 mm down, the
  // vertical one 10 mm from the left running down from the form's top edge; nothing where
  // the page alone, without the form's placement, would have put them.
  EXPECT_GT(InkInLandscape(page, QRectF(150, 119.5, 40, 1)), 100) << "the horizontal line";
  EXPECT_GT(InkInLandscape(page, QRectF(9.5, 150, 1, 20)), 50) << "the vertical line";
  EXPECT_EQ(InkInLandscape(page, QRectF(0, 0, 297, 105)), 0) << "nothing above the form";
}

class DerivedValuesTest : public DesignerWindowTest {
 protected:
  // The sample cheque with a bill profile beside it.
  void OpenCheque(const char* profile, bool printPassword = false) {
    const QString cheque = dir_.filePath("cheque.tpl");
    TTemplate t = SampleChequeTemplate();
    for (auto& a : t.Areas) a->IsPrint = a->IsPrint || printPassword;
    SaveTemplateFile(t, cheque.toStdString());
    QFile bill(dir_.filePath("cheque.bill"));
    ASSERT_TRUE(bill.open(QIODevice::WriteOnly));
    bill.write(profile);
    bill.close();
    ASSERT_TRUE(w_->Open(cheque, "")) << warnings_.join("\n").toStdString();
    table_ = w_->Values();
  }
  int Row(const QString& id) {
    for (int row = 0; row < table_->rowCount(); ++row) {
      if (table_->item(row, designer::ValuesPanel::kId)->text() == id) return row;
    }
    ADD_FAILURE() << "no row " << id.toStdString();
    return 0;
  }
  QTableWidgetItem* Cell(const QString& id, int column) { return table_->item(Row(id), column); }
  // Types into the value cell of the area's row, as the user does.
  void Type(const QString& id, const QString& text) {
    Cell(id, designer::ValuesPanel::kValue)->setText(text);
    QApplication::processEvents();
  }

  QTableWidget* table_ = nullptr;
};

TEST_F(DerivedValuesTest, TypingTheAmountFillsTheCapitalsAndTheFigures) {
  OpenCheque(
      "derive amount=figures:amount\nderive amountwords=words:amount\n"
      "derive purpose=date:date\n");
  using designer::ValuesPanel;
  // Derived areas say so and cannot be typed into; an area that is its own source can.
  EXPECT_FALSE(Cell("amountwords", ValuesPanel::kValue)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(Cell("amountwords", ValuesPanel::kDerived)->text().contains("amount"));
  EXPECT_TRUE(Cell("amount", ValuesPanel::kValue)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(Cell("amount", ValuesPanel::kDerived)->text().isEmpty());
  EXPECT_TRUE(Cell("payee", ValuesPanel::kDerived)->text().isEmpty());
  EXPECT_TRUE(Cell("payee", ValuesPanel::kValue)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(w_->BillProblems().isEmpty()) << "nothing typed yet is nothing wrong";

  // The examples of the rules for filling in bills.
  const struct {
    const char* typed;
    const char* words;
    const char* figures;
  } cases[] = {
      {"1409.5", "人民币壹仟肆佰零玖元伍角", "￥140950"},
      {"¥6,007.14", "人民币陆仟零柒元壹角肆分", "￥600714"},
      {"16409.02", "人民币壹万陆仟肆佰零玖元零贰分", "￥1640902"},
      {"325.04", "人民币叁佰贰拾伍元零肆分", "￥32504"},
  };
  for (const auto& c : cases) {
    Type("amount", QString::fromUtf8(c.typed));
    EXPECT_EQ(w_->Value("amountwords"), QString::fromUtf8(c.words)) << c.typed;
    EXPECT_EQ(w_->Value("amount"), QString::fromUtf8(c.figures)) << c.typed;
    EXPECT_EQ(Cell("amount", ValuesPanel::kValue)->text(), QString::fromUtf8(c.typed))
        << "the typed text stays in its cell";
    EXPECT_EQ(Cell("amountwords", ValuesPanel::kValue)->text(), QString::fromUtf8(c.words));
  }
  Type("date", "2026-01-15");
  EXPECT_EQ(w_->Value("purpose"), QString::fromUtf8("贰零贰陆年零壹月壹拾伍日"));
  Type("date", "2026-10-20");
  EXPECT_EQ(w_->Value("purpose"), QString::fromUtf8("贰零贰陆年零壹拾月零贰拾日"));
  EXPECT_TRUE(w_->BillProblems().isEmpty()) << w_->BillProblems().join("\n").toStdString();

  // Undoing the date brings back the earlier date's capitals.
  w_->Undo();
  EXPECT_EQ(w_->Value("purpose"), QString::fromUtf8("贰零贰陆年零壹月壹拾伍日"));
}

TEST_F(DerivedValuesTest, AnAmountThatCannotBeWrittenShowsWhyAndKeepsTheText) {
  OpenCheque("derive amount=figures:amount\nderive amountwords=words:amount\n");
  using designer::ValuesPanel;
  Type("amount", "1409.5");
  ASSERT_EQ(w_->Value("amountwords"), QString::fromUtf8("人民币壹仟肆佰零玖元伍角"));
  const struct {
    const char* typed;
    const char* reason;  // a part of the reason
    int problems;        // of the two derivations
  } cases[] = {
      {"-5", "negative", 2},
      {"12.345", "12.345", 2},
      {"twelve", "twelve", 2},
      {"1000000000000", "1000000000000", 2},  // 10^12 yuan
      // ￥ and 12 digits of fen: one character more than the 12 cells of the split area.
      {"1000000000", "13 cells", 1},
  };
  for (const auto& c : cases) {
    Type("amount", c.typed);
    const QString problems = w_->BillProblems().join(" ");
    ASSERT_EQ(w_->BillProblems().size(), c.problems) << c.typed << ": " << problems.toStdString();
    EXPECT_TRUE(problems.contains(c.reason)) << c.typed << ": " << problems.toStdString();
    EXPECT_EQ(Cell("amount", ValuesPanel::kValue)->text(), c.typed) << "the typed text is kept";
    EXPECT_TRUE(Cell("amount", ValuesPanel::kValue)->toolTip().contains(c.reason)) << c.typed;
    EXPECT_TRUE(Cell("amount", ValuesPanel::kDerived)->text().contains(c.reason)) << c.typed;
    EXPECT_TRUE(w_->Value("amount").isEmpty()) << "nothing stale is left to print";
    if (c.problems == 2) {
      EXPECT_TRUE(Cell("amountwords", ValuesPanel::kDerived)->text().contains(c.reason)) << c.typed;
      EXPECT_TRUE(w_->Value("amountwords").isEmpty());
    }
  }
  // Nothing prints while a derived area cannot be filled in.
  warnings_.clear();
  EXPECT_FALSE(w_->Print());
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_TRUE(warnings_[0].contains("1000000000")) << warnings_[0].toStdString();

  Type("amount", "325.04");
  EXPECT_TRUE(w_->BillProblems().isEmpty());
  EXPECT_EQ(w_->Value("amountwords"), QString::fromUtf8("人民币叁佰贰拾伍元零肆分"));
  EXPECT_TRUE(
      Cell("amount", ValuesPanel::kValue)->toolTip().contains(QString::fromUtf8("￥32504")));
}

TEST_F(DerivedValuesTest, TodayIsTheLocalDateAndPrintingUsesTheDerivedValues) {
  OpenCheque(
      "derive amount=figures:amount\nderive amountwords=words:amount\n"
      "derive purpose=date:today\n");
  // The year digit by digit, from the clock.
  const QString digits = QString::fromUtf8("零壹贰叁肆伍陆柒捌玖");
  QString year;
  for (QChar c : QString::number(QDate::currentDate().year())) year += digits[c.digitValue()];
  EXPECT_TRUE(w_->Value("purpose").startsWith(year + QString::fromUtf8("年")))
      << w_->Value("purpose").toStdString();
  EXPECT_TRUE(w_->Value("purpose").endsWith(QString::fromUtf8("日")));
  EXPECT_FALSE(Cell("purpose", designer::ValuesPanel::kValue)->flags() & Qt::ItemIsEditable);

  if (!QPrinterInfo::availablePrinterNames().contains("PDF")) {
    GTEST_SKIP() << "the PDF queue is missing: run scripts/services start";
  }
  Type("amount", "1,409.50");
  w_->SetPrinter("PDF");
  w_->SetUseProfile(false);
  w_->SetOffsets(0, 0);
  // Portrait: the form at the paper's corner (its right 30 mm off the page, asked about and
  // printed anyway).
  w_->Printing()->SetLandscape(false);
  const QString pdf = PrintedPdf([this] { return w_->Print(); });
  ASSERT_FALSE(pdf.isEmpty()) << warnings_.join("\n").toStdString();
  // The queue's PDF keeps no text to read back: the derived capitals, never typed into
  // their own area, show as ink inside that area (30, 28, 110 x 14 mm on the paper), and
  // the area stays blank when the amount cannot be written.
  EXPECT_GT(InkIn(pdf, QRectF(30, 28, 110, 14)), 50);
  Type("amount", "");
  const QString blank = PrintedPdf([this] { return w_->Print(); });
  ASSERT_FALSE(blank.isEmpty()) << warnings_.join("\n").toStdString();
  EXPECT_EQ(InkIn(blank, QRectF(30, 28, 110, 14)), 0);
}

// The password zfmm-sim computes: the first 10 bytes of SHA-256 over the request block.
QString SimulatorPassword(std::string_view account, uint8_t service, std::string_view date,
                          std::string_view checkNo, std::string_view balance) {
  const auto block = ts::zfmm::BuildPasswordRequest(account, service, date, checkNo, balance);
  uint8_t digest[SHA256_DIGEST_LENGTH];
  SHA256(block.data(), block.size(), digest);
  return QString::fromStdString(ts::zfmm::HexEncode(std::span(digest, ts::zfmm::kPasswordBytes)));
}

TEST_F(DerivedValuesTest, ThePasswordComesFromTheDeviceAndABillWithoutOneDoesNotPrint) {
  if (!QPrinterInfo::availablePrinterNames().contains("PDF")) {
    GTEST_SKIP() << "the PDF queue is missing: run scripts/services start";
  }
  ts::testing::TempFolder simDir;
  setenv("KADENZ_COM5", (simDir.path() + "/unplugged").c_str(), 1);
  OpenCheque(
      "derive amount=figures:amount\n"
      "password password:account,purpose,date,bankname,amount\nport 5\n",
      true);
  w_->SetPrinter("PDF");
  w_->SetUseProfile(false);
  w_->SetOffsets(0, 0);
  w_->Printing()->SetLandscape(true);
  w_->Printing()->SetPlacement(alRight);
  EXPECT_FALSE(Cell("password", designer::ValuesPanel::kValue)->flags() & Qt::ItemIsEditable)
      << "the password is the device's, never typed";
  EXPECT_TRUE(w_->Printing()->DeviceState().contains("COM5")) << "the device's row is shown";
  Type("account", "1234567890");
  Type("purpose", "1");
  Type("date", "2026-01-15");
  Type("bankname", "00001234");
  Type("amount", "1500");

  // No device behind the port: the same reason the kadenz tool gives, and nothing prints.
  warnings_.clear();
  EXPECT_FALSE(w_->Print());
  ASSERT_EQ(warnings_.size(), 1);
  const QString reason =
      "COM5: there is no serial port " + QString::fromStdString(simDir.path()) + "/unplugged";
  EXPECT_TRUE(warnings_[0].contains(reason)) << warnings_[0].toStdString();
  EXPECT_TRUE(w_->Printing()->DeviceState().contains(reason))
      << w_->Printing()->DeviceState().toStdString();
  EXPECT_TRUE(w_->Value("password").isEmpty());

  // With the device: its state, then the password computed from the values as typed (the
  // amount in fen) and printed in its area.
  ts::testing::Simulator sim(simDir, {}, 5);
  ASSERT_TRUE(sim.Ready());
  EXPECT_TRUE(w_->CheckDevice().contains("ready")) << w_->CheckDevice().toStdString();
  warnings_.clear();
  const QString pdf = PrintedPdf([this] { return w_->Print(); });
  ASSERT_FALSE(pdf.isEmpty()) << warnings_.join("\n").toStdString();
  EXPECT_EQ(w_->Value("password"),
            SimulatorPassword("1234567890", '1', "20260115", "00001234", "150000"));
  EXPECT_GT(InkInLandscape(pdf, QRectF(150, 47, 80, 8)), 50) << "the password area";
  // A value typed afterwards drops the password computed for the old values.
  Type("amount", "1600");
  EXPECT_TRUE(w_->Value("password").isEmpty());

  // The set-up is edited in the bill-profile dialog and saved beside the template.
  designer::BillProfileDialog* dialog = w_->EditBillProfile();
  EXPECT_TRUE(dialog->HasPassword()->isChecked());
  EXPECT_EQ(dialog->PasswordSource(3)->text(), "bankname");
  EXPECT_EQ(dialog->Port()->value(), 5);
  dialog->CheckDevice();
  EXPECT_TRUE(dialog->DeviceState().contains("ready")) << dialog->DeviceState().toStdString();
  dialog->PasswordSource(3)->setText("payee");
  dialog->Port()->setValue(7);
  dialog->AddDerivation({"amountwords", ts::DeriveKind::Words, "amount"});
  dialog->accept();
  QFile saved(dir_.filePath("cheque.bill"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const ts::BillProfile expected{
      {{"amount", ts::DeriveKind::Figures, "amount"},
       {"amountwords", ts::DeriveKind::Words, "amount"}},
      ts::PasswordSetup{"password", "account", "purpose", "date", "payee", "amount"},
      7,
      // The bill printed above keeps its print settings.
      {"PDF", true, ts::FormPlacement::Right}};
  EXPECT_EQ(ts::ParseBillProfile(saved.readAll().toStdString()), expected);
  EXPECT_EQ(w_->BillProfile(), expected) << "taken up at once";
  EXPECT_EQ(w_->Value("amountwords"), QString::fromUtf8("人民币壹仟陆佰元整"));
}

TEST_F(DerivedValuesTest, TheEnginesMessagesAreShownInChineseOnceEach) {
  OpenCheque("derive amount=figures:amount\nderive amountwords=words:amount\n");
  ASSERT_EQ(designer::InstallTranslators(*qApp, QLocale("zh_CN")), "zh_CN");
  // Every engine message the designer lists has its Chinese text.
  for (const QString& source : designer::EngineSourceTexts()) {
    EXPECT_NE(QCoreApplication::translate("EngineMessages", source.toUtf8().constData()), source)
        << source.toStdString();
  }
  // The engine's own sentences (not copies of them) find their Chinese texts.
  const auto refusal = [](const std::function<void()>& act) {
    try {
      act();
    } catch (const std::exception& e) {
      return designer::EngineText(QString::fromUtf8(e.what()));
    }
    return QString();
  };
  const ts::BillLookup lookup = [](const std::string& name) -> std::optional<std::string> {
    if (name == "acct") return "12a4";
    if (name == "no") return "123456789";
    if (name == "d") return "2026-02-10";
    return "1";
  };
  const struct {
    const char* name;
    std::function<void()> act;
    const char* chinese;
  } engine[] = {
      {"date", [] { ts::ParseBillDate("2026.2.10"); },
       "“2026.2.10”不是日期：请写成 2026-02-10、2026-2-10、2026/2/10 或 2026年2月10日（或 "
       "today）。"},
      {"scientific notation", [] { ts::RefuseScientificNotation("1.10012E+11"); },
       "“1.10012E+11”是科学计数法的数字"},
      {"account", [&] { ts::PasswordArguments(ts::ParsePasswordSetup("pw:acct,x,d,x,x"), lookup); },
       "“acct”：账号“12a4”不全是数字，支付密码器无法接受。"},
      {"cheque number",
       [&] { ts::PasswordArguments(ts::ParsePasswordSetup("pw:x,x,d,no,x"), lookup); },
       "“no”：支票号码“123456789”超过 8 位数字，支付密码器无法接受。"},
      {"bill profile line", [] { ts::ParseBillProfile("port 1\nport 0\n"); },
       "第 2 行：端口是 1 到 255 之间的数字。"},
      {"settings file",
       [&] { ts::ReadSettingsFile(dir_.path().toStdString(), "the bill profile"); },
       "无法读取 票据配置 "},
  };
  for (const auto& c : engine) {
    const QString text = refusal(c.act);
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.chinese)))
        << c.name << ": " << text.toStdString();
  }
  // The file's description and the reason a settings file cannot be read are Chinese too.
  EXPECT_TRUE(refusal([&] {
                ts::ReadSettingsFile(dir_.path().toStdString(), "the bill profile");
              }).endsWith(QString::fromUtf8("：它是文件夹。")));
  using designer::ValuesPanel;
  Type("amount", "twelve");
  const QString said = Cell("amount", ValuesPanel::kDerived)->text();
  EXPECT_EQ(said, QString::fromUtf8("“amount”：“twelve”不是金额。"));
  EXPECT_TRUE(
      Cell("amount", ValuesPanel::kValue)->toolTip().contains(QString::fromUtf8("不是金额")));
  warnings_.clear();
  EXPECT_FALSE(w_->Print());
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_EQ(warnings_[0], QString::fromUtf8("未打印：") + said) << "said once, in Chinese";

  const QString csv = dir_.filePath("payments.csv");
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("payee,amount\r\n");
  f.close();
  warnings_.clear();
  EXPECT_FALSE(w_->Open(csv, ""));
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_EQ(warnings_[0], QString::fromUtf8("打开 %1 失败：%1 不是模板文件。").arg(csv));

  if (QPrinterInfo::availablePrinterNames().contains("PDF-Rejecting")) {
    Type("amount", "12");
    w_->SetPrinter("PDF-Rejecting");
    warnings_.clear();
    EXPECT_FALSE(w_->Print());
    ASSERT_EQ(warnings_.size(), 1);
    EXPECT_TRUE(warnings_[0].startsWith(
        QString::fromUtf8("打印失败：打印机“PDF-Rejecting”未接受打印任务：")))
        << warnings_[0].toStdString();
  }
  for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
}

TEST_F(DerivedValuesTest, ATypedAmountLongerThanItsCellsIsNotPrinted) {
  OpenCheque("");
  // The amount area has 12 cells: the first five of 17 digits would have none.
  Type("amount", "12345678901234567");
  warnings_.clear();
  EXPECT_FALSE(w_->Print());
  ASSERT_EQ(warnings_.size(), 1);
  EXPECT_TRUE(warnings_[0].contains("\"amount\"")) << warnings_[0].toStdString();
  EXPECT_TRUE(warnings_[0].contains("17 cells")) << warnings_[0].toStdString();
}

TEST_F(DesignerWindowTest, ABillProfileThatIsNoFileIsReportedAndTheTemplateStillOpens) {
  const QString cheque = dir_.filePath("cheque.tpl"), bill = dir_.filePath("cheque.bill");
  SaveTemplateFile(SampleChequeTemplate(), cheque.toStdString());
  const struct {
    const char* name;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"folder", [&] { QDir().mkpath(bill); }, "a folder"},
      {"endless device", [&] { QFile::link("/dev/zero", bill); }, "a character device"},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(bill.toLocal8Bit().constData(), 0644), 0); }, "a FIFO"},
      {"dangling link", [&] { QFile::link(dir_.filePath("unmounted/cheque.bill"), bill); },
       "does not exist"},
  };
  for (const auto& c : cases) {
    QDir(bill).removeRecursively();
    QFile::remove(bill);
    c.make();
    warnings_.clear();
    EXPECT_TRUE(w_->Open(cheque, "")) << c.name;
    ASSERT_EQ(warnings_.size(), 1) << c.name << ": " << warnings_.join("\n").toStdString();
    EXPECT_TRUE(warnings_[0].contains(bill)) << warnings_[0].toStdString();
    EXPECT_TRUE(warnings_[0].contains(c.reason)) << warnings_[0].toStdString();
  }
}

// Under zh_CN, File > Open shows Qt's file dialog with its type column in Chinese (a folder is
// 文件夹, which Qt's own translation lacks) and its size, type and date columns wide enough for
// their headings and entries.
TEST_F(DesignerWindowTest, TheOpenDialogSpeaksChineseAndShowsItsColumnsWhole) {
  ASSERT_EQ(designer::InstallTranslators(*qApp, QLocale("zh_CN")), "zh_CN");
  QDir(dir_.path()).mkdir("票据模板");
  QAction* open = nullptr;
  for (QAction* a : w_->findChildren<QAction*>()) {
    if (a->text() == "&Open...") open = a;
  }
  ASSERT_NE(open, nullptr);
  QString folderType, problems;
  bool seen = false;
  // A timer of this test's own, so that nothing it refers to outlives the test.
  QTimer inspect;
  inspect.setSingleShot(true);
  QObject::connect(&inspect, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    seen = true;
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setDirectory(dir_.path());
    auto* view = dialog->findChild<QTreeView*>("treeView");
    for (QElapsedTimer t; view && (t.isValid() ? t.elapsed() < 10000 : (t.start(), true));
         QTest::qWait(50)) {
      const QModelIndex root = view->rootIndex();
      if (view->model()->rowCount(root) < 2) continue;
      QTest::qWait(200);  // the sizes settle once the rows are in
      for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex name = view->model()->index(row, 0, root);
        if (name.data().toString() == QString::fromUtf8("票据模板"))
          folderType = view->model()->index(row, 2, root).data().toString();
      }
      QHeaderView* header = view->header();
      for (int column = 1; column < header->count(); ++column) {
        int needed = header->fontMetrics().horizontalAdvance(
            view->model()->headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
          needed = std::max(needed, view->fontMetrics().horizontalAdvance(
                                        view->model()->index(row, column, root).data().toString()));
        }
        if (header->sectionSize(column) < needed)
          problems += QString("column %1: %2 < %3 px; ")
                          .arg(column)
                          .arg(header->sectionSize(column))
                          .arg(needed);
      }
      break;
    }
    dialog->reject();
  });
  inspect.start(0);
  open->trigger();
  for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  ASSERT_TRUE(seen) << "no file dialog came up";
  EXPECT_EQ(folderType, QString::fromUtf8("文件夹"));
  EXPECT_TRUE(problems.isEmpty()) << problems.toStdString();
}

// The area panel shows the Chinese name of a face the template names in English (宋体 for
// SimSun), and Apply keeps the template's own name when the face was left as shown.
TEST_F(DesignerWindowTest, TheInspectorShowsTheFacesChineseName) {
  ASSERT_EQ(designer::InstallTranslators(*qApp, QLocale("zh_CN")), "zh_CN");
  Open();
  w_->Select("A1");
  auto* face = w_->AreaProperties()->findChild<QLineEdit*>("font");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->text(), QString::fromUtf8("宋体"));
  w_->ApplyAreaProperties();
  TxArea r{};
  w_->Control()->get_SelectedArea(&r);
  EXPECT_EQ(QString::fromStdU16String(std::u16string(BstrView(r.FontName))), "SimSun");
  for (BSTR b : {r.ID, r.Desc, r.Value, r.FontName}) SysFreeString(b);
  for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
}

TEST_F(DesignerWindowTest, TheWindowSpeaksChineseUnderAChineseLocale) {
  struct Case {
    const char* locale;
    const char* variant;
    const char* fileMenu;
    const char* helpMenu;
  };
  for (const Case& c :
       {Case{"zh_CN", "zh_CN", "文件", "帮助"}, Case{"zh_TW", "zh_TW", "檔案", "說明"}}) {
    EXPECT_EQ(designer::InstallTranslators(*qApp, QLocale(c.locale)), c.variant);
    ComPtr<IPrintedFormX> ctl;
    ASSERT_EQ(CreateInstanceByName(kProgId, IID_IPrintedFormX, ctl.OutVoid()), S_OK);
    ComPtr<IWidgetWindow> widget;
    QWidget* form = nullptr;
    ASSERT_EQ(ctl.As(IID_IWidgetWindow, &widget), S_OK);
    ASSERT_EQ(widget->GetWidget(&form), S_OK);
    {
      DesignerWindow chinese(ctl, form);
      QStringList menus;
      for (QAction* a : chinese.menuBar()->actions()) menus << a->text();
      EXPECT_TRUE(menus.join(" ").contains(QString::fromUtf8(c.fileMenu)))
          << menus.join(" ").toStdString();
      EXPECT_NE(chinese.windowTitle(), "Pagina designer");
      for (QAction* a : chinese.menuBar()->actions()) {
        EXPECT_FALSE(a->text().contains("&Edit")) << "untranslated: " << a->text().toStdString();
      }
      EXPECT_TRUE(menus.join(" ").contains(QString::fromUtf8(c.helpMenu)))
          << menus.join(" ").toStdString();
      // Qt's own texts follow: a dialog button.
      EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    }
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }
  EXPECT_EQ(designer::InstallTranslators(*qApp, QLocale("de_DE")), "");
}

}  // namespace
}  // namespace pagina

int main(int argc, char** argv) {
  // Settings, calibration profiles and the COM registry go to folders of this run.
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  pagina::testing::TempRegistry registry;
  ts::com::ServerLibrary server;
  std::string error;
  if (!server.Open(PAGINA_PATH, &error) || server.RegisterServer() != ts::com::S_OK) {
    std::fprintf(stderr, "cannot register %s: %s\n", PAGINA_PATH, error.c_str());
    return 1;
  }
  // The payment-password control, created from the registry as the designer creates it.
  ts::com::ServerLibrary kadenz;
  if (!kadenz.Open(KADENZ_PATH, &error) || kadenz.RegisterServer() != ts::com::S_OK) {
    std::fprintf(stderr, "cannot register %s: %s\n", KADENZ_PATH, error.c_str());
    return 1;
  }
  return RUN_ALL_TESTS();
}
