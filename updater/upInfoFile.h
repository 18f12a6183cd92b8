// The release info file (docs/info-file.md): its file names, its key names, and the code that
// reads a value and the one that writes a whole file. The upgrade engine and the bundle read
// it with this unit; upgrade-publish writes it with this unit, so the two never spell a key
// apart.
// Threading: none; pure functions over text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"

namespace ts::updater {

// The info file's name on the update server and in a bundle, and what its signature's name
// adds to it.
inline constexpr const char* kInfoFileName = "TessaroUpgrade.inf";
inline constexpr const char* kSignatureSuffix = ".sig";

// The keys. A file's keys carry a suffix: "url1", "hash1", "size1" describe one file.
namespace info_key {
inline constexpr const char* kVersion = "version";
inline constexpr const char* kDate = "date";
inline constexpr const char* kMessage = "message";  // the one braced value: #message={...}
inline constexpr const char* kMethod = "method";
inline constexpr const char* kUrl = "url";
inline constexpr const char* kHash = "hash";
inline constexpr const char* kSize = "size";
}  // namespace info_key

// The most release files an info file may name; further keys are ignored.
constexpr size_t kMaxReleaseFiles = 4096;

// The value of key `name` in `infoText`: found by the marker "#name=" (plus "{" when braced)
// in any letter case, cut before the first "}" (braced) or the first character below 32.
// Empty when the key is absent.
AnsiString ReadInfoValue(std::string_view infoText, std::string_view name, bool braced);

// One release file: its URL (absolute, or relative to the info file), the digest and the size
// in bytes that the info file gives for it (empty, nothing: none given or not a number).
struct ReleaseFile {
  AnsiString url;
  AnsiString sha256;
  std::optional<uint64_t> size;
  bool operator==(const ReleaseFile&) const = default;
};
// The release files in their collection order: "url", then "url0", then "urlN" from N =
// (count so far) + 1 upwards until a key is absent or empty. Each digest and size is read from
// the key of the same suffix with "hash" or "size" in place of "url".
std::vector<ReleaseFile> CollectReleaseFiles(std::string_view infoText);

// A whole text of decimal digits (optional sign) as an integer; nothing for anything else or
// more than 18 characters.
std::optional<long long> ReadDecimal(std::string_view s);

// What a release's info file says, as upgrade-publish writes it.
struct ReleaseInfo {
  std::string version;
  std::optional<AnsiString> message;  // code page 936
  std::optional<std::string> method;
  std::vector<ReleaseFile> files;  // written as url1, hash1, size1, url2, ...
};
// The info file's text: one "#key=value" line each (CR LF), the version first, then the
// message and the method when given, then each file's URL, digest and size (numbered from 1).
// Throws std::invalid_argument when a value could not be read back as given: a message that
// holds "}", a value that holds a character below 32, or one that holds another key's marker.
AnsiString WriteInfoText(const ReleaseInfo& info);

}  // namespace ts::updater
