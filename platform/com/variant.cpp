// VARIANT life cycle and the conversions of the subset.
#include "platform/com/variant.h"

#include <cmath>
#include <limits>

#include "common/text.h"
#include "platform/com/interfaces.h"
#include "platform/com/typelib.h"

namespace ts::com {

namespace {

bool IsKnownBase(VARTYPE t) {
  switch (t) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R8:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_RECORD:
      return true;
    default:
      return false;
  }
}

bool IsKnown(VARTYPE vt) {
  // A BYREF of any known type except VT_EMPTY is accepted. A plain VT_VARIANT is rejected, because
  // a VARIANT can hold another only by reference.
  if (vt & VT_BYREF) return IsKnownBase(vt & ~VT_BYREF) && (vt & ~VT_BYREF) != VT_EMPTY;
  return vt != VT_VARIANT && IsKnownBase(vt);
}

// A number from any numeric or boolean VARIANT (not BYREF).
std::optional<double> NumberOf(const VARIANT& v) {
  switch (v.vt) {
    // VT_EMPTY reads as 0, and VARIANT_TRUE reads as -1. Strings give nullopt so that Convert can
    // parse them separately.
    case VT_EMPTY:
      return 0.0;
    case VT_I2:
      return v.iVal;
    case VT_I4:
      return v.lVal;
    case VT_R8:
      return v.dblVal;
    case VT_BOOL:
      return v.boolVal ? -1.0 : 0.0;
    default:
      return std::nullopt;
  }
}

HRESULT ToInteger(double d, double lo, double hi, long* out) {
  if (std::isnan(d)) return DISP_E_OVERFLOW;
  double r = std::nearbyint(d);  // the default rounding mode: nearest, ties to even
  // The range is checked after rounding. For I2, 32767.4 rounds to 32767 and fits, while 32767.5
  // rounds to 32768 and overflows. Infinities fail the same check.
  if (r < lo || r > hi) return DISP_E_OVERFLOW;
  *out = static_cast<long>(r);
  return S_OK;
}

std::string TextOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2:
      return std::to_string(v.iVal);
    case VT_I4:
      return std::to_string(v.lVal);
    case VT_R8:
      return FormatGeneral(v.dblVal);
    case VT_BOOL:
      return v.boolVal ? "True" : "False";
    // VT_EMPTY and every non-numeric type give an empty string. The BSTR conversion relies on this
    // to turn VT_EMPTY into "".
    default:
      return {};
  }
}

bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Converts the plain (not BYREF) value `src` to `vt` into *out (fresh storage).
HRESULT Convert(const VARIANT& src, VARTYPE vt, VARIANT* out) {
  VariantInit(out);
  // When the type already matches, the value is deep-copied and no conversion happens.
  if (src.vt == vt) return VariantCopy(out, &src);
  switch (vt) {
    case VT_EMPTY:
      return S_OK;
    case VT_I2:
    case VT_I4:
    case VT_R8:
    case VT_BOOL: {
      std::optional<double> n = NumberOf(src);
      // For a boolean target, the words true and false are matched case-insensitively after
      // trimming spaces and tabs. Any other text goes through ParseNumber. For example, " TRUE "
      // gives -1, "2" gives VARIANT_TRUE, and "40000" to VT_I2 overflows.
      if (!n && src.vt == VT_BSTR) {
        std::string text = BstrToUtf8(src.bstrVal);
        if (vt == VT_BOOL && AsciiEqualNoCase(Trim(text, kSpacesAndTabs), "true"))
          n = -1.0;
        else if (vt == VT_BOOL && AsciiEqualNoCase(Trim(text, kSpacesAndTabs), "false"))
          n = 0.0;
        else
          n = ParseNumber(text);
      }
      if (!n) return DISP_E_TYPEMISMATCH;
      long i = 0;
      if (vt == VT_R8) {
        out->dblVal = *n;
      } else if (vt == VT_BOOL) {
        out->boolVal = *n != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      } else if (vt == VT_I2) {
        HRESULT hr = ToInteger(*n, -32768.0, 32767.0, &i);
        if (Failed(hr)) return hr;
        out->iVal = static_cast<SHORT>(i);
      } else {
        HRESULT hr = ToInteger(*n, -2147483648.0, 2147483647.0, &i);
        if (Failed(hr)) return hr;
        out->lVal = static_cast<LONG>(i);
      }
      out->vt = vt;
      return S_OK;
    }
    case VT_BSTR: {
      // Only empty, numeric and boolean sources convert to text. VT_NULL, VT_ERROR and interface
      // pointers give DISP_E_TYPEMISMATCH.
      if (src.vt != VT_EMPTY && !NumberOf(src)) return DISP_E_TYPEMISMATCH;
      BSTR b = BstrFromUtf8(TextOf(src));
      if (!b) return E_OUTOFMEMORY;
      out->vt = VT_BSTR;
      out->bstrVal = b;
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
      IUnknown* unk = src.punkVal;
      // A null pointer converts to a null of the target type without a QueryInterface.
      if (!unk) {
        out->vt = vt;
        out->punkVal = nullptr;
        return S_OK;
      }
      void* p = nullptr;
      // The reference that QueryInterface returns is the one the output owns, and VariantClear
      // later releases it.
      HRESULT hr = unk->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
      if (Failed(hr)) return hr;
      out->vt = vt;
      if (vt == VT_DISPATCH)
        out->pdispVal = static_cast<IDispatch*>(p);
      else
        out->punkVal = static_cast<IUnknown*>(p);
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

void VariantInit(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  // Nothing is freed here. A VARIANT holding a string, interface or record must go through
  // VariantClear instead.
  v->record = RecordRef{nullptr, nullptr};
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_POINTER;
  // An unknown type is left untouched with an error. BYREF values own nothing, so they fall to the
  // default case and are only reset.
  if (!IsKnown(v->vt)) return DISP_E_BADVARTYPE;
  switch (v->vt) {
    case VT_BSTR:
      SysFreeString(v->bstrVal);
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (v->punkVal) v->punkVal->Release();
      break;
    case VT_RECORD:
      if (v->record.recordType) RecordDestroy(*v->record.recordType, v->record.pvRecord);
      break;
    default:
      break;
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_POINTER;
  if (!IsKnown(src->vt)) return DISP_E_BADVARTYPE;
  // Self-copy must return before the clear below, which would otherwise free the very data being
  // copied.
  if (dest == src) return S_OK;
  // dest is cleared before copying. Any later failure therefore leaves it VT_EMPTY, not holding
  // its old value.
  HRESULT hr = VariantClear(dest);
  if (Failed(hr)) return hr;
  // This is a shallow copy first. Strings, interfaces and records are then duplicated, while BYREF
  // values keep only the pointer.
  VARIANT copy = *src;
  switch (src->vt) {
    case VT_BSTR:
      if (src->bstrVal) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
      }
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (src->punkVal) src->punkVal->AddRef();
      break;
    case VT_RECORD: {
      if (!src->record.recordType) return DISP_E_BADVARTYPE;
      VARIANT r = MakeVariantRecord(*src->record.recordType, src->record.pvRecord);
      if (r.vt != VT_RECORD) return E_OUTOFMEMORY;
      copy = r;
      break;
    }
    default:
      break;
  }
  *dest = copy;
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_POINTER;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  if (!IsKnown(src->vt) || !src->byref) return DISP_E_BADVARTYPE;
  // plain borrows the referenced value without owning it. The VariantCopy at the end then makes
  // the owned copy.
  VARIANT plain;
  VariantInit(&plain);
  VARTYPE base = src->vt & ~VT_BYREF;
  switch (base) {
    case VT_I2:
      plain.iVal = *src->piVal;
      break;
    case VT_I4:
      plain.lVal = *src->plVal;
      break;
    case VT_R8:
      plain.dblVal = *src->pdblVal;
      break;
    case VT_BOOL:
      plain.boolVal = *src->pboolVal;
      break;
    case VT_ERROR:
      plain.scode = *static_cast<HRESULT*>(src->byref);
      break;
    case VT_BSTR:
      plain.bstrVal = *src->pbstrVal;
      break;
    case VT_UNKNOWN:
      plain.punkVal = *src->ppunkVal;
      break;
    case VT_DISPATCH:
      plain.pdispVal = *src->ppdispVal;
      break;
    case VT_RECORD:
      plain.record = src->record;
      break;
    case VT_VARIANT: {
      // Only one level of indirection is followed. A VARIANT that points to another BYREF VARIANT
      // is rejected.
      if (src->pvarVal->vt & VT_BYREF) return DISP_E_BADVARTYPE;  // one level only
      VARIANT inner = *src->pvarVal;
      // In place, the copy goes to a temporary and then overwrites dest without a clear. dest is
      // BYREF here and owns nothing.
      if (dest == src) {
        VARIANT tmp;
        VariantInit(&tmp);
        HRESULT hr = VariantCopy(&tmp, &inner);
        if (Succeeded(hr)) *dest = tmp;
        return hr;
      }
      return VariantCopy(dest, &inner);
    }
    default:
      return DISP_E_BADVARTYPE;
  }
  plain.vt = base;
  if (dest == src) {
    VARIANT tmp;
    VariantInit(&tmp);
    HRESULT hr = VariantCopy(&tmp, &plain);
    if (Succeeded(hr)) *dest = tmp;
    return hr;
  }
  return VariantCopy(dest, &plain);
}

// The flags argument is ignored. src is dereferenced into an owned copy, converted, and the copy
// is freed. dest changes only on success.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT, VARTYPE vt) {
  if (!dest || !src) return E_POINTER;
  if (!IsKnown(src->vt)) return DISP_E_BADVARTYPE;
  VARIANT plain;
  VariantInit(&plain);
  HRESULT hr = VariantCopyInd(&plain, src);
  if (Failed(hr)) return hr;
  VARIANT converted;
  VariantInit(&converted);
  // Records never convert: they pass only when both sides are VT_RECORD, and the result is a deep
  // copy.
  if (plain.vt == VT_RECORD || vt == VT_RECORD) {
    hr = plain.vt == vt ? VariantCopy(&converted, &plain) : DISP_E_TYPEMISMATCH;
  } else {
    hr = Convert(plain, vt, &converted);
  }
  VariantClear(&plain);
  if (Failed(hr)) {
    VariantClear(&converted);
    return hr;
  }
  // dest is cleared only after conversion, so an in-place change of a plain value reads src before
  // freeing it. An in-place BYREF dest owns nothing and is not cleared.
  if (dest != src || !(src->vt & VT_BYREF)) VariantClear(dest);
  *dest = converted;
  return S_OK;
}

VARIANT MakeVariantI4(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT MakeVariantI2(SHORT value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

VARIANT MakeVariantR8(double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}

VARIANT MakeVariantBool(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT MakeVariantBstrOwned(BSTR owned) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = owned;
  return v;
}

VARIANT MakeVariantBstr(std::u16string_view text) {
  BSTR b = BstrFromUtf16(text);
  // An allocation failure yields VT_EMPTY instead of a VT_BSTR with a null string.
  if (!b) {
    VARIANT v;
    VariantInit(&v);
    return v;
  }
  return MakeVariantBstrOwned(b);
}

VARIANT MakeVariantUtf8(std::string_view utf8) { return MakeVariantBstr(Utf8ToUtf16(utf8)); }

void ClearExcepInfo(EXCEPINFO* info) {
  if (!info) return;
  // The three strings are freed, and then every field, including codes and callbacks, is reset to
  // its value-initialised zero.
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
  *info = EXCEPINFO{};
}

}  // namespace ts::com
