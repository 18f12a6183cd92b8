// Small file helpers for the updater's tests and benchmarks: a whole file written or read in
// one call. Header-only, standard library only.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ts::updater::testing {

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
