// The layout and printing commands of the pagina tool, run as a user runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <iostream>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>

#include "cups_pdf_spool.h"

namespace {

struct Result {
  int status = -1;
  QString out;
  QString err;
};

QString Bin(const char* tool) {
  return QString::fromUtf8(std::getenv("TS_BINARY_DIR")) + "/bin/" + tool;
}

// Fontconfig keeps parts of its configuration for the life of a process; under
// LeakSanitizer the tools are told to ignore those (and only those) allocations.
QString FontconfigSuppressions() {
  static QTemporaryDir dir;
  const QString path = dir.filePath("lsan.supp");
  QFile f(path);
  if (!f.exists() && f.open(QIODevice::WriteOnly)) f.write("leak:libfontconfig.so\n");
  return path;
}

// Runs a tool; `input` goes to its standard input, and `configHome` (when given) becomes its
// XDG_CONFIG_HOME, where the printer profiles live.
Result RunTool(const char* tool, const QStringList& args, const QByteArray& input = {},
               const QString& configHome = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString lsan = env.value("LSAN_OPTIONS");
  env.insert("LSAN_OPTIONS", (lsan.isEmpty() ? "" : lsan + ":") +
                                 "print_suppressions=0:suppressions=" + FontconfigSuppressions());
  if (!configHome.isEmpty()) env.insert("XDG_CONFIG_HOME", configHome);
  p.setProcessEnvironment(env);
  p.start(Bin(tool), args);
  p.waitForStarted();
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

class PaginaCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    tpl_ = dir_.filePath("cheque.tpl");
    ASSERT_EQ(RunTool("pagina-sample", {"-o", tpl_}).status, 0);
  }
  // pagina with this test's own configuration folder (no profiles until a test saves one).
  Result Pagina(const QStringList& args, const QByteArray& input = {}) {
    return RunTool("pagina", args, input, dir_.filePath("config"));
  }
  QString ProfileFile() const { return dir_.filePath("config/pagina/printers.json"); }
  QString Write(const char* name, const QByteArray& bytes) {
    QFile f(dir_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  QTemporaryDir dir_;
  QString tpl_;
};

QString Output(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (from 1) of a PDF.
QString PageText(const QString& pdf, int page) {
  return Output("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

int PageCount(const QString& pdf) {
  const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(Output("pdfinfo", {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The top-left corner (points) of the first word pdftotext finds on the first page.
QPointF FirstWord(const QString& pdf) {
  const auto m = QRegularExpression(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)")re")
                     .match(Output("pdftotext", {"-bbox", "-l", "1", pdf, "-"}));
  return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble())
                      : QPointF(-1, -1);
}

QJsonObject AreaById(const QJsonDocument& doc, const QString& id) {
  for (const auto& v : doc.object()["areas"].toArray())
    if (v.toObject()["id"].toString() == id) return v.toObject();
  return {};
}

TEST_F(PaginaCommands, LayoutPrintsFontHeightsLinesAndOverflow) {
  const QString longName = QString("北京某某贸易有限公司").repeated(12);
  const Result r = RunTool("pagina", {"layout", tpl_, "--dpi", "600", "--set", "payee=" + longName,
                                      "--set", "bankname=中国工商银行", "--set", "amount=123.45"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8());
  ASSERT_TRUE(doc.isObject());
  EXPECT_EQ(doc.object()["areas"].toArray().size(), 8);
  const QJsonObject bank = AreaById(doc, "bankname");
  EXPECT_EQ(bank["lines"].toArray(), QJsonArray{"中国工商银行"});
  EXPECT_LT(bank["fontheight"].toInt(), 0);
  EXPECT_FALSE(bank["overflow"].toBool());
  const QJsonObject payee = AreaById(doc, "payee");
  EXPECT_TRUE(payee["overflow"].toBool());
  ASSERT_EQ(payee["lines"].toArray().size(), 1);
  EXPECT_TRUE(longName.startsWith(payee["lines"].toArray()[0].toString()));
  EXPECT_LT(payee["lines"].toArray()[0].toString().size(), longName.size());
  // The floor: 2 mm at 600 dpi.
  EXPECT_EQ(payee["fontheight"].toInt(), -47);
  EXPECT_TRUE(AreaById(doc, "amount")["lines"].toArray().isEmpty());  // split cells
}

TEST_F(PaginaCommands, WrongCommandLinesAndUnknownNamesAreRefusedInOneSentence) {
  struct Case {
    QStringList args;
    int status;
  } cases[] = {
      {{"layout", "TPL", "--dpi", "600", "--printer", "PDF"}, 2},
      {{"layout", "TPL"}, 2},
      {{"layout", "TPL", "--dpi", "0"}, 2},
      {{"layout", "TPL", "--printer", "No Such Printer"}, 1},
      {{"layout", "TPL", "--dpi", "600", "--set", "nosuch=1"}, 2},
      {{"layout", "TPL", "--dpi", "600", "--set", "novalue"}, 2},
      {{"print", "TPL", "--pdf", "OUT", "--align", "middle"}, 2},
      {{"print", "TPL", "--pdf", "OUT", "--offset-h", "abc"}, 2},
      {{"print", "TPL"}, 2},
      {{"calibrate", "--printer", "No Such Printer"}, 1},
      {{"render", "TPL", "--png", "OUT", "--size", "0x10"}, 2},
      {{"layout", "MISSING", "--dpi", "600"}, 1},
      {{"print", "TPL", "--pdf", "OUT", "--set", "nosuch=1"}, 2},
      {{"print", "TPL", "--pdf", "OUT", "--scale-x", "3"}, 2},
      {{"print", "TPL", "--pdf", "OUT", "--csv"}, 2},
      {{"proof", "TPL", "--png", "OUT", "--scale-y", "0"}, 2},
      {{"calibrate", "--printer", "PDF", "--save", "--left", "12"}, 2},
      {{"calibrate", "--pdf", "OUT", "--landscape", "--align", "left"}, 2},  // no template
      {{"print", "TPL", "--pdf", "OUT", "--pdf", "OUT"}, 2},
      {{"layout", "TPL", "--dpi", "600", "--dpi", "300"}, 2},
  };
  for (Case& k : cases) {
    k.args.replaceInStrings("TPL", tpl_);
    k.args.replaceInStrings("OUT", dir_.filePath("out"));
    k.args.replaceInStrings("MISSING", dir_.filePath("missing.tpl"));
    const Result r = RunTool("pagina", k.args);
    EXPECT_EQ(r.status, k.status) << k.args.join(' ').toStdString() << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("pagina ")) << r.err.toStdString();
    // One sentence; a wrong command line is followed by the command's usage.
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    if (k.status == 2) {
      ASSERT_EQ(lines.size(), 2) << r.err.toStdString();
      EXPECT_TRUE(lines[1].startsWith("Usage: pagina " + k.args[0] + " ")) << r.err.toStdString();
    } else {
      EXPECT_EQ(lines.size(), 1) << r.err.toStdString();
    }
  }
  EXPECT_FALSE(QFile::exists(dir_.filePath("out")));
}

TEST_F(PaginaCommands, DamagedTemplateStopsWithStatus3) {
  const QString keyed = dir_.filePath("keyed.tpl");
  ASSERT_EQ(RunTool("pagina", {"unpack", tpl_, "--xml", dir_.filePath("t.xml"), "--picture",
                               dir_.filePath("t.jpg")})
                .status,
            0);
  ASSERT_EQ(RunTool("pagina", {"pack", "--xml", dir_.filePath("t.xml"), "--picture",
                               dir_.filePath("t.jpg"), "-o", keyed, "--key", "secret-key"})
                .status,
            0);
  EXPECT_EQ(RunTool("pagina", {"layout", keyed, "--dpi", "300"}).status, 3);
  EXPECT_EQ(RunTool("pagina", {"layout", keyed, "--dpi", "300", "--key", "secret-key"}).status, 0);
}

TEST_F(PaginaCommands, AFileThatIsNotATemplateIsNamedAsSuch) {
  // What a cashier may pick by mistake: a CSV saved by a spreadsheet, a picture, a tiny file.
  const QString files[] = {
      Write("payments.csv", "payee,amount\r\nZHANG,1.00\r\n"),
      Write("scan.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(64, 'x')),
      Write("short.tpl", "abc")};
  for (const QString& file : files) {
    for (const QStringList& args :
         {QStringList{"print", file, "--pdf", dir_.filePath("out.pdf")}, QStringList{"dump", file},
          QStringList{"unpack", file}, QStringList{"resave", file, dir_.filePath("out.tpl")}}) {
      const Result r = Pagina(args);
      EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
      EXPECT_EQ(r.err.trimmed(), "pagina " + args[0] + ": " + file + " is not a template file.")
          << r.err.toStdString();
    }
  }
  // A template file cut short: its header is right, so the file is named with what is wrong.
  QFile whole(tpl_);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QString cut = Write("cut.tpl", whole.readAll().left(whole.size() / 2));
  for (const char* command : {"unpack", "dump"}) {
    const Result r = Pagina({command, cut});
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.err.trimmed(), QString("pagina ") + command + ": " + cut +
                                   ": The template file is shorter than the length of its "
                                   "picture block says.")
        << r.err.toStdString();
  }
}

TEST_F(PaginaCommands, PrintCalibrateAndRenderWriteTheirFiles) {
  const QString pdf = dir_.filePath("cheque.pdf");
  Result r = RunTool("pagina", {"print", tpl_, "--set", "payee=ZHANG-SAN", "--pdf", pdf, "--dpi",
                                "300", "--landscape", "--align", "right", "--offset-h", "1.5"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(r.out.trimmed(), pdf);
  QProcess text;
  text.start("pdftotext", {pdf, "-"});
  text.waitForFinished();
  EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("ZHANG-SAN"));

  const QString cal = dir_.filePath("calibration.pdf");
  ASSERT_EQ(RunTool("pagina", {"calibrate", "--pdf", cal}).status, 0);
  text.start("pdftotext", {cal, "-"});
  text.waitForFinished();
  EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("并填入左偏移"));

  const QString png = dir_.filePath("view.png");
  ASSERT_EQ(
      RunTool("pagina", {"render", tpl_, "--set", "amount=88", "--png", png, "--size", "480x160"})
          .status,
      0);
  const QImage img(png);
  EXPECT_EQ(img.size(), QSize(480, 160));
  const QString png96 = dir_.filePath("view96.png");
  ASSERT_EQ(RunTool("pagina", {"render", tpl_, "--png", png96}).status, 0);
  EXPECT_EQ(QImage(png96).size(), QSize(907, 302));  // 240 x 80 mm at 96 pixels per inch
}

// The top-left corner, in millimetres from the paper's corner, of the first word on page 1
// that is `word`; (-1, -1) when there is none.
QPointF WordAtMm(const QString& pdf, const QString& word) {
  const auto m = QRegularExpression(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>)re" +
                                    QRegularExpression::escape(word) + "</word>")
                     .match(Output("pdftotext", {"-bbox", "-l", "1", pdf, "-"}));
  return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) * 25.4 / 72
                      : QPointF(-1, -1);
}

TEST_F(PaginaCommands, TheCalibrationPageIsPlacedAsTheBillsOfItsTemplate) {
  // The sample cheque (240 x 80 mm) on landscape A4 (297 x 210 mm): the form's corner that
  // each placement gives.
  const struct {
    const char* align;
    QPointF corner;
  } cases[] = {{"left", {0, 130}}, {"center", {57, 65}}, {"right", {0, 0}}};
  std::optional<QPointF> payeeFromCaption;
  for (const auto& c : cases) {
    const QString bill = dir_.filePath(QString("bill-%1.pdf").arg(c.align));
    const QString cal = dir_.filePath(QString("cal-%1.pdf").arg(c.align));
    Result r = Pagina(
        {"print", tpl_, "--set", "payee=PLACED", "--pdf", bill, "--landscape", "--align", c.align});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    r = Pagina({"calibrate", tpl_, "--pdf", cal, "--landscape", "--align", c.align});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The caption "并填入上偏移" is written 76 mm right of the form's left edge and 20 mm
    // below its top edge (and a dot further).
    const QPointF caption = WordAtMm(cal, "并填入上偏移");
    EXPECT_NEAR(caption.x(), c.corner.x() + 76, 1) << c.align;
    EXPECT_NEAR(caption.y(), c.corner.y() + 20, 1.5) << c.align;
    // The bill moves with it: its payee keeps its place relative to the caption.
    const QPointF payee = WordAtMm(bill, "PLACED");
    ASSERT_GE(payee.x(), 0) << c.align;
    if (!payeeFromCaption) payeeFromCaption = payee - caption;
    EXPECT_NEAR((payee - caption).x(), payeeFromCaption->x(), 0.2) << c.align;
    EXPECT_NEAR((payee - caption).y(), payeeFromCaption->y(), 0.2) << c.align;
  }
}

// The printer, orientation and placement a template keeps in its bill profile are those of
// print and calibrate when the command line gives none; an option given wins.
TEST_F(PaginaCommands, PrintSettingsKeptInTheBillProfileApplyUnlessTheCommandLineGivesThem) {
  Result r = Pagina({"print", tpl_, "--set", "payee=KEPT"});
  EXPECT_EQ(r.status, 2) << "no printer given or kept";
  EXPECT_TRUE(r.err.contains("bill profile")) << r.err.toStdString();
  r = Pagina(
      {"bill-profile", tpl_, "--printer", "PDF-Margins", "--landscape", "--align", "center"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.endsWith("printer PDF-Margins\norientation landscape\nplacement center\n"))
      << r.out.toStdString();
  // What the profile keeps, and the same given on the command line, print alike: the words
  // of the first page at the same places (pdftotext's boxes, to a point).
  const auto printed = [&](const QStringList& options) {
    const QString pdf = print_testing::ThroughCups([&] {
      r = Pagina(
          QStringList{"print", tpl_, "--set", "payee=KEPT", "--offset-h", "0", "--offset-v", "0"} +
          options);
    });
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    QStringList boxes;
    const QString xml = Output("pdftotext", {"-bbox", "-l", "1", pdf, "-"});
    static const QRegularExpression word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)")re");
    for (auto it = word.globalMatch(xml); it.hasNext();) {
      const auto m = it.next();
      boxes << QString::number(qRound(m.captured(1).toDouble())) + "," +
                   QString::number(qRound(m.captured(2).toDouble()));
    }
    boxes.sort();
    return boxes.join(' ');
  };
  const QString kept = printed({});
  ASSERT_FALSE(kept.isEmpty()) << "cups-pdf wrote nothing; run scripts/services start";
  EXPECT_EQ(kept, printed({"--printer", "PDF-Margins", "--landscape", "--align", "center"}));
  // An option given wins over the profile's, which still gives the others.
  const QString portrait = printed({"--portrait"});
  EXPECT_EQ(portrait, printed({"--printer", "PDF-Margins", "--portrait", "--align", "center"}));
  EXPECT_NE(portrait, kept);
  const QString left = printed({"--align", "left"});
  EXPECT_EQ(left, printed({"--printer", "PDF-Margins", "--landscape", "--align", "left"}));
  EXPECT_NE(left, kept);
  EXPECT_EQ(Pagina({"print", tpl_, "--landscape", "--portrait", "--printer", "PDF"}).status, 2);
  // calibrate with the template prints on the kept printer.
  const QString calibration = print_testing::ThroughCups([&] { r = Pagina({"calibrate", tpl_}); });
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_FALSE(calibration.isEmpty());
  // A kept printer that is not installed is named with the profile; nothing prints.
  ASSERT_EQ(Pagina({"bill-profile", tpl_, "--printer", "Gone-Printer"}).status, 0);
  r = Pagina({"print", tpl_, "--set", "payee=KEPT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("cheque.bill keeps printer \"Gone-Printer\"")) << r.err.toStdString();
}

TEST_F(PaginaCommands, PrintersListsTheQueuesWithResolutionOffsetsAndSavedCalibration) {
  Result r = Pagina({"printers"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // The plain queue's PPD makes the whole sheet printable: no physical offsets.
  EXPECT_TRUE(r.out.contains(QRegularExpression(
      R"(^PDF \(default\): \d+x\d+ dpi, physical offsets 0,0 px.*\n  calibration: none saved$)",
      QRegularExpression::MultilineOption)))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(
      QRegularExpression(R"(^PDF-Margins: \d+x\d+ dpi, physical offsets [1-9]\d*,[1-9]\d* px)",
                         QRegularExpression::MultilineOption)))
      << r.out.toStdString();
  ASSERT_EQ(Pagina({"calibrate", "--printer", "PDF-Margins", "--save", "--left", "15", "--top", "8",
                    "--ruler-h", "250"})
                .status,
            0);
  r = Pagina({"printers"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // The printer stretches 200 mm to 250 and moves the print 2.5 mm right (the 10 mm line
  // lands at 15 mm) and 2 mm up: the form is drawn at 0.8 across, 2 mm left (2.5 on paper)
  // and 2 mm down.
  EXPECT_TRUE(r.out.contains(QRegularExpression(
      R"(^PDF-Margins: .*\n  calibration: offset-h 2.00 mm, offset-v -2.00 mm, scale-x 0.80000, scale-y 1.00000$)",
      QRegularExpression::MultilineOption)))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QRegularExpression(
      R"(^PDF \(default\): .*\n  calibration: none saved$)", QRegularExpression::MultilineOption)))
      << r.out.toStdString();
}

// --- batches, fit report, glyph coverage ---

TEST_F(PaginaCommands, BatchPrintsEveryRowAsOnePageOfOneJob) {
  struct Case {
    const char* name;
    QByteArray csv;
    QStringList payees;
  } cases[] = {
      {"UTF-8",
       "payee,amount,purpose\r\n北京某某公司,1.00,\"货款, "
       "运费\"\r\nROW-TWO,2.00,\nROW-THREE,3.00,x\r\n",
       {"北京某某公司", "ROW-TWO", "ROW-THREE"}},
      // 上海 and 广州 in GB18030, no byte-order mark.
      {"GB18030", "purpose,payee\n-,\xC9\xCF\xBA\xA3\n-,\xB9\xE3\xD6\xDD\n", {"上海", "广州"}},
      {"one row", "payee\nONLY\n", {"ONLY"}},
      // A blank line in a one-column file is a bill with no payee: the bills after it keep
      // their pages.
      {"blank line", "payee\nROW-A\n\nROW-C\n\n", {"ROW-A", "", "ROW-C"}},
  };
  for (const Case& c : cases) {
    const QString pdf = dir_.filePath(QString(c.name) + ".pdf");
    const Result r = Pagina({"print", tpl_, "--csv", Write("bills.csv", c.csv), "--set",
                             "bankname=中国银行", "--pdf", pdf, "--dpi", "200"});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err.toStdString();
    ASSERT_EQ(PageCount(pdf), c.payees.size()) << c.name;
    const QString done = c.payees.size() == 1
                             ? "1 bill printed as one job."
                             : QString("%1 bills printed as one job.").arg(c.payees.size());
    EXPECT_TRUE(r.err.contains("pagina print: " + done)) << r.err.toStdString();
    for (int i = 0; i < c.payees.size(); ++i) {
      const QString text = PageText(pdf, i + 1);
      EXPECT_TRUE(text.contains(c.payees[i]))
          << c.name << " page " << i + 1 << ": " << text.toStdString();
      EXPECT_TRUE(text.contains("中国银行"))
          << c.name << " page " << i + 1;  // --set applies to each row
    }
  }
  EXPECT_TRUE(PageText(dir_.filePath("UTF-8.pdf"), 1).contains("货款, 运费"));
}

TEST_F(PaginaCommands, BatchStoresTheBackgroundPictureOnceForAllPages) {
  const QString xml = dir_.filePath("t.xml"), jpg = dir_.filePath("t.jpg"),
                tpl = dir_.filePath("back.tpl");
  ASSERT_EQ(Pagina({"unpack", tpl_, "--xml", xml, "--picture", jpg}).status, 0);
  QFile x(xml);
  ASSERT_TRUE(x.open(QIODevice::ReadOnly));
  const QByteArray text = x.readAll().replace("isprintback=\"false\"", "isprintback=\"true\"");
  x.close();
  ASSERT_TRUE(text.contains("isprintback=\"true\""));
  Write("t.xml", text);
  ASSERT_EQ(Pagina({"pack", "--xml", xml, "--picture", jpg, "-o", tpl}).status, 0);
  const QString pdf = dir_.filePath("back.pdf");
  ASSERT_EQ(
      Pagina({"print", tpl, "--csv", Write("b.csv", "payee\nA\nB\nC\nD\n"), "--pdf", pdf}).status,
      0);
  // pdfimages -list: one line per drawn image; the object number is the 11th column.
  QSet<QString> objects;
  int images = 0;
  for (const QString& line : Output("pdfimages", {"-list", pdf}).split('\n').mid(2)) {
    const QStringList cols = line.simplified().split(' ');
    if (cols.size() < 12) continue;
    ++images;
    objects.insert(cols[10]);
  }
  EXPECT_EQ(images, 4);
  EXPECT_EQ(objects.size(), 1);
  EXPECT_LT(QFileInfo(pdf).size(), QFileInfo(jpg).size() * 3 / 2);
}

TEST_F(PaginaCommands, BadBatchFilesStopBeforeAnythingPrints) {
  struct Case {
    QByteArray csv;
    const char* message;
  } cases[] = {
      {"payee,payer\nA,B\n", "row 1, column 2: the template has no area \"payer\""},
      {"payee,purpose\n北京,x\n上海,\xFF\n", "row 3, column 2 is not valid UTF-8"},
      {"payee\n\xB1\xB1\n\xB1\x20\n", "row 3, column 1 is not valid GB18030"},
      {"payee,amount\nA,1\nB\n", "Row 3 has 1 fields but the header has 2"},
      {"payee\n", "no bill rows"},
      {"payee,amount\nA,1\n\"B\"x,2\n", "row 3, column 1 has text after its closing quote"},
      {"payee,amount\rA,1\rB,2\r",
       "lines end in a carriage return alone (CR); save it with LF or CRLF"},
  };
  const QString pdf = dir_.filePath("never.pdf");
  for (const Case& c : cases) {
    const Result r = Pagina({"print", tpl_, "--csv", Write("bad.csv", c.csv), "--pdf", pdf});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  }
  EXPECT_EQ(Pagina({"print", tpl_, "--csv", dir_.filePath("missing.csv"), "--pdf", pdf}).status, 1);
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PaginaCommands, OverflowingAreasAreNamedAndStrictRefusesToPrint) {
  const QString longName = QString("北京某某贸易有限公司").repeated(12);
  const QString pdf = dir_.filePath("warned.pdf");
  Result r = Pagina(
      {"print", tpl_, "--set", "payee=" + longName, "--set", "bankname=中国银行", "--pdf", pdf});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(
      r.err.startsWith("pagina print: warning: area \"payee\": \"" + longName + "\" does not fit"))
      << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("bankname"));
  EXPECT_TRUE(QFile::exists(pdf));

  const QString strict = dir_.filePath("strict.pdf");
  r = Pagina({"print", tpl_, "--set", "payee=" + longName, "--pdf", strict, "--strict"});
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(r.err.contains("area \"payee\"")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("nothing was printed")) << r.err.toStdString();
  // In a batch, the row is named; one overflowing bill stops them all.
  r = Pagina({"print", tpl_, "--csv", Write("b.csv", ("payee\nA\nB\n" + longName + "\n").toUtf8()),
              "--pdf", strict, "--strict"});
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(r.err.contains("row 4, area \"payee\"")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(strict));
}

TEST_F(PaginaCommands, CharactersThatWouldNotPrintAreReportedInsteadOfPrinted) {
  const QString pdf = dir_.filePath("never.pdf");
  Result r = Pagina(
      {"print", tpl_, "--set", "payee=付\uE000款", "--set", "purpose=\u20A9 5", "--pdf", pdf});
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(
      r.err.contains("area \"payee\": \"付\uE000款\" has U+E000, which no installed font can draw"))
      << r.err.toStdString();
  EXPECT_TRUE(
      r.err.contains("area \"purpose\": \"\u20A9 5\" has U+20A9, which code page 936 cannot hold"))
      << r.err.toStdString();
  r = Pagina({"print", tpl_, "--csv", Write("b.csv", "purpose,payee\nok,A\nok,\xEE\x80\x80\n"),
              "--pdf", pdf});
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(r.err.contains("row 3, area \"payee\"")) << r.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
  // A value that is not printed is not checked.
  EXPECT_EQ(Pagina({"print", tpl_, "--set", "password=\uE000", "--pdf", pdf}).status, 0);
}

TEST_F(PaginaCommands, ControlCharactersInValuesAreRefusedNotDroppedFromThePrint) {
  // Each would print as nothing (a NUL cut "1234<NUL>56" to "1234") while the print succeeded.
  struct Case {
    const char* name;
    QByteArray csv;
    QString message;
  } cases[] = {
      {"NUL in an amount",
       QByteArray("amount\n1234\x00"
                  "56\n",
                  16),
       "row 2, area \"amount\": \"1234<U+0000>56\" has U+0000, a control character"},
      {"line break in a quoted field", "payee,amount\nA,1\n\"B\nC\",2\n",
       "row 3, area \"payee\": \"B<U+000A>C\" has U+000A, a control character"},
      {"tab and escape", "payee\nA\tB\x1B\n",
       "row 2, area \"payee\": \"A<U+0009>B<U+001B>\" has U+0009 and U+001B, control characters"},
  };
  for (const Case& c : cases) {
    const QString pdf = dir_.filePath("never.pdf");
    const Result r = Pagina({"print", tpl_, "--csv", Write("c.csv", c.csv), "--pdf", pdf});
    EXPECT_EQ(r.status, 4) << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("nothing was printed")) << c.name;
    EXPECT_FALSE(QFile::exists(pdf)) << c.name;
  }
  const Result r =
      Pagina({"print", tpl_, "--set", "purpose=a\tb", "--pdf", dir_.filePath("never.pdf")});
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(r.err.contains("area \"purpose\": \"a<U+0009>b\" has U+0009")) << r.err.toStdString();
  // The same amount without the NUL prints whole.
  const QString pdf = dir_.filePath("amount.pdf");
  ASSERT_EQ(
      Pagina({"print", tpl_, "--csv", Write("ok.csv", "payee,purpose\nA,123456\n"), "--pdf", pdf})
          .status,
      0);
  EXPECT_TRUE(PageText(pdf, 1).contains("123456"));
}

// --- calibration profiles and proofs ---

// A profile once took any number: an offset of 1e300 mm or a scale of 1e-300 printed the form
// off the page with status 0. It holds no more than the command line accepts.
TEST_F(PaginaCommands, ProfileValuesBeyondTheCommandLinesLimitsAreRefused) {
  QDir().mkpath(QFileInfo(ProfileFile()).absolutePath());
  struct Case {
    const char* entry;
    const char* message;
  } cases[] = {
      {R"({"offset_h": 1e300})", "printer \"Office\": offset_h 1e+300 is outside -1000 to 1000."},
      {R"({"scale_y": 1e-300})", "printer \"Office\": scale_y 1e-300 is outside 0.5 to 2."},
      // The value as read, not rounded to 1000.
      {R"({"offset_v": 1000.0004})",
       "printer \"Office\": offset_v 1000.0004 is outside -1000 to 1000."},
  };
  const QString png = dir_.filePath("never.png");
  for (const Case& c : cases) {
    Write("config/pagina/printers.json",
          QByteArray(R"({"printers": {"Office": )") + c.entry + "}}");
    const Result r = Pagina({"proof", tpl_, "--profile", "office", "--png", png});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(ProfileFile() + ": " + c.message)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(png));
  }
  // The command line has the same limits.
  for (const char* bad : {"--offset-h=1e300", "--offset-v=-1000.01", "--scale-x=1e-300"}) {
    const Result r = Pagina({"proof", tpl_, bad, "--png", png});
    EXPECT_EQ(r.status, 2) << bad;
  }
  EXPECT_EQ(Pagina({"proof", tpl_, "--offset-h=-1000", "--scale-y=2", "--png", png}).status, 0);
}

using print_testing::ThroughCups;

TEST_F(PaginaCommands, SavedCalibrationIsUsedByPrintUnlessTheCommandLineOverridesIt) {
  Result r = Pagina({"calibrate", "--printer", "pdf", "--save", "--left", "12.5", "--top", "9"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("PDF: offset-h 2.50 mm, offset-v -1.00 mm")) << r.out.toStdString();
  QFile file(ProfileFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject saved = QJsonDocument::fromJson(file.readAll())["printers"]["PDF"].toObject();
  EXPECT_DOUBLE_EQ(saved["offset_h"].toDouble(), 2.5);
  EXPECT_DOUBLE_EQ(saved["offset_v"].toDouble(), -1);

  QPointF at[2];
  const QStringList overrides[] = {{}, {"--offset-h", "0", "--offset-v", "0"}};
  for (int i = 0; i < 2; ++i) {
    const QString pdf = ThroughCups([&] {
      r = Pagina(QStringList{"print", tpl_, "--set", "payee=PROFILE", "--printer", "PDF"} +
                 overrides[i]);
      ASSERT_EQ(r.status, 0) << r.err.toStdString();
    });
    const QString said[] = {
        "pagina print: correction offset-h 2.50 mm, offset-v -1.00 mm, scale-x 1.00000, scale-y "
        "1.00000 "
        "(the calibration saved for printer \"PDF\").\n",
        "pagina print: correction offset-h 0.00 mm, offset-v 0.00 mm, scale-x 1.00000, scale-y "
        "1.00000 "
        "(the calibration saved for printer \"PDF\", with the command line's values).\n"};
    EXPECT_EQ(r.err, said[i]);
    ASSERT_FALSE(pdf.isEmpty()) << "cups-pdf wrote nothing; run scripts/services start";
    at[i] = FirstWord(pdf);
    ASSERT_GE(at[i].x(), 0);
  }
  // The profile moves the print 2.5 mm left and 1 mm down.
  EXPECT_NEAR(at[1].x() - at[0].x(), 2.5 / 25.4 * 72, 0.5);
  EXPECT_NEAR(at[0].y() - at[1].y(), 1 / 25.4 * 72, 0.5);
}

TEST_F(PaginaCommands, GuidedCalibrationAsksForTheDistancesAndSavesTheCorrection) {
  // A page printed with offset-h 1 mm: the line lands at 11.5 mm; the vertical ruler is 80.8 mm.
  Result r = Pagina({"calibrate", "--printer", "PDF", "--offset-h", "1", "--save"},
                    "eleven\n11.5\n10\n\n80.8\n");
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("Please type a number of millimetres")) << r.out.toStdString();
  QFile file(ProfileFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonObject saved = QJsonDocument::fromJson(file.readAll())["printers"]["PDF"].toObject();
  EXPECT_NEAR(saved["offset_h"].toDouble(), 2.5, 1e-9);
  EXPECT_NEAR(saved["offset_v"].toDouble(), -0.1 / 1.01, 1e-9);
  EXPECT_NEAR(saved["scale_y"].toDouble(), 80 / 80.8, 1e-9);
  file.close();

  // Input that ends early, impossible readings and a damaged file save nothing.
  const QByteArray before = [&] {
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  file.close();
  EXPECT_EQ(Pagina({"calibrate", "--printer", "PDF", "--save"}, "12\n").status, 1);
  EXPECT_EQ(
      Pagina({"calibrate", "--printer", "PDF", "--save", "--left", "12", "--top", "900"}).status,
      2);
  EXPECT_EQ(Pagina({"calibrate", "--printer", "PDF", "--save", "--left", "12", "--top", "10",
                    "--ruler-h", "20"})
                .status,
            2);
  EXPECT_EQ(Pagina({"calibrate", "--pdf", dir_.filePath("c.pdf"), "--save"}).status, 2);
  EXPECT_EQ(Pagina({"calibrate", "--printer", "PDF", "--left", "12", "--top", "10"}).status, 2);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  file.close();
  Write("config/pagina/printers.json", "{\"printers\": {\"PDF\": {\"offset_h\": \"two\"}}}");
  r = Pagina({"print", tpl_, "--printer", "PDF"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("printers.json")) << r.err.toStdString();
}

TEST_F(PaginaCommands, ProofDrawsTheFormItsFramesAndValuesAtPaperSizeWithTheOffsets) {
  const QString png = dir_.filePath("proof.png");
  Result r = Pagina({"proof", tpl_, "--set", "payee=PROOF", "--png", png, "--dpi", "100",
                     "--landscape", "--align", "right", "--offset-h", "-5", "--offset-v", "-5"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QImage page(png);
  ASSERT_EQ(page.size(), QSize(1169, 827));        // A4 landscape at 100 dpi
  const auto gray = [&](double xMm, double yMm) {  // at form millimetres, 5 mm right and down
    return qGray(page.pixel(qRound((xMm + 5) / 25.4 * 100), qRound((yMm + 5) / 25.4 * 100)));
  };
  EXPECT_EQ(qGray(page.pixel(qRound(2 / 25.4 * 100), qRound(40 / 25.4 * 100))),
            255);                // left of the form
  EXPECT_LT(gray(20, 40), 250);  // the background picture
  EXPECT_GT(gray(20, 40), 150);
  EXPECT_LT(gray(30, 21.5), 60);                // the payee area's left frame
  EXPECT_EQ(qGray(page.pixel(600, 700)), 255);  // below the form

  // The PDF proof with a saved profile: the value moves by the profile's offsets.
  ASSERT_EQ(
      Pagina({"calibrate", "--printer", "PDF", "--save", "--left", "13", "--top", "12"}).status, 0);
  QPointF at[2];
  const QStringList profile[] = {{}, {"--profile", "pdf"}};
  for (int i = 0; i < 2; ++i) {
    const QString pdf = dir_.filePath(QString("proof%1.pdf").arg(i));
    r = Pagina(QStringList{"proof", tpl_, "--set", "payee=PROOF", "--pdf", pdf, "--landscape"} +
               profile[i]);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    at[i] = FirstWord(pdf);
  }
  EXPECT_NEAR(at[0].x() - at[1].x(), 3 / 25.4 * 72, 0.3);
  EXPECT_NEAR(at[0].y() - at[1].y(), 2 / 25.4 * 72, 0.3);
  EXPECT_EQ(Pagina({"proof", tpl_, "--dpi", "100"}).status, 2);
  // A profile asked for by name that was never saved is an error, not a silent zero correction.
  r = Pagina({"proof", tpl_, "--png", png, "--profile", "PDF-Margins"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("PDF-Margins")) << r.err.toStdString();
}

// Runs pagina in `cwd` with HOME and XDG_CONFIG_HOME as given (an empty value: unset).
Result PaginaWith(const QStringList& args, const QString& cwd, const QString& home,
                  const QString& configHome) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("HOME");
  env.remove("XDG_CONFIG_HOME");
  if (!home.isEmpty()) env.insert("HOME", home);
  if (!configHome.isEmpty()) env.insert("XDG_CONFIG_HOME", configHome);
  env.insert("LSAN_OPTIONS", "print_suppressions=0:suppressions=" + FontconfigSuppressions());
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(cwd);
  p.start(Bin("pagina"), args);
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

TEST_F(PaginaCommands, PrinterProfilesThatCannotBeTrustedAreRefusedAndLeftAsTheyAre) {
  QDir().mkpath(QFileInfo(ProfileFile()).absolutePath());
  const QString file = ProfileFile();
  struct Case {
    const char* name;
    std::function<void()> make;
    QString said;
  } cases[] = {
      {"another printer's entry out of range",
       [&] {
         Write("config/pagina/printers.json", R"({"printers": {"Other": {"offset_h": 5000}}})");
       },
       file + ": printer \"Other\": offset_h 5000 is outside -1000 to 1000."},
      {"a name given twice",
       [&] {
         Write("config/pagina/printers.json",
               R"({"printers": {"PDF": {"offset_h": 1}, "PDF": {"offset_h": 2}}})");
       },
       file + " name printer \"PDF\" twice."},
      {"a name given twice in another letter case",
       [&] {
         Write("config/pagina/printers.json",
               R"({"printers": {"Office": {}, "x": {"y": {"OFFICE": 1}}, "OFFICE": {}}})");
       },
       file + " name printer \"OFFICE\" twice."},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.toLocal8Bit().constData(), 0644), 0); },
       "Cannot read the printer profiles " + file + ": it is a FIFO."},
      {"an endless device", [&] { QFile::link("/dev/zero", file); },
       "Cannot read the printer profiles " + file + ": it is a character device."},
  };
  for (const Case& c : cases) {
    QFile::remove(file);
    c.make();
    const QFileInfo before(file);
    const QByteArray bytes = before.isFile() && !before.isSymLink() ? [&] {
      QFile f(file);
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    }() : QByteArray();
    const Result r =
        Pagina({"calibrate", "--printer", "PDF", "--save", "--left", "12", "--top", "10"});
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(c.said)) << c.name << ": " << r.err.toStdString();
    if (!bytes.isEmpty()) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), bytes) << c.name << ": the file is never rewritten";
    }
  }
}

TEST_F(PaginaCommands, TheProfileFolderFollowsTheBaseDirectoryRulesAndNoHomeFolderIsMade) {
  const QString home = dir_.filePath("home"), work = dir_.filePath("work");
  QDir().mkpath(home);
  QDir().mkpath(work);
  const QStringList save = {"calibrate", "--printer", "PDF",   "--save",
                            "--left",    "12",        "--top", "10"};
  // A relative XDG_CONFIG_HOME is ignored: the profiles go below HOME.
  Result r = PaginaWith(save, work, home, "relative/config");
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(home + "/.config/pagina/printers.json"));
  EXPECT_FALSE(QFileInfo::exists(work + "/relative"));
  // A HOME that does not exist is not made.
  const QString gone = dir_.filePath("gone/home");
  r = PaginaWith(save, work, gone, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("the folder " + gone + " does not exist")) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath("gone")));
}

// The bytes of a file (empty when it cannot be read).
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(PaginaCommands, AFileSystemThatFillsDuringTheJobLeavesTheOldFileAsItWas) {
  // The old files, made as a user makes them: one bill, one picture.
  const QString pdf = dir_.filePath("out/old.pdf"), png = dir_.filePath("out/old.png");
  QDir().mkpath(dir_.filePath("out"));
  ASSERT_EQ(Pagina({"print", tpl_, "--set", "payee=OLD", "--pdf", pdf, "--dpi", "100"}).status, 0);
  ASSERT_EQ(Pagina({"render", tpl_, "--set", "payee=OLD", "--png", png, "--size", "100x40"}).status,
            0);
  const QByteArray oldPdf = Bytes(pdf), oldPng = Bytes(png);
  ASSERT_FALSE(oldPdf.isEmpty());
  // A batch of 40 bills writes far more than the one bill did.
  QByteArray csv = "payee\n";
  for (int i = 0; i < 40; ++i) csv += "NEW-" + QByteArray::number(i) + "\n";
  const QString batch = Write("many.csv", csv);
  const struct {
    QStringList args;
    qint64 oldSize;
  } jobs[] = {
      {{"print", tpl_, "--csv", batch, "--pdf", pdf, "--dpi", "100"}, oldPdf.size()},
      {{"render", tpl_, "--set", "payee=NEW", "--png", png, "--size", "2000x800"}, oldPng.size()},
  };
  // Either the process may write no more than the old files' size (the limit a full disk
  // sets, as a file size limit: works without privileges), or the folder is a file system
  // with no room for more than the old files.
  for (const bool tmpfs : {false, true}) {
    SCOPED_TRACE(tmpfs ? "full file system" : "file size limit");
    const QString folder = dir_.filePath("out");
    const qint64 room = oldPdf.size() + oldPng.size() + 8192;
    if (tmpfs) {
      const QString small = dir_.filePath("small");
      QDir().mkpath(small);
      const int mounted = QProcess::execute(
          "mount", {"-t", "tmpfs", "-o", "size=" + QString::number(room), "tmpfs", small});
      if (mounted != 0) {
        std::cout << "[  SKIPPED ] the full file system: mounting a tmpfs needs root\n";
        continue;
      }
      QFile::copy(pdf, small + "/old.pdf");
      QFile::copy(png, small + "/old.png");
    }
    const QString dest = tmpfs ? dir_.filePath("small") : folder;
    for (const auto& j : jobs) {
      QStringList job = j.args;
      job.replaceInStrings(pdf, dest + "/old.pdf");
      job.replaceInStrings(png, dest + "/old.png");
      const QString limit = "--fsize=" + QString::number(tmpfs ? qint64{1} << 40 : j.oldSize);
      QProcess p;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
      p.setProcessEnvironment(env);
      // The shell ignores SIGXFSZ, so that the limit fails the write instead of ending the
      // process; the disposition carries over to pagina.
      p.start("/bin/sh", QStringList{"-c", "trap '' XFSZ; exec prlimit " + limit + " \"$@\"", "sh",
                                     Bin("pagina")} +
                             job);
      p.waitForFinished(120000);
      const QString err = QString::fromUtf8(p.readAllStandardError());
      EXPECT_EQ(p.exitCode(), 1) << job[0].toStdString() << ": " << err.toStdString();
      EXPECT_TRUE(err.contains("old.p")) << err.toStdString();
      EXPECT_EQ(Bytes(dest + "/old.pdf"), oldPdf) << job[0].toStdString();
      EXPECT_EQ(Bytes(dest + "/old.png"), oldPng) << job[0].toStdString();
      EXPECT_EQ(QDir(dest).entryList(QDir::Files).size(), 2)
          << QDir(dest).entryList(QDir::Files).join(' ').toStdString();
    }
    if (tmpfs) QProcess::execute("umount", {dir_.filePath("small")});
  }
}

}  // namespace
