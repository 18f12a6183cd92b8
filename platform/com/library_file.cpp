// The SONAME of a library file, read from its ELF dynamic section, and the path that stays
// valid across package upgrades.
#include "platform/com/library_file.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace ts::com {

namespace {

// A SONAME longer than this is not a file name.
constexpr size_t kMaxSoname = NAME_MAX;
// More dynamic entries than this are not a library's.
constexpr uint64_t kMaxDynamicEntries = 1 << 16;

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The byte order and class of the build. ElfSoname refuses files that differ, rather than reading
// their fields with the wrong layout.
constexpr unsigned char kNativeData = ELFDATA2LSB;
#else
constexpr unsigned char kNativeData = ELFDATA2MSB;
#endif
#if __SIZEOF_POINTER__ == 8
constexpr unsigned char kNativeClass = ELFCLASS64;
#else
constexpr unsigned char kNativeClass = ELFCLASS32;
#endif

// A read-only descriptor, with O_CLOEXEC so it does not pass to child processes. size_ stays 0
// unless fstat shows a regular file. For a folder or a missing path, any read of one or more bytes
// is therefore refused.
class File {
 public:
  explicit File(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st {};
    if (fd_ >= 0 && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
      size_ = static_cast<uint64_t>(st.st_size);
  }
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Reads `n` bytes at `offset`; false when they are not all inside the file.
  bool Read(uint64_t offset, void* out, uint64_t n) const {
    // Checking offset <= size_ first lets n be compared against size_ - offset without the sum
    // overflowing. An e_phoff near 2^63 is refused here.
    if (fd_ < 0 || offset > size_ || n > size_ - offset) return false;
    auto* p = static_cast<char*>(out);
    while (n > 0) {
      // pread may return fewer bytes than asked, so the loop continues from where it stopped.
      // EINTR is retried. A return of 0 means the file ended early, for instance when it shrank
      // after fstat.
      const ssize_t got = pread(fd_, p, n, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      p += got;
      offset += static_cast<uint64_t>(got);
      n -= static_cast<uint64_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_ = 0;
};

// The file offset of the virtual address `address`, when `length` bytes from it lie in the
// file part of one loadable segment.
std::optional<uint64_t> FileOffset(const std::vector<ElfW(Phdr)>& segments, uint64_t address,
                                   uint64_t length) {
  // Only the file-backed part (p_filesz) counts, not p_memsz. Example: p_vaddr 0x1000, p_filesz
  // 0x800, p_offset 0. Address 0x1700 with length 0x80 gives into = 0x700 and file offset 0x700.
  // The same address with length 0x200 passes past 0x800 and is refused. Testing into first keeps
  // the subtraction from wrapping.
  for (const ElfW(Phdr) & s : segments) {
    if (s.p_type != PT_LOAD || address < s.p_vaddr) continue;
    const uint64_t into = address - s.p_vaddr;
    if (into <= s.p_filesz && length <= s.p_filesz - into) return s.p_offset + into;
  }
  return std::nullopt;
}

std::string Resolved(const std::string& path) {
  // With a null buffer realpath allocates the result, which is freed after copying. An
  // unresolvable path yields an empty string.
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

}  // namespace

std::string ElfSoname(const std::string& path) {
  File file(path);
  ElfW(Ehdr) header{};
  if (!file.Read(0, &header, sizeof header)) return {};
  // PN_XNUM means the real count is stored elsewhere, so it is refused. e_phentsize must equal the
  // struct size so the array read lines up entry by entry.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != kNativeClass || header.e_ident[EI_DATA] != kNativeData ||
      header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum == PN_XNUM)
    return {};
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!file.Read(header.e_phoff, segments.data(), segments.size() * sizeof(ElfW(Phdr)))) return {};

  const ElfW(Phdr)* dynamic = nullptr;
  // If there are several PT_DYNAMIC segments, the last one is used.
  for (const ElfW(Phdr) & s : segments)
    if (s.p_type == PT_DYNAMIC) dynamic = &s;
  if (!dynamic) return {};
  // A partial trailing entry is dropped by the division. The cap bounds the allocation before any
  // bytes are read.
  const uint64_t count = dynamic->p_filesz / sizeof(ElfW(Dyn));
  if (count == 0 || count > kMaxDynamicEntries) return {};
  std::vector<ElfW(Dyn)> entries(count);
  if (!file.Read(dynamic->p_offset, entries.data(), count * sizeof(ElfW(Dyn)))) return {};

  std::optional<uint64_t> strtab, strsz, soname;
  for (const ElfW(Dyn) & e : entries) {
    // Entries after DT_NULL are ignored. A tag that repeats keeps its last value.
    if (e.d_tag == DT_NULL) break;
    if (e.d_tag == DT_STRTAB) strtab = e.d_un.d_ptr;
    if (e.d_tag == DT_STRSZ) strsz = e.d_un.d_val;
    if (e.d_tag == DT_SONAME) soname = e.d_un.d_val;
  }
  if (!strtab || !strsz || !soname || *soname >= *strsz) return {};
  // DT_STRTAB holds a virtual address, so it is mapped through the loadable segments to a file
  // offset. The whole table must lie in the file.
  const std::optional<uint64_t> table = FileOffset(segments, *strtab, *strsz);
  if (!table) return {};

  // At most NAME_MAX + 1 bytes are read, and never past the table's end. Example: strsz 100,
  // soname 90 reads 10 bytes. With no NUL among them, the name is too long or unterminated and is
  // refused.
  std::string name(std::min<uint64_t>(*strsz - *soname, kMaxSoname + 1), '\0');
  if (!file.Read(*table + *soname, name.data(), name.size())) return {};
  const size_t end = name.find('\0');
  if (end == std::string::npos || end == 0) return {};
  name.resize(end);
  // The result is joined to a folder as a single file name, so a slash or a dot name is refused.
  if (name.find('/') != std::string::npos || name == "." || name == "..") return {};
  return name;
}

std::string StableLibraryPath(const std::string& loaded) {
  const std::string target = Resolved(loaded);
  if (target.empty()) return {};
  const std::string soname = ElfSoname(target);
  if (soname.empty()) return target;
  // Examples: "libx.so" gives ".", "/libx.so" gives "/", "/a/b/libx.so" gives "/a/b".
  const size_t slash = loaded.rfind('/');
  const std::string given_folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : loaded.substr(0, slash));
  // The loaded path's own folder is tried first, then the resolved file's folder. A folder that
  // cannot be resolved comes out empty and is skipped.
  for (const std::string& folder : {Resolved(given_folder), target.substr(0, target.rfind('/'))}) {
    if (folder.empty()) continue;
    // Leaving out the root folder's name avoids a doubled slash.
    const std::string link = (folder == "/" ? "" : folder) + "/" + soname;
    // The link is only kept when it resolves to the very same file. A SONAME link to another copy,
    // such as an older version left beside the new one, is passed over.
    if (Resolved(link) == target) return link;
  }
  return target;
}

}  // namespace ts::com
