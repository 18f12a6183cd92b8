// Names of the files and folders of an installation that the updater's parts share: the
// program, the engine, the finishing step, the dialogs and the migration all use these and
// spell none of them again. Paths are relative to the program folder, '/' between folders;
// folder names end with '/'.
#pragma once

namespace ts::updater {

// The bill application: started after most outcomes, ended before an upgrade, and the file
// whose version resource names the installed version.
inline constexpr const char* kBillApplication = "TessaroProj.exe";

// Where release files are downloaded to before they are installed.
inline constexpr const char* kStagingFolder = "UpdateTempFile/";

// The backup folder, its archives ("MarbrookUpdate_yyyy-mm-dd.bak"), and what an
// installation keeps in it while it runs.
inline constexpr const char* kBackupFolder = "MarbrookUpdate/";
inline constexpr const char* kBackupArchivePrefix = "MarbrookUpdate_";
inline constexpr const char* kBackupArchiveExtension = ".bak";
inline constexpr const char* kJournalFile = "MarbrookUpdate/install.journal";
inline constexpr const char* kRollbackFolder = "MarbrookUpdate/rollback/";
inline constexpr const char* kWorkFolder = "MarbrookUpdate/work/";

// The user's files that the backup keeps and the installation puts back or migrates.
inline constexpr const char* kConfigFile = "sysconfig.ini";
inline constexpr const char* kWorkgroupFile = "data/ticketkey.mdw";
inline constexpr const char* kDatabaseFile = "data/tessaro.mdb";
inline constexpr const char* kTemplateFolder = "Template";
inline constexpr const char* kTransferTemplate = "Template/UpdateTemplate.lw";
inline constexpr const char* kTransferDatabase = "Template/UpdateTemplate.mdb";

// The updater's own settings (database account, administrator passwords).
inline constexpr const char* kSettingsFile = "updater.ini";

}  // namespace ts::updater
