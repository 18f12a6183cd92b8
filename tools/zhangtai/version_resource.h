// The version block the desk's executable carries (a VS_VERSIONINFO block, as the updater
// reads it from the bill application "TessaroProj.exe", Simplified Chinese string table
// "080403A8"). The build writes it into the ELF section platform/shell/pe_version.h names.
// Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zhangtai {

// The block for `version` ("1.2.3.4": up to four numbers 0..65535, missing ones 0). Throws
// std::invalid_argument for another text.
std::vector<uint8_t> VersionResource(const std::string& version);

}  // namespace zhangtai
