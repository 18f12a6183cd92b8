// VARIANT, the tagged value of automation, with the subset of types the controls use, and the
// argument blocks of IDispatch::Invoke. Free functions; safe from any thread on distinct values.
#pragma once

#include "platform/com/base.h"

namespace ts::com {

struct IUnknown;
struct IDispatch;
struct RecordDesc;

using VARTYPE = uint16_t;
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_RECORD = 36,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

// A record value: `pvRecord` points to a block laid out as `recordType` describes (see
// typelib.h). `recordType` is static data of the library that defined the record: it stays
// valid while that library is loaded, so a host clears its record VARIANTs before it lets
// the library go (CoFreeUnusedLibraries).
struct RecordRef {
  void* pvRecord;
  const RecordDesc* recordType;
};

// The tagged value. Ownership: a VARIANT owns what it holds (a BSTR, a reference on an
// interface, a record block) unless VT_BYREF is set, in which case it points into storage
// owned by someone else. VariantClear releases what is owned.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;               // VT_I4
    SHORT iVal;              // VT_I2
    double dblVal;           // VT_R8
    VARIANT_BOOL boolVal;    // VT_BOOL: VARIANT_TRUE (-1) or VARIANT_FALSE (0)
    HRESULT scode;           // VT_ERROR
    BSTR bstrVal;            // VT_BSTR
    IUnknown* punkVal;       // VT_UNKNOWN
    IDispatch* pdispVal;     // VT_DISPATCH
    RecordRef record;        // VT_RECORD (also with VT_BYREF: the block is not owned then)
    SHORT* piVal;            // VT_BYREF | VT_I2
    LONG* plVal;             // VT_BYREF | VT_I4
    double* pdblVal;         // VT_BYREF | VT_R8
    VARIANT_BOOL* pboolVal;  // VT_BYREF | VT_BOOL
    BSTR* pbstrVal;          // VT_BYREF | VT_BSTR
    IUnknown** ppunkVal;     // VT_BYREF | VT_UNKNOWN
    IDispatch** ppdispVal;   // VT_BYREF | VT_DISPATCH
    VARIANT* pvarVal;        // VT_BYREF | VT_VARIANT
    void* byref;             // any VT_BYREF
  };
};
using VARIANTARG = VARIANT;

// Sets VT_EMPTY without looking at the old contents (for fresh storage).
void VariantInit(VARIANT* v);
// Releases what `v` owns and sets VT_EMPTY. Returns S_OK, E_POINTER for null, or
// DISP_E_BADVARTYPE for a type outside the subset (then `v` is left untouched).
HRESULT VariantClear(VARIANT* v);
// Clears `dest`, then makes it a deep copy of `src` (new BSTR, AddRef on interfaces, copied
// record block). A VT_BYREF source is copied as the same reference. On failure `dest` is
// VT_EMPTY and the code is E_OUTOFMEMORY or DISP_E_BADVARTYPE.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Like VariantCopy but follows one VT_BYREF level, so `dest` owns a copy of the value.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);

// Converts `src` (which may be VT_BYREF) to type `vt` into `dest` (which may be `src`
// itself). Conversions of the subset:
//   EMPTY -> I2/I4/R8 0, BOOL false, BSTR "";
//   I2/I4/R8/BOOL among each other (R8 to an integer rounds to nearest, ties to even;
//     out of range gives DISP_E_OVERFLOW; BOOL true is -1, any nonzero number is true);
//   numbers and BOOL -> BSTR ("12", "2.5", "True"/"False"), "." as decimal separator;
//   BSTR -> numbers (decimal text, blanks around allowed) and BOOL ("True"/"False" in any
//     case, or a number); text that does not read gives DISP_E_TYPEMISMATCH;
//   UNKNOWN/DISPATCH -> UNKNOWN/DISPATCH through QueryInterface (E_NOINTERFACE on refusal);
//   RECORD -> RECORD of the same record type (a copy).
// Anything else gives DISP_E_TYPEMISMATCH; on any failure `dest` is left untouched unless it
// is `src`, which then also stays untouched. `flags` is accepted for familiarity and ignored.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

// Small constructors; the result owns its contents (clear it with VariantClear).
VARIANT MakeVariantI4(LONG value);
VARIANT MakeVariantI2(SHORT value);
VARIANT MakeVariantR8(double value);
VARIANT MakeVariantBool(bool value);
VARIANT MakeVariantBstr(std::u16string_view text);  // VT_EMPTY when memory runs out
VARIANT MakeVariantUtf8(std::string_view utf8);
// Takes over `owned` (which may be null for the empty string).
VARIANT MakeVariantBstrOwned(BSTR owned);

// Owner of one VARIANT: clears it when destroyed. Not copyable; movable.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  explicit Variant(const VARIANT& owned) : v_(owned) {}
  Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(&v_);
      v_ = other.v_;
      VariantInit(&other.v_);
    }
    return *this;
  }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&v_); }

  VARIANT* Get() { return &v_; }
  const VARIANT* Get() const { return &v_; }
  VARIANT* operator->() { return &v_; }
  const VARIANT* operator->() const { return &v_; }
  VARIANT Detach() {
    VARIANT v = v_;
    VariantInit(&v_);
    return v;
  }

 private:
  VARIANT v_;
};

// ---------------------------------------------------------------------------------------
// Invoke's argument block. `rgvarg` holds the arguments in REVERSE order (the last argument
// first); the first `cNamedArgs` entries of `rgvarg` are named, and rgdispidNamedArgs[i]
// names the parameter (its 0-based position, or DISPID_PROPERTYPUT) of rgvarg[i].
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// Filled by Invoke when it returns DISP_E_EXCEPTION. The caller owns the three BSTRs and
// frees them (ClearExcepInfo does that).
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  void* pfnDeferredFillIn;
  HRESULT scode;
};
// Frees the BSTRs of `info` and zeroes it.
void ClearExcepInfo(EXCEPINFO* info);

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_ABOUTBOX = -552;

}  // namespace ts::com
