// Resuming a download: a 500 MB file from a server on 127.0.0.1 whose connection is cut ten
// times (every 50 MB) against the same file without cuts, both with the HTTP download
// component as the upgrade engine sets it up for release files (to a file, progress handler
// bound, the engine's resume settings). Prints the wall-time ratio (cut / clean; lower is
// better) as a `name: value` line. Each side runs seven times, in turn with the other; the
// median run counts (a single run can meet the disk's write-back on either side).
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

#include "tests/updater/release_server.h"
#include "updater/release_integrity.h"
#include "updater/upHTTP.h"
#include "updater/upUpgrader.h"

using namespace ts::updater;
using ts::AnsiString;
using ts::updater::testing::ReleaseServer;

namespace {

// Each run starts with no output file and nothing of earlier runs still to be written back, so
// that neither side pays for the other's writes (a file truncated and written again is flushed
// on close by ext4, and a backlog of dirty pages slows whichever run meets it).
void Settle(const std::string& out) {
  ::unlink(out.c_str());
  ::sync();
}

double Download(const std::string& url, const std::string& out, const TupHTTPResume& resume) {
  Settle(out);
  TupCustomHTTP http;
  http.URL = url;
  http.OutputFileName = out;
  http.Resume = resume;
  bool done = false, ok = false;
  http.OnTransferProgress = [](const AnsiString&, uint32_t, uint32_t, const TupProgress&,
                               const std::string*) {};
  http.OnTransferDone = [&](const AnsiString&, uint32_t, const std::string*) { done = ok = true; };
  http.OnAnyFailure = [&] { done = true; };
  const auto t0 = std::chrono::steady_clock::now();
  http.Start();
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!ok) {
    std::cerr << "resume_bench: the transfer failed\n";
    std::exit(1);
  }
  return wall;
}

double Median(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  constexpr uint64_t kSize = 500ull << 20;
  constexpr uint64_t kCutEvery = (50ull << 20) - 1;  // ten cuts before the end
  ts::updater::testing::TempFolder root, out;
  {
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + (i >> 9));
    std::FILE* f = std::fopen((root.path() + "big.bin").c_str(), "wb");
    for (uint64_t n = 0; n < kSize; n += block.size())
      std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  const TupHTTPResume resume = TupUpgrader().ReleaseResume;
  ReleaseServer server(root.path());
  const std::string url = server.Url("/big.bin");
  const int runs = 7;
  std::vector<double> cleanRuns, cutRuns;
  for (int i = 0; i < runs; ++i) {
    server.PlanFor("big.bin", {});
    cleanRuns.push_back(Download(url, out.path() + "clean.bin", resume));
    server.PlanFor("big.bin",
                   {.fault = ReleaseServer::Fault::kDrop, .every = kCutEvery, .times = 10});
    cutRuns.push_back(Download(url, out.path() + "cut.bin", resume));
  }
  const double clean = Median(cleanRuns), cut = Median(cutRuns);
  const size_t requests = server.Ranges().size();
  if (requests != static_cast<size_t>(runs) * 12 ||
      Sha256FileHex(out.path() + "cut.bin") != Sha256FileHex(root.path() + "big.bin")) {
    std::cerr << "resume_bench: the cut download is not the file (" << requests << " requests)\n";
    return 1;
  }
  std::printf("resume_500mb_drop_every_50mb_vs_clean: %.3f\n", cut / clean);
  std::printf("resume_500mb_clean_s: %.2f\n", clean);
  std::printf("resume_500mb_cut_s: %.2f\n", cut);
  return 0;
}
