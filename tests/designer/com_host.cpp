/*
 * Backs the COM test helpers. TempRegistry sets COM_REGISTRY_FILE to registry.json inside its own
 * temporary folder and removes the variable when it is destroyed. CallByName looks up the member's
 * DISPID and hands Invoke the arguments in reverse. For a property put it adds the
 * DISPID_PROPERTYPUT named argument, and it turns DISP_E_EXCEPTION into a description and scode on
 * the CallResult. RecordingSink answers for IUnknown, IDispatch and the events interface, and
 * appends each DISPID it is invoked with before calling onEvent.
 */
#include "tests/designer/com_host.h"

#include <cstdlib>

#include "platform/com/interfaces.h"

namespace pagina::testing {

TempRegistry::TempRegistry() {
  path_ = dir_.filePath("registry.json").toStdString();
  setenv("COM_REGISTRY_FILE", path_.c_str(), 1);
}

TempRegistry::~TempRegistry() { unsetenv("COM_REGISTRY_FILE"); }

CallResult CallByName(IDispatch* object, const char* name, WORD flags, std::vector<VARIANT> args) {
  CallResult r;
  Bstr wide = Bstr::FromUtf8(name);
  LPOLESTR names[] = {wide.Get()};
  DISPID id = 0;
  r.hr = object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id);
  if (Failed(r.hr)) return r;
  // IDispatch takes positional arguments last-first, so a call given {a, b} arrives as rgvarg[0] =
  // b and rgvarg[1] = a.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  EXCEPINFO info{};
  UINT argError = 0;
  r.hr = object->Invoke(id, IID_IDispatch, 0, flags, &params, r.result.Get(), &info, &argError);
  // Only DISP_E_EXCEPTION fills EXCEPINFO, so error and scode stay empty for every other failure.
  if (r.hr == DISP_E_EXCEPTION) {
    r.error = BstrToUtf8(info.bstrDescription);
    r.scode = info.scode;
  }
  ClearExcepInfo(&info);
  // The vector holds the caller's VARIANTs by value, so clearing them here releases what they own;
  // a caller must not clear them again.
  for (VARIANT& v : args) VariantClear(&v);
  return r;
}

CallResult PutByName(IDispatch* object, const char* name, VARIANT value) {
  return CallByName(object, name, DISPATCH_PROPERTYPUT, {value});
}

HRESULT RecordingSink::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == com::DIID_IPrintedFormXEvents) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT RecordingSink::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT RecordingSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return E_NOTIMPL;
}

HRESULT RecordingSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT RecordingSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                              EXCEPINFO*, UINT*) {
  events.push_back(id);
  if (onEvent) onEvent(id, params);
  return S_OK;
}

}  // namespace pagina::testing
