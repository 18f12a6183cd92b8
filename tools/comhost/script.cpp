// comhost's script runner: an event sink that records event names, conversions between JSON
// and VARIANT (records included), and one Invoke per script line.
#include "tools/comhost/script.h"

#include <cstdint>

namespace comhost {

using namespace ts::com;

namespace {

// Space, tab, carriage return and newline separate the tokens of a script line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The sink connected to the object's default source interface. It lives on the stack of
// RunScript; its reference count only guards against misuse.
class EventRecorder final : public IDispatch {
 public:
  // events is held by reference, so the interface description must outlive the recorder.
  explicit EventRecorder(const InterfaceDesc& events) : events_(events) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    // Besides IUnknown and IDispatch it answers the source interface's own IID, so it can be
    // advised on that interface.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events_.iid) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  // Reaching zero deletes nothing, because the recorder's lifetime belongs to its owner.
  ULONG Release() override { return --refs_; }
  // The sink exposes no type information and resolves no names, so only Invoke with DISPIDs from
  // the source interface reaches it.
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  // Every call succeeds and is recorded under the name of the matching method of the source
  // interface, or under the bare DISPID in decimal when none matches (7 becomes "7"). Arguments
  // are ignored.
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (result) VariantInit(result);
    const MemberDesc* m = FindMember(events_, id, MemberKind::Method);
    fired_.push_back(m ? std::string(m->name) : std::to_string(id));
    return S_OK;
  }
  // Hands back the events recorded since the last Take and leaves the list empty.
  std::vector<std::string> Take() { return std::exchange(fired_, {}); }

 private:
  const InterfaceDesc& events_;
  ULONG refs_ = 0;
  std::vector<std::string> fired_;
};

// The object's class description, when it offers one.
const CoClassDesc* ClassOf(IDispatch* object) {
  IProvideTypeDescription* provide = nullptr;
  if (Failed(
          object->QueryInterface(IID_IProvideTypeDescription, reinterpret_cast<void**>(&provide))))
    return nullptr;
  // desc starts null, so it stays null unless GetClassDescription fills it.
  const CoClassDesc* desc = nullptr;
  provide->GetClassDescription(&desc);
  provide->Release();
  return desc;
}

// Converts a JSON value to a VARIANT; `type` (may be null) is the declared parameter type,
// needed for records. False with `error` set for what cannot be converted.
bool ToVariant(const json::Value& v, const TypeRef* type, VARIANT* out, std::string* error);

// Starts from an empty record of desc's type and writes one field for each JSON key, so fields not
// named in the JSON keep their initial values. Any failure clears the partly built record.
bool ToRecord(const json::Value& v, const RecordDesc& desc, VARIANT* out, std::string* error) {
  VARIANT rec = MakeVariantRecord(desc, nullptr);
  // MakeVariantRecord signals failure by returning a variant that is not VT_RECORD.
  if (rec.vt != VT_RECORD) return *error = "out of memory", false;
  for (const auto& [key, value] : v.AsObject()) {
    const FieldDesc* field = FindField(desc, key);
    if (!field) {
      VariantClear(&rec);
      return *error = "the record " + std::string(desc.name) + " has no field " + key, false;
    }
    // Field values are converted without a declared type, so a JSON object nested in a field is
    // rejected.
    Variant fieldValue;
    if (!ToVariant(value, nullptr, fieldValue.Get(), error) ||
        Failed(RecordPutField(rec.record.pvRecord, *field, fieldValue.Get()))) {
      VariantClear(&rec);
      // ToVariant sets error itself, so error is empty here only when RecordPutField failed.
      if (error->empty()) *error = "the field " + key + " of " + desc.name + " has the wrong type";
      return false;
    }
  }
  *out = rec;
  return true;
}

bool ToVariant(const json::Value& v, const TypeRef* type, VARIANT* out, std::string* error) {
  // out starts as VT_EMPTY, which is also the result for JSON null.
  VariantInit(out);
  switch (v.kind()) {
    case json::Value::Kind::Null:
      return true;
    case json::Value::Kind::Bool:
      *out = MakeVariantBool(v.AsBool());
      return true;
    case json::Value::Kind::Number:
      // Integers within the signed 32-bit range become VT_I4 and anything else becomes VT_R8. For
      // example, 42 gives I4 42, while 3000000000 and 2.5 give doubles.
      if (v.IsInteger() && v.AsInteger() >= INT32_MIN && v.AsInteger() <= INT32_MAX)
        *out = MakeVariantI4(static_cast<LONG>(v.AsInteger()));
      else
        *out = MakeVariantR8(v.AsNumber());
      return true;
    case json::Value::Kind::String:
      *out = MakeVariantUtf8(v.AsString());
      return true;
    case json::Value::Kind::Object:
      // An object needs a declared record type from the member's parameter, so without a
      // description of the member it is refused.
      if (!type || !type->recordType)
        return *error = "a JSON object is only accepted where the member takes a record", false;
      return ToRecord(v, *type->recordType, out, error);
    case json::Value::Kind::Array:
      return *error = "JSON arrays are not accepted as arguments", false;
  }
  return false;
}

// Variant types not listed below, VT_EMPTY included, become JSON null.
json::Value FromVariant(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2:
      return json::Value::Integer(v.iVal);
    case VT_I4:
      return json::Value::Integer(v.lVal);
    case VT_R8:
      return json::Value::Number(v.dblVal);
    case VT_BOOL:
      return json::Value::Bool(v.boolVal != 0);
    case VT_BSTR:
      return json::Value::String(BstrToUtf8(v.bstrVal));
    case VT_RECORD: {
      json::Value o = json::Value::MakeObject();
      // A record with no type or no data becomes null rather than an empty object.
      if (!v.record.recordType || !v.record.pvRecord) return json::Value();
      // Fields are read in the record type's declared order, and each is converted by FromVariant
      // again.
      for (const FieldDesc& f : v.record.recordType->fields) {
        Variant field;
        RecordGetField(v.record.pvRecord, f, field.Get());
        o.Add(f.name, FromVariant(*field.Get()));
      }
      return o;
    }
    default:
      return json::Value();
  }
}

// The description of the member a line calls, for parameter types; null when unknown.
const MemberDesc* Describe(const CoClassDesc* cls, DISPID id, bool put, bool hasArgs) {
  // Without a class description or a default interface, no parameter types are known and arguments
  // are converted without them.
  if (!cls || !cls->defaultInterface) return nullptr;
  const InterfaceDesc& iface = *cls->defaultInterface;
  if (put) return FindMember(iface, id, MemberKind::PropertyPut);
  const MemberDesc* m = FindMember(iface, id, MemberKind::Method);
  // A property get is looked up only for a line with no arguments, matching the flags Call uses
  // for such a line.
  if (!m && !hasArgs) m = FindMember(iface, id, MemberKind::PropertyGet);
  return m;
}

// Holds one script line's final HRESULT, its converted return value (null unless the call
// succeeded) and an optional error text.
struct Outcome {
  HRESULT hr = S_OK;
  json::Value result;
  std::optional<std::string> error;
};

Outcome Call(IDispatch* object, const CoClassDesc* cls, const ScriptLine& line) {
  Outcome o;
  Bstr name = Bstr::FromUtf8(line.member);
  LPOLESTR names[] = {name.Get()};
  DISPID id = DISPID_UNKNOWN;
  o.hr = object->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
  // A name the object does not know ends the line here, with GetIDsOfNames's HRESULT and no error
  // text.
  if (Failed(o.hr)) return o;

  const MemberDesc* m = Describe(cls, id, line.put, !line.args.empty());
  std::vector<VARIANT> args(line.args.size());
  for (size_t i = 0; i < line.args.size(); ++i) {
    // Arguments beyond the declared parameters get no type, so only scalars are accepted there.
    const TypeRef* type = m && i < m->params.size() ? &m->params[i].type : nullptr;
    std::string error;
    if (!ToVariant(line.args[i], type, &args[i], &error)) {
      for (size_t k = 0; k < i; ++k) VariantClear(&args[k]);
      o.hr = E_INVALIDARG;
      o.error = "argument " + std::to_string(i + 1) + ": " + error;
      return o;
    }
  }
  // IDispatch::Invoke takes arguments from last to first, so the script's order is reversed.
  // reversed holds copies of the same VARIANTs, and they are cleared once, through args, after the
  // call.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  WORD flags = DISPATCH_METHOD;
  if (line.put) {
    flags = DISPATCH_PROPERTYPUT;
    // A property put must name its value with DISPID_PROPERTYPUT as the single named argument.
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  } else if (line.args.empty()) {
    // With no arguments, either a method or a property get may answer the call.
    flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  }
  Variant result;
  EXCEPINFO exception{};
  UINT argError = 0;
  o.hr = object->Invoke(id, GUID_NULL, 0, flags, &params, result.Get(), &exception, &argError);
  for (VARIANT& a : args) VariantClear(&a);
  // When the object raised an exception, a failing scode replaces the generic HRESULT and the
  // exception's description becomes the error text.
  if (o.hr == DISP_E_EXCEPTION) {
    if (Failed(exception.scode)) o.hr = exception.scode;
    if (exception.bstrDescription) o.error = BstrToUtf8(exception.bstrDescription);
  }
  // Frees any strings EXCEPINFO holds, whatever the call returned.
  ClearExcepInfo(&exception);
  // A pending error description is used only for a failed call that has no error text yet.
  if (std::optional<std::string> pending = TakeErrorDescription();
      pending && !o.error && Failed(o.hr))
    o.error = *pending;
  if (Succeeded(o.hr)) o.result = FromVariant(*result.Get());
  return o;
}

// Connects `sink` to the object's default source interface; returns the cookie (0: none).
DWORD Connect(IDispatch* object, const CoClassDesc* cls, IUnknown* sink, IConnectionPoint** point) {
  *point = nullptr;
  // Returns 0 with no point when the class declares no default source or the object is not a
  // connection-point container.
  if (!cls || !cls->defaultSource) return 0;
  IConnectionPointContainer* container = nullptr;
  if (Failed(object->QueryInterface(IID_IConnectionPointContainer,
                                    reinterpret_cast<void**>(&container))))
    return 0;
  DWORD cookie = 0;
  // If Advise fails, the point that was found is released, leaving point null and the cookie 0.
  if (Succeeded(container->FindConnectionPoint(cls->defaultSource->iid, point)) &&
      Failed((*point)->Advise(sink, &cookie))) {
    (*point)->Release();
    *point = nullptr;
  }
  container->Release();
  return cookie;
}

}  // namespace

// The member name ends at the first blank or '=', and an '=' after it, with blanks allowed before
// it, makes the line a put. Each argument is a JSON prefix that must end at a blank or at the end
// of the line. For example, `Name = "x"` gives a put of one string, `Add 1 2` gives two integers,
// and `Add 1"a"` fails.
bool ParseScriptLine(std::string_view line, ScriptLine* out, std::string* error) {
  *out = ScriptLine{};
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  size_t start = i;
  while (i < line.size() && !IsBlank(line[i]) && line[i] != '=') ++i;
  out->member = std::string(line.substr(start, i - start));
  if (out->member.empty()) return *error = "a line must start with a member name", false;
  size_t j = i;
  while (j < line.size() && IsBlank(line[j])) ++j;
  if (j < line.size() && line[j] == '=') {
    out->put = true;
    i = j + 1;
  }
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    size_t used = 0;
    std::string why;
    std::optional<json::Value> v = json::ParsePrefix(line.substr(i), &used, &why);
    if (!v)
      return *error = "argument " + std::to_string(out->args.size() + 1) +
                      " is not a JSON value (" + why + ")",
             false;
    if (i + used < line.size() && !IsBlank(line[i + used]))
      return *error = "arguments must be separated by blanks", false;
    out->args.push_back(std::move(*v));
    i += used;
  }
  // A put line with no value, or with two values, fails here.
  if (out->put && out->args.size() != 1)
    return *error = "a property put takes exactly one value", false;
  return true;
}

// Returns the number of lines whose HRESULT failed, parse errors included.
int RunScript(IDispatch* object, std::istream& script, std::ostream& out) {
  const CoClassDesc* cls = ClassOf(object);
  std::optional<EventRecorder> sink;
  IConnectionPoint* point = nullptr;
  DWORD cookie = 0;
  // A sink exists only when the class names a default source, and it is created even if Connect
  // then attaches nothing.
  if (cls && cls->defaultSource) {
    sink.emplace(*cls->defaultSource);
    cookie = Connect(object, cls, &*sink, &point);
    sink->Take();  // events fired while connecting belong to no line
  }
  int failures = 0;
  std::string text;
  while (std::getline(script, text)) {
    size_t first = text.find_first_not_of(" \t\r");
    // Only space, tab and CR count as leading blanks here. A line made only of them, or whose
    // first non-blank character is #, produces no report.
    if (first == std::string::npos || text[first] == '#') continue;
    ScriptLine line;
    std::string error;
    Outcome o;
    if (!ParseScriptLine(text, &line, &error)) {
      // The report still names a member: the text from the first non-blank up to the next blank or
      // '=', or to the end of the line when there is none.
      line.member = text.substr(first, text.find_first_of(" \t=", first) - first);
      o.hr = E_INVALIDARG;
      o.error = error;
    } else {
      o = Call(object, cls, line);
    }
    if (Failed(o.hr)) ++failures;
    json::Value report = json::Value::MakeObject();
    report.Add("member", json::Value::String(line.member));
    report.Add("hr", json::Value::Integer(o.hr));
    report.Add("result", std::move(o.result));
    report.Add("error", o.error ? json::Value::String(*o.error) : json::Value());
    json::Value events = json::Value::MakeArray();
    // Draining the sink after each line ties every recorded event to the line during which it
    // fired.
    if (sink)
      for (std::string& e : sink->Take())
        events.AsArray().push_back(json::Value::String(std::move(e)));
    report.Add("events", std::move(events));
    // std::endl flushes the stream, so each report is visible as soon as its line has run.
    out << json::Write(report) << std::endl;
  }
  // Unadvised before returning, because the sink in this stack frame is destroyed when the
  // function ends.
  if (point) {
    point->Unadvise(cookie);
    point->Release();
  }
  return failures;
}

}  // namespace comhost
