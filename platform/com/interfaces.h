// The interfaces of the COM layer as abstract classes in COM's vtable order (IUnknown first,
// each interface's own methods after its base's). Implementations follow the rules of COM:
// reference counts start at 1 for the creator, QueryInterface AddRefs what it hands out, out
// pointers are set to null on failure. Objects are apartment-threaded: call them from the
// thread that created them, unless an implementation says otherwise.
#pragma once

#include "platform/com/base.h"
#include "platform/com/variant.h"

class QWidget;

namespace ts::com {

struct TypeLibraryDesc;
struct CoClassDesc;
struct ITypeInfo;  // not provided by this layer: GetTypeInfo answers E_NOTIMPL

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;  // objects die through Release, never through delete
};
constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");

struct IClassFactory : IUnknown {
  // Creates an uninitialised object and hands out its `iid` interface. Returns
  // CLASS_E_NOAGGREGATION when `outer` is not null (aggregation is not supported),
  // E_NOINTERFACE when the object lacks `iid`, E_OUTOFMEMORY, or a failure of the object's
  // construction.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  // Locks (TRUE) or unlocks the library in memory: DllCanUnloadNow answers S_FALSE while
  // locks are held.
  virtual HRESULT LockServer(INT lock) = 0;

 protected:
  ~IClassFactory() = default;
};
constexpr IID IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");

struct IDispatch : IUnknown {
  // This layer keeps type information as static descriptions (IProvideTypeDescription):
  // GetTypeInfoCount gives 0 and GetTypeInfo E_NOTIMPL.
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
  // Maps names[0] (a member, case-insensitive) and names[1..] (its parameters) to ids:
  // ids[0] the member's DISPID, ids[i] the parameter's position. Unknown names get
  // DISPID_UNKNOWN and the call returns DISP_E_UNKNOWNNAME.
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                DISPID* ids) = 0;
  // Calls member `id` as `flags` says (see DISPATCH_*), arguments in `params` (reverse
  // order, see DISPPARAMS). The result goes to `result` when it is not null (the caller
  // owns it; Invoke overwrites it without clearing, so pass an empty VARIANT). Failures:
  // DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT, DISP_E_PARAMNOTOPTIONAL, DISP_E_PARAMNOTFOUND,
  // DISP_E_NONAMEDARGS, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW (with *argError the index into
  // rgvarg), and DISP_E_EXCEPTION when the member failed and `exception` was given (its scode then
  // holds the member's HRESULT and its description the error info). Without `exception` the
  // member's HRESULT is returned.
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* exception, UINT* argError) = 0;

 protected:
  ~IDispatch() = default;
};
constexpr IID IID_IDispatch = MakeGuid("{00020400-0000-0000-C000-000000000046}");

struct IConnectionPointContainer;
struct IEnumConnections;       // not provided: EnumConnections answers E_NOTIMPL
struct IEnumConnectionPoints;  // not provided: EnumConnectionPoints answers E_NOTIMPL

struct IConnectionPoint : IUnknown {
  // The IID of the event interface this point serves.
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  // Connects `sink` (which must answer QueryInterface for the event IID) and returns a
  // cookie > 0 for Unadvise. CONNECT_E_CANNOTCONNECT when the sink lacks the interface.
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  // Disconnects; CONNECT_E_NOCONNECTION for an unknown cookie.
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;

 protected:
  ~IConnectionPoint() = default;
};
constexpr IID IID_IConnectionPoint = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  // The connection point for event interface `iid`; CONNECT_E_NOCONNECTION when none.
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};
constexpr IID IID_IConnectionPointContainer = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");

struct IErrorInfo : IUnknown {
  virtual HRESULT GetGUID(GUID* guid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;            // caller frees
  virtual HRESULT GetDescription(BSTR* description) = 0;  // caller frees
  virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;        // caller frees
  virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

 protected:
  ~IErrorInfo() = default;
};
constexpr IID IID_IErrorInfo = MakeGuid("{1CF2B120-547D-101B-8E65-08002B2BD119}");

struct ICreateErrorInfo : IUnknown {
  virtual HRESULT SetGUID(REFGUID guid) = 0;
  virtual HRESULT SetSource(LPCOLESTR source) = 0;
  virtual HRESULT SetDescription(LPCOLESTR description) = 0;
  virtual HRESULT SetHelpFile(LPCOLESTR helpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

 protected:
  ~ICreateErrorInfo() = default;
};
constexpr IID IID_ICreateErrorInfo = MakeGuid("{22F03340-547D-101B-8E65-08002B2BD119}");

struct ISupportErrorInfo : IUnknown {
  // S_OK when failures of interface `iid` leave error info, S_FALSE otherwise.
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};
constexpr IID IID_ISupportErrorInfo = MakeGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");

// Ours: hands a host the static description of the object's class (its interfaces, events,
// records and enumerations). The description stays valid while the host holds any
// reference on the object.
struct IProvideTypeDescription : IUnknown {
  virtual HRESULT GetClassDescription(const CoClassDesc** description) = 0;

 protected:
  ~IProvideTypeDescription() = default;
};
constexpr IID IID_IProvideTypeDescription = MakeGuid("{6B1C0E52-3A5F-4C1D-9E27-0F4A8B3D7C61}");

// Ours, in the role of OLE's IOleWindow: a host in the same process obtains the control's
// widget and embeds it (reparents it into its own window). The control keeps owning the
// widget until the host reparents it; the widget lives as long as the control.
struct IWidgetWindow : IUnknown {
  // E_POINTER for a null out pointer; E_FAIL when the control has no widget.
  virtual HRESULT GetWidget(QWidget** widget) = 0;

 protected:
  ~IWidgetWindow() = default;
};
constexpr IID IID_IWidgetWindow = MakeGuid("{3E8A4D17-96B2-4F0C-8A51-7C2E9D06B4F3}");

// Smart pointer that holds one reference. Attach takes over a reference; copying AddRefs.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  explicit ComPtr(T* p) : p_(p) {  // AddRefs
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(o.Detach()) {}
  ComPtr& operator=(ComPtr o) noexcept {
    T* old = p_;
    p_ = o.Detach();
    o.p_ = old;
    return *this;
  }
  ~ComPtr() { Reset(); }

  static ComPtr Attach(T* owned) {
    ComPtr r;
    r.p_ = owned;
    return r;
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  void Reset() {
    if (p_) {
      T* p = p_;
      p_ = nullptr;
      p->Release();
    }
  }
  // For out parameters: releases the current pointer and hands out the slot to fill.
  T** Out() {
    Reset();
    return &p_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  // QueryInterface for another interface U with identifier `iid`.
  template <class U>
  HRESULT As(REFIID iid, ComPtr<U>* out) const {
    if (!p_) return E_POINTER;
    return p_->QueryInterface(iid, out->OutVoid());
  }

 private:
  T* p_ = nullptr;
};

}  // namespace ts::com
