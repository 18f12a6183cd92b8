/*
 * Builds the version block byte by byte. Parts checks the version text and widens it to four
 * numbers. Those numbers go into a fixed block of 32-bit words and, written out as text, into a
 * string table. Node nests every piece under a header of total length, value length and type, with
 * UTF-16 keys, and all integers are written low byte first.
 */
#include "tools/zhangtai/version_resource.h"

#include <stdexcept>
#include <string_view>

namespace zhangtai {

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Append16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Append32(Bytes& b, uint32_t v) {
  Append16(b, v & 0xFFFF);
  Append16(b, v >> 16);
}
void Pad(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}
// Each ASCII char becomes a 16-bit unit, followed by a zero terminator, so "ab" gives six bytes.
Bytes Text(std::string_view ascii) {
  Bytes b;
  for (char c : ascii) Append16(b, uint8_t(c));
  Append16(b, 0);
  return b;
}

// wLength, wValueLength, wType, key, padding, value, padding, children.
Bytes Node(std::string_view key, const Bytes& value, uint16_t valueLength, uint16_t type,
           const std::vector<Bytes>& children) {
  Bytes b(6, 0);
  const Bytes k = Text(key);
  b.insert(b.end(), k.begin(), k.end());
  Pad(b);
  b.insert(b.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    Pad(b);
    b.insert(b.end(), child.begin(), child.end());
  }
  // The header is filled last, once the size is known; for VS_VERSION_INFO the 6-byte header and
  // 32-byte key come to 38, padded to 40 before the value.
  Put16(b, 0, uint32_t(b.size()));
  Put16(b, 2, valueLength);
  Put16(b, 4, type);
  return b;
}

Bytes String(std::string_view key, std::string_view value) {
  // Value length counts 16-bit units including the terminator, not bytes.
  return Node(key, Text(value), uint16_t(value.size() + 1), 1, {});
}

std::vector<uint32_t> Parts(const std::string& version) {
  std::vector<uint32_t> parts;
  size_t at = 0;
  while (at <= version.size()) {
    const size_t dot = std::min(version.find('.', at), version.size());
    const std::string_view part(version.data() + at, dot - at);
    // An empty part, a part over five digits, a fifth part or a non-digit throws, so "", "1..2",
    // "1.2." and "1.2.3.4.5" are refused.
    if (part.empty() || part.size() > 5 || parts.size() == 4 ||
        part.find_first_not_of("0123456789") != std::string_view::npos) {
      throw std::invalid_argument("not a version: " + version);
    }
    const uint32_t n = uint32_t(std::stoul(std::string(part)));
    if (n > 0xFFFF) throw std::invalid_argument("not a version: " + version);
    parts.push_back(n);
    at = dot + 1;
  }
  // "1.2" becomes 1, 2, 0, 0.
  parts.resize(4, 0);
  return parts;
}

}  // namespace

std::vector<uint8_t> VersionResource(const std::string& version) {
  const std::vector<uint32_t> p = Parts(version);
  std::string full;
  for (size_t i = 0; i < 4; ++i) full += (i ? "." : "") + std::to_string(p[i]);
  Bytes fixed;
  for (uint32_t v :
       {0xFEEF04BDu, 0x00010000u, (p[0] << 16) | p[1], (p[2] << 16) | p[3], (p[0] << 16) | p[1],
        (p[2] << 16) | p[3], 0x3Fu, 0u, 0x40004u, 1u, 0u, 0u, 0u}) {
    Append32(fixed, v);
  }
  const Bytes table =
      Node("080403A8", {}, 0, 1,
           {String("CompanyName", "Tessaro"), String("FileDescription", "Bill printing desk"),
            String("FileVersion", full), String("InternalName", "zhangtai"),
            String("OriginalFilename", "TessaroProj.exe"), String("ProductName", "Tessaro"),
            String("ProductVersion", full)});
  Bytes translation;
  Append16(translation, 0x0804);
  Append16(translation, 0x03A8);
  return Node("VS_VERSION_INFO", fixed, uint16_t(fixed.size()), 0,
              {Node("StringFileInfo", {}, 0, 1, {table}),
               Node("VarFileInfo", {}, 0, 1, {Node("Translation", translation, 4, 0, {})})});
}

}  // namespace zhangtai
