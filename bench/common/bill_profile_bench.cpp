// Figures of bill profiles, printed as `name: value` lines:
//   bill_profile_35000_derivations_ms  reading a profile of 35,000 derivations (about 1 MiB,
//                                      the largest a profile file may be) whose last target
//                                      repeats the first, until it is refused (median of 5)
//   bill_profile_35000_vs_17500        that time over the time for half as many lines: about
//                                      2 when the check of targets is linear in the number
//                                      of derivations, 4 when it is quadratic
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/bill_profile.h"

namespace {

std::string Profile(int derivations) {
  std::string text;
  for (int i = 0; i < derivations; ++i) text += "derive a" + std::to_string(i) + "=words:amount\n";
  return text + "derive a0=date:today\n";
}

double RefusalMs(int derivations) {
  const std::string text = Profile(derivations);
  std::vector<double> ms;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    try {
      ts::ParseBillProfile(text);
      std::fprintf(stderr, "bill_profile_bench: the repeated target was not refused\n");
    } catch (const ts::BillProfileError&) {
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[2];
}

}  // namespace

int main() {
  const double large = RefusalMs(35000), small = RefusalMs(17500);
  std::printf("bill_profile_35000_derivations_ms: %.2f\n", large);
  std::printf("bill_profile_35000_vs_17500: %.2f\n", large / std::max(small, 1e-3));
  return 0;
}
