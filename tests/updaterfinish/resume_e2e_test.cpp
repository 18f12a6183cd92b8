// The real updater killed in the middle of a download (SIGKILL: nothing of it runs any more)
// and started again, as a workstation that is switched off and on meets it: the next run asks
// nginx only for the rest of the file it was fetching and installs the release byte for byte,
// so nginx serves about one release, not two. A release file that changed on the server
// between the runs is fetched whole, never joined to the old one's start.
#include <random>

#include "tests/updaterfinish/as_a_user.h"

namespace ts::updater::e2e {
namespace {

constexpr uint64_t kBig = 8 << 20;

std::string RandomBytes(uint64_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::mt19937 random(seed);
  for (auto& c : bytes) c = static_cast<char>(random());
  return bytes;
}

class KilledUpdater : public UpdaterOnX {
 protected:
  // nginx hands each answer out at 2 MiB/s, so that the download is under way when it is
  // killed.
  KilledUpdater() : UpdaterOnX("    limit_rate 2m;\n") {}

  void SetUp() override {
    UpdaterOnX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    WriteFile(Served("TessaroProj.exe"), "#!/bin/sh\ntouch \"$(dirname \"$0\")/started-new\"\n");
    WriteFile(Served("data/big.bin"), RandomBytes(kBig, 5));
    AddUserData();
    AddReleaseDatabase();
    Publish();
  }

  std::string Served(const std::string& file) const { return nginx_.Root() + "/release/" + file; }
  std::string Part() const { return p_ + "UpdateTempFile/data/big.bin.part"; }

  // Starts the updater, accepts the upgrade and kills the updater once `bytes` of big.bin are
  // staged; returns the size of the partial file it left.
  uint64_t KillMidDownload(uint64_t bytes) {
    StartUpdater();
    EXPECT_TRUE(StartUpgrade()) << ReadFile(p_ + "stderr");
    EXPECT_TRUE(WaitFor(
        [&] {
          std::error_code ec;
          return fs::file_size(Part(), ec) >= bytes && !ec;
        },
        60000))
        << ReadFile(p_ + "stderr");
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    EXPECT_FALSE(fs::exists(p_ + "started-old"));
    std::error_code ec;
    return fs::file_size(Part(), ec);
  }

  // Starts the updater again and clicks the upgrade through: every release file installed
  // byte for byte, the new bill application started, nothing left staged.
  void InstallByClicking() {
    StartUpdater();
    ASSERT_TRUE(StartUpgrade()) << ReadFile(p_ + "stderr");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(p_ + "data/big.bin"); }, 90000))
        << ReadFile(p_ + "stderr");
    ASSERT_TRUE(FinishByClicking()) << ReadFile(p_ + "stderr");
    for (const char* file : {"TessaroProj.exe", "data/big.bin"}) {
      EXPECT_TRUE(ReadFile(p_ + file) == ReadFile(Served(file))) << file;  // not printed: 8 MiB
    }
    EXPECT_TRUE(WaitFor([&] { return fs::exists(p_ + "started-new"); }, 10000));
    EXPECT_TRUE(StagedFiles().empty());
  }

  // The status and body bytes of each of nginx's answers for big.bin, in order.
  std::vector<std::pair<int, uint64_t>> BigFileAnswers() const {
    std::vector<std::pair<int, uint64_t>> answers;
    std::istringstream log(nginx_.AccessLog());
    for (std::string path, status, bytes; log >> path >> status >> bytes;) {
      if (path == "/release/data/big.bin")
        answers.emplace_back(std::stoi(status), std::stoull(bytes));
    }
    return answers;
  }
};

TEST_F(KilledUpdater, ResumesFromThePartialFileOnItsNextStart) {
  const uint64_t left = KillMidDownload(2 << 20);
  ASSERT_GE(left, 2u << 20);
  ASSERT_LT(left, kBig);
  InstallByClicking();
  const auto answers = BigFileAnswers();
  ASSERT_EQ(answers.size(), 2u) << nginx_.AccessLog();
  EXPECT_EQ(answers[0].first, 200);
  // The rest from exactly where the partial file ended.
  EXPECT_EQ(answers[1], std::make_pair(206, kBig - left));
  const auto [served, release] = BytesServedAndReleaseSize(nginx_);
  // What was under way when the updater died is all that is served twice.
  EXPECT_GE(served, release);
  EXPECT_LT(served, release + release / 16) << nginx_.AccessLog();
  std::printf("served %llu bytes for a release of %llu (%llu lost with the killed updater)\n",
              static_cast<unsigned long long>(served), static_cast<unsigned long long>(release),
              static_cast<unsigned long long>(answers[0].second - left));
}

TEST_F(KilledUpdater, AReleaseFileChangedOnTheServerBetweenTheRunsComesWhole) {
  const uint64_t left = KillMidDownload(2 << 20);
  ASSERT_LT(left, kBig);
  // A corrected release is published in its place: big.bin has other bytes and a later time.
  WriteFile(Served("data/big.bin"), RandomBytes(kBig, 6));
  fs::last_write_time(Served("data/big.bin"),
                      fs::last_write_time(Served("data/big.bin")) + std::chrono::hours(1));
  Publish();
  InstallByClicking();
  // Asked for the rest with If-Range, nginx sent the changed file whole: no third answer.
  const auto answers = BigFileAnswers();
  ASSERT_EQ(answers.size(), 2u) << nginx_.AccessLog();
  EXPECT_EQ(answers[1], std::make_pair(200, kBig));
}

}  // namespace
}  // namespace ts::updater::e2e
