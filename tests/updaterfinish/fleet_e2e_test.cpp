// Many workstations upgrading at once: eight real updaters, each in an installation folder of
// its own with its own records, on one X server, against one nginx on 127.0.0.1 that serves a
// release published by upgrade-publish. Every installation must end byte for byte the
// release, with its own records migrated and the new bill application started; none may hang,
// also when nginx goes down for a few seconds in the middle of the downloads.
#include <algorithm>
#include <chrono>
#include <random>

#include "tests/updaterfinish/as_a_user.h"

namespace ts::updater::e2e {
namespace {

// How many workstations: 8, or TS_FLEET_SIZE (the fleet benchmark runs 1 and 16).
int FleetSize() {
  const char* size = std::getenv("TS_FLEET_SIZE");
  return size && std::atoi(size) > 0 ? std::atoi(size) : 8;
}
constexpr const char* kCaption = "软件升级精灵";

class Fleet : public ::testing::Test {
 protected:
  struct Workstation {
    TempFolder inst, runtime;
    pid_t pid = -1;
    bool killed = false;
    std::string Folder() const { return inst.path(); }
  };

  // For the outage, nginx hands each answer out at 512 KiB/s, so that some download is still
  // under way when every workstation has reached it and nginx is stopped; for the killed updaters
  // at 256 KiB/s, so that each is seen in the middle of its download.
  Fleet() : nginx_(RateLimit()) {}
  static std::string RateLimit() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (name.find("Nginx") != std::string::npos) return "    limit_rate 512k;\n";
    if (name.find("Killed") != std::string::npos) return "    limit_rate 256k;\n";
    return "";
  }

  void SetUp() override {
    if (Shell("command -v xdotool").empty() || Shell("command -v Xvfb").empty()) {
      GTEST_SKIP() << "xdotool or Xvfb missing (scripts/setup-deps installs them)";
    }
    ASSERT_TRUE(x_.ready());
    const std::string r = nginx_.Root() + "/release/";
    WriteFile(r + "TessaroProj.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started-new\"\n");
    std::string big(3 << 20, '\0');
    std::mt19937 random(11);
    for (auto& c : big) c = static_cast<char>(random());
    WriteFile(r + "data/big.bin", big);
    WriteFile(r + "Template/bill.lw", "release template");
    MakeDatabase(r + "data/tessaro.mdb",
                 std::string(kSchema) +
                     "INSERT INTO BatchBillPrintRecords VALUES(9,'sample',1);"
                     "INSERT INTO Operators VALUES('admin','36184052',0);");
    const std::string tool = ProgramDir() + "/upgrade-publish";
    const std::string key = work_.path() + "release.key";
    publicKey_ = Shell(tool + " keygen --key " + key + " 2>/dev/null").substr(0, 64);
    ASSERT_EQ(publicKey_.size(), 64u);
    // Locations relative to the info file, as a release meant for mirrors is published.
    ASSERT_EQ(
        std::system((tool + " --release " + r + " --version 2.0.0.0 --base-url release --key " +
                     key + " --out " + nginx_.Root() + " >/dev/null")
                        .c_str()),
        0);
    for (int i = 0; i < FleetSize(); ++i) {
      auto& w = *fleet_.emplace_back(std::make_unique<Workstation>());
      const std::string p = w.Folder();
      fs::copy_file(ProgramDir() + "/updater", p + "updater");
      WriteFile(p + "TessaroProj.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started-old\"\n");
      fs::permissions(p + "TessaroProj.exe", fs::perms::owner_all);
      WriteFile(p + "sysconfig.ini", "[user]\nstation=" + std::to_string(i) + "\n");
      fs::create_directories(p + "data");
      db::SetWorkgroupUser(p + "data/ticketkey.mdw", "harlow", "Tq7r#Hm2Lw9vE", 1000);
      MakeDatabase(p + "data/tessaro.mdb",
                   std::string(kSchema) + "INSERT INTO BatchBillPrintRecords VALUES(" +
                       std::to_string(i) + ",'payee " + std::to_string(i) + "',12.5);" +
                       "INSERT INTO Operators VALUES('admin','36184052',0);");
      MakeDatabase(p + "Template/UpdateTemplate.lw", "PRAGMA user_version=1;");
      WriteFile(p + "Template/cheque.tpl", "template of workstation " + std::to_string(i));
    }
  }

  void StartAll() {
    for (auto& w : fleet_) Start(*w);
  }

  void Start(Workstation& w) {
    const pid_t test = ::getpid();
    fs::permissions(w.runtime.path(), fs::perms::owner_all);
    w.pid = ::fork();
    if (w.pid == 0) {
      ::ts::testing::EndWithTest(test);
      std::vector<std::string> env = {"DISPLAY=" + x_.Display(),
                                      "QT_QPA_PLATFORM=xcb",
                                      "XDG_RUNTIME_DIR=" + w.runtime.path(),
                                      "UPDATER_INFO_URL=" + nginx_.Url("/TessaroUpgrade.inf"),
                                      "UPDATER_PUBLIC_KEY=" + publicKey_,
                                      "LC_ALL=zh_CN.UTF-8"};
      for (auto& e : env) ::putenv(e.data());
      const int err = ::open((w.Folder() + "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      ::execl((w.Folder() + "updater").c_str(), "updater", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  std::string Xdo(const std::string& args) {
    return Shell("DISPLAY=" + x_.Display() + " timeout 20 xdotool " + args + " 2>/dev/null");
  }

  Workstation* OwnerOf(const std::string& window) {
    const pid_t pid = std::atoi(Xdo("getwindowpid " + window).c_str());
    for (auto& w : fleet_) {
      if (w->pid == pid) return w.get();
    }
    return nullptr;
  }

  // The bytes of big.bin downloaded so far (into its partial file).
  static uint64_t StagedBytes(const Workstation& w) {
    std::error_code ec;
    const auto size = fs::file_size(w.Folder() + "UpdateTempFile/data/big.bin.part", ec);
    return ec ? 0 : size;
  }

  // A server that cannot be reached ends an updater's run when it asks for the info file or
  // starts a release file (as it should: the bill application is started), while a body that
  // breaks off is resumed. big.bin is the last file fetched (files come in path order), so a
  // workstation inside its body or past it makes no new request that an outage could end.
  bool PastNewRequests(const Workstation& w) {
    return w.pid <= 0 || StagedBytes(w) > 0 ||
           fs::exists(w.Folder() + "UpdateTempFile/data/big.bin") || Installed(w);
  }

  bool Installed(const Workstation& w) {
    return ReadFile(w.Folder() + "data/big.bin") ==
               ReadFile(nginx_.Root() + "/release/data/big.bin") &&
           !fs::exists(w.Folder() + "UpdateTempFile/TessaroProj.exe") &&
           ReadFile(w.Folder() + "TessaroProj.exe").find("started-new") != std::string::npos;
  }

  // Plays the user at every workstation until all updaters have ended (false after `ms`, the
  // ones still running then killed): accepts each upgrade question and confirms each
  // completion page once that installation is complete. `during` runs once, when every
  // workstation is past its last new request (see PastNewRequests) and one is still inside
  // big.bin's body; `each` at every round for every workstation whose updater runs.
  bool ClickThrough(int ms, const std::function<void()>& during = nullptr,
                    const std::function<void(Workstation&)>& each = nullptr) {
    bool duringDone = !during;
    // By the clock: one round of clicks takes long on a busy machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      ended = [&] {
        bool running = false;
        for (auto& w : fleet_) {
          if (w->pid > 0 && ::waitpid(w->pid, nullptr, WNOHANG) == w->pid) w->pid = 0;
          running = running || w->pid > 0;
          if (each && w->pid > 0) each(*w);
        }
        if (!duringDone &&
            std::all_of(fleet_.begin(), fleet_.end(),
                        [&](auto& w) { return PastNewRequests(*w); }) &&
            std::any_of(fleet_.begin(), fleet_.end(),
                        [](auto& w) { return StagedBytes(*w) > 0; })) {
          duringDone = true;
          during();
        }
        std::istringstream ids(Xdo("search --onlyvisible --name ."));
        for (std::string id; ids >> id;) {
          std::string name = Xdo("getwindowname " + id);
          if (!name.starts_with(kCaption)) continue;
          Workstation* owner = OwnerOf(id);
          const std::string geometry = Xdo("getwindowgeometry " + id);
          std::smatch m;
          if (!owner || !std::regex_search(geometry, m, std::regex("Geometry: (\\d+)x(\\d+)")))
            continue;
          const int width = std::stoi(m[1]), height = std::stoi(m[2]);
          // The windows of all workstations stand at the same place: the one clicked is
          // raised first.
          if (width == 318) {  // the upgrade question: "开始升级"
            Xdo("windowraise " + id + " mousemove --window " + id + " 161 " +
                std::to_string(height - 25) + " click 1");
          } else if (width == 463 && Installed(*owner)) {  // the completion page's finish
            Xdo("windowraise " + id + " mousemove --window " + id + " 333 260 click 1");
          }
        }
        return !running;
      }();
      if (!ended) ::usleep(200 * 1000);
    }
    if (!ended) state_ = State();
    for (auto& w : fleet_) {
      if (w->pid > 0) {
        ::kill(w->pid, SIGKILL);
        ::waitpid(w->pid, nullptr, 0);
      }
    }
    return ended;
  }

  // What each workstation shows and holds, for a failure's message.
  std::string State() {
    std::string out;
    std::istringstream ids(Xdo("search --onlyvisible --name ."));
    for (std::string id; ids >> id;) {
      out += "window " + id + " '" + Xdo("getwindowname " + id) + "' pid " +
             Xdo("getwindowpid " + id) + " " + Xdo("getwindowgeometry " + id) + "\n";
    }
    for (auto& w : fleet_) {
      out += w->Folder() + ": pid " + std::to_string(w->pid) +
             (fs::exists(w->Folder() + "started-old") ? " started-old" : "") +
             (fs::exists(w->Folder() + "started-new") ? " started-new" : "") + " installed " +
             std::to_string(Installed(*w)) + " " + ReadFile(w->Folder() + "stderr") + "\n";
    }
    return out;
  }

  void ExpectEveryInstallationUpgraded() {
    for (int i = 0; i < FleetSize(); ++i) {
      const Workstation& w = *fleet_[static_cast<size_t>(i)];
      SCOPED_TRACE("workstation " + std::to_string(i));
      const std::string p = w.Folder();
      for (const char* file : {"TessaroProj.exe", "data/big.bin", "Template/bill.lw"}) {
        EXPECT_TRUE(ReadFile(p + file) == ReadFile(nginx_.Root() + "/release/" + file)) << file;
      }
      EXPECT_EQ(Sql(p + "data/tessaro.mdb", "SELECT * FROM BatchBillPrintRecords;"),
                std::to_string(i) + "|payee " + std::to_string(i) + "|12.5\n");
      EXPECT_EQ(ReadFile(p + "sysconfig.ini"), "[user]\nstation=" + std::to_string(i) + "\n");
      EXPECT_EQ(ReadFile(p + "Template/cheque.tpl"),
                "template of workstation " + std::to_string(i));
      EXPECT_TRUE(WaitFor([&] { return fs::exists(p + "started-new"); }, 10000))
          << ReadFile(p + "stderr");
      EXPECT_FALSE(fs::exists(p + "started-old")) << ReadFile(p + "stderr");
    }
  }

  XServer x_;
  Nginx nginx_;
  TempFolder work_;
  std::string publicKey_, state_;
  std::vector<std::unique_ptr<Workstation>> fleet_;
};

TEST_F(Fleet, EightUpdatersAtOnceEachInstallTheWholeRelease) {
  const auto start = std::chrono::steady_clock::now();
  StartAll();
  ASSERT_TRUE(ClickThrough(240000)) << state_;
  const auto wall = std::chrono::steady_clock::now() - start;
  ExpectEveryInstallationUpgraded();
  const auto [served, release] = BytesServedAndReleaseSize(nginx_);
  EXPECT_EQ(served, release * static_cast<uint64_t>(FleetSize()));  // each file once
  // The fleet benchmark's figures: the run's wall time, the bytes served, the release's size.
  if (const char* figures = std::getenv("TS_FLEET_FIGURES")) {
    std::ofstream(figures) << std::chrono::duration<double>(wall).count() << " " << served << " "
                           << release << "\n";
  }
}

// Each updater is killed (SIGKILL) in the middle of its download and started again at once,
// as a workstation switched off and on: every one resumes from its partial file, and nginx
// serves little more than one release per workstation.
TEST_F(Fleet, EightUpdatersKilledMidDownloadResumeOnTheirNextStart) {
  const auto start = std::chrono::steady_clock::now();
  StartAll();
  ASSERT_TRUE(ClickThrough(300000, nullptr, [&](Workstation& w) {
    if (w.killed || StagedBytes(w) < (512 << 10)) return;
    ::kill(w.pid, SIGKILL);
    ::waitpid(w.pid, nullptr, 0);
    w.killed = true;
    Start(w);
  })) << state_;
  const auto wall = std::chrono::steady_clock::now() - start;
  ExpectEveryInstallationUpgraded();
  for (const auto& w : fleet_) EXPECT_TRUE(w->killed) << w->Folder();
  const auto [served, release] = BytesServedAndReleaseSize(nginx_);
  const uint64_t fleet = release * static_cast<uint64_t>(FleetSize());
  EXPECT_GE(served, fleet);
  EXPECT_LT(served, fleet + fleet / 16) << nginx_.AccessLog();
  // One request for the rest of big.bin per workstation.
  size_t rests = 0;
  for (size_t at = 0;
       (at = nginx_.AccessLog().find("/release/data/big.bin 206 ", at)) != std::string::npos;
       ++at) {
    ++rests;
  }
  EXPECT_EQ(rests, fleet_.size()) << nginx_.AccessLog();
  if (const char* figures = std::getenv("TS_FLEET_FIGURES")) {
    std::ofstream(figures) << std::chrono::duration<double>(wall).count() << " " << served << " "
                           << release << "\n";
  }
}

// nginx goes down for four seconds while the release files are under way: every updater
// resumes once it is back, and none hangs.
TEST_F(Fleet, EightUpdatersRideOutNginxStoppedForSecondsMidDownload) {
  StartAll();
  ASSERT_TRUE(ClickThrough(300000, [&] {
    nginx_.Stop();
    ::usleep(4000 * 1000);
    nginx_.Start();
  })) << state_;
  ExpectEveryInstallationUpgraded();
  // Some download was broken off and resumed: a 206 for the rest of a release file.
  EXPECT_NE(nginx_.AccessLog().find("/release/data/big.bin 206 "), std::string::npos)
      << nginx_.AccessLog();
}

}  // namespace
}  // namespace ts::updater::e2e
