#include "register/cheque_books.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace zhangtai {

namespace {

constexpr int kMaxDigits = 18;

constexpr const char* kBookColumns =
    "Bill_Print_Child_Name, Bill_Print_Type, Account_No, Bill_Number, Number_Count,"
    " Numbers_Taken, IsVisble";

ChequeBook BookFromRow(const QSqlQuery& q) {
  ChequeBook b;
  b.name = q.value(0).toString();
  b.billType = q.value(1).toInt();
  b.account = q.value(2).toString();
  b.firstNumber = q.value(3).toString();
  b.count = q.value(4).toInt();
  b.taken = q.value(5).toInt();
  b.visible = q.value(6).toString() != QLatin1String("2");
  return b;
}

bool Overlaps(const ChequeBook& a, const ChequeBook& b) {
  const qint64 a0 = a.firstNumber.toLongLong(), b0 = b.firstNumber.toLongLong();
  return a0 < b0 + b.count && b0 < a0 + a.count;
}

void CheckNewBook(const ChequeBook& book) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(kMaxDigits));
  if (book.name.trimmed().isEmpty())
    throw RegisterError(RegisterTr::tr("A cheque book needs a name."));
  if (!digits.match(book.firstNumber).hasMatch()) {
    throw RegisterError(RegisterTr::tr("The first number \"%1\" is not 1 to %2 digits.")
                            .arg(book.firstNumber)
                            .arg(kMaxDigits));
  }
  if (book.count < 1 || book.count > ChequeBooks::kMaxSheets) {
    throw RegisterError(RegisterTr::tr("A cheque book has 1 to %1 sheets, not %2.")
                            .arg(ChequeBooks::kMaxSheets)
                            .arg(book.count));
  }
  if (book.NumberAt(book.count - 1).size() > book.firstNumber.size()) {
    throw RegisterError(
        RegisterTr::tr("The last number %1 has more digits than the first number %2.")
            .arg(book.NumberAt(book.count - 1), book.firstNumber));
  }
}

QString AreaValuesText(const QVariantMap& values) {
  return QString::fromUtf8(
      QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Compact));
}

}  // namespace

QString ChequeBook::NumberAt(int offset) const {
  const qint64 n = firstNumber.toLongLong() + offset;
  return QStringLiteral("%1").arg(n, static_cast<int>(firstNumber.size()), 10, QLatin1Char('0'));
}

std::optional<QString> ChequeBook::NextNumber() const {
  if (taken >= count) return std::nullopt;
  return NumberAt(taken);
}

void ChequeBooks::Add(const ChequeBook& book) {
  CheckNewBook(book);
  Transaction t(db_);
  if (Find(book.name.trimmed())) {
    throw RegisterError(
        RegisterTr::tr("A cheque book named %1 exists already.").arg(book.name.trimmed()));
  }
  for (const ChequeBook& other : List(book.billType)) {
    if (other.account == book.account && Overlaps(other, book)) {
      throw RegisterError(RegisterTr::tr("The numbers %1 to %2 overlap the cheque book %3.")
                              .arg(book.NumberAt(0), book.NumberAt(book.count - 1), other.name));
    }
  }
  db_.Run(
      "INSERT INTO BillPrintChildType (Bill_Print_Child_Name, Bill_Print_Type, Bill_Number,"
      " flag, myTemplate, liandongFlag, IsVisble, Bill_Print_Child_Content, Account_No,"
      " Number_Count, Numbers_Taken, Created_At) VALUES (?, ?, ?, 1, 1, '1', '1', 1, ?, ?, 0, ?)",
      {book.name.trimmed(), book.billType, book.firstNumber, book.account, book.count, NowText()},
      "registering a cheque book");
  t.Commit();
}

std::vector<ChequeBook> ChequeBooks::List(int billType) {
  QString sql =
      QStringLiteral("SELECT %1 FROM BillPrintChildType WHERE Bill_Print_Child_Content = 1")
          .arg(QLatin1String(kBookColumns));
  QVariantList values;
  if (billType != 0) {
    sql += " AND Bill_Print_Type = ?";
    values << billType;
  }
  sql += " ORDER BY Created_At, Bill_Print_Child_Name";
  QSqlQuery q = db_.RunList(sql, values, "reading the cheque books");
  std::vector<ChequeBook> out;
  while (q.next()) out.push_back(BookFromRow(q));
  return out;
}

std::optional<ChequeBook> ChequeBooks::Find(const QString& name) {
  QSqlQuery q =
      db_.Run(QStringLiteral("SELECT %1 FROM BillPrintChildType WHERE"
                             " Bill_Print_Child_Content = 1 AND Bill_Print_Child_Name = ?")
                  .arg(QLatin1String(kBookColumns)),
              {name}, "reading a cheque book");
  if (!q.next()) return std::nullopt;
  return BookFromRow(q);
}

BillRecord ChequeBooks::Reserve(const QString& bookName, const QString& expectedNumber,
                                BillRecord bill,
                                const std::function<void(const BillRecord&)>& alongside) {
  Transaction t(db_);
  bill.status = RecordStatus::Reserved;
  bill = Take(bookName, expectedNumber, std::move(bill));
  if (alongside) alongside(bill);
  t.Commit();
  return bill;
}

BillRecord ChequeBooks::Take(const QString& bookName, const QString& expectedNumber,
                             BillRecord bill) {
  const std::optional<ChequeBook> book = Find(bookName);
  if (!book) throw RegisterError(RegisterTr::tr("There is no cheque book %1.").arg(bookName));
  const std::optional<QString> next = book->NextNumber();
  if (!next) throw RegisterError(RegisterTr::tr("The cheque book %1 is used up.").arg(bookName));
  if (*next != expectedNumber) {
    throw NumberTakenError(
        RegisterTr::tr("The number %1 of the cheque book %2 was taken meanwhile; the "
                       "next one is %3.")
            .arg(expectedNumber, bookName, *next));
  }
  // The count moves on only where it still is what was read: the write itself decides.
  QSqlQuery moved = db_.Run(
      "UPDATE BillPrintChildType SET Numbers_Taken = Numbers_Taken + 1 WHERE"
      " Bill_Print_Child_Name = ? AND Numbers_Taken = ? AND Numbers_Taken < Number_Count",
      {bookName, book->taken}, "taking a number");
  if (moved.numRowsAffected() != 1) {
    throw NumberTakenError(
        RegisterTr::tr("The number %1 of the cheque book %2 was taken meanwhile.")
            .arg(expectedNumber, bookName));
  }
  bill.book = bookName;
  bill.number = *next;
  bill.printedAt = NowText();
  bill.resolvedAt = bill.status == RecordStatus::Reserved ? QString() : bill.printedAt;
  QSqlQuery q = db_.Run(
      "INSERT INTO BatchBillPrintRecords (Bill_Print_Type, Cheque_Book, Bill_Number, Status,"
      " Payee, Payee_Account, Payee_Bank, Amount_Fen, Bill_Date, Purpose, Area_Values, Log_Name,"
      " Printer_Name, Printed_At, Resolved_At, Reason, Replaces_Record) VALUES"
      " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {bill.billType, bill.book, bill.number, StatusWord(bill.status), bill.payee,
       bill.payeeAccount, bill.payeeBank,
       bill.amountFen ? QVariant(*bill.amountFen) : QVariant(QMetaType(QMetaType::LongLong)),
       bill.billDate, bill.purpose, AreaValuesText(bill.areaValues), bill.operatorName,
       bill.printer, bill.printedAt, bill.resolvedAt, bill.reason,
       bill.replaces ? QVariant(bill.replaces) : QVariant(QMetaType(QMetaType::LongLong))},
      "recording the bill");
  bill.id = q.lastInsertId().toLongLong();
  return bill;
}

void ChequeBooks::Resolve(qint64 recordId, RecordStatus status, const QString& reason) {
  QSqlQuery q = db_.Run(
      "UPDATE BatchBillPrintRecords SET Status = ?, Reason = ?, Resolved_At = ? WHERE"
      " Record_Id = ? AND Status = 'reserved'",
      {StatusWord(status), reason, NowText(), recordId}, "recording how the bill came out");
  if (q.numRowsAffected() != 1) {
    throw RegisterError(
        RegisterTr::tr("The record %1 is not waiting to be confirmed.").arg(recordId));
  }
}

void ChequeBooks::Confirm(qint64 recordId, bool printed, const QString& reason) {
  Resolve(recordId, printed ? RecordStatus::Printed : RecordStatus::Spoiled, reason);
}

void ChequeBooks::SpoilPrinted(qint64 recordId, const QString& reason) {
  QSqlQuery q = db_.Run(
      "UPDATE BatchBillPrintRecords SET Status = 'spoiled', Reason = ?, Resolved_At = ? WHERE"
      " Record_Id = ? AND Status = 'printed'",
      {reason, NowText(), recordId}, "recording a bill as spoiled");
  if (q.numRowsAffected() != 1) {
    throw RegisterError(RegisterTr::tr("The record %1 is not a printed bill.").arg(recordId));
  }
}

bool ChequeBooks::Release(qint64 recordId, const QString& reason) {
  Transaction t(db_);
  Records records(db_);
  const std::optional<BillRecord> r = records.Get(recordId);
  if (!r || r->status != RecordStatus::Reserved) {
    throw RegisterError(
        RegisterTr::tr("The record %1 is not waiting to be confirmed.").arg(recordId));
  }
  const std::optional<ChequeBook> book = Find(r->book);
  const bool last = book && book->taken > 0 && book->NumberAt(book->taken - 1) == r->number;
  // The number goes back only while the book still ends with it; otherwise (another desk has
  // taken one since) its record stays, as void.
  const bool returned =
      last && db_.Run(
                     "UPDATE BillPrintChildType SET Numbers_Taken = Numbers_Taken - 1 WHERE"
                     " Bill_Print_Child_Name = ? AND Numbers_Taken = ?",
                     {book->name, book->taken}, "returning a number")
                      .numRowsAffected() == 1;
  if (returned) {
    db_.Run("DELETE FROM BatchBillPrintRecords WHERE Record_Id = ?", {recordId});
  } else {
    Resolve(recordId, RecordStatus::Void, reason);
  }
  t.Commit();
  return returned;
}

BillRecord ChequeBooks::VoidNext(const QString& bookName, const QString& reason,
                                 const QString& operatorName) {
  if (reason.trimmed().isEmpty())
    throw RegisterError(RegisterTr::tr("Voiding a number needs a reason."));
  const std::optional<ChequeBook> book = Find(bookName);
  if (!book) throw RegisterError(RegisterTr::tr("There is no cheque book %1.").arg(bookName));
  const std::optional<QString> next = book->NextNumber();
  if (!next) throw RegisterError(RegisterTr::tr("The cheque book %1 is used up.").arg(bookName));
  BillRecord r;
  r.billType = book->billType;
  r.operatorName = operatorName;
  r.reason = reason.trimmed();
  r.status = RecordStatus::Void;
  Transaction t(db_);
  r = Take(bookName, *next, std::move(r));
  t.Commit();
  return r;
}

std::vector<BillRecord> ChequeBooks::Unresolved() {
  QSqlQuery q = db_.Run(QStringLiteral("SELECT %1 FROM BatchBillPrintRecords WHERE Status ="
                                       " 'reserved' ORDER BY Record_Id")
                            .arg(kRecordColumns),
                        {}, "reading the unconfirmed bills");
  std::vector<BillRecord> out;
  while (q.next()) out.push_back(RecordFromRow(q));
  return out;
}

}  // namespace zhangtai
