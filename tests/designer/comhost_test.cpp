// The control driven by comhost, the command-line host: no QApplication of its own, so the
// control makes one; records go in and out as JSON objects.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "template/sample_template.h"
#include "template/template_file.h"

namespace {

TEST(ComhostDrivesPrintedFormX, ScriptLinesGiveOneJsonObjectEach) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString tpl = dir.filePath("cheque.tpl");
  pagina::SaveTemplateFile(pagina::SampleChequeTemplate(), tpl.toStdString());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("COM_REGISTRY_FILE", dir.filePath("registry.json"));
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");  // the control chooses offscreen itself
  // Fontconfig keeps parts of its configuration for the life of a process; under
  // LeakSanitizer comhost is told to ignore those (and only those) allocations.
  const QString suppressions = dir.filePath("lsan.supp");
  QFile supp(suppressions);
  ASSERT_TRUE(supp.open(QIODevice::WriteOnly));
  supp.write("leak:libfontconfig.so\n");
  supp.close();
  const QString lsan = env.value("LSAN_OPTIONS");
  env.insert("LSAN_OPTIONS", (lsan.isEmpty() ? "" : lsan + ":") +
                                 "print_suppressions=0:suppressions=" + suppressions);

  auto run = [&](const QStringList& args, const QByteArray& input) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(COMHOST_PATH, args);
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  };
  run({"register", PAGINA_PATH}, {});
  const QByteArray script = "LoadTemplate \"" + tpl.toUtf8() +
                            "\" \"\"\n"
                            "SetValue \"payee\" \"北京某某贸易有限公司\"\n"
                            "SelectArea \"payee\"\n"
                            "SelectedArea\n"
                            "SelectCount\n"
                            "PrintOffset \"PDF\" 0 0 5\n"
                            "LoadTemplate \"/nonexistent/x.tpl\" \"\"\n"
                            "AreaList\n";
  const QStringList lines = run({"run", "Pagina.PrintedFormX"}, script);
  ASSERT_EQ(lines.size(), 8) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].contains("\"hr\":0"));
  EXPECT_TRUE(lines[3].contains("\"ID\":\"payee\"")) << lines[3].toStdString();
  EXPECT_TRUE(lines[3].contains("\"Value\":\"北京某某贸易有限公司\""));
  EXPECT_TRUE(lines[4].contains("\"result\":1"));
  EXPECT_TRUE(lines[5].contains("\"hr\":-2147024809")) << "E_INVALIDARG";
  EXPECT_TRUE(lines[6].contains("\"hr\":-2147418113")) << "E_UNEXPECTED";
  EXPECT_FALSE(lines[6].contains("\"error\":null"));
  EXPECT_TRUE(lines[7].contains("\"result\":\"\"")) << "the failed load left an empty template";
}

}  // namespace
