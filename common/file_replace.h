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

// The path a save to `path` writes: `path` itself, or the end of the chain of symbolic links
// it starts (relative link targets taken from the link's folder). Throws FileReplaceError for
// a loop of links.
std::string ResolveSaveTarget(const std::string& path);

}  // namespace ts
