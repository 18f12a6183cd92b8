// Creating objects: CoCreateInstance finds a class in the registry files (the user's, then
// the system's), loads its library with dlopen (once per process; later calls reuse it) and
// asks its class factory.
// CoFreeUnusedLibraries unloads the libraries whose DllCanUnloadNow agrees. Thread-safe:
// the table of loaded libraries is guarded by a lock (no library code runs under it except
// the DllCanUnloadNow check).
#pragma once

#include <string>
#include <string_view>

#include "platform/com/interfaces.h"
#include "platform/com/typelib.h"

namespace ts::com {

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// The class registered under `progId` (exact match) in the user's registry, else in the
// system's. REGDB_E_CLASSNOTREG when no class has it (error info names the registries read),
// REGDB_E_READREGDB when a registry cannot be read, E_POINTER for null.
HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid);

// Creates an object of class `clsid` and hands out its `iid` interface in *object.
// Only CLSCTX_INPROC_SERVER is served; aggregation is refused (CLASS_E_NOAGGREGATION).
// The class's entry is taken from the user's registry, then the system's; an entry whose
// library file is gone gives way to the next registry's entry for the class. Failures:
// REGDB_E_CLASSNOTREG (not in the registry, or its library may not be loaded, see
// `UnsafeLibraryReason`), CO_E_DLLNOTFOUND (every library file registered for the class is
// gone, or dlopen failed), CO_E_ERRORINDLL (the library lacks the exports), and whatever the
// class factory returns. This thread's error info is cleared when the call starts; on failure
// *object is null and the error info says why, naming the library file that was tried.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// CoCreateInstance by "{CLSID}" or ProgID text.
HRESULT CreateInstanceByName(std::string_view progIdOrClsid, REFIID iid, void** object);
// DllGetClassObject of the class's library (loaded as CoCreateInstance does).
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, REFIID iid, void** object);

// Why the library a registry entry names at `path` must not be loaded, or "" when it may be
// (then `resolved`, if given, is its path with every symbolic link resolved, which is what
// is loaded). As ssh's strict modes do for its keys: the path must be absolute without NUL
// characters and name a regular file; the file and every folder above it must belong to
// root or to this process's user, and no group or other user may write them (a folder that
// everyone may write, with the sticky bit, such as /tmp, passes).
std::string UnsafeLibraryReason(const std::string& path, std::string* resolved = nullptr);

// Asks every loaded library's DllCanUnloadNow and dlcloses those that answer S_OK.
// Returns how many were unloaded.
int CoFreeUnusedLibraries();
// How many libraries CoCreateInstance has loaded and not yet unloaded.
int LoadedLibraryCount();

// A library opened directly by path (for `comhost register/unregister/idl`): its four
// exports and DllGetTypeLibrary. Unloads it when destroyed.
class ServerLibrary {
 public:
  ServerLibrary() = default;
  ~ServerLibrary();
  ServerLibrary(const ServerLibrary&) = delete;
  ServerLibrary& operator=(const ServerLibrary&) = delete;

  // dlopen with RTLD_NOW | RTLD_LOCAL. False with `error` set when the library cannot be
  // loaded or lacks DllGetClassObject and DllCanUnloadNow.
  bool Open(const std::string& path, std::string* error);
  // Each export's HRESULT, or CO_E_ERRORINDLL when the library does not export it.
  HRESULT RegisterServer() const;
  HRESULT UnregisterServer() const;
  HRESULT CanUnloadNow() const;
  HRESULT GetTypeLibrary(const TypeLibraryDesc** library) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace ts::com
