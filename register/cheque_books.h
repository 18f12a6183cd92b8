// Cheque books: numbered stock per account and bill type, kept as the user's rows of table
// BillPrintChildType (Bill_Print_Child_Content 1, so the updater carries them whole): the
// first number as printed (Bill_Number), how many sheets (Number_Count) and how many numbers
// were taken (Numbers_Taken).
//
// A number is taken in the same transaction that writes its record: the book's count of
// taken numbers moves on only where it still is what the caller saw, and the record is
// inserted before the commit (a unique index on book and number backs this up). So no number
// is used twice, and none is skipped without a record; a crash after Reserve leaves a
// reserved record saying that this number may be on paper.
//
// Threading: the thread of the Database.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "register/database.h"
#include "register/records.h"

namespace zhangtai {

struct ChequeBook {
  QString name;
  int billType = 0;
  QString account;      // the drawer's account the cheques belong to
  QString firstNumber;  // digits; its length is the width of every number of the book
  int count = 0;
  int taken = 0;
  bool visible = true;

  int Remaining() const { return count - taken; }
  // The number at `offset` from the first (0 is the first), zero-padded to the width of the
  // first number.
  QString NumberAt(int offset) const;
  // The next number to be taken; nothing when the book is used up.
  std::optional<QString> NextNumber() const;
};

// The book's next number is no longer the one the caller saw (another desk took it): read
// the book again.
class NumberTakenError : public RegisterError {
 public:
  using RegisterError::RegisterError;
};

class ChequeBooks {
 public:
  explicit ChequeBooks(Database& db) : db_(db) {}

  static constexpr int kMaxSheets = 10000;

  // Registers a book. Throws RegisterError for an empty or taken name, a first number that
  // is not 1 to 18 digits, a count outside 1..kMaxSheets, a last number that needs more
  // digits than the first, or numbers that overlap another book of the same bill type and
  // account.
  void Add(const ChequeBook& book);
  std::vector<ChequeBook> List(int billType = 0);
  std::optional<ChequeBook> Find(const QString& name);

  // Takes `expectedNumber`, the book's next number as the caller read it, and records `bill`
  // with it as reserved (its book, number and status are set here; printedAt is now).
  // Returns the record as stored. Throws NumberTakenError when the book has moved on,
  // RegisterError when it is used up or unknown. `alongside`, when given, runs with the
  // stored record inside the same transaction (a batch links its row to the record there).
  BillRecord Reserve(const QString& book, const QString& expectedNumber, BillRecord bill,
                     const std::function<void(const BillRecord&)>& alongside = {});

  // Takes the book's next number, whatever it is, and records `bill` with it as reserved:
  // the book's row is locked first, so desks taking numbers from one book at the same moment
  // queue for it and each gets the next one (cheque_numbers.cpp). For a bill printed after
  // its number is known. Throws RegisterError when the book is used up or unknown.
  BillRecord ReserveNext(const QString& book, BillRecord bill);

  // A reserved record becomes printed, or spoiled with `reason`. Throws RegisterError when
  // the record is not reserved.
  void Confirm(qint64 recordId, bool printed, const QString& reason = {});

  // A printed bill that is no longer good (printed again on another number): recorded as
  // spoiled with `reason`. Throws RegisterError when the record is not printed.
  void SpoilPrinted(qint64 recordId, const QString& reason);

  // A reserved bill never reached the paper (the printer refused the job): when its number is
  // the last one the book gave, the record goes and the number returns to the book; otherwise
  // the record becomes void with `reason`. Returns true when the number went back.
  bool Release(qint64 recordId, const QString& reason);

  // Voids the book's next blank number with `reason` (not empty). Returns the void record.
  BillRecord VoidNext(const QString& book, const QString& reason, const QString& operatorName);

  // The records still reserved, oldest first: the numbers that may be on paper without the
  // operator having said how they came out (after a crash, for example).
  std::vector<BillRecord> Unresolved();

 private:
  // Takes the number and inserts the record with bill.status, inside the caller's
  // transaction.
  BillRecord Take(const QString& book, const QString& expectedNumber, BillRecord bill);
  void Resolve(qint64 recordId, RecordStatus status, const QString& reason);
  Database& db_;
};

}  // namespace zhangtai
