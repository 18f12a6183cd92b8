// Entry point of the updater program.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <string>
#include <vector>

#include "common/cli.h"
#include "updater/AutoUpdateForm.h"
#include "updater/release_integrity.h"

namespace {

const char* kUsage =
    "Usage: updater [RESTART-PARAMETER]\n"
    "Checks the update server for a newer release of the bill application and, when the user\n"
    "agrees, downloads, backs up, installs and migrates it; then starts the bill application.\n"
    "RESTART-PARAMETER is what the bill application passes after an upgrade (\"/afterupgrade\").\n"
    "\n"
    "  -h, --help    print this text and exit\n"
    "  --version     print the version and the fingerprint of the trusted release key, and exit\n"
    "\n"
    "Environment: UPDATER_INFO_URL and UPDATER_PUBLIC_KEY replace the built-in info file\n"
    "address and release key; UPDATER_MIRROR_BASE fetches the release files from a mirror;\n"
    "UPDATER_PROXY_USER and UPDATER_PROXY_PASSWORD answer a proxy that asks for them\n"
    "(the proxy itself comes from http_proxy and no_proxy).\n";

// What the program says about the key releases must be signed with; empty when it is usable.
std::string KeyProblem(const std::string& publicKey) {
  if (publicKey.empty()) return "no release key was built in; this updater can never upgrade";
  if (!ts::updater::PublicKeyFingerprint(publicKey)) {
    return "the release key is not 64 hexadecimal digits; this updater can never upgrade";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ts::updater;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto settings = UpdaterSettings::FromEnvironment(TS_UPDATE_INFO_URL, TS_UPDATE_PUBLIC_KEY);
  const std::string keyProblem = KeyProblem(settings.releasePublicKey);
  const std::string keyLine =
      keyProblem.empty()
          ? "release key: SHA-256 " + *PublicKeyFingerprint(settings.releasePublicKey)
          : "release key: none (" + keyProblem + ")";
  if (auto status = ts::cli::HandleHelpAndVersion("updater", kUsage, args, keyLine)) return *status;
  try {
    ts::cli::Args(args, {}).ExpectPositional(0, 1, "at most one restart parameter");
  } catch (const ts::cli::UsageError& e) {
    return ts::cli::UsageFailure("updater", e.what(), kUsage);
  }
  if (!keyProblem.empty()) std::fprintf(stderr, "updater: %s.\n", keyProblem.c_str());

  QApplication app(argc, argv);
#ifdef TS_UPDATER_HAS_FINISH
  const UiFactory makeUi = [](TupUpgrader& engine) { return CreateUpgradeUi(engine); };
#else
  const UiFactory makeUi = [](TupUpgrader&) { return CreateMissingUpgradeUi(); };
#endif
  const MessageBoxFn box = [](const std::string& text, const std::string& caption) {
    QMessageBox message(QMessageBox::NoIcon, QString::fromUtf8(caption), QString::fromUtf8(text),
                        QMessageBox::Ok);
    message.exec();
  };
  return RunUpdater(settings, makeUi, box);
}
