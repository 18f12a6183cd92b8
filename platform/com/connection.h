// Connection points: how a control hands events to the sinks that hosts connect. A control
// embeds one ConnectionPoint per event interface and a ConnectionPointContainer listing them.
// Apartment-threaded: Advise, Unadvise and Fire run on the control's thread.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/com/interfaces.h"
#include "platform/com/typelib.h"

namespace ts::com {

// One connection point, embedded in its control. Its reference count is the control's:
// AddRef/Release forward to `owner`, so the point lives exactly as long as the control.
class ConnectionPoint final : public IConnectionPoint {
 public:
  // `events` describes the event interface; `owner` is the control's IUnknown.
  ConnectionPoint(const InterfaceDesc& events, IUnknown& owner);
  ~ConnectionPoint();  // releases every connected sink
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  // Called after each successful Advise with the new cookie and the number of Advise calls
  // that succeeded before (0 on the first connection).
  void SetAdviseHandler(std::function<void(DWORD cookie, unsigned earlierConnections)> handler);

  // Calls event `id` on every connected sink through IDispatch::Invoke (DISPATCH_METHOD),
  // `args` in declaration order (an [in, out] argument is a VT_BYREF VARIANT pointing to the
  // caller's storage, which sinks may change). Sinks connected or disconnected during the
  // call are handled safely (each sink called is held by a reference while it runs). Returns
  // The control keeps itself alive while it fires (Fire takes no reference on the owner, so
  // it may run from the control's destructor). S_OK with no sinks, otherwise the first sink
  // failure's HRESULT (the remaining sinks are still called).
  HRESULT Fire(DISPID id, std::span<VARIANT> args = {});
  // Fire, looking the DISPID up by event name; DISP_E_UNKNOWNNAME for an unknown name.
  HRESULT FireByName(std::string_view name, std::span<VARIANT> args = {});
  bool HasSinks() const { return !sinks_.empty(); }
  const InterfaceDesc& Events() const { return events_; }

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

 private:
  struct Sink {
    DWORD cookie;
    IDispatch* dispatch;  // one reference held
  };
  const InterfaceDesc& events_;
  IUnknown& owner_;
  std::vector<Sink> sinks_;
  DWORD nextCookie_ = 1;
  unsigned advised_ = 0;
  std::function<void(DWORD, unsigned)> onAdvise_;
};

// FindConnectionPoint over a fixed list of points. A control that implements
// IConnectionPointContainer forwards FindConnectionPoint here.
HRESULT FindConnectionPointIn(std::span<ConnectionPoint* const> points, REFIID iid,
                              IConnectionPoint** point);

// IConnectionPointContainer over the object's own connection points: FindConnectionPoint
// searches them as FindConnectionPointIn does; EnumConnectionPoints is not offered
// (E_NOTIMPL, with *points null). The points are given by address at construction (members
// declared later may still be unbuilt then) and must live as long as the object.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
 public:
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 protected:
  explicit ConnectionPointContainerImpl(std::initializer_list<ConnectionPoint*> points)
      : points_(points) {}
  ~ConnectionPointContainerImpl() = default;

 private:
  std::vector<ConnectionPoint*> points_;
};

}  // namespace ts::com
