/*
 * Wraps the PrintedFormX COM control for the desk. Create must succeed first, because Load, Areas,
 * SetValue, Repaint and Print call through ctl_ without checking it. Each failing call is turned
 * into one text by ErrorOf. ErrorOf prefers the description TakeErrorDescription returns and falls
 * back to the HRESULT's name.
 */
#include "tools/zhangtai/bill_form.h"

#include <QCoreApplication>

#include "platform/com/errorinfo.h"
#include "platform/com/variant.h"

namespace zhangtai {

namespace {

using namespace ts::com;  // NOLINT
using pagina::com::IID_IPrintedFormX;
using pagina::com::IPrintedFormX;

Bstr ToBstr(const QString& text) { return Bstr(text.toStdU16String()); }
QString FromBstr(BSTR text) { return QString::fromStdU16String(std::u16string(BstrView(text))); }

struct BillFormTr {
  Q_DECLARE_TR_FUNCTIONS(BillFormTr)
};

}  // namespace

// An empty text means success, so callers test isEmpty() instead of an HRESULT.
QString BillForm::ErrorOf(HRESULT hr) const {
  if (Succeeded(hr)) return {};
  const std::optional<std::string> description = TakeErrorDescription();
  return QString::fromStdString(description ? *description : HresultName(hr));
}

QString BillForm::Create(const QString& library) {
  HRESULT hr = CreateInstanceByName(pagina::com::kProgId, IID_IPrintedFormX, ctl_.OutVoid());
  // Only a missing class registration leads to registering the library and one retry. Any other
  // creation error goes straight to the message.
  if (hr == REGDB_E_CLASSNOTREG && !library.isEmpty()) {
    ServerLibrary server;
    std::string error;
    if (!server.Open(library.toStdString(), &error)) return QString::fromStdString(error);
    if (Failed(hr = server.RegisterServer())) return ErrorOf(hr);
    hr = CreateInstanceByName(pagina::com::kProgId, IID_IPrintedFormX, ctl_.OutVoid());
  }
  if (Failed(hr)) {
    return BillFormTr::tr("The template control %1 cannot be created (%2).")
        .arg(QString::fromLatin1(pagina::com::kProgId), QString::fromStdString(HresultName(hr)));
  }
  ComPtr<IWidgetWindow> window;
  // The preview needs the control's widget. Without it, ctl_ is reset, so Created() reports false
  // and no half-usable control remains.
  if (Failed(ctl_.As(IID_IWidgetWindow, &window)) || Failed(window->GetWidget(&widget_))) {
    ctl_.Reset();
    return BillFormTr::tr("The template control has no window.");
  }
  ctl_->put_AxBorderStyle(pagina::com::afbNone);
  return {};
}

QString BillForm::Load(const QString& path) {
  return ErrorOf(ctl_->LoadTemplate(ToBstr(path).Get(), ToBstr(QString()).Get()));
}

std::vector<AreaName> BillForm::Areas() {
  // The caller owns the AreaList BSTR; it is freed right after being copied into a QString.
  BSTR list = nullptr;
  std::vector<AreaName> out;
  if (Failed(ctl_->get_AreaList(&list))) return out;
  const QString text = FromBstr(list);
  SysFreeString(list);
  if (text.isEmpty()) return out;
  // Items are comma-separated "id|description". An item without a bar becomes an id with an empty
  // description, so "payee|Payee,amount" gives (payee, Payee) and (amount, empty).
  for (const QString& item : text.split(',')) {
    const qsizetype bar = item.indexOf('|');
    out.push_back({item.left(bar), bar < 0 ? QString() : item.mid(bar + 1)});
  }
  return out;
}

void BillForm::SetValue(const QString& id, const QString& value) {
  ctl_->SetValue(ToBstr(id).Get(), ToBstr(value).Get());
}

void BillForm::Repaint() { ctl_->paint(); }

QString BillForm::Print(const QString& printer, double offsetH, double offsetV, int orientation,
                        int placement, const QString& jobTitle) {
  ComPtr<pagina::ITitledPrint> titled;
  // The titled interface is tried only for a non-empty title. Otherwise, or when the control does
  // not offer it, the plain Print below is used.
  if (!jobTitle.isEmpty() && Succeeded(ctl_.As(pagina::IID_ITitledPrint, &titled))) {
    return ErrorOf(titled->PrintTitled(ToBstr(printer).Get(), offsetH, offsetV, orientation,
                                       placement, ToBstr(jobTitle).Get()));
  }
  // A control without named jobs (an older library) still prints, under its own job name.
  return ErrorOf(ctl_->Print(ToBstr(printer).Get(), offsetH, offsetV, orientation, placement));
}

}  // namespace zhangtai
