// Figures of printing speed, printed as `name: value` lines:
//   batch_1000_bills_cpu_s            CPU time (user + system) of `pagina print --csv --pdf` for
//                                     1,000 rows of the sample cheque's eight areas (median of 3)
//   print_with_background_vs_without  CPU time of printing one bill with a 2 MB background
//                                     picture over that of the same bill without it (in one
//                                     process, the picture decoded as a load leaves it; median
//                                     of 9 each)
//   batch_1000_vs_glabels             wall time of that pagina batch over glabels-3-batch
//                                     merging the same rows into the same eight fields
//                                     (bench/render/cheque.glabels); lower is better
//   batch_1000_pagina_wall_s, batch_1000_glabels_wall_s, batch_1000_pagina_peak_mb,
//   batch_1000_glabels_peak_mb        the two sides' wall times and peak resident memory
// The peer needs Debian's glabels (bench/render/setup installs it); without it its figures
// are left out and a line on stderr says why.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gui.h"
#include "render/batch.h"
#include "render/print_job.h"
#include "render/printer_setup.h"
#include "template/sample_template.h"

extern char** environ;

namespace {

using namespace pagina;

constexpr int kBills = 1000;

std::string Env(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : fallback;
}

std::string Bin(const char* tool) { return Env("TS_BIN", "build/bin") + "/" + tool; }

// 1,000 rows of the sample cheque's eight areas, every row different.
std::string BillsCsv() {
  std::string csv = "date,payee,bankname,account,amountwords,amount,purpose,password\n";
  for (int i = 0; i < kBills; ++i) {
    const std::string k = std::to_string(i);
    csv += "2026-12-" + std::to_string(10 + i % 18) + ",北京某某贸易有限公司第" + k +
           "分公司,中国工商银行北京分行营业部," + std::to_string(6222000000000LL + i * 7919LL) +
           ",人民币壹拾贰万叁仟肆佰伍拾陆元整," + std::to_string(100000 + i * 37) + "." +
           std::to_string(10 + i % 90) + ",货款及运费 " + k + "," + std::to_string(100000 + (i * 7919) % 900000) + "\n";
  }
  return csv;
}

struct Run {
  bool ok = false;
  double wallS = 0;
  double cpuS = 0;
  double peakMb = 0;
};

double Seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

// Runs a program with its output discarded; its wall time, CPU time and peak memory.
Run Measure(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  Run r;
  if (spawned != 0) return r;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.cpuS = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  r.peakMb = usage.ru_maxrss / 1024.0;
  return r;
}

// The run of median wall time among `n` runs; nothing when any run fails.
std::optional<Run> Median(const std::vector<std::string>& args, int n) {
  std::vector<Run> runs;
  for (int i = 0; i < n; ++i) {
    runs.push_back(Measure(args));
    if (!runs.back().ok) return std::nullopt;
  }
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.wallS < b.wallS; });
  return runs[runs.size() / 2];
}

double MedianCpu(const std::vector<std::string>& args, int n) {
  std::vector<double> cpu;
  for (int i = 0; i < n; ++i) {
    const Run r = Measure(args);
    if (!r.ok) return -1;
    cpu.push_back(r.cpuS);
  }
  std::sort(cpu.begin(), cpu.end());
  return cpu[cpu.size() / 2];
}

double ProcessCpuS() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

void BatchFigures(const QTemporaryDir& dir) {
  const std::string tpl = dir.filePath("cheque.tpl").toStdString();
  const std::string csv = dir.filePath("bills.csv").toStdString();
  const std::string pdf = dir.filePath("bills.pdf").toStdString();
  std::ofstream(csv) << BillsCsv();
  if (!Measure({Bin("pagina-sample"), "-o", tpl}).ok) {
    std::fprintf(stderr, "print_speed_bench: pagina-sample failed\n");
    return;
  }
  const std::vector<std::string> ours = {Bin("pagina"), "print", tpl, "--csv", csv, "--pdf", pdf};
  const double cpu = MedianCpu(ours, 3);
  const std::optional<Run> wall = Median(ours, 3);
  if (cpu < 0 || !wall) {
    std::fprintf(stderr, "print_speed_bench: pagina print failed\n");
    return;
  }
  std::printf("batch_1000_bills_cpu_s: %.3f\n", cpu);

  const std::string glabelsDoc = Env("TS_SOURCE_DIR", ".") + "/bench/render/cheque.glabels";
  const std::optional<Run> peer =
      Median({"glabels-3-batch", "-o", dir.filePath("glabels.pdf").toStdString(), "-i", csv, glabelsDoc}, 3);
  if (!peer) {
    std::fprintf(stderr, "print_speed_bench: glabels-3-batch is missing or failed (bench/render/setup installs it)\n");
    return;
  }
  std::printf("batch_1000_vs_glabels: %.4f\n", wall->wallS / peer->wallS);
  std::printf("batch_1000_pagina_wall_s: %.3f\n", wall->wallS);
  std::printf("batch_1000_glabels_wall_s: %.3f\n", peer->wallS);
  std::printf("batch_1000_pagina_peak_mb: %.1f\n", wall->peakMb);
  std::printf("batch_1000_glabels_peak_mb: %.1f\n", peer->peakMb);
}

void BackgroundFigure(const QTemporaryDir& dir) {
  TTemplate t = SampleChequeTemplate(SampleChequeJpeg(3000, 1000, 96, 95));  // about 2 MB
  t.Picture.Verify();  // decoded, as a template file's load leaves it
  ts::print::Printers().Use(ts::print::MakePdfPrinter(dir.filePath("one.pdf").toStdString(), 600));
  PrepareLayoutAfterLoad(t);
  FillBill(t, {{"date", "2026-12-13"}, {"payee", "北京某某贸易有限公司"}, {"bankname", "中国工商银行北京分行营业部"},
               {"account", "6222000012345678"}, {"amountwords", "人民币壹拾贰万叁仟肆佰伍拾陆元整"},
               {"amount", "123456.00"}, {"purpose", "货款及运费"}});
  std::vector<double> with, without;
  for (int i = 0; i < 9; ++i) {
    for (bool back : {true, false}) {
      t.IsPrintBack = back;
      const double start = ProcessCpuS();
      PrintTemplate(&t, "", false, alLeft, 0, 0);
      (back ? with : without).push_back(ProcessCpuS() - start);
    }
  }
  std::sort(with.begin(), with.end());
  std::sort(without.begin(), without.end());
  std::printf("print_with_background_vs_without: %.3f\n", with[with.size() / 2] / without[without.size() / 2]);
}

}  // namespace

int main() {
  ts::gdi::EnsureGuiApplication();
  QTemporaryDir dir;
  BatchFigures(dir);
  BackgroundFigure(dir);
  return 0;
}
