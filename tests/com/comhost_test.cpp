// comhost driven as a user drives it: register a library into a temporary registry, run a
// script against the object, print the IDL, unregister.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/json.h"

namespace fs = std::filesystem;
using ts::com::json::Value;

namespace {

// Result of one comhost run: status is -1 when popen fails or the shell does not exit normally,
// and out holds standard output and standard error together.
struct Result {
  int status;
  std::string out;
};

// Runs comhost with `args` (a shell word list), standard error joined to the output.
Result Comhost(const std::string& args) {
  // The command goes through the shell, so `args` may carry redirections such as "< file", and
  // 2>&1 puts comhost's error messages into the same captured text.
  std::string command = std::string(COMHOST_PATH) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  Result r{-1, {}};
  if (!pipe) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
  // pclose waits for the shell and gives its wait status; an exit code is taken only from a normal
  // exit, and a signal gives -1.
  int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Splits the text at each newline and parses every piece as one JSON value; a final newline ends
// the loop. For "a\nb\n", start goes 0, 2, 4, and 4 equals the size, so two pieces are parsed. A
// piece that fails is reported and dropped, which the callers' count checks then catch.
std::vector<Value> JsonLines(const std::string& text) {
  std::vector<Value> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string error;
    auto v = ts::com::json::Parse(text.substr(start, end - start), &error);
    EXPECT_TRUE(v) << error << " in: " << text.substr(start, end - start);
    if (v) lines.push_back(*v);
    start = end + 1;
  }
  return lines;
}

class ComhostTest : public ::testing::Test {
 protected:
  // Each test gets a fresh folder, and COM_REGISTRY_FILE is set in this process's environment,
  // which the popen child inherits, so comhost reads and writes its user registry there.
  void SetUp() override {
    char tmpl[] = "/tmp/comhost-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("COM_REGISTRY_FILE", (dir_ + "/registry.json").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("COM_REGISTRY_FILE");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Every call overwrites the same script.txt, so a path is only good until the next Script call.
  std::string Script(const std::string& text) {
    std::string path = dir_ + "/script.txt";
    std::ofstream(path) << text;
    return path;
  }
  std::string dir_;
};

TEST_F(ComhostTest, RegistersRunsAScriptAndUnregisters) {
  Result reg = Comhost(std::string("register ") + SAMPLE_CONTROL_PATH);
  EXPECT_EQ(reg.status, 0);
  EXPECT_EQ(reg.out, "DllRegisterServer: 0x00000000 (S_OK)\n");

  // Twelve script lines: the comment and the blank line give no output, so the run reports ten
  // JSON lines, in order: Add, Label=, Label, Point=, Point, Describe, Fail, Add "many", Press,
  // Add 1 2 x.
  Result run = Comhost("run Sample.Counter " +
                       Script("Add 5\n"
                              "# a comment, then a blank line\n"
                              "\n"
                              "Label= \"密码器 A\"\n"
                              "Label\n"
                              "Point= {\"Name\": \"n\", \"Weight\": 0.5, \"Visible\": true}\n"
                              "Point\n"
                              "Describe \"ab\" 2 false\n"
                              "Fail \"文件打不开\"\n"
                              "Add \"many\"\n"
                              "Press\n"
                              "Add 1 2 x\n"));
  EXPECT_EQ(run.status, 0) << run.out;
  std::vector<Value> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 10u) << run.out;
  // Re-serializes one member of a line's object so it compares as JSON text; the key must exist,
  // since Find's result is dereferenced.
  auto field = [&](size_t line, const char* key) {
    return ts::com::json::Write(*lines[line].Find(key));
  };
  // Each line reports member, hr, result, error and the events fired during the call.
  EXPECT_EQ(ts::com::json::Write(lines[0]),
            R"({"member":"Add","hr":0,"result":5,"error":null,"events":["Changed"]})");
  EXPECT_EQ(field(1, "result"), "null");
  EXPECT_EQ(field(2, "result"), "\"密码器 A\"");
  EXPECT_EQ(field(3, "hr"), "0");
  // Count was never set by the script, so the 0 comes from the object; the keys come back as Name,
  // Count, Visible, Weight, not in the order the script gave them.
  EXPECT_EQ(field(4, "result"), R"({"Name":"n","Count":0,"Visible":true,"Weight":0.5})");
  EXPECT_EQ(field(5, "result"), "\"abab\"");
  // The cast turns the unsigned HRESULT into the signed number the JSON holds: 0x8000FFFF is
  // 2147549183, and minus 2^32 that is -2147418113.
  EXPECT_EQ(field(6, "hr"), std::to_string(static_cast<int32_t>(0x8000FFFF)));
  EXPECT_EQ(field(6, "error"), "\"文件打不开\"");
  EXPECT_EQ(field(7, "hr"), std::to_string(static_cast<int32_t>(0x80020005)));  // type mismatch
  EXPECT_EQ(field(8, "events"), R"(["KeyPress"])");
  EXPECT_EQ(field(9, "member"), "\"Add\"");
  EXPECT_EQ(field(9, "hr"), std::to_string(static_cast<int32_t>(0x80070057)));
  EXPECT_NE(field(9, "error"), "null");

  // Standard input works as the script too.
  Result piped = Comhost("run Sample.Counter < " + Script("Total\n"));
  // With no script argument, comhost reads the script from standard input, fed here by the shell's
  // redirection.
  EXPECT_EQ(piped.out,
            "{\"member\":\"Total\",\"hr\":0,\"result\":0,\"error\":null,\"events\":[]}\n");

  Result unreg = Comhost(std::string("unregister ") + SAMPLE_CONTROL_PATH);
  EXPECT_EQ(unreg.status, 0);
  Result gone = Comhost("run Sample.Counter " + Script("Total\n"));
  EXPECT_EQ(gone.status, 1);
  // COM_SYSTEM_REGISTRY_FILE is unset in this test, so the message names the temporary user
  // registry and /var/lib/tessaro/com/registry.json.
  EXPECT_EQ(gone.out,
            "comhost: cannot create Sample.Counter: 0x80040154 (REGDB_E_CLASSNOTREG): "
            "Sample.Counter is not registered in " +
                dir_ + "/registry.json or /var/lib/tessaro/com/registry.json.\n");
}

// A library laid out as a package installs it (libcom_sample_control.so.1.2 behind the SONAME
// link .so.1), registered by its versioned file, then upgraded as a package upgrade does it:
// a new versioned file, the link moved to it, the old file removed.
TEST_F(ComhostTest, ARegistrationOutlivesAnUpgradeOfTheLibrary) {
  setenv("COM_SYSTEM_REGISTRY_FILE", (dir_ + "/system.json").c_str(), 1);
  const std::string lib = dir_ + "/lib", soname = SAMPLE_CONTROL_SONAME;
  const std::string link = lib + "/" + soname;
  fs::create_directories(lib);
  // The copy is named SONAME.2 inside `lib`, and the link's relative target resolves within that
  // folder.
  fs::copy_file(SAMPLE_CONTROL_PATH, link + ".2");
  fs::create_symlink(soname + ".2", link);

  Result reg = Comhost("register " + link + ".2");
  ASSERT_EQ(reg.status, 0) << reg.out;
  std::ifstream in(dir_ + "/registry.json");
  const std::string registry((std::istreambuf_iterator<char>(in)), {});
  // Registering by the versioned file still records the SONAME link path, which is why the run
  // after the upgrade finds the library.
  EXPECT_NE(registry.find("\"inproc_server\": \"" + link + "\""), std::string::npos) << registry;
  EXPECT_NE(registry.find("\"path\": \"" + link + "\""), std::string::npos) << registry;

  fs::copy_file(SAMPLE_CONTROL_PATH, link + ".3");
  // create_symlink fails when the name already exists, so the old link is removed first.
  fs::remove(link);
  fs::create_symlink(soname + ".3", link);
  fs::remove(link + ".2");
  Result run = Comhost("run Sample.Counter " + Script("Add 2\n"));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, R"({"member":"Add","hr":0,"result":2,"error":null,"events":["Changed"]})"
                     "\n");

  // Removed for good: the message names the file it looked for.
  fs::remove(link + ".3");
  Result gone = Comhost("run Sample.Counter " + Script("Add 2\n"));
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.out,
            "comhost: cannot create Sample.Counter: 0x800401F8 (CO_E_DLLNOTFOUND): "
            "cannot load " +
                link + ": no such file (registered in " + dir_ + "/registry.json).\n");
  unsetenv("COM_SYSTEM_REGISTRY_FILE");
}

TEST_F(ComhostTest, SystemRegistrationIsFoundBelowTheUsersAndRemovedAgain) {
  // The folder "var" does not exist yet; the exists check below shows that registering creates it.
  const std::string system = dir_ + "/var/registry.json";
  setenv("COM_SYSTEM_REGISTRY_FILE", system.c_str(), 1);
  Result reg = Comhost(std::string("register --system ") + SAMPLE_CONTROL_PATH);
  EXPECT_EQ(reg.status, 0) << reg.out;
  EXPECT_EQ(reg.out, "DllRegisterServer: 0x00000000 (S_OK)\n");
  EXPECT_TRUE(fs::exists(system));
  EXPECT_FALSE(fs::exists(dir_ + "/registry.json")) << "the user's registry is not written";
  // Masking with perms::all drops the special bits and leaves the mode compared with 0644.
  EXPECT_EQ((fs::status(system).permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read)
      << "everyone reads the system registry";

  Result run = Comhost("run Sample.Counter " + Script("Add 2\n"));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, R"({"member":"Add","hr":0,"result":2,"error":null,"events":["Changed"]})"
                     "\n");

  Result unreg = Comhost(std::string("unregister --system ") + SAMPLE_CONTROL_PATH);
  EXPECT_EQ(unreg.status, 0) << unreg.out;
  std::ifstream in(system);
  const std::string left((std::istreambuf_iterator<char>(in)), {});
  // Unregistering the last class leaves the file with empty lists rather than removing it.
  EXPECT_EQ(left, "{\n  \"classes\": [],\n  \"typelibs\": []\n}\n");
  EXPECT_EQ(Comhost("run Sample.Counter " + Script("Total\n")).status, 1);
  // --system without a library path is a usage error.
  EXPECT_EQ(Comhost("register --system").status, 2);
  unsetenv("COM_SYSTEM_REGISTRY_FILE");
}

TEST_F(ComhostTest, PrintsIdlAndRefusesWhatIsNotAServer) {
  Result idl = Comhost(std::string("idl ") + SAMPLE_CONTROL_PATH);
  EXPECT_EQ(idl.status, 0);
  EXPECT_NE(idl.out.find("library SampleLib\n{"), std::string::npos) << idl.out;
  EXPECT_NE(idl.out.find("interface ISampleCounter : IDispatch"), std::string::npos);

  // A text file stands as the file that is not a library; it goes through the same load path as a
  // real one.
  std::string notALibrary = Script("plain text");
  Result bad = Comhost("register " + notALibrary);
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out.rfind("comhost: cannot load " + notALibrary, 0), 0u) << bad.out;
  // libm.so.6 is given by bare name, so it loads through the library search path but does not
  // export the server entry points.
  Result noExports = Comhost("idl libm.so.6");
  EXPECT_EQ(noExports.status, 1);
  Result usage = Comhost("frobnicate");
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(Comhost("--help").status, 0);
  // A damaged registry is reported, not replaced.
  std::ofstream(dir_ + "/registry.json") << "{\"classes\": [";
  // With the registry truncated mid-array, registering reports SELFREG_E_TYPELIB with status 1,
  // and the file is not rewritten.
  Result damaged = Comhost(std::string("register ") + SAMPLE_CONTROL_PATH);
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.out, "DllRegisterServer: 0x80040200 (SELFREG_E_TYPELIB)\n");
}

}  // namespace
