// Taking the next number of a book under the book's row lock, for several desks sharing one
// register: the first statement of the transaction is a write to the book's row, which
// makes a second desk wait for the first one's commit (PostgreSQL: the row lock; SQLite: the
// file's write lock, within the busy timeout), and only then is the count read. So no desk
// reads a number another desk is taking, and none has to try again.
#include "register/cheque_books.h"

namespace zhangtai {

BillRecord ChequeBooks::ReserveNext(const QString& bookName, BillRecord bill) {
  Transaction t(db_);
  db_.Run(
      "UPDATE BillPrintChildType SET Numbers_Taken = Numbers_Taken WHERE"
      " Bill_Print_Child_Name = ? AND Bill_Print_Child_Content = 1",
      {bookName}, "locking the cheque book");
  const std::optional<ChequeBook> book = Find(bookName);
  if (!book) throw RegisterError(RegisterTr::tr("There is no cheque book %1.").arg(bookName));
  const std::optional<QString> next = book->NextNumber();
  if (!next) throw RegisterError(RegisterTr::tr("The cheque book %1 is used up.").arg(bookName));
  bill.status = RecordStatus::Reserved;
  bill = Take(bookName, *next, std::move(bill));
  t.Commit();
  return bill;
}

}  // namespace zhangtai
