// Whether the environment names a display server (X11's DISPLAY or WAYLAND_DISPLAY), for
// programs that show windows only where there is a screen. Header-only.
#pragma once

#include <cstdlib>

namespace ts {

inline bool DisplayServerNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace ts
