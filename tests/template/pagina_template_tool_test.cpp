// Runs the built pagina and pagina-sample programs as a user would and checks their output,
// files and exit statuses.
#include <gtest/gtest.h>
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

struct Result {
  int status = -1;
  std::string out;
};

class PaginaToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("TS_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    bin_ = fs::path(bin) / "bin";
    dir_ = fs::temp_directory_path() /
           ("pagina_tool_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::unsetenv("PAGINA_TEMPLATE_KEY");
    ASSERT_EQ(Run("pagina-sample", "-o " + P("s.tpl") + " --xml " + P("s.xml") +
                                       " --picture " + P("s.jpg") + " --width 320 --height 110")
                  .status,
              0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string P(const char* name) const { return (dir_ / name).string(); }

  // Runs a program of build/bin with the arguments; captures standard output only.
  Result Run(const char* program, const std::string& args) const {
    const std::string cmd = (bin_ / program).string() + " " + args + " 2>" + P("stderr.txt");
    Result r;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (pipe == nullptr) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
    const int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
  }
  std::string Stderr() const { return Slurp(P("stderr.txt")); }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path bin_, dir_;
};

TEST_F(PaginaToolTest, DumpPrintsTheTemplateAsJson) {
  const Result r = Run("pagina", "dump " + P("s.tpl"));
  EXPECT_EQ(r.status, 0) << Stderr();
  EXPECT_TRUE(r.out.starts_with("{\"id\":\"cheque-transfer\",\"desc\":\"转账支票（示例）\","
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

TEST_F(PaginaToolTest, PackWithKeyNeedsThatKeyToDump) {
  ASSERT_EQ(Run("pagina", "pack --xml " + P("s.xml") + " --picture " + P("s.jpg") + " -o " +
                              P("k.tpl") + " --key 'Clé-密钥'")
                .status,
            0)
      << Stderr();
  const std::string head = Slurp(P("k.tpl")).substr(0, 4);
  EXPECT_EQ(head, std::string("\xCB\xD4\x12\x00", 4));  // 1234123
  EXPECT_EQ(Run("pagina", "dump " + P("k.tpl") + " --key 'Clé-密钥'").status, 0) << Stderr();
  const Result wrong = Run("pagina", "dump " + P("k.tpl") + " --key other");
  EXPECT_EQ(wrong.status, 3);
  EXPECT_TRUE(wrong.out.starts_with("{\"id\":\"\"")) << wrong.out;
  EXPECT_NE(Stderr().find("key"), std::string::npos) << Stderr();

  EXPECT_EQ(Run("pagina", "unpack " + P("k.tpl") + " --key other --xml " + P("w.xml")).status, 3);
  EXPECT_NE(Stderr().find("the key is wrong"), std::string::npos) << Stderr();
  EXPECT_TRUE(fs::exists(P("w.xml"))) << "what was deciphered is still written";
}

TEST_F(PaginaToolTest, UnpackReturnsTheXmlAndThePictureBytes) {
  ASSERT_EQ(Run("pagina", "unpack " + P("s.tpl") + " --xml " + P("u.xml") + " --picture " +
                              P("u.jpg"))
                .status,
            0)
      << Stderr();
  EXPECT_EQ(Slurp(P("u.jpg")), Slurp(P("s.jpg")));
  EXPECT_EQ(Slurp(P("u.xml")), Slurp(P("s.xml")));
}

TEST_F(PaginaToolTest, DamagedFileDumpsWhatWasReadWithStatus3) {
  // Keep the template element and the first area, then break the second area.
  std::string xml = Slurp(P("s.xml"));
  xml.replace(xml.find("left=", xml.find("id=\"payee\"")), 5, "lfet=");
  std::ofstream(P("bad.xml"), std::ios::binary) << xml;
  ASSERT_EQ(Run("pagina", "pack --xml " + P("bad.xml") + " --picture " + P("s.jpg") + " -o " +
                              P("bad.tpl"))
                .status,
            0);
  const Result r = Run("pagina", "dump " + P("bad.tpl"));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("\"id\":\"date\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\"id\":\"payee\""), std::string::npos) << r.out;
  EXPECT_NE(Stderr().find("\"left\""), std::string::npos) << Stderr();

  EXPECT_EQ(Run("pagina", "resave " + P("bad.tpl") + " " + P("out.tpl")).status, 3);
  EXPECT_FALSE(fs::exists(P("out.tpl"))) << "a damaged template is not saved";
}

TEST_F(PaginaToolTest, UnreadableFilesExitWith1) {
  const std::string whole = Slurp(P("s.tpl"));
  std::ofstream(P("short.tpl"), std::ios::binary) << whole.substr(0, whole.size() - 1);
  for (const std::string& file : {P("short.tpl"), P("missing.tpl")}) {
    const Result r = Run("pagina", "dump " + file);
    EXPECT_EQ(r.status, 1) << file;
    const std::string err = Stderr();
    EXPECT_TRUE(err.starts_with("pagina dump: ")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
  }
}

TEST_F(PaginaToolTest, ResaveKeepsTemplateAndPicture) {
  ASSERT_EQ(Run("pagina", "resave " + P("s.tpl") + " " + P("r.tpl") + " --key ignored").status,
            0)
      << Stderr();
  EXPECT_EQ(Run("pagina", "dump " + P("r.tpl")).out, Run("pagina", "dump " + P("s.tpl")).out);
  ASSERT_EQ(Run("pagina", "unpack " + P("r.tpl") + " --picture " + P("r.jpg")).status, 0);
  EXPECT_EQ(Slurp(P("r.jpg")), Slurp(P("s.jpg")));
}

TEST_F(PaginaToolTest, HelpAndUsageErrors) {
  for (const char* command : {"--help", "pack --help", "unpack --help", "dump --help",
                              "resave --help"}) {
    const Result r = Run("pagina", command);
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_TRUE(r.out.starts_with("Usage: pagina")) << command;
  }
  EXPECT_EQ(Run("pagina-sample", "--help").status, 0);
  for (const char* bad : {"", "frobnicate", "dump", "pack --xml", "dump a b",
                          "resave only-one", "dump x --bogus"}) {
    EXPECT_EQ(Run("pagina", bad).status, 2) << bad;
    EXPECT_FALSE(Stderr().empty()) << bad;
  }
}

}  // namespace
