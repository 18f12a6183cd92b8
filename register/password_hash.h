// Operators' passwords as the desk stores them: PBKDF2-HMAC-SHA256 over a random salt
// (OpenSSL), written as "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in hex).
// A stored value without that form is a password in clear (the updater's migration writes
// the administrator's default that way). Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace zhangtai {

inline constexpr int kPasswordIterations = 100000;

// The stored form of `password` with a fresh random salt. Throws RegisterError when the
// random source fails.
std::string HashPassword(std::string_view password, int iterations = kPasswordIterations);

// Whether `stored` is a hash written by HashPassword (else it is a password in clear).
bool IsPasswordHash(std::string_view stored);

// Whether `password` matches the stored hash (compared in constant time). A stored value
// that is not a well-formed hash never matches.
bool VerifyPasswordHash(std::string_view stored, std::string_view password);

}  // namespace zhangtai
