// Reading a settings file (a bill profile, the printer profiles, the port map, the COM
// registry): a regular file of bounded size, read whole, or refused at once. A folder, a FIFO,
// a device such as /dev/zero, a symbolic link that leads nowhere and a file larger than the
// bound are refused with one sentence naming the file, never waited on or read without end.
//
// Threading: no shared state.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ts {

// A settings file that exists but cannot be used; the message names the file and the reason.
class SettingsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bound of a settings file unless its reader gives another: 1 MiB.
inline constexpr size_t kMaxSettingsFileBytes = size_t{1} << 20;

// The bytes of the settings file at `path`; nothing when no file of that name exists (not
// even a symbolic link). `what` names the file in messages ("the bill profile"). Throws
// SettingsFileError for a symbolic link to a missing file, a path that is not a regular
// file, a file of more than `maxBytes` bytes, and a file that cannot be opened or read.
std::optional<std::string> ReadSettingsFile(const std::string& path, std::string_view what,
                                            size_t maxBytes = kMaxSettingsFileBytes);

}  // namespace ts
