// What printing a bill takes, shared by the bill panel (one bill) and the batch panel (a task
// of many): a bill type's template loaded into the template control with its bill profile,
// the payment password from the device through the Kadenz control, and one bill put on paper.
//
// Threading: GUI thread only (both controls are apartment-threaded).
#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/kadenz/kadenz_client.h"
#include "tools/zhangtai/bill_draft.h"
#include "tools/zhangtai/bill_form.h"
#include "tools/zhangtai/desk_context.h"

namespace zhangtai {

struct BillPrintingTr {
  Q_DECLARE_TR_FUNCTIONS(BillPrintingTr)
};

// Loads the template of bill type `id` into `form` and reads its bill profile. Returns an
// empty draft of that type, or nothing with *error set to the reason for the user.
std::unique_ptr<BillDraft> LoadBillType(DeskContext& context, BillForm& form, int id,
                                        QString* error);

// The payment-password device behind the Kadenz control, created at the first use and kept
// for the next bills.
class PasswordDevice {
 public:
  // The password for `args` (the draft's PasswordArguments) from the device on COM`port`, or
  // nothing with *error saying what failed and what to check, in the user's words.
  std::optional<QString> Compute(int port, const std::vector<std::string>& args, QString* error);

  static constexpr int kPasswordLength = 20;

 private:
  std::unique_ptr<kadenz::KadenzClient> client_;
};

// The port the device of a bill type is on: the bill type's setting, else its bill profile's.
int DevicePort(const BillSettings& settings, const BillDraft& draft);

// Why the bill may not print although its values are right: its password area is empty
// (a bill without its password never prints). Empty when it may.
QString EmptyPasswordProblem(const BillDraft& draft, const BillDraft::Outcome& outcome);

// The name of a bill's print job, which the printer's queue and a print server's page log
// show: the bill type's name and the bill's number ("转账支票 No.10230017").
QString JobTitle(const BillKind& kind, const QString& number);

// Puts every area's value of `outcome` on the form and prints one copy with `settings` as a
// job named `jobTitle`. Returns an empty text or the control's error (the printer refused the
// job).
QString PutOnPaper(BillForm& form, const BillDraft::Outcome& outcome, const BillSettings& settings,
                   const QString& jobTitle);

}  // namespace zhangtai
