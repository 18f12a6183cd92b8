/*
 * Hashes passwords with OpenSSL's PBKDF2-HMAC-SHA256 into the text
 * "pbkdf2-sha256$iterations$salt$hash", with salt and hash in lowercase hex. HashPassword draws a
 * fresh 16-byte salt for each call. Parse reads the text back, refusing any other shape.
 * VerifyPasswordHash derives again with the stored salt and iteration count and compares the two
 * 32-byte results with CRYPTO_memcmp. IsPasswordHash only tells whether a text parses.
 */
#include "register/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QString>
#include <charconv>
#include <optional>
#include <vector>

#include "register/database.h"

namespace zhangtai {

namespace {

constexpr std::string_view kPrefix = "pbkdf2-sha256$";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// Upper bound on a parsed count, so a stored text cannot ask for an unbounded derivation.
constexpr int kMaxIterations = 10'000'000;

std::string Hex(const unsigned char* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    // High nibble first, in lowercase: the byte 0xAF gives "af".
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

std::optional<std::vector<unsigned char>> Unhex(std::string_view text) {
  // Each byte needs two digits, so an odd length cannot be hex.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<unsigned char> out;
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    // Exactly two hex digits must be consumed per byte, so "zz" or a lone digit is refused.
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (ec != std::errc() || end != text.data() + i + 2) return std::nullopt;
    out.push_back(static_cast<unsigned char>(value));
  }
  return out;
}

std::vector<unsigned char> Derive(std::string_view password, const unsigned char* salt,
                                  size_t saltSize, int iterations) {
  std::vector<unsigned char> out(kHashBytes);
  // OpenSSL returns 1 on success; any other result throws.
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                        static_cast<int>(saltSize), iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1) {
    throw RegisterError(QStringLiteral("The password could not be hashed."));
  }
  return out;
}

struct Parsed {
  int iterations = 0;
  std::vector<unsigned char> salt, hash;
};

std::optional<Parsed> Parse(std::string_view stored) {
  if (stored.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  stored.remove_prefix(kPrefix.size());
  const size_t a = stored.find('$');
  // The second '$' is searched only when a first one was found.
  const size_t b = a == std::string_view::npos ? a : stored.find('$', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  Parsed p;
  // The digits before the first '$' are the count; "100000$..." gives 100000, and a count outside
  // 1 to 10,000,000 is refused.
  const auto [end, ec] = std::from_chars(stored.data(), stored.data() + a, p.iterations);
  if (ec != std::errc() || end != stored.data() + a || p.iterations < 1 ||
      p.iterations > kMaxIterations) {
    return std::nullopt;
  }
  auto salt = Unhex(stored.substr(a + 1, b - a - 1));
  auto hash = Unhex(stored.substr(b + 1));
  // The salt may have any nonzero length, but the hash must be exactly 32 bytes (64 hex digits).
  if (!salt || !hash || salt->empty() || hash->size() != kHashBytes) return std::nullopt;
  p.salt = std::move(*salt);
  p.hash = std::move(*hash);
  return p;
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
  unsigned char salt[kSaltBytes];
  // RAND_bytes returns 1 only when it filled the salt.
  if (RAND_bytes(salt, sizeof salt) != 1) {
    throw RegisterError(QStringLiteral("The system's random source failed."));
  }
  const auto hash = Derive(password, salt, sizeof salt, iterations);
  return std::string(kPrefix) + std::to_string(iterations) + "$" + Hex(salt, sizeof salt) + "$" +
         Hex(hash.data(), hash.size());
}

bool IsPasswordHash(std::string_view stored) { return Parse(stored).has_value(); }

bool VerifyPasswordHash(std::string_view stored, std::string_view password) {
  const auto p = Parse(stored);
  if (!p) return false;
  const auto hash = Derive(password, p->salt.data(), p->salt.size(), p->iterations);
  // Both buffers hold exactly kHashBytes: Derive always makes 32 bytes and Parse accepts no other
  // hash length.
  return CRYPTO_memcmp(hash.data(), p->hash.data(), kHashBytes) == 0;
}

}  // namespace zhangtai
