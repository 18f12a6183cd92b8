// Reader of the version resource (VS_VERSIONINFO) of a PE executable. Everything read from
// the file is treated as hostile: every offset and length is checked against the bytes at
// hand, nesting is bounded, and nothing is read outside the buffer. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/codepage.h"

namespace ts::shell {

// An ELF executable carries the same VS_VERSIONINFO block as the whole contents of a section
// of this name; the queries below read it there as they read the resource of a PE image.
// (The Linux build of the bill application is an ELF file named as its Windows program was.)
inline constexpr const char* kElfVersionSection = ".vs_version_info";

// Outcome of a version string query.
struct PeVersionQuery {
  // True when the bytes are a PE image that holds a readable VS_VERSIONINFO resource.
  bool hasResource = false;
  // The string value, in code page 936, when the resource has the string table `table` and
  // the key in it (names compared ignoring ASCII letter case). Nothing otherwise.
  std::optional<AnsiString> value;
};

// Looks up "StringFileInfo\<table>\<key>" (for example table "080403A8", key "FileVersion")
// in the first version resource of the image (or the version section of an ELF file).
PeVersionQuery QueryPeVersionString(std::span<const uint8_t> image, std::string_view table,
                                    std::string_view key);

// The same for a file on disk. A file that cannot be read (or is larger than 256 MB) has no
// resource.
PeVersionQuery QueryPeFileVersionString(const std::string& path, std::string_view table,
                                        std::string_view key);

}  // namespace ts::shell
