// Every program of the project against the one command-line convention (common/cli.h), run as
// a user runs it: without a display, with a home, data and registry of the test's own, and
// with no runtime folder (which the toolkit would otherwise warn about on stderr).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // the exit status; -1 when killed or not started
  std::string out, err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder of the test's own: `home` is the program's home and current folder and must stay
// empty when a program only prints; the captured output goes beside it.
class Sandbox {
 public:
  Sandbox() {
    char pattern[] = "/tmp/cli-test-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(home());
    // Fontconfig keeps parts of its configuration for the life of a process; under
    // LeakSanitizer the programs are told to ignore those (and only those) allocations.
    std::ofstream(root_ + "/lsan.supp") << "leak:libfontconfig.so\n";
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string home() const { return root_ + "/home"; }
  std::string root() const { return root_; }

  // The entries left in home(), for a message.
  std::string HomeEntries() const {
    std::string names;
    for (const auto& e : fs::recursive_directory_iterator(home())) names += e.path().string() + " ";
    return names;
  }

  // `extraEnv` entries ("NAME=VALUE") replace the sandbox's of the same name or are added.
  Outcome Run(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& extraEnv = {}) const {
    std::vector<std::string> env = {
        "PATH=/usr/bin:/bin",
        "HOME=" + home(),
        "LANG=C.UTF-8",
        "XDG_DATA_HOME=" + home() + "/data",
        "XDG_CONFIG_HOME=" + home() + "/config",
        "XDG_CACHE_HOME=" + home() + "/cache",
        "COM_REGISTRY_FILE=" + home() + "/registry.json",
        "COM_SYSTEM_REGISTRY_FILE=" + home() + "/system-registry.json",
        "TMPDIR=" + home(),
        "LSAN_OPTIONS=print_suppressions=0:suppressions=" + root_ + "/lsan.supp",
    };
    for (const std::string& extra : extraEnv) {
      const std::string name = extra.substr(0, extra.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
      env.push_back(extra);
    }
    const std::string outPath = root_ + "/stdout", errPath = root_ + "/stderr";
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int in = open("/dev/null", O_RDONLY);
      if (out < 0 || err < 0 || in < 0 || chdir(home().c_str()) != 0) _exit(127);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    Outcome r;
    if (pid < 0) return r;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    r.out = ReadAll(outPath);
    r.err = ReadAll(errPath);
    return r;
  }

 private:
  std::string root_;
};

// One program and the command lines that break each rule. `repeated` give a single-value
// option twice; `badNumbers` give a number option what is not a number it accepts (empty
// for a program without number options).
struct Program {
  const char* name;
  std::string path;
  std::vector<std::string> prefix;  // arguments every run starts with
  std::vector<std::string> unknown;
  std::vector<std::vector<std::string>> repeated;
  std::vector<std::vector<std::string>> badNumbers;
};

// Test names and failure messages show the program's name, not its bytes.
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

std::vector<Program> Programs() {
  std::vector<Program> p = {
      {"comhost",
       COMHOST_PATH,
       {},
       {"run", "--frobnicate", "X.Y"},
       {{"register", "--system", "--system", "lib.so"}},
       {}},
      {"kadenz",
       KADENZ_PATH,
       {},
       {"match", "--frobnicate"},
       {{"--port", "3", "--port", "4", "match"}, {"--port=3", "--port", "3", "match"}},
       {{"--port", "x", "match"},
        {"--port", "0", "match"},
        {"--port", "-3", "match"},
        {"--port", "256", "match"},
        {"--port=3x", "calc", "1", "2", "3", "4", "5"}}},
      {"zfmm-sim",
       ZFMM_SIM_PATH,
       {},
       {"--link", "tty", "--frobnicate"},
       {{"--link", "tty", "--link", "tty2"},
        {"--link", "tty", "--silent", "--silent"},
        {"--link", "tty", "--noise", "1", "--noise", "2"}},
       {{"--link", "tty", "--noise", "x"},
        {"--link", "tty", "--noise", "-1"},
        {"--link", "tty", "--status", "256"},
        {"--link", "tty", "--resend", "1.5"},
        {"--link", "tty", "--declare", "65536"}}},
      {"pagina-sample",
       PAGINA_SAMPLE_PATH,
       {},
       {"-o", "out.tpl", "--frobnicate"},
       {{"-o", "out.tpl", "-o", "other.tpl"}, {"-o", "out.tpl", "--width", "20", "--width", "30"}},
       {{"-o", "out.tpl", "--width", "x"},
        {"-o", "out.tpl", "--quality", "0"},
        {"-o", "out.tpl", "--grain", "-1"},
        {"-o", "out.tpl", "--height", "99999999999999999999"}}},
      {"pagina",
       PAGINA_PATH,
       {},
       {"print", "in.tpl", "--frobnicate"},
       {{"print", "in.tpl", "--pdf", "a.pdf", "--pdf", "b.pdf"},
        {"print", "in.tpl", "--pdf", "a.pdf", "--copies", "2", "--copies", "3"},
        {"print", "in.tpl", "--pdf", "a.pdf", "--port", "3", "--port=4"},
        {"print", "in.tpl", "--pdf", "a.pdf", "--bill-profile", "a.bill", "--bill-profile",
         "b.bill"}},
       {{"print", "in.tpl", "--pdf", "a.pdf", "--copies", "x"},
        {"print", "in.tpl", "--pdf", "a.pdf", "--copies", "0"},
        {"print", "in.tpl", "--pdf", "a.pdf", "--dpi", " 600"},
        {"print", "in.tpl", "--pdf", "a.pdf", "--scale-x", "1e0"},
        {"print", "in.tpl", "--pdf", "a.pdf", "--offset-h", "1e300"},
        {"render", "in.tpl", "--png", "a.png", "--size", "10x0"}}},
      {"updater", UPDATER_PATH, {}, {"--frobnicate"}, {}, {}},
      {"upgrade-publish",
       UPGRADE_PUBLISH_PATH,
       {},
       {"pubkey", "--key", "k", "--frobnicate"},
       {{"pubkey", "--key", "a", "--key", "b"},
        {"--release", ".", "--version", "1", "--version", "2", "--base-url", "http://127.0.0.1/r",
         "--key", "k"}},
       {}},
  };
#ifdef PAGINA_DESIGNER_PATH
  p.push_back({"pagina-designer",
               PAGINA_DESIGNER_PATH,
               {"--library", PAGINA_LIBRARY_PATH},
               {"--frobnicate"},
               {{"--key", "a", "--key", "b", "x.tpl"}},
               {}});
#endif
  return p;
}

std::vector<std::string> Join(const std::vector<std::string>& a,
                              const std::vector<std::string>& b) {
  std::vector<std::string> all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

std::string Words(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args) text += " " + a;
  return text;
}

class ProgramTest : public ::testing::TestWithParam<Program> {
 protected:
  // Runs the program with the prefix and `args`; nothing may be left in its home.
  Outcome Run(const std::vector<std::string>& args) {
    Outcome r = box_.Run(GetParam().path, Join(GetParam().prefix, args));
    EXPECT_TRUE(fs::is_empty(box_.home()))
        << GetParam().name << Words(args) << " left " << box_.HomeEntries();
    return r;
  }
  // A wrong command line: status 2, "PROGRAM..: sentence" and the usage on stderr only.
  void ExpectUsageError(const std::vector<std::string>& args) {
    const Outcome r = Run(args);
    const std::string what = std::string(GetParam().name) + Words(args);
    EXPECT_EQ(r.status, 2) << what << "\n" << r.err;
    EXPECT_TRUE(r.out.empty()) << what << "\n" << r.out;
    EXPECT_EQ(r.err.rfind(GetParam().name, 0), 0u) << what << "\n" << r.err;
    EXPECT_NE(r.err.find("sage"), std::string::npos) << what << ": no usage\n" << r.err;
    EXPECT_EQ(r.err.find("QStandardPaths"), std::string::npos) << what << "\n" << r.err;
  }
  Sandbox box_;
};

TEST_P(ProgramTest, HelpPrintsTheUsageWithoutDisplayOrSideEffects) {
  for (const std::vector<std::string>& help : {std::vector<std::string>{"--help"}, {"-h"}}) {
    const Outcome r = Run(help);
    EXPECT_EQ(r.status, 0) << help[0] << "\n" << r.err;
    EXPECT_NE(r.out.find("sage"), std::string::npos) << help[0] << "\n" << r.out;
    EXPECT_NE(r.out.find(GetParam().name), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "") << help[0];
  }
}

TEST_P(ProgramTest, VersionPrintsTheProgramAndItsVersion) {
  const Outcome r = Run({"--version"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // "NAME MAJOR.MINOR[...]" on the first line.
  const std::string head = std::string(GetParam().name) + " ";
  ASSERT_EQ(r.out.rfind(head, 0), 0u) << r.out;
  const std::string version = r.out.substr(head.size(), r.out.find('\n') - head.size());
  ASSERT_FALSE(version.empty());
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(version[0]))) << version;
  EXPECT_NE(version.find('.'), std::string::npos) << version;
}

TEST_P(ProgramTest, WrongCommandLinesAreUsageErrors) {
  ExpectUsageError(GetParam().unknown);
  for (const auto& repeated : GetParam().repeated) ExpectUsageError(repeated);
  for (const auto& bad : GetParam().badNumbers) ExpectUsageError(bad);
}

INSTANTIATE_TEST_SUITE_P(Every, ProgramTest, ::testing::ValuesIn(Programs()),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// No arguments at all: a program that needs some says so with its usage and status 2.
TEST(Programs, NoArgumentsIsAUsageErrorWhereArgumentsAreNeeded) {
  Sandbox box;
  for (const char* path : {COMHOST_PATH, KADENZ_PATH, ZFMM_SIM_PATH, PAGINA_SAMPLE_PATH,
                           PAGINA_PATH, UPGRADE_PUBLISH_PATH}) {
    const Outcome r = box.Run(path, {});
    EXPECT_EQ(r.status, 2) << path << "\n" << r.err;
    EXPECT_NE(r.err.find("sage"), std::string::npos) << path << "\n" << r.err;
  }
}

// Failures name the file at fault, and the toolkit's own warnings (here about the missing
// runtime folder) stay off stderr.
TEST(Programs, FailuresNameTheFileAtFault) {
  Sandbox box;
  const Outcome sample = box.Run(
      PAGINA_SAMPLE_PATH, {"-o", box.root() + "/cheque.tpl", "--width", "480", "--height", "160"});
  ASSERT_EQ(sample.status, 0) << sample.err;
  const std::string tpl = box.root() + "/cheque.tpl";

  const Outcome pdf = box.Run(PAGINA_PATH, {"print", tpl, "--pdf", "/nonexistent/x.pdf"});
  EXPECT_EQ(pdf.status, 1) << pdf.err;
  EXPECT_NE(pdf.err.find("/nonexistent/x.pdf"), std::string::npos) << pdf.err;
  EXPECT_EQ(pdf.err.find("QStandardPaths"), std::string::npos) << pdf.err;

  const Outcome missing =
      box.Run(PAGINA_PATH, {"print", box.root() + "/missing.tpl", "--pdf", "x.pdf"});
  EXPECT_EQ(missing.status, 1) << missing.err;
  EXPECT_NE(missing.err.find(box.root() + "/missing.tpl"), std::string::npos) << missing.err;

  const Outcome out = box.Run(PAGINA_SAMPLE_PATH, {"-o", "/nonexistent/x.tpl"});
  EXPECT_EQ(out.status, 1) << out.err;
  EXPECT_NE(out.err.find("/nonexistent/x.tpl"), std::string::npos) << out.err;

  const Outcome script =
      box.Run(ZFMM_SIM_PATH, {"--link", box.root() + "/tty", "--script", "/nonexistent/s"});
  EXPECT_EQ(script.status, 1) << script.err;
  EXPECT_NE(script.err.find("/nonexistent/s"), std::string::npos) << script.err;
  EXPECT_FALSE(fs::exists(box.root() + "/tty"));

  const Outcome lib = box.Run(COMHOST_PATH, {"idl", "/nonexistent/lib.so"});
  EXPECT_EQ(lib.status, 1) << lib.err;
  EXPECT_NE(lib.err.find("/nonexistent/lib.so"), std::string::npos) << lib.err;

  const Outcome kadenz = box.Run(KADENZ_PATH, {"register", "/nonexistent/libKadenz.so"});
  EXPECT_EQ(kadenz.status, 1) << kadenz.err;
  EXPECT_NE(kadenz.err.find("/nonexistent/libKadenz.so"), std::string::npos) << kadenz.err;

#ifdef PAGINA_DESIGNER_PATH
  const Outcome shot = box.Run(PAGINA_DESIGNER_PATH, {"--library", PAGINA_LIBRARY_PATH, tpl,
                                                      "--screenshot", box.root() + "/shot.png"});
  EXPECT_EQ(shot.status, 0) << shot.err;
  EXPECT_EQ(shot.err, "") << "the toolkit's warnings leak";
  EXPECT_TRUE(fs::exists(box.root() + "/shot.png"));

  const Outcome noDisplay = box.Run(PAGINA_DESIGNER_PATH, {"--library", PAGINA_LIBRARY_PATH, tpl});
  EXPECT_EQ(noDisplay.status, 1) << noDisplay.err;
  EXPECT_NE(noDisplay.err.find("pagina-designer: no display"), std::string::npos) << noDisplay.err;
#endif
}

// pagina speaks the locale's language: its overview, every command's help and its usage
// lines, in Simplified or Traditional Chinese as the locale variables say, else in English.
TEST(Translations, PaginaHelpIsInTheLocalesLanguage) {
  const Sandbox box;
  const struct {
    std::vector<std::string> env;
    const char* firstLine;
  } cases[] = {
      {{"LANG=zh_CN.UTF-8"}, "用法：pagina 命令 [参数...]"},
      {{"LANG=zh_CN.GB18030"}, "用法：pagina 命令 [参数...]"},
      {{"LANG=zh_TW.UTF-8"}, "用法：pagina 命令 [引數...]"},
      {{"LANG=zh_HK.UTF-8"}, "用法：pagina 命令 [引數...]"},
      {{"LANG=C.UTF-8", "LC_MESSAGES=zh_CN.UTF-8"}, "用法：pagina 命令 [参数...]"},
      {{"LANG=zh_CN.UTF-8", "LC_ALL=C"}, "Usage: pagina COMMAND [ARGS...]"},
      {{"LANG=de_DE.UTF-8"}, "Usage: pagina COMMAND [ARGS...]"},
      {{"LANG=zhx_YY.UTF-8"}, "Usage: pagina COMMAND [ARGS...]"},
  };
  for (const auto& c : cases) {
    const Outcome r = box.Run(PAGINA_PATH, {"--help"}, c.env);
    EXPECT_EQ(r.status, 0) << c.env.back();
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.firstLine) << c.env.back();
  }
  // Every command's help: its description is Chinese, the synopsis stays as typed.
  const std::string overview = box.Run(PAGINA_PATH, {"--help"}).out;
  std::vector<std::string> commands;
  for (size_t at = overview.find("\n  "); at != std::string::npos;
       at = overview.find("\n  ", at + 1)) {
    commands.push_back(overview.substr(at + 3, overview.find_first_of(" \n", at + 3) - at - 3));
  }
  ASSERT_GE(commands.size(), 14u) << overview;
  for (const std::string& command : commands) {
    const std::string english = box.Run(PAGINA_PATH, {command, "--help"}).out;
    const std::string simplified =
        box.Run(PAGINA_PATH, {command, "--help"}, {"LANG=zh_CN.UTF-8"}).out;
    const std::string traditional =
        box.Run(PAGINA_PATH, {command, "--help"}, {"LANG=zh_TW.UTF-8"}).out;
    // The description starts after the usage line and a blank line.
    const auto description = [](const std::string& help) {
      return help.substr(help.find("\n\n") + 2);
    };
    const auto synopsis = [](const std::string& help) {
      const std::string line = help.substr(0, help.find('\n'));
      return line.substr(line.find("pagina "));
    };
    EXPECT_EQ(synopsis(simplified), synopsis(english)) << command;
    EXPECT_TRUE(simplified.starts_with("用法：")) << command << ": " << simplified;
    EXPECT_NE(description(simplified).find("。"), std::string::npos)
        << command << " has no Chinese help: " << simplified;
    EXPECT_EQ(description(simplified).find(description(english).substr(0, 20)), std::string::npos)
        << command << ": " << simplified;
    EXPECT_NE(description(traditional), description(simplified)) << command;
  }
  const Outcome unknown = box.Run(PAGINA_PATH, {"nosuch"}, {"LANG=zh_CN.UTF-8"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.err.starts_with("pagina: 未知命令 nosuch。\n用法：")) << unknown.err;
}

// The device tools and the scripting host show their usage in the locale's language too, for
// --help and after a wrong command line.
TEST(Translations, UsageOfTheOtherToolsIsInTheLocalesLanguage) {
  const Sandbox box;
  const struct {
    const char* path;
    const char* simplified;   // a phrase of the Simplified Chinese usage
    const char* traditional;  // the same phrase in Traditional Chinese
    const char* english;      // the English usage's first word
  } tools[] = {
      {KADENZ_PATH, "应检查的事项", "應檢查的事項", "usage:"},
      {ZFMM_SIM_PATH, "像支付密码器一样应答", "像支付密碼器一樣應答", "usage:"},
      {COMHOST_PATH, "以 IDL 打印", "以 IDL 列印", "Usage:"},
  };
  for (const auto& t : tools) {
    const Outcome simplified = box.Run(t.path, {"--help"}, {"LANG=zh_CN.UTF-8"});
    EXPECT_EQ(simplified.status, 0) << t.path;
    EXPECT_TRUE(simplified.out.starts_with("用法：")) << simplified.out;
    EXPECT_NE(simplified.out.find(t.simplified), std::string::npos) << simplified.out;
    const Outcome traditional = box.Run(t.path, {"--help"}, {"LANG=zh_TW.UTF-8"});
    EXPECT_NE(traditional.out.find(t.traditional), std::string::npos) << traditional.out;
    EXPECT_TRUE(box.Run(t.path, {"--help"}).out.starts_with(t.english)) << t.path;
    const Outcome wrong = box.Run(t.path, {"--frobnicate"}, {"LANG=zh_CN.UTF-8"});
    EXPECT_EQ(wrong.status, 2) << t.path;
    EXPECT_NE(wrong.err.find(t.simplified), std::string::npos) << wrong.err;
  }
}

// The tools' error messages, the engine's among them, in the locale's language: the main
// failure of each tool with LC_ALL set to Simplified and Traditional Chinese, the file names,
// values and reasons put back into the sentence; English elsewhere.
TEST(Translations, ErrorMessagesAreInTheLocalesLanguage) {
  const Sandbox box;
  const Outcome sample = box.Run(PAGINA_SAMPLE_PATH, {"-o", box.root() + "/cheque.tpl"});
  ASSERT_EQ(sample.status, 0) << sample.err;
  const std::string tpl = box.root() + "/cheque.tpl", csv = box.root() + "/payments.csv";
  std::ofstream(csv) << "payee,amount\n丁公司,1500\n";
  const std::string pdf = box.root() + "/out.pdf";
  const struct {
    const char* path;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    std::string said;  // a line of stderr
  } cases[] = {
      {PAGINA_PATH,
       {"print", csv, "--pdf", pdf},
       {},
       1,
       "pagina print: " + csv + " 不是模板文件。"},
      {PAGINA_PATH,
       {"print", csv, "--pdf", pdf},
       {"LC_ALL=zh_TW.UTF-8"},
       1,
       "pagina print: " + csv + " 不是範本檔案。"},
      {PAGINA_PATH,
       {"print", csv, "--pdf", pdf},
       {"LC_ALL=C.UTF-8"},
       1,
       "pagina print: " + csv + " is not a template file."},
      {PAGINA_PATH,
       {"print", tpl, "--printer", "No-Such"},
       {},
       1,
       "pagina print: 未安装打印机“No-Such”。"},
      {PAGINA_PATH,
       {"print", tpl},
       {},
       2,
       "pagina print: 请给出 --printer 名称 或 --pdf 输出文件，二者选一（或在模板的票据配置中保存打"
       "印机）。"},
      {PAGINA_PATH,
       {"print", tpl, "--pdf", "/nonexistent/out.pdf"},
       {},
       1,
       "pagina print: 无法写入 /nonexistent/out.pdf：文件夹 /nonexistent 不存在。"},
      {PAGINA_PATH,
       {"print", tpl, "--pdf", pdf, "--frobnicate"},
       {},
       2,
       "pagina print: 未知选项 --frobnicate。"},
      {PAGINA_PATH,
       {"print", tpl, "--pdf", pdf, "--set", "amount=12O", "--derive", "amount=figures:amount"},
       {},
       4,
       "pagina print: “amount”：“12O”不是金额。"},
      {PAGINA_PATH,
       {"print", tpl, "--pdf", pdf, "--csv", csv, "--derive", "amount=words:sum"},
       {},
       4,
       "pagina print: 批量文件中没有“sum”列，而 derive amount=words:sum 要读取它。"},
      {PAGINA_PATH,
       {"calibrate", "--pdf", pdf, "--save"},
       {"LC_ALL=zh_TW.UTF-8"},
       2,
       "pagina calibrate: --save 需要 --printer 名稱：校準設定按印表機儲存。"},
      {PAGINA_PATH,
       {"dump", box.root() + "/missing.tpl"},
       {},
       1,
       "pagina dump: 无法打开模板文件 " + box.root() + "/missing.tpl：No such file or directory。"},
      {KADENZ_PATH,
       {"--port", "9", "match"},
       {},
       1,
       "kadenz: 无法创建 KADENZ.KadenzCtrl.1（REGDB_E_CLASSNOTREG）：KADENZ.KadenzCtrl.1 未在 " +
           box.home() + "/registry.json 或 " + box.home() +
           "/system-registry.json 中注册；请先注册 libKadenz.so"},
      {KADENZ_PATH, {"frobnicate"}, {}, 2, "kadenz: 未知命令 frobnicate。"},
      {COMHOST_PATH,
       {"run", "No.Such"},
       {},
       1,
       "comhost: 无法创建 No.Such：0x80040154 (REGDB_E_CLASSNOTREG)：No.Such 未在 " + box.home() +
           "/registry.json 或 " + box.home() + "/system-registry.json 中注册。"},
      {COMHOST_PATH,
       {"idl", "/nonexistent/lib.so"},
       {"LC_ALL=zh_TW.UTF-8"},
       1,
       // The system's own reason stays as the system gives it.
       "comhost: 無法載入 /nonexistent/lib.so：/nonexistent/lib.so：cannot open shared object "
       "file：No such file or directory。"},
      {ZFMM_SIM_PATH,
       {"--link", box.root() + "/tty", "--match", "12"},
       {},
       2,
       "zfmm-sim: --match 需要 10 位大写十六进制数字。"},
      {ZFMM_SIM_PATH,
       {"--link", box.root() + "/tty", "--script", "/nonexistent/s"},
       {},
       1,
       "zfmm-sim: 无法使用脚本 /nonexistent/s。"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> env = {"LC_ALL=zh_CN.UTF-8"};
    env.insert(env.end(), c.env.begin(), c.env.end());
    const Outcome r = box.Run(c.path, c.args, env);
    EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.err;
    EXPECT_NE(("\n" + r.err).find("\n" + c.said + "\n"), std::string::npos)
        << c.args[0] << " said:\n"
        << r.err;
  }
  // A bill profile that cannot be read: the file's description and the reason in Chinese too.
  fs::create_directory(box.root() + "/cheque.bill");
  const Outcome profile =
      box.Run(PAGINA_PATH, {"print", tpl, "--pdf", pdf}, {"LC_ALL=zh_CN.UTF-8"});
  fs::remove(box.root() + "/cheque.bill");
  EXPECT_EQ(profile.status, 1);
  EXPECT_EQ(profile.err,
            "pagina print: 无法读取 票据配置 " + box.root() + "/cheque.bill：它是文件夹。\n");
  // The device's port named in Chinese when it cannot be opened (the control registered).
  ASSERT_EQ(box.Run(KADENZ_PATH, {"register"}).status, 0);
  const Outcome port =
      box.Run(KADENZ_PATH, {"--port", "9", "match"},
              {"LC_ALL=zh_CN.UTF-8", "KADENZ_COM9=" + box.root() + "/no-such-tty"});
  EXPECT_EQ(port.status, 1);
  EXPECT_NE(port.err.find("kadenz: COM9：没有串口 " + box.root() +
                          "/no-such-tty；请检查支付密码器已插好，且 COM9 指向它的端口（由 "
                          "$KADENZ_COM9 指定）。\n"),
            std::string::npos)
      << port.err;
}

}  // namespace
