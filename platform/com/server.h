// Writing an in-process server: per-library object counting for DllCanUnloadNow, a reference
// counted object base, a generic class factory, and the helpers behind DllGetClassObject,
// DllRegisterServer and DllUnregisterServer. Thread-safe: counters are atomic.
//
// A library defines one ServerModule and exports (as extern "C", see docs/com-layer.md):
//   HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, void** object);
//   HRESULT DllCanUnloadNow();
//   HRESULT DllRegisterServer();
//   HRESULT DllUnregisterServer();
//   HRESULT DllGetTypeLibrary(const ts::com::TypeLibraryDesc** library);  // for `comhost idl`
#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <vector>

#include "platform/com/interfaces.h"
#include "platform/com/typelib.h"

// Marks the exports of a server library (default symbol visibility).
#define TS_COM_EXPORT extern "C" __attribute__((visibility("default")))

// Defines the five exports of a server library over `module`, an expression that yields the
// library's ServerModule& (write it once, at namespace scope, in one source file):
//   TS_COM_SERVER_EXPORTS(mylib::ThisModule())
#define TS_COM_SERVER_EXPORTS(module)                                                              \
  TS_COM_EXPORT ::ts::com::HRESULT DllGetClassObject(const ::ts::com::GUID& clsid,                 \
                                                     const ::ts::com::GUID& iid, void** obj) {     \
    return (module).GetClassObject(clsid, iid, obj);                                               \
  }                                                                                                \
  TS_COM_EXPORT ::ts::com::HRESULT DllCanUnloadNow() { return (module).CanUnloadNow(); }           \
  TS_COM_EXPORT ::ts::com::HRESULT DllRegisterServer() {                                           \
    return (module).RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));             \
  }                                                                                                \
  TS_COM_EXPORT ::ts::com::HRESULT DllUnregisterServer() { return (module).UnregisterServer(); }   \
  TS_COM_EXPORT ::ts::com::HRESULT DllGetTypeLibrary(const ::ts::com::TypeLibraryDesc** library) { \
    return (module).GetTypeLibrary(library);                                                       \
  }

namespace ts::com {

// Creates one object of a class: `iid` is the interface to hand out in *object.
using CreateFunction = HRESULT (*)(REFIID iid, void** object);

struct ClassEntry {
  const CoClassDesc* desc;
  CreateFunction create;  // null for a class this library registers but does not create
};

// The state of one server library: its classes and its count of live objects and locks.
class ServerModule {
 public:
  ServerModule(const TypeLibraryDesc* library, std::vector<ClassEntry> classes);

  // Each live object and class factory holds one count; LockServer(TRUE) holds one too.
  void Lock() { count_.fetch_add(1, std::memory_order_relaxed); }
  void Unlock() { count_.fetch_sub(1, std::memory_order_acq_rel); }
  long Count() const { return count_.load(std::memory_order_acquire); }

  // DllGetClassObject: a class factory for `clsid` (only IUnknown and IClassFactory are
  // answered). CLASS_E_CLASSNOTAVAILABLE for a class the library does not create,
  // E_POINTER for a null out pointer.
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
  // DllCanUnloadNow: S_OK when no object, factory or lock is alive, else S_FALSE.
  HRESULT CanUnloadNow() const { return Count() == 0 ? S_OK : S_FALSE; }
  // DllRegisterServer: writes the type library entry and then every class into the
  // registry file, with the path of the library that contains `anchor` (an address inside
  // the library, such as its DllRegisterServer): its SONAME link when that leads to the
  // library, else the library file itself, so that entries outlive package upgrades which
  // replace the versioned file behind the link (library_file.h). SELFREG_E_TYPELIB when the type
  // library entry cannot be written, SELFREG_E_CLASS when a class cannot; an existing registry file
  // that cannot be read is never overwritten.
  HRESULT RegisterServer(const void* anchor) const;
  // DllUnregisterServer: removes the type library entry and the classes (missing entries are
  // fine). The same error codes as RegisterServer.
  HRESULT UnregisterServer() const;
  // DllGetTypeLibrary.
  HRESULT GetTypeLibrary(const TypeLibraryDesc** library) const;

  const TypeLibraryDesc* Library() const { return library_; }

 private:
  // Adds (with the path of the library holding `anchor`) or removes this library's entries.
  HRESULT EditRegistry(const void* anchor, bool add) const;

  const TypeLibraryDesc* library_;
  std::vector<ClassEntry> classes_;
  std::atomic<long> count_{0};
};

// Base of a COM object: an atomic reference count that starts at 1, a module count held for
// the object's life, and deletion at the last Release. The derived class implements
// QueryInterface (usually with QueryInterfaceFrom below) and forwards AddRef/Release here.
class ObjectBase {
 public:
  explicit ObjectBase(ServerModule& module) : module_(module) { module_.Lock(); }
  virtual ~ObjectBase() { module_.Unlock(); }
  ObjectBase(const ObjectBase&) = delete;
  ObjectBase& operator=(const ObjectBase&) = delete;

  ULONG AddRefObject() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG ReleaseObject() {
    ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  ServerModule& OwnerModule() const { return module_; }

 private:
  std::atomic<ULONG> refs_{1};
  ServerModule& module_;
};

// IProvideTypeDescription for an object of the class `desc` describes (constant data that
// outlives the object).
class TypeDescriptionImpl : public IProvideTypeDescription {
 public:
  HRESULT GetClassDescription(const CoClassDesc** description) override {
    if (!description) return E_POINTER;
    *description = &desc_;
    return S_OK;
  }

 protected:
  explicit TypeDescriptionImpl(const CoClassDesc& desc) : desc_(desc) {}
  ~TypeDescriptionImpl() = default;

 private:
  const CoClassDesc& desc_;
};

// One row of an object's interface table: the IID and the object cast to that interface.
struct InterfaceEntry {
  const IID* iid;
  IUnknown* pointer;
};
// QueryInterface over a table: the first entry also answers IID_IUnknown (the object's
// identity). AddRefs what it hands out; E_NOINTERFACE (with *object null) otherwise.
HRESULT QueryInterfaceFrom(std::span<const InterfaceEntry> table, REFIID iid, void** object);

// A class factory that calls `create` for each instance and holds a module count.
// Create one with MakeClassFactory; aggregation is refused with CLASS_E_NOAGGREGATION.
HRESULT MakeClassFactory(ServerModule& module, CreateFunction create, REFIID iid, void** object);

// For a CreateFunction: creates T (constructed with the module and the arguments), hands out
// `iid` and drops the creator's reference. Exceptions from the constructor become
// E_OUTOFMEMORY or E_UNEXPECTED.
template <class T, class... A>
HRESULT CreateObject(REFIID iid, void** object, A&&... args) {
  if (!object) return E_POINTER;
  *object = nullptr;
  T* p = nullptr;
  try {
    p = new T(std::forward<A>(args)...);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
  HRESULT hr = p->QueryInterface(iid, object);
  p->Release();
  return hr;
}

}  // namespace ts::com
