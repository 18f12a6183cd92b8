// Tests of the registry file: where it lives, and that damaged or foreign content is never lost.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/com/client.h"
#include "platform/com/registry.h"

using namespace ts::com;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder. `file_` lies in a "sub" folder that does not exist yet,
// so tests can show that a missing file reads as empty and that UpdateRegistry creates the folder.
class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/com-registry-test-XXXXXX";
    // mkdtemp rewrites the XXXXXX of `tmpl` in place and returns it; `dir_` copies the result
    // before `tmpl` goes out of scope.
    dir_ = mkdtemp(tmpl);
    file_ = dir_ + "/sub/registry.json";
  }
  void TearDown() override {
    // Some tests point COM_REGISTRY_FILE at `file_`; unsetting it here keeps later tests from
    // reading a removed file.
    unsetenv("COM_REGISTRY_FILE");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  void Write(const std::string& text) {
    // The parent folder must exist first, since `file_` sits in "sub"; binary mode writes bytes
    // such as the byte-order mark and 0xFF unchanged.
    fs::create_directories(fs::path(file_).parent_path());
    std::ofstream(file_, std::ios::binary) << text;
  }
  // Reads the whole file byte for byte, so a test can compare it exactly before and after an
  // update that must not write.
  std::string Contents() {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A change for UpdateRegistry: it appends one class with an absolute library path and returns
  // true so the file is rewritten. It does not check for an existing entry, so each call adds
  // another My.Class.
  static bool AddClass(RegistryContents& r) {
    ClassRegistration c;
    c.clsid = MakeGuid("{00000000-1111-2222-3333-444444444444}");
    c.progId = "My.Class";
    c.inprocServer = "/usr/lib/my.so";
    r.classes.push_back(c);
    return true;
  }

  std::string dir_, file_;
};

// The four cases give the precedence. COM_REGISTRY_FILE wins outright, an absolute XDG_DATA_HOME
// gets "com/registry.json" appended, and an unset XDG_DATA_HOME falls back to HOME/.local/share. A
// relative XDG_DATA_HOME is ignored as if unset.
TEST_F(RegistryFile, PathFollowsTheEnvironment) {
  struct Env {
    const char* registry;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // HOME and XDG_DATA_HOME are copied into strings before the loop overwrites them, because the
  // pointer getenv returned may not survive setenv. Both are restored afterwards.
  const char* savedHome = std::getenv("HOME");
  std::string home = savedHome ? savedHome : "";
  const Env cases[] = {
      {"/x/r.json", "/data", "/home/u", "/x/r.json"},
      {nullptr, "/data", "/home/u", "/data/com/registry.json"},
      {nullptr, nullptr, "/home/u", "/home/u/.local/share/com/registry.json"},
      {nullptr, "relative", "/home/u", "/home/u/.local/share/com/registry.json"},
  };
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  std::string xdg = savedXdg ? savedXdg : "";
  for (const Env& e : cases) {
    e.registry ? setenv("COM_REGISTRY_FILE", e.registry, 1) : unsetenv("COM_REGISTRY_FILE");
    e.xdg ? setenv("XDG_DATA_HOME", e.xdg, 1) : unsetenv("XDG_DATA_HOME");
    setenv("HOME", e.home, 1);
    EXPECT_EQ(RegistryPath(), e.expected);
  }
  savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
  savedXdg ? setenv("XDG_DATA_HOME", xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");

  // The system's registry comes after the user's; self-registration writes the user's unless
  // told to write the system's.
  setenv("COM_REGISTRY_FILE", "/x/r.json", 1);
  unsetenv("COM_SYSTEM_REGISTRY_FILE");
  // With COM_SYSTEM_REGISTRY_FILE unset, the built-in system path is used.
  EXPECT_EQ(SystemRegistryPath(), "/var/lib/tessaro/com/registry.json");
  setenv("COM_SYSTEM_REGISTRY_FILE", "/y/system.json", 1);
  // The user's file comes first because lookups read it first and its entries win.
  EXPECT_EQ(RegistryPaths(), (std::vector<std::string>{"/x/r.json", "/y/system.json"}));
  EXPECT_EQ(RegistrationPath(), "/x/r.json");
  // The choice is process-wide state, so the test sets it back to false below; otherwise later
  // tests would register into the system file.
  RegisterIntoSystemRegistry(true);
  EXPECT_EQ(RegistrationPath(), "/y/system.json");
  RegisterIntoSystemRegistry(false);
  unsetenv("COM_SYSTEM_REGISTRY_FILE");
}

TEST_F(RegistryFile, ByteOrderMarkIsReadAndReplacementKeepsPermissions) {
  Write(
      "\xEF\xBB\xBF{\"classes\": [{\"clsid\": \"{00000000-1111-2222-3333-999999999999}\", "
      "\"progid\": \"Bom.Class\", \"inproc_server\": \"/usr/lib/bom.so\"}]}");
  RegistryContents c;
  std::string error;
  ASSERT_EQ(ReadRegistry(file_, &c, &error), S_OK) << error;
  ASSERT_EQ(c.classes.size(), 1u);
  EXPECT_EQ(c.classes[0].progId, "Bom.Class");

  // 0600 differs from the 0644 a new file gets, so the check below shows that the mode came from
  // the replaced file.
  ASSERT_EQ(chmod(file_.c_str(), 0600), 0);
  ASSERT_EQ(UpdateRegistry(file_, AddClass, &error), S_OK) << error;
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "the replaced file keeps its mode";
  ASSERT_EQ(ReadRegistry(file_, &c, &error), S_OK);
  // Two entries: the one read past the byte-order mark plus the one AddClass appended.
  EXPECT_EQ(c.classes.size(), 2u);
}

TEST_F(RegistryFile, UserEntriesWinOverTheSystemsAndSystemEntriesAreFound) {
  const std::string system = dir_ + "/system/registry.json";
  setenv("COM_REGISTRY_FILE", file_.c_str(), 1);
  setenv("COM_SYSTEM_REGISTRY_FILE", system.c_str(), 1);
  auto add = [](GUID clsid, const char* progId) {
    return [=](RegistryContents& r) {
      ClassRegistration c;
      c.clsid = clsid;
      c.progId = progId;
      c.inprocServer = "/usr/lib/x.so";
      r.classes.push_back(c);
      return true;
    };
  };
  // The system file gets CLSID 1 as Shared.Name and CLSID 2 as System.Only. The user file gets
  // CLSID 3, also as Shared.Name.
  ASSERT_EQ(
      UpdateRegistry(system, add(MakeGuid("{00000000-0000-0000-0000-000000000001}"), "Shared.Name"),
                     nullptr),
      S_OK);
  ASSERT_EQ(
      UpdateRegistry(system, add(MakeGuid("{00000000-0000-0000-0000-000000000002}"), "System.Only"),
                     nullptr),
      S_OK);
  ASSERT_EQ(
      UpdateRegistry(file_, add(MakeGuid("{00000000-0000-0000-0000-000000000003}"), "Shared.Name"),
                     nullptr),
      S_OK);
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID("Shared.Name", &clsid), S_OK);
  // Both files name Shared.Name; the user's CLSID 3 wins over the system's CLSID 1.
  EXPECT_EQ(clsid, MakeGuid("{00000000-0000-0000-0000-000000000003}"));
  ASSERT_EQ(CLSIDFromProgID("System.Only", &clsid), S_OK);
  EXPECT_EQ(clsid, MakeGuid("{00000000-0000-0000-0000-000000000002}"));
  // A ProgID that is in neither file.
  EXPECT_EQ(CLSIDFromProgID("Nowhere", &clsid), REGDB_E_CLASSNOTREG);
  // A damaged system registry is reported, not taken for an empty one.
  std::ofstream(system) << "{";
  // Once the system file is cut down to "{", a lookup that must reach it fails with
  // REGDB_E_READREGDB instead of REGDB_E_CLASSNOTREG.
  EXPECT_EQ(CLSIDFromProgID("System.Only", &clsid), REGDB_E_READREGDB);
  unsetenv("COM_SYSTEM_REGISTRY_FILE");
}

TEST_F(RegistryFile, MissingFileIsEmptyAndUpdateCreatesItsFolder) {
  RegistryContents c;
  // The "sub" folder does not exist yet; the read still succeeds with empty contents.
  ASSERT_EQ(ReadRegistry(file_, &c, nullptr), S_OK);
  EXPECT_TRUE(c.classes.empty());
  ASSERT_EQ(UpdateRegistry(file_, AddClass, nullptr), S_OK);
  ASSERT_EQ(ReadRegistry(file_, &c, nullptr), S_OK);
  ASSERT_EQ(c.classes.size(), 1u);
  EXPECT_EQ(c.classes[0].progId, "My.Class");
  // A change that declines leaves the file as it was.
  std::string before = Contents();
  // The change clears the classes but returns false. The result is S_FALSE and the clearing is not
  // written.
  EXPECT_EQ(UpdateRegistry(
                file_,
                [](RegistryContents& r) {
                  r.classes.clear();
                  return false;
                },
                nullptr),
            S_FALSE);
  EXPECT_EQ(Contents(), before);
  // No temporary files are left beside it.
  int files = 0;
  // Only the lock file may remain beside the registry. A count of exactly one other entry shows
  // that the temporary file was renamed into place or removed.
  for (const auto& e : fs::directory_iterator(fs::path(file_).parent_path()))
    files += e.path().filename() != "registry.json.lock";
  EXPECT_EQ(files, 1);
}

TEST_F(RegistryFile, DamagedFileIsReportedAndNeverOverwritten) {
  // The cases are cut-off JSON, an array at the top level, "classes" as an object, and bytes that
  // are not UTF-8.
  const char* damaged[] = {"{\"classes\": [", "[1, 2]", "{\"classes\": {}}", "\xFF\xFE"};
  for (const char* text : damaged) {
    Write(text);
    RegistryContents c;
    std::string error;
    EXPECT_EQ(ReadRegistry(file_, &c, &error), REGDB_E_READREGDB) << text;
    // The error sentence must name the file's path.
    EXPECT_NE(error.find(file_), std::string::npos) << error;
    EXPECT_EQ(UpdateRegistry(file_, AddClass, &error), REGDB_E_READREGDB) << text;
    // The refused update left every byte in place.
    EXPECT_EQ(Contents(), text);
  }
  // 5u << 20 is 5,242,880 spaces, more than ReadRegistry accepts, so the read fails before any
  // parsing.
  Write(std::string(5u << 20, ' '));
  RegistryContents c;
  EXPECT_EQ(ReadRegistry(file_, &c, nullptr), REGDB_E_READREGDB);
}

// The first class has a bad CLSID and the typelib has no usable version: each lands in the
// unreadable lists. The relative-path class is still read. The third class has a numeric progid
// and a string misc_status and is read with defaults. The top-level "extra" key is tolerated.
TEST_F(RegistryFile, UnreadableEntriesSurviveARewriteButAreNotUsed) {
  Write(R"({"classes": [
    {"clsid": "not a guid", "progid": "Broken.One", "inproc_server": "/x.so"},
    {"clsid": "{00000000-1111-2222-3333-555555555555}", "progid": "Relative.Path",
     "inproc_server": "lib/evil.so"},
    {"clsid": "{00000000-1111-2222-3333-666666666666}", "progid": 5, "inproc_server": "/y.so",
     "misc_status": "big"}
  ], "typelibs": [{"libid": "{00000000-1111-2222-3333-777777777777}", "version": "x"}],
  "extra": true})");
  RegistryContents c;
  ASSERT_EQ(ReadRegistry(file_, &c, nullptr), S_OK);
  EXPECT_EQ(c.classes.size(), 2u);
  EXPECT_EQ(c.unreadableClasses.size(), 1u);
  EXPECT_EQ(c.unreadableTypelibs.size(), 1u);
  EXPECT_EQ(c.classes[1].miscStatus, 0u);  // ill-typed optional field: default
  // After the rewrite there are three classes (the two readable ones plus AddClass's). The
  // unreadable class is still there, and its raw text is still in the file.
  ASSERT_EQ(UpdateRegistry(file_, AddClass, nullptr), S_OK);
  ASSERT_EQ(ReadRegistry(file_, &c, nullptr), S_OK);
  EXPECT_EQ(c.classes.size(), 3u);
  EXPECT_EQ(c.unreadableClasses.size(), 1u);
  EXPECT_NE(Contents().find("Broken.One"), std::string::npos);

  // A library path that is not absolute is never handed to dlopen.
  setenv("COM_REGISTRY_FILE", file_.c_str(), 1);
  IUnknown* unk = nullptr;
  // Relative.Path is in the read classes, but creation by its ProgID answers REGDB_E_CLASSNOTREG
  // and loads no library.
  EXPECT_EQ(CreateInstanceByName("Relative.Path", IID_IUnknown, reinterpret_cast<void**>(&unk)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(LoadedLibraryCount(), 0);
  // A registered library that does not exist fails cleanly with a description.
  ASSERT_EQ(UpdateRegistry(file_, AddClass, nullptr), S_OK);
  EXPECT_EQ(CreateInstanceByName("My.Class", IID_IUnknown, reinterpret_cast<void**>(&unk)),
            CO_E_DLLNOTFOUND);
  EXPECT_EQ(unk, nullptr);
}

}  // namespace
