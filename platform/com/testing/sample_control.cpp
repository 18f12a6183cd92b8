// The sample control: an in-process server library built on the COM layer.
#include "platform/com/testing/sample_control.h"

#include <stdexcept>
#include <string>

#include "platform/com/com.h"

namespace sample {
namespace {

// ---- Type library -----------------------------------------------------------------------

constexpr EnumValue kColorValues[] = {{"scRed", scRed}, {"scGreen", scGreen}, {"scBlue", scBlue}};
// Describes the colour enum under its name, GUID and help text, with the three named values listed
// in kColorValues.
constexpr EnumDesc kColor{"SampleColor", GUID_SampleColor, "Colours", kColorValues};

// Each field entry pairs a name and type tag with the field's byte offset in SamplePoint, so
// record code can reach every field of a raw SamplePoint through kPoint.
constexpr FieldDesc kPointFields[] = {
    {"Name", kBstr, offsetof(SamplePoint, Name)},
    {"Count", kLong, offsetof(SamplePoint, Count)},
    {"Visible", kBool, offsetof(SamplePoint, Visible)},
    {"Weight", kDouble, offsetof(SamplePoint, Weight)},
};
// The record size is sizeof(SamplePoint), so the RecordCopy and RecordClear calls in the control
// work on whole SamplePoint values.
constexpr RecordDesc kPoint{"SamplePoint",       GUID_SamplePoint, "A named point",
                            sizeof(SamplePoint), kPointFields,     1};

// Parameter lists shared by the member tables below; each name and type matches one argument of
// the bound method.
constexpr ParamDesc kAmount[] = {{"Amount", kLong}};
constexpr ParamDesc kValueLong[] = {{"Value", kLong}};
constexpr ParamDesc kValueBstr[] = {{"Value", kBstr}};
constexpr ParamDesc kDescribeParams[] = {{"Prefix", kBstr}, {"Times", kShort}, {"Loud", kBool}};
constexpr ParamDesc kValuePoint[] = {{"Value", RecordType(kPoint)}};
constexpr ParamDesc kValueColor[] = {{"Value", EnumType(kColor)}};
constexpr ParamDesc kMessage[] = {{"Message", kBstr}};
constexpr ParamDesc kCode[] = {{"Code", kLong}};

// A property's get and put share one DISPID and are told apart only by MemberKind; each entry here
// needs a matching DISPID and kind in kBindings.
constexpr MemberDesc kCounterMembers[] = {
    {DISPID_Add, "Add", MemberKind::Method, kAmount, kLong, "Adds to the total"},
    {DISPID_Total, "Total", MemberKind::PropertyGet, {}, kLong},
    {DISPID_Total, "Total", MemberKind::PropertyPut, kValueLong},
    {DISPID_Label, "Label", MemberKind::PropertyGet, {}, kBstr},
    {DISPID_Label, "Label", MemberKind::PropertyPut, kValueBstr},
    {DISPID_Describe, "Describe", MemberKind::Method, kDescribeParams, kBstr},
    {DISPID_Point, "Point", MemberKind::PropertyGet, {}, RecordType(kPoint)},
    {DISPID_Point, "Point", MemberKind::PropertyPut, kValuePoint},
    {DISPID_Color, "Color", MemberKind::PropertyGet, {}, EnumType(kColor)},
    {DISPID_Color, "Color", MemberKind::PropertyPut, kValueColor},
    {DISPID_Fail, "Fail", MemberKind::Method, kMessage},
    {DISPID_FailWith, "FailWith", MemberKind::Method, kCode},
    {DISPID_Press, "Press", MemberKind::Method, {}, kShort},
};
constexpr InterfaceDesc kCounterInterface{"ISampleCounter", IID_ISampleCounter,
                                          "Dispatch interface for the sample counter",
                                          kDual | kOleAutomation, kCounterMembers};

constexpr ParamDesc kTotalParam[] = {{"Total", kLong}};
// Key is InOut, so KeyPress handlers may change it; Press reads the changed value back.
constexpr ParamDesc kKeyParam[] = {{"Key", kShort, ParamFlags::InOut}};
constexpr MemberDesc kEventMembers[] = {
    {DISPID_Changed, "Changed", MemberKind::Method, kTotalParam},
    {DISPID_KeyPress, "KeyPress", MemberKind::Method, kKeyParam},
    {DISPID_Created, "Created", MemberKind::Method, {}},
};
// The dispatch-only event interface that events_ fires on; ConnectionPointContainerImpl exposes it
// through events_.
constexpr InterfaceDesc kEventInterface{"SampleEvents", DIID_SampleEvents,
                                        "Events of the sample counter", kDispatchOnly,
                                        kEventMembers};

// Declared ahead because kCounterClass points at kLibrary, while kLibrary in turn lists
// kCounterClass through kClasses.
extern const TypeLibraryDesc kLibrary;
const CoClassDesc kCounterClass{"SampleCounter",
                                CLSID_SampleCounter,
                                "Sample Counter Control",
                                kProgId,
                                &kCounterInterface,
                                &kEventInterface,
                                kCreatable | kControl,
                                "Apartment",
                                0x20191,
                                &kLibrary};
// Flagged kNotInTypeLibrary, has no interfaces, and is left out of kClasses; ThisModule registers
// it with a null factory.
const CoClassDesc kPageClass{"SamplePage",     CLSID_SamplePage, "Sample Property Page",
                             "Sample.Page.1",  nullptr,          nullptr,
                             kNotInTypeLibrary};

const EnumDesc* const kEnums[] = {&kColor};
const RecordDesc* const kRecords[] = {&kPoint};
const InterfaceDesc* const kInterfaces[] = {&kCounterInterface, &kEventInterface};
const CoClassDesc* const kClasses[] = {&kCounterClass};
// Gathers the enum, record, interface and class lists into the library description that ThisModule
// is built from.
const TypeLibraryDesc kLibrary{"SampleLib",      LIBID_SampleLib, 1,        0,           0x409,
                               "Sample Library", kEnums,          kRecords, kInterfaces, kClasses};

// ---- The control ------------------------------------------------------------------------

ServerModule& ThisModule();

class SampleCounter final : public DispatchImpl<ISampleCounter>,
                            public ConnectionPointContainerImpl,
                            public ISupportErrorInfo,
                            public TypeDescriptionImpl,
                            public ObjectBase {
 public:
  // events_ gets this object cast to ISampleCounter as its source, and ObjectBase ties the object
  // to the single module from ThisModule.
  SampleCounter()
      : DispatchImpl(kCounterInterface, kBindings, kProgId),
        ConnectionPointContainerImpl({&events_}),
        TypeDescriptionImpl(kCounterClass),
        ObjectBase(ThisModule()),
        events_(kEventInterface, *static_cast<ISampleCounter*>(this)) {
    // Created is fired only when earlier is zero; any advise with a nonzero count fires nothing.
    events_.SetAdviseHandler([this](DWORD, unsigned earlier) {
      if (earlier == 0) events_.Fire(DISPID_Created);
    });
  }
  // Releases what point_ holds, such as its Name string, using the field layout in kPoint.
  ~SampleCounter() override { RecordClear(kPoint, &point_); }

  // IUnknown
  HRESULT QueryInterface(REFIID iid, void** object) override {
    // IDispatch and ISampleCounter yield the same pointer, because the dispatch interface is the
    // dual custom one.
    const InterfaceEntry table[] = {
        {&IID_ISampleCounter, static_cast<ISampleCounter*>(this)},
        {&IID_IDispatch, static_cast<ISampleCounter*>(this)},
        {&IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)},
        {&IID_ISupportErrorInfo, static_cast<ISupportErrorInfo*>(this)},
        {&IID_IProvideTypeDescription, static_cast<IProvideTypeDescription*>(this)},
    };
    return QueryInterfaceFrom(table, iid, object);
  }
  // Reference counting is handed to ObjectBase; AddRef and Release return its counts.
  ULONG AddRef() override { return AddRefObject(); }
  ULONG Release() override { return ReleaseObject(); }

  // ISampleCounter
  HRESULT Add(LONG amount, LONG* total) override {
    // The null check comes before total_ changes, so a failed call leaves the total untouched.
    if (!total) return E_POINTER;
    total_ += amount;
    *total = total_;
    // Fires Changed with the new total as one VT_I4 argument; with a total of 5, Add(3) returns 8
    // and fires Changed(8).
    VARIANT arg = MakeVariantI4(total_);
    events_.Fire(DISPID_Changed, std::span(&arg, 1));
    return S_OK;
  }
  HRESULT get_Total(LONG* value) override {
    if (!value) return E_POINTER;
    *value = total_;
    return S_OK;
  }
  // Setting the total directly does not fire Changed; only Add does.
  HRESULT put_Total(LONG value) override {
    total_ = value;
    return S_OK;
  }
  HRESULT get_Label(BSTR* value) override {
    if (!value) return E_POINTER;
    *value = BstrFromUtf16(label_);
    return S_OK;
  }
  HRESULT put_Label(BSTR value) override {
    // Copies the text into label_, so the caller's BSTR need not outlive the call.
    label_ = BstrView(value);
    return S_OK;
  }
  // Repeats prefix times times and adds "!" when loud; prefix "ab", times 2, loud true gives
  // "abab!". Zero or negative times gives "" or "!".
  HRESULT Describe(BSTR prefix, SHORT times, VARIANT_BOOL loud, BSTR* text) override {
    if (!text) return E_POINTER;
    std::u16string s;
    for (SHORT i = 0; i < times; ++i) s += BstrView(prefix);
    if (loud) s += u"!";
    *text = BstrFromUtf16(s);
    return S_OK;
  }
  HRESULT get_Point(SamplePoint* value) override {
    if (!value) return E_POINTER;
    // Copies point_ field by field into the caller's struct through kPoint's layout, returning
    // RecordCopy's result.
    return RecordCopy(kPoint, &point_, value);
  }
  HRESULT put_Point(SamplePoint value) override { return RecordCopy(kPoint, &value, &point_); }
  HRESULT get_Color(SampleColor* value) override {
    if (!value) return E_POINTER;
    *value = color_;
    return S_OK;
  }
  HRESULT put_Color(SampleColor value) override {
    color_ = value;
    return S_OK;
  }
  HRESULT Fail(BSTR message) override {
    // The lambda always throws, so the result is whatever GuardMember returns for a
    // std::runtime_error carrying the message.
    return GuardMember(IID_ISampleCounter, kProgId,
                       [&] { throw std::runtime_error(BstrToUtf8(message)); });
  }
  HRESULT FailWith(LONG code) override {
    // Throws a ComError with the caller's code; code 5 carries the text "failed with code 5".
    return GuardMember(IID_ISampleCounter, kProgId,
                       [&] { throw ComError(code, "failed with code " + std::to_string(code)); });
  }
  HRESULT Press(SHORT* key) override {
    if (!key) return E_POINTER;
    // k starts as 'a' and is passed by reference as VT_BYREF | VT_I2, so KeyPress sinks can
    // overwrite it; with no sink the caller gets 'a'.
    SHORT k = 'a';
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BYREF | VT_I2;
    arg.piVal = &k;
    events_.Fire(DISPID_KeyPress, std::span(&arg, 1));
    *key = k;
    return S_OK;
  }

  // ISupportErrorInfo
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    // Only ISampleCounter reports error info support, the same IID that Fail and FailWith hand to
    // GuardMember.
    return iid == IID_ISampleCounter ? S_OK : S_FALSE;
  }

 private:
  // Maps each DISPID and member kind to the ISampleCounter method that DispatchImpl calls; it must
  // stay in step with kCounterMembers.
  static constexpr MemberBinding kBindings[] = {
      {DISPID_Add, MemberKind::Method, Bind<&ISampleCounter::Add>()},
      {DISPID_Total, MemberKind::PropertyGet, Bind<&ISampleCounter::get_Total>()},
      {DISPID_Total, MemberKind::PropertyPut, Bind<&ISampleCounter::put_Total>()},
      {DISPID_Label, MemberKind::PropertyGet, Bind<&ISampleCounter::get_Label>()},
      {DISPID_Label, MemberKind::PropertyPut, Bind<&ISampleCounter::put_Label>()},
      {DISPID_Describe, MemberKind::Method, Bind<&ISampleCounter::Describe>()},
      {DISPID_Point, MemberKind::PropertyGet, Bind<&ISampleCounter::get_Point>()},
      {DISPID_Point, MemberKind::PropertyPut, Bind<&ISampleCounter::put_Point>()},
      {DISPID_Color, MemberKind::PropertyGet, Bind<&ISampleCounter::get_Color>()},
      {DISPID_Color, MemberKind::PropertyPut, Bind<&ISampleCounter::put_Color>()},
      {DISPID_Fail, MemberKind::Method, Bind<&ISampleCounter::Fail>()},
      {DISPID_FailWith, MemberKind::Method, Bind<&ISampleCounter::FailWith>()},
      {DISPID_Press, MemberKind::Method, Bind<&ISampleCounter::Press>()},
  };

  // The connection point for SampleEvents; the constructor gives it to
  // ConnectionPointContainerImpl and sets its advise handler.
  ConnectionPoint events_;
  // Running total that Add and put_Total change; it starts at zero.
  LONG total_ = 0;
  // Label text kept as UTF-16 and copied into a fresh BSTR on each get.
  std::u16string label_;
  // Starts zeroed, and the destructor frees what it holds through RecordClear.
  SamplePoint point_{};
  // A new counter reports scRed until put_Color changes it.
  SampleColor color_ = scRed;
};

// The factory that ThisModule registers for kCounterClass; it builds a SampleCounter and asks it
// for iid.
HRESULT CreateCounter(REFIID iid, void** object) {
  return CreateObject<SampleCounter>(iid, object);
}

ServerModule& ThisModule() {
  // A function-local static, built on its first call; each SampleCounter constructor and the
  // export macro reach the same module through it.
  static ServerModule module(&kLibrary, {{&kCounterClass, &CreateCounter}, {&kPageClass, nullptr}});
  return module;
}

}  // namespace
}  // namespace sample

// Hands the single module instance to the export macro.
TS_COM_SERVER_EXPORTS(sample::ThisModule())
