// Connection points: sink bookkeeping and event firing.
#include "platform/com/connection.h"

#include <algorithm>

namespace ts::com {

// Only references are kept, so the event description and the owner must outlive the point.
ConnectionPoint::ConnectionPoint(const InterfaceDesc& events, IUnknown& owner)
    : events_(events), owner_(owner) {}

ConnectionPoint::~ConnectionPoint() {
  // The sinks are moved out first, so a Release that calls back into this point finds an empty
  // list.
  std::vector<Sink> sinks;
  sinks.swap(sinks_);
  for (Sink& s : sinks) s.dispatch->Release();
}

void ConnectionPoint::SetAdviseHandler(std::function<void(DWORD, unsigned)> handler) {
  onAdvise_ = std::move(handler);
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef() { return owner_.AddRef(); }
ULONG ConnectionPoint::Release() { return owner_.Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = events_.iid;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  // The owner answers for the container, so an owner without IConnectionPointContainer fails here
  // with its own QueryInterface error.
  return owner_.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  void* p = nullptr;
  // The reference from the sink's QueryInterface is the one stored; no further AddRef is taken.
  if (Failed(sink->QueryInterface(events_.iid, &p)) || !p) return CONNECT_E_CANNOTCONNECT;
  // A sink of a dispatch interface is an IDispatch whatever IID it was asked for.
  sinks_.push_back(Sink{nextCookie_, static_cast<IDispatch*>(p)});
  *cookie = nextCookie_++;
  // Cookies rise from 1 and are never reused, and advised_ is not lowered by Unadvise: a third
  // successful Advise gets cookie 3 and earlier 2 even if the first two were undone.
  unsigned earlier = advised_++;
  if (onAdvise_) onAdvise_(*cookie, earlier);
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  auto it =
      std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.cookie == cookie; });
  if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
  IDispatch* sink = it->dispatch;
  // The entry is erased before Release, so a call that re-enters during Release sees the list
  // without it.
  sinks_.erase(it);
  sink->Release();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections) *connections = nullptr;
  return E_NOTIMPL;
}

HRESULT ConnectionPoint::Fire(DISPID id, std::span<VARIANT> args) {
  if (sinks_.empty()) return S_OK;
  // Invoke wants the arguments last-first.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  // Only the VARIANT structs are copied, not what they own, and nothing here clears them; args {a,
  // b, c} reach sinks as rgvarg {c, b, a}.
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr,
                    static_cast<UINT>(reversed.size()), 0};
  // Hold every sink for the duration: a sink may Unadvise itself or others while it runs.
  std::vector<ComPtr<IDispatch>> snapshot;
  // The snapshot fixes the sinks before any runs: one advised during firing is not called this
  // time, and one unadvised meanwhile still is.
  snapshot.reserve(sinks_.size());
  for (const Sink& s : sinks_) snapshot.emplace_back(s.dispatch);
  HRESULT first = S_OK;
  for (const ComPtr<IDispatch>& sink : snapshot) {
    HRESULT hr =
        sink->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    // Every sink is called, only the first failure is kept, and no sink result is asked for.
    if (Failed(hr) && Succeeded(first)) first = hr;
  }
  return first;
}

HRESULT ConnectionPoint::FireByName(std::string_view name, std::span<VARIANT> args) {
  const MemberDesc* m = FindMemberByName(events_, name);
  if (!m) return DISP_E_UNKNOWNNAME;
  return Fire(m->id, args);
}

HRESULT FindConnectionPointIn(std::span<ConnectionPoint* const> points, REFIID iid,
                              IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  for (ConnectionPoint* p : points) {
    if (p->Events().iid == iid) {
      // The first point whose event IID matches wins, and the caller gets it with one reference
      // added.
      p->AddRef();
      *point = p;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  return FindConnectionPointIn(points_, iid, point);
}

}  // namespace ts::com
