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
#include <vector>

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

// Whether the library an entry names is gone: the path, or the file a link in it leads to,
// does not exist (a package upgrade or removal took it away).
bool LibraryIsGone(const std::string& path) {
  if (!path.starts_with("/") || path.find('\0') != std::string::npos) return false;
  return access(path.c_str(), F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

std::string Registries() {
  std::string text;
  const std::vector<std::string> files = RegistryPaths();
  for (size_t i = 0; i < files.size(); ++i)
    text += (i == 0 ? "" : i + 1 == files.size() ? " or " : ", ") + files[i];
  return text;
}

// Looks the class up in the user's registry, then in the system's. An entry whose library is
// gone gives way to the next registry's entry for the class (a user's registration made
// before a package upgrade removed the file it names falls back to the package's own). The
// library is loaded only when no one but its owner and root can have replaced it. *path is
// the file to load, *named the path the entry gives.
HRESULT FindRegistration(REFCLSID clsid, std::string* path, std::string* named) {
  RegistryContents contents;
  std::string error, gone;
  for (const std::string& file : RegistryPaths()) {
    if (Failed(ReadRegistry(file, &contents, &error))) return LoadError(REGDB_E_READREGDB, error);
    const ClassRegistration* r = FindClass(contents, clsid);
    if (!r) continue;
    if (LibraryIsGone(r->inprocServer)) {
      gone += (gone.empty() ? "cannot load " : "; nor ") + r->inprocServer +
              ": no such file (registered in " + file + ")";
      continue;
    }
    if (std::string why = UnsafeLibraryReason(r->inprocServer, path); !why.empty())
      return LoadError(REGDB_E_CLASSNOTREG, "the class " + FormatGuid(clsid) +
                                                " is not loaded from " + r->inprocServer.c_str() +
                                                ": " + why);
    *named = r->inprocServer;
    return S_OK;
  }
  if (!gone.empty()) return LoadError(CO_E_DLLNOTFOUND, gone);
  return LoadError(REGDB_E_CLASSNOTREG,
                   "the class " + FormatGuid(clsid) + " is not registered in " + Registries());
}

// Whether this thread's error slot holds an error object (it stays there).
bool HasErrorInfo() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Out()) != S_OK) return false;
  SetErrorInfo(0, info.Get());
  return true;
}

// The class factory of `clsid` from the library the registry names; *library is that
// library's path as registered.
HRESULT ClassObjectOf(REFCLSID clsid, REFIID iid, void** object, std::string* library) {
  std::string path;
  HRESULT hr = FindRegistration(clsid, &path, library);
  if (Failed(hr)) return hr;
  Loaded lib{};
  hr = LoadLibrary(path, &lib);
  if (Failed(hr)) return hr;
  hr = lib.getClassObject(clsid, iid, object);
  if (Failed(hr) && !HasErrorInfo())
    LoadError(hr, "DllGetClassObject of " + *library + " refused the class " + FormatGuid(clsid) +
                      " (" + HresultName(hr) + ")");
  return hr;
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
  return LoadError(REGDB_E_CLASSNOTREG,
                   std::string(progId) + " is not registered in " + Registries());
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  SetErrorInfo(0, nullptr);
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  std::string library;
  return ClassObjectOf(clsid, iid, object, &library);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  SetErrorInfo(0, nullptr);
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  ComPtr<IClassFactory> factory;
  std::string library;
  HRESULT hr = ClassObjectOf(clsid, IID_IClassFactory, factory.OutVoid(), &library);
  if (Failed(hr)) return hr;
  hr = factory->CreateInstance(nullptr, iid, object);
  if (Failed(hr) && !HasErrorInfo())
    LoadError(hr, "the class factory of " + library + " did not create the object of class " +
                      FormatGuid(clsid) + " (" + HresultName(hr) + ")");
  return hr;
}

HRESULT CreateInstanceByName(std::string_view name, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  SetErrorInfo(0, nullptr);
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
