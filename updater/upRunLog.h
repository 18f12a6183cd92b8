// The record of each run of the updater, for the administrator: when it started and for which
// installation, the versions, what it decided, the files it installed, and every failure. The
// lines go to the system log when one is running (the journal, which owns /dev/log, or a
// syslog daemon), otherwise to "updater.log" in the installation folder; when neither can be
// written they are lost (the updater's stderr keeps its own messages).
// Threading: user-interface thread only.
#pragma once

#include <string>

namespace ts::updater {

// The log file of an installation, relative to its folder (used without a system log).
inline constexpr const char* kRunLogFile = "updater.log";

class RunLog {
 public:
  // `programFolder` with a trailing '/'. `systemLogSocket` is where a system log listens
  // (tests name a path that does not exist to get the file).
  explicit RunLog(std::string programFolder, std::string systemLogSocket = "/dev/log");
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Records one line (UTF-8). In the file it is prefixed with the local date and time, the
  // process id and the user.
  void Line(const std::string& text);
  // "system log" or the log file's path.
  const std::string& Where() const { return where_; }

 private:
  std::string file_;
  std::string where_;
  bool system_ = false;
};

}  // namespace ts::updater
