// Backup archive, transactional installation and recovery (see upBackup.h).
//
// The journal (MarbrookUpdate/install.journal) is a text file of lines, each appended and
// flushed to the disk before the change it announces:
//   archive <name>   first line: the backup archive of this installation
//   D <folder>       a folder of the installation is about to be created
//   R <file>         an existing file is about to be replaced; its previous version is kept
//                    at MarbrookUpdate/rollback/<file> (a second link, or a copy)
//   N <file>         a file that did not exist is about to be created
//   X                the backup is about to be unpacked into the staging folder
//   C                everything succeeded; only the clean-up remains
// A line cut short by a power loss has no line end and is ignored: its change never began.
#include "updater/upBackup.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "updater/upArchive.h"

namespace ts::updater {
namespace {

struct JournalEntry {
  char kind;
  std::string path;
};

std::vector<JournalEntry> ReadJournal(FileSystem& fs, const std::string& path) {
  std::string text = ReadWholeFile(fs, path);
  std::vector<JournalEntry> entries;
  size_t pos = 0;
  for (size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1) {
    std::string line = text.substr(pos, end - pos);
    if (line.size() >= 1 && (line.size() == 1 || line[1] == ' ')) {
      entries.push_back({line[0], line.size() > 2 ? line.substr(2) : std::string()});
    }
  }
  return entries;
}

// Removes every file below `folder`; folders stay when keepFolders, else they go too.
void RemoveBelow(FileSystem& fs, const std::string& folder, bool keepFolders) {
  if (!fs.IsDirectory(folder)) return;
  for (const auto& e : fs.List(folder)) {
    std::string path = folder + "/" + e.name;
    if (e.isDirectory) {
      RemoveBelow(fs, path, keepFolders);
      if (!keepFolders) fs.RemoveDir(path);
    } else {
      fs.Remove(path);
    }
  }
}

void RemoveTree(FileSystem& fs, const std::string& folder) {
  RemoveBelow(fs, folder, false);
  fs.RemoveDir(folder);
}

std::string WithoutSlash(std::string path) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// Removes what a journal's changes may have left beside a file: a half-copied ".part" and
// the database engine's own journal.
void RemoveLeftovers(FileSystem& fs, const std::string& target) {
  fs.Remove(target + ".part");
  fs.Remove(target + "-journal");
}

// Undoes the changes of a journal, newest first. Safe to run again after an interruption.
void Restore(FileSystem& fs, const std::string& program, const std::vector<JournalEntry>& entries) {
  bool unpacked = false;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const std::string target = program + it->path;
    switch (it->kind) {
      case 'R': {
        const std::string kept = program + kRollbackFolder + it->path;
        if (fs.IsFile(kept)) {
          MakeDirsBelow(fs, program, ParentOf(it->path));
          fs.Rename(kept, target);
          fs.SyncDir(ParentOf(target));
        }
        RemoveLeftovers(fs, target);
        break;
      }
      case 'N':
        fs.Remove(target);
        RemoveLeftovers(fs, target);
        break;
      case 'D':
        fs.RemoveDir(target);
        break;
      case 'X':
        unpacked = true;
        break;
      default:
        break;
    }
  }
  // The unpacked backup is the only thing in the staging folder after 'X' (every staged file
  // was installed before it), and it must not be taken for release files later.
  if (unpacked) RemoveBelow(fs, WithoutSlash(program + kStagingFolder), true);
}

// Removes the journal's helpers once its installation is finished either way.
void CleanUp(FileSystem& fs, const std::string& program, bool committed) {
  if (committed) RemoveBelow(fs, WithoutSlash(program + kStagingFolder), true);
  RemoveTree(fs, WithoutSlash(program + kRollbackFolder));
  RemoveTree(fs, WithoutSlash(program + kWorkFolder));
  fs.Remove(program + kJournalFile);
  fs.SyncDir(WithoutSlash(program + kBackupFolder));
}

// One installation in progress: journals each change before making it.
class Transaction {
 public:
  Transaction(FileSystem& fs, std::string program) : fs_(fs), program_(std::move(program)) {}

  void Begin(const std::string& archive) {
    MakeDirsBelow(fs_, program_, WithoutSlash(kBackupFolder));
    auto out = fs_.Create(program_ + kJournalFile);
    std::string line = "archive " + archive + "\n";
    out->Write(line.data(), line.size());
    out->Sync();
    out->Close();
    fs_.SyncDir(WithoutSlash(program_ + kBackupFolder));
    begun_ = true;
  }

  void Mark(char kind, const std::string& path = {}) { MarkAll({{kind, path}}); }

  // Appends several journal lines with one flush.
  void MarkAll(const std::vector<JournalEntry>& entries) {
    if (entries.empty()) return;
    std::string lines;
    for (const auto& e : entries) {
      lines += std::string(1, e.kind) + (e.path.empty() ? "" : " " + e.path) + "\n";
    }
    auto out = fs_.Append(program_ + kJournalFile);
    out->Write(lines.data(), lines.size());
    out->Sync();
    out->Close();
  }

  // Keeps the previous version of `rel` (or notes that it had none) before its first change.
  void Preserve(const std::string& rel) {
    if (journaled_.count(rel)) return;
    bool existed = Existed(rel);
    Mark(existed ? 'R' : 'N', rel);
    journaled_.insert(rel);
    if (existed) Keep(rel);
    if (existed) fs_.SyncDir(ParentOf(program_ + kRollbackFolder + rel));
  }

  // Installs many staged files at once: one journal flush for all of them, the previous
  // versions kept and flushed before any is replaced, then every file moved (or copied) and
  // each folder flushed once.
  void ReplaceMany(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<JournalEntry> notes;
    std::set<std::string> keptFolders, touchedFolders;
    std::vector<std::string> kept;
    for (const auto& [rel, source] : files) {
      MakeDirsBelow(fs_, program_, ParentOf(rel), [&](const std::string& d) { Mark('D', d); });
      if (journaled_.count(rel)) continue;
      bool existed = Existed(rel);
      notes.push_back({existed ? 'R' : 'N', rel});
      journaled_.insert(rel);
      if (existed) kept.push_back(rel);
    }
    MarkAll(notes);
    for (const auto& rel : kept) {
      Keep(rel);
      keptFolders.insert(ParentOf(program_ + kRollbackFolder + rel));
    }
    for (const auto& folder : keptFolders) fs_.SyncDir(folder);
    for (const auto& [rel, source] : files) {
      const std::string target = program_ + rel;
      TakePermissions(target, source);
      fs_.SyncFile(source);
      if (!MoveQuietly(source, target)) {
        CopyFileSynced(fs_, source, target);
        fs_.Remove(source);
      }
      touchedFolders.insert(ParentOf(target));
      touchedFolders.insert(ParentOf(source));
    }
    for (const auto& folder : touchedFolders) fs_.SyncDir(folder);
  }

  // Puts the content of `source` at `rel`, creating missing folders. A source that is to be
  // removed afterwards is moved (flushed, then renamed) when it lies on the same disk.
  void Replace(const std::string& rel, const std::string& source, bool removeSource) {
    MakeDirsBelow(fs_, program_, ParentOf(rel), [&](const std::string& dir) { Mark('D', dir); });
    Preserve(rel);
    const std::string target = program_ + rel;
    if (removeSource) TakePermissions(target, source);
    if (removeSource && Move(source, target)) return;
    // A copy over an existing file keeps that file's rights (the source may be a private
    // copy unpacked from the backup archive).
    CopyFileSynced(fs_, source, target, fs_.PermissionsOf(target));
    fs_.SyncDir(ParentOf(target));
    if (removeSource) fs_.Remove(source);
  }

  void Commit() {
    Mark('C');
    CleanUp(fs_, program_, true);
  }

  bool Move(const std::string& source, const std::string& target) {
    fs_.SyncFile(source);
    if (!MoveQuietly(source, target)) return false;
    fs_.SyncDir(ParentOf(target));
    fs_.SyncDir(ParentOf(source));
    return true;
  }

  // Renames without flushing; false when the rename failed (another disk, for one).
  bool MoveQuietly(const std::string& source, const std::string& target) {
    try {
      fs_.Rename(source, target);
      return true;
    } catch (const FileError&) {
      return false;
    }
  }

  // A file that replaces another keeps the replaced file's permissions (a program stays
  // executable however the release file arrived).
  void TakePermissions(const std::string& target, const std::string& source) {
    int permissions = fs_.PermissionsOf(target);
    if (permissions != -1 && permissions != fs_.PermissionsOf(source)) {
      fs_.SetPermissions(source, permissions);
    }
  }

  bool Existed(const std::string& rel) {
    const std::string target = program_ + rel;
    if (fs_.Exists(target) && !fs_.IsFile(target)) {
      throw FileError("'" + target + "' is not a file");
    }
    return fs_.Exists(target);
  }

  // A second link to (or a copy of) the file's current version in the rollback folder.
  void Keep(const std::string& rel) {
    MakeDirsBelow(fs_, program_, WithoutSlash(kRollbackFolder + ParentOf(rel)));
    const std::string kept = program_ + kRollbackFolder + rel;
    fs_.Remove(kept);
    if (!fs_.Link(program_ + rel, kept)) CopyFileSynced(fs_, program_ + rel, kept);
  }

  void RollBack() {
    if (!begun_) return;
    Restore(fs_, program_, ReadJournal(fs_, program_ + kJournalFile));
    CleanUp(fs_, program_, false);
  }

 private:
  FileSystem& fs_;
  std::string program_;
  std::set<std::string> journaled_;
  bool begun_ = false;
};

// The installation-relative path of a staged file, refused when it would reach into the
// backup folder or cannot be written to the journal.
std::string StagedRelative(const std::string& staging, const std::string& path) {
  std::string rel = path.substr(staging.size());
  if (rel.rfind(kBackupFolder, 0) == 0 || rel.find('\n') != std::string::npos) {
    throw FileError("release file refused: '" + rel + "'");
  }
  return rel;
}

void Report(const ProgressFunction& progress, int position) {
  if (progress) progress(position);
}

}  // namespace

std::string BackupArchiveName(const std::tm& date) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1,
                date.tm_mday);
  return kBackupArchivePrefix + std::string(text) + kBackupArchiveExtension;
}

void ListFilesRecursive(FileSystem& fs, const std::string& folder, std::vector<std::string>& list) {
  std::vector<DirEntry> entries;
  try {
    entries = fs.List(folder);
  } catch (const FileError&) {
    return;
  }
  for (const auto& e : entries) {
    std::string path = folder + "/" + e.name;
    if (e.isDirectory)
      ListFilesRecursive(fs, path, list);
    else if (e.isFile)
      list.push_back(path);
  }
}

void WriteBackupArchive(FileSystem& fs, const std::string& program, const std::string& archive) {
  const std::string temporary = archive + ".tmp";
  try {
    auto out = fs.Create(temporary);
    fs.SetPermissions(temporary, 0600);  // it holds the user's records and passwords
    ArchiveWriter writer(*out);
    for (const char* name : {kConfigFile, kWorkgroupFile, kDatabaseFile}) {
      auto in = fs.OpenRead(program + name);
      writer.AddFile(ArchiveNameOf(name), *in);
    }
    std::vector<std::string> templates;
    ListFilesRecursive(fs, program + kTemplateFolder, templates);
    for (const auto& path : templates) {
      auto in = fs.OpenRead(path);
      writer.AddFile(ArchiveNameOf(path.substr(program.size())), *in);
    }
    out->Sync();
    out->Close();
    fs.Rename(temporary, archive);
    fs.SyncDir(ParentOf(archive));
  } catch (...) {
    try {
      fs.Remove(temporary);
    } catch (const FileError&) {
    }
    throw;
  }
}

void InstallStagedFiles(FileSystem& fs, const std::string& program, const std::string& archive,
                        const MigrateFunction& migrate, const ProgressFunction& progress) {
  RecoverInterruptedInstall(fs, program);
  Report(progress, 2000);
  Transaction t(fs, program);
  try {
    t.Begin(archive);
    const std::string staging = program + kStagingFolder;
    MakeDirsBelow(fs, program, WithoutSlash(kStagingFolder));
    std::vector<std::string> staged;
    ListFilesRecursive(fs, WithoutSlash(staging), staged);
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& path : staged) files.emplace_back(StagedRelative(staging, path), path);
    t.ReplaceMany(files);

    t.Mark('X');
    // Only the configuration and the old database are used from the backup; the templates
    // stay in the archive.
    ExtractArchive(fs, archive, staging, [](const std::string& rel) {
      return rel == kConfigFile || rel == kWorkgroupFile || rel == kDatabaseFile;
    });
    t.Replace(kConfigFile, staging + kConfigFile, false);

    const std::string work = program + kWorkFolder + "tessaro.mdb";
    MakeDirsBelow(fs, program, WithoutSlash(kWorkFolder));
    CopyFileSynced(fs, program + kDatabaseFile, work);
    t.Preserve(kTransferDatabase);
    migrate({work, program + kWorkgroupFile, staging + kDatabaseFile, staging + kWorkgroupFile,
             program + kTransferTemplate, program + kTransferDatabase, true});
    t.Replace(kDatabaseFile, work, true);
    t.Commit();
  } catch (const std::exception& e) {
    bool restored = true;
    try {
      t.RollBack();
    } catch (const std::exception&) {
      restored = false;
    }
    throw InstallError(e.what(), restored);
  }
  Report(progress, 5000);
}

bool RecoverInterruptedInstall(FileSystem& fs, const std::string& program) {
  // A backup archive whose writing was cut short (by a crash or a kill) is never used; it
  // only takes room and may hold the user's data with the wrong access rights.
  // A leftover that cannot be removed now stays for the next run.
  const std::string backups = WithoutSlash(program + kBackupFolder);
  try {
    if (fs.IsDirectory(backups)) {
      for (const auto& e : fs.List(backups)) {
        if (!e.isDirectory && e.name.ends_with(std::string(kBackupArchiveExtension) + ".tmp")) {
          fs.Remove(backups + "/" + e.name);
        }
      }
    }
  } catch (const FileError&) {
  }
  const std::string journal = program + kJournalFile;
  if (!fs.IsFile(journal)) return false;
  auto entries = ReadJournal(fs, journal);
  bool committed = std::any_of(entries.begin(), entries.end(),
                               [](const JournalEntry& e) { return e.kind == 'C'; });
  if (!committed) Restore(fs, program, entries);
  CleanUp(fs, program, committed);
  return true;
}

}  // namespace ts::updater
