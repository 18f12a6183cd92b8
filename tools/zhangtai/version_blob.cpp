// zhangtai-version-blob: writes the desk's version block (version_resource.h) to a file, for
// the build to put into the executable's version section with objcopy.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "tools/zhangtai/version_resource.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: zhangtai-version-blob VERSION OUT\n");
    return 2;
  }
  try {
    const auto bytes = zhangtai::VersionResource(argv[1]);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "zhangtai-version-blob: cannot write %s.\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zhangtai-version-blob: %s.\n", e.what());
    return 2;
  }
  return 0;
}
