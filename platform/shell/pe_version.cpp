// PE version resource reader. See pe_version.h.
#include "platform/shell/pe_version.h"

#include <fstream>
#include <vector>

namespace ts::shell {
namespace {

constexpr uint32_t kResourceTypeVersion = 16;
constexpr int kMaxBlockDepth = 8;

// Little-endian reads that fail (return nothing) outside the buffer.
class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> data) : data_(data) {}
  size_t size() const { return data_.size(); }
  std::optional<uint16_t> U16(size_t at) const {
    // The first test keeps `data_.size() - at` from wrapping below zero, so an offset near
    // SIZE_MAX fails instead of overflowing `at + 2`.
    if (at > data_.size() || data_.size() - at < 2) return std::nullopt;
    return static_cast<uint16_t>(data_[at] | (data_[at + 1] << 8));
  }
  std::optional<uint32_t> U32(size_t at) const {
    if (at > data_.size() || data_.size() - at < 4) return std::nullopt;
    return static_cast<uint32_t>(data_[at]) | (static_cast<uint32_t>(data_[at + 1]) << 8) |
           (static_cast<uint32_t>(data_[at + 2]) << 16) |
           (static_cast<uint32_t>(data_[at + 3]) << 24);
  }
  std::span<const uint8_t> Slice(size_t at, size_t len) const {
    // An out-of-range request yields an empty span, and callers treat empty as "not found".
    if (at > data_.size() || data_.size() - at < len) return {};
    return data_.subspan(at, len);
  }

 private:
  std::span<const uint8_t> data_;
};

struct Section {
  uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// Maps a relative virtual address range to a file range through the section table.
std::span<const uint8_t> MapRva(const Bytes& file, const std::vector<Section>& sections,
                                uint32_t rva, uint32_t size) {
  for (const auto& s : sections) {
    // A range counts as inside a section when it lies within the larger of the virtual and raw
    // sizes. It must also lie within the raw size, because only those bytes exist in the file.
    const uint64_t extent = std::max(s.virtualSize, s.rawSize);
    if (rva >= s.virtualAddress && uint64_t(rva) + size <= uint64_t(s.virtualAddress) + extent) {
      const uint64_t offsetInSection = rva - s.virtualAddress;
      // For example, with the section at 0x1000 and 0x400 raw bytes, RVA 0x1058 with size 0x100
      // maps to rawOffset + 0x58. The same RVA with size 0x400 is refused.
      if (offsetInSection + size > s.rawSize) return {};
      return file.Slice(size_t(s.rawOffset) + size_t(offsetInSection), size);
    }
  }
  return {};
}

// The resource section as one span (the resource directory's RVAs are relative to the image;
// offsets inside the directory are relative to the section start).
struct ResourceView {
  std::span<const uint8_t> dir;  // the resource data directory's bytes
  uint32_t rva = 0;              // its RVA
};

std::optional<std::pair<std::vector<Section>, ResourceView>> OpenImage(const Bytes& file) {
  if (file.size() < 64 || file.U16(0) != 0x5A4D) return std::nullopt;  // "MZ"
  const auto peOffset = file.U32(0x3C);
  if (!peOffset || file.U32(*peOffset) != 0x00004550) return std::nullopt;  // "PE\0\0"
  const size_t coff = size_t(*peOffset) + 4;
  const auto sectionCount = file.U16(coff + 2);
  const auto optSize = file.U16(coff + 16);
  if (!sectionCount || !optSize) return std::nullopt;
  const size_t opt = coff + 20;
  const auto magic = file.U16(opt);
  if (!magic || (*magic != 0x10B && *magic != 0x20B)) return std::nullopt;
  // The data-directory count sits at opt + 92 in 32-bit images and at opt + 108 in 64-bit ones.
  // Each directory is 8 bytes: an RVA followed by a size.
  const size_t countAt = opt + (*magic == 0x10B ? 92 : 108);
  const auto dirCount = file.U32(countAt);
  // At least three directories are required, and the third must end inside the optional header,
  // because index 2 is the resource directory.
  if (!dirCount || *dirCount < 3 || countAt + 4 + 3 * 8 > opt + *optSize) return std::nullopt;
  const auto resRva = file.U32(countAt + 4 + 2 * 8);
  const auto resSize = file.U32(countAt + 4 + 2 * 8 + 4);
  if (!resRva || !resSize || *resRva == 0 || *resSize == 0) return std::nullopt;
  std::vector<Section> sections;
  const size_t table = opt + *optSize;
  // At most 96 section headers are read. If any header field lies outside the file, the whole
  // image is refused.
  for (size_t i = 0; i < *sectionCount && i < 96; ++i) {
    const size_t at = table + i * 40;
    const auto vsize = file.U32(at + 8), vaddr = file.U32(at + 12), rsize = file.U32(at + 16),
               roff = file.U32(at + 20);
    if (!vsize || !vaddr || !rsize || !roff) return std::nullopt;
    sections.push_back({*vaddr, *vsize, *rsize, *roff});
  }
  ResourceView view{MapRva(file, sections, *resRva, *resSize), *resRva};
  if (view.dir.empty()) return std::nullopt;
  return std::make_pair(std::move(sections), view);
}

// Follows one level of the resource tree: the entry with id `id` (or the first entry when
// id is nothing). Returns its offset field.
std::optional<uint32_t> FindEntry(const Bytes& dir, uint32_t dirOffset,
                                  std::optional<uint32_t> id) {
  const auto named = dir.U16(dirOffset + 12), ids = dir.U16(dirOffset + 14);
  if (!named || !ids) return std::nullopt;
  // Named entries come before id entries, and both kinds are walked. A lookup by id matches only
  // entries whose name field has the high bit clear.
  const size_t count = size_t(*named) + *ids;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = dirOffset + 16 + i * 8;
    const auto name = dir.U32(at), offset = dir.U32(at + 4);
    if (!name || !offset) return std::nullopt;
    if (!id || ((*name & 0x80000000u) == 0 && *name == *id)) return offset;
  }
  return std::nullopt;
}

// ELF executables (the Linux build of the bill application) carry the same VS_VERSIONINFO
// block as the contents of a section named kElfVersionSection.
std::optional<uint64_t> U64(const Bytes& file, size_t at) {
  const auto lo = file.U32(at), hi = file.U32(at + 4);
  if (!lo || !hi) return std::nullopt;
  return uint64_t(*lo) | (uint64_t(*hi) << 32);
}

// An address-sized field: 64 bits in 64-bit files, 32 in 32-bit ones.
std::optional<uint64_t> Word(const Bytes& file, size_t at, bool wide) {
  if (wide) return U64(file, at);
  const auto v = file.U32(at);
  if (!v) return std::nullopt;
  return uint64_t(*v);
}

std::span<const uint8_t> FindElfVersionSection(const Bytes& file) {
  const auto magic = file.U32(0);
  // The header must be at least 52 bytes, the size of a 32-bit ELF header.
  if (!magic || *magic != 0x464C457Fu || file.size() < 52) return {};  // "\x7fELF"
  const auto data = file.Slice(4, 2);
  if (data.empty() || data[1] != 1) return {};  // little-endian only
  // The class byte selects 64-bit (2) or 32-bit (1) field offsets; any other class is refused.
  const bool wide = data[0] == 2;
  if (!wide && data[0] != 1) return {};
  const auto shoff = Word(file, wide ? 0x28 : 0x20, wide);
  const auto shentsize = file.U16(wide ? 0x3A : 0x2E), shnum = file.U16(wide ? 0x3C : 0x30),
             shstrndx = file.U16(wide ? 0x3E : 0x32);
  if (!shoff || !shentsize || !shnum || !shstrndx || *shstrndx >= *shnum) return {};
  // Header entries must be at least as large as the fields read from them, 64 or 40 bytes.
  if (*shentsize < (wide ? 64 : 40) || *shoff > file.size()) return {};
  struct Header {
    uint32_t name = 0;
    uint64_t offset = 0, size = 0;
  };
  auto header = [&](size_t i) -> std::optional<Header> {
    const size_t at = size_t(*shoff) + i * *shentsize;
    const auto name = file.U32(at);
    const auto offset = Word(file, at + (wide ? 24 : 16), wide);
    const auto size = Word(file, at + (wide ? 32 : 20), wide);
    if (!name || !offset || !size) return std::nullopt;
    return Header{*name, uint64_t(*offset), uint64_t(*size)};
  };
  const auto names = header(*shstrndx);
  // The section-name table must lie wholly inside the file. Each name is looked up at its offset
  // into this table.
  if (!names || names->offset > file.size() || names->size > file.size() - names->offset) return {};
  const auto table = file.Slice(size_t(names->offset), size_t(names->size));
  const std::string_view wanted = kElfVersionSection;
  for (size_t i = 0; i < *shnum; ++i) {
    const auto h = header(i);
    if (!h) return {};
    // A name only matches if the table holds the whole wanted text followed by a NUL, so a longer
    // section name sharing the prefix is skipped.
    if (h->name >= table.size() || table.size() - h->name < wanted.size() + 1) continue;
    if (std::string_view(reinterpret_cast<const char*>(table.data()) + h->name, wanted.size()) !=
            wanted ||
        table[h->name + wanted.size()] != 0) {
      continue;
    }
    if (h->offset > file.size() || h->size > file.size() - h->offset) return {};
    return file.Slice(size_t(h->offset), size_t(h->size));
  }
  return {};
}

std::span<const uint8_t> FindVersionResource(const Bytes& file) {
  // The ELF section is tried first, and only a file that does not yield it is read as a PE image.
  if (const auto elf = FindElfVersionSection(file); !elf.empty()) return elf;
  const auto image = OpenImage(file);
  if (!image) return {};
  const auto& [sections, view] = *image;
  const Bytes dir(view.dir);
  // The resource tree has three levels. The type level is matched by id 16, and the name and
  // language levels each take their first entry.
  auto entry = FindEntry(dir, 0, kResourceTypeVersion);
  for (int level = 0; level < 2 && entry; ++level) {
    // A set high bit marks a subdirectory, so at the first two levels it must be set.
    if ((*entry & 0x80000000u) == 0) return {};  // a subdirectory was expected
    entry = FindEntry(dir, *entry & 0x7FFFFFFFu, std::nullopt);
  }
  // The last entry must point at a data entry, whose first two words are the data's RVA and size.
  if (!entry || (*entry & 0x80000000u) != 0) return {};
  const auto dataRva = dir.U32(*entry), dataSize = dir.U32(*entry + 4);
  if (!dataRva || !dataSize) return {};
  return MapRva(file, sections, *dataRva, *dataSize);
}

// One node of the version resource: wLength, wValueLength, wType, key, padding, value,
// padding, children.
struct Block {
  std::u16string key;
  std::span<const uint8_t> value;
  std::span<const uint8_t> children;
};

size_t Align4(size_t n) { return (n + 3) & ~size_t(3); }

std::optional<Block> ReadBlock(std::span<const uint8_t> bytes) {
  const Bytes b(bytes);
  const auto length = b.U16(0), valueLength = b.U16(2), type = b.U16(4);
  // wLength must cover at least the six header bytes and must fit in the bytes given. Everything
  // after that is read within the first wLength bytes.
  if (!length || !valueLength || !type || *length < 6 || *length > bytes.size()) {
    return std::nullopt;
  }
  const Bytes node(bytes.first(*length));
  Block block;
  size_t at = 6;
  for (;; at += 2) {
    const auto c = node.U16(at);
    // A key with no NUL inside the block makes the whole block unreadable.
    if (!c) return std::nullopt;
    if (*c == 0) break;
    block.key.push_back(static_cast<char16_t>(*c));
  }
  at = Align4(at + 2);
  // Text values count their length in 16-bit units, binary ones in bytes.
  const size_t valueBytes = *type == 1 ? size_t(*valueLength) * 2 : *valueLength;
  if (at > *length) at = *length;
  const size_t available = *length - at;
  // A value or child area that claims more than wLength is cut at the block's end rather than
  // refused.
  block.value = node.Slice(at, std::min(valueBytes, available));
  const size_t childStart = std::min<size_t>(Align4(at + valueBytes), *length);
  block.children = bytes.subspan(childStart, *length - childStart);
  return block;
}

bool KeyEquals(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char y = b[i];
    // Only ASCII characters are compared, ignoring case. Any character at or above 128 on either
    // side makes the keys unequal.
    if (x < 128 && y >= 0) {
      if (std::tolower(static_cast<int>(x)) != std::tolower(static_cast<unsigned char>(y))) {
        return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

std::optional<Block> FindChild(std::span<const uint8_t> children, std::string_view key) {
  size_t at = 0;
  // The guard caps the scan at 4096 siblings.
  for (int guard = 0; at + 6 <= children.size() && guard < 4096; ++guard) {
    const auto child = ReadBlock(children.subspan(at));
    if (!child) return std::nullopt;
    // Siblings are scanned in order and the first match is returned. Because ReadBlock refuses
    // lengths under 6, each step advances by at least 8 bytes.
    if (KeyEquals(child->key, key)) return child;
    const auto length = Bytes(children).U16(at);
    at = Align4(at + *length);
  }
  return std::nullopt;
}

}  // namespace

PeVersionQuery QueryPeVersionString(std::span<const uint8_t> image, std::string_view table,
                                    std::string_view key) {
  PeVersionQuery result;
  const Bytes file(image);
  const auto resource = FindVersionResource(file);
  if (resource.empty()) return result;
  const auto root = ReadBlock(resource);
  if (!root || !KeyEquals(root->key, "VS_VERSION_INFO")) return result;
  // The resource counts as present once the root key matches, even if the string lookup below then
  // fails.
  result.hasResource = true;
  const std::string_view path[] = {"StringFileInfo", table, key};
  std::optional<Block> node = root;
  for (int depth = 0; depth < 3 && depth < kMaxBlockDepth; ++depth) {
    node = FindChild(node->children, path[depth]);
    if (!node) return result;
  }
  std::u16string text;
  // The value is read as UTF-16LE up to the first NUL. A trailing odd byte is ignored.
  for (size_t i = 0; i + 1 < node->value.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(node->value[i] | (node->value[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  result.value = Utf16ToAnsi(text);
  return result;
}

PeVersionQuery QueryPeFileVersionString(const std::string& path, std::string_view table,
                                        std::string_view key) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  // Empty files and files over 256 MiB give an empty result without being read.
  if (size <= 0 || size > (256 << 20)) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {};
  return QueryPeVersionString(bytes, table, key);
}

}  // namespace ts::shell
