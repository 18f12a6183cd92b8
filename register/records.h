// The register of bills (table BatchBillPrintRecords): one record for every number taken
// from a cheque book, with what is on the paper (every area's value, payee, amount, date),
// who printed it, on which printer and when, and its state:
//   reserved  the number was taken and the bill sent to the printer; it may be on paper
//   printed   the operator saw the bill come out right
//   spoiled   the bill came out wrong; the paper is unusable
//   void      the blank number was voided (a reason is given)
// Records are read here; they are written by ChequeBooks (cheque_books.h) together with the
// numbers they use.
//
// Threading: the thread of the Database.
#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "register/database.h"

namespace zhangtai {

enum class RecordStatus { Reserved, Printed, Spoiled, Void };

// The word stored in the Status column ("reserved", "printed", "spoiled", "void").
QString StatusWord(RecordStatus status);
// Reads a stored word; nothing for any other text.
std::optional<RecordStatus> StatusFromWord(const QString& word);

struct BillRecord {
  qint64 id = 0;
  int billType = 0;
  QString book;    // cheque book (BillPrintChildType) the number belongs to
  QString number;  // as printed, with its leading zeros
  RecordStatus status = RecordStatus::Reserved;
  QString payee, payeeAccount, payeeBank;
  std::optional<qint64> amountFen;
  QString billDate;  // YYYY-MM-DD
  QString purpose;
  QVariantMap areaValues;  // area identifier → the value printed in it (and the other values
                           // typed, such as the date of issue and the service code)
  QString operatorName, printer;
  QString printedAt, resolvedAt;  // local time "YYYY-MM-DD HH:MM:SS"
  QString reason;                 // of a spoiled or void record
  qint64 replaces = 0;            // the spoiled record this one was printed again for
};

// A filter of the register; empty fields do not filter. Dates compare as YYYY-MM-DD, the
// payee and the number match anywhere in the text (letter case ignored).
struct RecordFilter {
  QString dateFrom, dateTo;
  QString payee;
  std::optional<qint64> amountMinFen, amountMaxFen;
  QString number;
  std::optional<RecordStatus> status;
  QString operatorName;
  int billType = 0;  // 0: every type
};

struct RecordTotals {
  int records = 0;
  int printed = 0, spoiled = 0, voided = 0, reserved = 0;
  qint64 printedAmountFen = 0;  // the sum of the printed bills' amounts
};

// The totals of records already read (the same figures Records::Totals counts in the
// database).
RecordTotals TotalsOf(const std::vector<BillRecord>& records);

class Records {
 public:
  explicit Records(Database& db) : db_(db) {}

  // Records matching `filter`, newest first; at most `limit` (0: all).
  std::vector<BillRecord> Find(const RecordFilter& filter, int limit = 0);
  RecordTotals Totals(const RecordFilter& filter);
  std::optional<BillRecord> Get(qint64 id);
  // Printed records with the same payee, amount and date (the duplicate warning).
  std::vector<BillRecord> SameBill(const QString& payee, qint64 amountFen, const QString& date);

 private:
  Database& db_;
};

// Columns and conversion shared with ChequeBooks.
extern const char* const kRecordColumns;
BillRecord RecordFromRow(const QSqlQuery& q);

}  // namespace zhangtai
