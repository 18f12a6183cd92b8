// Basic types of the COM layer: integer aliases, HRESULT and its codes, GUID, BSTR.
// Everything here is a plain value or a free function; all of it is safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ts::com {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using UINT = uint32_t;
using INT = int32_t;
using LCID = uint32_t;
using DISPID = int32_t;
using MEMBERID = int32_t;
using VARIANT_BOOL = int16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// ---------------------------------------------------------------------------------------
// HRESULT: bit 31 set means failure. The values are those every COM client expects.
using HRESULT = int32_t;

constexpr HRESULT MakeHresult(uint32_t bits) { return static_cast<HRESULT>(bits); }
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
constexpr HRESULT E_POINTER = MakeHresult(0x80004003);
constexpr HRESULT E_ABORT = MakeHresult(0x80004004);
constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = MakeHresult(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154);
constexpr HRESULT REGDB_E_WRITEREGDB = MakeHresult(0x80040151);
constexpr HRESULT REGDB_E_READREGDB = MakeHresult(0x80040150);
constexpr HRESULT CO_E_CLASSSTRING = MakeHresult(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeHresult(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = MakeHresult(0x800401F9);
constexpr HRESULT SELFREG_E_TYPELIB = MakeHresult(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = MakeHresult(0x80040201);
constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHresult(0x80040200);
constexpr HRESULT CONNECT_E_ADVISELIMIT = MakeHresult(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHresult(0x80040202);
constexpr HRESULT CONNECT_E_OVERRIDDEN = MakeHresult(0x80040203);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHresult(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHresult(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHresult(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHresult(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHresult(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = MakeHresult(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = MakeHresult(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = MakeHresult(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = MakeHresult(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = MakeHresult(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = MakeHresult(0x8002000C);
constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHresult(0x8002000D);
constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHresult(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = MakeHresult(0x8002000F);
constexpr HRESULT DISP_E_NOTACOLLECTION = MakeHresult(0x80020011);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MakeHresult(0x8002802B);

// The symbolic name of a known code ("E_INVALIDARG"), or "0x80070057" style hex for others.
std::string HresultName(HRESULT hr);

// ---------------------------------------------------------------------------------------
// GUID: 128-bit identifier with COM's field layout.
struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
  friend constexpr bool operator<(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
    return false;
  }
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr GUID GUID_NULL{};
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }

// Parses the registry form "{8-4-4-4-12}" (hex digits of either case, braces required).
// Returns nothing for anything else; never reads past the view.
std::optional<GUID> ParseGuid(std::string_view text);

// Compile-time form of ParseGuid for identifiers written in code: a malformed literal does
// not compile.
consteval GUID MakeGuid(const char* text);

// The registry form with upper-case hex digits: "{788346E8-07D7-42B8-8D68-BBD8D7C6BFE5}".
std::string FormatGuid(REFGUID guid);

// ---------------------------------------------------------------------------------------
// BSTR: a UTF-16 string whose 32-bit byte length is stored just before the first character
// and which is followed by a 0 terminator. A null BSTR means the empty string everywhere.
// Ownership: whoever receives a BSTR as an out value or return owns it and frees it with
// SysFreeString; an [in] BSTR stays owned by the caller and must not be freed by the callee.
using BSTR = OLECHAR*;

// A new BSTR holding a copy of the 0-terminated `text`; null for a null `text`.
// Returns null when memory runs out.
BSTR SysAllocString(const OLECHAR* text);
// A new BSTR of `length` characters copied from `text` (or zero-filled when `text` is null).
// The copy may contain 0 characters. Returns null when memory runs out or length is huge.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Frees a BSTR from the functions above; null is ignored.
void SysFreeString(BSTR text);
// Replaces *target with a copy of `text` (freeing the old one). Returns false (and leaves
// *target alone) when memory runs out.
bool SysReAllocString(BSTR* target, const OLECHAR* text);
// The length in characters (0 for null).
UINT SysStringLen(BSTR text);
// The length in bytes (0 for null).
UINT SysStringByteLen(BSTR text);

// Conversions at the edges. The returned BSTR belongs to the caller (null on no memory).
BSTR BstrFromUtf16(std::u16string_view text);
BSTR BstrFromUtf8(std::string_view utf8);
BSTR BstrFromAnsi(std::string_view ansi);  // code page 936
std::u16string_view BstrView(BSTR text);   // the characters, without copying
std::string BstrToUtf8(BSTR text);
std::string BstrToAnsi(BSTR text);  // code page 936, '?' for characters it lacks

// Owner of one BSTR: frees it when destroyed. Not copyable; movable.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(BSTR owned) : p_(owned) {}
  explicit Bstr(std::u16string_view text) : p_(BstrFromUtf16(text)) {}
  static Bstr FromUtf8(std::string_view utf8) { return Bstr(BstrFromUtf8(utf8)); }
  static Bstr FromAnsi(std::string_view ansi) { return Bstr(BstrFromAnsi(ansi)); }
  Bstr(Bstr&& other) noexcept : p_(other.Detach()) {}
  Bstr& operator=(Bstr&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(p_); }

  BSTR Get() const { return p_; }
  // For out parameters: frees the current string and hands out the slot to fill.
  BSTR* Out() {
    Reset();
    return &p_;
  }
  BSTR Detach() {
    BSTR p = p_;
    p_ = nullptr;
    return p;
  }
  void Reset(BSTR owned = nullptr) {
    SysFreeString(p_);
    p_ = owned;
  }
  std::u16string_view View() const { return BstrView(p_); }
  std::string Utf8() const { return BstrToUtf8(p_); }
  UINT Length() const { return SysStringLen(p_); }

 private:
  BSTR p_ = nullptr;
};

// ---------------------------------------------------------------------------------------
namespace detail {
consteval int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw "bad hex digit in GUID literal";
}
consteval uint64_t HexField(const char* text, int from, int count) {
  uint64_t v = 0;
  for (int i = 0; i < count; ++i) v = v * 16 + static_cast<uint64_t>(HexValue(text[from + i]));
  return v;
}
}  // namespace detail

consteval GUID MakeGuid(const char* t) {
  // Layout: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (t[0] != '{' || t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-' || t[37] != '}' ||
      t[38] != 0)
    throw "malformed GUID literal";
  GUID g{};
  g.Data1 = static_cast<uint32_t>(detail::HexField(t, 1, 8));
  g.Data2 = static_cast<uint16_t>(detail::HexField(t, 10, 4));
  g.Data3 = static_cast<uint16_t>(detail::HexField(t, 15, 4));
  g.Data4[0] = static_cast<uint8_t>(detail::HexField(t, 20, 2));
  g.Data4[1] = static_cast<uint8_t>(detail::HexField(t, 22, 2));
  for (int i = 0; i < 6; ++i)
    g.Data4[2 + i] = static_cast<uint8_t>(detail::HexField(t, 25 + 2 * i, 2));
  return g;
}

}  // namespace ts::com
