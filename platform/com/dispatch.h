// Table-driven IDispatch: GetIDsOfNames and Invoke for any interface described in a
// type-library description (typelib.h). A control declares, per member, a C++ member
// function; Invoke checks counts and names, coerces each argument to its declared type and
// calls the function. Apartment-threaded like the object that owns the dispatcher.
#pragma once

#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/errorinfo.h"
#include "platform/com/interfaces.h"
#include "platform/com/typelib.h"

namespace ts::com {

// Calls one member on `object`. `args` are the member's parameters in declaration order,
// each already of its declared type (an [in, out] parameter is VT_BYREF | type, pointing to
// the caller's storage). `result` is VT_EMPTY on entry and receives the [out, retval] value.
using MemberHandler = HRESULT (*)(void* object, const MemberDesc& member, std::span<VARIANT> args,
                                  VARIANT* result);

struct MemberBinding {
  DISPID id;
  MemberKind kind;
  MemberHandler handler;
};

// The dispatcher of one interface of one object. It does not own `object`; the object owns
// the dispatcher and forwards its IDispatch methods to it.
class Dispatcher {
 public:
  // `source` names the object in error info (its ProgID, say). A member of `iface` without a
  // binding answers E_NOTIMPL.
  Dispatcher(const InterfaceDesc& iface, std::span<const MemberBinding> bindings, void* object,
             std::string_view source);

  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids) const;
  // See IDispatch::Invoke. An exception escaping a member becomes a failure through
  // ErrorFromException (E_UNEXPECTED or the ComError code) with the message as error info.
  // When the member fails and `exception` is given, the error info of this thread is moved
  // into it and DISP_E_EXCEPTION is returned (scode = the member's HRESULT).
  HRESULT Invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                 UINT* argError) const;

  const InterfaceDesc& Interface() const { return iface_; }

 private:
  const MemberDesc* Resolve(DISPID id, WORD flags) const;
  MemberHandler HandlerFor(const MemberDesc& member) const;

  const InterfaceDesc& iface_;
  std::span<const MemberBinding> bindings_;
  void* object_;
  std::string source_;
};

// IDispatch's four methods for an object whose dual or dispatch interface is `Interface`
// (which derives from IDispatch): derive from DispatchImpl<IMyControl> instead of IMyControl
// and the object only implements its members and IUnknown. Bindings are made with
// Bind<&IMyControl::Member>().
//
// A dispatch-only interface has no vtable of its own: derive from DispatchImpl<IDispatch>,
// bind the members of the class itself (Bind<&MyControl::Member>()) and pass `this` as the
// object those members are called on.
template <class Interface>
class DispatchImpl : public Interface {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return dispatcher_.GetIDsOfNames(names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override {
    return dispatcher_.Invoke(id, flags, params, result, exception, argError);
  }

 protected:
  DispatchImpl(const InterfaceDesc& iface, std::span<const MemberBinding> bindings,
               std::string_view source)
      : dispatcher_(iface, bindings, static_cast<Interface*>(this), source) {}
  // For bindings made on `Object`, the class that derives from this one: `self` is that
  // object (its `this`), the pointer every bound member is called on.
  template <class Object>
  DispatchImpl(const InterfaceDesc& iface, std::span<const MemberBinding> bindings,
               std::string_view source, Object* self)
      : dispatcher_(iface, bindings, static_cast<void*>(self), source) {
    static_assert(std::is_base_of_v<DispatchImpl, Object>,
                  "the bound object must be the one that derives from DispatchImpl");
  }
  ~DispatchImpl() = default;

 private:
  Dispatcher dispatcher_;
};

// ---------------------------------------------------------------------------------------
// Bind<&T::Member>() makes a MemberHandler from a member function
//   HRESULT T::Member(P1, P2, ..., [R* retval])
// Parameter types: BSTR, LONG (int32_t), SHORT / VARIANT_BOOL (int16_t, read as the declared
// type says), double, bool, an enum (read from VT_I4), IDispatch*, IUnknown*, a record struct
// (by value, const reference or pointer), and pointers to those for [in, out] parameters.
// When the member has a result, the function's last parameter is a pointer to it: the
// handler passes a zero-initialised local and moves it into the result VARIANT (a BSTR,
// interface or record's BSTR fields are taken over, not copied).
namespace detail {

template <class P>
P ArgFrom(VARIANT& v) {
  using D = std::remove_cvref_t<P>;
  if constexpr (std::is_pointer_v<D>) {
    using E = std::remove_pointer_t<D>;
    if constexpr (std::is_class_v<E>) {
      return static_cast<D>(v.record.pvRecord);
    } else if constexpr (std::is_same_v<D, IUnknown*>) {
      return v.punkVal;
    } else if constexpr (std::is_same_v<D, IDispatch*>) {
      return v.pdispVal;
    } else if constexpr (std::is_same_v<D, BSTR>) {
      return v.bstrVal;
    } else {
      return static_cast<D>(v.byref);  // [in, out] scalar
    }
  } else if constexpr (std::is_class_v<D>) {
    return *static_cast<D*>(v.record.pvRecord);
  } else if constexpr (std::is_same_v<D, bool>) {
    return v.boolVal != 0;
  } else if constexpr (std::is_same_v<D, double>) {
    return v.dblVal;
  } else if constexpr (std::is_same_v<D, SHORT>) {
    return v.vt == VT_BOOL ? v.boolVal : v.iVal;
  } else if constexpr (std::is_enum_v<D> || std::is_same_v<D, LONG>) {
    return static_cast<D>(v.lVal);
  } else {
    static_assert(sizeof(D) == 0, "unsupported parameter type");
  }
}

// Moves `value` into `result` as the member's declared result type says.
template <class R>
HRESULT StoreResult(R& value, const TypeRef& type, VARIANT* result) {
  if constexpr (std::is_class_v<R>) {
    if (!type.recordType || type.recordType->size != sizeof(R)) return E_UNEXPECTED;
    void* block = RecordCreate(*type.recordType);
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(block, &value, sizeof(R));  // takes over the BSTR fields
    std::memset(static_cast<void*>(&value), 0, sizeof(R));
    result->vt = VT_RECORD;
    result->record = RecordRef{block, type.recordType};
  } else if constexpr (std::is_same_v<R, BSTR>) {
    result->vt = VT_BSTR;
    result->bstrVal = value;
    value = nullptr;
  } else if constexpr (std::is_same_v<R, IDispatch*>) {
    result->vt = VT_DISPATCH;
    result->pdispVal = value;
    value = nullptr;
  } else if constexpr (std::is_same_v<R, IUnknown*>) {
    result->vt = VT_UNKNOWN;
    result->punkVal = value;
    value = nullptr;
  } else if constexpr (std::is_same_v<R, double>) {
    result->vt = VT_R8;
    result->dblVal = value;
  } else if constexpr (std::is_same_v<R, bool>) {
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  } else if constexpr (std::is_same_v<R, SHORT>) {
    if (type.vt == VT_BOOL) {
      result->vt = VT_BOOL;
      result->boolVal = value;
    } else {
      result->vt = VT_I2;
      result->iVal = value;
    }
  } else if constexpr (std::is_enum_v<R> || std::is_same_v<R, LONG>) {
    result->vt = VT_I4;
    result->lVal = static_cast<LONG>(value);
  } else {
    static_assert(sizeof(R) == 0, "unsupported result type");
  }
  return S_OK;
}

// Frees what a failed member may have left in its result local.
template <class R>
void DiscardResult(R& value, const TypeRef& type) {
  if constexpr (std::is_class_v<R>) {
    if (type.recordType && type.recordType->size == sizeof(R))
      RecordClear(*type.recordType, &value);
  } else if constexpr (std::is_same_v<R, BSTR>) {
    SysFreeString(value);
  } else if constexpr (std::is_same_v<R, IDispatch*> || std::is_same_v<R, IUnknown*>) {
    if (value) value->Release();
  }
}

template <auto Method, class T, class... P>
HRESULT Call(HRESULT (T::*)(P...), void* object, const MemberDesc& member, std::span<VARIANT> args,
             VARIANT* result) {
  T* self = static_cast<T*>(object);
  constexpr size_t n = sizeof...(P);
  using Params = std::tuple<P...>;
  if constexpr (n > 0) {
    using Last = std::tuple_element_t<n - 1, Params>;
    // An [in] BSTR or interface pointer is a pointer too; only other pointers can be results.
    if constexpr (std::is_pointer_v<Last> && !std::is_same_v<Last, BSTR> &&
                  !std::is_same_v<Last, IUnknown*> && !std::is_same_v<Last, IDispatch*>) {
      if (member.result.vt != VT_EMPTY) {
        using Out = std::remove_pointer_t<Last>;
        if (args.size() != n - 1) return E_UNEXPECTED;  // binding and description disagree
        Out value{};
        HRESULT hr = [&]<size_t... I>(std::index_sequence<I...>) {
          return (self->*Method)(ArgFrom<std::tuple_element_t<I, Params>>(args[I])..., &value);
        }
        (std::make_index_sequence<n - 1>{});
        if (Failed(hr)) {
          DiscardResult(value, member.result);
          return hr;
        }
        return StoreResult(value, member.result, result);
      }
    }
  }
  if (member.result.vt != VT_EMPTY || args.size() != n) return E_UNEXPECTED;
  return [&]<size_t... I>(std::index_sequence<I...>) {
    return (self->*Method)(ArgFrom<std::tuple_element_t<I, Params>>(args[I])...);
  }
  (std::make_index_sequence<n>{});
}

}  // namespace detail

template <auto Method>
constexpr MemberHandler Bind() {
  return [](void* object, const MemberDesc& member, std::span<VARIANT> args,
            VARIANT* result) -> HRESULT {
    return detail::Call<Method>(Method, object, member, args, result);
  };
}

}  // namespace ts::com
