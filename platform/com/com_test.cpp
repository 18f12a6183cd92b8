// Tests of the value types: GUID text, BSTR layout and ownership, VARIANT copies and
// conversions, per-thread error info.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "common/codepage.h"
#include "platform/com/com.h"

using namespace ts::com;

namespace {

// MakeGuid is constexpr, so the registry text is parsed at compile time; Data4 holds the last
// eight bytes, with the first byte of the "8D68" group at index 0 and the final byte at index 7.
TEST(Guid, ParsesAndFormatsTheRegistryForm) {
  constexpr GUID g = MakeGuid("{788346E8-07D7-42B8-8D68-BBD8D7C6BFE5}");
  EXPECT_EQ(g.Data1, 0x788346E8u);
  EXPECT_EQ(g.Data2, 0x07D7);
  EXPECT_EQ(g.Data3, 0x42B8);
  EXPECT_EQ(g.Data4[0], 0x8D);
  EXPECT_EQ(g.Data4[7], 0xE5);
  EXPECT_EQ(FormatGuid(g), "{788346E8-07D7-42B8-8D68-BBD8D7C6BFE5}");
  EXPECT_EQ(ParseGuid("{788346e8-07d7-42b8-8d68-bbd8d7c6bfe5}"), g);
  // Each bad text yields no value: empty, braces missing, closing brace missing, trailing text, a
  // wrong separator, a non-hex digit, and a group one digit short.
  for (const char* bad :
       {"", "788346E8-07D7-42B8-8D68-BBD8D7C6BFE5", "{788346E8-07D7-42B8-8D68-BBD8D7C6BFE5",
        "{788346E8-07D7-42B8-8D68-BBD8D7C6BFE5}x", "{788346E8+07D7-42B8-8D68-BBD8D7C6BFE5}",
        "{788346G8-07D7-42B8-8D68-BBD8D7C6BFE5}", "{788346E8-07D7-42B8-8D6-8BBD8D7C6BFE5}"})
    EXPECT_FALSE(ParseGuid(bad)) << bad;
}

TEST(Bstr, StoresItsByteLengthBeforeTheCharactersAndAllowsEmbeddedZeros) {
  const char16_t text[] = u"a\0b";
  Bstr b(SysAllocStringLen(text, 3));
  ASSERT_NE(b.Get(), nullptr);
  EXPECT_EQ(b.Length(), 3u);
  EXPECT_EQ(SysStringByteLen(b.Get()), 6u);
  // The byte length counts two bytes per UTF-16 unit, so 3 characters give 6, and that 6 sits in
  // the four bytes just before the returned pointer.
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const char*>(b.Get()) - 4, 4);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(b.Get()[3], 0);  // terminated
  EXPECT_EQ(b.View(), std::u16string_view(text, 3));

  Bstr zeros(SysAllocStringLen(nullptr, 2));
  EXPECT_EQ(zeros.View(), std::u16string_view(u"\0\0", 2));
  // A null BSTR is the empty string everywhere.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(BstrToUtf8(nullptr), "");
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
  // 0x7FFFFFFF characters need 0xFFFFFFFE bytes, and with the 4-byte prefix and the 2-byte
  // terminator the block passes what a 32-bit length holds, so null comes back.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x7FFFFFFF), nullptr);  // refused, not wrapped

  BSTR target = SysAllocString(u"old");
  // SysReAllocString replaces the string behind target and updates the pointer, so only the new
  // value is freed at the end.
  ASSERT_TRUE(SysReAllocString(&target, u"new text"));
  EXPECT_EQ(BstrView(target), u"new text");
  SysFreeString(target);
}

TEST(Bstr, ConvertsCodePage936AndUtf8AtTheEdges) {
  // The text goes to code page 936 and back, and the BSTR must match it in both directions.
  Bstr a = Bstr::FromAnsi(ts::Utf8ToAnsi("密码器:"));
  EXPECT_EQ(a.View(), u"密码器:");
  EXPECT_EQ(BstrToAnsi(a.Get()), ts::Utf8ToAnsi("密码器:"));
  // A character with no code page 936 form, written here as two UTF-16 units, becomes a single
  // question mark; the 5 passes through.
  Bstr euro = Bstr::FromUtf8("😀5");  // code page 936 has no emoji
  EXPECT_EQ(BstrToAnsi(euro.Get()), "?5");
}

TEST(Variant, CopyIsDeepAndClearReleasesWhatIsOwned) {
  Variant a(MakeVariantUtf8("text"));
  Variant b;
  ASSERT_EQ(VariantCopy(b.Get(), a.Get()), S_OK);
  // The copy owns its own BSTR, so clearing a afterwards leaves b's text intact.
  EXPECT_NE(a->bstrVal, b->bstrVal);
  EXPECT_EQ(BstrToUtf8(b->bstrVal), "text");
  ASSERT_EQ(VariantClear(a.Get()), S_OK);
  EXPECT_EQ(a->vt, VT_EMPTY);
  EXPECT_EQ(BstrToUtf8(b->bstrVal), "text");

  VARIANT bad;
  VariantInit(&bad);
  // A VARTYPE the layer does not know is refused by both clearing and copying.
  bad.vt = 77;
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantCopy(b.Get(), &bad), DISP_E_BADVARTYPE);

  // A by-reference value is copied as the reference; VariantCopyInd copies the value.
  LONG target = 41;
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_I4;
  ref.plVal = &target;
  Variant c;
  ASSERT_EQ(VariantCopy(c.Get(), &ref), S_OK);
  // The plain copy keeps VT_BYREF, so c points at target rather than holding 41.
  EXPECT_EQ(c->plVal, &target);
  ASSERT_EQ(VariantCopyInd(c.Get(), &ref), S_OK);
  // VariantCopyInd drops VT_BYREF and reads 41 through the pointer.
  EXPECT_EQ(c->vt, VT_I4);
  EXPECT_EQ(c->lVal, 41);
}

TEST(Variant, ChangeTypeCoversTheSubset) {
  struct Case {
    const char* name;
    VARIANT from;
    VARTYPE to;
    HRESULT hr;
    double number;     // expected value for numeric and boolean targets
    const char* text;  // expected value for BSTR targets
  };
  // number holds the expected result: 2.5 and 3.5 round to the even neighbour (2 and 4), -1.6
  // rounds to -2, 40000 is past a short's 32767, 3e9 is past a long's 2147483647, and booleans
  // compare as -1 for true and 0 for false.
  const Case cases[] = {
      {"empty to long", VARIANT{}, VT_I4, S_OK, 0, nullptr},
      {"empty to text", VARIANT{}, VT_BSTR, S_OK, 0, ""},
      {"double to long, tie to even", MakeVariantR8(2.5), VT_I4, S_OK, 2, nullptr},
      {"double to long, tie to even up", MakeVariantR8(3.5), VT_I4, S_OK, 4, nullptr},
      {"negative double to short", MakeVariantR8(-1.6), VT_I2, S_OK, -2, nullptr},
      {"long to short overflow", MakeVariantI4(40000), VT_I2, DISP_E_OVERFLOW, 0, nullptr},
      {"double to long overflow", MakeVariantR8(3e9), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
      {"number to bool", MakeVariantI4(7), VT_BOOL, S_OK, -1, nullptr},
      {"bool to long", MakeVariantBool(true), VT_I4, S_OK, -1, nullptr},
      {"text to double", MakeVariantUtf8(" 12.5 "), VT_R8, S_OK, 12.5, nullptr},
      {"text to long", MakeVariantUtf8("-3"), VT_I4, S_OK, -3, nullptr},
      {"bad text to long", MakeVariantUtf8("3x"), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"empty text to long", MakeVariantUtf8(""), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
      {"word to bool", MakeVariantUtf8("TRUE"), VT_BOOL, S_OK, -1, nullptr},
      {"zero text to bool", MakeVariantUtf8("0"), VT_BOOL, S_OK, 0, nullptr},
      {"double to text", MakeVariantR8(210.0), VT_BSTR, S_OK, 0, "210"},
      {"fraction to text", MakeVariantR8(0.1), VT_BSTR, S_OK, 0, "0.1"},
      {"bool to text", MakeVariantBool(false), VT_BSTR, S_OK, 0, "False"},
      {"long to dispatch", MakeVariantI4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Each case converts from a local copy, which is cleared afterwards and so frees the BSTR that
    // the table's MakeVariantUtf8 call allocated.
    VARIANT from = c.from;
    Variant to;
    EXPECT_EQ(VariantChangeType(to.Get(), &from, 0, c.to), c.hr) << c.name;
    if (c.hr == S_OK) {
      EXPECT_EQ(to->vt, c.to) << c.name;
      switch (c.to) {
        case VT_I2:
          EXPECT_EQ(to->iVal, c.number) << c.name;
          break;
        case VT_I4:
          EXPECT_EQ(to->lVal, c.number) << c.name;
          break;
        case VT_R8:
          EXPECT_EQ(to->dblVal, c.number) << c.name;
          break;
        case VT_BOOL:
          EXPECT_EQ(to->boolVal, c.number) << c.name;
          break;
        case VT_BSTR:
          EXPECT_EQ(BstrToUtf8(to->bstrVal), c.text) << c.name;
          break;
      }
    } else {
      EXPECT_EQ(to->vt, VT_EMPTY) << c.name;
    }
    VariantClear(&from);
  }
}

TEST(Variant, ChangeTypeInPlaceReplacesTheValue) {
  VARIANT v = MakeVariantUtf8("42");
  // Source and destination are the same VARIANT; on success the text is replaced by the long.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 42);
  VARIANT t = MakeVariantUtf8("nope");
  EXPECT_EQ(VariantChangeType(&t, &t, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(t.vt, VT_BSTR);  // left as it was
  VariantClear(&t);
}

TEST(ErrorInfo, EachThreadHasItsOwnSlot) {
  EXPECT_EQ(ReportError(E_FAIL, IID_IDispatch, "src", "main thread"), E_FAIL);
  std::optional<std::string> other;
  std::thread([&] {
    ReportError(E_FAIL, IID_IDispatch, "src", "worker");
    other = TakeErrorDescription();
  }).join();
  EXPECT_EQ(other, "worker");
  IErrorInfo* info = nullptr;
  // GetErrorInfo hands over the main thread's entry with one reference, which the caller releases.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  BSTR d = nullptr, s = nullptr;
  GUID g;
  info->GetDescription(&d);
  info->GetSource(&s);
  info->GetGUID(&g);
  EXPECT_EQ(BstrToUtf8(d), "main thread");
  EXPECT_EQ(BstrToUtf8(s), "src");
  EXPECT_EQ(g, IID_IDispatch);
  SysFreeString(d);
  SysFreeString(s);
  info->Release();
  // The first call took the entry, so a second finds nothing and returns S_FALSE with a null
  // pointer.
  EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
  EXPECT_EQ(info, nullptr);
}

TEST(ErrorInfo, ExceptionsBecomeCodesWithTheirMessage) {
  struct Case {
    std::exception_ptr error;
    HRESULT hr;
    const char* text;
  };
  // runtime_error and bad_alloc keep their what() text, ComError keeps its code, bad_alloc maps to
  // E_OUTOFMEMORY, and a thrown value that is not an exception gives E_UNEXPECTED with an empty
  // description.
  const Case cases[] = {
      {std::make_exception_ptr(std::runtime_error("cannot open")), E_UNEXPECTED, "cannot open"},
      {std::make_exception_ptr(ComError(E_INVALIDARG, "bad align")), E_INVALIDARG, "bad align"},
      {std::make_exception_ptr(std::bad_alloc()), E_OUTOFMEMORY, "std::bad_alloc"},
      {std::make_exception_ptr(42), E_UNEXPECTED, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorFromException(c.error, IID_IDispatch, "x"), c.hr);
    EXPECT_EQ(TakeErrorDescription(), c.text);
  }
  // Messages in code page 936 are decoded as such.
  std::string ansi = ts::Utf8ToAnsi("打印机");
  EXPECT_EQ(ErrorFromException(std::make_exception_ptr(std::runtime_error(ansi)), IID_IDispatch,
                               "x", MessageEncoding::Ansi),
            E_UNEXPECTED);
  EXPECT_EQ(TakeErrorDescription(), "打印机");
  // GuardMember reports S_OK for a callable that returns nothing and passes a returned HRESULT
  // through unchanged.
  EXPECT_EQ(GuardMember(IID_IDispatch, "x", [] {}), S_OK);
  EXPECT_EQ(GuardMember(IID_IDispatch, "x", [] { return S_FALSE; }), S_FALSE);
}

// A dispatch-only object whose IDispatch does not sit at the start of the object: the bound
// members must still be called on the object itself.
struct Ballast {
  // The virtual destructor and the words put a vtable pointer and data first, so Tally's IDispatch
  // base starts past offset zero.
  virtual ~Ballast() = default;
  long long words[3] = {7, 7, 7};
};
// Add (DISPID 1) takes one long and returns a long; Total (DISPID 2) has only a getter.
constexpr ParamDesc kAmountParam[] = {{"Amount", kLong}};
constexpr MemberDesc kTallyMembers[] = {
    {1, "Add", MemberKind::Method, kAmountParam, kLong},
    {2, "Total", MemberKind::PropertyGet, {}, kLong},
};
constexpr InterfaceDesc kTallyInterface{"_DTally",
                                        MakeGuid("{0B6E1D52-3C1A-4F7E-9A41-6D2C8E5F7A10}"), "",
                                        kDispatchOnly, kTallyMembers};

class Tally final : public Ballast, public DispatchImpl<IDispatch> {
 public:
  // Passing this makes the dispatcher call the bound members on the Tally pointer rather than on
  // its IDispatch base.
  Tally() : DispatchImpl(kTallyInterface, kBindings, "Test.Tally", this) {}
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT Add(LONG amount, LONG* total) {
    *total = total_ += amount;
    return S_OK;
  }
  HRESULT get_Total(LONG* value) {
    *value = total_;
    return S_OK;
  }

 private:
  // Each binding's id and kind must equal a row of kTallyMembers, since the dispatcher looks
  // handlers up by both.
  static constexpr MemberBinding kBindings[] = {
      {1, MemberKind::Method, Bind<&Tally::Add>()},
      {2, MemberKind::PropertyGet, Bind<&Tally::get_Total>()},
  };
  LONG total_ = 40;
};

TEST(Dispatch, MembersBoundOnTheObjectRunOnItWhereverItsIDispatchSits) {
  Tally tally;
  IDispatch* dispatch = &tally;
  ASSERT_NE(static_cast<void*>(dispatch), static_cast<void*>(&tally));  // the premise

  // Upper-case TOTAL still finds Total, so member names match without regard to case.
  OLECHAR name[] = u"TOTAL";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 2);

  VARIANT arg = MakeVariantI4(2);
  DISPPARAMS params{&arg, nullptr, 1, 0};
  Variant result;
  ASSERT_EQ(
      dispatch->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &params, result.Get(), nullptr, nullptr),
      S_OK);
  EXPECT_EQ(result.Get()->lVal, 42);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  ASSERT_EQ(dispatch->Invoke(2, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, result.Get(), nullptr,
                             nullptr),
            S_OK);
  // Total also reads 42, so Add changed the same object the getter reads.
  EXPECT_EQ(result.Get()->lVal, 42);
  // count starts at 9 to show that GetTypeInfoCount writes it; DispatchImpl reports no type info.
  UINT count = 9;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
}

TEST(Hresult, NamesKnownCodesAndPrintsOthersInHex) {
  EXPECT_EQ(HresultName(DISP_E_BADPARAMCOUNT), "DISP_E_BADPARAMCOUNT");
  EXPECT_EQ(HresultName(MakeHresult(0x80041234)), "0x80041234");
  EXPECT_TRUE(Failed(E_UNEXPECTED));
  EXPECT_TRUE(Succeeded(S_FALSE));
}

}  // namespace
