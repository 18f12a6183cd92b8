// upgrade-publish: writes the info file of a release (version, message, method, and for each
// file its URL, SHA-256 digest and size) and its detached Ed25519 signature, for the update
// server. The info file's format is described in docs/info-file.md and written by
// updater/upInfoFile.h, the unit the updater reads it with.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/codepage.h"
#include "updater/release_integrity.h"
#include "updater/upBundle.h"
#include "updater/upInfoFile.h"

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

// The command line of keygen, pubkey and publishing: the values of the options given, without
// their dashes.
struct Options {
  std::string command;  // "keygen", "pubkey" or "" (publishing)
  std::map<std::string, std::string> values;
  std::optional<std::string> Value(const std::string& name) const {
    const auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

// Parses the command line after a leading "keygen" or "pubkey" is taken off; throws
// ts::cli::UsageError.
Options ParseOptions(std::vector<std::string> args) {
  Options options;
  if (!args.empty() && (args[0] == "keygen" || args[0] == "pubkey")) {
    options.command = args[0];
    args.erase(args.begin());
  }
  const std::set<std::string> valued =
      options.command.empty() ? std::set<std::string>{"key",     "release", "version", "base-url",
                                                      "message", "method",  "out"}
                              : std::set<std::string>{"key"};
  std::set<std::string> dashed;
  for (const auto& name : valued) dashed.insert("--" + name);
  const ts::cli::Args parsed(args, dashed);
  parsed.ExpectPositional(0, 0, "options only (see --help)");
  for (const auto& name : valued) {
    if (parsed.Has("--" + name)) options.values[name] = parsed.Get("--" + name);
  }
  parsed.Require("--key");
  if (options.command.empty()) {
    for (const char* required : {"--release", "--version", "--base-url"}) parsed.Require(required);
  }
  return options;
}

// "keygen": a new private key into `keyFile`, readable by its owner only.
int Keygen(const std::string& keyFile) {
  const std::string key = NewPrivateKey();
  const mode_t old = ::umask(077);
  std::ofstream(keyFile) << key << "\n";
  ::umask(old);
  if (!fs::exists(keyFile)) return Fail("cannot write " + keyFile);
  PrintKey(*PublicKeyOf(key));
  return 0;
}

// The private key in the first line of `keyFile`, or the sentence that says why there is none.
std::optional<std::string> LoadPrivateKey(const std::string& keyFile, std::string& failure) {
  std::string key;
  if (!ReadText(keyFile, key)) {
    failure = "cannot read the key file " + keyFile;
    return std::nullopt;
  }
  key = key.substr(0, key.find_first_of("\r\n"));
  if (!PublicKeyOf(key)) {
    failure = "the key file does not hold a private key of 64 hexadecimal digits";
    return std::nullopt;
  }
  return key;
}

// --base-url without trailing '/', when it is scheme://server/root or a root folder name alone.
std::optional<std::string> ReleaseBase(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  const bool absolute = base.find("://") != std::string::npos;
  if (absolute ? std::count(base.begin(), base.end(), '/') != 3
               : base.empty() || base == "." || base == ".." ||
                     base.find_first_of("/\\") != std::string::npos || !Publishable(base)) {
    return std::nullopt;
  }
  return base;
}

// Every file below `release` as a release file at base/<its path>, with its digest and size,
// sorted by path. Throws std::runtime_error for a file that cannot be published or read.
std::vector<ReleaseFile> ListReleaseFiles(const fs::path& release, const std::string& base) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(release)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), release).generic_string();
    if (!Publishable(relative))
      throw std::runtime_error("the file name " + relative + " cannot be published");
    paths.push_back(relative);
  }
  std::sort(paths.begin(), paths.end());
  std::vector<ReleaseFile> files;
  for (const auto& path : paths) {
    const auto digest = Sha256FileHex((release / path).string());
    if (!digest) throw std::runtime_error("cannot read " + path);
    files.push_back({base + "/" + path, *digest, fs::file_size(release / path)});
  }
  return files;
}

// Publishing: the info file of the release and its signature into --out.
int Publish(const Options& options, const std::string& key) {
  const fs::path release = *options.Value("release");
  if (!fs::is_directory(release))
    return Fail("the release folder " + release.string() + " does not exist");
  const auto base = ReleaseBase(*options.Value("base-url"));
  if (!base) return Fail("--base-url must be scheme://server/root or a root folder name alone");
  ReleaseInfo releaseInfo;
  releaseInfo.version = *options.Value("version");
  releaseInfo.method = options.Value("method");
  if (const auto message = options.Value("message")) releaseInfo.message = ts::Utf8ToAnsi(*message);
  std::string info;
  try {
    releaseInfo.files = ListReleaseFiles(release, *base);
    if (releaseInfo.files.empty()) return Fail("the release folder holds no files");
    info = WriteInfoText(releaseInfo);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  const auto signature = SignMessage(info, key);
  if (!signature) return Fail("signing failed");
  const fs::path out = fs::path(options.Value("out").value_or("."));
  const fs::path infoFile = out / kInfoFileName;
  const fs::path signatureFile = out / (std::string(kInfoFileName) + kSignatureSuffix);
  std::error_code ec;
  fs::create_directories(out, ec);
  std::ofstream(infoFile, std::ios::binary) << info;
  std::ofstream(signatureFile, std::ios::binary) << *signature << "\n";
  if (!fs::exists(signatureFile)) return Fail("cannot write into " + out.string());
  std::cout << "published " << releaseInfo.files.size() << " files of version "
            << releaseInfo.version << " to " << infoFile.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // "--version" names the release's version here, so only "--version" alone asks for the
  // tool's own.
  if (ts::cli::WantsHelp(args) || args == std::vector<std::string>{"--version"}) {
    return *ts::cli::HandleHelpAndVersion("upgrade-publish", kUsage, args);
  }
  if (args.empty())
    return ts::cli::UsageFailure("upgrade-publish", "a command or --release is needed.", kUsage);
  if (args[0] == "bundle") return Bundle({args.begin() + 1, args.end()});
  Options options;
  try {
    options = ParseOptions(args);
  } catch (const ts::cli::UsageError& e) {
    return ts::cli::UsageFailure("upgrade-publish", e.what(), kUsage);
  }
  const std::string keyFile = *options.Value("key");
  if (options.command == "keygen") return Keygen(keyFile);
  std::string failure;
  const auto key = LoadPrivateKey(keyFile, failure);
  if (!key) return Fail(failure);
  if (options.command == "pubkey") {
    PrintKey(*PublicKeyOf(*key));
    return 0;
  }
  return Publish(options, *key);
}
