/*
 * Tests the DES and triple-DES functions against published known-answer values in both directions.
 * They also check how key length picks single or triple DES and that parity bits are ignored.
 * Other tests cover short keys completed with zeros, zero padding of data, trimming after
 * deciphering and a partial last block. A final test compares random data with the openssl
 * command-line program, which must be on the path with its legacy provider. FromHex and ToHex
 * convert between the hex text of the vectors and raw bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "template/Unit_Des.h"

namespace pagina {
namespace {

// Reads two hex digits at a time; an odd trailing digit is dropped.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// Uses upper-case digits so results compare directly with the vector strings.
std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// All values are hex text; name is printed when an expectation fails.
struct Vector {
  const char* name;
  const char* key;
  const char* plain;
  const char* cipher;
};

// Published known-answer values for DES and three-key triple DES.
const Vector kVectors[] = {
    {"textbook example", "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"variable plaintext, first bit", "0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"variable plaintext, last bit", "0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"variable key, first bit", "8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"permutation operation", "1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"substitution table", "7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"text with a known key", "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"three-key triple DES", "0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123",
     "5468652071756663"
     "6B2062726F776E20"
     "666F78206A756D70",
     "A826FD8CE53B855F"
     "CCE21C8112256FE6"
     "68D5C05DD9B6B900"},
};

TEST(Des, MatchesPublishedVectorsBothWays) {
  for (const auto& v : kVectors) {
    const std::string key = FromHex(v.key), plain = FromHex(v.plain);
    // Every plain text is whole blocks, so no padding is added. The triple-DES entry has a 24-byte
    // key and three blocks.
    const std::string cipher = DesEncryptString(plain, key);
    EXPECT_EQ(ToHex(cipher), v.cipher) << v.name;
    std::string back(cipher.size(), '\0');
    auto* out = reinterpret_cast<uint8_t*>(back.data());
    // Deciphering goes through DesEcbDecrypt with a fresh schedule rather than DesDecryptString,
    // so no bytes are trimmed before the comparison.
    DesEcbDecrypt(MakeDesSchedule(key), reinterpret_cast<const uint8_t*>(cipher.data()), out,
                  cipher.size() / 8);
    EXPECT_EQ(ToHex(back), v.plain) << v.name;
  }
}

TEST(Des, ScheduleHasTwoWordsPerRound) {
  // Two words per round: 8 bytes gives 32 words, 24 bytes gives 96, and 16 bytes is still single
  // DES with 32.
  EXPECT_EQ(MakeDesSchedule("12345678").fdArray.size(), 32u);
  EXPECT_EQ(MakeDesSchedule(std::string(24, 'k')).fdArray.size(), 96u);
  EXPECT_EQ(MakeDesSchedule(std::string(16, 'k')).fdArray.size(), 32u);
}

TEST(Des, LengthsArePaddedWithZerosToWholeBlocks) {
  const std::string key = "abcdefgh";
  EXPECT_EQ(DesEncryptString("", key), "");
  EXPECT_EQ(DesDecryptString("", key), "");
  EXPECT_EQ(DesEncryptString("12345678", key).size(), 8u);
  const std::string nine = DesEncryptString("123456789", key);
  ASSERT_EQ(nine.size(), 16u);
  // ECB enciphers each block on its own, so the second block of a 9-byte text equals the cipher of
  // "9" followed by seven zero bytes.
  EXPECT_EQ(nine.substr(8), DesEncryptString(std::string("9\0\0\0\0\0\0\0", 8), key));
  const std::string block = std::string(8000, 'x');  // a multiple of 8: no extra block
  EXPECT_EQ(DesEncryptString(block, key).size(), 8000u);
  EXPECT_EQ(DesEncryptString(block + "y", key).size(), 8008u);
}

TEST(Des, KeyLengthChoosesTheVariant) {
  const std::string data = "The same data for every key, 40 bytes!!!";
  const std::string k8 = "K1K1K1K1";
  const std::string single = DesEncryptString(data, k8);
  // With three equal parts, encrypting under K1, decrypting under K2 = K1 and encrypting under K3
  // = K1 cancels down to one encryption under K1.
  EXPECT_EQ(DesEncryptString(data, k8 + k8 + k8), single) << "three equal parts";
  // Every length other than 24 uses only the first 8 bytes, so these keys all match the single-DES
  // result.
  EXPECT_EQ(DesEncryptString(data, k8 + "23456789ABCDEF"), single) << "23 bytes";
  EXPECT_EQ(DesEncryptString(data, k8 + "23456789ABCDEFGHI"), single) << "25 bytes";
  EXPECT_EQ(DesEncryptString(data, k8 + "x"), single) << "9 bytes";
  EXPECT_EQ(DesEncryptString(data, k8 + "yyyyyyyy"), single) << "16 bytes is single DES";
  EXPECT_NE(DesEncryptString(data, k8 + "L2L2L2L2" + k8), single) << "24 bytes is triple";
}

TEST(Des, ParityBitsAreIgnored) {
  const std::string data = "parity!!";
  std::string flipped = "ABCDEFGH";
  for (char& c : flipped) c = static_cast<char>(c ^ 1);
  EXPECT_EQ(DesEncryptString(data, "ABCDEFGH"), DesEncryptString(data, flipped));
  const std::string key24 = "ABCDEFGHIJKLMNOPQRSTUVWX";
  std::string flipped24 = key24;
  // Byte 3 lies in K1 and byte 20 in K3, so the parity bits of two different parts are changed.
  flipped24[3] ^= 1;
  flipped24[20] ^= 1;
  EXPECT_EQ(DesEncryptString(data, key24), DesEncryptString(data, flipped24));
}

TEST(Des, ShortKeyIsCompletedWithZeros) {
  const std::string data = "short key text";
  EXPECT_EQ(DesEncryptString(data, "abc"), DesEncryptString(data, std::string("abc\0\0\0\0\0", 8)));
  // An empty key is the all-zero 8-byte key.
  EXPECT_EQ(DesEncryptString(data, ""), DesEncryptString(data, std::string(8, '\0')));
  // The short key is read through a view of exactly its own bytes (ASan checks the bound).
  const auto* heap = new char[3]{'a', 'b', 'c'};
  EXPECT_EQ(DesEncryptString(data, std::string_view(heap, 3)), DesEncryptString(data, "abc"));
  delete[] heap;
}

TEST(Des, DecryptStripsBlanksAndControlBytesAtBothEnds) {
  const std::string key = "5F1B6A27-3D04-4E71-B9C6-0A8F2E5D7C13";
  // The leading 0x01, space and tab, the trailing CR, LF, spaces and three zero bytes, and the
  // padding zeros added by encryption are all at or below 0x20 and are stripped.
  const std::string text = std::string("\x01 \t<x a=\"1\"/>\r\n  ") + std::string(3, '\0');
  EXPECT_EQ(DesDecryptString(DesEncryptString(text, key), key), "<x a=\"1\"/>");
  const std::string inner = "a \x01 b";
  // A byte below 0x20 in the middle is kept.
  EXPECT_EQ(DesDecryptString(DesEncryptString(inner, key), key), inner);
}

TEST(Des, PartialLastBlockIsCompletedOnDecrypt) {
  const std::string key = "partkey!";
  const std::string full = DesEncryptString("ABCDEFGHIJKLMNOP", key);
  const std::string truncated = full.substr(0, 12);
  // The 12-byte text has its last 4 bytes completed with zeros on decryption, as the expected
  // value does by hand.
  const std::string expected =
      DesDecryptString(full.substr(0, 8) + truncated.substr(8) + std::string(4, '\0'), key);
  EXPECT_EQ(DesDecryptString(truncated, key), expected);
}

// --- comparison with the openssl command-line program on random data -------------------

std::string RunOpenssl(const std::string& cipher, const std::string& keyHex, bool decrypt,
                       const std::string& input) {
  // The process id in the directory name keeps concurrent test runs apart.
  const auto dir =
      std::filesystem::temp_directory_path() / ("des_openssl_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto in = dir / "in.bin", out = dir / "out.bin";
  std::ofstream(in, std::ios::binary) << input;
  // -K takes the raw key in hex, and -nopad matches the whole-block data. DES is loaded from the
  // legacy provider alongside the default one.
  const std::string command = "openssl enc -" + cipher + (decrypt ? " -d" : "") + " -K " + keyHex +
                              " -nopad -provider legacy -provider default -in " + in.string() +
                              " -out " + out.string() + " 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream file(out, std::ios::binary);
  std::string result((std::istreambuf_iterator<char>(file)), {});
  std::filesystem::remove_all(dir);
  // On failure the test is marked failed but whatever was read, possibly nothing, is still
  // returned, so the comparison fails too.
  if (status != 0) ADD_FAILURE() << "openssl failed: " << command;
  return result;
}

TEST(Des, AgreesWithOpensslOnRandomData) {
  // A fixed seed makes every run use the same keys and data.
  std::mt19937 rng(20240611);
  auto random = [&](size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
  };
  for (const auto& [cipher, keyLength] : {std::pair{"des-ecb", 8}, std::pair{"des-ede3", 24}}) {
    // The odd counts 1 and 37 leave a last block without a partner in the two-blocks-at-a-time
    // loop.
    for (size_t blocks : {1, 37, 512}) {
      const std::string key = random(static_cast<size_t>(keyLength));
      const std::string data = random(blocks * 8);
      const std::string ours = DesEncryptString(data, key);
      EXPECT_EQ(ToHex(ours), ToHex(RunOpenssl(cipher, ToHex(key), false, data)))
          << cipher << " " << blocks;
      std::string back(data.size(), '\0');
      DesEcbDecrypt(MakeDesSchedule(key), reinterpret_cast<const uint8_t*>(ours.data()),
                    reinterpret_cast<uint8_t*>(back.data()), blocks);
      EXPECT_EQ(back, data);
      // openssl deciphers our cipher text, which checks the other direction across both
      // implementations.
      EXPECT_EQ(ToHex(RunOpenssl(cipher, ToHex(key), true, ours)), ToHex(data));
    }
  }
}

}  // namespace
}  // namespace pagina
