// libKadenz.so: the payment-password control CKadenzCtrl and its property page, as an
// in-process server of the COM layer. Apartment-threaded: every member runs on the host's
// thread; device calls block it for the whole exchange.
#include "paydevice/KadenzCtrl.h"

#include <QApplication>
#include <QPointer>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "paydevice/KadenzWidgets.h"
#include "paydevice/ZFMMFront.h"
#include "platform/com/com.h"
#include "platform/com/qt_application.h"

namespace kadenz {
namespace {

using namespace ts::com;

// ---- Type library ---------------------------------------------------------------------------

constexpr ParamDesc kValueParam[] = {{"newValue", kBstr}};
// Listed in the same order as ZFMM2_CalcZFMM takes its arguments (account, service, date, check
// number, balance), all passed as BSTR.
constexpr ParamDesc kCalcParams[] = {{"Account", kBstr},
                                     {"Service", kBstr},
                                     {"Date", kBstr},
                                     {"CheckNo", kBstr},
                                     {"Balance", kBstr}};
// The one-argument list is shared by SetParam and ReadMatchID.
constexpr ParamDesc kParam[] = {{"param", kBstr}};

// RetString takes two entries with the same dispid, one as PropertyGet and one as PropertyPut.
// Each dispid and kind here has a matching row in CKadenzCtrl::kBindings, which routes the call to
// a member.
constexpr MemberDesc kDispatchMembers[] = {
    {dispidRetString, "RetString", MemberKind::PropertyGet, {}, kBstr},
    {dispidRetString, "RetString", MemberKind::PropertyPut, kValueParam},
    {dispidZFMM2_CalcZFMM, "ZFMM2_CalcZFMM", MemberKind::Method, kCalcParams, kLong},
    {dispidSetParam, "SetParam", MemberKind::Method, kParam, kLong},
    {dispidReadMatchID, "ReadMatchID", MemberKind::Method, kParam, kLong},
    {dispidAboutBox, "AboutBox", MemberKind::Method, {}},
};
constexpr InterfaceDesc kDispatchInterface{"_DKadenz", DIID__DKadenz, kDispatchHelp,
                                           kDispatchOnly | kHidden, kDispatchMembers};
constexpr InterfaceDesc kEventInterface{
    "_DKadenzEvents", DIID__DKadenzEvents, kEventsHelp, kDispatchOnly, {}};

// Declared ahead because kControlClass points at kLibrary while kLibrary lists kClasses, which
// points back at kControlClass.
extern const TypeLibraryDesc kLibrary;
const CoClassDesc kControlClass{
    "Kadenz",         CLSID_Kadenz,          kControlTypeName, kControlProgId, &kDispatchInterface,
    &kEventInterface, kCreatable | kControl, "Apartment",      kMiscStatus,    &kLibrary};
// The property page has no interfaces and carries kNotInTypeLibrary, and it is left out of
// kClasses. It can still be created through the factory table in KadenzModule.
const CoClassDesc kPropPageClass{"CKadenzPropPage",
                                 CLSID_KadenzPropPage,
                                 kPropPageTypeName,
                                 kPropPageProgId,
                                 nullptr,
                                 nullptr,
                                 kCreatable | kNotInTypeLibrary,
                                 "Apartment",
                                 0,
                                 nullptr};

const InterfaceDesc* const kInterfaces[] = {&kDispatchInterface, &kEventInterface};
const CoClassDesc* const kClasses[] = {&kControlClass};
const TypeLibraryDesc kLibrary{
    "KADENZLib", LIBID_KADENZLib, kVersionMajor, kVersionMinor, kTypeLibLcid, kTypeLibHelp, {},
    {},          kInterfaces,     kClasses};

// Declared ahead because both objects' constructors hand it to ObjectBase, and its definition
// comes after the classes.
ServerModule& KadenzModule();

// ---- Texts the control hands back -----------------------------------------------------------

// `RetString` after a device call: the value on success, else the head of F characters
// followed by the message.
ts::AnsiString ComposeRetString(int result, const std::string& value, const char* failed_head,
                                const ts::AnsiString& message) {
  // On success the value is handed back unchanged, for example the password's hexadecimal text.
  if (result == 0) return value;
  // On failure the result reads, for example, "FFFFFFFFFF" followed by the device's message, both
  // in code page 936.
  return failed_head + message;
}

// ---- Widgets ---------------------------------------------------------------------------------

// IWidgetWindow::GetWidget for a widget made by `make` at the first request and kept in
// `slot` (which the object deletes when it goes). E_FAIL when this process cannot show
// widgets.
template <class Make>
HRESULT ProvideWidget(QPointer<QWidget>& slot, Make make, QWidget** widget) {
  // A null out-pointer is refused before anything is written through it.
  if (!widget) return E_POINTER;
  *widget = nullptr;
  // Without a Qt application the call fails and *widget stays null.
  if (!EnsureApplication()) return E_FAIL;
  // The QPointer reads null again once the widget has been deleted elsewhere, so a fresh widget is
  // made on the next request.
  if (!slot) slot = make();
  *widget = slot.data();
  return S_OK;
}

// ---- The property page ----------------------------------------------------------------------

class CKadenzPropPage final : public IWidgetWindow, public ObjectBase {
 public:
  CKadenzPropPage() : ObjectBase(KadenzModule()) {}
  // If the page is already gone, the QPointer is null and deleting it does nothing.
  ~CKadenzPropPage() override { delete page_.data(); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    const InterfaceEntry table[] = {{&IID_IWidgetWindow, static_cast<IWidgetWindow*>(this)}};
    return QueryInterfaceFrom(table, iid, object);
  }
  ULONG AddRef() override { return AddRefObject(); }
  ULONG Release() override { return ReleaseObject(); }

  HRESULT GetWidget(QWidget** widget) override {
    return ProvideWidget(
        page_, [] { return MakePropertyPage(); }, widget);
  }

 private:
  QPointer<QWidget> page_;
};

// ---- The control ----------------------------------------------------------------------------

// `_DKadenz` is dispatch-only, so its members are bound on the class itself. The event
// interface has no events, but hosts may connect to it.
class CKadenzCtrl final : public DispatchImpl<IDispatch>,
                          public ConnectionPointContainerImpl,
                          public TypeDescriptionImpl,
                          public IWidgetWindow,
                          public ObjectBase {
 public:
  // DispatchImpl gets kBindings so that each dispid reaches the member bound to it, and the event
  // connection point is given this object as its source.
  CKadenzCtrl()
      : DispatchImpl(kDispatchInterface, kBindings, kControlProgId, this),
        ConnectionPointContainerImpl({&events_}),
        TypeDescriptionImpl(kControlClass),
        ObjectBase(KadenzModule()),
        events_(kEventInterface, *static_cast<IDispatch*>(this)) {}
  ~CKadenzCtrl() override { delete widget_.data(); }

  // IUnknown
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // Both IID_IDispatch and DIID__DKadenz hand out the same IDispatch pointer, because `_DKadenz`
    // has no vtable members of its own.
    const InterfaceEntry table[] = {
        {&IID_IDispatch, static_cast<IDispatch*>(this)},
        {&DIID__DKadenz, static_cast<IDispatch*>(this)},
        {&IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)},
        {&IID_IProvideTypeDescription, static_cast<IProvideTypeDescription*>(this)},
        {&IID_IWidgetWindow, static_cast<IWidgetWindow*>(this)},
    };
    return QueryInterfaceFrom(table, iid, object);
  }
  ULONG AddRef() override { return AddRefObject(); }
  ULONG Release() override { return ReleaseObject(); }

  // IWidgetWindow: the placeholder drawing, made when a host first asks for it.
  HRESULT GetWidget(QWidget** widget) override {
    return ProvideWidget(
        widget_, [] { return new KadenzPlaceholder; }, widget);
  }

  // _DKadenz
  HRESULT get_RetString(BSTR* value) {
    *value = BstrFromAnsi(ret_string_);
    // A null BSTR counts as out of memory only when there was text to convert, so an empty
    // RetString still returns S_OK.
    return *value || ret_string_.empty() ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT put_RetString(BSTR) {
    modified_ = true;  // the value itself is not kept
    return S_OK;
  }
  HRESULT ZFMM2_CalcZFMM(BSTR account, BSTR service, BSTR date, BSTR check_no, BSTR balance,
                         LONG* result) {
    // A match-id query runs first and its message is cleared, so a failure there never shows in
    // RetString; only the password call's outcome counts.
    std::string match_id;
    ts::AnsiString message;
    ts::zfmm::QueryMatchId(match_id, message);  // the outcome is not used
    message.clear();
    const std::string service_text = BstrToAnsi(service);
    // Only the first byte of the service text is sent: "5" becomes 0x35, and an empty text becomes
    // 0.
    const uint8_t service_byte = service_text.empty() ? 0 : static_cast<uint8_t>(service_text[0]);
    std::string password;
    *result =
        ts::zfmm::ComputePassword(BstrToAnsi(account), service_byte, BstrToAnsi(date),
                                  BstrToAnsi(check_no), BstrToAnsi(balance), password, message);
    ret_string_ = ComposeRetString(*result, password, kFailedPasswordHead, message);
    // Device failures come back in *result and RetString, while the COM call itself still
    // succeeds.
    return S_OK;
  }
  HRESULT SetParam(BSTR param, LONG* result) {
    // The port number only takes effect on the next device command, which formats it as a port
    // name. For example, "3" selects "COM3". *result is always 0.
    ts::zfmm::GetLinkState().PortNumber = ts::zfmm::ParsePortParam(BstrToAnsi(param));
    *result = 0;
    return S_OK;
  }
  // The argument is ignored.
  HRESULT ReadMatchID(BSTR, LONG* result) {
    std::string match_id;
    ts::AnsiString message;
    *result = ts::zfmm::QueryMatchId(match_id, message);
    ret_string_ = ComposeRetString(*result, match_id, kFailedMatchIdHead, message);
    return S_OK;
  }
  HRESULT AboutBox() {
    if (!EnsureApplication()) return E_FAIL;
    // If no host has asked for the placeholder yet, widget_ is null and the dialog has no parent.
    // The unique_ptr deletes the dialog on return.
    std::unique_ptr<QDialog> dialog(MakeAboutBox(widget_.data()));
    // The call blocks the host's thread until the dialog is closed.
    dialog->exec();
    return S_OK;
  }

 private:
  static constexpr MemberBinding kBindings[] = {
      {dispidRetString, MemberKind::PropertyGet, Bind<&CKadenzCtrl::get_RetString>()},
      {dispidRetString, MemberKind::PropertyPut, Bind<&CKadenzCtrl::put_RetString>()},
      {dispidZFMM2_CalcZFMM, MemberKind::Method, Bind<&CKadenzCtrl::ZFMM2_CalcZFMM>()},
      {dispidSetParam, MemberKind::Method, Bind<&CKadenzCtrl::SetParam>()},
      {dispidReadMatchID, MemberKind::Method, Bind<&CKadenzCtrl::ReadMatchID>()},
      {dispidAboutBox, MemberKind::Method, Bind<&CKadenzCtrl::AboutBox>()},
  };

  // This connection point has no events to fire, but hosts may still connect to it.
  ConnectionPoint events_;
  ts::AnsiString ret_string_;  // code page 936, empty until the first device call
  // Set by put_RetString, and not read by any member shown here.
  bool modified_ = false;
  QPointer<QWidget> widget_;
};

HRESULT CreateControl(REFIID iid, void** object) { return CreateObject<CKadenzCtrl>(iid, object); }
HRESULT CreatePropPage(REFIID iid, void** object) {
  return CreateObject<CKadenzPropPage>(iid, object);
}

// The module is a function-local static, built on the first call from any object or from the
// exports, and shared by the whole process.
ServerModule& KadenzModule() {
  static ServerModule module(
      &kLibrary, {{&kControlClass, &CreateControl}, {&kPropPageClass, &CreatePropPage}});
  return module;
}

}  // namespace
}  // namespace kadenz

TS_COM_SERVER_EXPORTS(kadenz::KadenzModule())
