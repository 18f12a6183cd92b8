// Downloads a 200 MB file from a private nginx on 127.0.0.1 with the HTTP download component
// (to a file, progress handler bound, as the upgrade engine uses it) and with the curl command
// line, and prints wall-time and CPU-time ratios (ours / curl; lower is better) as
// `name: value` lines. Each side runs several times; the best run counts.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "tests/updater/servers.h"
#include "updater/upHTTP.h"

using namespace ts::updater;
using ts::AnsiString;
using Clock = std::chrono::steady_clock;

namespace {

// Best-so-far wall and CPU seconds of one configuration; both start at 1e9 so that the first
// measured run always wins in Best.
struct Figures {
  double wall = 1e9;
  double cpu = 1e9;
};

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// CPU seconds of the whole process, user plus system, so any work the download component does on
// other threads of this process is counted as well.
double ProcessCpu() {
  rusage r{};
  ::getrusage(RUSAGE_SELF, &r);
  return Seconds(r.ru_utime) + Seconds(r.ru_stime);
}

// Runs one download to `out` and measures it. The Qt event loop is pumped until a callback sets
// `done`, and only OnTransferDone sets `ok`.
Figures Ours(const std::string& url, const std::string& out, int32_t bufferSize,
             bool progress = true) {
  TupCustomHTTP http;
  http.URL = url;
  http.OutputFileName = out;
  http.SetTransferBufferSize(bufferSize);
  uint64_t chunks = 0;
  bool done = false, ok = false;
  http.OnTransferProgress = [&](const AnsiString&, uint32_t, uint32_t, const TupProgress&,
                                const std::string*) { ++chunks; };
  // With progress off, the handler is unbound and `chunks` is preset to 1 so that the zero-chunk
  // check below does not reject the run.
  if (!progress) {
    http.OnTransferProgress = nullptr;
    chunks = 1;
  }
  http.OnTransferDone = [&](const AnsiString&, uint32_t, const std::string*) { done = ok = true; };
  http.OnAnyFailure = [&] { done = true; };
  // Both clocks start before Start, so setting up the connection is part of the figure.
  const double cpu0 = ProcessCpu();
  const auto t0 = Clock::now();
  http.Start();
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  Figures f;
  f.wall = std::chrono::duration<double>(Clock::now() - t0).count();
  f.cpu = ProcessCpu() - cpu0;
  // Any failure, or a transfer that never reported progress, ends the whole bench rather than
  // printing a ratio from a bad run.
  if (!ok || chunks == 0) {
    std::cerr << "download_bench: our transfer failed\n";
    std::exit(1);
  }
  return f;
}

// Wall time includes fork and exec of curl; CPU time is the child's alone, taken from wait4's
// rusage.
Figures Curl(const std::string& url, const std::string& out) {
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp("curl", "curl", "-s", "-f", "-o", out.c_str(), url.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage r{};
  ::wait4(pid, &status, 0, &r);
  Figures f;
  f.wall = std::chrono::duration<double>(Clock::now() - t0).count();
  f.cpu = Seconds(r.ru_utime) + Seconds(r.ru_stime);
  // With -f, curl exits non-zero on an HTTP error; a failed exec exits 127; a signal fails
  // WIFEXITED. Each of these aborts the bench.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "download_bench: curl failed\n";
    std::exit(1);
  }
  return f;
}

// Wall and CPU minima are taken independently, so the two best figures can come from different
// runs.
Figures Best(Figures a, Figures b) { return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)}; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // 200 MiB, an exact multiple of the 1 MiB block below, so the loop appends exactly 200 blocks.
  constexpr size_t kSize = 200u << 20;
  ts::updater::testing::Nginx nginx;
  {
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + (i >> 9));
    std::string all;
    all.reserve(kSize);
    while (all.size() < kSize) all += block;
    nginx.Put("/release/big.bin", all);
  }
  ts::updater::testing::TempFolder out;
  const std::string url = nginx.Url("/release/big.bin");
  const int runs = 5;
  Figures ours, ours64k, curl, noprog;
  // Each round runs curl and the three configurations of ours in turn, so that every side meets
  // similar machine conditions.
  for (int i = 0; i < runs; ++i) {
    curl = Best(curl, Curl(url, out.path() + "curl.bin"));
    ours = Best(ours, Ours(url, out.path() + "ours.bin", 4096));
    ours64k = Best(ours64k, Ours(url, out.path() + "ours64k.bin", 65536));
    noprog = Best(noprog, Ours(url, out.path() + "noprog.bin", 4096, false));
  }
  // Size in MiB (200), used for the throughput lines.
  const double mb = double(kSize) / (1 << 20);
  std::printf("download_vs_curl: %.3f\n", ours.wall / curl.wall);
  std::printf("download_cpu_vs_curl: %.3f\n", ours.cpu / curl.cpu);
  std::printf("download_64k_buffer_vs_curl: %.3f\n", ours64k.wall / curl.wall);
  std::printf("download_64k_buffer_cpu_vs_curl: %.3f\n", ours64k.cpu / curl.cpu);
  std::printf("download_no_progress_vs_curl: %.3f\n", noprog.wall / curl.wall);
  std::printf("download_mb_per_s: %.1f\n", mb / ours.wall);
  std::printf("curl_download_mb_per_s: %.1f\n", mb / curl.wall);
  return 0;
}
