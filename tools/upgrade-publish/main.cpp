// upgrade-publish: writes the info file of a release (version, message, method, and for each
// file its URL, SHA-256 digest and size) and its detached Ed25519 signature, for the update
// server.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/codepage.h"
#include "updater/release_integrity.h"
#include "updater/upBundle.h"

namespace fs = std::filesystem;
using namespace ts::updater;

namespace {

const char* kUsage =
    "Usage:\n"
    "  upgrade-publish keygen --key FILE\n"
    "      writes a new private key (hex) to FILE (mode 0600) and prints its public key; the\n"
    "      key's fingerprint goes to standard error (compare it with 'updater --version')\n"
    "  upgrade-publish pubkey --key FILE\n"
    "      prints the public key of the private key in FILE (its fingerprint on stderr)\n"
    "  upgrade-publish --release DIR --version VERSION --base-url URL --key FILE\n"
    "                  [--message TEXT] [--method N] [--out DIR]\n"
    "      writes TessaroUpgrade.inf and TessaroUpgrade.inf.sig into --out (default: .):\n"
    "      every file below DIR becomes one release file at URL/<its path>, with its SHA-256\n"
    "      and size; the message (UTF-8) is written in code page 936. URL is either\n"
    "      scheme://server/root, or a folder name alone (root): the files are then found in\n"
    "      that folder beside the info file, wherever it is served (a mirror included)\n"
    "  upgrade-publish bundle --info FILE --release DIR --out BUNDLE\n"
    "      writes an offline bundle of a published release: the info file FILE, its signature\n"
    "      FILE.sig and every release file it lists, taken from DIR at its path below the\n"
    "      release root and checked against its SHA-256 ('updater --from BUNDLE' installs it)\n"
    "  upgrade-publish -h | --help      prints this text\n"
    "  upgrade-publish --version        (alone) prints the tool's version\n"
    "Exit status: 0 done, 1 failed, 2 wrong command line.\n";

int Fail(const std::string& sentence) {
  std::cerr << "upgrade-publish: " << sentence << "\n";
  return 1;
}

bool ReadText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// A relative path is published only when a reader can take it back unchanged.
bool Publishable(const std::string& path) {
  return std::none_of(path.begin(), path.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || c == '\\' || c == '}';
  });
}

// Prints the public key alone on standard output (scripts take it from there) and its
// fingerprint on standard error, for a person to compare with 'updater --version'.
void PrintKey(const std::string& publicKey) {
  std::cout << publicKey << "\n";
  std::cerr << "fingerprint: SHA-256 " << *PublicKeyFingerprint(publicKey) << "\n";
}

// "bundle --info FILE --release DIR --out BUNDLE".
int Bundle(const std::vector<std::string>& args) {
  std::string info, release, out;
  try {
    const ts::cli::Args parsed(args, {"--info", "--release", "--out"});
    parsed.ExpectPositional(0, 0, "options only (see --help)");
    info = parsed.Require("--info");
    release = parsed.Require("--release");
    out = parsed.Require("--out");
  } catch (const ts::cli::UsageError& e) {
    return ts::cli::UsageFailure("upgrade-publish", e.what(), kUsage);
  }
  if (!release.empty() && release.back() != '/') release += '/';
  try {
    WriteBundle(info, release, out);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  std::cout << "bundled the release of " << info << " into " << out << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // "--version" names the release's version here, so only "--version" alone asks for the
  // tool's own.
  if (ts::cli::WantsHelp(args) || args == std::vector<std::string>{"--version"}) {
    return *ts::cli::HandleHelpAndVersion("upgrade-publish", kUsage, args);
  }
  if (args.empty())
    return ts::cli::UsageFailure("upgrade-publish", "a command or --release is needed.", kUsage);
  if (args[0] == "bundle") return Bundle({args.begin() + 1, args.end()});
  std::string command;
  if (args[0] == "keygen" || args[0] == "pubkey") {
    command = args[0];
    args.erase(args.begin());
  }
  std::map<std::string, std::string> opt;
  try {
    const std::set<std::string> valued =
        command.empty() ? std::set<std::string>{"key",     "release", "version", "base-url",
                                                "message", "method",  "out"}
                        : std::set<std::string>{"key"};
    std::set<std::string> dashed;
    for (const auto& name : valued) dashed.insert("--" + name);
    const ts::cli::Args parsed(args, dashed);
    parsed.ExpectPositional(0, 0, "options only (see --help)");
    for (const auto& name : valued) {
      if (parsed.Has("--" + name)) opt[name] = parsed.Get("--" + name);
    }
    parsed.Require("--key");
    if (command.empty()) {
      for (const char* required : {"--release", "--version", "--base-url"})
        parsed.Require(required);
    }
  } catch (const ts::cli::UsageError& e) {
    return ts::cli::UsageFailure("upgrade-publish", e.what(), kUsage);
  }
  const std::string keyFile = opt["key"];

  if (command == "keygen") {
    const std::string key = NewPrivateKey();
    const mode_t old = ::umask(077);
    std::ofstream(keyFile) << key << "\n";
    ::umask(old);
    if (!fs::exists(keyFile)) return Fail("cannot write " + keyFile);
    PrintKey(*PublicKeyOf(key));
    return 0;
  }
  std::string key;
  if (!ReadText(keyFile, key)) return Fail("cannot read the key file " + keyFile);
  key = key.substr(0, key.find_first_of("\r\n"));  // the key is the first line
  const auto publicKey = PublicKeyOf(key);
  if (!publicKey) return Fail("the key file does not hold a private key of 64 hexadecimal digits");
  if (command == "pubkey") {
    PrintKey(*publicKey);
    return 0;
  }

  const fs::path release = opt["release"];
  if (!fs::is_directory(release))
    return Fail("the release folder " + release.string() + " does not exist");
  std::string base = opt["base-url"];
  while (!base.empty() && base.back() == '/') base.pop_back();
  const bool absolute = base.find("://") != std::string::npos;
  if (absolute ? std::count(base.begin(), base.end(), '/') != 3
               : base.empty() || base == "." || base == ".." ||
                     base.find_first_of("/\\") != std::string::npos || !Publishable(base)) {
    return Fail("--base-url must be scheme://server/root or a root folder name alone");
  }

  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(release)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), release).generic_string();
    if (!Publishable(relative)) return Fail("the file name " + relative + " cannot be published");
    files.push_back(relative);
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) return Fail("the release folder holds no files");

  std::string info = "#version=" + opt["version"] + "\r\n";
  if (opt.count("message")) {
    const std::string message = ts::Utf8ToAnsi(opt["message"]);
    if (message.find('}') != std::string::npos) return Fail("the message may not contain '}'");
    info += "#message={" + message + "}\r\n";
  }
  if (opt.count("method")) info += "#method=" + opt["method"] + "\r\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const auto digest = Sha256FileHex((release / files[i]).string());
    if (!digest) return Fail("cannot read " + files[i]);
    info += "#url" + std::to_string(i + 1) + "=" + base + "/" + files[i] + "\r\n";
    info += "#hash" + std::to_string(i + 1) + "=" + *digest + "\r\n";
    info += "#size" + std::to_string(i + 1) + "=" +
            std::to_string(fs::file_size(release / files[i])) + "\r\n";
  }
  const auto signature = SignMessage(info, key);
  if (!signature) return Fail("signing failed");
  const fs::path out = opt.count("out") ? fs::path(opt["out"]) : fs::path(".");
  std::error_code ec;
  fs::create_directories(out, ec);
  std::ofstream(out / "TessaroUpgrade.inf", std::ios::binary) << info;
  std::ofstream(out / "TessaroUpgrade.inf.sig", std::ios::binary) << *signature << "\n";
  if (!fs::exists(out / "TessaroUpgrade.inf.sig")) return Fail("cannot write into " + out.string());
  std::cout << "published " << files.size() << " files of version " << opt["version"] << " to "
            << (out / "TessaroUpgrade.inf").string() << "\n";
  return 0;
}
