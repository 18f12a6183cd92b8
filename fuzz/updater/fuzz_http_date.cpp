// Arbitrary text as an HTTP date, a zone offset and a URL.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "updater/upHTTP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ts::updater;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!std::isfinite(ParseHttpDate(text))) std::abort();
  const double offset = GmtOffsetStrToDateTime(text);
  // The offset is measured in days. The bound, 100/24 + 100/1440, is 100 hours and 100 minutes,
  // about 4.24.
  if (!(std::fabs(offset) <= 100.0 / 24 + 100.0 / 1440)) std::abort();
  TupUrlParts parts;
  if (CrackUrl(text, parts)) {
    // Any URL that cracks must have host, path and extra parts within these lengths.
    if (parts.host.size() > 256 || parts.path.size() > 2048 || parts.extra.size() > 2048)
      std::abort();
  }
  return 0;
}
