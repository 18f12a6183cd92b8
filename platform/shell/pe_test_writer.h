// Test helper: writes a minimal PE32 image with one ".rsrc" section that holds a version
// resource. Written from the published layout on its own, apart from the reader, so the
// tests check the reader against an independent encoder. Header-only; tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ts::shell::testing {

// Switches that let tests leave out the resource section or the FileVersion string, or rename the
// string table, to reach the reader's failure paths.
struct PeImageOptions {
  bool withResource = true;        // false: a PE image without any resource
  std::string table = "080403A8";  // the string table's name
  std::u16string fileVersion = u"1.2.3.4";
  bool withFileVersion = true;
};

// The vector grows as needed so a field can be written past its current end, and the value is
// stored little-endian, truncated to 16 bits.
inline void PutU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  // The low half goes first, which makes the 32-bit value little-endian as well.
  PutU16(b, at, v & 0xFFFF);
  PutU16(b, at + 2, v >> 16);
}
inline void Pad4(std::vector<uint8_t>& b) {
  while (b.size() % 4) b.push_back(0);
}

// One VS_VERSIONINFO node: header, key, padding, value, padding, children.
inline std::vector<uint8_t> VersionNode(const std::u16string& key,
                                        const std::vector<uint8_t>& value, uint16_t valueLength,
                                        uint16_t type,
                                        const std::vector<std::vector<uint8_t>>& children) {
  // Six bytes are reserved for wLength, wValueLength and wType. They are filled in at the end
  // because the length is only known after the children have been appended.
  std::vector<uint8_t> b(6);
  for (char16_t c : key) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
  }
  b.push_back(0);
  b.push_back(0);
  // For "FileVersion", the 22 key bytes after the header plus the NUL end at 30, and the padding
  // moves the value to 32.
  Pad4(b);
  b.insert(b.end(), value.begin(), value.end());
  for (const auto& child : children) {
    // Each child, the first one included, starts on a four-byte boundary, which is where the
    // reader's Align4(at + valueBytes) expects it.
    Pad4(b);
    b.insert(b.end(), child.begin(), child.end());
  }
  // The length covers everything written, but not padding after the last child.
  PutU16(b, 0, uint32_t(b.size()));
  PutU16(b, 2, valueLength);
  PutU16(b, 4, type);
  return b;
}

inline std::vector<uint8_t> VersionResource(const PeImageOptions& options) {
  std::vector<std::vector<uint8_t>> strings;
  auto text = [](const std::u16string& s) {
    std::vector<uint8_t> v;
    for (char16_t c : s) {
      v.push_back(uint8_t(c));
      v.push_back(uint8_t(c >> 8));
    }
    v.push_back(0);
    v.push_back(0);
    return v;
  };
  // For text nodes the value length counts 16-bit units including the NUL: "Tessaro" is 7
  // characters plus 1, giving 8.
  strings.push_back(VersionNode(u"CompanyName", text(u"Tessaro"), 8, 1, {}));
  if (options.withFileVersion) {
    strings.push_back(VersionNode(u"FileVersion", text(options.fileVersion),
                                  uint16_t(options.fileVersion.size() + 1), 1, {}));
  }
  // Each character of the table name is widened to one 16-bit unit.
  std::u16string table(options.table.begin(), options.table.end());
  auto stringTable = VersionNode(table, {}, 0, 1, strings);
  auto stringFileInfo = VersionNode(u"StringFileInfo", {}, 0, 1, {stringTable});
  std::vector<uint8_t> fixed(52, 0);
  PutU32(fixed, 0, 0xFEEF04BD);
  // The root holds a 52-byte binary value (type 0, length in bytes), of which only the first four
  // bytes are set.
  return VersionNode(u"VS_VERSION_INFO", fixed, 52, 0, {stringFileInfo});
}

inline std::vector<uint8_t> MinimalPe(const PeImageOptions& options = {}) {
  constexpr uint32_t kSectionRva = 0x1000, kRawOffset = 0x200;
  std::vector<uint8_t> section;
  if (options.withResource) {
    const auto version = VersionResource(options);
    // The 88 bytes are three resource directories of 24 bytes each, at offsets 0, 24 and 48 (a
    // 16-byte header plus one 8-byte entry), followed by a 16-byte data entry at 72. The version
    // data starts at 88.
    section.resize(88);
    PutU16(section, 14, 1);   // root: one id entry
    PutU32(section, 16, 16);  // RT_VERSION
    // The high bit marks the entry's offset as a subdirectory, here the one at offset 24.
    PutU32(section, 20, 0x80000000u | 24);
    PutU16(section, 24 + 14, 1);  // names: one id entry
    PutU32(section, 24 + 16, 1);
    PutU32(section, 24 + 20, 0x80000000u | 48);
    PutU16(section, 48 + 14, 1);  // languages: one id entry
    PutU32(section, 48 + 16, 0x0804);
    // The high bit is clear here, so the reader treats offset 72 as the data entry rather than as
    // a further directory.
    PutU32(section, 48 + 20, 72);  // data entry
    // The data entry stores an RVA rather than a section offset, so it is the section's RVA plus
    // 88.
    PutU32(section, 72, kSectionRva + 88);
    PutU32(section, 76, uint32_t(version.size()));
    section.insert(section.end(), version.begin(), version.end());
  } else {
    // Without a resource, the data directory stays zero, so the reader's OpenImage gives up on the
    // zero RVA.
    section.resize(16);
  }
  while (section.size() % 0x200) section.push_back(0);

  std::vector<uint8_t> pe(kRawOffset, 0);
  pe[0] = 'M';
  pe[1] = 'Z';
  // The PE header offset is stored at 0x3C, so the signature sits at 64 and the COFF header at 68.
  PutU32(pe, 0x3C, 64);
  PutU32(pe, 64, 0x00004550);
  const size_t coff = 68;
  PutU16(pe, coff, 0x14C);
  PutU16(pe, coff + 2, 1);
  // An optional header size of 224 puts the section table at opt + 224, which is where the reader
  // looks, at opt plus this size.
  PutU16(pe, coff + 16, 224);
  PutU16(pe, coff + 18, 0x0102);
  const size_t opt = coff + 20;
  // Magic 0x10B selects the reader's 32-bit layout, where the count of data directories is at opt
  // + 92 and the directories follow at opt + 96.
  PutU16(pe, opt, 0x10B);
  PutU32(pe, opt + 92, 16);
  if (options.withResource) {
    // The third data directory (index 2, eight bytes per entry) is the one the reader takes as the
    // resource directory.
    PutU32(pe, opt + 96 + 16, kSectionRva);
    PutU32(pe, opt + 96 + 20, uint32_t(section.size()));
  }
  const size_t table = opt + 224;
  const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
  for (int i = 0; i < 8; ++i) pe[table + i] = uint8_t(name[i]);
  // The section entry uses the offsets the reader uses: virtual size at +8, address at +12, raw
  // size at +16 and raw offset at +20.
  PutU32(pe, table + 8, uint32_t(section.size()));
  PutU32(pe, table + 12, kSectionRva);
  PutU32(pe, table + 16, uint32_t(section.size()));
  PutU32(pe, table + 20, kRawOffset);
  // All headers end well before 0x200, so the section's raw bytes begin exactly at kRawOffset.
  pe.resize(kRawOffset);
  pe.insert(pe.end(), section.begin(), section.end());
  return pe;
}

}  // namespace ts::shell::testing
