// The registry files: JSON documents listing registered classes and type libraries. The
// user's is $COM_REGISTRY_FILE, or ${XDG_DATA_HOME:-$HOME/.local/share}/com/registry.json;
// the system's, which installed packages write, is $COM_SYSTEM_REGISTRY_FILE, or
// /var/lib/tessaro/com/registry.json. Lookups read the user's first: its entries win.
// Readers take what is there; writers lock the file (flock on "<file>.lock"), read, change and
// replace it atomically (write a temporary file beside it, fsync, rename, fsync the folder,
// keeping the old file's permissions). The file is outside input: it is size-limited, parsed
// strictly (a UTF-8 byte-order mark at its start is allowed), and entries with missing or
// ill-typed fields are skipped. Thread-safe and process-safe.
//
// Format (docs/com-layer.md):
//   {"classes": [{"clsid": "{...}", "progid": "...", "name": "...",
//                 "inproc_server": "/abs/lib.so", "threading_model": "Apartment",
//                 "misc_status": 73728, "control": true, "typelib": "{...}"}, ...],
//    "typelibs": [{"libid": "{...}", "name": "...", "version": "1.1", "lcid": 0,
//                  "help": "...", "path": "/abs/lib.so"}, ...]}
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/base.h"

namespace ts::com {

struct ClassRegistration {
  CLSID clsid;
  std::string progId;
  std::string name;
  std::string inprocServer;  // absolute path of the library
  std::string threadingModel;
  DWORD miscStatus = 0;
  bool control = false;
  std::optional<GUID> typelib;
};

struct TypeLibRegistration {
  GUID libid;
  std::string name;
  WORD majorVersion = 0;
  WORD minorVersion = 0;
  LCID lcid = 0;
  std::string help;
  std::string path;
};

struct RegistryContents {
  std::vector<ClassRegistration> classes;
  std::vector<TypeLibRegistration> typelibs;
  // Entries that could not be read (missing or ill-typed fields), kept as JSON text so that a
  // rewrite of the file does not lose them.
  std::vector<std::string> unreadableClasses;
  std::vector<std::string> unreadableTypelibs;
};

// The user's registry file's path from the environment (see the top of this file). Empty when
// neither COM_REGISTRY_FILE, XDG_DATA_HOME nor HOME is set.
std::string RegistryPath();

// The system-wide registry file's path: $COM_SYSTEM_REGISTRY_FILE when set, else
// /var/lib/tessaro/com/registry.json.
std::string SystemRegistryPath();

// The registry files that lookups read, strongest first: the user's (when it has a path),
// then the system's.
std::vector<std::string> RegistryPaths();

// The registry file that self-registration (DllRegisterServer, DllUnregisterServer) writes
// in this process: the user's, or the system's after `RegisterIntoSystemRegistry(true)`.
std::string RegistrationPath();
void RegisterIntoSystemRegistry(bool system);

// Reads the registry. A missing file is an empty registry (S_OK). REGDB_E_READREGDB when the
// file cannot be read or is not a registry document (too large, not JSON, wrong shape);
// `error` then says why in one sentence.
HRESULT ReadRegistry(const std::string& path, RegistryContents* contents, std::string* error);

// Locks, reads, applies `change`, and replaces the file atomically (a new file gets mode
// 0644, a replaced one keeps its mode and owner), creating its folder when needed. Nothing is
// written when the existing file cannot be read (REGDB_E_READREGDB) or when `change` returns false
// (S_FALSE). REGDB_E_WRITEREGDB when the new file cannot be written; the old file is then intact.
HRESULT UpdateRegistry(const std::string& path,
                       const std::function<bool(RegistryContents&)>& change, std::string* error);

// Entry helpers on a read registry (ProgIDs compare exactly; null when absent).
const ClassRegistration* FindClass(const RegistryContents& contents, REFCLSID clsid);
const ClassRegistration* FindProgId(const RegistryContents& contents, std::string_view progId);

}  // namespace ts::com
