// A print server of the test's own: a second cupsd on a free port of 127.0.0.1 with its own
// configuration, spool, state and logs under a temporary folder, one raw queue "Remote"
// writing into a file, and a page log that names each job. Stopped by its process id with the
// object, and with the test on every other way out (EndWithTest). ready() is false when cupsd
// is not installed (scripts/setup-deps installs it).
#pragma once

#include <cups/cups.h>
#include <sys/wait.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/end_with_test.h"
#include "tests/updater/servers.h"

namespace print_testing {

class PrintServer {
 public:
  static constexpr const char* kQueue = "Remote";

  PrintServer() : port_(ts::updater::testing::FreePort()) {
    if (::access("/usr/sbin/cupsd", X_OK) != 0) return;
    const std::string d = dir_.path();
    for (const char* sub : {"spool", "cache", "state", "log", "tmp", "out"})
      std::filesystem::create_directories(d + sub);
    std::ofstream(d + "cupsd.conf") << "Listen 127.0.0.1:" << port_ << "\n"
                                    << "LogLevel info\nBrowsing No\nPreserveJobHistory Yes\n"
                                    << "PageLogFormat %p %j %u %{job-name}\n"
                                    << "<Location />\n  Order allow,deny\n  Allow all\n"
                                    << "</Location>\n<Policy default>\n  <Limit All>\n"
                                    << "    Order deny,allow\n  </Limit>\n</Policy>\n";
    std::ofstream(d + "cups-files.conf")
        << "FileDevice Yes\nServerRoot " << d << "\nStateDir " << d << "state\nCacheDir " << d
        << "cache\nRequestRoot " << d << "spool\nTempDir " << d << "tmp\nAccessLog " << d
        << "log/access_log\nErrorLog " << d << "log/error_log\nPageLog " << d << "log/page_log\n";
    std::ofstream(d + "printers.conf")
        << "<DefaultPrinter " << kQueue << ">\nDeviceURI file://" << d << "out/job\n"
        << "State Idle\nAccepting Yes\nShared No\n</DefaultPrinter>\n";
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ts::testing::EndWithTest(test);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (d + "cupsd.conf").c_str(), "-s",
              (d + "cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 1000 && !ts::updater::testing::CanConnect(port_); ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("cupsd ended at once: " + ErrorLog());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ts::updater::testing::CanConnect(port_)) throw std::runtime_error("cupsd did not start");
  }
  ~PrintServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 1000 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::kill(pid_, 0) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  bool ready() const { return pid_ > 0; }
  // What CUPS_SERVER names it by.
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  std::string PageLog() const {
    return ts::updater::testing::ReadFile(dir_.path() + "log/page_log");
  }
  std::string ErrorLog() const {
    return ts::updater::testing::ReadFile(dir_.path() + "log/error_log");
  }

 private:
  ts::updater::testing::TempFolder dir_;
  int port_;
  pid_t pid_ = -1;
};

}  // namespace print_testing
