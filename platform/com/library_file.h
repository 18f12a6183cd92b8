// Which path a registration stores for a server library. A packaged library is installed as
// a versioned file (libX.so.0.1) behind its SONAME link (libX.so.0); a package upgrade
// replaces the versioned file (libX.so.0.2) and moves the link. An entry naming the link
// stays valid across such upgrades, an entry naming the versioned file does not.
#pragma once

#include <string>

namespace ts::com {

// The SONAME (DT_SONAME) that the ELF shared object at `path` gives in its dynamic section.
// Empty when the file cannot be read, is not an ELF object of this machine's class and byte
// order, names no SONAME, or names one with a '/' in it. The file is outside input: every
// offset and size it holds is checked against the file before it is used.
std::string ElfSoname(const std::string& path);

// The path a registration stores for the library that the loader opened as `loaded` (its
// name as the loader holds it: absolute, or relative to the current folder). That is the
// library's SONAME link when the link exists and leads to the same file as `loaded`: looked
// for in `loaded`'s own folder, then in the folder of the file `loaded` leads to. Otherwise
// (no SONAME, no such link, or a link to another file) the file `loaded` leads to. Folders
// are given without symbolic links, ".." or "."; empty when `loaded` cannot be resolved.
std::string StableLibraryPath(const std::string& loaded);

}  // namespace ts::com
