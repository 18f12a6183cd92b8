// The template cipher: DES and three-key triple DES (EDE) in electronic codebook mode, used
// to encipher the XML block of template files. Pure functions without state; safe from any
// thread.
//
// Key text -> variant: exactly 24 bytes is triple DES with K1 = bytes 1-8, K2 = 9-16,
// K3 = 17-24; any other length is single DES with the first 8 bytes (the rest is ignored).
// A key text shorter than 8 bytes is completed with zero bytes to 8 (only its own bytes are
// read). The low bit of each key byte is the parity bit and is ignored, as the standard says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pagina {

// The expanded round keys of one key text: two 32-bit words per round, 32 words for DES and
// 96 for triple DES (K1's sixteen rounds, then K2's, then K3's).
struct TDesSchedule {
  std::vector<uint32_t> fdArray;
  bool Triple() const { return fdArray.size() == 96; }
};

// Builds the schedule for a key text (variant chosen by its length, see above).
TDesSchedule MakeDesSchedule(std::string_view key);

// Enciphers or deciphers `blocks` whole 8-byte blocks from `in` to `out` (which may be the
// same buffer). Triple DES enciphers as E_K3(D_K2(E_K1(P))) and deciphers as
// D_K1(E_K2(D_K3(C))).
void DesEcbEncrypt(const TDesSchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks);
void DesEcbDecrypt(const TDesSchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks);

// Enciphers data (any bytes) under the key text: the data is completed with zero bytes to a
// multiple of 8 (nothing is added when it already is one, so "" gives "") and each block is
// enciphered on its own. Returns the raw cipher bytes.
std::string DesEncryptString(std::string_view data, std::string_view key);

// Deciphers data under the key text (a last partial block is completed with zero bytes) and
// strips every byte of value 0x20 or below from both ends of the result. A wrong key cannot
// be detected here: it yields arbitrary bytes.
std::string DesDecryptString(std::string_view data, std::string_view key);

}  // namespace pagina
