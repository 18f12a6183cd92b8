// The registry file: a JSON document listing registered classes and type libraries, kept at
// $COM_REGISTRY_FILE, or ${XDG_DATA_HOME:-$HOME/.local/share}/com/registry.json. Readers take
// what is there; writers lock the file (flock on "<file>.lock"), read, change and replace it
// atomically (write a temporary file beside it, fsync, rename). The file is outside input:
// it is size-limited, parsed strictly, and entries with missing or ill-typed fields are
// skipped. Thread-safe and process-safe.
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

// The registry file's path from the environment (see the top of this file). Empty when
// neither COM_REGISTRY_FILE, XDG_DATA_HOME nor HOME is set.
std::string RegistryPath();

// Reads the registry. A missing file is an empty registry (S_OK). REGDB_E_READREGDB when the
// file cannot be read or is not a registry document (too large, not JSON, wrong shape);
// `error` then says why in one sentence.
HRESULT ReadRegistry(const std::string& path, RegistryContents* contents, std::string* error);

// Locks, reads, applies `change`, and replaces the file atomically, creating its folder when
// needed. Nothing is written when the existing file cannot be read (REGDB_E_READREGDB) or
// when `change` returns false (S_FALSE). REGDB_E_WRITEREGDB when the new file cannot be
// written; the old file is then intact.
HRESULT UpdateRegistry(const std::string& path,
                       const std::function<bool(RegistryContents&)>& change, std::string* error);

// Entry helpers on a read registry (ProgIDs compare exactly; null when absent).
const ClassRegistration* FindClass(const RegistryContents& contents, REFCLSID clsid);
const ClassRegistration* FindProgId(const RegistryContents& contents, std::string_view progId);

}  // namespace ts::com
