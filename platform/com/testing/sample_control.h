// The sample control used by the COM layer's tests and by docs/com-layer.md: a counter with a
// dual interface, an event interface, a packed record and an enumeration. Hosts reach it
// only through the COM layer (this header gives them its identifiers and record layout).
#pragma once

#include <cstddef>

#include "platform/com/interfaces.h"

namespace sample {

using namespace ts::com;

constexpr GUID LIBID_SampleLib = MakeGuid("{5D0C2A41-7E0B-4E53-9B0C-3A1F6C2D8E01}");
constexpr CLSID CLSID_SampleCounter = MakeGuid("{5D0C2A41-7E0B-4E53-9B0C-3A1F6C2D8E02}");
constexpr IID IID_ISampleCounter = MakeGuid("{5D0C2A41-7E0B-4E53-9B0C-3A1F6C2D8E03}");
constexpr IID DIID_SampleEvents = MakeGuid("{5D0C2A41-7E0B-4E53-9B0C-3A1F6C2D8E04}");
constexpr GUID GUID_SamplePoint = MakeGuid("{5D0C2A41-7E0B-4E53-9B0C-3A1F6C2D8E05}");
constexpr GUID GUID_SampleColor = MakeGuid("{5D0C2A41-7E0B-4E53-9B0C-3A1F6C2D8E06}");
constexpr CLSID CLSID_SamplePage = MakeGuid("{5D0C2A41-7E0B-4E53-9B0C-3A1F6C2D8E07}");
constexpr const char* kProgId = "Sample.Counter";

enum SampleColor : LONG { scRed = 0, scGreen = 1, scBlue = 2 };

#pragma pack(push, 1)
struct SamplePoint {
  BSTR Name;
  LONG Count;
  VARIANT_BOOL Visible;  // leaves Weight at an odd offset on purpose
  double Weight;
};
#pragma pack(pop)
static_assert(offsetof(SamplePoint, Weight) == sizeof(BSTR) + 6);

// DISPIDs of ISampleCounter.
enum : DISPID {
  DISPID_Add = 1,
  DISPID_Total = 2,
  DISPID_Label = 3,
  DISPID_Describe = 4,
  DISPID_Point = 5,
  DISPID_Color = 6,
  DISPID_Fail = 7,
  DISPID_FailWith = 8,
  DISPID_Press = 9,
};
// DISPIDs of the events.
enum : DISPID { DISPID_Changed = 1, DISPID_KeyPress = 2, DISPID_Created = 3 };

// The dual interface: IDispatch's slots, then the members in their slot order.
struct ISampleCounter : IDispatch {
  virtual HRESULT Add(LONG amount, LONG* total) = 0;
  virtual HRESULT get_Total(LONG* value) = 0;
  virtual HRESULT put_Total(LONG value) = 0;
  virtual HRESULT get_Label(BSTR* value) = 0;
  virtual HRESULT put_Label(BSTR value) = 0;
  virtual HRESULT Describe(BSTR prefix, SHORT times, VARIANT_BOOL loud, BSTR* text) = 0;
  virtual HRESULT get_Point(SamplePoint* value) = 0;
  virtual HRESULT put_Point(SamplePoint value) = 0;
  virtual HRESULT get_Color(SampleColor* value) = 0;
  virtual HRESULT put_Color(SampleColor value) = 0;
  virtual HRESULT Fail(BSTR message) = 0;
  virtual HRESULT FailWith(LONG code) = 0;
  virtual HRESULT Press(SHORT* key) = 0;

 protected:
  ~ISampleCounter() = default;
};

}  // namespace sample
