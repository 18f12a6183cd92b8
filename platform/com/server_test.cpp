// End-to-end tests of the COM layer through the sample control: registration into a
// temporary registry file, creation by ProgID, calls through IDispatch and the vtable,
// records, events, error info and unloading.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/client.h"
#include "platform/com/com.h"
#include "platform/com/registry.h"
#include "platform/com/testing/sample_control.h"

using namespace ts::com;
namespace fs = std::filesystem;

namespace {

// A temporary registry file named by COM_REGISTRY_FILE for the life of the fixture.
class TempRegistry {
 public:
  // Pointing COM_REGISTRY_FILE at the temporary file makes every lookup and self-registration in
  // the test use it.
  TempRegistry() {
    char tmpl[] = "/tmp/com-registry-XXXXXX";
    dir_ = mkdtemp(tmpl);
    file_ = dir_ + "/registry.json";
    setenv("COM_REGISTRY_FILE", file_.c_str(), 1);
  }
  ~TempRegistry() {
    unsetenv("COM_REGISTRY_FILE");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& File() const { return file_; }
  // EXPECT instead of ASSERT, since ASSERT cannot be used in a function that returns a value. A
  // failed read shows its error and returns empty contents.
  RegistryContents Read() const {
    RegistryContents c;
    std::string error;
    EXPECT_EQ(ReadRegistry(file_, &c, &error), S_OK) << error;
    return c;
  }

 private:
  std::string dir_, file_;
};

// Where registration finds the sample control: its SONAME link beside the library file.
std::string SamplePath() {
  // Resolves SAMPLE_CONTROL_PATH through any links, keeps its folder and appends the SONAME; if
  // realpath fails, the path is used as given. For example, "/b/lib/libsample.so.0.1" gives
  // "/b/lib/" followed by the SONAME. Without a slash, rfind gives npos and npos + 1 wraps to 0,
  // so only the SONAME remains.
  char resolved[PATH_MAX];
  const std::string file = realpath(SAMPLE_CONTROL_PATH, resolved) ? resolved : SAMPLE_CONTROL_PATH;
  return file.substr(0, file.rfind('/') + 1) + SAMPLE_CONTROL_SONAME;
}

// Calls `name` with `args` in declaration order. Returns Invoke's HRESULT.
HRESULT Call(IDispatch* d, const char16_t* name, WORD flags, std::vector<VARIANT> args,
             VARIANT* result, EXCEPINFO* exception = nullptr, UINT* argError = nullptr) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
  if (Failed(hr)) return hr;
  // DISPPARAMS lists arguments last first. For example, Describe("ab", "3", 1) is passed as rgvarg
  // {1, "3", "ab"}.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // A property put must carry its value as the single named argument DISPID_PROPERTYPUT; without
  // it Invoke answers DISP_E_PARAMNOTOPTIONAL.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  if (result) VariantClear(result);  // Invoke overwrites the result without clearing it
  hr = d->Invoke(id, GUID_NULL, 0, flags, &params, result, exception, argError);
  // Call owns `args` and clears them after Invoke. `reversed` holds shallow copies only, so each
  // value is freed once.
  for (VARIANT& v : args) VariantClear(&v);
  return hr;
}

// The value is moved into Call, which frees it.
HRESULT Put(IDispatch* d, const char16_t* name, VARIANT value) {
  return Call(d, name, DISPATCH_PROPERTYPUT, {value}, nullptr);
}

// An event sink that records the events it receives; on KeyPress it answers 'B'.
class RecordingSink final : public IDispatch {
 public:
  // `events_` is the one interface it answers beyond IUnknown and IDispatch. A sink built with
  // another IID cannot be queried for the events interface, so a connection point refuses it.
  explicit RecordingSink(IID events = sample::DIID_SampleEvents) : events_(events) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events_) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  // Release never deletes. `refs` counts the references others still hold, which the tests check
  // for 0 after Unadvise.
  ULONG Release() override { return --refs; }  // lives on the test's stack
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    calls.push_back(id);
    // Changed records its total only when it comes as one VT_I4 argument.
    if (id == sample::DISPID_Changed && params->cArgs == 1 && params->rgvarg[0].vt == VT_I4)
      lastTotal = params->rgvarg[0].lVal;
    // KeyPress passes a short by reference; writing 'B' through it is what the control's Press
    // returns.
    if (id == sample::DISPID_KeyPress && params->cArgs == 1 &&
        params->rgvarg[0].vt == (VT_BYREF | VT_I2))
      *params->rgvarg[0].piVal = 'B';
    // A hook that lets a test act while an event is being delivered, for example by disconnecting
    // this sink.
    if (onEvent) onEvent();
    return S_OK;
  }

  ULONG refs = 0;
  std::vector<DISPID> calls;
  LONG lastTotal = 0;
  std::function<void()> onEvent;

 private:
  IID events_;
};

class SampleControlTest : public ::testing::Test {
 protected:
  // Each test starts with the sample library loaded, its classes registered into the temporary
  // file, and one live object created by ProgID.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(library_.Open(SAMPLE_CONTROL_PATH, &error)) << error;
    ASSERT_EQ(library_.RegisterServer(), S_OK);
    ASSERT_EQ(CreateInstanceByName(sample::kProgId, IID_IDispatch, dispatch_.OutVoid()), S_OK);
  }
  // The object is released first, so the module count can reach zero and CoFreeUnusedLibraries can
  // unload the library before the next test.
  void TearDown() override {
    dispatch_.Reset();
    CoFreeUnusedLibraries();
  }

  ComPtr<IConnectionPoint> EventPoint() {
    ComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(dispatch_.As(IID_IConnectionPointContainer, &container), S_OK);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(sample::DIID_SampleEvents, point.Out()), S_OK);
    return point;
  }

  const RecordDesc& PointType() {
    ComPtr<IProvideTypeDescription> provide;
    EXPECT_EQ(dispatch_.As(IID_IProvideTypeDescription, &provide), S_OK);
    const CoClassDesc* cls = nullptr;
    EXPECT_EQ(provide->GetClassDescription(&cls), S_OK);
    // The record type is taken from the result of the default interface's Point member.
    const MemberDesc* m = FindMemberByName(*cls->defaultInterface, "Point");
    return *m->result.recordType;
  }

  TempRegistry registry_;
  ServerLibrary library_;
  ComPtr<IDispatch> dispatch_;
};

TEST_F(SampleControlTest, RegistrationWritesClassesAndTypeLibraryWithTheLibraryPath) {
  RegistryContents c = registry_.Read();
  const ClassRegistration* counter = FindProgId(c, "Sample.Counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->clsid, sample::CLSID_SampleCounter);
  // The registered path is the SONAME link beside the library, not the file the test opened.
  EXPECT_EQ(counter->inprocServer, SamplePath());
  EXPECT_EQ(counter->threadingModel, "Apartment");
  EXPECT_EQ(counter->miscStatus, 0x20191u);
  EXPECT_TRUE(counter->control);
  EXPECT_EQ(counter->typelib, sample::LIBID_SampleLib);
  const ClassRegistration* page = FindClass(c, sample::CLSID_SamplePage);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->progId, "Sample.Page.1");
  ASSERT_EQ(c.typelibs.size(), 1u);
  EXPECT_EQ(c.typelibs[0].name, "SampleLib");
  EXPECT_EQ(c.typelibs[0].lcid, 0x409u);

  // Registering twice keeps one entry per class; unregistering keeps other libraries' entries.
  ASSERT_EQ(UpdateRegistry(
                registry_.File(),
                [](RegistryContents& r) {
                  // A class of another library. The expected count of 3 after registering again
                  // means Counter and Page were replaced, not duplicated, and Other.Thing was
                  // kept.
                  ClassRegistration other;
                  other.clsid = MakeGuid("{11111111-2222-3333-4444-555555555555}");
                  other.progId = "Other.Thing";
                  other.inprocServer = "/opt/other.so";
                  r.classes.push_back(other);
                  return true;
                },
                nullptr),
            S_OK);
  ASSERT_EQ(library_.RegisterServer(), S_OK);
  EXPECT_EQ(registry_.Read().classes.size(), 3u);
  ASSERT_EQ(library_.UnregisterServer(), S_OK);
  c = registry_.Read();
  // Unregistering removes only this library's CLSIDs and its type library entry.
  ASSERT_EQ(c.classes.size(), 1u);
  EXPECT_EQ(c.classes[0].progId, "Other.Thing");
  EXPECT_TRUE(c.typelibs.empty());
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID("Sample.Counter", &clsid), REGDB_E_CLASSNOTREG);
}

TEST_F(SampleControlTest, CreationByClsidProgIdAndItsFailures) {
  ComPtr<IUnknown> unk;
  EXPECT_EQ(
      CreateInstanceByName(FormatGuid(sample::CLSID_SampleCounter), IID_IUnknown, unk.OutVoid()),
      S_OK);
  EXPECT_EQ(CreateInstanceByName("Sample.Nothing", IID_IUnknown, unk.OutVoid()),
            REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(unk);
  // The description names both registry files that were searched, the user's first.
  EXPECT_EQ(TakeErrorDescription(), "Sample.Nothing is not registered in " + registry_.File() +
                                        " or " + SystemRegistryPath());
  ComPtr<IUnknown> outer;
  // Passing the live object as the outer unknown asks for aggregation, which the factory refuses.
  EXPECT_EQ(CoCreateInstance(sample::CLSID_SampleCounter, dispatch_.Get(), CLSCTX_INPROC_SERVER,
                             IID_IUnknown, unk.OutVoid()),
            CLASS_E_NOAGGREGATION);
  // A registered class that the library does not create, an interface the object lacks: the
  // error names the library that was loaded.
  const std::string library = SamplePath();
  // The page class is registered but its module entry has no create function, so DllGetClassObject
  // refuses it.
  EXPECT_EQ(CoCreateInstance(sample::CLSID_SamplePage, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             unk.OutVoid()),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(TakeErrorDescription(), "DllGetClassObject of " + library + " refused the class " +
                                        FormatGuid(sample::CLSID_SamplePage) +
                                        " (CLASS_E_CLASSNOTAVAILABLE)");
  // The object exists but has no IConnectionPoint; the error is charged to the class factory.
  EXPECT_EQ(CreateInstanceByName(sample::kProgId, IID_IConnectionPoint, unk.OutVoid()),
            E_NOINTERFACE);
  EXPECT_EQ(TakeErrorDescription(),
            "the class factory of " + library + " did not create the object of class " +
                FormatGuid(sample::CLSID_SampleCounter) + " (E_NOINTERFACE)");
  // Success leaves no error behind, whatever an earlier call left.
  ReportError(E_FAIL, IID_IUnknown, "test", "left over");
  // The error left by ReportError must be cleared by the successful creation.
  EXPECT_EQ(CreateInstanceByName(sample::kProgId, IID_IUnknown, unk.OutVoid()), S_OK);
  EXPECT_FALSE(TakeErrorDescription());
  // IUnknown is the object's identity whichever interface it is reached from.
  ComPtr<IUnknown> a, b;
  // `a` is reached from IDispatch and `b` from ISupportErrorInfo; both are the first row of the
  // object's table.
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(dispatch_.As(IID_ISupportErrorInfo, &support), S_OK);
  ASSERT_EQ(dispatch_.As(IID_IUnknown, &a), S_OK);
  ASSERT_EQ(support.As(IID_IUnknown, &b), S_OK);
  EXPECT_EQ(a.Get(), b.Get());
}

TEST_F(SampleControlTest, InvokeCoercesArgumentsToTheDeclaredTypes) {
  Variant r;
  // The lower-case name still resolves. The string " 5 " is trimmed and coerced to the declared
  // long, giving VT_I4 5.
  ASSERT_EQ(Call(dispatch_.Get(), u"add", DISPATCH_METHOD, {MakeVariantUtf8(" 5 ")}, r.Get()),
            S_OK);
  EXPECT_EQ(r->vt, VT_I4);
  EXPECT_EQ(r->lVal, 5);
  // 2.5 rounds to the even neighbour 2; 3.5 would give 4.
  ASSERT_EQ(Put(dispatch_.Get(), u"Total", MakeVariantR8(2.5)), S_OK);  // ties to even
  // A getter called with both METHOD and PROPERTYGET set is accepted.
  ASSERT_EQ(Call(dispatch_.Get(), u"Total", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, r.Get()),
            S_OK);
  EXPECT_EQ(r->lVal, 2);
  ASSERT_EQ(Put(dispatch_.Get(), u"Label", MakeVariantUtf8("密码器")), S_OK);
  ASSERT_EQ(Call(dispatch_.Get(), u"Label", DISPATCH_PROPERTYGET, {}, r.Get()), S_OK);
  ASSERT_EQ(r->vt, VT_BSTR);
  EXPECT_EQ(BstrToUtf8(r->bstrVal), "密码器");
  // A VT_I2 2 is coerced to the enum parameter, and the getter returns it as VT_I4, equal to
  // scBlue (2 in the IDL).
  ASSERT_EQ(Put(dispatch_.Get(), u"Color", MakeVariantI2(2)), S_OK);
  ASSERT_EQ(Call(dispatch_.Get(), u"Color", DISPATCH_PROPERTYGET, {}, r.Get()), S_OK);
  EXPECT_EQ(r->vt, VT_I4);
  EXPECT_EQ(r->lVal, sample::scBlue);
  // "3" is coerced to the short Times and 1 to a true Loud, so "ab" is repeated 3 times and the
  // loud flag adds "!".
  ASSERT_EQ(Call(dispatch_.Get(), u"Describe", DISPATCH_METHOD,
                 {MakeVariantUtf8("ab"), MakeVariantUtf8("3"), MakeVariantI4(1)}, r.Get()),
            S_OK);
  EXPECT_EQ(BstrToUtf8(r->bstrVal), "ababab!");
}

TEST_F(SampleControlTest, NamedArgumentsFillParametersByPosition) {
  // After the member name, each parameter name gets its zero-based position as its DISPID: Prefix
  // 0, Times 1, Loud 2. The lower-case "loud" still matches.
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"Describe"), const_cast<LPOLESTR>(u"loud"),
                      const_cast<LPOLESTR>(u"Times")};
  DISPID ids[3];
  ASSERT_EQ(dispatch_->GetIDsOfNames(GUID_NULL, names, 3, 0, ids), S_OK);
  EXPECT_EQ(ids[0], sample::DISPID_Describe);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 1);
  // Describe("x", Loud:=False, Times:=2): named arguments come first in rgvarg.
  VARIANT args[3] = {MakeVariantBool(false), MakeVariantI4(2), MakeVariantUtf8("x")};
  DISPID named[2] = {2, 1};
  DISPPARAMS p{args, named, 3, 2};
  Variant r;
  ASSERT_EQ(dispatch_->Invoke(ids[0], GUID_NULL, 0, DISPATCH_METHOD, &p, r.Get(), nullptr, nullptr),
            S_OK);
  EXPECT_EQ(BstrToUtf8(r->bstrVal), "xx");
  // Only args[2] holds a BSTR to free.
  VariantClear(&args[2]);

  LPOLESTR bad[] = {const_cast<LPOLESTR>(u"Describe"), const_cast<LPOLESTR>(u"Volume")};
  // One unknown name fails the whole call, but the known names are still filled in and the unknown
  // one gets DISPID_UNKNOWN.
  EXPECT_EQ(dispatch_->GetIDsOfNames(GUID_NULL, bad, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], sample::DISPID_Describe);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST_F(SampleControlTest, InvokeRefusesBadCallsWithTheDispatchErrors) {
  VARIANT one = MakeVariantI4(1);
  VARIANT text = MakeVariantUtf8("abc");
  VARIANT huge = MakeVariantR8(1e20);
  // VT_ERROR with DISP_E_PARAMNOTFOUND is how a caller marks an omitted argument. Add's parameter
  // is not optional.
  VARIANT missing;
  VariantInit(&missing);
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  DISPID put = DISPID_PROPERTYPUT, farAway = 7;
  struct Case {
    const char* name;
    DISPID id;
    WORD flags;
    std::vector<VARIANT> args;  // rgvarg order
    std::vector<DISPID> named;
    HRESULT expected;
    UINT argError;
  };
  // For "text for a number", rgvarg {1, "abc", "abc"} gives Loud 1, Times "abc" and Prefix "abc".
  // "abc" cannot become a short, so argError is 1, the rgvarg index of Times. For "number too
  // large", 1e20 does not fit a long.
  const Case cases[] = {
      {"unknown dispid", 999, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, 0},
      {"method called as put",
       sample::DISPID_Add,
       DISPATCH_PROPERTYPUT,
       {one},
       {put},
       DISP_E_MEMBERNOTFOUND,
       0},
      {"too few", sample::DISPID_Add, DISPATCH_METHOD, {}, {}, DISP_E_BADPARAMCOUNT, 0},
      {"too many", sample::DISPID_Add, DISPATCH_METHOD, {one, one}, {}, DISP_E_BADPARAMCOUNT, 0},
      {"text for a number",
       sample::DISPID_Describe,
       DISPATCH_METHOD,
       {one, text, text},
       {},
       DISP_E_TYPEMISMATCH,
       1},
      {"number too large", sample::DISPID_Add, DISPATCH_METHOD, {huge}, {}, DISP_E_OVERFLOW, 0},
      {"put without the put name",
       sample::DISPID_Total,
       DISPATCH_PROPERTYPUT,
       {one},
       {},
       DISP_E_PARAMNOTOPTIONAL,
       0},
      {"named beyond the parameters",
       sample::DISPID_Add,
       DISPATCH_METHOD,
       {one},
       {farAway},
       DISP_E_PARAMNOTFOUND,
       0},
      {"missing argument",
       sample::DISPID_Add,
       DISPATCH_METHOD,
       {missing},
       {},
       DISP_E_PARAMNOTOPTIONAL,
       0},
      {"record expected",
       sample::DISPID_Point,
       DISPATCH_PROPERTYPUT,
       {one},
       {put},
       DISP_E_TYPEMISMATCH,
       0},
  };
  for (const Case& c : cases) {
    // Mutable copies for DISPPARAMS. They are shallow, so the shared BSTR in `text` is freed once,
    // after the loop.
    std::vector<VARIANT> args = c.args;
    std::vector<DISPID> named = c.named;
    DISPPARAMS p{args.data(), named.data(), static_cast<UINT>(args.size()),
                 static_cast<UINT>(named.size())};
    // 99 is not a valid answer here, so a match on argError shows that Invoke wrote it; it is
    // checked only for type and overflow failures.
    UINT argError = 99;
    Variant r;
    EXPECT_EQ(dispatch_->Invoke(c.id, GUID_NULL, 0, c.flags, &p, r.Get(), nullptr, &argError),
              c.expected)
        << c.name;
    if (c.expected == DISP_E_TYPEMISMATCH || c.expected == DISP_E_OVERFLOW) {
      EXPECT_EQ(argError, c.argError) << c.name;
    }
    // A failed Invoke leaves the result VT_EMPTY.
    EXPECT_EQ(r->vt, VT_EMPTY) << c.name;
  }
  VariantClear(&text);
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"Nothing")};
  DISPID id = 0;
  EXPECT_EQ(dispatch_->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(SampleControlTest, PackedRecordCrossesBothWaysWithItsStrings) {
  const RecordDesc& type = PointType();
  // The described size equals the C++ struct's, which the IDL below packs to 1 byte.
  EXPECT_EQ(type.size, sizeof(sample::SamplePoint));
  sample::SamplePoint p{};
  p.Name = BstrFromUtf8("north");
  p.Count = 7;
  p.Visible = VARIANT_TRUE;
  p.Weight = 1.25;
  ASSERT_EQ(Put(dispatch_.Get(), u"Point", MakeVariantRecord(type, &p)), S_OK);
  // After the put, the caller frees its own BSTR. The getter below still returns "north" from the
  // control's copy.
  SysFreeString(p.Name);  // the control keeps its own copy

  Variant r;
  ASSERT_EQ(Call(dispatch_.Get(), u"Point", DISPATCH_PROPERTYGET, {}, r.Get()), S_OK);
  ASSERT_EQ(r->vt, VT_RECORD);
  const auto* got = static_cast<const sample::SamplePoint*>(r->record.pvRecord);
  EXPECT_EQ(BstrToUtf8(got->Name), "north");
  EXPECT_EQ(got->Count, 7);
  EXPECT_EQ(got->Visible, VARIANT_TRUE);
  // EXPECT_EQ binds its arguments to const references, which a packed, possibly misaligned double
  // cannot safely back.
  const double weight = got->Weight;  // a packed field: copy it before comparing
  EXPECT_EQ(weight, 1.25);

  // The same through the vtable of the dual interface.
  ComPtr<sample::ISampleCounter> counter;
  ASSERT_EQ(dispatch_.As(sample::IID_ISampleCounter, &counter), S_OK);
  sample::SamplePoint out{};
  ASSERT_EQ(counter->get_Point(&out), S_OK);
  EXPECT_EQ(BstrToUtf8(out.Name), "north");
  // RecordClear frees the BSTR that get_Point handed out.
  RecordClear(type, &out);
  // A field read and written by name, as a scripting host does.
  Variant field;
  // The lower-case "weight" finds the Weight field.
  ASSERT_EQ(RecordGetField(got, *FindField(type, "weight"), field.Get()), S_OK);
  EXPECT_EQ(field->dblVal, 1.25);
  Variant notANumber(MakeVariantUtf8("x"));
  // A put that cannot coerce its value leaves the field untouched, so Count is still 7.
  EXPECT_EQ(RecordPutField(r->record.pvRecord, *FindField(type, "Count"), notANumber.Get()),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(got->Count, 7);
  Variant name(MakeVariantUtf8("south"));
  // `got` points into the same record buffer that this put writes.
  ASSERT_EQ(RecordPutField(r->record.pvRecord, *FindField(type, "Name"), name.Get()), S_OK);
  EXPECT_EQ(BstrToUtf8(got->Name), "south");
}

TEST_F(SampleControlTest, FailuresCarryErrorInfoAndExceptionDetails) {
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(dispatch_.As(IID_ISupportErrorInfo, &support), S_OK);
  // Error info is offered for the dual interface but not for IDispatch.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(sample::IID_ISampleCounter), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);

  // Through Invoke with an EXCEPINFO: DISP_E_EXCEPTION, the code and the description.
  EXCEPINFO info{};
  Variant r;
  // When an EXCEPINFO is supplied, the member's failure comes back as DISP_E_EXCEPTION. The real
  // code is in scode and the ProgID is in bstrSource.
  ASSERT_EQ(Call(dispatch_.Get(), u"Fail", DISPATCH_METHOD, {MakeVariantUtf8("文件打不开")},
                 r.Get(), &info),
            DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, E_UNEXPECTED);
  EXPECT_EQ(BstrToUtf8(info.bstrDescription), "文件打不开");
  EXPECT_EQ(BstrToUtf8(info.bstrSource), "Sample.Counter");
  ClearExcepInfo(&info);

  // Without one: the member's own code, and the error info waits in this thread's slot.
  ASSERT_EQ(
      Call(dispatch_.Get(), u"FailWith", DISPATCH_METHOD, {MakeVariantI4(E_INVALIDARG)}, r.Get()),
      E_INVALIDARG);
  // Error info is kept per thread: another thread finds nothing.
  std::optional<std::string> seenElsewhere;
  std::thread([&] { seenElsewhere = TakeErrorDescription(); }).join();
  EXPECT_FALSE(seenElsewhere);
  EXPECT_EQ(TakeErrorDescription(), "failed with code " + std::to_string(E_INVALIDARG));
  EXPECT_FALSE(TakeErrorDescription());  // taking it empties the slot

  // A ComError carrying a success code still fails the call.
  ComPtr<sample::ISampleCounter> counter;
  ASSERT_EQ(dispatch_.As(sample::IID_ISampleCounter, &counter), S_OK);
  // Called through the vtable, the member's S_FALSE comes back as E_UNEXPECTED. Taking the
  // description afterwards empties this thread's slot for later tests.
  EXPECT_EQ(counter->FailWith(S_FALSE), E_UNEXPECTED);
  TakeErrorDescription();
}

TEST_F(SampleControlTest, EventsReachConnectedSinksUntilUnadvised) {
  ComPtr<IConnectionPoint> point = EventPoint();
  IID iid;
  ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, sample::DIID_SampleEvents);
  ComPtr<IConnectionPoint> none;
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(dispatch_.As(IID_IConnectionPointContainer, &container), S_OK);
  // Only the events interface has a connection point.
  EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, none.Out()), CONNECT_E_NOCONNECTION);

  // `stranger` can be queried only for IID_IClassFactory beyond IUnknown and IDispatch, so it
  // cannot be connected to SampleEvents.
  RecordingSink first, second, stranger(IID_IClassFactory);
  DWORD c1 = 0, c2 = 0, c3 = 0;
  ASSERT_EQ(point->Advise(&first, &c1), S_OK);
  ASSERT_EQ(point->Advise(&second, &c2), S_OK);
  EXPECT_NE(c1, c2);
  EXPECT_EQ(point->Advise(&stranger, &c3), CONNECT_E_CANNOTCONNECT);
  // Created fires once, at the first connection only.
  EXPECT_EQ(first.calls, std::vector<DISPID>{sample::DISPID_Created});
  // Created went only to the first sink, connected when there was none before it.
  EXPECT_TRUE(second.calls.empty());

  Variant r;
  // Add(4) takes the total from 0 to 4, and Changed(4) reaches both sinks.
  ASSERT_EQ(Call(dispatch_.Get(), u"Add", DISPATCH_METHOD, {MakeVariantI4(4)}, r.Get()), S_OK);
  EXPECT_EQ(first.lastTotal, 4);
  EXPECT_EQ(second.lastTotal, 4);

  // An [in, out] event argument: the sink's answer comes back to the control.
  ASSERT_EQ(Call(dispatch_.Get(), u"Press", DISPATCH_METHOD, {}, r.Get()), S_OK);
  EXPECT_EQ(r->iVal, 'B');

  ASSERT_EQ(point->Unadvise(c1), S_OK);
  // The cookie is gone after the first Unadvise.
  EXPECT_EQ(point->Unadvise(c1), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(first.refs, 0u);  // the point let go of the sink
  // Add(1) makes the total 5; only the connected sink hears it.
  ASSERT_EQ(Call(dispatch_.Get(), u"Add", DISPATCH_METHOD, {MakeVariantI4(1)}, r.Get()), S_OK);
  EXPECT_EQ(first.lastTotal, 4);
  EXPECT_EQ(second.lastTotal, 5);

  // A sink that disconnects itself while an event runs.
  second.onEvent = [&] { point->Unadvise(c2); };
  // The second sink disconnects itself from inside Changed. It still receives this event (total
  // 6), and its reference is released.
  ASSERT_EQ(Call(dispatch_.Get(), u"Add", DISPATCH_METHOD, {MakeVariantI4(1)}, r.Get()), S_OK);
  EXPECT_EQ(second.lastTotal, 6);
  EXPECT_EQ(second.refs, 0u);
}

TEST_F(SampleControlTest, LibraryUnloadsOnlyWhenNothingHoldsIt) {
  // SetUp loaded the library once and its object is still alive.
  EXPECT_EQ(LoadedLibraryCount(), 1);
  EXPECT_EQ(CoFreeUnusedLibraries(), 0);  // the object is alive
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(sample::CLSID_SampleCounter, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                             factory.OutVoid()),
            S_OK);
  // The lock keeps a module count after both the factory and the object are released.
  ASSERT_EQ(factory->LockServer(1), S_OK);
  factory.Reset();
  dispatch_.Reset();
  EXPECT_EQ(CoFreeUnusedLibraries(), 0);  // the lock holds it
  ASSERT_EQ(CoGetClassObject(sample::CLSID_SampleCounter, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                             factory.OutVoid()),
            S_OK);
  // A different factory can unlock, because the count belongs to the module and not to the
  // factory.
  ASSERT_EQ(factory->LockServer(0), S_OK);
  factory.Reset();
  // The return value is the number of libraries unloaded.
  EXPECT_EQ(CoFreeUnusedLibraries(), 1);
  EXPECT_EQ(LoadedLibraryCount(), 0);
  // Creating again loads it again.
  ASSERT_EQ(CreateInstanceByName(sample::kProgId, IID_IDispatch, dispatch_.OutVoid()), S_OK);
  EXPECT_EQ(LoadedLibraryCount(), 1);
}

TEST_F(SampleControlTest, TypeLibraryPrintsAsIdl) {
  const TypeLibraryDesc* lib = nullptr;
  ASSERT_EQ(library_.GetTypeLibrary(&lib), S_OK);
  // Each fragment must appear verbatim in the printed IDL; the page class must appear nowhere.
  std::string idl = FormatIdl(*lib);
  for (const char* expected :
       {"uuid(5D0C2A41-7E0B-4E53-9B0C-3A1F6C2D8E01),\n  version(1.0),\n  lcid(1033),\n"
        "  helpstring(\"Sample Library\")\n]\nlibrary SampleLib\n{",
        "  enum SampleColor\n  {\n    scRed = 0,\n    scGreen = 1,\n    scBlue = 2\n  };",
        "  #pragma pack(push, 1)\n",
        "  struct SamplePoint\n  {\n    BSTR Name;\n    long Count;\n"
        "    VARIANT_BOOL Visible;\n    double Weight;\n  };\n  #pragma pack(pop)",
        "    dual,\n    oleautomation\n  ]\n  interface ISampleCounter : IDispatch",
        "    [id(1), helpstring(\"Adds to the total\")] HRESULT Add([in] long Amount, "
        "[out, retval] long* Value);",
        "    [propget, id(5)] HRESULT Point([out, retval] SamplePoint* Value);",
        "    [propput, id(6)] HRESULT Color([in] SampleColor Value);",
        "    [id(4)] HRESULT Describe([in] BSTR Prefix, [in] short Times, "
        "[in] VARIANT_BOOL Loud, [out, retval] BSTR* Value);",
        "  dispinterface SampleEvents\n  {\n    properties:\n    methods:\n"
        "      [id(1)] void Changed([in] long Total);\n"
        "      [id(2)] void KeyPress([in, out] short* Key);",
        "    control\n  ]\n  coclass SampleCounter\n  {\n"
        "    [default] interface ISampleCounter;\n"
        "    [default, source] dispinterface SampleEvents;\n  };"}) {
    EXPECT_NE(idl.find(expected), std::string::npos) << "missing:\n"
                                                     << expected << "\nin:\n"
                                                     << idl;
  }
  EXPECT_EQ(idl.find("SamplePage"), std::string::npos);
}

// A copy of the sample control in a folder of its own, registered under its classes.
class CopiedLibraryTest : public ::testing::Test {
 protected:
  // A copy of the library in top/lib/libsample.so. mkdtemp creates its folder with mode 0700, so
  // all three are set to 0755 to start from owner-only writes.
  void SetUp() override {
    char tmpl[] = "/tmp/com-strict-XXXXXX";
    top_ = mkdtemp(tmpl);
    folder_ = top_ + "/lib";
    library_ = folder_ + "/libsample.so";
    fs::create_directories(folder_);
    fs::copy_file(SAMPLE_CONTROL_PATH, library_);
    chmod(top_.c_str(), 0755);
    chmod(folder_.c_str(), 0755);
    chmod(library_.c_str(), 0755);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(top_, ec);
  }
  // Makes `path` the counter's library in the user's registry, or in the registry `file`.
  void RegisterAt(const std::string& path, const std::string& file = "") {
    // Replaces every class in the chosen file with a single counter entry whose library is `path`.
    ASSERT_EQ(UpdateRegistry(
                  file.empty() ? registry_.File() : file,
                  [&](RegistryContents& r) {
                    r.classes.clear();
                    ClassRegistration c;
                    c.clsid = sample::CLSID_SampleCounter;
                    c.progId = sample::kProgId;
                    c.inprocServer = path;
                    r.classes.push_back(c);
                    return true;
                  },
                  nullptr),
              S_OK);
  }
  // Creates the counter; returns the HRESULT and the error description it left.
  std::pair<HRESULT, std::string> Create() {
    // The object is released and the library unloaded before returning, so the next case loads it
    // afresh and the checks run again.
    ComPtr<IDispatch> object;
    const HRESULT hr = CreateInstanceByName(sample::kProgId, IID_IDispatch, object.OutVoid());
    std::string description = TakeErrorDescription().value_or("");
    object.Reset();
    CoFreeUnusedLibraries();
    return {hr, description};
  }

  TempRegistry registry_;
  std::string top_, folder_, library_;
};

// A group or world write bit on the file, its folder or the folder above stops the load. A
// world-writable folder with the sticky bit (01777) is accepted.
TEST_F(CopiedLibraryTest, LibraryOthersCouldReplaceIsNotLoaded) {
  RegisterAt(library_);
  struct Case {
    const char* name;
    mode_t file, folder, top;
    std::string reason;  // empty: loads
  } cases[] = {
      {"owner-only writes", 0755, 0755, 0755, ""},
      {"file writable by its group", 0775, 0755, 0755,
       "the file " + library_ + " can be written by others than its owner (mode 0775)"},
      {"file writable by all", 0757, 0755, 0755,
       "the file " + library_ + " can be written by others than its owner (mode 0757)"},
      {"folder writable by all", 0755, 0777, 0755,
       "the folder " + folder_ + " can be written by others than its owner (mode 0777)"},
      {"folder above writable by its group", 0755, 0755, 0775,
       "the folder " + top_ + " can be written by others than its owner (mode 0775)"},
      {"folder writable by all with the sticky bit", 0755, 01777, 0755, ""},
  };
  // Every case sets all three modes, so no mode carries over from the case before.
  for (const auto& c : cases) {
    chmod(library_.c_str(), c.file);
    chmod(folder_.c_str(), c.folder);
    chmod(top_.c_str(), c.top);
    const auto [hr, description] = Create();
    if (c.reason.empty()) {
      EXPECT_EQ(hr, S_OK) << c.name << ": " << description;
    } else {
      EXPECT_EQ(hr, REGDB_E_CLASSNOTREG) << c.name;
      EXPECT_EQ(description, "the class " + FormatGuid(sample::CLSID_SampleCounter) +
                                 " is not loaded from " + library_ + ": " + c.reason)
          << c.name;
    }
  }
  // Back to 0755 before the link cases.
  chmod(folder_.c_str(), 0755);
  chmod(top_.c_str(), 0755);
  chmod(library_.c_str(), 0755);

  // A link is judged by what it leads to.
  const std::string link = top_ + "/link.so";
  // The registered path is a link in the top folder. Making its target 0777 then blocks the load
  // even though the link itself is unchanged.
  fs::create_symlink(library_, link);
  RegisterAt(link);
  EXPECT_EQ(Create().first, S_OK);
  chmod(library_.c_str(), 0777);
  EXPECT_EQ(Create().first, REGDB_E_CLASSNOTREG);
}

// The user's registry and the system's, each with one entry for the counter.
TEST_F(CopiedLibraryTest, AnEntryWhoseLibraryIsGoneGivesWayToTheSystemsEntry) {
  const std::string system = top_ + "/system/registry.json";
  setenv("COM_SYSTEM_REGISTRY_FILE", system.c_str(), 1);
  // What an upgrade leaves of a user's registration: a versioned file that was replaced, a
  // link whose file went, a folder that went.
  const std::string replaced = folder_ + "/libsample.so.0.1";
  // A link to "libsample.so.0.1", a file that is never created.
  const std::string dangling = folder_ + "/libsample.so.0";
  fs::create_symlink("libsample.so.0.1", dangling);
  const std::string user = registry_.File();
  RegisterAt(library_, system);
  // The three user entries point at a missing file, a dangling link and a missing folder. Each
  // time the user's entry cannot be loaded and creation falls back to the system's entry for
  // `library_`.
  for (const std::string& gone : {replaced, dangling, top_ + "/removed/libsample.so.0"}) {
    RegisterAt(gone);
    const auto [hr, description] = Create();
    EXPECT_EQ(hr, S_OK) << gone << ": " << description;
  }
  // Nothing to fall back on: every file tried is named, with the registry that names it.
  RegisterAt(top_ + "/usr/lib/libsample.so.0", system);
  // Neither entry's file exists, so creation fails with CO_E_DLLNOTFOUND. The description lists
  // both paths, the user's first, each with its registry file.
  RegisterAt(replaced);
  const auto [hr, description] = Create();
  EXPECT_EQ(hr, CO_E_DLLNOTFOUND);
  EXPECT_EQ(description, "cannot load " + replaced + ": no such file (registered in " + user +
                             "); nor " + top_ + "/usr/lib/libsample.so.0: no such file " +
                             "(registered in " + system + ")");
  // A user's entry that is there but may not be loaded does not fall through.
  const std::string writable = folder_ + "/libsample-user.so";
  fs::copy_file(library_, writable);
  chmod(writable.c_str(), 0777);
  RegisterAt(library_, system);
  // The user's entry exists but is world-writable. Creation stops with REGDB_E_CLASSNOTREG and
  // does not go on to the system's loadable entry.
  RegisterAt(writable);
  EXPECT_EQ(Create().first, REGDB_E_CLASSNOTREG);
  unsetenv("COM_SYSTEM_REGISTRY_FILE");
}

TEST_F(CopiedLibraryTest, PathWithAnEmbeddedNulIsRefused) {
  // "<library>\u0000.evil": a reader that stopped at the NUL would load the library itself.
  std::ofstream(registry_.File()) << R"({"classes": [{"clsid": ")"
                                  << FormatGuid(sample::CLSID_SampleCounter) << R"(", "progid": ")"
                                  << sample::kProgId << R"(", "inproc_server": ")" << library_
                                  << R"(\u0000.evil"}]})";
  // The JSON escape puts a real NUL inside the path; the entry is refused and nothing is loaded.
  const auto [hr, description] = Create();
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
  EXPECT_TRUE(description.ends_with(": its path contains a NUL character")) << description;
  EXPECT_EQ(LoadedLibraryCount(), 0);
  ServerLibrary direct;
  std::string error;
  // Opening the library directly refuses such a path as well.
  EXPECT_FALSE(direct.Open(library_ + std::string(1, '\0') + ".evil", &error));
  EXPECT_EQ(error, "a library path must not contain a NUL character");
}

}  // namespace
