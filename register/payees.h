// The payee book (tables CompanyInf and CompanyType) and the purposes of payment (table
// UsingType). A payee is found by any part of its name or account, or by the initials of
// its name's pinyin (pinyin.h), which are kept beside the name.
//
// Threading: the thread of the Database.
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "register/database.h"

namespace zhangtai {

struct Payee {
  qint64 id = 0;
  QString name, account, bank;
  int typeId = 0;
  QString remark;
};

class Payees {
 public:
  explicit Payees(Database& db) : db_(db) {}

  // Adds a payee (id 0) or updates one; returns its id. Throws RegisterError for an empty
  // name, or a payee of the same name and account that exists already.
  qint64 Save(const Payee& payee);
  void Remove(qint64 id);
  std::optional<Payee> Get(qint64 id);
  // Payees whose name or account holds `text`, or whose pinyin initials start with it
  // (letter case ignored), by name; all payees for an empty text. At most `limit` (0: all).
  std::vector<Payee> Search(const QString& text, int limit = 0);
  // Fills the pinyin initials of payees that have none (rows carried over from an older
  // database). Returns how many were filled.
  int FillMissingInitials();

  // Payee types: (id, name).
  std::vector<std::pair<int, QString>> Types();

 private:
  Database& db_;
};

class Purposes {
 public:
  explicit Purposes(Database& db) : db_(db) {}
  std::vector<QString> List();
  // Adds a purpose unless it is listed already (or empty).
  void Add(const QString& purpose);

 private:
  Database& db_;
};

}  // namespace zhangtai
