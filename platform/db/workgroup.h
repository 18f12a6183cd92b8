// Workgroup files: the accounts that may open the databases secured with them. A workgroup
// file is an SQLite file with one table `users(name, salt, iterations, hash)`; a password is
// kept only as PBKDF2-HMAC-SHA256 over a random salt. User names compare without regard to
// case, passwords exactly.
// Thread-safe: each call opens and closes the file itself.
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
bool CheckWorkgroupUser(const std::string& workgroupPath, std::string_view user,
                        std::string_view password);

}  // namespace ts::db
