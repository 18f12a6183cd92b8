// Arbitrary bytes as an info file: every key is read, the file list collected and each URL
// turned into a staging path, which must never leave the staging folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "updater/upUpgrader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts::updater;
  const std::string info(reinterpret_cast<const char*>(data), size);
  for (const char* key : {"version", "date", "method", "url", "url0", "url1"}) {
    (void)ReadInfoValue(info, key, false);
  }
  (void)ReadInfoValue(info, "message", true);
  (void)ReadUpgradeMethod(info);
  (void)CompareVersions(ReadInfoValue(info, "version", false), "1.0.0.0");
  (void)ParseVersionDate(ReadInfoValue(info, "date", false));
  const auto files = CollectReleaseFiles(info);
  if (files.size() > kMaxReleaseFiles) std::abort();
  for (const auto& f : files) {
    (void)UrlToRelativePath(f.url);
    (void)UrlFileName(f.url);
    if (const auto path = StagingRelativePath(f.url)) {
      // Every item is a plain name: never empty, ".", ".." or holding a backslash.
      size_t from = 0;
      for (;;) {
        const size_t slash = path->find('/', from);
        const std::string item = path->substr(from, slash - from);
        if (item.empty() || item == "." || item == ".." || item.find('\\') != std::string::npos)
          std::abort();
        if (slash == std::string::npos) break;
        from = slash + 1;
      }
    }
  }
  return 0;
}
