// Extracts arbitrary bytes as a backup archive into an in-memory folder tree and traps when
// anything would be written outside the target folder or through a path with "." or "..".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "updater/upArchive.h"

namespace {

using namespace ts::updater;

constexpr const char* kRoot = "/root/out/";

// Accepts only paths under kRoot whose slash-separated items are each non-empty and neither "."
// nor "..". "/root/out/a/b" passes, while "/root/out/a//b" and "/root/out/" fail on an empty item.
// "/root/out" without the slash fails the prefix test.
bool Inside(const std::string& path) {
  if (path.rfind(kRoot, 0) != 0) return false;
  std::string rel = path.substr(std::strlen(kRoot));
  size_t pos = 0;
  for (;;) {
    size_t slash = rel.find('/', pos);
    std::string part =
        rel.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    pos = slash + 1;
  }
}

class MemoryIn : public InFile {
 public:
  MemoryIn(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Clamps each read to the bytes left, so reads at the end return 0 and never copy past the
  // input.
  size_t Read(char* out, size_t n) override {
    n = std::min(n, size_ - pos_);
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return n;
  }
  uint64_t Size() const override { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

class Sink : public OutFile {
 public:
  // Written data is discarded; only the paths opened through Create are checked and recorded.
  void Write(const char*, size_t) override {}
  void Sync() override {}
  void Close() override {}
};

// Records paths only. Create and MakeDir abort on any path Inside rejects, OpenRead throws a
// FileError the harness catches, and Rename and Link abort outright, so reaching either is
// reported.
class MemoryFs : public FileSystem {
 public:
  // The target folder exists from the start, so Exists and IsDirectory report it without a
  // MakeDir.
  MemoryFs() { dirs_.insert("/root/out"); }
  std::unique_ptr<InFile> OpenRead(const std::string& p) override {
    throw FileError("no such file " + p);
  }
  std::unique_ptr<OutFile> Create(const std::string& p) override {
    if (!Inside(p)) std::abort();
    files_.insert(p);
    return std::make_unique<Sink>();
  }
  // Appending goes through the same path check as creating.
  std::unique_ptr<OutFile> Append(const std::string& p) override { return Create(p); }
  std::vector<DirEntry> List(const std::string&) override { return {}; }
  bool Exists(const std::string& p) override { return IsDirectory(p) || IsFile(p); }
  bool IsDirectory(const std::string& p) override { return dirs_.count(p) != 0; }
  bool IsFile(const std::string& p) override { return files_.count(p) != 0; }
  bool MakeDir(const std::string& p) override {
    if (!Inside(p)) std::abort();
    return dirs_.insert(p).second;
  }
  void Remove(const std::string&) override {}
  bool RemoveDir(const std::string&) override { return false; }
  void Rename(const std::string&, const std::string&) override { std::abort(); }
  bool Link(const std::string&, const std::string&) override { std::abort(); }
  void SyncDir(const std::string&) override {}
  void SyncFile(const std::string&) override {}
  int PermissionsOf(const std::string&) override { return -1; }
  void SetPermissions(const std::string&, int) override {}

 private:
  std::set<std::string> dirs_;
  std::set<std::string> files_;
};

}  // namespace

// ArchiveError and FileError are the expected refusals; any other exception escapes the harness.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryIn in(data, size);
  MemoryFs fs;
  try {
    ExtractArchiveFrom(fs, in, kRoot);
  } catch (const ArchiveError&) {
  } catch (const FileError&) {
  }
  return 0;
}
