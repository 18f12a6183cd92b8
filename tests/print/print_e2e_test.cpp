// Prints filled templates and calibration pages for real and reads the paper back: every
// value must lie inside its area's rectangle on the sheet (0.5 mm), offsets and landscape
// placement must move the print as the user expects, and CUPS queues with and without
// physical margins must put the ink at the same place on the paper.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "platform/gdi/gui.h"
#include "render/layout.h"
#include "render/print_job.h"
#include "render/printer_setup.h"
#include "template/sample_template.h"
#include "cups_pdf_spool.h"

namespace pagina {
namespace {

constexpr double kTolerance = 0.5;  // millimetres
constexpr double kPointMm = 25.4 / 72;

struct Box {
  double x0, y0, x1, y1;  // millimetres from the paper's top-left corner
};

struct Word {
  QString text;
  Box box;
};

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string Quote(const QString& path) { return "'" + path.toStdString() + "'"; }

// The words of the first page with their boxes, read by pdftotext -bbox.
std::vector<Word> Words(const QString& pdf) {
  const QString xml = QString::fromStdString(Shell("pdftotext -bbox " + Quote(pdf) + " -"));
  static const QRegularExpression re(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  for (auto it = re.globalMatch(xml); it.hasNext();) {
    auto m = it.next();
    words.push_back({m.captured(5),
                     {m.captured(1).toDouble() * kPointMm, m.captured(2).toDouble() * kPointMm,
                      m.captured(3).toDouble() * kPointMm, m.captured(4).toDouble() * kPointMm}});
  }
  return words;
}

// The first page rendered in gray at `dpi`.
QImage Raster(const QString& pdf, int dpi) {
  QTemporaryDir dir;
  const QString base = dir.filePath("page");
  Shell("pdftoppm -r " + std::to_string(dpi) + " -gray -singlefile -png " + Quote(pdf) + " " +
        Quote(base));
  return QImage(base + ".png").convertToFormat(QImage::Format_Grayscale8);
}

// Millimetre boxes of the ink (pixels darker than mid-gray) inside `region`, or nothing.
std::optional<Box> InkIn(const QImage& img, int dpi, const Box& region) {
  const double px = 25.4 / dpi;
  std::optional<Box> ink;
  const int x0 = std::max(0, int(region.x0 / px)),
            x1 = std::min(img.width(), int(region.x1 / px) + 1);
  const int y0 = std::max(0, int(region.y0 / px)),
            y1 = std::min(img.height(), int(region.y1 / px) + 1);
  for (int y = y0; y < y1; ++y) {
    const uchar* line = img.constScanLine(y);
    for (int x = x0; x < x1; ++x) {
      if (line[x] >= 128) continue;
      const Box b{x * px, y * px, (x + 1) * px, (y + 1) * px};
      if (!ink) ink = b;
      ink->x0 = std::min(ink->x0, b.x0);
      ink->y0 = std::min(ink->y0, b.y0);
      ink->x1 = std::max(ink->x1, b.x1);
      ink->y1 = std::max(ink->y1, b.y1);
    }
  }
  return ink;
}

bool Inside(const Box& inner, const Box& outer, double tol = kTolerance) {
  return inner.x0 >= outer.x0 - tol && inner.y0 >= outer.y0 - tol && inner.x1 <= outer.x1 + tol &&
         inner.y1 <= outer.y1 + tol;
}

TArea& Add(TTemplate& t, const char* id, TxAreaType type, double l, double top, double w, double h,
           const char* value) {
  auto a = std::make_unique<TArea>();
  a->ID = id;
  a->AreaType = type;
  a->Left = l;
  a->Top = top;
  a->Width = w;
  a->Height = h;
  a->Value = ts::Utf8ToAnsi(value);
  a->FontName = ts::Utf8ToAnsi("宋体");
  a->MaxFontSize = 3;
  a->IsPrint = true;
  t.Areas.push_back(std::move(a));
  return *t.Areas.back();
}

// A 200 x 90 mm form with one area of each kind, a centred one and one that is not printed.
TTemplate Form() {
  TTemplate t;
  t.ID = "e2e";
  t.Width = 200;
  t.Height = 90;
  t.FontName = ts::Utf8ToAnsi("宋体");
  Add(t, "payee", atText, 20, 10, 100, 8, "ACME-贸易-Ltd");
  Add(t, "amount", atSplitText, 120, 25, 60, 10, "12345.67").SplitCount = 10;
  Add(t, "memo", atMultiLineText, 20, 40, 70, 22, "Memo 一二三四五 with several words to wrap");
  Add(t, "centre", atText, 110, 60, 80, 10, "CENTRE").Align = alCenter;
  Add(t, "hidden", atText, 20, 75, 50, 8, "SECRET").IsPrint = false;
  return t;
}

Box AreaBox(const TArea& a, double dx = 0, double dy = 0) {
  return {a.Left + dx, a.Top + dy, a.Left + a.Width + dx, a.Top + a.Height + dy};
}

// Lays out every area for the current printer (as a load and SetValue would).
void LayOut(TTemplate& t, const AnsiString& printer) {
  PrepareLayoutBitmap(&t, printer);
  for (auto& a : t.Areas) LayoutArea(&t, *a);
}

class PrintE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ts::gdi::EnsureGuiApplication(); }
  void TearDown() override { ts::print::Printers().Reset(ts::print::SystemPrinters()); }

  // Prints `t` on the virtual printer into a new file and returns its path.
  QString PrintToPdf(TTemplate& t, bool landscape = false, TxAlign align = alLeft, double h = 0,
                     double v = 0, int dpi = 600) {
    const QString path = dir_.filePath(QString("print-%1.pdf").arg(++count_));
    ts::print::Printers().Use(ts::print::MakePdfPrinter(path.toStdString(), dpi));
    LayOut(t, "");
    PrintTemplate(&t, "", landscape, align, h, v);
    return path;
  }

  // Words grouped by the area whose rectangle (shifted by dx, dy) holds them; words held
  // by no area are listed under "".
  std::map<std::string, QString> TextByArea(const TTemplate& t, const std::vector<Word>& words,
                                            double dx, double dy) {
    std::map<std::string, QString> out;
    for (const Word& w : words) {
      std::string owner;
      for (const auto& a : t.Areas)
        if (Inside(w.box, AreaBox(*a, dx, dy))) owner = a->ID;
      out[owner] += w.text;
    }
    return out;
  }

  QTemporaryDir dir_;
  int count_ = 0;
};

TEST_F(PrintE2E, EveryPrintedValueLiesInsideItsAreaOnThePaper) {
  TTemplate t = Form();
  const auto text = TextByArea(t, Words(PrintToPdf(t)), 0, 0);
  EXPECT_EQ(text.count(""), 0u) << text.at("").toStdString();
  EXPECT_EQ(text.at("payee"), QStringLiteral("ACME-贸易-Ltd"));
  EXPECT_EQ(text.at("amount"), QStringLiteral("12345.67"));
  EXPECT_EQ(text.at("memo"), QStringLiteral("Memo一二三四五withseveralwordstowrap"));
  EXPECT_EQ(text.at("centre"), QStringLiteral("CENTRE"));
  EXPECT_EQ(text.count("hidden"), 0u);  // not printed
}

TEST_F(PrintE2E, SplitCellsAndCentringLandWhereTheRenderersPutThem) {
  TTemplate t = Form();
  const std::vector<Word> words = Words(PrintToPdf(t));
  // "12345.67" right-justified into 10 cells of 6 mm from x = 120: cells 2..9, centred.
  std::vector<const Word*> cells;
  for (const Word& w : words)
    if (Inside(w.box, AreaBox(*t.Areas[1]))) cells.push_back(&w);
  QString joined;
  for (const Word* w : cells) joined += w->text;
  ASSERT_EQ(joined, QStringLiteral("12345.67"));
  // The cells are far enough apart that each character is a word of its own.
  ASSERT_EQ(cells.size(), 8u);
  for (size_t i = 0; i < cells.size(); ++i) {
    const double centre = (cells[i]->box.x0 + cells[i]->box.x1) / 2;
    EXPECT_NEAR(centre, 120 + 6 * (i + 2) + 3, kTolerance) << i;
  }
  const auto centred = std::find_if(
      words.begin(), words.end(), [](const Word& w) { return w.text == QStringLiteral("CENTRE"); });
  ASSERT_NE(centred, words.end());
  EXPECT_NEAR((centred->box.x0 + centred->box.x1) / 2, 150, kTolerance);
}

TEST_F(PrintE2E, OffsetsMoveThePrintLeftAndUpByTheirMillimetres) {
  TTemplate t = Form();
  const std::vector<Word> base = Words(PrintToPdf(t));
  struct Case {
    double h, v;
  } cases[] = {{5, -3}, {-4.5, 7.25}};
  for (const Case& k : cases) {
    const std::vector<Word> moved = Words(PrintToPdf(t, false, alLeft, k.h, k.v));
    ASSERT_EQ(moved.size(), base.size());
    for (size_t i = 0; i < base.size(); ++i) {
      EXPECT_NEAR(moved[i].box.x0, base[i].box.x0 - k.h, 0.1) << i;
      EXPECT_NEAR(moved[i].box.y0, base[i].box.y0 - k.v, 0.1) << i;
    }
  }
}

TEST_F(PrintE2E, LandscapePlacementPutsTheFormWhereTheAlignmentSays) {
  TTemplate t = Form();
  // A4 landscape: 297 x 210 mm; the form is 200 x 90 mm.
  struct Case {
    TxAlign align;
    double dx, dy;
  } cases[] = {{alLeft, 0, 120}, {alRight, 0, 0}, {alCenter, 97, 60}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.align);
    const auto text = TextByArea(t, Words(PrintToPdf(t, true, k.align)), k.dx, k.dy);
    EXPECT_EQ(text.count(""), 0u);
    EXPECT_EQ(text.at("payee"), QStringLiteral("ACME-贸易-Ltd"));
    EXPECT_EQ(text.at("amount"), QStringLiteral("12345.67"));
  }
  // Portrait ignores the placement.
  const auto text = TextByArea(t, Words(PrintToPdf(t, false, alCenter)), 0, 0);
  EXPECT_EQ(text.count(""), 0u);
}

TEST_F(PrintE2E, LineBreaksFollowTheLayoutPrinterAndFontsScaleToTheJobPrinter) {
  TTemplate t = Form();
  ts::print::Printers().Use(ts::print::MakePdfPrinter("", 300));
  LayOut(t, "");  // laid out at 300 dpi ...
  const std::vector<AnsiString> lines = t.Areas[2]->Lines;
  const QString path = dir_.filePath("rescaled.pdf");
  ts::print::Printers().Use(ts::print::MakePdfPrinter(path.toStdString(), 600));
  PrintTemplate(&t, "", false, alLeft, 0, 0);  // ... printed at 600 dpi without a new layout
  EXPECT_EQ(t.Areas[2]->Lines, lines);
  const auto text = TextByArea(t, Words(path), 0, 0);
  EXPECT_EQ(text.count(""), 0u);
  EXPECT_EQ(text.at("memo"), QStringLiteral("Memo一二三四五withseveralwordstowrap"));
}

TEST_F(PrintE2E, BackgroundIsPrintedOnlyWhenTheTemplateAsksForIt) {
  TTemplate t = Form();
  std::vector<uint8_t> rgb(300 * 135 * 3, 40);  // a dark picture
  t.Picture.SetJpeg(EncodeJpeg(rgb, 300, 135, 80));
  const QString without = PrintToPdf(t);
  t.IsPrintBack = true;
  const QString with = PrintToPdf(t);
  const QImage a = Raster(without, 50), b = Raster(with, 50);
  const Box form{0, 0, 200, 90}, below{0, 95, 200, 200};
  // Without the background only the text is dark; with it the whole form is, and no more.
  const auto inkA = InkIn(a, 50, {1, 1, 199, 9});
  EXPECT_FALSE(inkA.has_value());
  const auto inkB = InkIn(b, 50, form);
  ASSERT_TRUE(inkB.has_value());
  EXPECT_TRUE(Inside({0.5, 0.5, 199.5, 89.5}, *inkB, 1.0));
  EXPECT_FALSE(InkIn(b, 50, below).has_value());
}

TEST_F(PrintE2E, CalibrationPageShowsBothRulersAndTheirCaptions) {
  for (bool landscape : {false, true}) {
    const QString path = dir_.filePath(QString("calibration-%1.pdf").arg(landscape));
    ts::print::Printers().Use(ts::print::MakePdfPrinter(path.toStdString(), 600));
    PrintCalibrationPage("", landscape, 0, 0);
    QString all;
    std::map<QString, Box> first;
    for (const Word& w : Words(path)) {
      all += w.text;
      first.emplace(w.text, w.box);
    }
    EXPECT_TRUE(all.contains(QStringLiteral("请量出此竖线与纸边缘的距离（毫米）")));
    EXPECT_TRUE(all.contains(QStringLiteral("并填入左偏移")));
    EXPECT_TRUE(all.contains(QStringLiteral("请量出此横线与纸边缘的距离（毫米）")));
    EXPECT_TRUE(all.contains(QStringLiteral("并填入上偏移")));
    EXPECT_TRUE(all.contains(landscape ? QStringLiteral("纵向纠偏中......")
                                       : QStringLiteral("横向纠偏中......")));
    const QImage page = Raster(path, 300);
    // The vertical line at 10 mm runs from the top edge to 80 mm; the horizontal one at
    // 10 mm runs from the left edge to 200 mm.
    const auto vertical = InkIn(page, 300, {9, 30, 11, 79});
    ASSERT_TRUE(vertical.has_value());
    EXPECT_NEAR(vertical->x0, 10, 0.2);  // the ticks go right from the line
    const auto horizontal = InkIn(page, 300, {120, 9, 199, 11});
    ASSERT_TRUE(horizontal.has_value());
    EXPECT_NEAR(horizontal->y0, 10, 0.2);  // the ticks go down from the line
    // The 0 tick of the vertical ruler (at the paper's top edge) is a 5 mm tick labelled 0.
    const auto zeroTick = InkIn(page, 300, {10.5, 0, 20, 0.5});
    ASSERT_TRUE(zeroTick.has_value());
    EXPECT_NEAR(zeroTick->x1, 15, 0.2);
    ASSERT_TRUE(first.count(QStringLiteral("0")));
    EXPECT_NEAR(first[QStringLiteral("0")].x0, 11, 0.5);
  }
}

TEST_F(PrintE2E, TextFittedAtThePrinterResolutionNeverOverflowsOnPaper) {
  // Boxes narrow enough that the width decides the font: the printed words must end inside
  // the box (a twentieth of a millimetre for the PDF's rounding), in every face.
  const char* faces[] = {"宋体", "Arial", "Times New Roman", "黑体", "Courier New"};
  for (int dpi : {300, 600}) {
    TTemplate t;
    t.Width = 200;
    t.Height = 120;
    double top = 5;
    for (const char* face : faces) {
      TArea& a = Add(t, face, atText, 20, top, 31.7, 9, "WWW-贸易-Ltd-1234");
      a.FontName = ts::Utf8ToAnsi(face);
      top += 20;
    }
    const QString pdf = PrintToPdf(t, false, alLeft, 0, 0, dpi);
    for (const auto& a : t.Areas) {
      ASSERT_EQ(a->Lines.size(), 1u);
      EXPECT_EQ(a->Lines[0], a->Value) << a->ID;  // it fit, at some size
    }
    int seen = 0;
    for (const Word& w : Words(pdf)) {
      ++seen;
      EXPECT_LE(w.box.x1, 20 + 31.7 + 0.05) << dpi << " " << w.text.toStdString();
      EXPECT_GE(w.box.x0, 20 - 0.05);
    }
    EXPECT_GE(seen, 5);
  }
}

// --- through CUPS ---

using print_testing::CupsOutputDir;
using print_testing::ThroughCups;

bool QueueExists(const char* name) {
  for (const auto& e : ts::print::SystemPrinters().List())
    if (e.Name == name) return true;
  return false;
}

TEST_F(PrintE2E, CupsQueuesPutEveryValueInsideItsAreaWhateverTheirMargins) {
  ASSERT_TRUE(QueueExists("PDF") && QueueExists("PDF-Margins"))
      << "the cups-pdf queues are missing: run scripts/services start";
  TTemplate t = Form();
  std::map<std::string, std::map<std::string, Box>> inkByQueue;
  for (const char* queue : {"PDF", "PDF-Margins"}) {
    SCOPED_TRACE(queue);
    const QString pdf = ThroughCups([&] {
      LayOut(t, queue);
      PrintTemplate(&t, queue, false, alLeft, 0, 0);
    });
    ASSERT_FALSE(pdf.isEmpty()) << "cups-pdf wrote nothing into " << CupsOutputDir().toStdString();
    const QImage page = Raster(pdf, 200);
    // All ink of the page lies inside printed areas...
    const auto all = InkIn(page, 200, {0, 0, 210, 297});
    ASSERT_TRUE(all.has_value());
    EXPECT_TRUE(Inside(*all, {20, 10, 190, 70}));
    // ... each printed area has ink inside it, the hidden one none.
    for (const auto& a : t.Areas) {
      const auto ink = InkIn(page, 200, AreaBox(*a));
      EXPECT_EQ(ink.has_value(), a->IsPrint) << a->ID;
      if (ink) inkByQueue[queue][a->ID] = *ink;
    }
  }
  // The margins of the second queue are compensated: the ink is at the same place.
  for (const auto& [id, b] : inkByQueue["PDF"]) {
    const Box& m = inkByQueue["PDF-Margins"][id];
    EXPECT_NEAR(m.x0, b.x0, 0.3) << id;
    EXPECT_NEAR(m.y0, b.y0, 0.3) << id;
  }
}

TEST_F(PrintE2E, CupsOffsetsAndCalibrationPageLandOnThePaper) {
  ASSERT_TRUE(QueueExists("PDF-Margins"));
  TTemplate t = Form();
  const QString pdf = ThroughCups([&] {
    LayOut(t, "PDF-Margins");
    PrintTemplate(&t, "pdf-margins", false, alLeft, 3, -4);  // any letter case selects it
  });
  ASSERT_FALSE(pdf.isEmpty());
  const QImage page = Raster(pdf, 200);
  for (const auto& a : t.Areas) {
    if (!a->IsPrint) continue;
    EXPECT_TRUE(InkIn(page, 200, AreaBox(*a, -3, 4)).has_value()) << a->ID;
  }
  const auto all = InkIn(page, 200, {0, 0, 210, 297});
  ASSERT_TRUE(all.has_value());
  EXPECT_TRUE(Inside(*all, {17, 14, 187, 74}));

  const QString calibration = ThroughCups([] { PrintCalibrationPage("PDF-Margins", false, 0, 0); });
  ASSERT_FALSE(calibration.isEmpty());
  const QImage cal = Raster(calibration, 300);
  const auto vertical = InkIn(cal, 300, {9, 30, 11, 79});
  ASSERT_TRUE(vertical.has_value());
  EXPECT_NEAR(vertical->x0, 10, 0.3);
  const auto horizontal = InkIn(cal, 300, {120, 9, 199, 11});
  ASSERT_TRUE(horizontal.has_value());
  EXPECT_NEAR(horizontal->y0, 10, 0.3);
}

TEST_F(PrintE2E, CupsLandscapeTurnsTheCentredFormOntoThePortraitSheet) {
  ASSERT_TRUE(QueueExists("PDF") && QueueExists("PDF-Margins"));
  // The same place on the sheet whatever the queue's margins.
  for (const char* queue : {"PDF", "PDF-Margins"}) {
    SCOPED_TRACE(queue);
    TTemplate t = Form();
    const QString pdf = ThroughCups([&] {
      LayOut(t, queue);
      PrintTemplate(&t, queue, true, alCenter, 0, 0);
    });
    ASSERT_FALSE(pdf.isEmpty());
    const QImage page = Raster(pdf, 100);
    ASSERT_LT(page.width(), page.height());  // the sheet stays portrait; the print turns
    // On the landscape page the form is centred vertically at the right end: shifted by
    // (297 - 200, (210 - 90) / 2). The landscape page lies on the sheet turned a quarter
    // counter-clockwise: landscape (x, y) is sheet (y, 297 - x).
    const double dx = 97, dy = 60;
    for (const auto& a : t.Areas) {
      const Box l = AreaBox(*a, dx, dy);
      const Box onSheet{l.y0, 297 - l.x1, l.y1, 297 - l.x0};
      const auto ink = InkIn(page, 100, onSheet);
      EXPECT_EQ(ink.has_value(), a->IsPrint) << a->ID;
    }
    const auto all = InkIn(page, 100, {0, 0, 210, 297});
    ASSERT_TRUE(all.has_value());
    EXPECT_TRUE(Inside(*all, {70, 297 - 97 - 190, 130, 297 - 97 - 20}));
  }
}

// A dark, detailed picture of 320 x 144 pixels as a JPEG stream, gray (one component) or
// colour (three).
std::vector<uint8_t> DarkPicture(bool gray) {
  QImage image(320, 144, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb((x * 7) % 80, (y * 5) % 80, (x + y) % 80));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(85);
  EXPECT_TRUE(writer.write(image));
  return {bytes.begin(), bytes.end()};
}

// The images of a PDF as `pdfimages -list` lists them: width, height, colour (each row).
std::vector<QStringList> ImagesOf(const QString& pdf) {
  std::vector<QStringList> out;
  const QString list = QString::fromStdString(Shell("pdfimages -list " + Quote(pdf)));
  for (const QString& line : list.split('\n', Qt::SkipEmptyParts).mid(2))
    out.push_back(line.simplified().split(' ').mid(3, 3));
  return out;
}

TEST_F(PrintE2E, BackgroundReachesTheSpoolAsItsOwnJpegStream) {
  ASSERT_TRUE(QueueExists("PDF")) << "the cups-pdf queues are missing: run scripts/services start";
  for (bool gray : {true, false}) {
    SCOPED_TRACE(gray ? "gray" : "colour");
    TTemplate t = Form();
    t.IsPrintBack = true;
    t.Picture.SetJpeg(DarkPicture(gray));
    const QString pdf = PrintToPdf(t);
    QTemporaryDir out;
    Shell("pdfimages -j " + Quote(pdf) + " " + Quote(out.filePath("img")));
    QFile extracted(out.filePath("img-000.jpg"));
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    const auto& jpeg = t.Picture.JpegBytes();
    EXPECT_EQ(extracted.readAll(),
              QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size())));
    const QStringList expected{"320", "144", gray ? "gray" : "rgb"};
    EXPECT_EQ(ImagesOf(pdf), std::vector<QStringList>{expected});
    // The file around it is intact: its text still reads and its picture still renders.
    const auto text = TextByArea(t, Words(pdf), 0, 0);
    EXPECT_EQ(text.at("payee"), QStringLiteral("ACME-贸易-Ltd"));
    EXPECT_TRUE(InkIn(Raster(pdf, 50), 50, {1, 80, 199, 89}).has_value());
    // A CUPS queue prints it too, over the whole form, in its own colours.
    const QString paper = ThroughCups([&] {
      LayOut(t, "PDF");
      PrintTemplate(&t, "PDF", false, alLeft, 0, 0);
    });
    ASSERT_FALSE(paper.isEmpty()) << "cups-pdf wrote nothing into "
                                  << CupsOutputDir().toStdString();
    const auto ink = InkIn(Raster(paper, 50), 50, {0, 0, 210, 297});
    ASSERT_TRUE(ink.has_value());
    EXPECT_TRUE(Inside({0.5, 0.5, 199.5, 89.5}, *ink, 1.0));
    const auto images = ImagesOf(paper);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0][2], expected[2]);
  }
}

TEST_F(PrintE2E, QueueThatRefusesTheJobIsReportedToTheCaller) {
  ASSERT_TRUE(QueueExists("PDF-Rejecting"));
  TTemplate t = Form();
  LayOut(t, "PDF-Rejecting");
  try {
    PrintTemplate(&t, "PDF-Rejecting", false, alLeft, 0, 0);
    FAIL() << "a refused job was reported as printed";
  } catch (const ts::print::PrintError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("did not accept the print job")) << e.what();
  }
}

}  // namespace
}  // namespace pagina
