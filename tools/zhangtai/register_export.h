// The register exported for a spreadsheet: the records a filter found, one row each under a
// header in the UI's language, as CSV (UTF-8 with a byte-order mark, for Excel) or XLSX.
//
// Formula guard. A payee's name or a reason is typed by users and may start with '=', '+',
// '-' or '@', which a spreadsheet opening a CSV takes for a formula (=HYPERLINK(...) becomes
// a live link, =cmd|... a command on some systems). In CSV every such cell, and one starting
// with a tab or carriage return, is written with a leading apostrophe: the spreadsheet shows
// it as text (with the apostrophe). XLSX cells are typed: every cell but the amount is a text
// cell, which no spreadsheet evaluates, so they are written exactly as recorded; the amount
// is a number cell. To take the names over unchanged, export XLSX.
//
// Threading: any thread.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "register/records.h"

namespace zhangtai {

// `text` as a CSV cell that a spreadsheet shows as text (see above).
std::string FormulaSafe(const std::string& text);

// Writes `records` to `path`: XLSX when the name ends in .xlsx (letter case ignored), else
// CSV. Throws ts::sheets::SheetError when the file cannot be written (the old file stays).
void ExportRecords(const std::vector<BillRecord>& records, const QString& path);

// The state of a record in the UI's language.
QString StatusText(RecordStatus status);

}  // namespace zhangtai
