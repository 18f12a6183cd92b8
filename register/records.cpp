/*
 * Reads the bill register. Find and Totals build the same WHERE clause and its bound values from a
 * RecordFilter. Find returns whole rows with the highest ids first, and Totals counts them per
 * status in the database. kRecordColumns and RecordFromRow are shared, so any query that selects
 * those columns is read back in that order. One table maps status words to the enum in both
 * directions, and an unknown word reads as reserved. TotalsOf counts records already read and
 * gives the same figures Totals gives for the same rows.
 */
#include "register/records.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zhangtai {

// RecordFromRow reads by position, so moving a column here shifts every field read after it.
const char* const kRecordColumns =
    "Record_Id, Bill_Print_Type, Cheque_Book, Bill_Number, Status, Payee, Payee_Account,"
    " Payee_Bank, Amount_Fen, Bill_Date, Purpose, Area_Values, Log_Name, Printer_Name,"
    " Printed_At, Resolved_At, Reason, Replaces_Record";

namespace {

struct Word {
  RecordStatus status;
  const char* word;
};
// This one table serves StatusWord and StatusFromWord; a status left out of it would store an
// empty word and never read back.
constexpr Word kWords[] = {{RecordStatus::Reserved, "reserved"},
                           {RecordStatus::Printed, "printed"},
                           {RecordStatus::Spoiled, "spoiled"},
                           {RecordStatus::Void, "void"}};

// LIKE pattern for "contains `text`", with the pattern characters escaped (ESCAPE '!').
QString Contains(const QString& text) {
  // Lower-cased to suit the LOWER() in the payee clause. '!' is doubled before '%' and '_' are
  // escaped, so "10%" becomes "%10!%%" and matches only a literal percent sign.
  QString escaped = text.toLower();
  escaped.replace('!', "!!").replace('%', "!%").replace('_', "!_");
  return '%' + escaped + '%';
}

// The WHERE clause of a filter and its values.
QString Where(const RecordFilter& f, QVariantList* values) {
  QStringList parts;
  auto add = [&](const char* clause, const QVariant& value) {
    parts << QString::fromLatin1(clause);
    values->append(value);
  };
  if (!f.dateFrom.isEmpty()) add("Bill_Date >= ?", f.dateFrom);
  if (!f.dateTo.isEmpty()) add("Bill_Date <= ?", f.dateTo);
  if (!f.payee.trimmed().isEmpty())
    add("LOWER(Payee) LIKE ? ESCAPE '!'", Contains(f.payee.trimmed()));
  if (f.amountMinFen) add("Amount_Fen >= ?", *f.amountMinFen);
  if (f.amountMaxFen) add("Amount_Fen <= ?", *f.amountMaxFen);
  if (!f.number.trimmed().isEmpty())
    add("Bill_Number LIKE ? ESCAPE '!'", Contains(f.number.trimmed()));
  // Status is stored as its word, so the filter binds the word.
  if (f.status) add("Status = ?", StatusWord(*f.status));
  if (!f.operatorName.isEmpty()) add("Log_Name = ?", f.operatorName);
  // 0 means every type, so a filter can never ask for type 0 itself.
  if (f.billType != 0) add("Bill_Print_Type = ?", f.billType);
  return parts.isEmpty() ? QString() : " WHERE " + parts.join(" AND ");
}

}  // namespace

QString StatusWord(RecordStatus status) {
  for (const Word& w : kWords) {
    if (w.status == status) return QString::fromLatin1(w.word);
  }
  return {};
}

std::optional<RecordStatus> StatusFromWord(const QString& word) {
  for (const Word& w : kWords) {
    if (word == QLatin1String(w.word)) return w.status;
  }
  return std::nullopt;
}

BillRecord RecordFromRow(const QSqlQuery& q) {
  BillRecord r;
  r.id = q.value(0).toLongLong();
  r.billType = q.value(1).toInt();
  r.book = q.value(2).toString();
  r.number = q.value(3).toString();
  // A status this release does not know is shown as reserved: it may be on paper.
  r.status = StatusFromWord(q.value(4).toString()).value_or(RecordStatus::Reserved);
  r.payee = q.value(5).toString();
  r.payeeAccount = q.value(6).toString();
  r.payeeBank = q.value(7).toString();
  // A NULL amount leaves amountFen empty instead of reading as 0.
  if (!q.value(8).isNull()) r.amountFen = q.value(8).toLongLong();
  r.billDate = q.value(9).toString();
  r.purpose = q.value(10).toString();
  // The area values are stored as the text of a JSON object; text that does not parse to an object
  // gives an empty map.
  r.areaValues = QJsonDocument::fromJson(q.value(11).toString().toUtf8()).object().toVariantMap();
  r.operatorName = q.value(12).toString();
  r.printer = q.value(13).toString();
  r.printedAt = q.value(14).toString();
  r.resolvedAt = q.value(15).toString();
  r.reason = q.value(16).toString();
  // A NULL column reads as 0, the default, which means the record replaces no spoiled record.
  r.replaces = q.value(17).toLongLong();
  return r;
}

std::vector<BillRecord> Records::Find(const RecordFilter& filter, int limit) {
  QVariantList values;
  QString sql = QStringLiteral("SELECT %1 FROM BatchBillPrintRecords").arg(kRecordColumns) +
                Where(filter, &values) + " ORDER BY Record_Id DESC";
  // LIMIT applies after the ordering, so a limit of 50 keeps the 50 highest ids.
  if (limit > 0) sql += QStringLiteral(" LIMIT %1").arg(limit);
  QSqlQuery q = db_.RunList(sql, values, "reading the register");
  std::vector<BillRecord> out;
  while (q.next()) out.push_back(RecordFromRow(q));
  return out;
}

RecordTotals Records::Totals(const RecordFilter& filter) {
  QVariantList values;
  // Grouping by the stored word gives one row per word; every row adds to records and to one
  // status count.
  const QString sql = "SELECT Status, COUNT(*), SUM(Amount_Fen) FROM BatchBillPrintRecords" +
                      Where(filter, &values) + " GROUP BY Status";
  QSqlQuery q = db_.RunList(sql, values, "adding up the register");
  RecordTotals t;
  while (q.next()) {
    const int n = q.value(1).toInt();
    t.records += n;
    // An unknown word counts as reserved, as in RecordFromRow, so Totals and TotalsOf agree.
    switch (StatusFromWord(q.value(0).toString()).value_or(RecordStatus::Reserved)) {
      case RecordStatus::Printed:
        t.printed += n;
        // SUM skips NULL amounts and is NULL when all of them are NULL, which reads as 0. Example:
        // printed amounts 100 and NULL add 100.
        t.printedAmountFen += q.value(2).toLongLong();
        break;
      case RecordStatus::Spoiled:
        t.spoiled += n;
        break;
      case RecordStatus::Void:
        t.voided += n;
        break;
      case RecordStatus::Reserved:
        t.reserved += n;
        break;
    }
  }
  return t;
}

RecordTotals TotalsOf(const std::vector<BillRecord>& records) {
  RecordTotals t;
  for (const BillRecord& r : records) {
    ++t.records;
    switch (r.status) {
      case RecordStatus::Printed:
        ++t.printed;
        // A printed record without an amount adds 0, the same as SUM skipping a NULL.
        t.printedAmountFen += r.amountFen.value_or(0);
        break;
      case RecordStatus::Spoiled:
        ++t.spoiled;
        break;
      case RecordStatus::Void:
        ++t.voided;
        break;
      case RecordStatus::Reserved:
        ++t.reserved;
        break;
    }
  }
  return t;
}

std::optional<BillRecord> Records::Get(qint64 id) {
  QSqlQuery q = db_.Run(QStringLiteral("SELECT %1 FROM BatchBillPrintRecords WHERE Record_Id = ?")
                            .arg(kRecordColumns),
                        {id}, "reading a record");
  if (!q.next()) return std::nullopt;
  return RecordFromRow(q);
}

std::vector<BillRecord> Records::SameBill(const QString& payee, qint64 amountFen,
                                          const QString& date) {
  // Only printed records count as the same bill; reserved, spoiled and void records are not
  // returned. The payee text, the amount in fen and the date must all match exactly.
  QSqlQuery q = db_.Run(QStringLiteral("SELECT %1 FROM BatchBillPrintRecords WHERE Payee = ? AND"
                                       " Amount_Fen = ? AND Bill_Date = ? AND Status = 'printed'")
                            .arg(kRecordColumns),
                        {payee, amountFen, date}, "looking for the same bill");
  std::vector<BillRecord> out;
  while (q.next()) out.push_back(RecordFromRow(q));
  return out;
}

}  // namespace zhangtai
