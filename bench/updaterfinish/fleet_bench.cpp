// Prints fleet_16_clients_wall_vs_one (the wall time of 16 real updaters upgrading 16
// installations at once against one nginx, against one updater alone) and
// fleet_bytes_served_vs_release (the bytes nginx sent for release files in the 16-client run,
// in releases: 16.0 when every file went out once per client), with their raw values, and
// fleet_bytes_served_vs_release_killed_resuming: the same figure when each of the 16 updaters
// is killed (SIGKILL) in the middle of its download and started again, resuming from its
// partial file. Each run is a fleet end-to-end test (tests/updaterfinish, real programs on
// Xvfb, clicked through with xdotool) with its size set; the time counts from the updaters'
// start until the last one has ended.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Figures {
  double wallSeconds = 0;
  double served = 0, release = 0;
};

bool RunFleet(const std::string& build, int size, Figures& out,
              const char* test = "Fleet.EightUpdatersAtOnce*") {
  const std::string file = "/tmp/ts_fleet_bench_" + std::to_string(size) + ".txt";
  std::remove(file.c_str());
  const std::string command =
      "TS_BINARY_DIR='" + build + "' TS_FLEET_SIZE=" + std::to_string(size) +
      " TS_FLEET_FIGURES='" + file + "' '" + build +
      "/tests/updaterfinish_e2e_test' --gtest_filter=" + test + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(file);
  const bool ok = status == 0 && (in >> out.wallSeconds >> out.served >> out.release);
  std::remove(file.c_str());
  return ok;
}

}  // namespace

int main() {
  const char* bin = std::getenv("TS_BIN");
  const std::string build = bin ? std::string(bin) + "/.." : "build";
  Figures one, sixteen, killed;
  if (!RunFleet(build, 1, one) || !RunFleet(build, 16, sixteen) ||
      !RunFleet(build, 16, killed, "Fleet.*KilledMidDownload*")) {
    std::fprintf(stderr, "fleet_bench: the fleet test failed or is missing (Xvfb, xdotool)\n");
    return 1;
  }
  std::printf("fleet_1_client_wall_s: %.1f\n", one.wallSeconds);
  std::printf("fleet_16_clients_wall_s: %.1f\n", sixteen.wallSeconds);
  std::printf("fleet_16_clients_wall_vs_one: %.2f\n", sixteen.wallSeconds / one.wallSeconds);
  std::printf("fleet_bytes_served_vs_release: %.2f\n", sixteen.served / sixteen.release);
  std::printf("fleet_bytes_served_vs_release_killed_resuming: %.2f\n",
              killed.served / killed.release);
  return 0;
}
