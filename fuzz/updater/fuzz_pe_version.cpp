// Arbitrary bytes as a PE image: the version reader stays inside the buffer.
#include <cstdint>
#include <span>

#include "platform/shell/pe_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)ts::shell::QueryPeVersionString(std::span<const uint8_t>(data, size), "080403A8",
                                        "FileVersion");
  return 0;
}
