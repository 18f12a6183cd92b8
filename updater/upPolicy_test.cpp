// The administrator's policy: the file format, which sources count, and the environment only
// where the policy allows it.
#include "updater/upPolicy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "updater/testing/test_files.h"

namespace ts::updater {
namespace {

// Each is 64 hexadecimal digits, the form the release-key check accepts.
const std::string kKeyA(64, 'a');
const std::string kKeyB(64, 'b');

TEST(UpdaterPolicy, FileLinesSetTheirValuesAndBadLinesChangeNothing) {
  UpdaterPolicy p;
  // A placeholder that lets the test show it is dropped by the text's first valid release-key.
  p.releaseKeys = {"inherited"};
  ApplyPolicyText(
      "\xEF\xBB\xBF# machine policy\n"
      "[updater]\n"
      "info-url = http://updates.bank.example/TessaroUpgrade.inf\r\n"
      "release-key = " +
          kKeyA +
          "\n"
          "release-key=" +
          kKeyB +
          "\n"
          "proxy = squid.bank.example:3128\n"
          "proxy-user = teller\n"
          "proxy-password = p w:d\n"
          "updates = LOCKED\n"
          "allow-environment = no\n"
          "mirror-base = ftp://elsewhere/\n"
          "release-key = 12ab\n"
          "proxy = nohost\n"
          "updates = sometimes\n"
          "colour = blue\n"
          "just words\n",
      "policy.conf", p);
  EXPECT_EQ(p.infoUrl, "http://updates.bank.example/TessaroUpgrade.inf");
  EXPECT_EQ(p.releaseKeys, (std::vector<std::string>{kKeyA, kKeyB}));  // the inherited one went
  EXPECT_EQ(p.proxyServer, "squid.bank.example");
  EXPECT_EQ(p.proxyPort, 3128);
  EXPECT_EQ(p.proxyUser, "teller");
  EXPECT_EQ(p.proxyPassword, "p w:d");
  EXPECT_EQ(p.updates, UpdatesMode::Locked);
  EXPECT_FALSE(p.allowEnvironment);
  EXPECT_EQ(p.mirrorBase, "");
  // Six problems: the mirror-base scheme, the short release-key, the proxy without a port, the
  // updates word, the unknown key colour, and the line without '='.
  ASSERT_EQ(p.problems.size(), 6u);
  EXPECT_EQ(p.problems[0].rfind("policy.conf line 11: mirror-base", 0), 0u) << p.problems[0];
  EXPECT_NE(p.problems[5].find("line 16"), std::string::npos) << p.problems[5];
}

// Unsets the three variables before and after each test, so no test sees another's values.
class PolicySources : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"UPDATER_POLICY_FILE", "UPDATER_INFO_URL", "UPDATER_PUBLIC_KEY"}) {
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : {"UPDATER_POLICY_FILE", "UPDATER_INFO_URL", "UPDATER_PUBLIC_KEY"}) {
      ::unsetenv(name);
    }
  }
  // The temporary stream is closed at the end of its statement, before chmod. chmod then sets the
  // exact mode, whatever the umask is.
  std::string Write(const std::string& name, const std::string& text, mode_t mode = 0644) {
    const std::string path = folder_ + name;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
    return path;
  }
  testing::TempFolder dir_;
  // Declared after `dir_`, so it is initialised from a folder that already exists.
  const std::string folder_ = dir_.path();
};

// The environment counts only where the policy so far allows it; a policy file named by the
// environment is read only when the built-in policy allows the environment.
TEST_F(PolicySources, TheEnvironmentCountsOnlyWhereThePolicyAllowsIt) {
  const std::string file = Write("machine.conf", "info-url = http://127.0.0.1:1/a.inf\n");
  ::setenv("UPDATER_POLICY_FILE", file.c_str(), 1);
  ::setenv("UPDATER_INFO_URL", "http://127.0.0.1:2/b.inf", 1);
  ::setenv("UPDATER_PUBLIC_KEY", kKeyB.c_str(), 1);

  UpdaterPolicy open;
  open.allowEnvironment = true;
  open.infoUrl = "http://built.in/x.inf";
  // The named file is read without the owner check. The empty folder skips the installation's
  // file, so it is the only source, and the environment then overrides infoUrl and the keys.
  UpdaterPolicy p = LoadPolicy(open, "");
  EXPECT_EQ(p.sources, (std::vector<std::string>{file}));
  EXPECT_EQ(p.infoUrl, "http://127.0.0.1:2/b.inf");
  EXPECT_EQ(p.releaseKeys, (std::vector<std::string>{kKeyB}));

  // The named file itself may close the door on the environment.
  Write("machine.conf", "info-url = http://127.0.0.1:1/a.inf\nallow-environment = no\n");
  p = LoadPolicy(open, "");
  EXPECT_EQ(p.infoUrl, "http://127.0.0.1:1/a.inf");
  // Empty because neither the built-in policy nor the file gives a key, and the environment's key
  // was refused.
  EXPECT_TRUE(p.releaseKeys.empty());
  // The problems name UPDATER_INFO_URL and UPDATER_PUBLIC_KEY, both refused because the file
  // turned the environment off.
  EXPECT_EQ(p.problems.size(), 2u);  // both variables named as ignored

  UpdaterPolicy shut;
  shut.infoUrl = "http://built.in/x.inf";
  // With the environment shut, the named file is refused and the machine's file is tried instead.
  p = LoadPolicy(shut, "");
  EXPECT_EQ(p.infoUrl, "http://built.in/x.inf");
  EXPECT_TRUE(std::find(p.sources.begin(), p.sources.end(), file) == p.sources.end());
}

// An installation's policy file counts only when a user cannot have written it: owned by root
// and writable by nobody else.
TEST_F(PolicySources, TheInstallationsFileCountsOnlyWhenOwnedByRootAndClosedToOthers) {
  // Handing a file to another owner with chown needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files owned by another user";
  UpdaterPolicy builtIn;
  builtIn.allowEnvironment = true;
  ::setenv("UPDATER_POLICY_FILE", (folder_ + "none.conf").c_str(), 1);
  const std::string folder = folder_;
  struct Row {
    const char* name;
    uid_t owner;
    mode_t mode;
    bool counts;
  } rows[] = {{"root, 0644", 0, 0644, true},
              {"root, group-writable", 0, 0664, false},
              {"root, world-writable", 0, 0646, false},
              {"a user's", 65534, 0644, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The same file is rewritten for each row, and its owner is set afterwards.
    const std::string path = Write(kInstallationPolicyFile, "updates = off\n", row.mode);
    ASSERT_EQ(::chown(path.c_str(), row.owner, 0), 0);
    const UpdaterPolicy p = LoadPolicy(builtIn, folder);
    EXPECT_EQ(p.updates, row.counts ? UpdatesMode::Off : UpdatesMode::On);
    // A refused file adds exactly one problem and leaves updates at its default.
    EXPECT_EQ(p.problems.size(), row.counts ? 0u : 1u);
  }
}

}  // namespace
}  // namespace ts::updater
