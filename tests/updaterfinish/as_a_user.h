// The updater as a user meets it: the real program on an X server of the test's own (Xvfb),
// its windows found and clicked with xdotool, the bill application a script that leaves a mark
// when it starts, and the release published and signed by upgrade-publish. Header-only.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>

#include "platform/db/workgroup.h"
#include "tests/updater/servers.h"

namespace ts::updater::e2e {

using testing::Nginx;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;
namespace fs = std::filesystem;

inline std::string BinaryDir() {
  const char* dir = std::getenv("TS_BINARY_DIR");
  return dir ? std::string(dir) : std::string("build");
}

// The folder of the programs under test (updater, upgrade-publish): the build's bin/, or
// TS_PROGRAM_DIR when set (the package test sets /usr/bin to run the installed ones).
inline std::string ProgramDir() {
  const char* dir = std::getenv("TS_PROGRAM_DIR");
  return dir && *dir ? std::string(dir) : BinaryDir() + "/bin";
}

// The standard output of a shell command ("" when it fails).
inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    if (::pclose(pipe) != 0) return "";
  }
  return out;
}

inline bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    if (done()) return true;
    ::usleep(100 * 1000);
  }
  return done();
}

// Runs SQL on an SQLite file with the sqlite3 command line, an outside witness of what the
// updater wrote; returns its output, one "a|b" line per row.
inline std::string Sql(const std::string& path, const std::string& sql) {
  fs::create_directories(fs::path(path).parent_path());
  const std::string script = path + ".sql";
  WriteFile(script, sql);
  std::string out = Shell("sqlite3 -batch -bail -nullvalue NULL '" + path + "' < '" + script + "'");
  fs::remove(script);
  return out;
}

inline void MakeDatabase(const std::string& path, const std::string& sql) {
  ASSERT_EQ(Sql(path, sql + "SELECT 'made';"), "made\n") << sql;
}

inline const char* kSchema =
    "CREATE TABLE BatchBillPrintRecords(id INTEGER, payee TEXT, amount REAL);"
    "CREATE TABLE Operators(Log_Name TEXT, User_Password TEXT, Permission INTEGER);";

// The body bytes nginx sent for the release's files, and the release's own size.
inline std::pair<uint64_t, uint64_t> BytesServedAndReleaseSize(const Nginx& nginx) {
  uint64_t served = 0, release = 0;
  std::istringstream log(nginx.AccessLog());
  for (std::string path, status, bytes; log >> path >> status >> bytes;) {
    if (path.starts_with("/release/")) served += std::stoull(bytes);
  }
  for (const auto& e : fs::recursive_directory_iterator(nginx.Root() + "/release")) {
    if (e.is_regular_file()) release += e.file_size();
  }
  return {served, release};
}

// An X server of our own; it picks a free display number itself (-displayfd) and is stopped
// with the object. It never resets (-noreset): by default an X server regenerates itself when
// its last client leaves, and a program that connects during that moment (the next updater
// started after one ended) is refused.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::ts::testing::EndWithTest(test);
      ::close(fds[0]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // The number arrives as one line once the server accepts connections.
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }

 private:
  std::string display_;
  pid_t pid_ = -1;
};

// The real updater in an installation folder of its own, on its own X server.
class UpdaterOnX : public ::testing::Test {
 protected:
  // `nginxConfig`: directives for nginx's server block (a rate limit, say).
  explicit UpdaterOnX(const std::string& nginxConfig = "") : nginx_(nginxConfig) {}

  void SetUp() override {
    if (Shell("command -v xdotool").empty() || Shell("command -v Xvfb").empty()) {
      GTEST_SKIP() << "xdotool or Xvfb missing (scripts/setup-deps installs them)";
    }
    ASSERT_TRUE(x_.ready());
    p_ = inst_.path();
    infoUrl_ = nginx_.Url("/TessaroUpgrade.inf");
    fs::copy_file(ProgramDir() + "/updater", p_ + "updater");
    WriteFile(p_ + "TessaroProj.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started-old\"\n");
    fs::permissions(p_ + "TessaroProj.exe", fs::perms::owner_all);
    WriteFile(p_ + "sysconfig.ini", "[user]\nprinter=counter 2\n");
  }

  // The user's data that an installation carries into the release: the workgroup file, the
  // database with one record, the templates.
  void AddUserData() {
    fs::create_directories(p_ + "data");
    db::SetWorkgroupUser(p_ + "data/ticketkey.mdw", "harlow", "Tq7r#Hm2Lw9vE", 1000);
    MakeDatabase(p_ + "data/tessaro.mdb",
                 std::string(kSchema) +
                     "INSERT INTO BatchBillPrintRecords VALUES(1,'O''Brien 张三',12.5);"
                     "INSERT INTO Operators VALUES('admin','36184052',0);");
    MakeDatabase(p_ + "Template/UpdateTemplate.lw", "PRAGMA user_version=1;");
    WriteFile(p_ + "Template/cheque.tpl", "user template");
  }

  // The release's own database (needed by the installation step).
  void AddReleaseDatabase() {
    const std::string r = nginx_.Root() + "/release/";
    MakeDatabase(r + "data/tessaro.mdb",
                 std::string(kSchema) +
                     "INSERT INTO BatchBillPrintRecords VALUES(9,'sample',1);"
                     "INSERT INTO Operators VALUES('admin','36184052',0);");
  }

  // Signs the release under nginx's html/release/ as version 2.0.0.0 with its files listed at
  // `baseUrl` (nginx's /release by default); the info file is served by nginx. The key is made
  // at the first call; later calls publish again with it.
  void Publish(std::string baseUrl = "") {
    if (baseUrl.empty()) baseUrl = nginx_.Url("/release");
    const std::string tool = ProgramDir() + "/upgrade-publish";
    const std::string key = work_.path() + "release.key";
    publicKey_ =
        Shell(tool + (fs::exists(key) ? " pubkey" : " keygen") + " --key " + key + " 2>/dev/null")
            .substr(0, 64);
    ASSERT_EQ(publicKey_.size(), 64u);
    ASSERT_EQ(std::system((tool + " --release " + nginx_.Root() +
                           "/release/ --version 2.0.0.0 --base-url " + baseUrl + " --key " + key +
                           " --message 修复打印偏移 --out " + nginx_.Root() + " >/dev/null")
                              .c_str()),
              0);
  }

  // Starts the updater; with `uid` other than 0 as that user (and group), with a runtime folder
  // and home of that user's own, its stderr going to `stderrFile` (default p_ + "stderr").
  // Returns its pid (also kept in pid_).
  pid_t StartUpdater(uid_t uid = 0, std::string stderrFile = "") {
    if (stderrFile.empty()) stderrFile = p_ + "stderr";
    std::string runtime = runtime_.path();
    if (uid != 0) {
      runtime = work_.path() + "runtime-" + std::to_string(uid) + "/";
      fs::create_directories(runtime + "home");
      Shell("chown -R " + std::to_string(uid) + ":" + std::to_string(uid) + " '" + runtime + "'");
    }
    fs::permissions(runtime, fs::perms::owner_all);  // as a runtime folder must be
    const pid_t test = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::vector<std::string> env = {
          "DISPLAY=" + x_.Display(),          "QT_QPA_PLATFORM=xcb",
          "XDG_RUNTIME_DIR=" + runtime,       "UPDATER_INFO_URL=" + infoUrl_,
          "UPDATER_PUBLIC_KEY=" + publicKey_, "LC_ALL=zh_CN.UTF-8"};
      if (uid != 0) env.push_back("HOME=" + runtime + "home");
      env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
      for (auto& e : env) ::putenv(e.data());
      int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err, 2);
      if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) {
        ::_exit(126);
      }
      // After the change of user, which clears the parent-death signal.
      ::ts::testing::EndWithTest(test);
      std::vector<char*> argv{const_cast<char*>("updater")};
      for (auto& a : args_) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv((p_ + "updater").c_str(), argv.data());
      ::_exit(127);
    }
    return pid_ = pid;
  }

  // An updater a failed test left running ends with it, before its X server and nginx do.
  void TearDown() override {
    if (pid_ > 0 && Running()) Ended(0);
  }

  // Waits until the process ends by itself; returns false (and kills it) after `ms`.
  bool Ended(int ms) {
    return WaitFor([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, ms) ||
           (::kill(pid_, SIGKILL), ::waitpid(pid_, nullptr, 0), false);
  }

  std::string Xdo(const std::string& args) {
    return Shell("DISPLAY=" + x_.Display() + " timeout 20 xdotool " + args + " 2>/dev/null");
  }

  // The visible windows whose caption is `title` (or starts with it when `prefix`), oldest
  // first. Captions are read as UTF-8 (_NET_WM_NAME); xdotool's own name search only sees the
  // legacy property.
  std::vector<std::string> Windows(const std::string& title, bool prefix = false) {
    std::vector<std::string> ids;
    std::istringstream out(Xdo("search --onlyvisible --name ."));
    for (std::string id; out >> id;) {
      std::string name = Xdo("getwindowname " + id);
      if (!name.empty() && name.back() == '\n') name.pop_back();
      if (prefix ? name.starts_with(title) : name == title) ids.push_back(id);
    }
    return ids;
  }

  // A window's width and height (0, 0 when it is gone).
  std::pair<int, int> Size(const std::string& window) {
    std::smatch m;
    const std::string geometry = Xdo("getwindowgeometry " + window);
    if (!std::regex_search(geometry, m, std::regex("Geometry: (\\d+)x(\\d+)"))) return {0, 0};
    return {std::stoi(m[1]), std::stoi(m[2])};
  }

  void Click(const std::string& window, int x, int y) {
    Xdo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " click 1");
  }

  // The upgrade question (318 wide) and the download wizard (463 wide) share their caption.
  // Clicks "开始升级" (124..199 across, 19..42 down in the 55 high bottom panel) until the
  // wizard is up.
  bool AcceptUpgrade() {
    return WaitFor(
        [&] {
          bool wizard = false;
          for (const auto& window : Windows("软件升级精灵")) {
            const auto [width, height] = Size(window);
            if (width == 318) Click(window, 161, height - 55 + 30);
            wizard = wizard || width == 463;
          }
          return wizard;
        },
        30000);
  }

  // Clicks "开始升级" until the upgrade question has gone (whatever follows it).
  bool StartUpgrade() {
    bool seen = false;
    return WaitFor(
        [&] {
          bool question = false;
          for (const auto& window : Windows("软件升级精灵")) {
            const auto [width, height] = Size(window);
            if (width != 318) continue;
            question = seen = true;
            Click(window, 161, height - 55 + 30);
          }
          return seen && !question;
        },
        30000);
  }

  // Clicks the completion page's finish button (296..371, 248..273) until the updater ends;
  // false (and the updater killed) when it still runs after 30 s.
  bool FinishByClicking() {
    const bool ended = WaitFor(
        [&] {
          for (const auto& window : Windows("软件升级精灵")) Click(window, 333, 260);
          return !Running();
        },
        30000);
    if (!ended) Ended(0);
    return ended;
  }

  std::vector<std::string> StagedFiles() {
    std::vector<std::string> files;
    if (!fs::exists(p_ + "UpdateTempFile")) return files;
    for (const auto& e : fs::recursive_directory_iterator(p_ + "UpdateTempFile")) {
      if (e.is_regular_file()) files.push_back(e.path().string());
    }
    return files;
  }

  // With TS_SCREENSHOT_DIR set, saves the window's picture there as <name>.png (the pictures
  // of the documentation are made this way).
  void Picture(const std::string& window, const std::string& name) {
    const char* dir = std::getenv("TS_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    ::usleep(300 * 1000);  // drawn
    Shell("DISPLAY=" + x_.Display() + " " + BinaryDir() + "/tests/window_shot " + window + " '" +
          dir + "/" + name + ".png'");
  }

  bool Running() { return ::waitpid(pid_, nullptr, WNOHANG) == 0; }

  XServer x_;
  Nginx nginx_;
  TempFolder inst_, work_, runtime_;
  std::string p_, publicKey_, infoUrl_;
  std::vector<std::string> extraEnv_, args_;  // for the updater's next start
  pid_t pid_ = -1;
};

}  // namespace ts::updater::e2e
