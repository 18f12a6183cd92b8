// Replacing a file's content as one step, the way every save of the project does it: the
// bytes go to a temporary file beside the target, which is flushed to the disk, given the
// permission bits (and, where allowed, the owner) of the file it replaces, renamed over the
// target, and then the folder is flushed so that the rename itself survives a crash. Readers
// see the old content or the new, never a part; a failure leaves the old file as it was and
// no temporary file behind.
//
// Threading: no shared state; two saves of one file at once must be serialised by the caller.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace ts {

// A save that did not happen; the message is one sentence naming the file and the reason.
class FileReplaceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces the content of `path` by `bytes`. When `path` is a symbolic link (or a chain of
// them), the file it leads to is replaced and the link stays; a new file gets mode 0644.
// `what` names the file in messages ("the template file", "the printer profiles"). Throws
// FileReplaceError when the target exists but is not a regular file, or a step fails.
void ReplaceFileContents(const std::string& path, std::string_view bytes,
                         std::string_view what = "the file");

// A replacement written piece by piece (a print job's PDF file): the bytes go to a temporary
// file beside the target (in the folder of ResolveSaveTarget(path)), and Commit puts it in the
// target's place as ReplaceFileContents does. Destroyed without a successful Commit, the
// temporary file is removed and the target is left as it was.
class FileReplacement {
 public:
  // Makes the temporary file. Throws FileReplaceError when the target exists but is not a
  // regular file, or the temporary file cannot be made.
  FileReplacement(const std::string& path, std::string_view what = "the file");
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The temporary file's descriptor, open for writing; it stays owned by this object.
  int Descriptor() const { return fd_; }
  // Flushes the temporary file to the disk, gives it the target's permission bits and owner
  // (a new file: 0644), renames it over the target and flushes the folder. Throws
  // FileReplaceError naming the file and the reason; the target is then left as it was
  // (unless only the flush of the folder failed, after the rename).
  void Commit();

 private:
  [[noreturn]] void Fail();

  std::string target_;
  std::string name_;  // `what` and the target, for messages
  std::string temp_;
  int fd_ = -1;
  bool replacing_ = false;
  unsigned mode_ = 0644;
  unsigned uid_ = 0, gid_ = 0;
  bool done_ = false;
};

// The path a save to `path` writes: `path` itself, or the end of the chain of symbolic links
// it starts (relative link targets taken from the link's folder). Throws FileReplaceError for
// a loop of links.
std::string ResolveSaveTarget(const std::string& path);

}  // namespace ts
