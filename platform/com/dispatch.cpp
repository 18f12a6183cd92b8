// The table-driven IDispatch: name look-up, argument checks and coercion, member calls.
#include "platform/com/dispatch.h"

#include <vector>

#include "common/codepage.h"

namespace ts::com {

namespace {

bool IsInOut(const ParamDesc& p) {
  return (static_cast<unsigned>(p.flags) & static_cast<unsigned>(ParamFlags::Out)) != 0;
}

// An argument of VT_ERROR with DISP_E_PARAMNOTFOUND marks a left-out argument; Invoke refuses it
// for every parameter.
bool IsMissing(const VARIANT& v) { return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND; }

// Coerces one argument to its declared type into *out (fresh storage).
HRESULT Coerce(const VARIANT& arg, const ParamDesc& param, VARIANT* out) {
  VariantInit(out);
  const TypeRef& t = param.type;
  if (IsInOut(param)) {
    // [in, out]: the caller's storage is handed on as it is; it must have the exact type.
    if (arg.vt != (VT_BYREF | t.vt) || !arg.byref) return DISP_E_TYPEMISMATCH;
    *out = arg;
    return S_OK;
  }
  // A VARIANT parameter gets a copy with any VT_BYREF dropped, so the handler never sees the
  // caller's reference.
  if (t.vt == VT_VARIANT) return VariantCopyInd(out, &arg);
  if (t.vt == VT_RECORD) {
    VARTYPE base = arg.vt & ~VT_BYREF;
    // A record is accepted by value or by reference, and it must match the declared record either
    // by identity or by GUID and size.
    if (base != VT_RECORD || !arg.record.recordType || !arg.record.pvRecord || !t.recordType)
      return DISP_E_TYPEMISMATCH;
    if (arg.record.recordType != t.recordType &&
        (arg.record.recordType->guid != t.recordType->guid ||
         arg.record.recordType->size != t.recordType->size))
      return DISP_E_TYPEMISMATCH;
    *out = MakeVariantRecord(*t.recordType, arg.record.pvRecord);
    return out->vt == VT_RECORD ? S_OK : E_OUTOFMEMORY;
  }
  return VariantChangeType(out, &arg, 0, t.vt);
}

// Clears the coerced arguments (not the [in, out] references, which the caller owns).
void ClearArgs(std::vector<VARIANT>& args, const MemberDesc& m) {
  // After a failed coercion args is shorter than params, and only its first args.size() entries
  // are cleared.
  for (size_t i = 0; i < args.size(); ++i)
    if (!IsInOut(m.params[i])) VariantClear(&args[i]);
}

// Moves this thread's error info into `exception`.
void FillException(HRESULT hr, EXCEPINFO* exception) {
  *exception = EXCEPINFO{};
  // Zeroing first leaves every field null when the thread has no error info, so then only scode is
  // set.
  exception->scode = hr;
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK) return;
  info->GetSource(&exception->bstrSource);
  info->GetDescription(&exception->bstrDescription);
  info->GetHelpFile(&exception->bstrHelpFile);
  info->GetHelpContext(&exception->dwHelpContext);
  info->Release();
}

}  // namespace

Dispatcher::Dispatcher(const InterfaceDesc& iface, std::span<const MemberBinding> bindings,
                       void* object, std::string_view source)
    : iface_(iface), bindings_(bindings), object_(object), source_(source) {}

HRESULT Dispatcher::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const {
  if (!names || !ids) return E_POINTER;
  if (count == 0) return E_INVALIDARG;
  // Every id starts as DISPID_UNKNOWN, so a name that fails to match stays marked as such.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  std::string name = names[0] ? Utf16ToUtf8(names[0]) : std::string();
  const MemberDesc* m = FindMemberByName(iface_, name);
  if (!m) return DISP_E_UNKNOWNNAME;
  ids[0] = m->id;
  HRESULT hr = S_OK;
  // Names after the first are the member's parameters, mapped to their index: {"Add", "Amount"}
  // gives {1, 0}; an unmatched name leaves the others filled and the call returns
  // DISP_E_UNKNOWNNAME.
  for (UINT i = 1; i < count; ++i) {
    std::string param = names[i] ? Utf16ToUtf8(names[i]) : std::string();
    for (size_t p = 0; p < m->params.size(); ++p)
      if (NamesEqual(m->params[p].name, param)) ids[i] = static_cast<DISPID>(p);
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

const MemberDesc* Dispatcher::Resolve(DISPID id, WORD flags) const {
  // With several flags a method wins over a getter and a getter over a put, so DISPATCH_METHOD |
  // DISPATCH_PROPERTYGET on Total finds the getter.
  if (flags & DISPATCH_METHOD)
    if (const MemberDesc* m = FindMember(iface_, id, MemberKind::Method)) return m;
  if (flags & DISPATCH_PROPERTYGET)
    if (const MemberDesc* m = FindMember(iface_, id, MemberKind::PropertyGet)) return m;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
    if (const MemberDesc* m = FindMember(iface_, id, MemberKind::PropertyPut)) return m;
  return nullptr;
}

MemberHandler Dispatcher::HandlerFor(const MemberDesc& member) const {
  // A member is bound only when both id and kind match; with no binding Invoke answers E_NOTIMPL.
  for (const MemberBinding& b : bindings_)
    if (b.id == member.id && b.kind == member.kind) return b.handler;
  return nullptr;
}

HRESULT Dispatcher::Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) const {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (!params) params = &none;
  if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
  if (params->cNamedArgs > params->cArgs) return E_INVALIDARG;
  if (params->cNamedArgs > 0 && !params->rgdispidNamedArgs) return E_INVALIDARG;
  // *result is emptied before the member is looked up, so every later failure leaves it VT_EMPTY.
  if (result) VariantInit(result);

  const MemberDesc* m = Resolve(id, flags);
  if (!m) return DISP_E_MEMBERNOTFOUND;
  const size_t want = m->params.size();

  // Where each declared parameter comes from: an index into rgvarg, or none yet.
  constexpr UINT kNone = ~0u;
  std::vector<UINT> source(want, kNone);
  // A put needs exactly one argument, named DISPID_PROPERTYPUT, and a member with exactly one
  // parameter.
  if (m->kind == MemberKind::PropertyPut) {
    if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_PARAMNOTOPTIONAL;
    if (want != 1) return DISP_E_BADPARAMCOUNT;
    source[0] = 0;
  } else {
    if (params->cArgs > want) return DISP_E_BADPARAMCOUNT;
    const UINT named = params->cNamedArgs;
    for (UINT i = 0; i < named; ++i) {
      DISPID p = params->rgdispidNamedArgs[i];
      // A named DISPID outside the parameters, or one given twice, is refused; DISPID_PROPERTYPUT
      // outside a put gives DISP_E_NONAMEDARGS.
      if (p < 0 || static_cast<size_t>(p) >= want || source[p] != kNone) {
        if (argError) *argError = i;
        return p == DISPID_PROPERTYPUT ? DISP_E_NONAMEDARGS : DISP_E_PARAMNOTFOUND;
      }
      source[p] = i;
    }
    const UINT positional = params->cArgs - named;
    // Without named arguments the count must match exactly; with them, any gap is caught below as
    // DISP_E_PARAMNOTOPTIONAL.
    if (named == 0 && positional != want) return DISP_E_BADPARAMCOUNT;
    // Named arguments take rgvarg's first slots: with cArgs 3 and one named, parameter 0 comes
    // from rgvarg[2] and parameter 1 from rgvarg[1].
    for (UINT k = 0; k < positional; ++k) {  // rgvarg holds positional ones last-first
      if (source[k] != kNone) return DISP_E_PARAMNOTFOUND;  // named and positional clash
      source[k] = params->cArgs - 1 - k;
    }
    // Every parameter must be supplied and not marked missing; argError gives the rgvarg slot when
    // there is one.
    for (size_t p = 0; p < want; ++p)
      if (source[p] == kNone || IsMissing(params->rgvarg[source[p]])) {
        if (argError && source[p] != kNone) *argError = source[p];
        return DISP_E_PARAMNOTOPTIONAL;
      }
  }

  std::vector<VARIANT> args(want);
  for (size_t p = 0; p < want; ++p) {
    HRESULT hr = Coerce(params->rgvarg[source[p]], m->params[p], &args[p]);
    if (Failed(hr)) {
      args.resize(p);
      ClearArgs(args, *m);
      if (argError) *argError = source[p];
      // Out-of-memory and overflow pass through; any other coercion failure is reported as
      // DISP_E_TYPEMISMATCH.
      return hr == E_OUTOFMEMORY ? hr : (hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH);
    }
  }

  MemberHandler handler = HandlerFor(*m);
  VARIANT out;
  VariantInit(&out);
  HRESULT hr = E_NOTIMPL;
  if (handler) {
    try {
      hr = handler(object_, *m, args, &out);
    } catch (...) {
      // The exception becomes an HRESULT plus this thread's error info, which FillException then
      // moves out.
      hr = ErrorFromException(std::current_exception(), iface_.iid, source_);
    }
  }
  // The arguments are cleared after the call whatever it returned; [in, out] references stay with
  // the caller.
  ClearArgs(args, *m);
  if (Failed(hr)) {
    VariantClear(&out);
    // Without an EXCEPINFO the member's HRESULT is returned and the error info stays on the
    // thread.
    if (!exception) return hr;
    FillException(hr, exception);
    return DISP_E_EXCEPTION;
  }
  // On success *result takes over out, and with no result pointer the value is freed; a success
  // code such as S_FALSE is returned as it is.
  if (result)
    *result = out;
  else
    VariantClear(&out);
  return hr;
}

}  // namespace ts::com
