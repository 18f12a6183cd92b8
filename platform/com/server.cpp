// Server-side helpers: class factories, QueryInterface tables, self-registration.
#include "platform/com/server.h"

#include <dlfcn.h>

#include <new>

#include "platform/com/library_file.h"
#include "platform/com/registry.h"

namespace ts::com {

namespace {

// A factory built per MakeClassFactory call. Its ObjectBase holds a module count for as long as it
// lives, so CanUnloadNow answers S_FALSE while any factory is alive.
class ClassFactory final : public IClassFactory, public ObjectBase {
 public:
  ClassFactory(ServerModule& module, CreateFunction create) : ObjectBase(module), create_(create) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    // Only IClassFactory is listed; QueryInterfaceFrom also answers IID_IUnknown from this first
    // row.
    const InterfaceEntry table[] = {{&IID_IClassFactory, this}};
    return QueryInterfaceFrom(table, iid, object);
  }
  ULONG AddRef() override { return AddRefObject(); }
  ULONG Release() override { return ReleaseObject(); }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    // The out pointer is nulled before the aggregation check, so every failure leaves it null.
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(iid, object);
  }
  // Each nonzero `lock` adds to the module count and each zero removes one, with no record of
  // which factory locked. Calls must therefore pair up, and any factory of the module may unlock.
  HRESULT LockServer(INT lock) override {
    if (lock)
      OwnerModule().Lock();
    else
      OwnerModule().Unlock();
    return S_OK;
  }

 private:
  CreateFunction create_;
};

// The path to register for the library that holds `anchor`: its SONAME link where there is
// one, so that the entry outlives package upgrades (library_file.h).
std::string LibraryPath(const void* anchor) {
  Dl_info info{};
  // dladdr maps an address to the loaded object that contains it. On failure the empty path makes
  // EditRegistry return SELFREG_E_CLASS.
  if (!dladdr(anchor, &info) || !info.dli_fname) return {};
  return StableLibraryPath(info.dli_fname);
}

ClassRegistration MakeClassEntry(const CoClassDesc& c, const std::string& path) {
  ClassRegistration r;
  r.clsid = c.clsid;
  r.progId = c.progId ? c.progId : "";
  // The help string is preferred over the class name as the entry's name.
  r.name = c.help ? c.help : c.name;
  r.inprocServer = path;
  // A class that declares no threading model is registered as "Apartment".
  r.threadingModel = c.threadingModel ? c.threadingModel : "Apartment";
  r.miscStatus = c.miscStatus;
  r.control = (c.flags & kControl) != 0;
  if (c.library) r.typelib = c.library->libid;
  return r;
}

}  // namespace

ServerModule::ServerModule(const TypeLibraryDesc* library, std::vector<ClassEntry> classes)
    : library_(library), classes_(std::move(classes)) {}

HRESULT ServerModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The first entry for `clsid` that has a create function wins. A class listed with a null
  // `create` falls through to CLASS_E_CLASSNOTAVAILABLE.
  for (const ClassEntry& c : classes_)
    if (c.desc->clsid == clsid && c.create) return MakeClassFactory(*this, c.create, iid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// The type library and the classes go through two separate UpdateRegistry calls, each of which
// locks and rewrites on its own. If the class step fails, the type library step has already been
// written.
HRESULT ServerModule::EditRegistry(const void* anchor, bool add) const {
  std::string path;
  if (add) {
    path = LibraryPath(anchor);
    // Removal matches by IDs only, so the library's path is resolved only when adding.
    if (path.empty()) return SELFREG_E_CLASS;
  }
  std::string file = RegistrationPath();
  // An empty registration path is reported as SELFREG_E_TYPELIB, even for a module without a type
  // library.
  if (file.empty()) return SELFREG_E_TYPELIB;
  std::string error;
  if (library_) {
    const TypeLibraryDesc& lib = *library_;
    HRESULT hr = UpdateRegistry(
        file,
        [&](RegistryContents& r) {
          // Any entry with this libid is dropped before the new one is appended, so registering
          // twice leaves one entry.
          std::erase_if(r.typelibs,
                        [&](const TypeLibRegistration& t) { return t.libid == lib.libid; });
          if (add)
            r.typelibs.push_back(TypeLibRegistration{lib.libid, lib.name, lib.majorVersion,
                                                     lib.minorVersion, lib.lcid,
                                                     lib.help ? lib.help : "", path});
          return true;
        },
        &error);
    if (Failed(hr)) return SELFREG_E_TYPELIB;
  }
  HRESULT hr = UpdateRegistry(
      file,
      [&](RegistryContents& r) {
        for (const ClassEntry& c : classes_) {
          const CoClassDesc& d = *c.desc;
          std::erase_if(r.classes, [&](const ClassRegistration& e) {
            // Entries with this class's CLSID are always removed. When adding, entries of other
            // CLSIDs that claim the same ProgID are removed too, so the ProgID resolves to this
            // library. Unregistering leaves such entries alone.
            return e.clsid == d.clsid || (add && d.progId && e.progId == d.progId);
          });
          if (add) r.classes.push_back(MakeClassEntry(d, path));
        }
        return true;
      },
      &error);
  return Failed(hr) ? SELFREG_E_CLASS : S_OK;
}

HRESULT ServerModule::RegisterServer(const void* anchor) const {
  return EditRegistry(anchor, true);
}

HRESULT ServerModule::UnregisterServer() const { return EditRegistry(nullptr, false); }

HRESULT ServerModule::GetTypeLibrary(const TypeLibraryDesc** library) const {
  if (!library) return E_POINTER;
  *library = library_;
  return library_ ? S_OK : TYPE_E_ELEMENTNOTFOUND;
}

HRESULT QueryInterfaceFrom(std::span<const InterfaceEntry> table, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (table.empty()) return E_NOINTERFACE;
  IUnknown* found = nullptr;
  // IID_IUnknown always maps to the first row, so an object reached through any of its interfaces
  // hands back the same IUnknown pointer.
  if (iid == IID_IUnknown) found = table[0].pointer;
  for (const InterfaceEntry& e : table)
    if (!found && *e.iid == iid) found = e.pointer;
  if (!found) return E_NOINTERFACE;
  found->AddRef();
  *object = found;
  return S_OK;
}

HRESULT MakeClassFactory(ServerModule& module, CreateFunction create, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto* factory = new (std::nothrow) ClassFactory(module, create);
  if (!factory) return E_OUTOFMEMORY;
  // The factory starts with one reference, and a successful QueryInterface adds the caller's. The
  // Release then drops the creator's reference, so if QueryInterface fails the factory deletes
  // itself and gives up its module count.
  HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

}  // namespace ts::com
