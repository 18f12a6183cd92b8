// Workgroup files (see workgroup.h).
#include "platform/db/workgroup.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/db/ascii.h"
#include "platform/db/db.h"

namespace ts::db {
namespace {

// Each account gets a fresh 16-byte salt; the hash is a single 32-byte SHA-256 block, so a stored
// hash of any other length is refused by the check.
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

// PBKDF2-HMAC-SHA256, one 32-byte block.
std::array<unsigned char, kHashBytes> Derive(std::string_view password, const unsigned char* salt,
                                             size_t saltSize, int iterations) {
  // Sizes and the iteration count are narrowed to int for OpenSSL; a result other than 1 is raised
  // as DbError instead of returning the zero-filled array.
  std::array<unsigned char, kHashBytes> out{};
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                        static_cast<int>(saltSize), iterations, EVP_sha256(),
                        static_cast<int>(out.size()), out.data()) != 1) {
    throw DbError("password hashing failed");
  }
  return out;
}

// An open workgroup file, closed on scope exit.
class File {
 public:
  File(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // SQLite may hand back a handle even when opening fails, so the message is read from it and
      // it is then closed; a null handle means none could be allocated.
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw DbError("cannot open workgroup file '" + path + "': " + message);
    }
    // When another connection holds the file locked, an operation waits up to 5000 ms before
    // failing as busy.
    sqlite3_busy_timeout(db_, 5000);
  }
  ~File() { sqlite3_close(db_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    // A file without a users table fails here and is reported as not a workgroup file; the caller
    // owns the returned statement and must finalize it.
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      throw DbError(std::string("not a workgroup file: ") + sqlite3_errmsg(db_));
    }
    return stmt;
  }
  sqlite3* db_ = nullptr;
};

using Digest = std::array<unsigned char, kHashBytes>;

// The accounts verified in this process, each as a keyed digest of its stored record and the
// password that matched it (see workgroup.h). The key is random and never leaves the process,
// so a digest says nothing about the password without it.
class VerifiedAccounts {
 public:
  VerifiedAccounts() {
    if (RAND_bytes(key_.data(), static_cast<int>(key_.size())) != 1) {
      throw DbError("no random key available");
    }
  }

  // The digest of one check; `record` is the account as stored, `password` what is checked.
  Digest Tag(const std::string& record, std::string_view password) const {
    // The message is the record followed by the length-prefixed password; it is wiped once the
    // HMAC is computed, since it holds the password.
    std::string message = record;
    AppendField(message, password);
    Digest tag{};
    unsigned int size = 0;
    const unsigned char* ok = HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
                                   reinterpret_cast<const unsigned char*>(message.data()),
                                   message.size(), tag.data(), &size);
    OPENSSL_cleanse(message.data(), message.size());
    if (!ok || size != tag.size()) throw DbError("password hashing failed");
    return tag;
  }

  bool Contains(const Digest& tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool found = false;
    // Every stored tag is compared with CRYPTO_memcmp and the loop never stops early, so the time
    // taken does not depend on which entry matches.
    for (const auto& known : tags_)
      found |= CRYPTO_memcmp(known.data(), tag.data(), tag.size()) == 0;
    return found;
  }

  void Add(const Digest& tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    tags_.push_back(tag);
    // At most 16 tags are kept, and the oldest is dropped first.
    if (tags_.size() > kMaxTags) tags_.pop_front();
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    tags_.clear();
  }

  // Length-prefixed, so that no two different field lists give the same message.
  static void AppendField(std::string& message, std::string_view field) {
    // The length is written as the raw 8 bytes of a uint64_t in host byte order; "ab" becomes
    // those 8 bytes for 2, followed by "ab".
    uint64_t size = field.size();
    message.append(reinterpret_cast<const char*>(&size), sizeof size);
    message.append(field.data(), field.size());
  }

 private:
  static constexpr size_t kMaxTags = 16;

  std::array<unsigned char, 32> key_{};  // made once, read-only afterwards
  std::mutex mutex_;                     // guards tags_
  std::deque<Digest> tags_;
};

// Made on first use (a failure to make the key is raised then, and tried again on the next use).
VerifiedAccounts& Verified() {
  // A constructor that throws leaves the static uninitialised, so the next call tries again.
  static VerifiedAccounts accounts;
  return accounts;
}

}  // namespace

void ForgetVerifiedWorkgroupUsers() { Verified().Clear(); }

void SetWorkgroupUser(const std::string& path, std::string_view user, std::string_view password,
                      int iterations) {
  // An empty name or an iteration count below 1 is rejected before any random bytes are drawn or
  // the file is touched.
  if (user.empty() || iterations < 1) throw DbError("a workgroup account needs a name");
  std::array<unsigned char, kSaltBytes> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    throw DbError("no random salt available");
  }
  // The slow derivation runs before the file is opened, so the file is not held open during it.
  auto hash = Derive(password, salt.data(), salt.size(), iterations);
  File file(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (sqlite3_exec(file.db_,
                   "CREATE TABLE IF NOT EXISTS users(name TEXT PRIMARY KEY, salt BLOB NOT NULL, "
                   "iterations INTEGER NOT NULL, hash BLOB NOT NULL)",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw DbError(std::string("not a workgroup file: ") + sqlite3_errmsg(file.db_));
  }
  // Names are stored lower-cased, so accounts that differ only in letter case share one row and a
  // later set replaces the earlier; the new salt changes the record, so tags cached for the old
  // password no longer match.
  sqlite3_stmt* stmt = file.Prepare("INSERT OR REPLACE INTO users VALUES(?,?,?,?)");
  std::string name = AsciiLower(user);
  sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(stmt, 2, salt.data(), static_cast<int>(salt.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(stmt, 3, iterations);
  sqlite3_bind_blob(stmt, 4, hash.data(), static_cast<int>(hash.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(stmt);
  // The statement is finalized before the result is checked, so it is freed on both paths.
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) throw DbError(std::string("workgroup file: ") + sqlite3_errmsg(file.db_));
}

bool CheckWorkgroupUser(const std::string& path, std::string_view user, std::string_view password) {
  // Opened read-only, so a missing file fails to open and a file without a users table fails to
  // prepare; both raise DbError rather than returning false.
  File file(path, SQLITE_OPEN_READONLY);
  sqlite3_stmt* stmt = file.Prepare("SELECT salt, iterations, hash FROM users WHERE name=?");
  std::string name = AsciiLower(user);
  sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(stmt);
  std::string salt, stored;
  int64_t iterations = 0;
  if (rc == SQLITE_ROW) {
    // A zero-length blob comes back as a null pointer and is read here as an empty string.
    auto blob = [&](int column) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                   : std::string();
    };
    salt = blob(0);
    iterations = sqlite3_column_int64(stmt, 1);
    stored = blob(2);
  }
  // The error text is copied before finalizing, which is the statement's last use.
  std::string message = sqlite3_errmsg(file.db_);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw DbError("workgroup file: " + message);
  // No matching row, an iteration count outside 1 to 10,000,000, or a stored hash that is not 32
  // bytes long each count as a failed check without hashing; the upper bound also keeps the int
  // cast below in range.
  if (rc == SQLITE_DONE || iterations < 1 || iterations > 10'000'000 ||
      stored.size() != kHashBytes) {
    return false;
  }
  std::string record;
  // The record covers every stored field, so a cached tag matches only while the row is exactly as
  // it was when the password was verified.
  VerifiedAccounts::AppendField(record, name);
  VerifiedAccounts::AppendField(record, salt);
  VerifiedAccounts::AppendField(record, std::to_string(iterations));
  VerifiedAccounts::AppendField(record, stored);
  Digest tag = Verified().Tag(record, password);
  // A hit skips PBKDF2, the costly part of a repeated check.
  if (Verified().Contains(tag)) return true;
  auto hash = Derive(password, reinterpret_cast<const unsigned char*>(salt.data()), salt.size(),
                     static_cast<int>(iterations));
  bool ok = CRYPTO_memcmp(hash.data(), stored.data(), kHashBytes) == 0;
  // Only a successful check is remembered; a wrong password is derived afresh every time.
  if (ok) Verified().Add(tag);
  return ok;
}

}  // namespace ts::db
