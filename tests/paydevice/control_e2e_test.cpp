// The Kadenz control as a host meets it: registered into a temporary COM registry, created
// by ProgID from libKadenz.so, driven through IDispatch against zfmm-sim; and the `kadenz`
// tool in fresh processes (port never set, trace file life, Chinese on stdout).
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "paydevice/KadenzCtrl.h"
#include "paydevice/ZFMMFront.h"
#include "platform/com/com.h"
#include "platform/com/registry.h"
#include "tests/paydevice/sim_fixture.h"
#include "tools/kadenz/kadenz_client.h"

// Fontconfig keeps its caches for the life of the process (the Qt application the control
// creates is never torn down); that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace kadenz {
namespace {

using namespace ts::com;
using ts::testing::ReadFile;
using ts::testing::Simulator;
using ts::testing::TempFolder;

// u8 literals are char8_t arrays; reinterpreting them as char lets the UTF-8 bytes be compared
// with the std::string the control and tool return.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
// This is the unversioned name in the build tree; registration is expected to record the SONAME
// link behind it instead.
std::string LibraryPath() { return ts::testing::BinaryDir() + "/lib/libKadenz.so"; }

// The passwords the simulated device gives (the first 10 bytes of SHA-256 over the packed
// 48-byte request block), worked out outside this code: for the cheque 1234567890, "1",
// 20121003, 00001234, 150000, and for 42, the byte 0xD6, 20240101, 7, 1.
constexpr const char* kChequePassword = "AB6150062A2AA552480C";
constexpr const char* kChinesePassword = "EAB49C6FFB20F19FDE73";

// A registry of its own for the whole test program, with the control registered in it.
class Registry : public ::testing::Environment {
 public:
  // This runs once before any test. It points COM_REGISTRY_FILE at a fresh temporary file before
  // registering, so the control and its page are written there. Every later CreateInstanceByName
  // and KadenzClient::Create then resolves ProgIDs through that file.
  void SetUp() override {
    dir_ = std::make_unique<TempFolder>();
    setenv("COM_REGISTRY_FILE", (dir_->path() + "/registry.json").c_str(), 1);
    // The library object is local; it is closed when SetUp returns, but what RegisterServer wrote
    // stays in the registry file.
    ServerLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.Open(LibraryPath(), &error)) << error;
    ASSERT_EQ(lib.RegisterServer(), S_OK);
  }
  // Removing the folder deletes the registry file; COM_REGISTRY_FILE still names that path, which
  // no longer exists.
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<TempFolder> dir_;
};
// Registering at static initialisation puts the environment in place before RUN_ALL_TESTS, which
// takes ownership of it; the variable exists only so the call runs.
const auto* const kRegistry = ::testing::AddGlobalTestEnvironment(new Registry);

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Each ControlTest gets its own control, created by ProgID through the test registry.
    ASSERT_EQ(control_.Create(&error), S_OK) << error;
  }
  // Calls a method and returns its result, failing the test on a failed HRESULT.
  LONG Call(std::string_view member, const std::vector<std::string>& args) {
    // -999 is what the caller gets if Call fails without writing a result; it cannot be confused
    // with the device codes the tests expect, such as 0, 16, 42 or 142.
    LONG result = -999;
    EXPECT_EQ(control_.Call(member, args, &result), S_OK) << member;
    return result;
  }
  std::string RetString() {
    std::string s;
    EXPECT_EQ(control_.GetRetString(&s), S_OK);
    return s;
  }
  // Working folder for simulators and scripts. It is declared before control_, so it is built
  // first and destroyed after the control.
  TempFolder dir_;
  KadenzClient control_;
};

TEST(Registration, WritesTheControlThePageAndTheTypeLibrary) {
  RegistryContents reg;
  std::string error;
  ASSERT_EQ(ReadRegistry(RegistryPath(), &reg, &error), S_OK) << error;
  const ClassRegistration* control = FindProgId(reg, kControlProgId);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->clsid, CLSID_Kadenz);
  EXPECT_EQ(control->name, "Kadenz Control");
  EXPECT_EQ(control->threadingModel, "Apartment");
  EXPECT_EQ(control->miscStatus, 0x20191u);
  EXPECT_TRUE(control->control);
  EXPECT_EQ(control->typelib, LIBID_KADENZLib);
  // The library registered by its SONAME link, which outlives upgrades of the versioned file
  // behind it (libKadenz.so -> libKadenz.so.0 -> libKadenz.so.0.1).
  EXPECT_EQ(control->inprocServer,
            (std::filesystem::canonical(LibraryPath()).parent_path() / KADENZ_SONAME).string());

  const ClassRegistration* page = FindProgId(reg, kPropPageProgId);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->clsid, CLSID_KadenzPropPage);
  EXPECT_EQ(page->name, "Kadenz Property Page");
  EXPECT_EQ(page->threadingModel, "Apartment");

  ASSERT_EQ(reg.typelibs.size(), 1u);
  EXPECT_EQ(reg.typelibs[0].libid, LIBID_KADENZLib);
  EXPECT_EQ(reg.typelibs[0].name, "KADENZLib");
  EXPECT_EQ(reg.typelibs[0].majorVersion, 1);
  EXPECT_EQ(reg.typelibs[0].minorVersion, 0);
  EXPECT_EQ(reg.typelibs[0].lcid, 0x409u);
  EXPECT_EQ(reg.typelibs[0].help, "Kadenz ActiveX Control module");
}

TEST(Registration, UnreadableRegistryFailsWithTheTypeLibraryCodeAndUnregisterCleansUp) {
  TempFolder dir;
  // The environment's registry path is saved and set back at the end, so later tests go on using
  // the registry that holds the control.
  const std::string saved = RegistryPath();
  const std::string path = dir.path() + "/registry.json";
  ServerLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.Open(LibraryPath(), &error)) << error;

  std::ofstream(path) << "not a registry";
  setenv("COM_REGISTRY_FILE", path.c_str(), 1);
  // With an unreadable registry, both registering and unregistering fail with SELFREG_E_TYPELIB,
  // and the file keeps its contents.
  EXPECT_EQ(lib.RegisterServer(), SELFREG_E_TYPELIB);
  EXPECT_EQ(lib.UnregisterServer(), SELFREG_E_TYPELIB);
  EXPECT_EQ(ReadFile(path), "not a registry") << "a registry it cannot read is left alone";

  // With no file present, RegisterServer creates the registry, and UnregisterServer then removes
  // every entry, leaving a readable but empty registry.
  std::filesystem::remove(path);
  EXPECT_EQ(lib.RegisterServer(), S_OK);
  EXPECT_EQ(lib.UnregisterServer(), S_OK);
  RegistryContents reg;
  ASSERT_EQ(ReadRegistry(path, &reg, &error), S_OK);
  EXPECT_TRUE(reg.classes.empty());
  EXPECT_TRUE(reg.typelibs.empty());
  setenv("COM_REGISTRY_FILE", saved.c_str(), 1);
}

TEST(Exports, LibraryStaysWhileAControlOrPageLivesAndHandsOutItsTypeLibrary) {
  ServerLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.Open(LibraryPath(), &error)) << error;
  const TypeLibraryDesc* library = nullptr;
  ASSERT_EQ(lib.GetTypeLibrary(&library), S_OK);
  ASSERT_NE(library, nullptr);
  EXPECT_STREQ(library->name, "KADENZLib");
  EXPECT_EQ(library->libid, LIBID_KADENZLib);
  // Only the control is a coclass of the type library; the property page is registered as a class
  // but does not appear here.
  ASSERT_EQ(library->coclasses.size(), 1u) << "the property page is registered only";
  EXPECT_EQ(library->coclasses[0]->clsid, CLSID_Kadenz);

  // CanUnloadNow returns S_OK only while no object from the library lives; each created object
  // keeps it at S_FALSE until the last one is released.
  EXPECT_EQ(lib.CanUnloadNow(), S_OK);
  ComPtr<IDispatch> control;
  ASSERT_EQ(CreateInstanceByName(kControlProgId, IID_IDispatch, control.OutVoid()), S_OK);
  EXPECT_EQ(lib.CanUnloadNow(), S_FALSE);
  ComPtr<IUnknown> page;
  ASSERT_EQ(CreateInstanceByName(kPropPageProgId, IID_IUnknown, page.OutVoid()), S_OK);
  control.Reset();
  EXPECT_EQ(lib.CanUnloadNow(), S_FALSE) << "the page still lives";
  page.Reset();
  EXPECT_EQ(lib.CanUnloadNow(), S_OK);
}

TEST_F(ControlTest, MembersHaveTheirDispatchIds) {
  struct Case {
    const char* name;
    DISPID id;
  } cases[] = {
      {"RetString", 1},   {"ZFMM2_CalcZFMM", 2}, {"SetParam", 3},
      {"ReadMatchID", 4}, {"AboutBox", -552},    {"retstring", 1},
  };
  for (const auto& c : cases) {
    // GetIDsOfNames takes UTF-16 OLE strings; here it gets a single name with locale 0.
    std::u16string name = ts::Utf8ToUtf16(c.name);
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    EXPECT_EQ(control_.Dispatch()->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, c.id) << c.name;
  }
  ComPtr<IProvideTypeDescription> provide;
  ASSERT_EQ(ComPtr<IDispatch>(control_.Dispatch()).As(IID_IProvideTypeDescription, &provide), S_OK);
  const CoClassDesc* desc = nullptr;
  ASSERT_EQ(provide->GetClassDescription(&desc), S_OK);
  // FormatIdl renders the whole library the coclass belongs to, so both dispinterfaces and the
  // help string can be searched in one text.
  const std::string idl = FormatIdl(*desc->library);
  EXPECT_NE(idl.find("dispinterface _DKadenz"), std::string::npos) << idl;
  EXPECT_NE(idl.find("dispinterface _DKadenzEvents"), std::string::npos) << idl;
  EXPECT_NE(idl.find("Kadenz ActiveX Control module"), std::string::npos) << idl;
}

TEST_F(ControlTest, PasswordAndMatchIdReachRetString) {
  // The simulator answers match-ID queries with 0A1B2C3D4E; the third argument is 3, the same
  // number SetParam selects below.
  Simulator sim(dir_, {"--match", "0A1B2C3D4E"}, 3);
  ASSERT_TRUE(sim.Ready());
  EXPECT_EQ(RetString(), "") << "empty until the first device call";
  EXPECT_EQ(Call("SetParam", {"3"}), 0);
  EXPECT_EQ(RetString(), "") << "SetParam leaves RetString alone";

  // The argument is sent but has no effect on the outcome; the ID comes from the device.
  EXPECT_EQ(Call("ReadMatchID", {"ignored"}), 0);
  EXPECT_EQ(RetString(), "0A1B2C3D4E");
  EXPECT_EQ(Call("ZFMM2_CalcZFMM", {"1234567890", "1", "20121003", "00001234", "150000"}), 0);
  EXPECT_EQ(RetString(), kChequePassword);

  // A Chinese service text sends the first byte of its code page 936 form.
  EXPECT_EQ(Call("ZFMM2_CalcZFMM", {"42", Utf8(u8"中文"), "20240101", "7", "1"}), 0);
  EXPECT_EQ(RetString(), kChinesePassword);

  // Writing RetString succeeds, but the value stays what the last device call left.
  ASSERT_EQ(control_.PutRetString("overwritten"), S_OK);
  EXPECT_EQ(RetString(), kChinesePassword) << "writing RetString keeps the value";
}

TEST_F(ControlTest, FailuresPutTheHeadAndTheChineseMessageInRetString) {
  // The simulator uses one script line per request. The first CalcZFMM sends two requests (status
  // 7, then ok) and returns 0. The second sends two (ok, then status 42) and returns 42.
  // ReadMatchID gets three resend answers and returns 16. The last CalcZFMM gets ok, ok: nine
  // requests in all.
  const std::string script = dir_.path() + "/faults";
  // Match query fails (status 7) but the password command still runs and succeeds; then
  // the password command fails on its own; then a clean success.
  std::ofstream(script) << "status 7\nok\n"
                           "ok\nstatus 42\n"
                           "resend\nresend\nresend\n"
                           "ok\nok\n";
  Simulator sim(dir_, {"--script", script}, 3);
  ASSERT_TRUE(sim.Ready());
  Call("SetParam", {"3"});
  const std::vector<std::string> cheque = {"1234567890", "1", "20121003", "00001234", "150000"};
  const std::string password = kChequePassword;

  EXPECT_EQ(Call("ZFMM2_CalcZFMM", cheque), 0);
  EXPECT_EQ(RetString(), password);
  EXPECT_EQ(Call("ZFMM2_CalcZFMM", cheque), 42);
  // A failed password call fills RetString with twenty F's, the width of a password, followed by
  // the device's Chinese message; a failed match-ID call uses ten F's instead.
  EXPECT_EQ(RetString(), "FFFFFFFFFFFFFFFFFFFF" + Utf8(u8"密码器:金额超限"));
  EXPECT_EQ(Call("ReadMatchID", {""}), 16);
  EXPECT_EQ(RetString(), "FFFFFFFFFF" + Utf8(u8"密码器:数据包接收不完整"));
  EXPECT_EQ(Call("ZFMM2_CalcZFMM", cheque), 0);
  EXPECT_EQ(RetString(), password) << "no trace of the earlier message";

  const auto requests = sim.Requests();
  // 2 + 2 + 3 + 2 requests from the four calls; the first two show that CalcZFMM sends the match
  // query (cmd=31) before the password command (cmd=38).
  ASSERT_EQ(requests.size(), 9u);
  EXPECT_TRUE(requests[0].find("cmd=31") != std::string::npos);
  EXPECT_TRUE(requests[1].find("cmd=38") != std::string::npos);
}

TEST_F(ControlTest, SetParamReadsTheNumberAtTheStartAndIsSharedByEveryInstance) {
  // This simulator is on 7 and uses its default match ID, A1B2C3D4E5.
  Simulator sim(dir_, {}, 7);
  ASSERT_TRUE(sim.Ready());
  // The second instance never calls SetParam itself, so it reaches COM7 only if the port set
  // through control_ is shared between instances.
  KadenzClient other;
  ASSERT_EQ(other.Create(nullptr), S_OK);
  const std::string no_port = "FFFFFFFFFF" + Utf8(u8"串口通讯其它错误[142]");
  struct Case {
    const char* param;
    bool reaches_com7;
  } cases[] = {
      {"7", true}, {"  +7abc", true}, {"\t7.9", true}, {"abc", false},
      {"", false}, {"-7", false},     {"70", false},   {"99999999999999", false},
  };
  for (const auto& c : cases) {
    // SetParam returns 0 whatever the text, so a bad port only shows when a device call is made.
    EXPECT_EQ(Call("SetParam", {c.param}), 0) << c.param;
    LONG result = -999;
    ASSERT_EQ(other.Call("ReadMatchID", {""}, &result), S_OK);
    EXPECT_EQ(result, c.reaches_com7 ? 0 : 142) << "'" << c.param << "'";
    std::string text;
    other.GetRetString(&text);
    EXPECT_EQ(text, c.reaches_com7 ? "A1B2C3D4E5" : no_port) << c.param;
  }
}

TEST_F(ControlTest, UnpluggedDeviceGives142WithItsMessage) {
  // Port 4 is mapped to a path that does not exist, so the call fails before anything is sent.
  setenv("KADENZ_COM4", (dir_.path() + "/missing").c_str(), 1);
  Call("SetParam", {"4"});
  EXPECT_EQ(Call("ZFMM2_CalcZFMM", {"1", "1", "1", "1", "1"}), 142);
  EXPECT_EQ(RetString(), "FFFFFFFFFFFFFFFFFFFF" + Utf8(u8"串口通讯其它错误[142]"));
}

TEST_F(ControlTest, DrawsAnEllipseOnWhiteAndShowsTheAboutBoxAndPropertyPage) {
  ComPtr<IWidgetWindow> window;
  ASSERT_EQ(ComPtr<IDispatch>(control_.Dispatch()).As(IID_IWidgetWindow, &window), S_OK);
  QWidget* widget = nullptr;
  ASSERT_EQ(window->GetWidget(&widget), S_OK);
  ASSERT_NE(widget, nullptr);
  // At 60 by 30 the ellipse's centre is (30, 15), and its left and top edges fall on known pixels.
  widget->resize(60, 30);
  const QImage image = widget->grab().toImage();
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white)) << "corner outside the ellipse";
  // The ellipse is only outlined, so its inside stays white.
  EXPECT_EQ(image.pixelColor(30, 15), QColor(Qt::white)) << "inside the ellipse";
  EXPECT_LT(image.pixelColor(0, 15).lightness(), 100) << "ellipse touches the left edge";
  EXPECT_LT(image.pixelColor(30, 0).lightness(), 100) << "ellipse touches the top edge";

  QString caption, text;
  // AboutBox runs the dialog modally and does not return until it closes. The timer fires inside
  // that modal loop every 10 ms and does nothing until the dialog is the active modal widget.
  QTimer closer;  // answers the modal box as a user would, once it is up
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    closer.stop();
    caption = dialog->windowTitle();
    if (auto* label = dialog->findChild<QLabel*>("text")) text = label->text();
    if (auto* ok = dialog->findChild<QAbstractButton*>("ok")) ok->click();
    dialog->reject();  // in case the button was not found
  });
  closer.start(10);
  LONG ignored = 0;
  // Call returns only after the timer has closed the box, so caption and text are filled in by the
  // time they are checked.
  EXPECT_EQ(control_.Call("AboutBox", {}, &ignored), S_OK);
  EXPECT_EQ(caption, "About Kadenz Control");
  EXPECT_EQ(text, "Kadenz Control, Version 1.0");

  ComPtr<IWidgetWindow> page;
  ASSERT_EQ(CreateInstanceByName(kPropPageProgId, IID_IWidgetWindow, page.OutVoid()), S_OK);
  QWidget* page_widget = nullptr;
  ASSERT_EQ(page->GetWidget(&page_widget), S_OK);
  EXPECT_EQ(page_widget->windowTitle(), "General");
  auto* label = page_widget->findChild<QLabel*>("text");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(),
            "TODO: Place controls to manipulate properties of Kadenz Control on this dialog.");
}

// ---- The kadenz tool, one fresh process per run -------------------------------------------

struct ToolRun {
  int exit_code;
  std::string out;
  std::string err;
};

ToolRun RunKadenz(const TempFolder& cwd, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {ts::testing::BinaryDir() + "/bin/kadenz"};
  argv.insert(argv.end(), args.begin(), args.end());
  // The tool's stdout and stderr go to files in its working folder, which are read back after it
  // ends.
  const std::string out = cwd.path() + "/tool.out", err = cwd.path() + "/tool.err";
  const std::string saved = std::filesystem::current_path();
  // The test process changes folder only around Spawn, so the child starts in cwd, where any
  // zfmmlog.log is written; the old folder is restored at once.
  std::filesystem::current_path(cwd.path());
  const pid_t pid = ts::testing::Spawn(argv, out, err);
  std::filesystem::current_path(saved);
  return {ts::testing::Wait(pid), ReadFile(out), ReadFile(err)};
}

// Without --port the port is 0. That is reported on stdout as the failure text, and on stderr as
// the code plus a hint, with no trace file.
TEST(KadenzTool, PortNeverSetFailsWith142AndWritesNoTraceFile) {
  TempFolder cwd;
  const ToolRun run = RunKadenz(cwd, {"match"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "FFFFFFFFFF" + Utf8(u8"串口通讯其它错误[142]") + "\n");
  EXPECT_EQ(run.err,
            "142\nkadenz: COM0: no port is set; give the device's COM port number (1 to 255).\n");
  EXPECT_FALSE(std::filesystem::exists(cwd.path() + "/zfmmlog.log"));
}

TEST(KadenzTool, ComputesThePasswordAndWritesNoTraceFile) {
  TempFolder cwd;
  Simulator sim(cwd, {}, 3);
  ASSERT_TRUE(sim.Ready());
  const ToolRun run =
      RunKadenz(cwd, {"--port", "3", "calc", "1234567890", "1", "20121003", "00001234", "150000"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kChequePassword) + "\n");
  EXPECT_FALSE(std::filesystem::exists(cwd.path() + "/zfmmlog.log"));
}

TEST(KadenzTool, PathThatIsNotACharacterDeviceGives142) {
  TempFolder cwd;
  const std::string file = cwd.path() + "/plain";
  std::ofstream(file) << "x";
  // A plain file is mapped to COM6, so the path exists but is not a character device.
  setenv("KADENZ_COM6", file.c_str(), 1);
  const ToolRun run = RunKadenz(cwd, {"--port", "6", "match"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "142\nkadenz: COM6: " + file +
                         " is not a serial port; COM6 must lead to the device's serial port "
                         "($KADENZ_COM6 names it).\n");
  EXPECT_FALSE(std::filesystem::exists(cwd.path() + "/zfmmlog.log"));
}

TEST(KadenzTool, TraceFileIsCreatedAtTheFirstFailureAndTruncatedByTheNextRun) {
  TempFolder cwd;
  const std::string trace = cwd.path() + "/zfmmlog.log";
  {
    // The silent simulator never answers, so the read times out with 131. The inner scope ends
    // that simulator before the next one starts on the same port.
    Simulator silent(cwd, {"--silent"}, 3);
    ASSERT_TRUE(silent.Ready());
    const ToolRun run = RunKadenz(cwd, {"--port", "3", "match"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "FFFFFFFFFF" + Utf8(u8"串口通讯其它错误[131]") + "\n");
    EXPECT_EQ(run.err, "131\nkadenz: COM3 (" + silent.link() +
                           "): the device did not answer; check that it is switched on and "
                           "connected to this port, and that COM3 is the device's port.\n");
    // A trace line is the source location in brackets, then the failure; the file is compared
    // exactly.
    EXPECT_EQ(ReadFile(trace), "[paydevice/ZFMMFront:366]readdata CommTimeouts error\n");
  }
  // A second run, against a simulator that sends overlong answers, fails with 262; its trace
  // replaces the first run's line instead of adding to it.
  Simulator overlong(cwd, {"--overlong"}, 3);
  ASSERT_TRUE(overlong.Ready());
  const ToolRun run = RunKadenz(cwd, {"--port", "3", "match"});
  EXPECT_EQ(run.out, "FFFFFFFFFF" + Utf8(u8"接收的数据太长，超过256") + "\n");
  // For this failure stderr holds only the code, with no explanation line.
  EXPECT_EQ(run.err, "262\n");
  EXPECT_EQ(ReadFile(trace), "[paydevice/ZFMMFront:373]data full >256 error\n")
      << "a new run starts the file afresh";
}

TEST(KadenzTool, PortMapFileNamesTheDeviceOfAPort) {
  TempFolder cwd;
  Simulator sim(cwd, {"--match", "0102030405"}, 11);
  ASSERT_TRUE(sim.Ready());
  // With the variable unset, only ports.conf can say where COM11 leads.
  unsetenv("KADENZ_COM11");
  std::filesystem::create_directories(cwd.path() + "/config/tessaro");
  // ports.conf is read from $XDG_CONFIG_HOME/tessaro; its lines have the form "COMn = path", and
  // lines starting with # are ignored.
  std::ofstream(cwd.path() + "/config/tessaro/ports.conf")
      << "# the device\nCOM11 = " << sim.link() << "\n";
  const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  setenv("XDG_CONFIG_HOME", (cwd.path() + "/config").c_str(), 1);
  const ToolRun run = RunKadenz(cwd, {"--port", "11", "match"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "0102030405\n");
  // A KADENZ_COM11 variable takes precedence over ports.conf, even though the file names a working
  // device.
  setenv("KADENZ_COM11", (cwd.path() + "/missing").c_str(), 1);
  const ToolRun env_wins = RunKadenz(cwd, {"--port", "11", "match"});
  EXPECT_EQ(env_wins.err,
            "142\nkadenz: COM11: there is no serial port " + cwd.path() +
                "/missing; check that the device is plugged in and that COM11 leads to its port "
                "($KADENZ_COM11 names it).\n");
  unsetenv("KADENZ_COM11");
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST(KadenzTool, TraceFileThatIsASymbolicLinkIsNotFollowed) {
  TempFolder cwd;
  const std::string victim = cwd.path() + "/precious";
  std::ofstream(victim) << "keep me";
  // zfmmlog.log is a symbolic link to another file, which must not be written through it.
  ASSERT_EQ(symlink(victim.c_str(), (cwd.path() + "/zfmmlog.log").c_str()), 0);
  Simulator overlong(cwd, {"--overlong"}, 3);
  ASSERT_TRUE(overlong.Ready());
  const ToolRun run = RunKadenz(cwd, {"--port", "3", "match"});
  // The link works on without its trace, and says so once.
  EXPECT_EQ(run.err, "zfmmlog.log cannot be written in " + cwd.path() +
                         " (Too many levels of symbolic links); link failures are not "
                         "recorded\n262\n");
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(cwd.path() + "/zfmmlog.log"));
}

// Runs kadenz with `args` in a session of its own whose controlling terminal is a fresh
// pseudo-terminal (as in a user's shell), the environment variable `setting` set. Returns
// the exit code and what it wrote to the terminal; `before` and `after` get the terminal's
// settings before the run and after kadenz has ended.
int KadenzOnATerminal(const std::vector<std::string>& args, const std::string& setting,
                      std::string& written, termios& before, termios& after) {
  int master = -1, slave = -1;
  // The parent keeps the slave end open, so the terminal's settings can still be read after the
  // child has exited.
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  tcgetattr(slave, &before);
  std::vector<std::string> argv = {ts::testing::BinaryDir() + "/bin/kadenz"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  // `setting` has the form NAME=value and is split at its first '='.
  const size_t eq = setting.find('=');
  const pid_t pid = fork();
  if (pid == 0) {
    // setsid leaves the child with no controlling terminal; TIOCSCTTY then makes the
    // pseudo-terminal its controlling terminal, so /dev/tty in the child refers to it.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    // stdin, stdout and stderr all go to the terminal, so `written` gets both output streams
    // mixed, as a user would see them.
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    setenv(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str(), 1);
    execv(cargv[0], cargv.data());
    // Runs only if execv fails; _exit skips the test framework's exit handlers in the forked copy.
    _exit(127);
  }
  int status = -1;
  char buffer[4096];
  // The master is drained while the child runs, so the child never blocks on a full terminal
  // buffer; its exit is checked after each poll.
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) written.append(buffer, static_cast<size_t>(n));
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
  }
  // After the child has exited, output still buffered is read until 100 ms pass with nothing more.
  pollfd p{master, POLLIN, 0};
  while (poll(&p, 1, 100) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    written.append(buffer, static_cast<size_t>(n));
  }
  tcgetattr(slave, &after);
  close(slave);
  close(master);
  // -1 means the child was ended by a signal, or the terminal could not be opened.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KadenzTool, TheUsersOwnTerminalIsNoDevicePortAndIsLeftAsItWas) {
  for (const char* port : {"/dev/tty", "SELF"}) {
    std::string written;
    termios before{}, after{};
    // "SELF": the terminal's own name, found by the child through /proc.
    const std::string setting =
        std::string("KADENZ_COM7=") + (std::string(port) == "SELF" ? "/proc/self/fd/0" : port);
    const int code = KadenzOnATerminal({"--port", "7", "match"}, setting, written, before, after);
    SCOPED_TRACE(port);
    EXPECT_EQ(code, 1) << written;
    EXPECT_NE(written.find("own terminal"), std::string::npos) << written;
    EXPECT_EQ(written.find("\x02"), std::string::npos) << "no frame was sent to the terminal";
    // The line, input, output and control flags and the output speed must all be unchanged,
    // meaning kadenz did not reconfigure the terminal.
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  }
}

TEST(KadenzTool, ADevicePortIsGivenBackWithTheSettingsItHad) {
  TempFolder cwd;
  Simulator sim(cwd, {}, 3);
  ASSERT_TRUE(sim.Ready());
  // O_NOCTTY keeps the device from becoming the test's controlling terminal. The same descriptor
  // stays open to read the settings before and after the tool's run.
  const int fd = open(sim.link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(fd, &before), 0);
  const ToolRun run = RunKadenz(cwd, {"--port", "3", "match"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  termios after{};
  ASSERT_EQ(tcgetattr(fd, &after), 0);
  close(fd);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST(KadenzTool, TraceFileThatCannotBeWrittenIsSaidOnceOnStderr) {
  TempFolder cwd;
  // A folder at the trace path makes opening the trace file fail with "Is a directory".
  std::filesystem::create_directory(cwd.path() + "/zfmmlog.log");  // in the file's way
  Simulator silent(cwd, {"--silent"}, 3);
  ASSERT_TRUE(silent.Ready());
  const ToolRun run = RunKadenz(cwd, {"--port", "3", "match"});
  EXPECT_EQ(run.exit_code, 1);
  const std::string said = "zfmmlog.log cannot be written in " + cwd.path() +
                           " (Is a directory); link failures are not recorded\n";
  EXPECT_TRUE(run.err.starts_with(said)) << run.err;
  // The search starts at offset 1, so it can only find a second copy of the notice.
  EXPECT_EQ(run.err.find(said, 1), std::string::npos) << "said once: " << run.err;
}

TEST(KadenzTool, UsageErrorsSayWhatIsExpected) {
  TempFolder cwd;
  // The cases are: calc with too few numbers, --port with no value, an unknown command, and a port
  // with no command; each must exit 2 with a "kadenz: " message.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"calc", "1", "2"}, {"--port"}, {"frobnicate"}, {"--port", "3"}}) {
    const ToolRun run = RunKadenz(cwd, args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.err.starts_with("kadenz: ")) << run.err;
  }
}

}  // namespace
}  // namespace kadenz
