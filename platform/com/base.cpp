// GUID text, HRESULT names and BSTR allocation.
#include "platform/com/base.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/codepage.h"

namespace ts::com {

namespace {

// One known code and the text HresultName returns for it.
struct NamedCode {
  HRESULT code;
  const char* name;
};
// CONNECT_E_* share their values with SELFREG_E_*; the registration names are listed first.
constexpr NamedCode kNamedCodes[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_ABORT, "E_ABORT"},
    {E_FAIL, "E_FAIL"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    {REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB"},
    {REGDB_E_READREGDB, "REGDB_E_READREGDB"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
    {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
    {CO_E_ERRORINDLL, "CO_E_ERRORINDLL"},
    {SELFREG_E_TYPELIB, "SELFREG_E_TYPELIB"},
    {SELFREG_E_CLASS, "SELFREG_E_CLASS"},
    {CONNECT_E_CANNOTCONNECT, "CONNECT_E_CANNOTCONNECT"},
    {CONNECT_E_OVERRIDDEN, "CONNECT_E_OVERRIDDEN"},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
    {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
    {DISP_E_UNKNOWNLCID, "DISP_E_UNKNOWNLCID"},
    {DISP_E_ARRAYISLOCKED, "DISP_E_ARRAYISLOCKED"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
    {DISP_E_NOTACOLLECTION, "DISP_E_NOTACOLLECTION"},
    {TYPE_E_ELEMENTNOTFOUND, "TYPE_E_ELEMENTNOTFOUND"},
};

// The value of one hex digit of either case, or -1 for any other character, which makes ReadHex
// fail.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `count` hex digits at `from`; false when any is not a hex digit.
bool ReadHex(std::string_view text, size_t from, size_t count, uint64_t* value) {
  // The text is not bounds-checked here; ParseGuid's length check of 38 keeps every index below
  // 38. Eight digits at most fit easily in 64 bits.
  uint64_t v = 0;
  for (size_t i = 0; i < count; ++i) {
    int d = HexDigit(text[from + i]);
    if (d < 0) return false;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

// The BSTR header holds the byte length as four bytes placed just before the first character.
constexpr size_t kPrefix = sizeof(uint32_t);
// The largest character count whose header, characters and terminator still fit in 0x7FFFFFFF
// bytes: (0x7FFFFFFF - 4 - 2) / 2 = 1073741820, a block of 2147483646 bytes.
constexpr UINT kMaxBstrLength = (0x7FFFFFFFu - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR);

}  // namespace

// Linear scan where the first match wins, so a value shared by two names gets the one listed
// earlier.
std::string HresultName(HRESULT hr) {
  for (const NamedCode& c : kNamedCodes)
    if (c.code == hr) return c.name;
  // "0x" plus eight digits plus the terminator takes 11 bytes, so 16 is enough.
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

std::optional<GUID> ParseGuid(std::string_view t) {
  // Checking the length first makes every later index, up to 36, valid.
  if (t.size() != 38 || t[0] != '{' || t[37] != '}' || t[9] != '-' || t[14] != '-' ||
      t[19] != '-' || t[24] != '-')
    return std::nullopt;
  GUID g;
  uint64_t v = 0;
  if (!ReadHex(t, 1, 8, &v)) return std::nullopt;
  g.Data1 = static_cast<uint32_t>(v);
  if (!ReadHex(t, 10, 4, &v)) return std::nullopt;
  g.Data2 = static_cast<uint16_t>(v);
  if (!ReadHex(t, 15, 4, &v)) return std::nullopt;
  g.Data3 = static_cast<uint16_t>(v);
  for (size_t i = 0; i < 8; ++i) {
    // Data4 bytes 0 and 1 come from 20 and 22, before the fourth dash; bytes 2 to 7 come from 25,
    // 27 and so on up to 35.
    size_t at = i < 2 ? 20 + 2 * i : 25 + 2 * (i - 2);
    if (!ReadHex(t, at, 2, &v)) return std::nullopt;
    g.Data4[i] = static_cast<uint8_t>(v);
  }
  return g;
}

std::string FormatGuid(REFGUID g) {
  // The formatted text is 38 characters plus the terminator.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

// The returned pointer is past the header, so callers see plain characters. For length 3: 6 bytes,
// a 12-byte block, and the header holds 6.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > kMaxBstrLength) return nullptr;
  size_t bytes = size_t{length} * sizeof(OLECHAR);
  auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  // The header stores bytes, not characters; SysStringLen divides by sizeof(OLECHAR).
  uint32_t prefix = static_cast<uint32_t>(bytes);
  std::memcpy(block, &prefix, kPrefix);
  auto* chars = reinterpret_cast<OLECHAR*>(block + kPrefix);
  if (text)
    std::memcpy(chars, text, bytes);
  else
    std::memset(chars, 0, bytes);
  // The terminator is written even when the copied text already contains 0 characters, so C-string
  // readers stop at the end.
  chars[length] = 0;
  return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<OLECHAR>::length(text)));
}

void SysFreeString(BSTR text) {
  // Steps back over the header to the address malloc returned.
  if (text) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

bool SysReAllocString(BSTR* target, const OLECHAR* text) {
  // The copy is made before the old string is freed, so a failure leaves *target intact and `text`
  // may point into *target. A null `text` frees *target and sets it to null.
  BSTR copy = SysAllocString(text);
  if (text && !copy) return false;
  SysFreeString(*target);
  *target = copy;
  return true;
}

UINT SysStringByteLen(BSTR text) {
  if (!text) return 0;
  uint32_t prefix;
  // memcpy reads the header without needing it to be aligned for uint32_t.
  std::memcpy(&prefix, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
  return prefix;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

BSTR BstrFromUtf16(std::u16string_view text) {
  // The size is checked before the cast to UINT, so a longer view cannot be cut down to a small
  // length.
  if (text.size() > kMaxBstrLength) return nullptr;
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

BSTR BstrFromUtf8(std::string_view utf8) { return BstrFromUtf16(Utf8ToUtf16(utf8)); }
BSTR BstrFromAnsi(std::string_view ansi) { return BstrFromUtf16(AnsiToUtf16(ansi)); }

std::u16string_view BstrView(BSTR text) {
  if (!text) return {};
  // The length comes from the header, so 0 characters inside the string are kept in the view.
  return std::u16string_view(text, SysStringLen(text));
}

std::string BstrToUtf8(BSTR text) { return Utf16ToUtf8(BstrView(text)); }
std::string BstrToAnsi(BSTR text) { return Utf16ToAnsi(BstrView(text)); }

}  // namespace ts::com
