// DES and triple DES, table driven: the S-boxes and the P permutation are folded into eight
// 64-entry tables (built at compile time from the standard's tables), the initial and final
// permutations are done with five bit-group swaps, and the halves are kept rotated left by
// one bit during the rounds so that the expansion needs a single rotation per round.
#include "template/Unit_Des.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace pagina {

namespace {

using SBox = std::array<uint8_t, 64>;  // row-major: 4 rows of 16 columns

constexpr std::array<SBox, 8> kSBoxes = {{
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11},
}};

// Bit positions are 1-based, bit 1 being the most significant, as in the standard.
constexpr std::array<uint8_t, 32> kP = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                        26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                        3,  9, 19, 13, 30, 6,  22, 11, 4,  25};
constexpr std::array<uint8_t, 56> kPC1 = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                          10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                          63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                          14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::array<uint8_t, 48> kPC2 = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr std::array<uint8_t, 16> kShifts = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// SP[i][x]: S-box i applied to the 6 input bits x (first bit most significant), its 4 output
// bits put through P, the result rotated left by one bit like the halves during the rounds.
constexpr std::array<std::array<uint32_t, 64>, 8> MakeSpTables() {
  std::array<std::array<uint32_t, 64>, 8> sp{};
  for (int box = 0; box < 8; ++box) {
    for (int x = 0; x < 64; ++x) {
      const int row = ((x >> 4) & 2) | (x & 1);
      const int col = (x >> 1) & 15;
      const uint32_t s = kSBoxes[box][row * 16 + col];
      const uint32_t before = s << (28 - 4 * box);  // S-box output at bits 4*box+1..4*box+4
      uint32_t after = 0;
      for (int j = 0; j < 32; ++j)
        if (before & (0x80000000u >> (kP[j] - 1))) after |= 0x80000000u >> j;
      sp[box][x] = std::rotl(after, 1);
    }
  }
  return sp;
}

constexpr auto kSp = MakeSpTables();

// One round key in the layout the rounds use: word a holds the 6-bit groups of S-boxes
// 1, 3, 5, 7 at bits 29..24, 21..16, 13..8, 5..0; word b those of S-boxes 2, 4, 6, 8.
void ScheduleOne(const uint8_t key[8], uint32_t* out) {
  auto keyBit = [&](int pos) { return (key[(pos - 1) / 8] >> (7 - (pos - 1) % 8)) & 1; };
  uint32_t c = 0, d = 0;  // 28-bit halves
  for (int i = 0; i < 28; ++i) {
    c = (c << 1) | static_cast<uint32_t>(keyBit(kPC1[i]));
    d = (d << 1) | static_cast<uint32_t>(keyBit(kPC1[28 + i]));
  }
  for (int round = 0; round < 16; ++round) {
    for (int s = 0; s < kShifts[round]; ++s) {
      c = ((c << 1) | (c >> 27)) & 0x0FFFFFFFu;
      d = ((d << 1) | (d >> 27)) & 0x0FFFFFFFu;
    }
    auto cdBit = [&](int pos) {  // 1-based position in the 56 bits C || D
      return pos <= 28 ? (c >> (28 - pos)) & 1 : (d >> (56 - pos)) & 1;
    };
    uint32_t a = 0, b = 0;
    for (int box = 0; box < 8; ++box) {
      uint32_t group = 0;
      for (int k = 0; k < 6; ++k) group = (group << 1) | cdBit(kPC2[box * 6 + k]);
      const int shift = 24 - 8 * (box / 2);
      (box % 2 == 0 ? a : b) |= group << shift;
    }
    out[2 * round] = a;
    out[2 * round + 1] = b;
  }
}

inline uint32_t F(uint32_t r, uint32_t ka, uint32_t kb) {
  uint32_t w = std::rotr(r, 4) ^ ka;
  uint32_t f =
      kSp[0][(w >> 24) & 63] | kSp[2][(w >> 16) & 63] | kSp[4][(w >> 8) & 63] | kSp[6][w & 63];
  w = r ^ kb;
  f |= kSp[1][(w >> 24) & 63] | kSp[3][(w >> 16) & 63] | kSp[5][(w >> 8) & 63] | kSp[7][w & 63];
  return f;
}

// Sixteen rounds on halves held rotated left by one bit; the halves come back swapped (the
// pre-output R16 || L16 in l, r). Decrypting walks the same round keys backwards. Two
// independent blocks go through the rounds side by side so that their table look-ups overlap.
template <bool Decrypt>
inline void Rounds2(uint32_t& l0, uint32_t& r0, uint32_t& l1, uint32_t& r1, const uint32_t* k) {
#pragma GCC unroll 8
  for (int i = 0; i < 16; i += 2) {
    const int a = Decrypt ? 30 - 2 * i : 2 * i;
    const int b = Decrypt ? 28 - 2 * i : 2 * i + 2;
    l0 ^= F(r0, k[a], k[a + 1]);
    l1 ^= F(r1, k[a], k[a + 1]);
    r0 ^= F(l0, k[b], k[b + 1]);
    r1 ^= F(l1, k[b], k[b + 1]);
  }
  std::swap(l0, r0);
  std::swap(l1, r1);
}

inline void Swap(uint32_t& a, uint32_t& b, int n, uint32_t m) {
  const uint32_t t = ((a >> n) ^ b) & m;
  b ^= t;
  a ^= t << n;
}

inline void InitialPermutation(uint32_t& l, uint32_t& r) {
  Swap(l, r, 4, 0x0F0F0F0Fu);
  Swap(l, r, 16, 0x0000FFFFu);
  Swap(r, l, 2, 0x33333333u);
  Swap(r, l, 8, 0x00FF00FFu);
  Swap(l, r, 1, 0x55555555u);
  l = std::rotl(l, 1);
  r = std::rotl(r, 1);
}

inline void FinalPermutation(uint32_t& l, uint32_t& r) {
  l = std::rotr(l, 1);
  r = std::rotr(r, 1);
  Swap(l, r, 1, 0x55555555u);
  Swap(r, l, 8, 0x00FF00FFu);
  Swap(r, l, 2, 0x33333333u);
  Swap(l, r, 16, 0x0000FFFFu);
  Swap(l, r, 4, 0x0F0F0F0Fu);
}

inline uint32_t LoadBe(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void StoreBe(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Runs DES or triple DES over two blocks (the second may repeat the first for an odd count).
template <bool Decrypt>
inline void Cipher2(const uint32_t* k, bool triple, uint32_t& l0, uint32_t& r0, uint32_t& l1,
                    uint32_t& r1) {
  if (!triple) {
    Rounds2<Decrypt>(l0, r0, l1, r1, k);
  } else if (!Decrypt) {
    Rounds2<false>(l0, r0, l1, r1, k);
    Rounds2<true>(l0, r0, l1, r1, k + 32);
    Rounds2<false>(l0, r0, l1, r1, k + 64);
  } else {
    Rounds2<true>(l0, r0, l1, r1, k + 64);
    Rounds2<false>(l0, r0, l1, r1, k + 32);
    Rounds2<true>(l0, r0, l1, r1, k);
  }
}

template <bool Decrypt>
void Process(const TDesSchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  const uint32_t* k = schedule.fdArray.data();
  const bool triple = schedule.Triple();
  for (size_t i = 0; i < blocks; i += 2, in += 16, out += 16) {
    const bool pair = i + 1 < blocks;
    const uint8_t* in1 = pair ? in + 8 : in;
    uint32_t l0 = LoadBe(in), r0 = LoadBe(in + 4), l1 = LoadBe(in1), r1 = LoadBe(in1 + 4);
    InitialPermutation(l0, r0);
    InitialPermutation(l1, r1);
    Cipher2<Decrypt>(k, triple, l0, r0, l1, r1);
    FinalPermutation(l0, r0);
    StoreBe(out, l0);
    StoreBe(out + 4, r0);
    if (pair) {
      FinalPermutation(l1, r1);
      StoreBe(out + 8, l1);
      StoreBe(out + 12, r1);
    }
  }
}

// Copies data into a buffer completed with zero bytes to a multiple of 8.
std::string PadToBlocks(std::string_view data) {
  std::string buffer(data);
  buffer.resize((data.size() + 7) / 8 * 8, '\0');
  return buffer;
}

}  // namespace

TDesSchedule MakeDesSchedule(std::string_view key) {
  TDesSchedule schedule;
  const size_t parts = key.size() == 24 ? 3 : 1;
  schedule.fdArray.resize(32 * parts);
  for (size_t p = 0; p < parts; ++p) {
    uint8_t part[8] = {};  // a key text shorter than 8 bytes is completed with zeros
    const std::string_view bytes = key.substr(p * 8, 8);
    std::memcpy(part, bytes.data(), bytes.size());
    ScheduleOne(part, schedule.fdArray.data() + 32 * p);
  }
  return schedule;
}

void DesEcbEncrypt(const TDesSchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  Process<false>(schedule, in, out, blocks);
}

void DesEcbDecrypt(const TDesSchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  Process<true>(schedule, in, out, blocks);
}

std::string DesEncryptString(std::string_view data, std::string_view key) {
  std::string buffer = PadToBlocks(data);
  auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
  DesEcbEncrypt(MakeDesSchedule(key), bytes, bytes, buffer.size() / 8);
  return buffer;
}

std::string DesDecryptString(std::string_view data, std::string_view key) {
  std::string buffer = PadToBlocks(data);
  auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
  DesEcbDecrypt(MakeDesSchedule(key), bytes, bytes, buffer.size() / 8);
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  size_t begin = 0, end = buffer.size();
  while (begin < end && blank(buffer[begin])) ++begin;
  while (end > begin && blank(buffer[end - 1])) --end;
  return buffer.substr(begin, end - begin);
}

}  // namespace pagina
