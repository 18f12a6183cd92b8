// Runs zfmm-sim on a pseudo-terminal for end-to-end tests and points KADENZ_COM<n> at it.
// One simulator per fixture object; not thread-safe.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/testing/temp_folder.h"
#include "tests/end_with_test.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ts::testing {

inline std::string BinaryDir() {
  const char* dir = std::getenv("TS_BINARY_DIR");
  return dir ? dir : ".";
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Starts `args` (argv[0] is a path) with stdout/stderr to files; returns the pid or -1. The
// program ends with the test (EndWithTest) if nothing ends it before.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& out,
                   const std::string& err) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t test = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    EndWithTest(test);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for `pid`; returns its exit code, or -1 when it did not exit normally.
inline int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tests run in a fresh current folder, so trace files of this process land there.
inline const auto* const kTempCurrentFolder =
    ::testing::AddGlobalTestEnvironment(new TempCurrentFolder("paydevice_e2e"));

class Simulator {
 public:
  // Starts zfmm-sim with `options`, linked at <dir>/ttyZFMM, and sets KADENZ_COM<port>.
  Simulator(const TempFolder& dir, std::vector<std::string> options, int port = 5)
      : link_(dir.path() + "/ttyZFMM"), log_(dir.path() + "/requests.log") {
    std::vector<std::string> args = {BinaryDir() + "/bin/zfmm-sim", "--link", link_, "--log", log_};
    args.insert(args.end(), options.begin(), options.end());
    pid_ = Spawn(args, dir.path() + "/sim.out", dir.path() + "/sim.err");
    for (int i = 0; i < 500 && pid_ > 0 && !std::filesystem::exists(link_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    setenv(("KADENZ_COM" + std::to_string(port)).c_str(), link_.c_str(), 1);
  }
  ~Simulator() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Wait(pid_);
    }
  }
  bool Ready() const { return pid_ > 0 && std::filesystem::exists(link_); }
  const std::string& link() const { return link_; }
  // One line per request frame the simulator received.
  std::vector<std::string> Requests() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(log_));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

 private:
  std::string link_;
  std::string log_;
  pid_t pid_ = -1;
};

}  // namespace ts::testing
