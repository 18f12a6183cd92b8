// The registry file: locating, reading, and atomic replacement under a lock.
#include "platform/com/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/file_replace.h"
#include "common/settings_file.h"
#include "platform/com/json.h"

namespace ts::com {

namespace {

// Cap on the bytes ReadFile accepts.
constexpr size_t kMaxRegistryBytes = 4u << 20;
constexpr const char* kSystemRegistryFile = "/var/lib/tessaro/com/registry.json";
// Removed before parsing, so a file saved with a byte order mark still reads.
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Chooses the file RegistrationPath names. It is atomic so it can be set and read from different
// threads without a data race.
std::atomic<bool> gRegisterIntoSystem{false};

std::string Version(WORD major, WORD minor) {
  return std::to_string(major) + "." + std::to_string(minor);
}

// The first dot splits the text. A second dot lands among the minor part's characters and fails
// the digit test, so "1.2.3" is refused. Each part must have 1 to 5 digits, which keeps the
// accumulators small, and then be at most 0xFFFF. Example: "1.10" gives 1 and 10; "65536.0" is
// refused.
bool ParseVersion(const std::string& text, WORD* major, WORD* minor) {
  size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size() || dot > 5 ||
      text.size() - dot - 1 > 5)
    return false;
  unsigned long a = 0, b = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    a = a * 10 + static_cast<unsigned long>(text[i] - '0');
  }
  for (size_t i = dot + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    b = b * 10 + static_cast<unsigned long>(text[i] - '0');
  }
  if (a > 0xFFFF || b > 0xFFFF) return false;
  *major = static_cast<WORD>(a);
  *minor = static_cast<WORD>(b);
  return true;
}

// Points into v, so it stays valid only while v lives. Null when the member is absent or not a
// string.
const std::string* StringField(const json::Value& v, const char* key) {
  const json::Value* f = v.Find(key);
  return f && f->IsString() ? &f->AsString() : nullptr;
}

// Only integer values count: 1.0 or 1e3 are doubles and are refused, as is anything outside
// 0..0xFFFFFFFF.
std::optional<uint32_t> U32Field(const json::Value& v, const char* key) {
  const json::Value* f = v.Find(key);
  if (!f || !f->IsInteger() || f->AsInteger() < 0 || f->AsInteger() > 0xFFFFFFFFll)
    return std::nullopt;
  return static_cast<uint32_t>(f->AsInteger());
}

// One class entry; nothing when a required field is missing or ill-typed.
std::optional<ClassRegistration> ReadClass(const json::Value& v) {
  // clsid and inproc_server are the only required members. Any other member that is absent or of
  // the wrong type keeps its default.
  const std::string* clsid = StringField(v, "clsid");
  const std::string* path = StringField(v, "inproc_server");
  if (!clsid || !path) return std::nullopt;
  std::optional<GUID> id = ParseGuid(*clsid);
  if (!id) return std::nullopt;
  ClassRegistration r;
  r.clsid = *id;
  r.inprocServer = *path;
  if (const std::string* s = StringField(v, "progid")) r.progId = *s;
  if (const std::string* s = StringField(v, "name")) r.name = *s;
  if (const std::string* s = StringField(v, "threading_model")) r.threadingModel = *s;
  // A misc_status that is missing or out of range becomes 0 without refusing the entry.
  r.miscStatus = U32Field(v, "misc_status").value_or(0);
  if (const json::Value* c = v.Find("control"); c && c->IsBool()) r.control = c->AsBool();
  // A typelib string that ParseGuid cannot read leaves the field empty, and the class entry is
  // still kept.
  if (const std::string* s = StringField(v, "typelib")) r.typelib = ParseGuid(*s);
  return r;
}

std::optional<TypeLibRegistration> ReadTypeLib(const json::Value& v) {
  const std::string* libid = StringField(v, "libid");
  if (!libid) return std::nullopt;
  std::optional<GUID> id = ParseGuid(*libid);
  if (!id) return std::nullopt;
  TypeLibRegistration t;
  t.libid = *id;
  if (const std::string* s = StringField(v, "name")) t.name = *s;
  // A version that is present but malformed refuses the whole entry. An absent or non-string
  // version keeps the defaults.
  if (const std::string* s = StringField(v, "version"))
    if (!ParseVersion(*s, &t.majorVersion, &t.minorVersion)) return std::nullopt;
  t.lcid = U32Field(v, "lcid").value_or(0);
  if (const std::string* s = StringField(v, "help")) t.help = *s;
  if (const std::string* s = StringField(v, "path")) t.path = *s;
  return t;
}

// Members are written in a fixed order, and empty strings are written too. Only typelib is left
// out when unset.
json::Value WriteClass(const ClassRegistration& r) {
  json::Value v = json::Value::MakeObject();
  v.Add("clsid", json::Value::String(FormatGuid(r.clsid)));
  v.Add("progid", json::Value::String(r.progId));
  v.Add("name", json::Value::String(r.name));
  v.Add("inproc_server", json::Value::String(r.inprocServer));
  v.Add("threading_model", json::Value::String(r.threadingModel));
  v.Add("misc_status", json::Value::Integer(r.miscStatus));
  v.Add("control", json::Value::Bool(r.control));
  if (r.typelib) v.Add("typelib", json::Value::String(FormatGuid(*r.typelib)));
  return v;
}

json::Value WriteTypeLib(const TypeLibRegistration& t) {
  json::Value v = json::Value::MakeObject();
  v.Add("libid", json::Value::String(FormatGuid(t.libid)));
  v.Add("name", json::Value::String(t.name));
  v.Add("version", json::Value::String(Version(t.majorVersion, t.minorVersion)));
  v.Add("lcid", json::Value::Integer(t.lcid));
  v.Add("help", json::Value::String(t.help));
  v.Add("path", json::Value::String(t.path));
  return v;
}

// Unreadable entries are kept as JSON text and appended after the readable ones. A rewrite
// therefore keeps them but moves them to the end of their list. A text that no longer parses is
// dropped.
std::string Serialize(const RegistryContents& c) {
  json::Value classes = json::Value::MakeArray();
  for (const ClassRegistration& r : c.classes) classes.AsArray().push_back(WriteClass(r));
  for (const std::string& raw : c.unreadableClasses)
    if (std::optional<json::Value> v = json::Parse(raw, nullptr)) classes.AsArray().push_back(*v);
  json::Value typelibs = json::Value::MakeArray();
  for (const TypeLibRegistration& t : c.typelibs) typelibs.AsArray().push_back(WriteTypeLib(t));
  for (const std::string& raw : c.unreadableTypelibs)
    if (std::optional<json::Value> v = json::Parse(raw, nullptr)) typelibs.AsArray().push_back(*v);
  json::Value root = json::Value::MakeObject();
  root.Add("classes", std::move(classes));
  root.Add("typelibs", std::move(typelibs));
  // Two-space indentation and a final newline.
  return json::Write(root, 2) + "\n";
}

// The error text is optional: with a null pointer only the HRESULT is returned.
HRESULT Fail(HRESULT hr, std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return hr;
}

// Reads the whole file (ts::ReadSettingsFile, at most kMaxRegistryBytes). False when it
// cannot be read (the reason in *error); *missing is set when the file does not exist.
bool ReadFile(const std::string& path, std::string* data, bool* missing, std::string* error) {
  // A missing file is a success with *missing set. Read errors arrive as SettingsFileError and
  // become a false return carrying the message.
  try {
    std::optional<std::string> bytes =
        ts::ReadSettingsFile(path, "the registry file", kMaxRegistryBytes);
    *missing = !bytes;
    if (bytes) *data = std::move(*bytes);
    return true;
  } catch (const ts::SettingsFileError& e) {
    *error = e.what();
    return false;
  }
}

// Replaces the registry file as one step (ts::ReplaceFileContents).
bool ReplaceFile(const std::string& path, const std::string& data, std::string* error) {
  // FileReplaceError is turned into a false return with its message.
  try {
    ts::ReplaceFileContents(path, data, "the registry file");
    return true;
  } catch (const ts::FileReplaceError& e) {
    *error = e.what();
    return false;
  }
}

// Holds an exclusive flock on "<path>.lock" for its life.
class FileLock {
 public:
  // The lock lives in its own ".lock" file, which replacing the registry file does not touch. The
  // flock call is retried when a signal interrupts it.
  explicit FileLock(const std::string& path) {
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    }
  }
  // Closing the descriptor releases the flock.
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

// COM_REGISTRY_FILE comes first, then XDG_DATA_HOME (only when absolute), then HOME. Empty when
// none of them is set.
std::string RegistryPath() {
  if (const char* f = std::getenv("COM_REGISTRY_FILE"); f && *f) return f;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && x[0] == '/')
    return std::string(x) + "/com/registry.json";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::string(h) + "/.local/share/com/registry.json";
  return {};
}

std::string SystemRegistryPath() {
  if (const char* f = std::getenv("COM_SYSTEM_REGISTRY_FILE"); f && *f) return f;
  return kSystemRegistryFile;
}

// The user file, when it has a path, comes before the system file.
std::vector<std::string> RegistryPaths() {
  std::vector<std::string> paths;
  if (std::string user = RegistryPath(); !user.empty()) paths.push_back(std::move(user));
  paths.push_back(SystemRegistryPath());
  return paths;
}

std::string RegistrationPath() {
  return gRegisterIntoSystem ? SystemRegistryPath() : RegistryPath();
}

void RegisterIntoSystemRegistry(bool system) { gRegisterIntoSystem = system; }

// Contents are reset first, so a failure leaves them empty. A missing file is S_OK with nothing in
// it. A list member may be absent, but one present that is not an array fails the whole read.
HRESULT ReadRegistry(const std::string& path, RegistryContents* contents, std::string* error) {
  *contents = RegistryContents{};
  std::string data, why;
  bool missing = false;
  if (!ReadFile(path, &data, &missing, &why)) return Fail(REGDB_E_READREGDB, error, why);
  if (missing) return S_OK;
  if (data.starts_with(kUtf8ByteOrderMark)) data.erase(0, kUtf8ByteOrderMark.size());
  std::string parseError;
  std::optional<json::Value> root = json::Parse(data, &parseError);
  if (!root)
    return Fail(REGDB_E_READREGDB, error,
                "the registry file " + path + " is not valid JSON: " + parseError);
  if (!root->IsObject())
    return Fail(REGDB_E_READREGDB, error, "the registry file " + path + " is not a JSON object");
  for (const char* key : {"classes", "typelibs"})
    if (const json::Value* list = root->Find(key); list && !list->IsArray())
      return Fail(REGDB_E_READREGDB, error,
                  "the registry file " + path + " has a \"" + key + "\" member that is not a list");
  // A class entry that ReadClass refuses is kept as compact JSON in unreadableClasses, so
  // Serialize can write it back.
  if (const json::Value* classes = root->Find("classes"); classes && classes->IsArray()) {
    for (const json::Value& v : classes->AsArray()) {
      if (std::optional<ClassRegistration> r = ReadClass(v))
        contents->classes.push_back(std::move(*r));
      else
        contents->unreadableClasses.push_back(json::Write(v));
    }
  }
  if (const json::Value* libs = root->Find("typelibs"); libs && libs->IsArray()) {
    for (const json::Value& v : libs->AsArray()) {
      if (std::optional<TypeLibRegistration> t = ReadTypeLib(v))
        contents->typelibs.push_back(std::move(*t));
      else
        contents->unreadableTypelibs.push_back(json::Write(v));
    }
  }
  return S_OK;
}

// Locking before reading serialises read, change and replace, so two concurrent updaters cannot
// lose each other's changes. A folder-creation error is ignored here; it surfaces when the lock
// file cannot be opened.
HRESULT UpdateRegistry(const std::string& path,
                       const std::function<bool(RegistryContents&)>& change, std::string* error) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  FileLock lock(path);
  if (!lock.Held())
    return Fail(REGDB_E_WRITEREGDB, error,
                "cannot lock the registry file " + path + ": " + std::strerror(errno));
  RegistryContents contents;
  HRESULT hr = ReadRegistry(path, &contents, error);
  if (Failed(hr)) return hr;
  // When change returns false, the file is left untouched and S_FALSE is returned.
  if (!change(contents)) return S_FALSE;
  std::string why;
  if (!ReplaceFile(path, Serialize(contents), &why)) return Fail(REGDB_E_WRITEREGDB, error, why);
  return S_OK;
}

// Returns the first match. The pointer refers into contents and is invalid once the classes vector
// changes.
const ClassRegistration* FindClass(const RegistryContents& contents, REFCLSID clsid) {
  for (const ClassRegistration& r : contents.classes)
    if (r.clsid == clsid) return &r;
  return nullptr;
}

const ClassRegistration* FindProgId(const RegistryContents& contents, std::string_view progId) {
  // Entries with an empty progId are skipped, so an empty search string finds nothing.
  for (const ClassRegistration& r : contents.classes)
    if (!r.progId.empty() && r.progId == progId) return &r;
  return nullptr;
}

}  // namespace ts::com
