// Entry point of the updater program.
#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/cli.h"
#include "common/display.h"
#include "updater/AutoUpdateForm.h"
#include "updater/release_integrity.h"
#ifdef TS_UPDATER_HAS_FINISH
#include "updater/upBundle.h"
#endif

namespace {

// The help text, printed by the help handling and after a usage error.
const char* kUsage =
    "Usage: updater [RESTART-PARAMETER]\n"
    "       updater --from BUNDLE\n"
    "       updater --installed\n"
    "Checks the update server for a newer release of the bill application and, when the user\n"
    "agrees, downloads, backs up, installs and migrates it; then starts the bill application.\n"
    "It works only in an installation folder (beside TessaroProj.exe).\n"
    "RESTART-PARAMETER is what the bill application passes after an upgrade (\"/afterupgrade\").\n"
    "\n"
    "  --from BUNDLE  install the release in an offline bundle made by upgrade-publish bundle\n"
    "                 (checked, backed up, installed and migrated as a download is)\n"
    "  --installed    print the installed bill application's version and exit\n"
    "  -h, --help     print this text and exit\n"
    "  --version      print the version and the fingerprints of the trusted release keys, and "
    "exit\n"
    "\n"
    "Policy: /etc/tessaro/updater.conf and, owned by root, updater-policy.conf in the\n"
    "installation folder (info address, release keys, mirror, proxy, updates on/off/locked).\n"
    "Environment, only where the policy allows it: UPDATER_INFO_URL and UPDATER_PUBLIC_KEY\n"
    "replace the info file address and release key, UPDATER_MIRROR_BASE fetches the release\n"
    "files from a mirror; UPDATER_POLICY_FILE names the policy file. UPDATER_PROXY_USER and\n"
    "UPDATER_PROXY_PASSWORD answer a proxy that asks for them (the proxy itself comes from\n"
    "the policy, else http_proxy and no_proxy).\n";

// What the program says about the key releases must be signed with; empty when it is usable.
std::string KeyProblem(const std::string& publicKey) {
  // Only the first release key is judged here. An empty key gets one text, and a key that
  // PublicKeyFingerprint refuses (not exactly 64 hex digits after trimming) gets the other.
  if (publicKey.empty()) return "no release key was built in; this updater can never upgrade";
  if (!ts::updater::PublicKeyFingerprint(publicKey)) {
    return "the release key is not 64 hexadecimal digits; this updater can never upgrade";
  }
  return "";
}

// A screen to show a box on: a display server, or a Qt platform chosen for this run.
bool HasDisplay() {
  // A set, non-empty QT_QPA_PLATFORM, such as "offscreen", counts as a screen even when there is
  // no display server.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return ts::DisplayServerNamed() || (platform && *platform);
}

// The box is modal: exec returns once the user presses OK.
void Box(const std::string& text, const std::string& caption) {
  QMessageBox message(QMessageBox::NoIcon, QString::fromUtf8(caption), QString::fromUtf8(text),
                      QMessageBox::Ok);
  message.exec();
}

// Says why the program ends before it starts its work: on stderr, and in a box when a display
// is there, in the language the messages take (boxText gives the text of a note language).
// Returns the exit status.
int Refuse(int argc, char** argv, const std::string& stderrText,
           const std::function<std::string(int language)>& boxText) {
  // The reason always goes to stderr first, so it is kept even when no box can be shown.
  std::fprintf(stderr, "updater: %s\n", stderrText.c_str());
  if (!HasDisplay()) return 1;
  // QMessageBox needs an application object. This one exists only for the box and is destroyed
  // when Refuse returns.
  QApplication app(argc, argv);
  const int language = ts::updater::SystemAdminNoteLanguage();
  std::string text = boxText(language);
  // The note texts break lines with '\r' (as kUnfinishedRestoreAdvice does), while the box breaks
  // lines only at '\n'.
  std::replace(text.begin(), text.end(), '\r', '\n');
  Box(text, ts::updater::AdminNoteCaptionUtf8(language));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ts::updater;
  // Skips argv[0], the program's own name.
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto settings =
      UpdaterSettings::Load(TS_UPDATE_INFO_URL, TS_UPDATE_PUBLIC_KEY, TS_UPDATER_ALLOW_ENVIRONMENT);
  const std::vector<std::string>& keys = settings.policy.releaseKeys;
  // With no key at all, firstKey is empty and KeyProblem reports that none was built in.
  const std::string firstKey = keys.empty() ? "" : keys.front();
  const std::string keyProblem = KeyProblem(firstKey);
  // An empty keyProblem means PublicKeyFingerprint accepted firstKey, so the dereference finds a
  // value.
  std::string keyLine = keyProblem.empty()
                            ? "release key: SHA-256 " + *PublicKeyFingerprint(firstKey)
                            : "release key: none (" + keyProblem + ")";
  // Each further key adds one line. A malformed further key is left out without a word.
  for (size_t i = 1; i < keys.size(); ++i) {
    if (const auto fingerprint = PublicKeyFingerprint(keys[i])) {
      keyLine += "\nrelease key: SHA-256 " + *fingerprint;
    }
  }
  // A value here means help or version was answered, and its status ends the program before any
  // option is parsed.
  if (auto status = ts::cli::HandleHelpAndVersion("updater", kUsage, args, keyLine)) return *status;
  std::string bundle;
  bool installed = false;
  try {
    // "--from" is read through Get, so it carries a value, and "--installed" through Has, so it is
    // a flag.
    const ts::cli::Args parsed(args, {"--from"}, {"--installed"});
    // At most one positional argument is allowed: the restart parameter.
    parsed.ExpectPositional(0, 1, "at most one restart parameter");
    bundle = parsed.Get("--from");
    installed = parsed.Has("--installed");
    // For example, "--installed /afterupgrade" and "--installed --from b" are both refused as
    // usage errors.
    if (installed && (!bundle.empty() || !parsed.Positional().empty())) {
      throw ts::cli::UsageError("--installed takes nothing else.");
    }
    if (!bundle.empty() && !parsed.Positional().empty()) {
      throw ts::cli::UsageError("--from takes no restart parameter.");
    }
  } catch (const ts::cli::UsageError& e) {
    // Returns the status that UsageFailure gives after it reports e.what() together with the usage
    // text.
    return ts::cli::UsageFailure("updater", e.what(), kUsage);
  }

  // The updater works on the installation it lies in, and nowhere else.
  if (!IsInstallationFolder(settings.programFolder)) {
    const std::string why = settings.programFolder + " holds no " + kBillApplication +
                            ": it is not an installation of the bill application. The updater "
                            "works only when it lies in an installation folder; nothing was "
                            "started or written.";
    // With --installed no box is ever shown: the reason goes only to stderr, and the exit status
    // is 1.
    if (installed) {
      std::fprintf(stderr, "updater: %s\n", why.c_str());
      return 1;
    }
    // Otherwise Refuse may also show the note, in the language chosen for administrator notes.
    return Refuse(argc, argv, why, [&](int language) {
      return NotInstallationNoteUtf8(settings.programFolder, language);
    });
  }
  if (installed) {
    // Prints the installed version, converted to UTF-8 by AnsiToUtf8, without opening any window.
    std::printf("%s\n", ts::AnsiToUtf8(InstalledVersion(settings.programFolder)).c_str());
    return 0;
  }
  // Policy problems are reported but do not stop the run.
  for (const auto& problem : settings.policy.problems) {
    std::fprintf(stderr, "updater: policy: %s\n", problem.c_str());
  }
  // The first key's problem is printed here only when no further key exists. With two or more keys
  // it shows only in the --version lines.
  if (!keyProblem.empty() && keys.size() <= 1) {
    std::fprintf(stderr, "updater: %s.\n", keyProblem.c_str());
  }

  // The folder the bundle is unpacked into. It is removed after the window has closed.
  std::string unpacked;
  if (!bundle.empty()) {
    // Only Off refuses a bundle; any other mode goes on to unpack it.
    if (settings.policy.updates == UpdatesMode::Off) {
      return Refuse(argc, argv,
                    "updates are off by policy for this installation; the bundle is not installed",
                    UpdatesOffBundleNoteUtf8);
    }
#ifdef TS_UPDATER_HAS_FINISH
    // Handlers are tried in order, so BundleFolderError is matched before the general
    // std::exception handler.
    try {
      unpacked = UnpackBundle(bundle);
    } catch (const BundleFolderError& e) {
      // No folder to unpack into: the note about a folder that cannot be written.
      return Refuse(argc, argv, e.what(),
                    [&](int language) { return CannotWriteNoteUtf8(e.folder, e.error, language); });
    } catch (const std::exception& e) {
      return Refuse(argc, argv, e.what(),
                    [&](int language) { return UnusableBundleNoteUtf8(bundle, language); });
    }
    settings.policy.infoUrl = "file://" + unpacked + kBundleInfoName;
    settings.releaseFileBase = "file://" + unpacked + kBundleReleaseFolder;
#else
    // Builds without the finishing step refuse every --from.
    return Refuse(argc, argv, "this build cannot install bundles", NoBundlesNoteUtf8);
#endif
  }
  // This is set only after every early exit, so help, --installed and refused runs are never
  // logged.
  settings.logRuns = true;

  int status = 0;
  {
    // The inner scope destroys the application and its window before the bundle's folder is
    // removed.
    QApplication app(argc, argv);
#ifdef TS_UPDATER_HAS_FINISH
    // Builds with the finishing step give the engine the real upgrade interface.
    const UiFactory makeUi = [](TupUpgrader& engine) { return CreateUpgradeUi(engine); };
#else
    // Other builds get an interface made without the engine.
    const UiFactory makeUi = [](TupUpgrader&) { return CreateMissingUpgradeUi(); };
#endif
    // Box is passed as the message box that start-up uses for its single-instance messages.
    status = RunUpdater(settings, makeUi, Box);
  }
  if (!unpacked.empty()) {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing, and the run's status is
    // returned either way.
    std::filesystem::remove_all(unpacked, ec);
  }
  return status;
}
