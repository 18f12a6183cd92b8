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

// Call this before anything else that may change errno.
std::string Reason() { return std::strerror(errno); }

// Loops over short writes and retries on EINTR; a write of 0 bytes is treated as failure with
// errno set to EIO, so that Reason has a cause to report.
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
  // A bare file name has an empty parent, so "." is used.
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  // errno from fsync is kept across close, so the caller's Reason reports fsync's error.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

}  // namespace

std::string ResolveSaveTarget(const std::string& path) {
  fs::path p = path;
  // Follows at most 40 links before calling it a loop. A missing path is not a symlink, so a
  // dangling link's target is returned as the file to create.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    const fs::path target = fs::read_symlink(p, ec);
    if (ec)
      throw FileReplaceError("Cannot follow the symbolic link " + p.string() + ": " + ec.message() +
                             ".");
    // A relative target is taken from the link's folder: a/middle pointing to "b/target" gives
    // a/b/target.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  throw FileReplaceError("The symbolic links from " + path + " form a loop.");
}

FileReplacement::FileReplacement(const std::string& path, std::string_view what)
    : target_(ResolveSaveTarget(path)), name_(std::string(what) + " " + target_) {
  struct stat old {};
  // A missing target leaves replacing_ false, so the 0644 default and the caller's owner apply.
  replacing_ = ::stat(target_.c_str(), &old) == 0;
  if (replacing_ && !S_ISREG(old.st_mode)) {
    throw FileReplaceError("Cannot write " + name_ + ": it is not a regular file.");
  }
  if (replacing_) {
    // Keeps only the permission bits; the file type bits are dropped.
    mode_ = old.st_mode & 07777;
    uid_ = old.st_uid;
    gid_ = old.st_gid;
  }
  // mkostemp fills in the six X characters in place; the temporary file sits beside the target, so
  // the rename stays within one file system.
  temp_ = target_ + ".XXXXXX";
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    throw FileReplaceError("Cannot create a temporary file beside " + name_ + ": " + Reason() +
                           ".");
  }
}

FileReplacement::~FileReplacement() {
  // Once the replacement has been committed or has failed, there is nothing left to clean up.
  if (done_) return;
  if (fd_ >= 0) ::close(fd_);
  ::unlink(temp_.c_str());
}

void FileReplacement::Fail() {
  // The reason is captured first, because close and unlink may overwrite errno.
  const std::string why = Reason();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  done_ = true;
  throw FileReplaceError("Cannot write " + name_ + ": " + why + ".");
}

void FileReplacement::Commit() {
  if (done_) throw FileReplaceError("Cannot write " + name_ + ": the replacement has ended.");
  if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) Fail();  // mkstemp made it 0600
  // The result is ignored: without privilege fchown fails and the file keeps the caller's owner.
  if (replacing_) (void)!::fchown(fd_, uid_, gid_);            // only root may give files away
  if (::fsync(fd_) != 0) Fail();
  const int fd = fd_;
  // fd_ is cleared before close, so the Fail on a failing close does not close the descriptor
  // again.
  fd_ = -1;
  if (::close(fd) != 0) Fail();
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail();
  // Set right after the rename, so if the folder flush fails, the new content is already in place
  // and the destructor leaves it alone.
  done_ = true;
  if (!SyncFolderOf(target_)) {
    throw FileReplaceError("Wrote " + name_ +
                           " but cannot flush its folder to the disk: " + Reason() + ".");
  }
}

void ReplaceFileContents(const std::string& path, std::string_view bytes, std::string_view what) {
  FileReplacement replacement(path, what);
  if (!WriteAll(replacement.Descriptor(), bytes)) {
    // errno is read before ResolveSaveTarget, which may change it; unwinding from the throw runs
    // the destructor, which removes the temporary file.
    const std::string why = Reason();
    throw FileReplaceError("Cannot write " + std::string(what) + " " + ResolveSaveTarget(path) +
                           ": " + why + ".");
  }
  replacement.Commit();
}

}  // namespace ts
