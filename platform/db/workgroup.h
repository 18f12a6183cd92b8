// Workgroup files: the accounts that may open the databases secured with them. A workgroup
// file is an SQLite file with one table `users(name, salt, iterations, hash)`; a password is
// kept only as PBKDF2-HMAC-SHA256 over a random salt. User names compare without regard to
// case, passwords exactly.
// Thread-safe: each call opens and closes the file itself; the memory of verified accounts
// (see CheckWorkgroupUser) is guarded by a lock.
#pragma once

#include <string>
#include <string_view>

namespace ts::db {

// Iterations used for new accounts unless the caller asks for fewer (tests do).
inline constexpr int kDefaultPbkdf2Iterations = 100000;

// Creates the workgroup file when it does not exist and adds the account or replaces its
// password. Throws DbError (the text never holds the password).
void SetWorkgroupUser(const std::string& workgroupPath, std::string_view user,
                      std::string_view password, int iterations = kDefaultPbkdf2Iterations);

// Whether the workgroup file has this account with this password. Throws DbError when the
// file cannot be opened or is not a workgroup file; a wrong user or password returns false.
// The account is read from the file on every call. A successful check is remembered for the
// rest of the process as a keyed digest (under a random per-process key) of the account's
// stored record (name, salt, iterations, hash) together with the password, never the password
// itself: the same password checked again against a byte-identical record (the same file, or
// a copy of it) is accepted without deriving the hash again. Any other password, and any
// record that differs (a changed password, another file), is derived and checked in full.
bool CheckWorkgroupUser(const std::string& workgroupPath, std::string_view user,
                        std::string_view password);

// Forgets the accounts remembered by CheckWorkgroupUser (so the next checks derive in full).
void ForgetVerifiedWorkgroupUsers();

}  // namespace ts::db
