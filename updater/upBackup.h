// The finishing step's file work: the backup archive of the user's files, the installation of
// the staged release and the way back. Installation is one transaction kept in a journal in
// the backup folder: the previous version of every file it replaces is kept (as a second link,
// or a copy) until the whole step has succeeded, so that a failure, a crash or a power loss at
// any point ends, at the latest on the next run, with the installation exactly as it was.
// Threading: everything here runs on the caller's thread and blocks; one step at a time per
// installation folder.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "updater/upFileSystem.h"
#include "updater/upNames.h"

namespace ts::updater {

// "MarbrookUpdate_yyyy-mm-dd.bak" for the given local date.
std::string BackupArchiveName(const std::tm& localDate);

// Appends the full path of every regular file below `folder` (links to files count as files;
// links to folders are not entered) in the order the system lists them, each subfolder entered
// where it is met. A folder that cannot be listed adds nothing.
void ListFilesRecursive(FileSystem& fs, const std::string& folder, std::vector<std::string>& list);

// Writes the backup archive of the installation `programFolder` (trailing '/') to `archive`:
// "sysconfig.ini", "data\ticketkey.mdw", "data\tessaro.mdb", then every file below
// "Template". The archive is written to `archive` + ".tmp", synced and renamed into place, so
// a failure or a power loss never leaves a partial archive and never harms an older one.
// Throws FileError or ArchiveError (a preserved file missing or unreadable, disk full, ...).
void WriteBackupArchive(FileSystem& fs, const std::string& programFolder,
                        const std::string& archive);

// The paths a database migration works on during installation.
struct MigrationPaths {
  std::string newDatabase;  // the release's database (a work copy until it succeeded)
  std::string newWorkgroup;
  std::string oldDatabase;  // the user's database, unpacked from the backup
  std::string oldWorkgroup;
  std::string transferTemplate;  // the empty database the transfer copy is made from
  std::string transferDatabase;  // the transfer copy
  // The new database is a private copy that replaces the real one only after the migration
  // succeeded (and is flushed then), so it need not be flushed statement by statement.
  bool newDatabaseIsWorkCopy = false;
};

using MigrateFunction = std::function<void(const MigrationPaths&)>;
using ProgressFunction = std::function<void(int position)>;  // 0..5000

// A failed installation; the installation has been restored unless `restored` is false (the
// journal then stays and the next RecoverInterruptedInstall finishes the restore).
class InstallError : public std::runtime_error {
 public:
  InstallError(const std::string& what, bool restored)
      : std::runtime_error(what), restored_(restored) {}
  bool restored() const { return restored_; }

 private:
  bool restored_;
};

// Installs the staged release into `programFolder` as one transaction: every staged file is
// moved or copied over its target (missing folders are created), the user's configuration and
// old database are unpacked from the backup `archive` (a path) into the staging folder, the
// user's "sysconfig.ini" is put back, `migrate` carries
// the user's records into the new database, and the staging folder is emptied (its folders
// stay). Any failure restores every replaced file, removes every added file and folder, and
// throws InstallError; staged files not yet installed stay staged. An interrupted earlier
// installation is recovered first.
void InstallStagedFiles(FileSystem& fs, const std::string& programFolder,
                        const std::string& archive, const MigrateFunction& migrate,
                        const ProgressFunction& progress = {});

// Finishes what an interrupted installation left: restores the previous installation when it
// had not committed, or completes its clean-up when it had; also removes a backup archive
// whose writing was cut short ("*.bak.tmp"). Returns true when there was an installation to
// finish. Throws FileError when the restore cannot proceed (the journal stays).
bool RecoverInterruptedInstall(FileSystem& fs, const std::string& programFolder);

}  // namespace ts::updater
