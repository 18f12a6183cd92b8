// The file-system edge of the finishing step (backup archive, installation, restore): every
// operation that touches the disk goes through FileSystem, so tests can make any one of them
// fail or stop the process there. PosixFileSystem is the real one.
// Threading: a FileSystem object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ts::updater {

// A failed file operation; the text names the operation, the path and the system's reason.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file open for reading.
class InFile {
 public:
  virtual ~InFile() = default;
  // Reads up to `size` bytes; returns the number read, 0 at the end. Throws FileError.
  virtual size_t Read(char* data, size_t size) = 0;
  // The size of the file when it was opened.
  virtual uint64_t Size() const = 0;
};

// A file open for writing.
class OutFile {
 public:
  virtual ~OutFile() = default;
  // Writes all of `size` bytes or throws FileError.
  virtual void Write(const char* data, size_t size) = 0;
  // Flushes the file's data to the disk. Throws FileError.
  virtual void Sync() = 0;
  // Closes the file, reporting a late write error. Throws FileError.
  virtual void Close() = 0;
};

struct DirEntry {
  std::string name;
  bool isDirectory = false;  // a real folder (a link to a folder is neither file nor folder)
  bool isFile = false;       // a regular file, or a link to one
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file (never through a link at its last component when noFollow).
  virtual std::unique_ptr<InFile> OpenRead(const std::string& path) = 0;
  // Creates or truncates a file; a link at the last component is refused. A new file is
  // readable and writable by its owner only (0600).
  virtual std::unique_ptr<OutFile> Create(const std::string& path) = 0;
  // Opens a file for appending, creating it when missing.
  virtual std::unique_ptr<OutFile> Append(const std::string& path) = 0;
  // The entries of a folder in the order the system lists them ("." and ".." left out).
  // Throws FileError when the folder cannot be listed.
  virtual std::vector<DirEntry> List(const std::string& folder) = 0;
  virtual bool Exists(const std::string& path) = 0;       // anything at path (links not followed)
  virtual bool IsDirectory(const std::string& path) = 0;  // a real folder (links not followed)
  virtual bool IsFile(const std::string& path) = 0;       // a regular file (links not followed)
  // Creates one folder; returns false when it exists already as a folder. Throws otherwise.
  virtual bool MakeDir(const std::string& path) = 0;
  // Removes a file; a missing file is not an error. Throws FileError.
  virtual void Remove(const std::string& path) = 0;
  // Removes an empty folder; returns false when it is missing or not empty.
  virtual bool RemoveDir(const std::string& path) = 0;
  // Renames atomically, replacing `to`. Throws FileError.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Makes `to` a second name of `from`; returns false when the system cannot link these two
  // (another file system, no link support), throws FileError on other errors.
  virtual bool Link(const std::string& from, const std::string& to) = 0;
  // Flushes a folder's entries (after a rename, link or create) to the disk.
  virtual void SyncDir(const std::string& folder) = 0;
  // Flushes an existing file's data to the disk. Throws FileError.
  virtual void SyncFile(const std::string& path) = 0;
  // The permission bits of a file (links not followed), or -1 when it cannot be read.
  virtual int PermissionsOf(const std::string& path) = 0;
  // Sets a file's permission bits. Throws FileError.
  virtual void SetPermissions(const std::string& path, int permissions) = 0;
};

// The real file system (POSIX calls).
class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<InFile> OpenRead(const std::string& path) override;
  std::unique_ptr<OutFile> Create(const std::string& path) override;
  std::unique_ptr<OutFile> Append(const std::string& path) override;
  std::vector<DirEntry> List(const std::string& folder) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override;
  bool IsFile(const std::string& path) override;
  bool MakeDir(const std::string& path) override;
  void Remove(const std::string& path) override;
  bool RemoveDir(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  bool Link(const std::string& from, const std::string& to) override;
  void SyncDir(const std::string& folder) override;
  void SyncFile(const std::string& path) override;
  int PermissionsOf(const std::string& path) override;
  void SetPermissions(const std::string& path, int permissions) override;
};

// The folder part of a path ("a/b/c" -> "a/b"; "c" -> "").
std::string ParentOf(const std::string& path);

// The whole content of a file (the errors of OpenRead and Read pass through).
std::string ReadWholeFile(FileSystem& fs, const std::string& path);

// Creates `folder` and its missing parents below `base` (which must exist), refusing to pass
// through a link. `relative` uses '/' between folders. Calls onCreate(relative folder) before
// creating each one. Throws FileError.
void MakeDirsBelow(FileSystem& fs, const std::string& base, const std::string& relative,
                   const std::function<void(const std::string&)>& onCreate = {});

// Copies a file to `to` through `to` + ".part", synced and renamed into place. The copy gets
// `permissions` (read, write and execute bits), by default those of `from`: never more
// readable than its source. Throws FileError.
void CopyFileSynced(FileSystem& fs, const std::string& from, const std::string& to,
                    int permissions = -1);

}  // namespace ts::updater
