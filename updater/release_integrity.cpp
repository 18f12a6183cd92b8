// Release signatures and digests on OpenSSL. See release_integrity.h.
#include "updater/release_integrity.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <vector>

#include "common/text.h"

namespace ts::updater {
namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Decodes exactly `bytes` bytes from hex digits of either case, after trimming blanks; any other
// length or a non-hex character gives nothing. For example, "d75a98" asked for 32 bytes has 6
// digits instead of 64 and is refused.
std::optional<std::vector<unsigned char>> FromHex(std::string_view hex, size_t bytes) {
  hex = Trim(hex, kAsciiWhitespace);
  if (hex.size() != bytes * 2) return std::nullopt;
  std::vector<unsigned char> out(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      // Each byte takes two digits, the high one first: "1A" gives 1*16+10 = 26.
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(hex[i * 2 + k])));
      if (c >= '0' && c <= '9') {
        v = v * 16 + (c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v = v * 16 + (c - 'a' + 10);
      } else {
        return std::nullopt;
      }
    }
    out[i] = static_cast<unsigned char>(v);
  }
  return out;
}

// Writes lower-case hex, two digits per byte with the high nibble first, so byte 26 becomes "1a".
std::string ToHex(const unsigned char* data, size_t size) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < size; ++i) {
    s += kHex[data[i] >> 4];
    s += kHex[data[i] & 15];
  }
  return s;
}

// Decodes standard base64 after trimming blanks and line ends. The text must be non-empty, a
// multiple of 4 characters long and at most 4096 characters.
std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
  text = Trim(text, kAsciiWhitespace);
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4096) return std::nullopt;
  // EVP_DecodeBlock writes 3 bytes for every 4 characters, padding included, so this is the size
  // of its full output.
  std::vector<unsigned char> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  // A negative count means a character outside the base64 alphabet.
  if (n < 0) return std::nullopt;
  size_t size = static_cast<size_t>(n);
  // EVP_DecodeBlock writes zero bytes where the padding stands, so each trailing '=' takes one
  // byte off. A 64-byte signature is 88 characters ending in "==": it decodes to 66 bytes and is
  // cut back to 64.
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;  // padding
  out.resize(size);
  return out;
}

// Builds an Ed25519 key from a 32-byte seed given in hex. A malformed seed gives an empty pointer,
// which every caller tests before use.
PKey PrivateKey(std::string_view hex) {
  const auto seed = FromHex(hex, 32);
  if (!seed) return PKey(nullptr, EVP_PKEY_free);
  return PKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed->data(), seed->size()),
              EVP_PKEY_free);
}

}  // namespace

bool VerifySignature(std::string_view message, std::string_view signatureText,
                     std::string_view publicKeyHex) {
  const auto key = FromHex(publicKeyHex, 32);
  const auto signature = FromBase64(signatureText);
  // The key must decode to 32 bytes and the signature to exactly 64 bytes before OpenSSL is called
  // at all.
  if (!key || !signature || signature->size() != 64) return false;
  PKey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()),
            EVP_PKEY_free);
  MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 is used without a separate digest, hence the null digest arguments and the one-shot
  // EVP_DigestVerify over the whole message.
  if (!pkey || !ctx ||
      EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    return false;
  }
  // Only a return of 1 counts as valid; 0 (a wrong signature) and negative values (errors) both
  // give false.
  return EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                          reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

std::optional<std::string> SignMessage(std::string_view message, std::string_view privateKeyHex) {
  PKey pkey = PrivateKey(privateKeyHex);
  MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!pkey || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    return std::nullopt;
  }
  // An Ed25519 signature is always 64 bytes.
  unsigned char signature[64];
  size_t size = sizeof signature;
  if (EVP_DigestSign(ctx.get(), signature, &size,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    return std::nullopt;
  }
  // Leaves room for the base64 text and the terminating NUL that EVP_EncodeBlock writes: 64 bytes
  // need 4*22+1 = 89 characters.
  std::string text(4 * ((size + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), signature,
                                static_cast<int>(size));
  // Drops the NUL, keeping the 88 characters that EVP_EncodeBlock reports.
  text.resize(static_cast<size_t>(n));
  return text;
}

std::optional<std::string> PublicKeyOf(std::string_view privateKeyHex) {
  PKey pkey = PrivateKey(privateKeyHex);
  unsigned char pub[32];
  size_t size = sizeof pub;
  // Reads back the 32-byte public key that OpenSSL derived from the seed.
  if (!pkey || EVP_PKEY_get_raw_public_key(pkey.get(), pub, &size) != 1) return std::nullopt;
  return ToHex(pub, size);
}

std::optional<std::string> PublicKeyFingerprint(std::string_view publicKeyHex) {
  const auto key = FromHex(publicKeyHex, 32);
  if (!key) return std::nullopt;
  // The fingerprint hashes the decoded 32 bytes rather than the hex text, so upper- and lower-case
  // spellings of one key give the same fingerprint.
  return Sha256Hex(std::string_view(reinterpret_cast<const char*>(key->data()), key->size()));
}

std::string NewPrivateKey() {
  unsigned char seed[32];
  // Returns an empty string when the random generator fails, and PrivateKey later refuses that
  // string as malformed.
  if (RAND_bytes(seed, sizeof seed) != 1) return {};
  return ToHex(seed, sizeof seed);
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[32];
  unsigned int size = 0;
  // The hex text covers the number of bytes the call reports in `size`.
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  return ToHex(digest, size);
}

std::optional<std::string> Sha256FileHex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  // Reads 64 KiB at a time, so the file is never held whole in memory.
  std::vector<char> buffer(1 << 16);
  // The loop ends after a short read, where end of file sets failbit together with eofbit. The
  // last partial piece is still hashed through gcount.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.gcount() > 0)
      EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(in.gcount()));
  }
  // Only badbit means a read error. End of file alone still gives a digest, so an empty file
  // hashes to the digest of no bytes.
  if (in.bad()) return std::nullopt;
  unsigned char digest[32];
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &size);
  return ToHex(digest, size);
}

// Trims blanks, then compares character by character ignoring case. Both digests must be exactly
// 64 characters, so two empty strings are not the same.
bool SameDigest(std::string_view a, std::string_view b) {
  a = Trim(a, kAsciiWhitespace);
  b = Trim(b, kAsciiWhitespace);
  if (a.size() != 64 || b.size() != 64) return false;
  for (size_t i = 0; i < 64; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  // Every character already matched, so this only checks that they are hex digits: two identical
  // strings of 64 'g's give false.
  return FromHex(a, 32).has_value();
}

}  // namespace ts::updater
