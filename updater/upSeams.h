// The seams between the upgrade engine (TupUpgrader) and the parts that talk to the user or
// finish an upgrade: the upgrade question, the download wizard, the password dialog, the error
// and question boxes, the message table, and the wizard's finishing step (backup, install,
// database migration). The engine calls these interfaces only; the dialogs library implements
// them and provides CreateUpgradeUi(). Everything here runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "common/codepage.h"

namespace ts::updater {

class TupUpgrader;

// Languages of the message table, in their stored order (wlAuto chooses one of the others
// from the system's default language).
enum class TupUpgraderLanguage : uint8_t {
  wlAuto,
  wlEnglish,
  wlRussian,
  wlGerman,
  wlFrench,
  wlSpanish,
  wlPortuguese,
  wlPortugueseBrazilian,
  wlItalian,
  wlDutch,
  wlDanish,
  wlSwedish,
  wlFinnish,
  wlEstonian,
  wlUkrainian,
  wlCzech,
  wlHungarian,
  wlRomanian,
  wlCatalan,
  wlBasque,
  wlAfrikaans,
  wlChineseTraditional,
  wlChineseSimplified,
  wlIndonesian,
  wlMalay,
  wlIcelandic
};

// The messages of the table by their use; the same number in every language's block.
enum TupMessage : int {
  kMsgCaption = 0,           // caption of the wizard, the upgrade question and every error box
  kMsgDownloadingTitle = 1,  // wizard title while downloading
  kMsgCompletedTitle = 2,    // wizard title on the completion page
  kMsgCurrentFileGroup = 3,  // caption of the current-file group
  kMsgAllFilesGroup = 4,     // caption of the all-files group
  kMsgDownloadingFrom = 5,   // label above the file field
  kMsgFileSize = 6,          // %.1f kilobytes
  kMsgTransferRate = 7,      // %.1f kilobytes per second
  kMsgTimeLeft = 8,          // %d:%.2d:%.2d hours, minutes, seconds
  kMsgFileOfFiles = 9,       // %d of %d
  kMsgCompletionNote = 10,   // %s the application title
  kMsgPasswordCaption = 11,
  kMsgUserName = 12,
  kMsgPassword = 13,
  kMsgYes = 14,  // accepting button of the upgrade question
  kMsgNo = 15,   // not shown
  kMsgOk = 16,   // finish button of the finishing pages; OK of the password dialog
  kMsgCancel = 17,
  kMsgNext = 18,             // finish button while downloading
  kMsgLater = 19,            // declining button of the upgrade question
  kMsgWarning = 20,          // not shown
  kMsgError = 21,            // caption of the lost-file question (followed by " #" and the status)
  kMsgPreparing = 22,        // first text of the time-left label
  kMsgUpgradeQuestion = 23,  // %s the application title, %s the info file's message
  kMsgNoNewerVersion = 24,
  kMsgNoInfoFile = 25,
  kMsgHostUnreachable = 26,   // %s the server
  kMsgAbortQuestion = 27,     // closing the wizard during the download
  kMsgLostFileQuestion = 28,  // %s the file name
  kMsgPasswordText = 29,      // %s the file name
  kMsgConnectionLost = 30,
};

// One argument of a formatted message: %s takes text, %d and %.2d an integer, %.1f a real.
using MessageArg = std::variant<AnsiString, int32_t, double>;

// The application title that the program sets (shown in the upgrade question, the abort
// confirmation's caption and the completion note). UI thread only.
const AnsiString& ApplicationTitle();
void SetApplicationTitle(const AnsiString& title);

// The notes about the set-up of the machine (a folder the user cannot write, no release key)
// come in English, Simplified and Traditional Chinese (UTF-8); the row picks the language.
enum AdminNoteLanguage : int { kNoteEnglish, kNoteChineseSimplified, kNoteChineseTraditional };
std::string AdminNoteCaptionUtf8(int language);
// Names the folder and the right that is missing (from `error`, an errno: no write permission,
// a read-only file system, a full disk, or the system's text).
std::string CannotWriteNoteUtf8(const std::string& folder, int error, int language);
std::string NoTrustedKeyNoteUtf8(int language);
// The staging folder's disk lacks room for the release: the folder, the mebibytes needed and
// those free.
std::string NoRoomNoteUtf8(const std::string& folder, double neededMiB, double freeMiB,
                           int language);
// Why the program ends before its work: `folder` is no installation of the bill application;
// the policy has turned updates off, so a bundle is not installed; the bundle `bundle` cannot
// be used (not a bundle, or damaged); this build cannot install bundles.
std::string NotInstallationNoteUtf8(const std::string& folder, int language);
std::string UpdatesOffBundleNoteUtf8(int language);
std::string UnusableBundleNoteUtf8(const std::string& bundle, int language);
std::string NoBundlesNoteUtf8(int language);
// The row of the system's language (LC_ALL, LC_MESSAGES, LANG), as the message table chooses
// it when no language is set: Chinese of China Simplified, other Chinese Traditional, any
// other language English.
int SystemAdminNoteLanguage();
// The name of the user the program runs as ("uid N" without one); not the login session's,
// as the program may run for another user.
std::string CurrentUserName();

// The download wizard as the engine sees it. The object belongs to the IUpgradeUi that made
// it and lives until the wizard closes or CloseWindows() runs.
class IUpgradeWizard {
 public:
  virtual ~IUpgradeWizard() = default;
  // Download page, filled by the engine while release files arrive.
  virtual void SetFileUrl(const AnsiString& url) = 0;        // the file field
  virtual void SetAllFilesText(const AnsiString& text) = 0;  // the all-files label
  virtual void SetFileSizeText(const AnsiString& text) = 0;  // the file-size label
  virtual void SetTransferRateText(const AnsiString& text) = 0;
  virtual void SetTimeLeftText(const AnsiString& text) = 0;
  virtual void SetCurrentFileProgress(int percent) = 0;  // 0..100
  virtual void SetAllFilesProgress(int percent) = 0;     // 0..100
  // Gives the wizard the input focus (the engine calls it while waiting for the wizard to
  // close after the completion page).
  virtual void Focus() = 0;
  // The finishing step: backs up the user's files, installs the staged release, restores the
  // user's configuration and migrates the database. Returns false when the backup failed.
  virtual bool BackupAndInstall() = 0;
  // Turns the wizard into its completion page.
  virtual void ShowCompletion() = 0;
};

// The windows and boxes of the engine, and the message table in the chosen language.
class IUpgradeUi {
 public:
  virtual ~IUpgradeUi() = default;
  // Chooses the message table's language (wlAuto: from the system's default language).
  virtual void SetLanguage(TupUpgraderLanguage language) = 0;
  // Message `index` (0..30) of the chosen language, and the same formatted with `args`.
  virtual AnsiString LoadMessage(int index) = 0;
  virtual AnsiString FormatMessage(int index, std::span<const MessageArg> args) = 0;
  // An error box: the text, caption message 0, error icon, OK.
  virtual void ShowError(const AnsiString& text) = 0;
  // A Yes/No question box with a warning icon (the lost-file question). True for Yes.
  virtual bool AskWarningYesNo(const AnsiString& text, const AnsiString& caption) = 0;
  // A plain box with an OK button and no icon.
  virtual void ShowNote(const AnsiString& text, const AnsiString& caption) = 0;
  // The upgrade question (modal) with the info file's message. True when the user accepted;
  // accepting also ends every running "TessaroProj.exe".
  virtual bool AskUpgrade(const AnsiString& message) = 0;
  // The password dialog (modal); on OK it stores the user name and password in the engine's
  // HTTPUsername and HTTPPassword and returns true.
  virtual bool AskPassword(TupUpgrader& engine) = 0;
  // The same dialog for the proxy's credentials (the proxy answered 407); on OK it stores them
  // in the engine's ProxyUsername and ProxyPassword and returns true. False: not given.
  virtual bool AskProxyPassword(TupUpgrader& /*engine*/) { return false; }
  // Creates (if needed) and shows the download wizard for `engine`; returns it.
  virtual IUpgradeWizard* ShowWizard(TupUpgrader& engine) = 0;
  // The open wizard, or nullptr when none exists (never made, closed, or freed).
  virtual IUpgradeWizard* Wizard() = 0;
  // Frees the upgrade question and the wizard if they exist.
  virtual void CloseWindows() = 0;
  // Why an installation that was cut short earlier could not be restored when these windows
  // were made (the restore runs then, before anything else); empty when there was nothing to
  // restore or the restore finished. While it is not finished the bill application must not
  // be started.
  virtual std::string UnfinishedRestore() const { return {}; }
  // Tells the user, in the chosen language, that the restore UnfinishedRestore() reported
  // could not be finished and why. False when this UI has no such note of its own (the caller
  // then shows its own note).
  virtual bool ShowUnfinishedRestore(const std::string& /*why*/) { return false; }
  // Whether the upgrade question offers the declining button (the policy may lock upgrades).
  virtual void SetDeclineAllowed(bool /*allowed*/) {}
  // Tells the user that `folder` cannot be written (`error` an errno), so nothing is upgraded
  // and the bill application starts as it is. Default: the Simplified Chinese note.
  virtual void ShowCannotWrite(const std::string& folder, int error) {
    ShowNote(Utf8ToAnsi(CannotWriteNoteUtf8(folder, error, kNoteChineseSimplified)),
             Utf8ToAnsi(AdminNoteCaptionUtf8(kNoteChineseSimplified)));
  }
  // Tells the user that no release key is configured, so no release can be trusted.
  virtual void ShowNoTrustedKey() {
    ShowNote(Utf8ToAnsi(NoTrustedKeyNoteUtf8(kNoteChineseSimplified)),
             Utf8ToAnsi(AdminNoteCaptionUtf8(kNoteChineseSimplified)));
  }
  // Tells the user that the disk of `folder` lacks room for the release (`needed` bytes, `free`
  // free), so nothing is downloaded and the bill application starts as it is.
  virtual void ShowNoRoom(const std::string& folder, uint64_t needed, uint64_t free) {
    ShowNote(
        Utf8ToAnsi(NoRoomNoteUtf8(folder, static_cast<double>(needed) / (1 << 20),
                                  static_cast<double>(free) / (1 << 20), kNoteChineseSimplified)),
        Utf8ToAnsi(AdminNoteCaptionUtf8(kNoteChineseSimplified)));
  }
};

// Made by the dialogs library for an engine; the caller owns the result.
std::unique_ptr<IUpgradeUi> CreateUpgradeUi(TupUpgrader& engine);

// Stands in when the program was built without the dialogs library: it shows nothing and
// decides nothing for the user. Each call reports on stderr that the dialogs are missing;
// questions are answered "no" (so no upgrade is started), messages are "[message N]".
std::unique_ptr<IUpgradeUi> CreateMissingUpgradeUi();

}  // namespace ts::updater
