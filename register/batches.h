// Batches (tables PLPrintTask and PLTaskRecords): a task is the rows of one imported file,
// to be printed as bills of one bill type on one cheque book; each row keeps the values read
// from the file (field -> text) and, once it was sent to the printer, the register record
// of its bill. A row's state is its record's: no record, or a spoiled or void one, is still
// to print; a reserved one awaits the operator's answer; a printed one is done. So a task
// resumes after a jam or a crash from the first row not confirmed, and a number is never
// taken without the row that took it being known (the link is written in the transaction
// that takes the number).
//
// Threading: the thread of the Database.
#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "register/cheque_books.h"
#include "register/database.h"
#include "register/records.h"

namespace zhangtai {

struct BatchTask {
  qint64 id = 0;
  int billType = 0;
  QString book;
  QString sourceFile;
  QString operatorName;
  QString createdAt;
  QString status;  // "open", "done" or "cancelled"
  int rowCount = 0;
};

struct BatchRow {
  qint64 id = 0;
  int rowNo = 0;       // the row's number in the file
  QVariantMap values;  // field -> the text read from the file
  qint64 recordId = 0;
  std::optional<RecordStatus> recordStatus;  // of the record last printed for the row
  QString number;                            // that record's number

  bool Done() const { return recordStatus == RecordStatus::Printed; }
  bool AwaitingAnswer() const { return recordStatus == RecordStatus::Reserved; }
};

struct BatchRowInput {
  int rowNo = 0;
  QVariantMap values;
};

class Batches {
 public:
  explicit Batches(Database& db) : db_(db) {}

  // Records a new open task with its rows; returns its id.
  qint64 Create(int billType, const QString& book, const QString& sourceFile,
                const QString& operatorName, const std::vector<BatchRowInput>& rows);
  std::optional<BatchTask> Get(qint64 taskId);
  // Tasks still open, oldest first.
  std::vector<BatchTask> Open();
  // The task's rows in file order, each with the state of its record.
  std::vector<BatchRow> Rows(qint64 taskId);

  // Takes `expectedNumber` from the task's book for row `rowId` and records `bill` as
  // reserved, linked to the task and the row in the same transaction (ChequeBooks::Reserve).
  BillRecord Reserve(const BatchTask& task, qint64 rowId, const QString& expectedNumber,
                     BillRecord bill);
  // Closes the task as done when every row is printed; returns whether it is done.
  bool FinishIfDone(qint64 taskId);
  void Cancel(qint64 taskId);

 private:
  Database& db_;
};

}  // namespace zhangtai
