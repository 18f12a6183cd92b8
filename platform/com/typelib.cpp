// Look-ups in type descriptions, record blocks, and the IDL printout.
#include "platform/com/typelib.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace ts::com {

namespace {

// ASCII-only lower-casing: bytes outside 'A'..'Z', including any non-ASCII byte, come back
// unchanged, so name comparisons fold only plain Latin letters.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Builds an IDL string literal. A null text prints as "", and each double quote or backslash gets
// a backslash in front, so a"b becomes "a\"b".
std::string Quote(const char* text) {
  std::string out = "\"";
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out + "\"";
}

std::string GuidBody(const GUID& g) {
  // Keeps FormatGuid's text minus its first and last character, so a braced GUID gives the bare
  // body that goes inside uuid(...).
  std::string s = FormatGuid(g);
  return s.substr(1, s.size() - 2);
}

// The attribute block "[\n    a,\n    b\n  ]" at the given indent.
std::string Attributes(const std::vector<std::string>& items, const std::string& indent) {
  std::string out = indent + "[\n";
  // The comma goes after every item but the last. For example, {"a", "b"} at indent "  " gives "
  // [", "    a,", "    b", "  ]".
  for (size_t i = 0; i < items.size(); ++i)
    out += indent + "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  return out + indent + "]\n";
}

// uuid always comes first. A helpstring is added only when the help text is non-null and
// non-empty.
std::vector<std::string> HeadAttributes(const GUID& guid, const char* help) {
  std::vector<std::string> a{"uuid(" + GuidBody(guid) + ")"};
  if (help && *help) a.push_back("helpstring(" + Quote(help) + ")");
  return a;
}

std::string ParamText(const ParamDesc& p) {
  // Any flags with the Out bit (Out or InOut) print as "[in, out] type* name". Other flags print
  // as "[in] type name". The Retval bit alone is not printed here.
  bool out = (static_cast<unsigned>(p.flags) & static_cast<unsigned>(ParamFlags::Out)) != 0;
  std::string dir = out ? "[in, out] " : "[in] ";
  return dir + IdlTypeName(p.type) + (out ? "* " : " ") + p.name;
}

// With withRetval, a non-void result becomes a trailing "[out, retval] type* Value" parameter. For
// example, Add(amount) with a long result gives "[in] long amount, [out, retval] long* Value". A
// member with neither parameters nor result prints "void".
std::string ParamList(const MemberDesc& m, bool withRetval) {
  std::string out;
  for (const ParamDesc& p : m.params) {
    if (!out.empty()) out += ", ";
    out += ParamText(p);
  }
  if (withRetval && m.result.vt != VT_EMPTY) {
    if (!out.empty()) out += ", ";
    out += "[out, retval] " + IdlTypeName(m.result) + "* Value";
  }
  return out.empty() ? "void" : out;
}

// For example, a getter with DISPID 2 and help "n" gives [propget, id(2), helpstring("n")].
// Methods get no prefix.
std::string MemberAttributes(const MemberDesc& m) {
  std::string a;
  if (m.kind == MemberKind::PropertyGet) a = "propget, ";
  if (m.kind == MemberKind::PropertyPut) a = "propput, ";
  a += "id(" + std::to_string(m.id) + ")";
  if (m.help && *m.help) a += ", helpstring(" + Quote(m.help) + ")";
  return "[" + a + "]";
}

// Values print in their array order with their explicit numbers, as in "    scRed = 0," with no
// comma after the last.
void PrintEnum(const EnumDesc& e, std::string& out) {
  out += Attributes(HeadAttributes(e.guid, e.help), "  ");
  out += "  enum " + std::string(e.name) + "\n  {\n";
  for (size_t i = 0; i < e.values.size(); ++i)
    out += "    " + std::string(e.values[i].name) + " = " + std::to_string(e.values[i].value) +
           (i + 1 < e.values.size() ? ",\n" : "\n");
  out += "  };\n\n";
}

void PrintRecord(const RecordDesc& r, std::string& out) {
  // A non-zero packing wraps the struct in a push/pop pack pair, so a 1-byte-packed record keeps
  // its odd field offsets in IDL too. Packing 0 prints nothing.
  if (r.packing) out += "  #pragma pack(push, " + std::to_string(r.packing) + ")\n";
  out += Attributes(HeadAttributes(r.guid, r.help), "  ");
  out += "  struct " + std::string(r.name) + "\n  {\n";
  for (const FieldDesc& f : r.fields) out += "    " + IdlTypeName(f.type) + " " + f.name + ";\n";
  out += "  };\n";
  if (r.packing) out += "  #pragma pack(pop)\n";
  out += "\n";
}

// A getter counts as a read-write property only when a PropertyPut with the same DISPID exists.
bool HasPut(const InterfaceDesc& iface, const MemberDesc& get) {
  return FindMember(iface, get.id, MemberKind::PropertyPut) != nullptr;
}

void PrintDispinterface(const InterfaceDesc& iface, std::string& out) {
  out += "  dispinterface " + std::string(iface.name) + "\n  {\n    properties:\n";
  // The properties section holds only parameterless getters that have a matching put. These print
  // as "[id(n)] type name;". Read-only getters fall through to the methods section.
  for (const MemberDesc& m : iface.members)
    if (m.kind == MemberKind::PropertyGet && m.params.empty() && HasPut(iface, m))
      out += "      [id(" + std::to_string(m.id) + ")] " + IdlTypeName(m.result) + " " + m.name +
             ";\n";
  out += "    methods:\n";
  for (const MemberDesc& m : iface.members) {
    // Getters already listed as properties are skipped here, as are puts that have a getter with
    // the same DISPID. Everything else, including read-only getters, prints as a method with its
    // attributes.
    bool listedAsProperty =
        (m.kind == MemberKind::PropertyGet && m.params.empty() && HasPut(iface, m)) ||
        (m.kind == MemberKind::PropertyPut && FindMember(iface, m.id, MemberKind::PropertyGet));
    if (listedAsProperty) continue;
    // A dispinterface method shows its real result type rather than HRESULT, and takes no retval
    // parameter.
    std::string result = m.result.vt == VT_EMPTY ? "void" : IdlTypeName(m.result);
    out += "      " + MemberAttributes(m) + " " + result + " " + m.name + "(" +
           ParamList(m, false) + ");\n";
  }
  out += "  };\n\n";
}

void PrintInterface(const InterfaceDesc& iface, std::string& out) {
  std::vector<std::string> a = HeadAttributes(iface.iid, iface.help);
  // The flag attributes are appended in a fixed order after uuid and helpstring: hidden, dual,
  // oleautomation, nonextensible.
  if (iface.flags & kHidden) a.push_back("hidden");
  if (iface.flags & kDual) a.push_back("dual");
  if (iface.flags & kOleAutomation) a.push_back("oleautomation");
  if (iface.flags & kNonExtensible) a.push_back("nonextensible");
  out += Attributes(a, "  ");
  // The attribute block is already written, so a dispatch-only interface shares it and then takes
  // the dispinterface layout instead of the vtable one.
  if (iface.flags & kDispatchOnly) return PrintDispinterface(iface, out);
  // Every non-dispatch interface is printed as deriving from IDispatch. Each member returns
  // HRESULT and carries its result as the retval parameter.
  out += "  interface " + std::string(iface.name) + " : IDispatch\n  {\n";
  for (const MemberDesc& m : iface.members)
    out += "    " + MemberAttributes(m) + " HRESULT " + m.name + "(" + ParamList(m, true) + ");\n";
  out += "  };\n\n";
}

void PrintCoClass(const CoClassDesc& c, std::string& out) {
  std::vector<std::string> a = HeadAttributes(c.clsid, c.help);
  if (c.flags & kControl) a.push_back("control");
  // noncreatable is printed when the kCreatable bit is absent, so the default flags print no such
  // attribute.
  if (!(c.flags & kCreatable)) a.push_back("noncreatable");
  out += Attributes(a, "  ");
  out += "  coclass " + std::string(c.name) + "\n  {\n";
  // A null interface pointer prints no line. The keyword follows the interface's own kDispatchOnly
  // flag.
  auto line = [&](const InterfaceDesc* i, const char* attrs) {
    if (!i) return;
    out += std::string("    ") + attrs +
           ((i->flags & kDispatchOnly) ? "dispinterface " : "interface ") + i->name + ";\n";
  };
  line(c.defaultInterface, "[default] ");
  line(c.defaultSource, "[default, source] ");
  out += "  };\n\n";
}

// i must be below desc.fields.size(). The only caller loops over exactly that range.
FieldDesc const* FieldAt(const RecordDesc& desc, size_t i) { return &desc.fields[i]; }

}  // namespace

// Lengths must match first. Then each byte is compared after ASCII folding, so "total" equals
// "Total" but not "Totals".
bool NamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The kind is needed because a property's get and put share one DISPID. The first match in slot
// order wins.
const MemberDesc* FindMember(const InterfaceDesc& iface, DISPID id, MemberKind kind) {
  for (const MemberDesc& m : iface.members)
    if (m.id == id && m.kind == kind) return &m;
  return nullptr;
}

// Kind is ignored, so for a property this returns whichever of its get or put comes first in the
// members span.
const MemberDesc* FindMemberByName(const InterfaceDesc& iface, std::string_view name) {
  for (const MemberDesc& m : iface.members)
    if (NamesEqual(m.name, name)) return &m;
  return nullptr;
}

const FieldDesc* FindField(const RecordDesc& record, std::string_view name) {
  for (const FieldDesc& f : record.fields)
    if (NamesEqual(f.name, name)) return &f;
  return nullptr;
}

std::string IdlTypeName(const TypeRef& t) {
  // Enum, record and interface descriptors are checked before vt. An enum, which is VT_I4 with
  // enumType set, therefore prints its own name instead of "long".
  if (t.enumType) return t.enumType->name;
  if (t.recordType) return t.recordType->name;
  if (t.interfaceType) return std::string(t.interfaceType->name) + "*";
  switch (t.vt) {
    case VT_EMPTY:
      return "void";
    case VT_I2:
      return "short";
    case VT_I4:
      return "long";
    case VT_R8:
      return "double";
    case VT_BSTR:
      return "BSTR";
    case VT_BOOL:
      return "VARIANT_BOOL";
    case VT_VARIANT:
      return "VARIANT";
    case VT_DISPATCH:
      return "IDispatch*";
    case VT_UNKNOWN:
      return "IUnknown*";
    // Any vt not listed, such as VT_RECORD without a recordType, prints "?".
    default:
      return "?";
  }
}

std::string FormatIdl(const TypeLibraryDesc& lib) {
  std::vector<std::string> head{
      "uuid(" + GuidBody(lib.libid) + ")",
      "version(" + std::to_string(lib.majorVersion) + "." + std::to_string(lib.minorVersion) + ")"};
  // An lcid of 0 is left out. For example, version 1 and minor 0 give "version(1.0)".
  if (lib.lcid) head.push_back("lcid(" + std::to_string(lib.lcid) + ")");
  if (lib.help && *lib.help) head.push_back("helpstring(" + Quote(lib.help) + ")");
  std::string out = Attributes(head, "");
  out += "library " + std::string(lib.name) + "\n{\n  importlib(\"stdole2.tlb\");\n\n";
  // Enums and records print before the interfaces that may name them, and coclasses print last.
  for (const EnumDesc* e : lib.enums) PrintEnum(*e, out);
  for (const RecordDesc* r : lib.records) PrintRecord(*r, out);
  for (const InterfaceDesc* i : lib.interfaces) PrintInterface(*i, out);
  for (const CoClassDesc* c : lib.coclasses)
    if (!(c->flags & kNotInTypeLibrary)) PrintCoClass(*c, out);
  out += "};\n";
  return out;
}

// ---------------------------------------------------------------------------------------
// Record blocks.

void* RecordCreate(const RecordDesc& desc) {
  // A zero size still allocates one byte, so a record with no fields still gets a non-null block.
  // calloc zero-fills, which leaves every BSTR field null.
  void* block = std::calloc(1, desc.size ? desc.size : 1);
  return block;
}

void RecordClear(const RecordDesc& desc, void* block) {
  if (!block) return;
  for (size_t i = 0; i < desc.fields.size(); ++i) {
    const FieldDesc* f = FieldAt(desc, i);
    // Only BSTR fields own memory, so every other field is simply zeroed by the memset below.
    if (f->type.vt != VT_BSTR) continue;
    BSTR b;
    // The pointer is read with memcpy because a packed field, such as SamplePoint's fields after a
    // 2-byte member, may be misaligned.
    std::memcpy(&b, static_cast<char*>(block) + f->offset, sizeof b);
    SysFreeString(b);
  }
  std::memset(block, 0, desc.size);
}

void RecordDestroy(const RecordDesc& desc, void* block) {
  if (!block) return;
  RecordClear(desc, block);
  std::free(block);
}

HRESULT RecordCopy(const RecordDesc& desc, const void* src, void* dest) {
  // dest's old strings are freed first, so copying over a filled block does not leak them. A null
  // src leaves dest zero-filled.
  RecordClear(desc, dest);
  if (!src) return S_OK;
  // The raw copy briefly leaves dest's BSTR fields aliasing src's strings. The loop below replaces
  // each one with its own copy.
  std::memcpy(dest, src, desc.size);
  HRESULT hr = S_OK;
  for (const FieldDesc& f : desc.fields) {
    if (f.type.vt != VT_BSTR) continue;
    char* at = static_cast<char*>(dest) + f.offset;
    BSTR b;
    std::memcpy(&b, at, sizeof b);
    BSTR copy = nullptr;
    // After the first allocation failure, every later BSTR field is set to null instead of keeping
    // src's pointer. The RecordClear below then frees only strings that dest owns.
    if (b && Succeeded(hr)) {
      copy = SysAllocStringLen(b, SysStringLen(b));
      if (!copy) hr = E_OUTOFMEMORY;
    }
    std::memcpy(at, &copy, sizeof copy);
  }
  if (Failed(hr)) RecordClear(desc, dest);
  return hr;
}

HRESULT RecordGetField(const void* block, const FieldDesc& field, VARIANT* value) {
  if (!block || !value) return E_POINTER;
  const char* at = static_cast<const char*>(block) + field.offset;
  // value starts as VT_EMPTY and gets its vt only after a success, so every failure path leaves an
  // empty VARIANT.
  VariantInit(value);
  switch (field.type.vt) {
    case VT_I2:
      std::memcpy(&value->iVal, at, sizeof(SHORT));
      break;
    case VT_I4:
      std::memcpy(&value->lVal, at, sizeof(LONG));
      break;
    case VT_R8:
      std::memcpy(&value->dblVal, at, sizeof(double));
      break;
    case VT_BOOL:
      std::memcpy(&value->boolVal, at, sizeof(VARIANT_BOOL));
      break;
    case VT_BSTR: {
      BSTR b;
      std::memcpy(&b, at, sizeof b);
      // The BSTR gets a fresh copy; the block keeps its own string.
      value->bstrVal = BstrFromUtf16(BstrView(b));
      if (!value->bstrVal) return E_OUTOFMEMORY;
      break;
    }
    default:
      return DISP_E_BADVARTYPE;
  }
  value->vt = field.type.vt;
  return S_OK;
}

HRESULT RecordPutField(void* block, const FieldDesc& field, const VARIANT* value) {
  if (!block || !value) return E_POINTER;
  VARIANT v;
  VariantInit(&v);
  // The VARIANT is converted to the field's vt first. An enum field, which is VT_I4, accepts
  // anything that converts to a long, and a failed conversion returns before the block is touched.
  HRESULT hr = VariantChangeType(&v, value, 0, field.type.vt);
  if (Failed(hr)) return hr;
  char* at = static_cast<char*>(block) + field.offset;
  switch (field.type.vt) {
    case VT_I2:
      std::memcpy(at, &v.iVal, sizeof(SHORT));
      break;
    case VT_I4:
      std::memcpy(at, &v.lVal, sizeof(LONG));
      break;
    case VT_R8:
      std::memcpy(at, &v.dblVal, sizeof(double));
      break;
    case VT_BOOL:
      std::memcpy(at, &v.boolVal, sizeof(VARIANT_BOOL));
      break;
    case VT_BSTR: {
      BSTR old;
      std::memcpy(&old, at, sizeof old);
      SysFreeString(old);
      std::memcpy(at, &v.bstrVal, sizeof(BSTR));  // the block takes over the string
      return S_OK;
    }
    default:
      // v may hold a converted value of an unsupported type, so it is released before the error is
      // returned.
      VariantClear(&v);
      return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

VARIANT MakeVariantRecord(const RecordDesc& desc, const void* src) {
  VARIANT v;
  VariantInit(&v);
  void* block = RecordCreate(desc);
  // An allocation failure in either step yields VT_EMPTY. Half-built blocks are destroyed so
  // nothing leaks.
  if (!block) return v;
  if (Failed(RecordCopy(desc, src, block))) {
    RecordDestroy(desc, block);
    return v;
  }
  v.vt = VT_RECORD;
  v.record = RecordRef{block, &desc};
  return v;
}

}  // namespace ts::com
