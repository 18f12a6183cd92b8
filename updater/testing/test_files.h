// Small file helpers for the updater's tests and benchmarks: a temporary folder, and a whole
// file written or read in one call. Header-only.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "common/testing/temp_folder.h"

namespace ts::updater::testing {

// A fresh folder under /tmp (the tests' shared ts::testing::TempFolder), removed with all it
// holds. Readable by every user: the private nginx's workers and programs run under another
// user read from it.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "updater_test") : folder_(prefix) {
    ::chmod(folder_.path().c_str(), 0755);
  }
  // With a trailing '/'.
  std::string path() const { return folder_.path() + "/"; }

 private:
  ts::testing::TempFolder folder_;
};

// Writes `bytes` as the whole file, creating the folders above it.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The whole file ("" when it cannot be read).
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace ts::updater::testing
