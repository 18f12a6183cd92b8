// The pagina-designer program as a user starts it: without a display (no DISPLAY, no
// WAYLAND_DISPLAY, no QT_QPA_PLATFORM), with good, missing and damaged files.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "designer/Pagina_TLB.h"
#include "platform/com/base.h"
#include "template/sample_template.h"
#include "template/template_file.h"

namespace pagina {
namespace {

struct Outcome {
  int exit = -1;
  QString out, err;
};

// Runs the program with `args`, and the variables `vars` ({name, value, ...}) set.
Outcome Designer(const QStringList& args, const QStringList& vars = {}) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Arguments are read as name/value pairs, stepping by two; a trailing name with no value is
  // dropped because the loop needs i + 1 inside the list.
  for (qsizetype i = 0; i + 1 < vars.size(); i += 2) env.insert(vars[i], vars[i + 1]);
  // The display variables are removed after the caller's pairs go in, so a test cannot bring a
  // display back through `vars`.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  // A fixed UTF-8 locale with LC_ALL removed keeps the program's messages in one language and
  // encoding, because the tests compare stderr text exactly and decode it with fromUtf8.
  env.insert("LANG", "C.UTF-8");
  env.remove("LC_ALL");
  p.setProcessEnvironment(env);
  // `--library PAGINA_PATH` always comes first, so each run loads the library from the build
  // rather than whatever is installed.
  p.start(PAGINA_DESIGNER_PATH, QStringList{"--library", PAGINA_PATH} + args);
  // If the program has not finished within 60 seconds it is killed, so a hang fails the test
  // instead of stalling the suite.
  if (!p.waitForFinished(60000)) p.kill();
  // The exit code counts only for a normal exit; a crash reports -1, which no test expects, so a
  // crash cannot pass as success.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

TEST(DesignerProgramTest, HelpAndVersionNeedNoDisplay) {
  Outcome r = Designer({"--help"});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.startsWith("Usage: pagina-designer")) << r.out.toStdString();
  r = Designer({"--version"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_TRUE(r.out.startsWith("pagina-designer ")) << r.out.toStdString();
  // An unknown option is a usage error: exit code 2, with the usage text on stderr instead of
  // stdout.
  r = Designer({"--bogus"});
  EXPECT_EQ(r.exit, 2);
  EXPECT_TRUE(r.err.contains("Usage:")) << r.err.toStdString();
  // Repeating a single-valued option is also exit code 2, even though a template file is given.
  r = Designer({"--key", "a", "--key", "b", "x.tpl"});
  EXPECT_EQ(r.exit, 2) << "a single option given twice";
}

class DesignerScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    file_ = dir_.filePath("cheque.tpl");
    // Each test gets a valid cheque template with an embedded JPEG built by SampleChequeJpeg(480,
    // 160, 40), plus a screenshot path that does not exist yet.
    SaveTemplateFile(SampleChequeTemplate(SampleChequeJpeg(480, 160, 40)), file_.toStdString());
    png_ = dir_.filePath("shot.png");
  }
  QTemporaryDir dir_;
  QString file_, png_;
};

TEST_F(DesignerScreenshotTest, WithoutADisplayThePictureIsWritten) {
  const Outcome r = Designer({file_, "--screenshot", png_});
  EXPECT_EQ(r.exit, 0) << r.err.toStdString();
  const QImage shot(png_);
  // Only lower bounds are checked, so the window can change size without breaking the test, while
  // an empty or tiny image still fails.
  EXPECT_GT(shot.width(), 600);
  EXPECT_GT(shot.height(), 300);
}

TEST_F(DesignerScreenshotTest, AMissingOrDamagedFileExitsWithTheReason) {
  Outcome r = Designer({dir_.filePath("missing.tpl"), "--screenshot", png_});
  EXPECT_EQ(r.exit, 1);
  EXPECT_TRUE(r.err.contains("missing.tpl")) << r.err.toStdString();

  QFile f(file_);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  // FF D8 FF is the start of a JPEG stream; zeroing its first byte damages only the embedded
  // picture. The marker must not be at offset 0, so template data comes before it.
  const qsizetype jpeg = bytes.indexOf(QByteArray("\xFF\xD8\xFF", 3));
  ASSERT_GT(jpeg, 0);
  bytes[jpeg] = 0;
  // The bytes are written back at the start with the same length, so the file changes in place and
  // needs no truncation.
  f.seek(0);
  f.write(bytes);
  f.close();
  r = Designer({file_, "--screenshot", png_});
  // Exit code 3 separates a damaged file from a missing one, which gives 1; the screenshot is
  // still written from what could be read.
  EXPECT_EQ(r.exit, 3);
  EXPECT_TRUE(r.err.contains("cheque.tpl")) << r.err.toStdString();
  EXPECT_FALSE(QImage(png_).isNull()) << "what was read is still pictured";
}

// A registration whose library went (an upgrade removed the file it names) and nothing in the
// system registry: the message names the file.
TEST_F(DesignerScreenshotTest, AControlThatCannotBeCreatedIsReportedWithItsLibrary) {
  // The path lies in the temporary folder but is never created, so the registration points at a
  // library that is not there.
  const QString gone = dir_.filePath("lib/libPagina.so.0.1");
  QFile registry(dir_.filePath("registry.json"));
  ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
  // The user registry has one class, CLSID_PrintedFormX under its ProgID, whose inproc_server is
  // the missing file, and no type libraries.
  registry.write(QString(R"({"classes": [{"clsid": "%1", "progid": "%2", "inproc_server": "%3"}],
                            "typelibs": []})")
                     .arg(QString::fromStdString(ts::com::FormatGuid(com::CLSID_PrintedFormX)),
                          com::kProgId, gone)
                     .toUtf8());
  registry.close();
  // COM_SYSTEM_REGISTRY_FILE names a file that does not exist, so no system-wide registration can
  // supply the control instead.
  const Outcome r = Designer({file_, "--screenshot", png_},
                             {"COM_REGISTRY_FILE", registry.fileName(), "COM_SYSTEM_REGISTRY_FILE",
                              dir_.filePath("none.json")});
  EXPECT_EQ(r.exit, 1);
  // The whole of stderr is compared, trailing newline included: program name, ProgID, HRESULT
  // name, the missing file and the registry file that named it.
  EXPECT_EQ(r.err,
            "pagina-designer: cannot create Pagina.PrintedFormX (CO_E_DLLNOTFOUND): "
            "cannot load " +
                gone + ": no such file (registered in " + registry.fileName() + ").\n");
}

}  // namespace
}  // namespace pagina
