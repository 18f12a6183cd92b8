// Figures of the device module: building a password frame, parsing a reply, and a whole
// password command against zfmm-sim (one byte per write with a drain, as the link paces it).
// Prints `name: value` lines.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "paydevice/ZFMMFront.h"

extern char** environ;

namespace {

using namespace ts::zfmm;

void BM_BuildPasswordFrame(benchmark::State& state) {
  for (auto _ : state) {
    const auto block = BuildPasswordRequest("1234567890", '1', "20121003", "00001234", "150000");
    benchmark::DoNotOptimize(BuildRequestFrame(7, kCmdComputePassword, block));
  }
}
BENCHMARK(BM_BuildPasswordFrame);

void BM_ParseReplyFrame(benchmark::State& state) {
  std::vector<uint8_t> data(11, 0x5A);
  data[0] = 0;
  std::vector<uint8_t> frame(40, 0x55);  // noise first, as a line may deliver it
  const auto reply = EncodeFrame(7, kCmdComputePassword, data);
  frame.insert(frame.end(), reply.begin(), reply.end());
  std::vector<uint8_t> out;
  for (auto _ : state) benchmark::DoNotOptimize(ParseReplyFrame(frame, out));
}
BENCHMARK(BM_ParseReplyFrame);

// Prints each benchmark as `paydevice_<name>_ns: <time per iteration>`.
class LineReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      std::string name = r.benchmark_name();
      if (name.rfind("BM_", 0) == 0) name = name.substr(3);
      std::printf("paydevice_%s_ns: %.1f\n", name.c_str(), r.GetAdjustedRealTime());
    }
  }
};

// Milliseconds per password command against the simulator, or a negative value when the
// simulator cannot be started.
double PasswordCommandMs() {
  const char* bin = std::getenv("TS_BIN");
  const std::string sim = std::string(bin ? bin : "build/bin") + "/zfmm-sim";
  const std::string link = "/tmp/paydevice_bench_tty." + std::to_string(getpid());
  std::string a0 = sim, a1 = "--link", a2 = link;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  pid_t pid = -1;
  posix_spawn_file_actions_t quiet;  // the simulator's own lines are not figures
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid, sim.c_str(), &quiet, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  for (int i = 0; i < 300 && !std::filesystem::exists(link); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  setenv("KADENZ_COM8", link.c_str(), 1);
  GetLinkState().PortNumber = 8;
  const int rounds = 50;
  int failures = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::string password;
    ts::AnsiString message;
    failures += ComputePassword("1234567890", '1', "20121003", "00001234", "150000", password,
                                message) != 0;
  }
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return failures ? -1 : took.count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  LineReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("paydevice_password_command_ms: %.2f\n", PasswordCommandMs());
  return 0;
}
