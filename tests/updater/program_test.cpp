// The updater program: every outcome of a run, through the main window with its engine against
// a private nginx (the user scripted at the engine's windows), and the single-instance rule.
#include "updater/AutoUpdateForm.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/shell/shell.h"
#include "tests/updater/release_fixture.h"
#include "updater/testing/test_support.h"

// Fontconfig keeps its caches for the life of the process (Qt's font database loads it).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace ts::updater {
namespace {

using namespace testing;

// Registers the Qt environment during static initialisation, so the application object exists
// before any test builds a widget; the variable is kept only to force the call.
[[maybe_unused]] auto* const kQt =
    ::testing::AddGlobalTestEnvironment(new testing::QtEnvironment<QApplication>);

// One row of the outcome table: arrange changes the server, the scripted user and the settings
// before the form is built, and the other fields are what the run must leave behind.
struct Outcome {
  const char* name;
  std::function<void(const Nginx&, const std::string& key, ScriptedUi&, UpdaterSettings&)> arrange;
  // True when the shell was asked to open the installed TessaroProj.exe exactly once.
  bool mainStarted;
  // Whether the form is still visible once the run has settled.
  bool windowOpen;
  std::vector<std::string> boxes;  // the scripted UI's recorded boxes of interest
};

TEST(UpdaterProgram, EveryOutcomeOfARun) {
  auto twoFiles = [] {
    Release r;
    r.files = {{"TessaroProj.exe", "new program"}, {"data/tessaro.mdb", "db"}};
    return r;
  };
  // Answers every request with a body cut short.
  FaultServer broken([](int fd, const std::string&) {
    FaultServer::Send(fd,
                      "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nshort");
  });
  const Outcome rows[] = {
      {"no newer release",
       [&](const Nginx& n, const std::string& k, ScriptedUi&, UpdaterSettings&) {
         Release r = twoFiles();
         // Matches the FileVersion that Installation gives its executable by default, so the
         // release is not newer.
         r.version = "1.0.0.0";
         r.Publish(n, k);
       },
       true,
       false,
       {}},
      {"user chose later",
       [&](const Nginx& n, const std::string& k, ScriptedUi& ui, UpdaterSettings&) {
         twoFiles().Publish(n, k);
         ui.acceptUpgrade = false;
       },
       true,
       false,
       {}},
      {"info file not found",
       [](const Nginx&, const std::string&, ScriptedUi&, UpdaterSettings&) {},
       true,
       false,
       {"Error:msg25"}},
      {"server unreachable",
       [](const Nginx&, const std::string&, ScriptedUi&, UpdaterSettings& s) {
         // Points the info URL at a port from FreePort rather than the nginx.
         s.policy.infoUrl =
             "http://127.0.0.1:" + std::to_string(FreePort()) + "/TessaroUpgrade.inf";
       },
       true,
       false,
       {}},
      {"connection lost on the info file",
       [&](const Nginx&, const std::string&, ScriptedUi&, UpdaterSettings& s) {
         s.policy.infoUrl = broken.Url("/TessaroUpgrade.inf");
       },
       true,
       false,
       {}},
      {"connection lost on a release file",
       [&](const Nginx& n, const std::string& k, ScriptedUi&, UpdaterSettings&) {
         Release r = twoFiles();
         // Listed after the two files with no digest and served by the broken server, so only this
         // download is cut off.
         r.extraUrls = {broken.Url("/release/more.bin")};
         r.Publish(n, k);
       },
       true,
       false,
       {}},
      {"download cancelled",
       [&](const Nginx& n, const std::string& k, ScriptedUi& ui, UpdaterSettings&) {
         twoFiles().Publish(n, k);
         // The scripted wizard queues AbortUpgrade as soon as the first file URL is shown.
         ui.cancelDownload = true;
       },
       false,
       false,
       {}},
      {"upgrade completed and confirmed",
       [&](const Nginx& n, const std::string& k, ScriptedUi&, UpdaterSettings&) {
         twoFiles().Publish(n, k);
       },
       true,
       false,
       {}},
      {"backup failed",
       [&](const Nginx& n, const std::string& k, ScriptedUi& ui, UpdaterSettings&) {
         twoFiles().Publish(n, k);
         ui.backupSucceeds = false;
       },
       true,
       true,
       {"Note:系统备份还原失败，将直接启动原有程序:友情提示"}},
      {"missing file not skipped",
       [&](const Nginx& n, const std::string& k, ScriptedUi&, UpdaterSettings&) {
         Release r = twoFiles();
         // Never put on the nginx; skipLostFiles stays false, so the user declines to skip the
         // missing file.
         r.extraUrls = {n.Url("/release/absent.bin")};
         r.Publish(n, k);
       },
       false,
       false,
       {}},
      {"earlier installation not restorable",
       [&](const Nginx& n, const std::string& k, ScriptedUi& ui, UpdaterSettings&) {
         twoFiles().Publish(n, k);
         // The reason appears in the expected note between the fixed text and the advice; the
         // check after the run also requires that note to be the only call.
         ui.unfinishedRestore = "disk full";
       },
       false,
       false,
       {std::string("Note:") + kUnfinishedRestoreText + "disk full" + kUnfinishedRestoreAdvice +
        ":提示"}},
      {"release page (method 2)",
       [&](const Nginx& n, const std::string& k, ScriptedUi&, UpdaterSettings&) {
         Release r = twoFiles();
         r.method = "2";
         r.Publish(n, k);
       },
       false,
       true,
       {}},
  };
  // Each row gets its own server, installation, key and settings, so no row sees files or state
  // left by another.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Nginx nginx;
    Installation inst;
    const std::string key = NewPrivateKey();
    UpdaterSettings settings;
    settings.programFolder = inst.folder();
    settings.policy.infoUrl = nginx.Url("/TessaroUpgrade.inf");
    settings.policy.releaseKeys = {*PublicKeyOf(key)};
    // Keeps access to the scripted UI after the factory below moves the unique_ptr away.
    ScriptedUi* ui = nullptr;
    auto scripted = std::make_unique<ScriptedUi>();
    ui = scripted.get();
    row.arrange(nginx, key, *ui, settings);
    auto form = std::make_unique<TAutoUpdateForm>(
        settings,
        [&scripted](TupUpgrader&) -> std::unique_ptr<IUpgradeUi> { return std::move(scripted); });
    form->Upgrader1().ReleaseResume.PausesMs = {20};  // each resume fails as fast as the first
    std::vector<std::string> opened;
    // Replaces the shell launch, so nothing is really started; each target is recorded and
    // reported as opened.
    form->ShellOpen() = [&](const std::string& target) {
      opened.push_back(target);
      return true;
    };
    form->show();
    // Waits until the form hides or something is opened; the extra 50 ms lets queued events
    // finish, so a late second launch or a change in visibility still shows in the checks.
    ASSERT_TRUE(SpinUntil([&] { return !form->isVisible() || !opened.empty(); }));
    SpinFor(50);
    // Plain concatenation, so folder() is expected to end with a separator, as
    // Installation::Staged also assumes.
    const std::string mainApp = inst.folder() + "TessaroProj.exe";
    EXPECT_EQ(std::count(opened.begin(), opened.end(), mainApp), row.mainStarted ? 1 : 0);
    EXPECT_EQ(form->isVisible(), row.windowOpen);
    for (const auto& box : row.boxes) {
      EXPECT_NE(std::find(ui->calls.begin(), ui->calls.end(), box), ui->calls.end()) << box;
    }
    // With an unfinished restore scripted, the run must stop at the note and never reach
    // AskUpgrade.
    if (!ui->unfinishedRestore.empty()) {
      EXPECT_EQ(ui->calls.size(), 1u);  // the note only: not even a check
    }
  }
}

TEST(UpdaterProgram, MainWindowHasItsCaptionSizeAndLabel) {
  Installation inst;
  // Aggregate order here is info URL, an empty second field, then the program folder.
  UpdaterSettings settings{"http://127.0.0.1:1/TessaroUpgrade.inf", "", inst.folder()};
  // A null UI factory is enough because the form is never shown; only its layout and the engine's
  // defaults are checked.
  TAutoUpdateForm form(settings, nullptr);
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("自动升级更新"));
  EXPECT_EQ(form.size(), QSize(212, 45));
  EXPECT_EQ(form.Label1()->text(), QString::fromUtf8("网络更新正在执行........."));
  EXPECT_EQ(form.Label1()->pos(), QPoint(14, 11));
  EXPECT_EQ(form.Upgrader1().ShowMessages, mAskUpgrade | mLostFile | mNoInfoFile);
  EXPECT_EQ(form.Upgrader1().VersionControl, TupUpgraderVersionControl::byNumber);
}

TEST(UpdaterProgram, SecondCopyRefusesWithItsMessage) {
  TempFolder runtime;
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  // Takes the single-instance mutex itself, after the runtime directory has been redirected to a
  // temporary folder, so RunUpdater below finds it already held.
  shell::NamedMutex first(kMutexName);
  ASSERT_EQ(first.state(), shell::NamedMutex::State::Created);
  std::vector<std::string> boxes;
  // The message callback records caption before text, the reverse of ScriptedUi's note format.
  const int code =
      RunUpdater({}, nullptr, [&](const std::string& text, const std::string& caption) {
        boxes.push_back(caption + ":" + text);
      });
  // Refusal returns 1 and shows exactly one box.
  EXPECT_EQ(code, 1);
  EXPECT_EQ(boxes, (std::vector<std::string>{"提示:Lumo打印软件升级程序已经运行，不能多次执行!"}));
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace ts::updater
