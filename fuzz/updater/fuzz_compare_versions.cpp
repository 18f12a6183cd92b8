// Two arbitrary texts (split at the first NUL) compared as versions: the result is -1, 0 or
// +1 and antisymmetric.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "updater/upUpgrader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const auto nul = all.find('\0');
  const std::string a = all.substr(0, nul);
  const std::string b = nul == std::string::npos ? std::string() : all.substr(nul + 1);
  const int ab = ts::updater::CompareVersions(a, b);
  const int ba = ts::updater::CompareVersions(b, a);
  if (ab < -1 || ab > 1 || ab != -ba) std::abort();
  return 0;
}
