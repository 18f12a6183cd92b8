// The batch panel: a CSV (UTF-8 or GB18030), XLSX or XLS file imported as the rows of a
// task (register/batches.h), its columns mapped to the bill's fields (remembered per bill
// type in sysconfig.ini), and the task printed on a cheque book.
//
// Nothing prints until every row was checked (bad rows listed with their row and column) and
// every row's payment password was computed with the number it will take; a device that
// does not answer, a book with too few numbers or another desk taking numbers stops the
// task before the next bill. After the bills went out the operator says whether all came out
// right, or which number was the first that did not: the bills before it are printed, it and
// the ones after it are spoiled, and the task resumes from it on the next numbers.
//
// Threading: GUI thread only.
#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "register/batches.h"
#include "tools/zhangtai/bill_form.h"
#include "tools/zhangtai/bill_printing.h"
#include "tools/zhangtai/desk_context.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace zhangtai {

class BatchPanel : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(BatchPanel)

 public:
  BatchPanel(DeskContext& context, BillForm& form, QWidget* parent = nullptr);

  // Chooses the bill type (loads its template) and lists its cheque books. Returns an empty
  // text or why the type cannot be used.
  QString ChooseType(int id);
  bool ChooseBook(const QString& name);
  // Reads the file; the columns are offered for every field. Returns false (the reason
  // shown) when it cannot be read.
  bool Import(const QString& path);
  // The column chosen for a field (nullptr for a field the bill does not have).
  QComboBox* Mapping(const QString& field) const { return mapping_.value(field); }
  // Checks every row of the imported file with the columns chosen: each problem as
  // "row R, column C: ..." (also listed in the panel). Empty: every row can print.
  QStringList Check();
  // Checks, records the task and prints it. Returns the task's id, or nothing when nothing
  // was recorded (a problem; shown).
  std::optional<qint64> PrintImported();
  // Prints the rows of an open task that are not printed yet; returns true when the task is
  // done.
  bool Resume(qint64 taskId);

  QListWidget* ProblemList() const { return problems_; }
  QLabel* Status() const { return status_; }
  QComboBox* OpenTasks() const { return tasks_; }
  void RefreshBooks();
  void RefreshTasks();
  // Loads the chosen bill type's template into the control (the first time the panel is
  // shown, or again after the bill panel used the control).
  void ReloadTemplate();
  // Called after bills were recorded (the other panels refresh).
  std::function<void()> changed;

 private:
  // Field -> value of one data row of the imported table with the chosen columns.
  QVariantMap RowValues(size_t row) const;
  // A draft of the chosen type filled with `values`.
  BillDraft Filled(const QVariantMap& values) const;
  void RememberMapping();
  void BuildMapping();
  // Asks how the bills sent in this run came out and records it.
  void Settle(const BatchTask& task, const std::vector<BillRecord>& sent);
  void Warn(const QString& text);
  QString TaskText(const BatchTask& task) const;

  DeskContext& ctx_;
  BillForm& form_;
  QComboBox* types_;
  QComboBox* books_;
  QLabel* file_;
  QTableWidget* columns_;
  QListWidget* problems_;
  QLabel* status_;
  QComboBox* tasks_;
  QMap<QString, QComboBox*> mapping_;
  std::unique_ptr<BillDraft> draft_;  // the chosen type, empty
  QString path_;
  std::vector<std::vector<std::string>> header_and_rows_;
  std::vector<size_t> rowNumbers_;
};

}  // namespace zhangtai
