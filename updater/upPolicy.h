// The administrator's policy for the updater: where releases come from, which release keys are
// trusted, the proxy, and whether users may upgrade, decline or not upgrade at all.
//
// Sources, each overriding what comes before it (format: docs/updater-policy.md):
//   1. the values built into the program;
//   2. the machine's policy file (/etc/tessaro/updater.conf);
//   3. the installation's own policy file ("updater-policy.conf" in the installation folder);
//   4. the environment (UPDATER_INFO_URL, UPDATER_PUBLIC_KEY), only when the policy so far
//      allows it ("allow-environment = yes": development and test set-ups).
// A policy file counts only when it is owned by root and writable by nobody else, so that no
// user can loosen the policy by writing one. Pure functions except LoadPolicy (files,
// environment); thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ts::updater {

enum class UpdatesMode {
  On,     // the user is asked and may decline
  Off,    // no check: the bill application starts (a package-managed installation)
  Locked  // the user is asked, but cannot decline
};

struct UpdaterPolicy {
  std::string infoUrl;                   // address of the signed info file
  std::string mirrorBase;                // where release files are fetched from; empty: their URLs
  std::vector<std::string> releaseKeys;  // trusted Ed25519 public keys (64 hex digits each)
  std::string proxyServer;               // empty: the system's proxy settings
  int proxyPort = 0;
  std::string proxyUser, proxyPassword;
  UpdatesMode updates = UpdatesMode::On;
  bool allowEnvironment = false;
  // The files read, in order; and what was refused (a line, a file, an ignored variable),
  // each in one sentence for the log and stderr.
  std::vector<std::string> sources;
  std::vector<std::string> problems;
};

// The machine's policy file.
inline constexpr const char* kSystemPolicyFile = "/etc/tessaro/updater.conf";
// The installation's policy file, relative to the installation folder.
inline constexpr const char* kInstallationPolicyFile = "updater-policy.conf";

// Applies the lines of one policy file to `policy`. `source` names the file in problems.
// Unknown keys and bad values are recorded as problems and change nothing. The first
// "release-key" of a file replaces the keys inherited from the sources before it; further ones
// add to it.
void ApplyPolicyText(std::string_view text, const std::string& source, UpdaterPolicy& policy);

// Reads one policy file into `policy` when it exists and may be trusted (owned by root, not
// writable by group or others; `checkOwner` false skips that check). Returns false when the
// file is absent; a file refused is a problem.
bool ApplyPolicyFile(const std::string& path, bool checkOwner, UpdaterPolicy& policy);

// The policy in force for the installation `programFolder` (trailing '/'): `builtIn`, the
// machine's file (UPDATER_POLICY_FILE names another one when `builtIn` allows the
// environment), the installation's file, then the environment where allowed.
UpdaterPolicy LoadPolicy(const UpdaterPolicy& builtIn, const std::string& programFolder);

// "on", "off", "locked".
const char* UpdatesModeName(UpdatesMode mode);

}  // namespace ts::updater
