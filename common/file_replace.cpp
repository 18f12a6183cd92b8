// Whole-file replacement: temporary file, fsync, permissions, rename, fsync of the folder.
#include "common/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace ts {
namespace {

namespace fs = std::filesystem;

std::string Reason() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// Flushes the folder's entries, so that a rename in it survives a crash.
bool SyncFolderOf(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

}  // namespace

std::string ResolveSaveTarget(const std::string& path) {
  fs::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    const fs::path target = fs::read_symlink(p, ec);
    if (ec)
      throw FileReplaceError("Cannot follow the symbolic link " + p.string() + ": " + ec.message() +
                             ".");
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  throw FileReplaceError("The symbolic links from " + path + " form a loop.");
}

void ReplaceFileContents(const std::string& path, std::string_view bytes, std::string_view what) {
  const std::string target = ResolveSaveTarget(path);
  const std::string name = std::string(what) + " " + target;
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {
    throw FileReplaceError("Cannot write " + name + ": it is not a regular file.");
  }
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    throw FileReplaceError("Cannot create a temporary file beside " + name + ": " + Reason() + ".");
  const mode_t mode = replacing ? (old.st_mode & 07777) : 0644;
  // The first failing step's reason; the temporary file is removed.
  auto fail = [&](bool closeFirst) {
    const std::string why = Reason();
    if (closeFirst) ::close(fd);
    ::unlink(temp.c_str());
    throw FileReplaceError("Cannot write " + name + ": " + why + ".");
  };
  if (::fchmod(fd, mode) != 0) fail(true);                     // mkstemp made it 0600
  if (replacing) (void)!::fchown(fd, old.st_uid, old.st_gid);  // only root may give files away
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) fail(true);
  if (::close(fd) != 0) fail(false);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail(false);
  if (!SyncFolderOf(target)) {
    throw FileReplaceError("Wrote " + name +
                           " but cannot flush its folder to the disk: " + Reason() + ".");
  }
}

}  // namespace ts
