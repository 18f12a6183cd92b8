// Offline release bundles. See upBundle.h.
#include "updater/upBundle.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/shell/shell.h"
#include "updater/release_integrity.h"
#include "updater/upArchive.h"
#include "updater/upUpgrader.h"

namespace ts::updater {
// Every listed file is found and checked before any bundle byte is written, so each failure below
// throws before the ".tmp" file exists.
void WriteBundle(const std::string& infoFile, const std::string& releaseFolder,
                 const std::string& bundle) {
  PosixFileSystem fs;
  const std::string info = ReadWholeFile(fs, infoFile);
  // The signature must lie beside the info file because both are copied into the bundle, and
  // UnpackBundle rejects a bundle that lacks either of them.
  if (!fs.IsFile(infoFile + kSignatureSuffix)) {
    throw std::runtime_error(infoFile + kSignatureSuffix +
                             " is missing: a bundle carries the signed release");
  }
  const auto files = CollectReleaseFiles(info);
  if (files.empty()) throw std::runtime_error(infoFile + " lists no release file");
  // Every file is checked before the bundle is written, so a wrong release is never carried.
  std::vector<std::pair<std::string, std::string>> entries;  // archive name, path
  for (const auto& file : files) {
    // An empty result means the address gives no path below the release root, and the whole bundle
    // is refused.
    const auto relative = StagingRelativePath(file.url);
    if (!relative) throw std::runtime_error("no safe path below the release root in " + file.url);
    // The relative path is appended directly, so `releaseFolder` must end in '/'.
    const std::string path = releaseFolder + *relative;
    const auto digest = Sha256FileHex(path);
    if (!digest) throw std::runtime_error(path + " cannot be read");
    // A single digest mismatch stops the whole bundle, so a stale local copy of any file is never
    // packed.
    if (!SameDigest(*digest, file.sha256)) {
      throw std::runtime_error(path + " differs from the SHA-256 the info file gives for it");
    }
    // Each release file is stored under "release/" plus its relative path; for example "bin/app"
    // is stored as the archive name of "release/bin/app".
    entries.emplace_back(ArchiveNameOf(kBundleReleaseFolder + *relative), path);
  }
  // The archive is written under a temporary name and renamed only after it has been synced and
  // closed, so the final name appears only once the archive is complete.
  const std::string part = bundle + ".tmp";
  {
    auto out = fs.Create(part);
    ArchiveWriter writer(*out);
    // This adds the info file itself first and then its signature, both under kBundleInfoName with
    // the same suffix.
    for (const char* name : {"", kSignatureSuffix}) {
      auto in = fs.OpenRead(infoFile + name);
      writer.AddFile(ArchiveNameOf(std::string(kBundleInfoName) + name), *in);
    }
    for (const auto& [name, path] : entries) {
      auto in = fs.OpenRead(path);
      writer.AddFile(name, *in);
    }
    // Syncing before Close and the rename puts the data on disk first; the block then ends,
    // destroying the writer and the stream before the rename.
    out->Sync();
    out->Close();
  }
  fs.SetPermissions(part, 0644);
  fs.Rename(part, bundle);
}

std::string UnpackBundle(const std::string& bundle) {
  std::string temp = shell::TempFolder();
  if (temp.empty()) temp = "/tmp/";
  std::string pattern = temp + "tessaro-bundle-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    const int error = errno;
    throw BundleFolderError(
        "no private folder for the bundle in " + temp + ": " + std::strerror(error), temp, error);
  }
  const std::string folder = pattern + "/";
  try {
    PosixFileSystem fs;
    ExtractArchive(fs, bundle, folder);
    if (!fs.IsFile(folder + kBundleInfoName) ||
        !fs.IsFile(folder + std::string(kBundleInfoName) + kSignatureSuffix)) {
      throw std::runtime_error("it holds no signed info file");
    }
  } catch (const std::exception& e) {
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    throw std::runtime_error(bundle + " is not a usable release bundle: " + e.what());
  }
  return folder;
}

}  // namespace ts::updater
