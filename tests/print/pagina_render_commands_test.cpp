// The layout and printing commands of the pagina tool, run as a user runs them.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Result {
  int status = -1;
  QString out;
  QString err;
};

QString Bin(const char* tool) { return QString::fromUtf8(std::getenv("TS_BINARY_DIR")) + "/bin/" + tool; }

// Fontconfig keeps parts of its configuration for the life of a process; under
// LeakSanitizer the tools are told to ignore those (and only those) allocations.
QString FontconfigSuppressions() {
  static QTemporaryDir dir;
  const QString path = dir.filePath("lsan.supp");
  QFile f(path);
  if (!f.exists() && f.open(QIODevice::WriteOnly)) f.write("leak:libfontconfig.so\n");
  return path;
}

Result RunTool(const char* tool, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString lsan = env.value("LSAN_OPTIONS");
  env.insert("LSAN_OPTIONS", (lsan.isEmpty() ? "" : lsan + ":") + "print_suppressions=0:suppressions=" +
                                 FontconfigSuppressions());
  p.setProcessEnvironment(env);
  p.start(Bin(tool), args);
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class PaginaCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    tpl_ = dir_.filePath("cheque.tpl");
    ASSERT_EQ(RunTool("pagina-sample", {"-o", tpl_}).status, 0);
  }
  QTemporaryDir dir_;
  QString tpl_;
};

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
  };
  for (Case& k : cases) {
    k.args.replaceInStrings("TPL", tpl_);
    k.args.replaceInStrings("OUT", dir_.filePath("out"));
    k.args.replaceInStrings("MISSING", dir_.filePath("missing.tpl"));
    const Result r = RunTool("pagina", k.args);
    EXPECT_EQ(r.status, k.status) << k.args.join(' ').toStdString() << ": " << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("pagina ")) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(dir_.filePath("out")));
}

TEST_F(PaginaCommands, DamagedTemplateStopsWithStatus3) {
  const QString keyed = dir_.filePath("keyed.tpl");
  ASSERT_EQ(RunTool("pagina", {"unpack", tpl_, "--xml", dir_.filePath("t.xml"), "--picture",
                           dir_.filePath("t.jpg")}).status, 0);
  ASSERT_EQ(RunTool("pagina", {"pack", "--xml", dir_.filePath("t.xml"), "--picture",
                           dir_.filePath("t.jpg"), "-o", keyed, "--key", "secret-key"}).status, 0);
  EXPECT_EQ(RunTool("pagina", {"layout", keyed, "--dpi", "300"}).status, 3);
  EXPECT_EQ(RunTool("pagina", {"layout", keyed, "--dpi", "300", "--key", "secret-key"}).status, 0);
}

TEST_F(PaginaCommands, PrintCalibrateAndRenderWriteTheirFiles) {
  const QString pdf = dir_.filePath("cheque.pdf");
  Result r = RunTool("pagina", {"print", tpl_, "--set", "payee=ZHANG-SAN", "--pdf", pdf, "--dpi", "300",
                            "--landscape", "--align", "right", "--offset-h", "1.5"});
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
  ASSERT_EQ(RunTool("pagina", {"render", tpl_, "--set", "amount=88", "--png", png, "--size", "480x160"}).status, 0);
  const QImage img(png);
  EXPECT_EQ(img.size(), QSize(480, 160));
  const QString png96 = dir_.filePath("view96.png");
  ASSERT_EQ(RunTool("pagina", {"render", tpl_, "--png", png96}).status, 0);
  EXPECT_EQ(QImage(png96).size(), QSize(907, 302));  // 240 x 80 mm at 96 pixels per inch
}

TEST_F(PaginaCommands, PrintersListsTheQueuesWithResolutionAndOffsets) {
  const Result r = RunTool("pagina", {"printers"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QRegularExpression(R"(^PDF \(default\): \d+x\d+ dpi, physical offsets \d+,\d+ px)",
                                                QRegularExpression::MultilineOption)))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(QRegularExpression(R"(^PDF-Margins: \d+x\d+ dpi, physical offsets [1-9]\d*,[1-9]\d* px)",
                                                QRegularExpression::MultilineOption)))
      << r.out.toStdString();
}

}  // namespace
