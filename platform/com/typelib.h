// Static type-library descriptions: the names, DISPIDs, parameter types, GUIDs, help strings,
// enumerations and records of a library's classes and interfaces, written as constant data
// by the control's author. They drive the table-driven IDispatch (dispatch.h), registration
// (server.h) and the IDL printout (`comhost idl`). Immutable data: safe from any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/base.h"
#include "platform/com/variant.h"

namespace ts::com {

struct EnumDesc;
struct RecordDesc;
struct InterfaceDesc;

// The type of a parameter, result or record field. `vt` is one of VT_EMPTY (no value, for
// results only), VT_I2, VT_I4, VT_R8, VT_BSTR, VT_BOOL, VT_VARIANT, VT_DISPATCH, VT_UNKNOWN,
// VT_RECORD. An enumeration is VT_I4 with `enumType` set; a record is VT_RECORD with
// `recordType` set; an interface pointer may name its interface in `interfaceType`.
struct TypeRef {
  VARTYPE vt = VT_EMPTY;
  const EnumDesc* enumType = nullptr;
  const RecordDesc* recordType = nullptr;
  const InterfaceDesc* interfaceType = nullptr;
};
constexpr TypeRef kVoid{VT_EMPTY};
constexpr TypeRef kShort{VT_I2};
constexpr TypeRef kLong{VT_I4};
constexpr TypeRef kDouble{VT_R8};
constexpr TypeRef kBstr{VT_BSTR};
constexpr TypeRef kBool{VT_BOOL};
constexpr TypeRef kVariantType{VT_VARIANT};
constexpr TypeRef kDispatchType{VT_DISPATCH};
constexpr TypeRef kUnknownType{VT_UNKNOWN};
constexpr TypeRef EnumType(const EnumDesc& e) { return TypeRef{VT_I4, &e, nullptr, nullptr}; }
constexpr TypeRef RecordType(const RecordDesc& r) {
  return TypeRef{VT_RECORD, nullptr, &r, nullptr};
}

struct EnumValue {
  const char* name;
  LONG value;
};
struct EnumDesc {
  const char* name;
  GUID guid;
  const char* help;
  std::span<const EnumValue> values;
};

// One field of a record: its name, type (VT_I2, VT_I4 or an enum, VT_R8, VT_BSTR, VT_BOOL)
// and its byte offset in the record's memory block (offsetof of the C++ struct).
struct FieldDesc {
  const char* name;
  TypeRef type;
  size_t offset;
};
// A record (a C++ struct passed by value or reference). `size` is sizeof the struct.
// A record block owns its BSTR fields: clearing a record frees them.
struct RecordDesc {
  const char* name;
  GUID guid;
  const char* help;
  size_t size;
  std::span<const FieldDesc> fields;
  unsigned packing = 0;  // the struct's #pragma pack value, 0 for natural; printed in IDL
};

enum class ParamFlags : unsigned { In = 1, Out = 2, Retval = 4, InOut = 3 };
struct ParamDesc {
  const char* name;
  TypeRef type;
  ParamFlags flags = ParamFlags::In;
};

enum class MemberKind { Method, PropertyGet, PropertyPut };

// One member. A property is two members with the same name and DISPID: a PropertyGet with
// no parameters and a result, and a PropertyPut with one parameter (the new value) and no
// result. A method's `result` is its [out, retval] value (kVoid for none). `params` are the
// [in] (or [in, out]) parameters in order.
struct MemberDesc {
  DISPID id;
  const char* name;
  MemberKind kind;
  std::span<const ParamDesc> params;
  TypeRef result = kVoid;
  const char* help = nullptr;
};

enum InterfaceFlags : unsigned {
  kDual = 1,          // vtable members after IDispatch's, and dispatchable
  kDispatchOnly = 2,  // dispinterface: reachable through Invoke only
  kHidden = 4,
  kOleAutomation = 8,
  kNonExtensible = 16,
};
struct InterfaceDesc {
  const char* name;
  IID iid;
  const char* help;
  unsigned flags;
  std::span<const MemberDesc> members;  // in slot order
};

enum CoClassFlags : unsigned {
  kCreatable = 1,
  kControl = 2,
  kNotInTypeLibrary = 4,  // registered, but not printed in the type library (property pages)
};
// A class: the identity that registration writes and CoCreateInstance finds.
struct CoClassDesc {
  const char* name;
  CLSID clsid;
  const char* help;  // also the registered type name
  const char* progId;
  const InterfaceDesc* defaultInterface = nullptr;
  const InterfaceDesc* defaultSource = nullptr;  // the event interface, if any
  unsigned flags = kCreatable;
  const char* threadingModel = "Apartment";
  DWORD miscStatus = 0;
  const struct TypeLibraryDesc* library = nullptr;  // set for classes of a type library
};

struct TypeLibraryDesc {
  const char* name;
  GUID libid;
  WORD majorVersion;
  WORD minorVersion;
  LCID lcid;
  const char* help;
  std::span<const EnumDesc* const> enums;
  std::span<const RecordDesc* const> records;
  std::span<const InterfaceDesc* const> interfaces;
  std::span<const CoClassDesc* const> coclasses;
};

// Look-ups. Names compare case-insensitively (ASCII), as automation does. Null when absent.
const MemberDesc* FindMember(const InterfaceDesc& iface, DISPID id, MemberKind kind);
const MemberDesc* FindMemberByName(const InterfaceDesc& iface, std::string_view name);
const FieldDesc* FindField(const RecordDesc& record, std::string_view name);
bool NamesEqual(std::string_view a, std::string_view b);

// The IDL text of `lib`: library block with uuid, version, lcid and helpstring; typedef'd
// enums and records (with #pragma pack when the record says so); interfaces (dual ones
// deriving from IDispatch, dispinterfaces with properties and methods); coclasses. Records
// and enums come first so that interfaces can name them.
std::string FormatIdl(const TypeLibraryDesc& lib);

// The IDL spelling of a type ("BSTR", "long", "TxArea", "VARIANT_BOOL", ...).
std::string IdlTypeName(const TypeRef& type);

}  // namespace ts::com

namespace ts::com {

// Record blocks. A block is `desc.size` bytes laid out as the C++ struct; fields are read and
// written with memcpy, so packed structs are fine.
//
// A new zero-filled block (empty strings, zeros, false), owned by the caller; null when
// memory runs out. Free it with RecordDestroy.
void* RecordCreate(const RecordDesc& desc);
// Frees the BSTR fields of `block` and zero-fills it. Null is ignored.
void RecordClear(const RecordDesc& desc, void* block);
// RecordClear, then frees the block itself. Null is ignored.
void RecordDestroy(const RecordDesc& desc, void* block);
// Clears `dest`, then copies `src` into it with new BSTRs. E_OUTOFMEMORY leaves `dest`
// cleared.
HRESULT RecordCopy(const RecordDesc& desc, const void* src, void* dest);
// A copy of field `field` of `block` as a VARIANT of the field's type (caller owns).
HRESULT RecordGetField(const void* block, const FieldDesc& field, VARIANT* value);
// Converts `value` to the field's type (VariantChangeType) and stores it, freeing the old
// BSTR. DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW leave the field unchanged.
HRESULT RecordPutField(void* block, const FieldDesc& field, const VARIANT* value);
// A VT_RECORD VARIANT holding a copy of `src` (or a zero record when `src` is null).
// VT_EMPTY when memory runs out.
VARIANT MakeVariantRecord(const RecordDesc& desc, const void* src);

}  // namespace ts::com
