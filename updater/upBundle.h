// Offline release bundles: one file that carries a published release (the signed info file, its
// signature and every release file) to machines that cannot reach the update server. The
// updater installs a bundle ("updater --from BUNDLE") through the same signature and digest
// checks, backup, installation and migration as a download. Format (docs/updater-policy.md,
// "Offline bundles"): the backup archive's container with the entries "TessaroUpgrade.inf",
// "TessaroUpgrade.inf.sig" and "release\<path>" for each release file, <path> being the file's path
// below the release's root as the staging folder holds it. Threading: none; blocking file work.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "updater/upInfoFile.h"

namespace ts::updater {

// The info file keeps its name in a bundle.
inline constexpr const char* kBundleInfoName = kInfoFileName;
inline constexpr const char* kBundleReleaseFolder = "release/";

// Writes the bundle of the release whose info file is `infoFile` (its signature beside it as
// `infoFile` + ".sig"), taking each listed file from `releaseFolder` (trailing '/') at its path
// below the release root. Throws std::runtime_error naming the file at fault: a missing file,
// a file whose SHA-256 differs from the info file's, an address with no safe path.
void WriteBundle(const std::string& infoFile, const std::string& releaseFolder,
                 const std::string& bundle);

// Unpacks a bundle into a new private folder (mode 0700) below the temporary folder and returns
// it (trailing '/'); the info file is its kBundleInfoName, the release files lie below
// kBundleReleaseFolder. Throws std::runtime_error for a file that is not a bundle, is damaged,
// or names a path outside the folder (nothing is written outside it).
// A BundleFolderError when no private folder can be made (the temporary folder, errno).
std::string UnpackBundle(const std::string& bundle);

struct BundleFolderError : std::runtime_error {
  BundleFolderError(const std::string& what, std::string folder, int error)
      : std::runtime_error(what), folder(std::move(folder)), error(error) {}
  std::string folder;
  int error;
};

}  // namespace ts::updater
