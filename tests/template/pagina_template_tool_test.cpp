// Runs the built pagina and pagina-sample programs as a user would and checks their output,
// files and exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Holds one run's outcome. The status stays -1 when popen fails or the program ends without a
// normal exit, and out holds standard output only.
struct Result {
  int status = -1;
  std::string out;
};

// Gives each test its own folder with a freshly made sample template, its XML and its picture.
// Each test then drives the built programs through a shell and inspects the files and exit
// statuses they leave.
class PaginaToolTest : public ::testing::Test {
 protected:
  // The programs are looked up in the bin folder under TS_BINARY_DIR. A failed ASSERT here stops
  // the test before its body runs.
  void SetUp() override {
    const char* bin = std::getenv("TS_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    bin_ = fs::path(bin) / "bin";
    // The process id and test name keep concurrent runs and sibling tests apart. remove_all first
    // clears anything a crashed earlier run left behind.
    dir_ = fs::temp_directory_path() /
           ("pagina_tool_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::unsetenv("PAGINA_TEMPLATE_KEY");
    // PAGINA_TEMPLATE_KEY was cleared just above, so s.tpl, s.xml and s.jpg are made without a
    // site key. Later tests rely on s.tpl being a standard file.
    ASSERT_EQ(Run("pagina-sample", "-o " + P("s.tpl") + " --xml " + P("s.xml") + " --picture " +
                                       P("s.jpg") + " --width 320 --height 110")
                  .status,
              0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the full path of a file in this test's folder.
  std::string P(const char* name) const { return (dir_ / name).string(); }

  // Runs a program of build/bin with the arguments; captures standard output only.
  // `prefix` goes before the program (a command that runs it, such as "timeout 20 ").
  Result Run(const char* program, const std::string& args, const std::string& prefix = "") const {
    // The command goes through the shell, so args may carry quoting such as --key 'Clé-密钥'.
    // Standard error is redirected into stderr.txt, which each Run overwrites, so Stderr() always
    // reports only the latest command.
    const std::string cmd =
        prefix + (bin_ / program).string() + " " + args + " 2>" + P("stderr.txt");
    Result r;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (pipe == nullptr) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    // pclose yields the wait status. Only a normal exit is turned into its exit code; with the
    // "timeout 20 " prefix, the status is the one timeout itself returns.
    const int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
  }
  std::string Stderr() const { return Slurp(P("stderr.txt")); }
  // Reads a whole file as bytes. A missing file reads as an empty string.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path bin_, dir_;
};

// The dump is checked for the template header, for the picture field carrying the byte count of
// s.jpg, and for one whole area object in key order.
TEST_F(PaginaToolTest, DumpPrintsTheTemplateAsJson) {
  const Result r = Run("pagina", "dump " + P("s.tpl"));
  EXPECT_EQ(r.status, 0) << Stderr();
  EXPECT_TRUE(
      r.out.starts_with("{\"id\":\"cheque-transfer\",\"desc\":\"转账支票（示例）\","
                        "\"width\":240,\"height\":80,"))
      << r.out;
  const std::string picture = "\"picture\":" + std::to_string(fs::file_size(P("s.jpg"))) + ",";
  EXPECT_NE(r.out.find(picture), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{\"id\":\"amount\",\"desc\":\"小写金额\",\"type\":\"splittext\","
                       "\"align\":\"right\",\"left\":150,\"top\":30,\"width\":80,\"height\":10,"
                       "\"autowrap\":false,\"splitcount\":12,\"wordsperline\":0,\"linecount\":0,"
                       "\"isprint\":true,\"fontname\":\"WenQuanYi Zen Hei\",\"fontsize\":9}"),
            std::string::npos)
      << r.out;
}

// A template packed with a key must dump with that key and fail with status 3 under another. The
// output under the wrong key still begins with an empty id.
TEST_F(PaginaToolTest, PackWithKeyNeedsThatKeyToDump) {
  ASSERT_EQ(Run("pagina", "pack --xml " + P("s.xml") + " --picture " + P("s.jpg") + " -o " +
                              P("k.tpl") + " --key 'Clé-密钥'")
                .status,
            0)
      << Stderr();
  // Only the file's first four bytes are compared; they are the marker the tool writes.
  const std::string head = Slurp(P("k.tpl")).substr(0, 4);
  EXPECT_EQ(head, std::string("\xCB\xD4\x12\x00", 4));  // 1234123
  EXPECT_EQ(Run("pagina", "dump " + P("k.tpl") + " --key 'Clé-密钥'").status, 0) << Stderr();
  const Result wrong = Run("pagina", "dump " + P("k.tpl") + " --key other");
  EXPECT_EQ(wrong.status, 3);
  EXPECT_TRUE(wrong.out.starts_with("{\"id\":\"\"")) << wrong.out;
  EXPECT_NE(Stderr().find("key"), std::string::npos) << Stderr();

  // Unpacking with the wrong key fails with status 3, yet still writes the XML it deciphered.
  EXPECT_EQ(Run("pagina", "unpack " + P("k.tpl") + " --key other --xml " + P("w.xml")).status, 3);
  EXPECT_NE(Stderr().find("cannot be read with the key given"), std::string::npos) << Stderr();
  EXPECT_TRUE(fs::exists(P("w.xml"))) << "what was deciphered is still written";
}

// Files saved where a site key is set carry the own-key marker, so a mix-up of keys is named
// as such instead of reading as a damaged file; standard files stay readable everywhere.
TEST_F(PaginaToolTest, SiteKeyFilesAreMarkedAndStandardFilesStayReadable) {
  ::setenv("PAGINA_TEMPLATE_KEY", "Site-1", 1);
  // Both resave and pack run with Site-1 in the environment, so both outputs should carry the same
  // marker.
  ASSERT_EQ(Run("pagina", "resave " + P("s.tpl") + " " + P("site.tpl")).status, 0) << Stderr();
  ASSERT_EQ(Run("pagina",
                "pack --xml " + P("s.xml") + " --picture " + P("s.jpg") + " -o " + P("packed.tpl"))
                .status,
            0);
  for (const char* file : {"site.tpl", "packed.tpl"}) {
    EXPECT_EQ(Slurp(P(file)).substr(0, 4), std::string("\xCB\xD4\x12\x00", 4)) << file;  // 1234123
  }
  const std::string standard = Run("pagina", "dump " + P("s.tpl")).out;
  EXPECT_NE(standard.find("\"id\":\"cheque-transfer\""), std::string::npos) << Stderr();
  // The site file dumps to exactly the standard file's JSON while Site-1 is still set, so the
  // content survives being enciphered under the site key.
  EXPECT_EQ(Run("pagina", "dump " + P("site.tpl")).out, standard) << Stderr();
  EXPECT_EQ(Run("pagina", "dump " + P("packed.tpl")).status, 0) << Stderr();

  // Each case sets or clears the site key, runs one command and checks its status and a piece of
  // standard error. An empty message is always found, because find("") returns 0, so success cases
  // check only the status.
  struct Case {
    const char* name;
    const char* siteKey;  // nullptr: none set
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {"site file, no key anywhere", nullptr, "dump " + P("site.tpl"), 3,
       "enciphered with a key of its own (a caller's key, or a site key set in "
       "PAGINA_TEMPLATE_KEY), and no key "
       "was given"},
      {"site file, another site's key", "Site-2", "dump " + P("site.tpl"), 3,
       "cannot be read with the site key in PAGINA_TEMPLATE_KEY"},
      {"site file, wrong key given", nullptr, "dump " + P("site.tpl") + " --key nope", 3,
       "cannot be read with the key given"},
      {"site file, its key given", nullptr, "dump " + P("site.tpl") + " --key Site-1", 0, ""},
      {"standard file under a site key", "Site-2", "dump " + P("s.tpl"), 0, ""},
      {"unpack of a site file without a key", nullptr, "unpack " + P("site.tpl"), 1,
       "no key was given; give it with --key KEY"},
      {"unpack of a site file under its site key", "Site-1",
       "unpack " + P("site.tpl") + " --xml " + P("u.xml"), 0, ""},
  };
  // The environment is changed in this process before Run, since the shell that popen starts
  // inherits it.
  for (const Case& c : cases) {
    if (c.siteKey != nullptr)
      ::setenv("PAGINA_TEMPLATE_KEY", c.siteKey, 1);
    else
      ::unsetenv("PAGINA_TEMPLATE_KEY");
    const Result r = Run("pagina", c.args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << Stderr();
    EXPECT_NE(Stderr().find(c.message), std::string::npos) << c.name << ": " << Stderr();
  }
  // u.xml was written by the last case, which unpacked under Site-1; it must equal the XML the
  // sample came from.
  EXPECT_EQ(Slurp(P("u.xml")), Slurp(P("s.xml")));

  // A file saved under a site key before such files were marked (standard marker, site key)
  // still reads where that site key is set, and otherwise says which keys were tried.
  ::unsetenv("PAGINA_TEMPLATE_KEY");
  // Only the marker is swapped; the rest of the bytes stay enciphered under Site-1.
  std::string old = Slurp(P("site.tpl"));
  old.replace(0, 4, std::string("\x2A\xE2\x01\x00", 4));  // 123434
  std::ofstream(P("old.tpl"), std::ios::binary) << old;
  // With no site key, the file cannot be read.
  EXPECT_EQ(Run("pagina", "dump " + P("old.tpl")).status, 3);
  ::setenv("PAGINA_TEMPLATE_KEY", "Site-2", 1);
  // With the wrong site key, the file still fails, and the message names both keys that were
  // tried.
  EXPECT_EQ(Run("pagina", "dump " + P("old.tpl")).status, 3);
  EXPECT_NE(
      Stderr().find(
          "marked as enciphered with the built-in key but cannot be read with either the built-in "
          "key or the site key in PAGINA_TEMPLATE_KEY"),
      std::string::npos)
      << Stderr();
  ::setenv("PAGINA_TEMPLATE_KEY", "Site-1", 1);
  // With the right site key set, the re-marked file dumps like the standard one.
  EXPECT_EQ(Run("pagina", "dump " + P("old.tpl")).out, standard) << Stderr();
  ::unsetenv("PAGINA_TEMPLATE_KEY");
}

// A FIFO once made `dump` wait forever for a writer; a folder or a device is no template
// either.
TEST_F(PaginaToolTest, DumpRefusesWhatIsNotARegularFileWithoutWaiting) {
  ASSERT_EQ(::mkfifo(P("fifo.tpl").c_str(), 0600), 0);
  fs::create_directories(P("folder.tpl"));
  // The three inputs are a pipe, a folder and a character device. All must fail with status 1
  // before any read.
  for (const std::string& file : {P("fifo.tpl"), P("folder.tpl"), std::string("/dev/null")}) {
    // `timeout` ends a command that would wait, so a regression fails instead of hanging.
    const Result r = Run("pagina", "dump " + file, "timeout 20 ");
    // If timeout ends a waiting dump, the status is timeout's own code rather than 1, so a hang
    // shows up as a failure.
    EXPECT_EQ(r.status, 1) << file << ": " << Stderr();
    EXPECT_NE(Stderr().find("is not a regular file"), std::string::npos)
        << file << ": " << Stderr();
  }
}

// Saving onto a symbolic link writes the file it leads to (the link stays, as do the file's
// permission bits), and the folder is flushed after the rename so the save survives a crash.
TEST_F(PaginaToolTest, ResaveWritesThroughASymbolicLinkAndFlushesTheFolder) {
  fs::create_directories(P("real"));
  std::ofstream(P("real/bill.tpl"), std::ios::binary) << "old content";
  fs::permissions(P("real/bill.tpl"), fs::perms::owner_read | fs::perms::owner_write);
  // The link target is relative, so it resolves inside the test folder; the file's permission bits
  // are owner read and write only.
  fs::create_symlink("real/bill.tpl", P("link.tpl"));
  ASSERT_EQ(Run("pagina", "resave " + P("s.tpl") + " " + P("link.tpl")).status, 0) << Stderr();
  EXPECT_TRUE(fs::is_symlink(P("link.tpl")));
  EXPECT_EQ(Run("pagina", "dump " + P("real/bill.tpl")).out,
            Run("pagina", "dump " + P("s.tpl")).out);
  // Masking with perms::all compares only the permission bits, not the other status flags.
  EXPECT_EQ(fs::status(P("real/bill.tpl")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // A save through a temporary file must leave only the final file in the folder.
  for (const auto& entry : fs::directory_iterator(P("real"))) {
    EXPECT_EQ(entry.path().filename(), "bill.tpl") << "a temporary file was left";
  }

  // The system calls of a save, as strace sees them: after the rename, an fsync of a
  // descriptor opened on a folder.
  const std::string trace = P("trace.txt");
  // -f follows child processes, and -qq drops attach messages. The trace file lists just the
  // opens, renames and fsyncs.
  const std::string strace =
      "strace -f -qq -e trace=openat,rename,renameat,renameat2,fsync -o " + trace + " ";
  // strace returns the traced program's exit status. A non-zero status or a missing trace means
  // strace is absent or not permitted, so the test is skipped rather than failed.
  if (Run("pagina", "resave " + P("s.tpl") + " " + P("out.tpl"), strace).status != 0 ||
      !fs::exists(trace)) {
    GTEST_SKIP() << "strace cannot trace here: " << Stderr();
  }
  std::ifstream in(trace);
  std::string line, folderFd;
  bool renamed = false, folderSynced = false;
  // This reads the trace as a small state machine: first a rename naming out.tpl, then a later
  // openat with O_DIRECTORY whose result gives the descriptor, then an fsync of that descriptor.
  // For example, `openat(..., O_RDONLY|O_DIRECTORY) = 5` followed by `fsync(5)` passes.
  while (std::getline(in, line)) {
    if (line.find("rename") != std::string::npos && line.find("out.tpl") != std::string::npos)
      renamed = true;
    const size_t eq = line.rfind("= ");
    if (renamed && line.find("O_DIRECTORY") != std::string::npos && eq != std::string::npos) {
      folderFd = line.substr(eq + 2);
      // Keeps only the leading digits. A failed open such as "= -1 ENOENT" gives an empty string,
      // so it never counts as the folder's descriptor.
      folderFd = folderFd.substr(0, folderFd.find_first_not_of("0123456789"));
    }
    if (renamed && !folderFd.empty() && line.find("fsync(" + folderFd + ")") != std::string::npos)
      folderSynced = true;
  }
  EXPECT_TRUE(renamed) << Slurp(trace);
  EXPECT_TRUE(folderSynced) << Slurp(trace);
}

// Unpacking must give back the XML and the picture byte for byte.
TEST_F(PaginaToolTest, UnpackReturnsTheXmlAndThePictureBytes) {
  ASSERT_EQ(
      Run("pagina", "unpack " + P("s.tpl") + " --xml " + P("u.xml") + " --picture " + P("u.jpg"))
          .status,
      0)
      << Stderr();
  EXPECT_EQ(Slurp(P("u.jpg")), Slurp(P("s.jpg")));
  EXPECT_EQ(Slurp(P("u.xml")), Slurp(P("s.xml")));
}

TEST_F(PaginaToolTest, DamagedFileDumpsWhatWasReadWithStatus3) {
  // Keep the template element and the first area, then break the second area.
  std::string xml = Slurp(P("s.xml"));
  // The first "left=" after id="payee" is renamed, which breaks only that area; the area before it
  // still parses.
  xml.replace(xml.find("left=", xml.find("id=\"payee\"")), 5, "lfet=");
  std::ofstream(P("bad.xml"), std::ios::binary) << xml;
  ASSERT_EQ(Run("pagina",
                "pack --xml " + P("bad.xml") + " --picture " + P("s.jpg") + " -o " + P("bad.tpl"))
                .status,
            0);
  // Dump still prints what it read (the date area), leaves out the broken area, and names the bad
  // attribute on standard error.
  const Result r = Run("pagina", "dump " + P("bad.tpl"));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("\"id\":\"date\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\"id\":\"payee\""), std::string::npos) << r.out;
  EXPECT_NE(Stderr().find("\"left\""), std::string::npos) << Stderr();

  // Resave refuses the damaged template with status 3 and creates no output file.
  EXPECT_EQ(Run("pagina", "resave " + P("bad.tpl") + " " + P("out.tpl")).status, 3);
  EXPECT_FALSE(fs::exists(P("out.tpl"))) << "a damaged template is not saved";
}

TEST_F(PaginaToolTest, UnreadableFilesExitWith1) {
  const std::string whole = Slurp(P("s.tpl"));
  std::ofstream(P("short.tpl"), std::ios::binary) << whole.substr(0, whole.size() - 1);
  // A file one byte short and a file that does not exist both fail with status 1 and a single
  // prefixed error line.
  for (const std::string& file : {P("short.tpl"), P("missing.tpl")}) {
    const Result r = Run("pagina", "dump " + file);
    EXPECT_EQ(r.status, 1) << file;
    const std::string err = Stderr();
    EXPECT_TRUE(err.starts_with("pagina dump: ")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
  }
}

TEST_F(PaginaToolTest, ResaveKeepsTemplateAndPicture) {
  // r.tpl is dumped without any key, so the --key given to resave does not encipher the output;
  // the picture bytes are kept unchanged.
  ASSERT_EQ(Run("pagina", "resave " + P("s.tpl") + " " + P("r.tpl") + " --key ignored").status, 0)
      << Stderr();
  EXPECT_EQ(Run("pagina", "dump " + P("r.tpl")).out, Run("pagina", "dump " + P("s.tpl")).out);
  ASSERT_EQ(Run("pagina", "unpack " + P("r.tpl") + " --picture " + P("r.jpg")).status, 0);
  EXPECT_EQ(Slurp(P("r.jpg")), Slurp(P("s.jpg")));
}

TEST_F(PaginaToolTest, HelpAndUsageErrors) {
  for (const char* command :
       {"--help", "pack --help", "unpack --help", "dump --help", "resave --help"}) {
    const Result r = Run("pagina", command);
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_TRUE(r.out.starts_with("Usage: pagina")) << command;
  }
  EXPECT_EQ(Run("pagina-sample", "--help").status, 0);
  // An empty string runs pagina with no arguments. Every usage error must exit with 2 and write
  // something to standard error.
  for (const char* bad :
       {"", "frobnicate", "dump", "pack --xml", "dump a b", "resave only-one", "dump x --bogus"}) {
    EXPECT_EQ(Run("pagina", bad).status, 2) << bad;
    EXPECT_FALSE(Stderr().empty()) << bad;
  }
}

}  // namespace
