// The upgrade engine: fetches the signed info file from the update server, compares the
// release's version with the installed one, asks the user, downloads every release file into
// the staging folder "UpdateTempFile/" (each checked against its digest), and hands over to the
// wizard's finishing step. Every turn is raised as an event; the windows and the finishing step
// are reached through the seams of upSeams.h.
//
// Threading: user-interface thread only (the HTTP base delivers its events there).
#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/codepage.h"
#include "updater/upHTTP.h"
#include "updater/upInfoFile.h"
#include "updater/upSeams.h"

namespace ts::updater {

enum class TupUpgraderVersionControl { byDate, byNumber };
enum class TupMiscFilesUpgradeBehavior { mfuAlwaysDownload, mfuOnlyIfSizeDifferent };
enum class TupUpgradeMethod { umSelfUpgrade, umUseExternalSetup, umRedirectToURL };

// Members of the ShowMessages set, as their bit values.
enum TupUpgraderShowMessage : uint8_t {
  mAskUpgrade = 1,
  mConnLost = 2,
  mHostUnreachable = 4,
  mLostFile = 8,
  mNoInfoFile = 16,
  mNoUpdateAvailable = 32,
  mPasswordRequest = 64
};

// Design-time description of the info file; not read at run time.
struct TupUpgraderInfo {
  std::vector<AnsiString> Files;
  TupUpgradeMethod UpgradeMethod = TupUpgradeMethod::umSelfUpgrade;
  AnsiString UpgradeMsg;
};

struct TupUpgraderWizard {
  bool Enabled = true;
  std::string Pic118x218;  // picture bytes for the wizard's side panel; empty: the built-in one
  TupUpgraderLanguage Language = TupUpgraderLanguage::wlAuto;
  bool StayOnTop = true;
};

// The largest info file (and signature) the engine reads. An answer that announces more is
// refused before its body is read; one without a length stops at this size.
constexpr uint64_t kMaxInfoFileSize = 1u << 20;

// --- the info file format (pure; documented in docs/info-file.md) ---
// The key names, ReadInfoValue() and CollectReleaseFiles() are in updater/upInfoFile.h.

// Where a release file is fetched from. `url` is absolute (scheme://server/root/path) or
// relative to the info file's folder (root/path). With a mirror base, root/path is taken from
// below it; otherwise a relative location is resolved against the folder of `infoFileUrl`
// and an absolute one is fetched as written.
AnsiString ReleaseFileAddress(std::string_view url, std::string_view infoFileUrl,
                              std::string_view mirrorBase);
// The method key: "1" external setup, "2" redirect to the first URL, anything else self upgrade.
TupUpgradeMethod ReadUpgradeMethod(std::string_view infoText);

// -1, 0 or +1: four dotted decimal parts compared as numbers; when a part is not a number the
// whole texts are compared byte by byte.
int CompareVersions(std::string_view a, std::string_view b);
// month/day/year; today's date when it is not a valid date.
TDateTime ParseVersionDate(std::string_view text);
// Two-digit month, "/", two-digit day, "/", four-digit year.
AnsiString FormatVersionDate(TDateTime date);
// The URL's items from number 4 on (after "http:", "", server, release root) joined by "\".
AnsiString UrlToRelativePath(std::string_view url);
// The same as a relative path with "/" for the staging folder, or nothing when it is empty or
// could leave the folder (an item that is empty, "." or "..", or holds "\" or a NUL). A URL
// without "://" is a location relative to the info file (root/path): its items from number 1.
std::optional<std::string> StagingRelativePath(std::string_view url);
// The part after the last "/".
AnsiString UrlFileName(std::string_view url);
// Where a release file is downloaded to before its digest is checked (a later run resumes it
// when the download is cut short); `stagedFile` is its place in the staging folder.
std::string PartialFileOf(const std::string& stagedFile);
// The FileVersion of the bill application in `programFolder` (trailing '/'), "0.0.0.0" when it
// has no version resource: the version a release is compared with.
AnsiString InstalledVersion(const std::string& programFolder);

class TupUpgrader : public TupCustomHTTP {
 public:
  TupUpgrader();
  ~TupUpgrader() override;

  // --- published properties ---
  AnsiString InfoFileURL = "http://";
  TupUpgraderVersionControl VersionControl = TupUpgraderVersionControl::byDate;
  AnsiString VersionNumber;
  AnsiString VersionDate;
  bool VersionDateAutoSet = true;
  uint8_t ShowMessages = mAskUpgrade | mConnLost | mLostFile | mPasswordRequest;
  TupMiscFilesUpgradeBehavior MiscFilesUpgrade = TupMiscFilesUpgradeBehavior::mfuAlwaysDownload;
  // How a release file whose connection drops or stalls is resumed (the info file is not):
  // at once, then after pauses of 1, 2, 4, 8 and 15 seconds (30 seconds in all) while no try
  // gets further; then the connection counts as lost.
  TupHTTPResume ReleaseResume{6, {0, 1000, 2000, 4000, 8000, 15000}};
  // Where release files are fetched from instead of the server the info file names: the
  // address that holds the release's root folders on a mirror (empty: see ReleaseFileAddress).
  // Trust does not change: the info file's signature and each file's digest decide.
  AnsiString MirrorBase;
  // Room kept free on the staging folder's file system beyond the release's declared size.
  uint64_t FreeSpaceReserve = 16u << 20;
  TupUpgraderInfo InfoFile;
  TupUpgraderWizard Wizard;
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool on);
  const AnsiString& RestartParams() const { return restartParams_; }
  // An empty text is stored as a single blank.
  void SetRestartParams(const AnsiString& params);
  void SetWizardLanguage(TupUpgraderLanguage language);

  // --- settings of this system ---
  // The installation folder with a trailing '/' (default: the program folder).
  std::string ProgramFolder;
  // Ed25519 public key (64 hex digits) the info file's signature must verify with. Empty: no
  // release is trusted (every info file counts as missing).
  std::string ReleasePublicKey;
  // Further trusted keys (the policy may name several, e.g. while a key is being replaced); a
  // signature that verifies with any of them is accepted.
  std::vector<std::string> MoreReleaseKeys;
  // False when the user may not decline the upgrade (the question offers no "later").
  bool MayDecline = true;
  // Where release files are fetched from instead of the info file's addresses: each file's
  // path below its release root (as the staging folder holds it) is appended. Empty: the
  // addresses as given. A "file://" base reads them from a local folder (an offline bundle).
  std::string ReleaseFileBase;
  // The updater's own version, for the User-Agent header (with the installed version).
  std::string UpdaterVersion;
  // One line for the run's log (what happened and why); unbound: nothing is logged.
  std::function<void(const std::string& line)> OnLog;
  // Starts a program or document the way the shell's "open" verb does (an edge for tests).
  std::function<bool(const std::string& target)> ShellOpen;
  // The windows and the finishing step; not owned. Null: the stand-in that shows nothing.
  void SetUi(IUpgradeUi* ui);
  // The windows in force: those set, or the stand-in.
  IUpgradeUi& Dialogs();

  // --- events ---
  std::function<void(const AnsiString& message, TupUpgradeMethod method,
                     const std::vector<AnsiString>& files, bool& canUpgrade)>
      OnBeginUpgrade;
  std::function<void()> OnEndUpgrade;
  std::function<void()> OnLaterUpgrade;
  std::function<void(const AnsiString& fileUrl, uint32_t fileSize, uint32_t bytesRead,
                     uint32_t elapsedTime, int32_t estimatedTimeLeft, uint8_t percentsDone,
                     uint8_t totalPercentsDone, float transferRate)>
      OnProgress;
  std::function<void(const AnsiString& fileUrl, int64_t fileSize, TDateTime fileTime,
                     bool& canUpgrade)>
      OnFileStart;
  std::function<void(const AnsiString& fileName)> OnFileDone;
  std::function<void()> OnDoOwnCloseAppMethod;  // never raised
  std::function<void()> OnAfterRestart;
  std::function<void()> OnAborted;
  std::function<void()> OnConnLost;
  std::function<void(const AnsiString& url, const AnsiString& hostname)> OnHostUnreachable;
  std::function<void()> OnNoUpdateAvailable;
  std::function<void()> OnNoInfoFile;
  std::function<void(const AnsiString& fileUrl, int errorCode, bool& continueUpgrade)> OnLostFile;
  std::function<void(const AnsiString& realm, bool& tryAgain)> OnPasswordRequest;
  // A file of the download could not be created or written, or a folder the upgrade must
  // write is not writable: `folder` (full path) and `error` (errno). The engine has closed its
  // windows; it tells the user after the event.
  std::function<void(const std::string& folder, int error)> OnCannotWrite;
  // No usable release key is configured: nothing was asked of the server; the engine tells the
  // user after the event.
  std::function<void()> OnNoTrustedKey;

  // --- operations ---
  // Raises OnAfterRestart when it is bound and `firstArgument` equals RestartParams.
  void Loaded(const AnsiString& firstArgument);
  void CheckForUpdate();
  void AbortUpgrade();
  AnsiString GetInstalledVersion() const;
  // Whether at least one configured release key is usable.
  bool HasTrustedKey() const;
  // The first folder the upgrade must write that cannot be written, with the errno; the
  // staging and backup folders are created when missing. Nothing when all can be written.
  std::optional<std::pair<std::string, int>> FindUnwritableFolder() const;
  bool IsNewerRelease() const;
  void DownloadNextFile(bool first);
  void CloseUpgradeWindows();
  void OpenUrl(const AnsiString& url);

  // --- run-time state ---
  const std::vector<AnsiString>& Files() const { return files_; }
  int FileIndex() const { return fileIndex_; }
  const AnsiString& CurrentFile() const { return currentFile_; }
  TDateTime RemoteFileTime() const { return remoteFileTime_; }
  bool ReadingInfo() const { return readingInfo_; }
  TupUpgradeMethod UpgradeMethod() const { return upgradeMethod_; }
  bool Aborted() const { return aborted_; }
  bool SilentCheck() const { return silentCheck_; }
  bool TimerCheckRunning() const { return timerCheckRunning_; }

 private:
  enum class Reading { None, Info, Signature };

  void HandleFileStart(const TupHeaders& headers, bool& cont);
  void HandleProgress(uint32_t contentLength, uint32_t bytesRead, const TupProgress& progress);
  void HandleFileDone(const std::string* stream);
  void HandleFileSkipped();
  void HandleConnLost();
  void HandleHostUnreachable();
  void HandleHttpError(int status);
  void HandlePasswordRequest(const AnsiString& realm, bool& tryAgain);
  void CannotWrite(const std::string& folder, int error);
  void Log(const std::string& line) const;
  bool SignatureVerifies(const std::string& signature) const;
  void HandleProxyPasswordRequest(bool& tryAgain);
  void HandleIncomplete();
  // A release file refused for its length (over its declared size): the lost-file question.
  void RefuseReleaseFile(const std::string& why);
  // Whether the staging folder's file system has room for the declared release; if not, the
  // user is told, the bill application started and the upgrade aborted.
  bool EnoughRoomForRelease();
  void ParseInfoFile();
  void FetchSignature();
  void RefuseInfoFile(const char* why);
  // The lost-file question for the current file; true when the user chose to go on.
  bool AskLostFile(int status);
  bool StagedCopyIsTrusted(const std::string& path) const;
  void Finishing();
  void StartMainApplication();
  void ShowError(int index);
  void OnTimerTick();
  void Rearm();
  IUpgradeWizard* OpenWizard();

  std::vector<AnsiString> files_;
  std::vector<AnsiString> digests_;
  std::vector<std::optional<std::string>> staging_;  // relative staging path of each file
  std::vector<std::optional<uint64_t>> sizes_;       // declared size of each file
  bool refusedForLength_ = false;                    // the current answer was refused unread
  bool proxyDeclined_ = false;                       // the proxy's credentials were not given
  bool wholeAgain_ = false;  // the current file is fetched whole after a resume went wrong
  // Staged copies (full paths) whose digest this run checked; only these are installed.
  std::set<std::string> verified_;
  int fileIndex_ = 0;
  AnsiString currentFile_;
  TDateTime remoteFileTime_ = 0;
  Reading reading_ = Reading::None;
  bool readingInfo_ = false;
  TupUpgradeMethod upgradeMethod_ = TupUpgradeMethod::umSelfUpgrade;
  bool aborted_ = false;
  bool silentCheck_ = false;
  bool timerCheckRunning_ = false;
  bool autoCheck_ = false;
  AnsiString restartParams_ = "/afterupgrade";
  std::string infoText_;
  IUpgradeUi* ui_ = nullptr;
  std::unique_ptr<IUpgradeUi> missingUi_;
  std::unique_ptr<QTimer> timer_;
};

}  // namespace ts::updater
