// Workgroup files (see workgroup.h).
#include "platform/db/workgroup.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/db/ascii.h"
#include "platform/db/db.h"

namespace ts::db {
namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::array<unsigned char, kHashBytes> Derive(std::string_view password, const unsigned char* salt,
                                             size_t saltSize, int iterations) {
  std::array<unsigned char, kHashBytes> out{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                        static_cast<int>(saltSize), iterations, EVP_sha256(), kHashBytes,
                        out.data()) != 1) {
    throw DbError("password hashing failed");
  }
  return out;
}

// An open workgroup file, closed on scope exit.
class File {
 public:
  File(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw DbError("cannot open workgroup file '" + path + "': " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
  }
  ~File() { sqlite3_close(db_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      throw DbError(std::string("not a workgroup file: ") + sqlite3_errmsg(db_));
    }
    return stmt;
  }
  sqlite3* db_ = nullptr;
};

}  // namespace

void SetWorkgroupUser(const std::string& path, std::string_view user, std::string_view password,
                      int iterations) {
  if (user.empty() || iterations < 1) throw DbError("a workgroup account needs a name");
  std::array<unsigned char, kSaltBytes> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    throw DbError("no random salt available");
  }
  auto hash = Derive(password, salt.data(), salt.size(), iterations);
  File file(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (sqlite3_exec(file.db_,
                   "CREATE TABLE IF NOT EXISTS users(name TEXT PRIMARY KEY, salt BLOB NOT NULL, "
                   "iterations INTEGER NOT NULL, hash BLOB NOT NULL)",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw DbError(std::string("not a workgroup file: ") + sqlite3_errmsg(file.db_));
  }
  sqlite3_stmt* stmt = file.Prepare("INSERT OR REPLACE INTO users VALUES(?,?,?,?)");
  std::string name = AsciiLower(user);
  sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(stmt, 2, salt.data(), static_cast<int>(salt.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(stmt, 3, iterations);
  sqlite3_bind_blob(stmt, 4, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throw DbError(std::string("workgroup file: ") + sqlite3_errmsg(file.db_));
}

bool CheckWorkgroupUser(const std::string& path, std::string_view user, std::string_view password) {
  File file(path, SQLITE_OPEN_READONLY);
  sqlite3_stmt* stmt = file.Prepare("SELECT salt, iterations, hash FROM users WHERE name=?");
  std::string name = AsciiLower(user);
  sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(stmt);
  std::string salt, stored;
  int64_t iterations = 0;
  if (rc == SQLITE_ROW) {
    auto blob = [&](int column) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                   : std::string();
    };
    salt = blob(0);
    iterations = sqlite3_column_int64(stmt, 1);
    stored = blob(2);
  }
  std::string message = sqlite3_errmsg(file.db_);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw DbError("workgroup file: " + message);
  if (rc == SQLITE_DONE || iterations < 1 || iterations > 10'000'000 ||
      stored.size() != kHashBytes) {
    return false;
  }
  auto hash = Derive(password, reinterpret_cast<const unsigned char*>(salt.data()), salt.size(),
                     static_cast<int>(iterations));
  bool ok = CRYPTO_memcmp(hash.data(), stored.data(), kHashBytes) == 0;
  return ok;
}

}  // namespace ts::db
