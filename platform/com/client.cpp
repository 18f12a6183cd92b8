// Object creation through the registry file and dlopen, and library unloading.
#include "platform/com/client.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/com/errorinfo.h"
#include "platform/com/registry.h"

namespace ts::com {

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFn = HRESULT (*)();
using RegisterFn = HRESULT (*)();
using GetTypeLibraryFn = HRESULT (*)(const TypeLibraryDesc**);

struct Loaded {
  void* handle;
  GetClassObjectFn getClassObject;
  CanUnloadNowFn canUnloadNow;
};

std::mutex gMutex;
std::map<std::string, Loaded>& Libraries() {
  static auto* libraries = new std::map<std::string, Loaded>();  // lives for the process
  return *libraries;
}

HRESULT LoadError(HRESULT hr, const std::string& text) {
  return ReportError(hr, IID_IUnknown, "COM", text);
}

// The loaded library at `path`, loading it when needed.
HRESULT LoadLibrary(const std::string& path, Loaded* out) {
  std::lock_guard lock(gMutex);
  auto it = Libraries().find(path);
  if (it != Libraries().end()) {
    *out = it->second;
    return S_OK;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return LoadError(CO_E_DLLNOTFOUND,
                     "cannot load " + path + ": " + (why ? why : "unknown error"));
  }
  Loaded lib{handle, reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject")),
             reinterpret_cast<CanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"))};
  if (!lib.getClassObject || !lib.canUnloadNow) {
    dlclose(handle);
    return LoadError(CO_E_ERRORINDLL,
                     path + " does not export DllGetClassObject and DllCanUnloadNow");
  }
  Libraries().emplace(path, lib);
  *out = lib;
  return S_OK;
}

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why a file or folder with status `st` is open to others: owned by someone but root and this
// process's user, or writable by its group or by everyone. Folders writable by everyone with
// the sticky bit (/tmp) pass, as no one can replace the entries in them that are not theirs.
std::string OpenToOthers(const std::string& path, const struct stat& st, bool folder) {
  const uid_t me = geteuid();
  if (st.st_uid != 0 && st.st_uid != me)
    return (folder ? "the folder " : "the file ") + path + " belongs to another user (uid " +
           std::to_string(st.st_uid) + ")";
  const bool sticky = folder && (st.st_mode & S_ISVTX);
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !sticky)
    return (folder ? "the folder " : "the file ") + path +
           " can be written by others than its owner (mode " + Octal(st.st_mode) + ")";
  return "";
}

}  // namespace

std::string UnsafeLibraryReason(const std::string& path, std::string* resolved) {
  if (path.find('\0') != std::string::npos) return "its path contains a NUL character";
  if (path.empty() || path[0] != '/') return "its path is not absolute";
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return "it cannot be found: " + std::string(std::strerror(errno));
  const std::string target = real;
  std::free(real);
  struct stat st {};
  if (stat(target.c_str(), &st) != 0)
    return "it cannot be examined: " + std::string(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return target + " is not a regular file";
  if (std::string why = OpenToOthers(target, st, false); !why.empty()) return why;
  for (std::string folder = target.substr(0, target.rfind('/'));;
       folder = folder.substr(0, folder.rfind('/'))) {
    const std::string name = folder.empty() ? "/" : folder;
    if (stat(name.c_str(), &st) != 0) return "the folder " + name + " cannot be examined";
    if (std::string why = OpenToOthers(name, st, true); !why.empty()) return why;
    if (folder.empty()) break;
  }
  if (resolved) *resolved = target;
  return "";
}

namespace {

// Looks the class up in the user's registry, then in the system's. The library it names is
// loaded only when no one but its owner and root can have replaced it.
HRESULT FindRegistration(REFCLSID clsid, std::string* path) {
  RegistryContents contents;
  std::string error;
  const ClassRegistration* r = nullptr;
  for (const std::string& file : RegistryPaths()) {
    if (Failed(ReadRegistry(file, &contents, &error))) return LoadError(REGDB_E_READREGDB, error);
    if ((r = FindClass(contents, clsid))) break;
  }
  if (!r) return REGDB_E_CLASSNOTREG;
  if (r->inprocServer.starts_with("/") && r->inprocServer.find('\0') == std::string::npos &&
      access(r->inprocServer.c_str(), F_OK) != 0 && errno == ENOENT)
    return LoadError(CO_E_DLLNOTFOUND, "cannot load " + r->inprocServer + ": no such file");
  if (std::string why = UnsafeLibraryReason(r->inprocServer, path); !why.empty())
    return LoadError(REGDB_E_CLASSNOTREG, "the class " + FormatGuid(clsid) +
                                              " is not loaded from " + r->inprocServer.c_str() +
                                              ": " + why);
  return S_OK;
}

}  // namespace

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = GUID_NULL;
  RegistryContents contents;
  std::string error;
  for (const std::string& file : RegistryPaths()) {
    if (Failed(ReadRegistry(file, &contents, &error))) return LoadError(REGDB_E_READREGDB, error);
    if (const ClassRegistration* r = FindProgId(contents, progId)) {
      *clsid = r->clsid;
      return S_OK;
    }
  }
  return REGDB_E_CLASSNOTREG;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  std::string path;
  HRESULT hr = FindRegistration(clsid, &path);
  if (Failed(hr)) return hr;
  Loaded lib{};
  hr = LoadLibrary(path, &lib);
  if (Failed(hr)) return hr;
  return lib.getClassObject(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, context, IID_IClassFactory, factory.OutVoid());
  if (Failed(hr)) return hr;
  return factory->CreateInstance(nullptr, iid, object);
}

HRESULT CreateInstanceByName(std::string_view name, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  CLSID clsid;
  if (std::optional<GUID> g = ParseGuid(name)) {
    clsid = *g;
  } else {
    HRESULT hr = CLSIDFromProgID(name, &clsid);
    if (Failed(hr)) return hr;
  }
  return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
}

int CoFreeUnusedLibraries() {
  std::lock_guard lock(gMutex);
  int unloaded = 0;
  for (auto it = Libraries().begin(); it != Libraries().end();) {
    if (it->second.canUnloadNow() == S_OK) {
      dlclose(it->second.handle);
      it = Libraries().erase(it);
      ++unloaded;
    } else {
      ++it;
    }
  }
  return unloaded;
}

int LoadedLibraryCount() {
  std::lock_guard lock(gMutex);
  return static_cast<int>(Libraries().size());
}

// ---------------------------------------------------------------------------------------

ServerLibrary::~ServerLibrary() {
  if (handle_) dlclose(handle_);
}

bool ServerLibrary::Open(const std::string& path, std::string* error) {
  if (path.find('\0') != std::string::npos) {
    if (error) *error = "a library path must not contain a NUL character";
    return false;
  }
  // A bare name would make dlopen search the library path; name the file itself.
  std::string name = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    if (error) *error = "cannot load " + path + ": " + (why ? why : "unknown error");
    return false;
  }
  if (!dlsym(handle_, "DllGetClassObject") || !dlsym(handle_, "DllCanUnloadNow")) {
    if (error)
      *error =
          path + " is not a COM server library (it lacks DllGetClassObject and DllCanUnloadNow)";
    dlclose(handle_);
    handle_ = nullptr;
    return false;
  }
  return true;
}

HRESULT ServerLibrary::RegisterServer() const {
  auto fn = reinterpret_cast<RegisterFn>(handle_ ? dlsym(handle_, "DllRegisterServer") : nullptr);
  return fn ? fn() : CO_E_ERRORINDLL;
}

HRESULT ServerLibrary::UnregisterServer() const {
  auto fn = reinterpret_cast<RegisterFn>(handle_ ? dlsym(handle_, "DllUnregisterServer") : nullptr);
  return fn ? fn() : CO_E_ERRORINDLL;
}

HRESULT ServerLibrary::CanUnloadNow() const {
  auto fn = reinterpret_cast<CanUnloadNowFn>(handle_ ? dlsym(handle_, "DllCanUnloadNow") : nullptr);
  return fn ? fn() : CO_E_ERRORINDLL;
}

HRESULT ServerLibrary::GetTypeLibrary(const TypeLibraryDesc** library) const {
  if (!library) return E_POINTER;
  *library = nullptr;
  auto fn =
      reinterpret_cast<GetTypeLibraryFn>(handle_ ? dlsym(handle_, "DllGetTypeLibrary") : nullptr);
  return fn ? fn(library) : CO_E_ERRORINDLL;
}

}  // namespace ts::com
