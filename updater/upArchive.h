// The backup archive (docs/backup-archive.md): a header length, header bytes, then entries of
// name length, name (code page 936, folders separated by '\'), data length and data, every
// length a little-endian 32-bit signed integer. Writing and reading both stream, so memory
// stays bounded whatever the size of the files.
// Threading: a writer or reader object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "updater/upFileSystem.h"

namespace ts::updater {

// A damaged or hostile archive; the text says what was wrong and at which byte.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int32_t kMaxArchiveNameBytes = 4096;
inline constexpr int64_t kMaxArchiveEntryBytes = INT32_MAX;

// The entry name of a relative path ("data/tessaro.mdb" -> "data\tessaro.mdb" in code page 936).
std::string ArchiveNameOf(const std::string& relativeUtf8Path);

// The relative UTF-8 path ("a/b") that an entry name stands for, or nothing when the name is
// not safe to extract: empty, absolute ("\x", "/x", "C:..."), with an empty, "." or ".."
// part, or with a control character.
std::optional<std::string> SafeRelativePath(std::string_view entryName);

// Writes an archive to an OutFile: the header first, then one entry per AddFile.
class ArchiveWriter {
 public:
  // Writes the empty header (length 0).
  explicit ArchiveWriter(OutFile& out);
  // Appends the entry `name` (already in archive form) with the bytes of `in`. Throws
  // ArchiveError when the file is larger than an entry can hold or changes size while read.
  void AddFile(const std::string& name, InFile& in);

 private:
  void WriteInt(int64_t value);
  OutFile& out_;
};

// Reads an archive from an InFile entry by entry, checking every length against the bytes
// that are left.
class ArchiveReader {
 public:
  // Reads and skips the header. Throws ArchiveError.
  explicit ArchiveReader(InFile& in);
  // Moves to the next entry; returns false at the end of the archive. The previous entry's
  // data must have been read or skipped (SkipData). Throws ArchiveError.
  bool Next(std::string& name, int64_t& size);
  // Hands the current entry's data to `sink` in pieces of at most 1 MiB.
  void ReadData(const std::function<void(const char*, size_t)>& sink);
  void SkipData() {
    ReadData([](const char*, size_t) {});
  }

 private:
  int32_t ReadInt(const char* what);
  void ReadExact(char* data, size_t size, const char* what);
  InFile& in_;
  uint64_t left_;
  int64_t dataLeft_ = 0;
};

// Chooses the entries to write by their relative path; unset: every entry.
using EntryFilter = std::function<bool(const std::string& relativePath)>;

// Writes every entry of `archive` (that `wanted` accepts) below `folder` (with a trailing
// '/'), creating missing folders and replacing files. Names that SafeRelativePath refuses
// (in any entry, wanted or not), and any path that would pass through a link, end the
// extraction with ArchiveError before anything is written for that entry; nothing is ever
// written outside `folder`.
void ExtractArchive(FileSystem& fs, const std::string& archive, const std::string& folder,
                    const EntryFilter& wanted = {});

// The same from an already opened archive (used by the fuzz target).
void ExtractArchiveFrom(FileSystem& fs, InFile& archive, const std::string& folder,
                        const EntryFilter& wanted = {});

}  // namespace ts::updater
