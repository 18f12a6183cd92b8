// The record of each run of the updater. See upRunLog.h.
#include "updater/upRunLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <ctime>

#include "updater/upSeams.h"

namespace ts::updater {
namespace {

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

RunLog::RunLog(std::string programFolder, std::string systemLogSocket)
    : file_(std::move(programFolder) + kRunLogFile) {
  struct stat st {};
  system_ = ::stat(systemLogSocket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
  if (system_) {
    ::openlog("tessaro-updater", LOG_PID, LOG_USER);
    where_ = "system log";
  } else {
    where_ = file_;
  }
}

RunLog::~RunLog() {
  if (system_) ::closelog();
}

void RunLog::Line(const std::string& text) {
  if (system_) {
    ::syslog(LOG_INFO, "%s", text.c_str());
    return;
  }
  // Appended in one write, so the lines of updaters of several users never mix.
  const std::string line = Now() + " updater[" + std::to_string(::getpid()) + "] " +
                           CurrentUserName() + ": " + text + "\n";
  const int fd =
      ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace ts::updater
