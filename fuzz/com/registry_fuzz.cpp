// Arbitrary bytes as a registry file: reading must fail cleanly or give entries that survive a
// rewrite; JSON that reads must write back to text that reads to the same value.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/com/json.h"
#include "platform/com/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto v = ts::com::json::Parse(text, &error)) {
    std::string once = ts::com::json::Write(*v);
    auto again = ts::com::json::Parse(once, &error);
    if (!again || ts::com::json::Write(*again) != once) std::abort();
  }
  static const std::string path = "/tmp/com-registry-fuzz-" + std::to_string(getpid()) + ".json";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  ts::com::RegistryContents contents;
  if (ts::com::ReadRegistry(path, &contents, &error) == ts::com::S_OK) {
    size_t classes = contents.classes.size() + contents.unreadableClasses.size();
    if (ts::com::UpdateRegistry(
            path, [](ts::com::RegistryContents&) { return true; }, &error) != ts::com::S_OK ||
        ts::com::ReadRegistry(path, &contents, &error) != ts::com::S_OK ||
        contents.classes.size() + contents.unreadableClasses.size() != classes)
      std::abort();
  }
  return 0;
}
