// Calls into the Kadenz control through IDispatch.
#include "tools/kadenz/kadenz_client.h"

#include "common/codepage.h"
#include "paydevice/ZFMMFront.h"

namespace kadenz {

using namespace ts::com;

// Covers the same two results as LinkFailureReason, with shorter sentences and no mapping source;
// port 5, for example, gives the name COM5 and the path PortPath finds for COM5.
std::string LinkFailureText(int32_t port, int result) {
  const std::string name = "COM" + std::to_string(port);
  const std::string path = ts::zfmm::PortPath(name);
  if (result == ts::zfmm::kLinkOpenFailed) {
    // The control reports only the code, so the open is tried once more here to learn why.
    int error = 0;
    // With an empty path no open is tried, and OpenFailureText gets an error of 0.
    if (path.empty() || !ts::serial::DefaultSerialEnv().Open(path, &error))
      return name + ": " + ts::serial::OpenFailureText(path, error);
    return name + ": the serial port " + path + " was busy and is free now";
  }
  if (result == ts::zfmm::kLinkNoReply) {
    return name + ": the payment-password device does not answer on " + path +
           ": check that it is connected to this port and switched on";
  }
  return {};
}

// On failure TakeErrorDescription adds the description left by the creation, when there is one,
// and REGDB_E_CLASSNOTREG adds the hint to register the library.
HRESULT KadenzClient::Create(std::string* error) {
  const HRESULT hr =
      CreateInstanceByName("KADENZ.KadenzCtrl.1", IID_IDispatch, dispatch_.OutVoid());
  if (Failed(hr) && error) {
    const auto why = TakeErrorDescription();
    *error = "cannot create KADENZ.KadenzCtrl.1 (" + HresultName(hr) + ")" +
             (why ? ": " + *why : "") +
             (hr == REGDB_E_CLASSNOTREG ? "; register libKadenz.so first" : "");
  }
  return hr;
}

// Every call goes through here, so any member used before a successful Create gives E_POINTER. The
// name is converted to UTF-16 because GetIDsOfNames takes OLE strings, one name at a time.
HRESULT KadenzClient::DispatchIdOf(std::string_view member, DISPID* id) {
  if (!dispatch_) return E_POINTER;
  std::u16string name = ts::Utf8ToUtf16(member);
  LPOLESTR names[] = {name.data()};
  return dispatch_->GetIDsOfNames(GUID_NULL, names, 1, 0, id);
}

// IDispatch takes its arguments last first, hence reversed_args. A property put must pass
// DISPID_PROPERTYPUT as its one named argument. Every argument is cleared after the call, whatever
// its result, so callers must not use them again; the exception strings are freed as well.
HRESULT KadenzClient::Invoke(DISPID id, WORD flags, std::vector<VARIANT>& reversed_args,
                             VARIANT* result) {
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed_args.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr,
                    static_cast<UINT>(reversed_args.size()),
                    flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
  EXCEPINFO exception{};
  UINT arg_error = 0;
  const HRESULT hr =
      dispatch_->Invoke(id, GUID_NULL, 0, flags, &params, result, &exception, &arg_error);
  ClearExcepInfo(&exception);
  for (VARIANT& v : reversed_args) VariantClear(&v);
  return hr;
}

HRESULT KadenzClient::Call(std::string_view member, const std::vector<std::string>& args,
                           LONG* result) {
  DISPID id = 0;
  if (HRESULT hr = DispatchIdOf(member, &id); Failed(hr)) return hr;
  std::vector<VARIANT> reversed;
  // Arguments are pushed from last to first; calc's five arguments, for example, end with BALANCE
  // at index 0.
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(MakeVariantUtf8(*it));
  Variant out;
  const HRESULT hr = Invoke(id, DISPATCH_METHOD, reversed, out.Get());
  // Any result that is not VT_I4, including none at all, is stored as 0, and it is stored even
  // when Invoke failed.
  if (result) *result = out->vt == VT_I4 ? out->lVal : 0;
  return hr;
}

HRESULT KadenzClient::GetRetString(std::string* value) {
  DISPID id = 0;
  if (HRESULT hr = DispatchIdOf("RetString", &id); Failed(hr)) return hr;
  std::vector<VARIANT> none;
  Variant out;
  const HRESULT hr = Invoke(id, DISPATCH_PROPERTYGET, none, out.Get());
  // A value that is not a BSTR is read as empty text.
  if (value) *value = out->vt == VT_BSTR ? BstrToUtf8(out->bstrVal) : "";
  return hr;
}

HRESULT KadenzClient::PutRetString(std::string_view value) {
  DISPID id = 0;
  if (HRESULT hr = DispatchIdOf("RetString", &id); Failed(hr)) return hr;
  std::vector<VARIANT> arg = {MakeVariantUtf8(value)};
  // A put returns nothing, so no result variant is passed.
  return Invoke(id, DISPATCH_PROPERTYPUT, arg, nullptr);
}

}  // namespace kadenz
