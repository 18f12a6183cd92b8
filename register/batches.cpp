/*
 * Stores print batches: one PLPrintTask row per batch and one PLTaskRecords row per input row,
 * whose field values are kept as compact JSON. Create writes both in one transaction. Reserve
 * takes a number through ChequeBooks and links the stored bill to the batch and to one of its
 * rows. FinishIfDone closes the batch once every row reports Done, and Cancel drops a batch that
 * is still open. A batch goes from 'open' to 'done' or 'cancelled', and a row from 'pending' to
 * 'sent' to 'printed'.
 */
#include "register/batches.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zhangtai {

namespace {

// The column order must match the indices TaskFromRow reads, 0 through 7.
constexpr const char* kTaskColumns =
    "Task_Id, Bill_Print_Type, Cheque_Book, Source_File, Log_Name, Created_At, Status, Row_Count";

BatchTask TaskFromRow(const QSqlQuery& q) {
  BatchTask t;
  t.id = q.value(0).toLongLong();
  t.billType = q.value(1).toInt();
  t.book = q.value(2).toString();
  t.sourceFile = q.value(3).toString();
  t.operatorName = q.value(4).toString();
  t.createdAt = q.value(5).toString();
  t.status = q.value(6).toString();
  t.rowCount = q.value(7).toInt();
  return t;
}

}  // namespace

qint64 Batches::Create(int billType, const QString& book, const QString& sourceFile,
                       const QString& operatorName, const std::vector<BatchRowInput>& rows) {
  Transaction t(db_);
  QSqlQuery q = db_.Run(
      "INSERT INTO PLPrintTask (Bill_Print_Type, Cheque_Book, Source_File, Log_Name, Created_At,"
      " Status, Row_Count) VALUES (?, ?, ?, ?, ?, 'open', ?)",
      {billType, book, sourceFile, operatorName, NowText(), static_cast<int>(rows.size())},
      "recording a batch");
  // The batch id is read before the row inserts, since each of them carries it as Task_Id.
  const qint64 id = q.lastInsertId().toLongLong();
  // An empty rows list still records the batch, with Row_Count 0.
  for (const BatchRowInput& r : rows) {
    db_.Run(
        "INSERT INTO PLTaskRecords (Task_Id, Row_No, Area_Values, Status) VALUES"
        " (?, ?, ?, 'pending')",
        {id, r.rowNo,
         QString::fromUtf8(
             QJsonDocument(QJsonObject::fromVariantMap(r.values)).toJson(QJsonDocument::Compact))},
        "recording a batch's rows");
  }
  t.Commit();
  return id;
}

std::optional<BatchTask> Batches::Get(qint64 taskId) {
  QSqlQuery q =
      db_.Run(QStringLiteral("SELECT %1 FROM PLPrintTask WHERE Task_Id = ?").arg(kTaskColumns),
              {taskId}, "reading a batch");
  if (!q.next()) return std::nullopt;
  return TaskFromRow(q);
}

std::vector<BatchTask> Batches::Open() {
  QSqlQuery q =
      db_.Run(QStringLiteral("SELECT %1 FROM PLPrintTask WHERE Status = 'open' ORDER BY Task_Id")
                  .arg(kTaskColumns),
              {}, "reading the batches");
  std::vector<BatchTask> out;
  while (q.next()) out.push_back(TaskFromRow(q));
  return out;
}

std::vector<BatchRow> Batches::Rows(qint64 taskId) {
  // The LEFT JOIN keeps rows not yet linked to a bill. For those rows the bill columns are null,
  // recordId reads as 0 and recordStatus stays unset.
  QSqlQuery q = db_.Run(
      "SELECT t.Task_Record_Id, t.Row_No, t.Area_Values, t.Record_Id, r.Status, r.Bill_Number"
      " FROM PLTaskRecords t LEFT JOIN BatchBillPrintRecords r ON r.Record_Id = t.Record_Id"
      " WHERE t.Task_Id = ? ORDER BY t.Row_No, t.Task_Record_Id",
      {taskId}, "reading a batch's rows");
  std::vector<BatchRow> out;
  while (q.next()) {
    BatchRow r;
    r.id = q.value(0).toLongLong();
    r.rowNo = q.value(1).toInt();
    // Text that does not parse as a JSON object gives an empty map.
    r.values = QJsonDocument::fromJson(q.value(2).toString().toUtf8()).object().toVariantMap();
    r.recordId = q.value(3).toLongLong();
    if (!q.value(4).isNull()) r.recordStatus = StatusFromWord(q.value(4).toString());
    r.number = q.value(5).toString();
    out.push_back(std::move(r));
  }
  return out;
}

BillRecord Batches::Reserve(const BatchTask& task, qint64 rowId, const QString& expectedNumber,
                            BillRecord bill) {
  // The callback receives the bill as stored and sets its Task_Id, then marks the batch row 'sent'
  // with that record. The Task_Id condition keeps a row id from another batch from being changed.
  return ChequeBooks(db_).Reserve(
      task.book, expectedNumber, std::move(bill), [&](const BillRecord& stored) {
        db_.Run(
            "UPDATE BatchBillPrintRecords SET Task_Id = ? WHERE"
            " Record_Id = ?",
            {task.id, stored.id}, "linking the bill to its batch");
        db_.Run(
            "UPDATE PLTaskRecords SET Record_Id = ?, Status = 'sent'"
            " WHERE Task_Record_Id = ? AND Task_Id = ?",
            {stored.id, rowId, task.id}, "linking the bill to its batch");
      });
}

bool Batches::FinishIfDone(qint64 taskId) {
  // Rows are read before the transaction starts. A batch with no rows is therefore closed at once
  // and returns true.
  for (const BatchRow& r : Rows(taskId)) {
    if (!r.Done()) return false;
  }
  Transaction t(db_);
  db_.Run("UPDATE PLTaskRecords SET Status = 'printed' WHERE Task_Id = ?", {taskId},
          "closing a batch");
  db_.Run("UPDATE PLPrintTask SET Status = 'done' WHERE Task_Id = ?", {taskId}, "closing a batch");
  t.Commit();
  return true;
}

void Batches::Cancel(qint64 taskId) {
  // Only an open batch is cancelled; a finished or already cancelled batch is left as it is.
  db_.Run("UPDATE PLPrintTask SET Status = 'cancelled' WHERE Task_Id = ? AND Status = 'open'",
          {taskId}, "cancelling a batch");
}

}  // namespace zhangtai
