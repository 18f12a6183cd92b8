/*
 * Stores and finds payees in CompanyInf and the purposes of payment in UsingType through the
 * shared Database. Save trims the fields, checks for another payee with the same name and account
 * inside a transaction, then inserts or updates, storing the name's pinyin initials beside it.
 * Search matches those initials by prefix, and FillMissingInitials fills them in for rows that
 * have none. Get and Search both read rows through kColumns and FromRow, so the column list and
 * the indexes must keep the same order.
 */
#include "register/payees.h"

#include "register/pinyin.h"

namespace zhangtai {

namespace {

// FromRow reads these by position: id, name, account, bank, type, remark.
constexpr const char* kColumns = "Company_Id, Company_Name, Account_No, Bank_Name, Type_Id, Remark";

Payee FromRow(const QSqlQuery& q) {
  return {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
          q.value(3).toString(),   q.value(4).toInt(),    q.value(5).toString()};
}

// Lower-cases the text and escapes the LIKE wildcards with '!', the ESCAPE character the queries
// name. '!' is doubled first, or the '!' put before '%' and '_' would be doubled too. Example:
// "50%_a" becomes "50!%!_a".
QString Escaped(const QString& text) {
  QString e = text.toLower();
  e.replace('!', "!!").replace('%', "!%").replace('_', "!_");
  return e;
}

}  // namespace

qint64 Payees::Save(const Payee& p) {
  // The trimmed values are the ones compared and stored, so " ACME " and "ACME" count as the same
  // payee.
  const QString name = p.name.trimmed(), account = p.account.trimmed();
  if (name.isEmpty()) throw RegisterError(RegisterTr::tr("A payee needs a name."));
  Transaction t(db_);
  // COALESCE makes a NULL account equal to an empty one, which is what a blank account trims to
  // here.
  QSqlQuery same = db_.Run(
      "SELECT Company_Id FROM CompanyInf WHERE Company_Name = ? AND COALESCE(Account_No, '') = ?",
      {name, account});
  // A row carrying the payee's own id is the payee being updated, not a duplicate.
  if (same.next() && same.value(0).toLongLong() != p.id) {
    throw RegisterError(RegisterTr::tr("The payee %1 with the account %2 is in the book already.")
                            .arg(name, account));
  }
  const QVariantList values = {name,    account, p.bank.trimmed(), p.typeId, PinyinInitials(name),
                               p.remark};
  qint64 id = p.id;
  if (id == 0) {
    QSqlQuery q = db_.RunList(
        "INSERT INTO CompanyInf (Company_Name, Account_No, Bank_Name, Type_Id,"
        " Pinyin_Initials, Remark) VALUES (?, ?, ?, ?, ?, ?)",
        values, "saving a payee");
    id = q.lastInsertId().toLongLong();
  } else {
    db_.RunList(
        "UPDATE CompanyInf SET Company_Name = ?, Account_No = ?, Bank_Name = ?, Type_Id = ?,"
        " Pinyin_Initials = ?, Remark = ? WHERE Company_Id = ?",
        values + QVariantList{id}, "saving a payee");
  }
  t.Commit();
  return id;
}

void Payees::Remove(qint64 id) {
  db_.Run("DELETE FROM CompanyInf WHERE Company_Id = ?", {id}, "removing a payee");
}

std::optional<Payee> Payees::Get(qint64 id) {
  QSqlQuery q = db_.Run(
      QStringLiteral("SELECT %1 FROM CompanyInf WHERE Company_Id = ?").arg(QLatin1String(kColumns)),
      {id}, "reading a payee");
  if (!q.next()) return std::nullopt;
  return FromRow(q);
}

std::vector<Payee> Payees::Search(const QString& text, int limit) {
  QString sql = QStringLiteral("SELECT %1 FROM CompanyInf").arg(QLatin1String(kColumns));
  QVariantList values;
  // The escaping runs on the trimmed text; an all-blank text adds no WHERE clause, so every payee
  // comes back.
  const QString t = Escaped(text.trimmed());
  if (!t.isEmpty()) {
    sql +=
        " WHERE LOWER(Company_Name) LIKE ? ESCAPE '!' OR LOWER(Account_No) LIKE ? ESCAPE '!'"
        " OR Pinyin_Initials LIKE ? ESCAPE '!'";
    // Name and account match anywhere, with '%' on both sides. The initials match only as a
    // prefix, so "bj" finds "bjyh" but "yh" does not.
    values << '%' + t + '%' << '%' + t + '%' << t + '%';
  }
  // Company_Id breaks ties between equal names, so the order, and so what LIMIT keeps, is stable.
  sql += " ORDER BY Company_Name, Company_Id";
  // The limit is formatted into the SQL as an int; 0 or less adds no LIMIT.
  if (limit > 0) sql += QStringLiteral(" LIMIT %1").arg(limit);
  QSqlQuery q = db_.RunList(sql, values, "searching the payees");
  std::vector<Payee> out;
  while (q.next()) out.push_back(FromRow(q));
  return out;
}

int Payees::FillMissingInitials() {
  QSqlQuery q =
      db_.Run("SELECT Company_Id, Company_Name FROM CompanyInf WHERE Pinyin_Initials IS NULL");
  std::vector<std::pair<qint64, QString>> rows;
  while (q.next()) rows.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
  // When nothing is missing it returns 0 without opening a transaction.
  if (rows.empty()) return 0;
  Transaction t(db_);
  for (const auto& [id, name] : rows) {
    db_.Run("UPDATE CompanyInf SET Pinyin_Initials = ? WHERE Company_Id = ?",
            {PinyinInitials(name), id}, "indexing the payees");
  }
  t.Commit();
  return static_cast<int>(rows.size());
}

std::vector<std::pair<int, QString>> Payees::Types() {
  QSqlQuery q = db_.Run("SELECT Type_Id, Type_Name FROM CompanyType ORDER BY Type_Id");
  std::vector<std::pair<int, QString>> out;
  while (q.next()) out.emplace_back(q.value(0).toInt(), q.value(1).toString());
  return out;
}

std::vector<QString> Purposes::List() {
  QSqlQuery q = db_.Run("SELECT Using_Name FROM UsingType ORDER BY Using_Id");
  std::vector<QString> out;
  while (q.next()) out.push_back(q.value(0).toString());
  return out;
}

void Purposes::Add(const QString& purpose) {
  const QString p = purpose.trimmed();
  if (p.isEmpty()) return;
  Transaction t(db_);
  // The lookup and the insert share one transaction, so a name that is already listed is not added
  // again; the lookup compares the trimmed text.
  if (!db_.Run("SELECT 1 FROM UsingType WHERE Using_Name = ?", {p}).next()) {
    db_.Run("INSERT INTO UsingType (Using_Name) VALUES (?)", {p}, "adding a purpose");
  }
  t.Commit();
}

}  // namespace zhangtai
