/*
 * Carries out the steps of printing a bill for the bill and batch panels. LoadBillType loads a
 * template into the control, reads the bill profile found from the template's path, and builds a
 * draft from the bill type, the profile and the form's areas. PasswordDevice creates its Kadenz
 * client on the first Compute and keeps it for later calls. PutOnPaper writes each area's value on
 * the form, repaints it and prints one job.
 */
#include "tools/zhangtai/bill_printing.h"

#include "common/bill_profile.h"

namespace zhangtai {

std::unique_ptr<BillDraft> LoadBillType(DeskContext& ctx, BillForm& form, int id, QString* error) {
  const std::optional<BillKind> kind = BillTypes(ctx.db).Find(id);
  if (!kind) {
    *error = BillPrintingTr::tr("There is no bill type %1.").arg(id);
    return nullptr;
  }
  const QString path = ctx.installation.TemplatePath(kind->templateFile);
  if (path.isEmpty()) {
    *error = BillPrintingTr::tr("The template name %1 is not valid.").arg(kind->templateFile);
    return nullptr;
  }
  if (const QString failed = form.Load(path); !failed.isEmpty()) {
    *error = BillPrintingTr::tr("The template %1 cannot be opened: %2").arg(path, failed);
    return nullptr;
  }
  std::optional<ts::BillProfile> profile;
  // A profile error reaches the user as the exception's own text.
  try {
    profile = ts::LoadBillProfile(ts::BillProfilePath(path.toStdString()));
  } catch (const ts::BillProfileError& e) {
    *error = QString::fromStdString(e.what());
    return nullptr;
  }
  return std::make_unique<BillDraft>(*kind, profile, form.Areas());
}

std::optional<QString> PasswordDevice::Compute(int port, const std::vector<std::string>& args,
                                               QString* error) {
  // The client is kept only after Create succeeds, so a failed creation is tried again on the next
  // call.
  if (!client_) {
    auto client = std::make_unique<kadenz::KadenzClient>();
    std::string reason;
    if (ts::com::Failed(client->Create(&reason))) {
      *error = BillPrintingTr::tr("The payment-password control cannot be used: %1")
                   .arg(QString::fromStdString(reason));
      return std::nullopt;
    }
    client_ = std::move(client);
  }
  ts::com::LONG result = -1;
  // The port is set before every computation. This call's result is overwritten by the next call,
  // so only the computation's result is checked.
  client_->Call("SetParam", {std::to_string(port)}, &result);
  std::string answer;
  const ts::com::HRESULT hr = client_->Call("ZFMM2_CalcZFMM", args, &result);
  client_->GetRetString(&answer);
  const QString text = QString::fromStdString(answer);
  // An answer longer than 20 characters has its remainder shown as the reason: a 26-character
  // answer shows its last 6. An answer of 20 or fewer shows the result code instead.
  if (ts::com::Failed(hr) || result != 0 || text.size() < kPasswordLength) {
    *error = BillPrintingTr::tr(
                 "The payment-password device on port COM%1 did not give a password (%2). "
                 "Check that it is plugged in and switched on, then print again; nothing was "
                 "printed.")
                 .arg(port)
                 .arg(text.size() > kPasswordLength ? text.mid(kPasswordLength)
                                                    : BillPrintingTr::tr("code %1").arg(result));
    return std::nullopt;
  }
  return text.left(kPasswordLength);
}

int DevicePort(const BillSettings& settings, const BillDraft& draft) {
  // A port of 0 or below in the settings counts as unset, so the profile's port is used.
  return settings.devicePort > 0 ? settings.devicePort : draft.ProfilePort();
}

QString EmptyPasswordProblem(const BillDraft& draft, const BillDraft::Outcome& outcome) {
  const QString passwordArea = draft.PasswordArea();
  for (const auto& [area, value] : outcome.areas) {
    // With no password area nothing matches and the bill may print. A value of only spaces counts
    // as empty.
    if (!passwordArea.isEmpty() && area == passwordArea && value.trimmed().isEmpty()) {
      return BillPrintingTr::tr("The password area is empty; the bill is not printed.");
    }
  }
  return {};
}

QString JobTitle(const BillKind& kind, const QString& number) {
  return QStringLiteral("%1 No.%2").arg(kind.name, number);
}

QString PutOnPaper(BillForm& form, const BillDraft::Outcome& outcome, const BillSettings& s,
                   const QString& jobTitle) {
  for (const auto& [area, value] : outcome.areas) form.SetValue(area, value);
  form.Repaint();
  return form.Print(s.printer, s.offsetH, s.offsetV, s.orientation, s.placement, jobTitle);
}

}  // namespace zhangtai
