// The updater's policy. See upPolicy.h.
#include "updater/upPolicy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "updater/release_integrity.h"

namespace ts::updater {
namespace {

// Strips spaces and tabs from both ends but carriage returns only from the end, so a line of a
// file with CRLF endings reads the same as one with LF endings.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Lowers ASCII letters only; every other byte, including the bytes of UTF-8 text, is copied
// unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Accepts the four spellings of each answer in any case, e.g. "YES" or "Off". On any other word
// `out` is left as it was and false is returned, so a bad value changes nothing.
bool ReadYesNo(std::string_view value, bool& out) {
  const std::string v = Lower(value);
  if (v == "yes" || v == "true" || v == "on" || v == "1") {
    out = true;
  } else if (v == "no" || v == "false" || v == "off" || v == "0") {
    out = false;
  } else {
    return false;
  }
  return true;
}

// "host:port" (the port 1..65535).
bool ReadProxy(std::string_view value, std::string& host, int& port) {
  // The last colon splits host from port, so "a:b:80" gives host "a:b" and port 80. A colon in the
  // first position would leave an empty host and is refused.
  const auto colon = value.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view digits = value.substr(colon + 1);
  // At most five digits keeps `p` at or below 99999, so the accumulation below cannot overflow
  // before the range check.
  if (digits.empty() || digits.size() > 5) return false;
  int p = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    p = p * 10 + (c - '0');
  }
  if (p < 1 || p > 65535) return false;
  // `host` and `port` are written only after every check has passed, so a refused value leaves the
  // earlier proxy in place.
  host = std::string(value.substr(0, colon));
  port = p;
  return true;
}

bool IsHttpAddress(std::string_view v) {
  const std::string lower = Lower(v.substr(0, 8));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

}  // namespace

const char* UpdatesModeName(UpdatesMode mode) {
  switch (mode) {
    case UpdatesMode::On:
      return "on";
    case UpdatesMode::Off:
      return "off";
    case UpdatesMode::Locked:
      return "locked";
  }
  // Reached only by a value outside the three enumerators.
  return "on";
}

void ApplyPolicyText(std::string_view text, const std::string& source, UpdaterPolicy& policy) {
  // Local to this call, so each file's first valid release-key replaces what the sources before it
  // gave.
  bool keysReplaced = false;
  // Counts every line, including blank, comment and section lines, so a problem names the line as
  // it is numbered in the file.
  int lineNumber = 0;
  // Drops a leading UTF-8 byte-order mark; otherwise the first key would carry those bytes and be
  // reported as unknown.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    ++lineNumber;
    const auto end = text.find('\n');
    std::string_view line = TrimBlanks(text.substr(0, end));
    // A last line without '\n' is taken whole and then ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Comments start with '#' or ';'. Section headers are skipped and not told apart, so keys
    // under any section count alike.
    if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') continue;
    const auto problem = [&](const std::string& what) {
      policy.problems.push_back(source + " line " + std::to_string(lineNumber) + ": " + what);
    };
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      problem("not a \"key = value\" line; ignored");
      continue;
    }
    // The key is lowered but the value keeps its case, which matters for passwords and URLs.
    const std::string key = Lower(TrimBlanks(line.substr(0, eq)));
    const std::string_view value = TrimBlanks(line.substr(eq + 1));
    if (key == "info-url") {
      if (!IsHttpAddress(value)) {
        problem("info-url must be an http:// or https:// address; ignored");
        continue;
      }
      policy.infoUrl = std::string(value);
    } else if (key == "mirror-base") {
      // An empty mirror-base is allowed and resets to fetching release files from their own URLs.
      if (!value.empty() && !IsHttpAddress(value)) {
        problem("mirror-base must be an http:// or https:// address; ignored");
        continue;
      }
      policy.mirrorBase = std::string(value);
    } else if (key == "release-key") {
      if (!PublicKeyFingerprint(value)) {
        problem("release-key must be an Ed25519 public key of 64 hexadecimal digits; ignored");
        continue;
      }
      // The key is checked before this point, so a refused key never clears the inherited ones. In
      // the test, "inherited" is dropped at the first good key and the second good key is added.
      if (!keysReplaced) policy.releaseKeys.clear();
      keysReplaced = true;
      policy.releaseKeys.emplace_back(value);
    } else if (key == "proxy") {
      // An empty proxy goes back to the system's proxy settings.
      if (value.empty()) {
        policy.proxyServer.clear();
        policy.proxyPort = 0;
      } else if (!ReadProxy(value, policy.proxyServer, policy.proxyPort)) {
        problem("proxy must be host:port; ignored");
      }
    } else if (key == "proxy-user") {
      // The user and password are not checked; an empty value clears them.
      policy.proxyUser = std::string(value);
    } else if (key == "proxy-password") {
      policy.proxyPassword = std::string(value);
    } else if (key == "updates") {
      const std::string v = Lower(value);
      if (v == "on") {
        policy.updates = UpdatesMode::On;
      } else if (v == "off") {
        policy.updates = UpdatesMode::Off;
      } else if (v == "locked") {
        policy.updates = UpdatesMode::Locked;
      } else {
        problem("updates must be on, off or locked; ignored");
      }
    } else if (key == "allow-environment") {
      if (!ReadYesNo(value, policy.allowEnvironment))
        problem("allow-environment must be yes or no");
    } else {
      problem("unknown key \"" + key + "\"; ignored");
    }
  }
}

bool ApplyPolicyFile(const std::string& path, bool checkOwner, UpdaterPolicy& policy) {
  // O_NOFOLLOW makes a symbolic link fail to open. That error is not ENOENT, so the link is
  // reported as a problem.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // A missing file is normal and is not reported.
    if (errno != ENOENT) {
      policy.problems.push_back(path + ": cannot be read (" + std::strerror(errno) + "); ignored");
    }
    return false;
  }
  struct stat st {};
  // fstat examines the file that was opened, so the type and owner checks apply to the very file
  // that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    policy.problems.push_back(path + ": not a regular file; ignored");
    return false;
  }
  // Requires owner uid 0 and no group or other write bit. For example, root with 0644 passes,
  // while 0664, 0646 or any other owner fail.
  if (checkOwner && (st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
    ::close(fd);
    policy.problems.push_back(path +
                              ": not owned by root, or writable by others than root; ignored");
    return false;
  }
  std::string text;
  char buffer[4096];
  // Reads in 4 KiB chunks and stops once about 1 MiB has been gathered. The size is tested before
  // each read, so the last chunk may pass that mark. A read error ends the loop as end of file
  // does.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < (1u << 20);) {
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  // The file is recorded as a source once it is accepted, even when all of its lines turn out to
  // be problems.
  policy.sources.push_back(path);
  ApplyPolicyText(text, path, policy);
  return true;
}

UpdaterPolicy LoadPolicy(const UpdaterPolicy& builtIn, const std::string& programFolder) {
  UpdaterPolicy policy = builtIn;
  const char* fileVar = std::getenv("UPDATER_POLICY_FILE");
  // Only the built-in value decides whether the named file replaces the machine's file. Such a
  // file is read without the owner check.
  if (fileVar && *fileVar && builtIn.allowEnvironment) {
    ApplyPolicyFile(fileVar, false, policy);  // a test's or a developer's own policy
  } else {
    if (fileVar && *fileVar) {
      policy.problems.push_back(
          "UPDATER_POLICY_FILE is ignored: this program takes its policy from " +
          std::string(kSystemPolicyFile));
    }
    ApplyPolicyFile(kSystemPolicyFile, true, policy);
  }
  if (!programFolder.empty()) {
    // Read after the machine's file, so its lines override those.
    ApplyPolicyFile(programFolder + kInstallationPolicyFile, true, policy);
  }
  const char* url = std::getenv("UPDATER_INFO_URL");
  const char* key = std::getenv("UPDATER_PUBLIC_KEY");
  const char* mirror = std::getenv("UPDATER_MIRROR_BASE");
  // The value left by all the files decides, so any of them may turn the environment on or off.
  if (policy.allowEnvironment) {
    if (url && *url) policy.infoUrl = url;
    // One key from the environment replaces the whole list.
    if (key && *key) policy.releaseKeys = {key};
    if (mirror && *mirror) policy.mirrorBase = mirror;
  } else {
    // Each variable that is set is named as a problem, one per variable.
    for (const char* name : {"UPDATER_INFO_URL", "UPDATER_PUBLIC_KEY", "UPDATER_MIRROR_BASE"}) {
      const char* v = std::getenv(name);
      if (v && *v) {
        policy.problems.push_back(std::string(name) +
                                  " is ignored: the policy does not allow the environment");
      }
    }
  }
  return policy;
}

}  // namespace ts::updater
