// Figures of printing speed, printed as `name: value` lines:
//   batch_1000_bills_cpu_s            CPU time (user + system) of `pagina print --csv --pdf` for
//                                     1,000 rows of the sample cheque's eight areas (median of 3)
//   print_with_background_vs_without  CPU time of `pagina print --pdf` of one bill of the
//                                     sample cheque with its 2 MB background picture printed
//                                     over that of the same bill without it (median of 7 each)
//   batch_1000_vs_glabels             wall time of that pagina batch over glabels-3-batch
//                                     merging the same rows into the same eight fields
//                                     (bench/render/cheque.glabels); lower is better
//   batch_1000_pagina_wall_s, batch_1000_glabels_wall_s, batch_1000_pagina_peak_mb,
//   batch_1000_glabels_peak_mb        the two sides' wall times and peak resident memory
//   print_one_bill_cpu_ms, print_one_bill_with_background_cpu_ms   the two sides of the ratio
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
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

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
           std::to_string(10 + i % 90) + ",货款及运费 " + k + "," +
           std::to_string(100000 + (i * 7919) % 900000) + "\n";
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
  const std::optional<Run> peer = Median(
      {"glabels-3-batch", "-o", dir.filePath("glabels.pdf").toStdString(), "-i", csv, glabelsDoc},
      3);
  if (!peer) {
    std::fprintf(stderr,
                 "print_speed_bench: glabels-3-batch is missing or failed (bench/render/setup "
                 "installs it)\n");
    return;
  }
  std::printf("batch_1000_vs_glabels: %.4f\n", wall->wallS / peer->wallS);
  std::printf("batch_1000_pagina_wall_s: %.3f\n", wall->wallS);
  std::printf("batch_1000_glabels_wall_s: %.3f\n", peer->wallS);
  std::printf("batch_1000_pagina_peak_mb: %.1f\n", wall->peakMb);
  std::printf("batch_1000_glabels_peak_mb: %.1f\n", peer->peakMb);
}

// The values of one bill of the sample cheque, as --set options.
const std::vector<std::string> kOneBill = {"--set", "date=2026-12-13",
                                           "--set", "payee=北京某某贸易有限公司",
                                           "--set", "bankname=中国工商银行北京分行营业部",
                                           "--set", "account=6222000012345678",
                                           "--set", "amountwords=人民币壹拾贰万叁仟肆佰伍拾陆元整",
                                           "--set", "amount=123456.00",
                                           "--set", "purpose=货款及运费"};

// One bill printed by `pagina print` from the sample cheque with a 2 MB background picture,
// printed and not (both files carry the picture; a load decodes it either way).
void BackgroundFigure(const QTemporaryDir& dir) {
  const std::string plain = dir.filePath("plain.tpl").toStdString(),
                    back = dir.filePath("back.tpl").toStdString();
  const std::string xml = dir.filePath("cheque.xml").toStdString(),
                    jpeg = dir.filePath("cheque.jpg").toStdString();
  // About 2 MB of JPEG, as SampleChequeJpeg documents.
  if (!Measure({Bin("pagina-sample"), "-o", plain, "--xml", xml, "--picture", jpeg, "--width",
                "3000", "--height", "1000", "--grain", "96", "--quality", "95"})
           .ok) {
    std::fprintf(stderr, "print_speed_bench: pagina-sample failed\n");
    return;
  }
  std::ifstream in(xml);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string off = "isprintback=\"false\"";
  const size_t at = text.find(off);
  if (at == std::string::npos) {
    std::fprintf(stderr, "print_speed_bench: the sample template has no isprintback attribute\n");
    return;
  }
  std::ofstream(xml) << text.replace(at, off.size(), "isprintback=\"true\"");
  if (!Measure({Bin("pagina"), "pack", "--xml", xml, "--picture", jpeg, "-o", back}).ok) {
    std::fprintf(stderr, "print_speed_bench: pagina pack failed\n");
    return;
  }
  auto print = [&](const std::string& tpl) {
    std::vector<std::string> args = {Bin("pagina"), "print", tpl, "--pdf",
                                     dir.filePath("one.pdf").toStdString()};
    args.insert(args.end(), kOneBill.begin(), kOneBill.end());
    return args;
  };
  const double with = MedianCpu(print(back), 7), without = MedianCpu(print(plain), 7);
  if (with < 0 || without < 0) {
    std::fprintf(stderr, "print_speed_bench: pagina print failed\n");
    return;
  }
  std::printf("print_with_background_vs_without: %.3f\n", with / without);
  std::printf("print_one_bill_cpu_ms: %.1f\n", without * 1e3);
  std::printf("print_one_bill_with_background_cpu_ms: %.1f\n", with * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  // --background: only the figures of one bill (the batch figures take minutes).
  if (argc < 2 || std::string(argv[1]) != "--background") BatchFigures(dir);
  BackgroundFigure(dir);
  return 0;
}
