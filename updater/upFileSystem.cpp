// The real file system and the small helpers built on FileSystem (see upFileSystem.h).
#include "updater/upFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ts::updater {
namespace {

// errno is read as the default argument at the call, before anything else can change it. Callers
// that close a descriptor first pass in the error they saved.
[[noreturn]] void Fail(const char* what, const std::string& path, int error = errno) {
  throw FileError(std::string(what) + " '" + path + "': " + std::strerror(error));
}

class PosixInFile : public InFile {
 public:
  PosixInFile(int fd, uint64_t size, std::string path)
      : fd_(fd), size_(size), path_(std::move(path)) {}
  ~PosixInFile() override { ::close(fd_); }
  // Retries reads interrupted by a signal and throws on any other failure. A result of 0 means end
  // of file, which ReadWholeFile and CopyFileSynced use to stop.
  size_t Read(char* data, size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, data, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) Fail("cannot read", path_);
    }
  }
  uint64_t Size() const override { return size_; }

 private:
  int fd_;
  uint64_t size_;
  std::string path_;
};

class PosixOutFile : public OutFile {
 public:
  PosixOutFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  // Close sets fd_ to -1, so a closed file is not closed again here. A file never closed is closed
  // here without reporting errors.
  ~PosixOutFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void Write(const char* data, size_t size) override {
    // write may accept fewer bytes than asked, so the loop moves past what was written until
    // nothing is left, retrying after signals.
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail("cannot write", path_);
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  void Sync() override {
    if (::fsync(fd_) != 0) Fail("cannot flush", path_);
  }
  void Close() override {
    // fd_ is cleared before close, so a failed close is never retried by the destructor, and a
    // second Close does nothing.
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) Fail("cannot close", path_);
  }

 private:
  int fd_;
  std::string path_;
};

// A new file is readable by its owner only; a copy widens that to its source's rights later.
std::unique_ptr<OutFile> OpenForWriting(const std::string& path, int flags) {
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link. Mode 0600 applies
  // only to a newly created file, and the umask can narrow it further.
  int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot create", path);
  return std::make_unique<PosixOutFile>(fd, path);
}

// Returns the mode of the path itself, not of a link's target, or -1 when lstat fails.
int LstatMode(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode) : -1;
}

}  // namespace

std::unique_ptr<InFile> PosixFileSystem::OpenRead(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", path);
  struct stat st {};
  // fstat on the open descriptor checks the very file that was opened. A non-regular file is
  // refused with EISDIR as the reason, and a failed fstat with its own errno.
  const bool statted = ::fstat(fd, &st) == 0;
  if (!statted || !S_ISREG(st.st_mode)) {
    const int error = statted ? EISDIR : errno;
    ::close(fd);
    Fail("not a readable file", path, error);
  }
  return std::make_unique<PosixInFile>(fd, static_cast<uint64_t>(st.st_size), path);
}

std::unique_ptr<OutFile> PosixFileSystem::Create(const std::string& path) {
  return OpenForWriting(path, O_TRUNC);
}

std::unique_ptr<OutFile> PosixFileSystem::Append(const std::string& path) {
  return OpenForWriting(path, O_APPEND);
}

std::vector<DirEntry> PosixFileSystem::List(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) Fail("cannot list", folder);
  std::vector<DirEntry> entries;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // Adds a slash only when the folder doesn't already end in one; an empty folder yields the
    // bare name.
    std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
    struct stat st {};
    DirEntry entry{name, false, false};
    // When lstat fails, the entry stays in the list with both flags false.
    if (::lstat(path.c_str(), &st) == 0) {
      entry.isDirectory = S_ISDIR(st.st_mode);
      // A link counts as a file only when stat of its target shows a regular file; a link to a
      // folder sets neither flag.
      entry.isFile = S_ISREG(st.st_mode) ||
                     (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode));
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  return entries;
}

bool PosixFileSystem::Exists(const std::string& path) { return LstatMode(path) != -1; }

bool PosixFileSystem::IsDirectory(const std::string& path) {
  int mode = LstatMode(path);
  return mode != -1 && S_ISDIR(mode);
}

bool PosixFileSystem::IsFile(const std::string& path) {
  int mode = LstatMode(path);
  return mode != -1 && S_ISREG(mode);
}

bool PosixFileSystem::MakeDir(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  // An existing folder returns false rather than throwing; EEXIST for a file or link falls through
  // and throws.
  if (errno == EEXIST && IsDirectory(path)) return false;
  Fail("cannot create folder", path);
}

void PosixFileSystem::Remove(const std::string& path) {
  // A missing file (ENOENT) counts as removed.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail("cannot delete", path);
}

// Every rmdir failure returns false, not only a missing or non-empty folder.
bool PosixFileSystem::RemoveDir(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

void PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  // The two paths are joined so the message reads 'from' to 'to'.
  if (::rename(from.c_str(), to.c_str()) != 0) Fail("cannot rename", from + "' to '" + to);
}

bool PosixFileSystem::Link(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  // These errors mean a link cannot be made here, so the caller can fall back to copying; all
  // others throw.
  if (errno == EXDEV || errno == EPERM || errno == ENOTSUP || errno == EMLINK) return false;
  Fail("cannot link", from + "' to '" + to);
}

void PosixFileSystem::SyncDir(const std::string& folder) {
  // An empty folder name means the current folder. EINVAL from fsync, which some file systems
  // return for folders, is not treated as an error.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open folder", folder);
  int rc = ::fsync(fd);
  // errno is saved before close, which may overwrite it.
  int error = errno;
  ::close(fd);
  if (rc != 0 && error != EINVAL) Fail("cannot flush folder", folder, error);
}

void PosixFileSystem::SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) Fail("cannot open", path);
  int rc = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (rc != 0) Fail("cannot flush", path, error);
}

int PosixFileSystem::PermissionsOf(const std::string& path) {
  int mode = LstatMode(path);
  // Keeps the permission bits plus setuid, setgid and sticky; for example, mode 0100644 gives
  // 0644.
  return mode == -1 ? -1 : (mode & 07777);
}

void PosixFileSystem::SetPermissions(const std::string& path, int permissions) {
  if (::chmod(path.c_str(), static_cast<mode_t>(permissions)) != 0)
    Fail("cannot set permissions", path);
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // With no slash the result is empty, and "/x" gives "" too, because substr(0, 0) is empty.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ReadWholeFile(FileSystem& fs, const std::string& path) {
  auto in = fs.OpenRead(path);
  std::string text;
  // Reads in 64 KiB pieces until Read returns 0.
  char buffer[65536];
  while (size_t n = in->Read(buffer, sizeof buffer)) text.append(buffer, n);
  return text;
}

// Walks `relative` one component at a time, each time taking the whole prefix: base "p/" with
// "a/b" checks "p/a", then "p/a/b". base is joined without a separator, so a non-empty base must
// end in '/'.
void MakeDirsBelow(FileSystem& fs, const std::string& base, const std::string& relative,
                   const std::function<void(const std::string&)>& onCreate) {
  size_t pos = 0;
  while (pos < relative.size()) {
    size_t slash = relative.find('/', pos);
    if (slash == std::string::npos) slash = relative.size();
    std::string part = relative.substr(0, slash);
    std::string path = base + part;
    // IsDirectory doesn't follow links, so a link to a folder counts as an existing non-folder and
    // throws.
    if (!fs.IsDirectory(path)) {
      if (fs.Exists(path)) throw FileError("not a folder: '" + path + "'");
      if (onCreate) onCreate(part);
      fs.MakeDir(path);
    }
    // A trailing slash ends the loop without an empty component.
    pos = slash + 1;
  }
}

void CopyFileSynced(FileSystem& fs, const std::string& from, const std::string& to,
                    int permissions) {
  auto in = fs.OpenRead(from);
  // A -1 from PermissionsOf becomes 0600 below.
  if (permissions == -1) permissions = fs.PermissionsOf(from);
  std::string part = to + ".part";
  try {
    auto out = fs.Create(part);
    // Set before any byte is written: a part left over from an earlier run keeps its old rights.
    fs.SetPermissions(part, permissions == -1 ? 0600 : (permissions & 0777));
    std::vector<char> buffer(1 << 20);
    while (size_t n = in->Read(buffer.data(), buffer.size())) {
      out->Write(buffer.data(), n);
    }
    // Sync and Close come before the rename, so `to` only ever names a complete file; the folder
    // entry itself is not synced here.
    out->Sync();
    out->Close();
    fs.Rename(part, to);
  } catch (...) {
    // A failed cleanup is ignored, so the original error is the one rethrown.
    try {
      fs.Remove(part);
    } catch (const FileError&) {
    }
    throw;
  }
}

}  // namespace ts::updater
