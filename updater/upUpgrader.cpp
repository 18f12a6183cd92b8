// The upgrade engine. See upUpgrader.h; the info file format is described in docs/info-file.md.
#include "updater/upUpgrader.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fcntl.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/statvfs.h>

#include "common/rounding.h"
#include "platform/shell/pe_version.h"
#include "platform/shell/shell.h"
#include "updater/release_integrity.h"
#include "updater/upNames.h"

namespace ts::updater {
namespace {

namespace fs = std::filesystem;

// Shown when the finishing step's backup failed (UTF-8 here, code page 936 at use).
constexpr const char* kBackupFailedText = "系统备份还原失败，将直接启动原有程序";
constexpr const char* kBackupFailedCaption = "友情提示";
// Status passed with the lost-file question for files refused by the engine itself (a path
// that would leave the staging folder, or a digest that does not match).
constexpr int kRefusedFileStatus = 0;

// The bytes an unprivileged user may still write on the file system of `path`.
std::optional<uint64_t> FreeBytes(const std::string& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

// Removes from the staging folder every file (and every other entry that is not a folder)
// whose path relative to it is not in `keep`, then the folders left empty. What an earlier,
// aborted run staged is thus never taken for part of the current release. The staging folder
// itself stays. Failures are ignored: what cannot be removed is never installed either, as the
// finishing step installs only what this engine verified.
void PruneStaging(const std::string& staging, const std::set<std::string>& keep) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(staging, ec))) return;
  std::vector<fs::path> doomed, folders;
  const fs::path root(staging);
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const auto status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(status)) {
      folders.push_back(it->path());
      continue;
    }
    const std::string relative = it->path().lexically_relative(root).generic_string();
    if (!fs::is_regular_file(status) || !keep.count(relative)) doomed.push_back(it->path());
  }
  for (const auto& path : doomed) fs::remove(path, ec);
  // Deepest first; a folder that still holds something is not removed.
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    return a.native().size() > b.native().size();
  });
  for (const auto& folder : folders) {
    if (fs::is_empty(folder, ec) && !ec) fs::remove(folder, ec);
  }
}

TDateTime Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return *EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string FileNameOf(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Sets a file's modification time from a local date-time taken to two-second resolution and
// without a time-zone adjustment (the local wall-clock figures are stored as they stand).
void SetFileTimeFromLocal(const std::string& path, TDateTime local) {
  const double seconds = (local - 25569.0) * 86400.0;
  // The packed form covers 1980..2107 only; other times leave the file unchanged.
  if (local < 29221.0 || local >= 75972.0) return;
  long long whole = static_cast<long long>(std::floor(seconds + 1e-6));
  whole -= whole % 2;
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(whole);
  times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string OwnExecutableName() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).filename().string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Info file format and version helpers
// ---------------------------------------------------------------------------------------------

TupUpgradeMethod ReadUpgradeMethod(std::string_view infoText) {
  const AnsiString method = ReadInfoValue(infoText, info_key::kMethod, false);
  if (!method.empty() && method[0] == '1') return TupUpgradeMethod::umUseExternalSetup;
  if (!method.empty() && method[0] == '2') return TupUpgradeMethod::umRedirectToURL;
  return TupUpgradeMethod::umSelfUpgrade;
}

int CompareVersions(std::string_view a, std::string_view b) {
  auto parts = [](std::string_view text) {
    std::string s = std::string(text) + ".";
    std::vector<std::string> out;
    size_t from = 0;
    for (int i = 0; i < 4; ++i) {
      const auto dot = s.find('.', from);
      if (dot == std::string::npos) {
        out.push_back("0");
      } else {
        out.push_back(s.substr(from, dot - from));
        from = dot + 1;
      }
    }
    return out;
  };
  const auto pa = parts(a), pb = parts(b);
  for (int i = 0; i < 4; ++i) {
    const long long x = ReadDecimal(pa[i]).value_or(-1);
    const long long y = ReadDecimal(pb[i]).value_or(-1);
    if (x == -1 || y == -1) {
      const int c = a.compare(b);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

TDateTime ParseVersionDate(std::string_view text) {
  const auto first = text.find('/');
  const auto second =
      first == std::string_view::npos ? std::string_view::npos : text.find('/', first + 1);
  if (second == std::string_view::npos) return Today();
  const auto month = ReadDecimal(text.substr(0, first));
  const auto day = ReadDecimal(text.substr(first + 1, second - first - 1));
  const auto year = ReadDecimal(text.substr(second + 1));
  if (!month || !day || !year || *year > 9999 || *month > 12 || *day > 31) return Today();
  const auto date =
      EncodeDateTime(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day));
  return date ? *date : Today();
}

AnsiString FormatVersionDate(TDateTime date) {
  const long days = static_cast<long>(std::floor(date)) - 25569;  // days since 1970-01-01
  const std::time_t t = static_cast<std::time_t>(days) * 86400;
  std::tm utc{};
  ::gmtime_r(&t, &utc);
  char text[48];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", utc.tm_mon + 1, utc.tm_mday,
                utc.tm_year + 1900);
  return text;
}

namespace {
std::vector<std::string> SplitUrlItems(std::string_view url) {
  std::vector<std::string> items;
  size_t from = 0;
  for (;;) {
    const auto slash = url.find('/', from);
    items.emplace_back(url.substr(from, slash - from));
    if (slash == std::string_view::npos) break;
    from = slash + 1;
  }
  return items;
}
}  // namespace

AnsiString UrlToRelativePath(std::string_view url) {
  const auto items = SplitUrlItems(url);
  AnsiString path;
  for (size_t i = 4; i < items.size(); ++i) path += (i > 4 ? "\\" : "") + items[i];
  return path;
}

std::optional<std::string> StagingRelativePath(std::string_view url) {
  const auto items = SplitUrlItems(url);
  const size_t first = url.find("://") == std::string_view::npos ? 1 : 4;
  if (items.size() <= first) return std::nullopt;
  if (first == 1 && (items[0].empty() || items[0] == "." || items[0] == ".." ||
                     items[0].find('\\') != std::string::npos)) {
    return std::nullopt;
  }
  std::string path;
  for (size_t i = first; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (item.empty() || item == "." || item == ".." || item.find('\\') != std::string::npos ||
        item.find('\0') != std::string::npos) {
      return std::nullopt;
    }
    path += (i > first ? "/" : "") + item;
  }
  return path;
}

AnsiString ReleaseFileAddress(std::string_view url, std::string_view infoFileUrl,
                              std::string_view mirrorBase) {
  const bool absolute = url.find("://") != std::string_view::npos;
  // root/path: below the server of an absolute URL, or the relative location itself.
  std::string below(url);
  if (absolute) {
    const auto items = SplitUrlItems(url);
    below.clear();
    for (size_t i = 3; i < items.size(); ++i) below += (i > 3 ? "/" : "") + items[i];
  }
  if (!mirrorBase.empty()) {
    std::string base(mirrorBase);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/" + below;
  }
  if (absolute) return std::string(url);
  // The folder of the info file: its address up to the last "/" of its path.
  std::string info(infoFileUrl.substr(0, infoFileUrl.find_first_of("?#")));
  if (info.find("://") == std::string::npos) info = "http://" + info;
  const auto pathAt = info.find('/', info.find("://") + 3);
  if (pathAt == std::string::npos) return info + "/" + below;
  return info.substr(0, info.rfind('/') + 1) + below;
}

std::string PartialFileOf(const std::string& stagedFile) { return stagedFile + ".part"; }

AnsiString UrlFileName(std::string_view url) {
  const auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

// ---------------------------------------------------------------------------------------------
// The engine
// ---------------------------------------------------------------------------------------------

TupUpgrader::TupUpgrader()
    : ProgramFolder(shell::ProgramFolder()), missingUi_(CreateMissingUpgradeUi()) {
  OnHeaders = [this](const TupHeaders& h, bool& cont) { HandleFileStart(h, cont); };
  OnTransferProgress = [this](const AnsiString&, uint32_t length, uint32_t bytes,
                              const TupProgress& p,
                              const std::string*) { HandleProgress(length, bytes, p); };
  OnTransferDone = [this](const AnsiString&, uint32_t, const std::string* s) { HandleFileDone(s); };
  OnTransferCancelled = [this] { HandleFileSkipped(); };
  OnTransferIncomplete = [this](const AnsiString&, uint32_t, uint32_t, const std::string*) {
    HandleIncomplete();
  };
  OnServerUnreachable = [this] { HandleHostUnreachable(); };
  OnOutputFailed = [this](const AnsiString& file, int error) {
    CannotWrite(fs::path(file).parent_path().string() + "/", error);
  };
  OnHttpStatusError = [this](int status, const std::string*) { HandleHttpError(status); };
  OnAuthRequest = [this](const AnsiString& realm, bool& tryAgain) {
    HandlePasswordRequest(realm, tryAgain);
  };
  OnProxyAuthenticationRequest = [this](AnsiString&, AnsiString&, bool& tryAgain) {
    HandleProxyPasswordRequest(tryAgain);
  };

  std::string temp = shell::TempFolder();
  if (temp.empty()) temp = ProgramFolder;
  std::error_code ec;
  fs::remove(temp + "UpgradeHelper.exe", ec);

  VersionDate = FormatVersionDate(Today());
  ShellOpen = [](const std::string& target) { return shell::ShellOpen(target, "open"); };
  timer_ = std::make_unique<QTimer>();
  timer_->setSingleShot(false);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { OnTimerTick(); });
}

TupUpgrader::~TupUpgrader() { StopWithoutEvents(); }

void TupUpgrader::SetUi(IUpgradeUi* ui) {
  ui_ = ui;
  Dialogs().SetLanguage(Wizard.Language);
}

IUpgradeUi& TupUpgrader::Dialogs() { return ui_ ? *ui_ : *missingUi_; }

void TupUpgrader::SetWizardLanguage(TupUpgraderLanguage language) {
  Wizard.Language = language;
  Dialogs().SetLanguage(language);
}

void TupUpgrader::SetRestartParams(const AnsiString& params) {
  restartParams_ = params.empty() ? " " : params;
}

void TupUpgrader::SetAutoCheck(bool on) {
  autoCheck_ = on;
  Rearm();
}

void TupUpgrader::Rearm() {
  timer_->stop();
  if (autoCheck_ && !timerCheckRunning_) timer_->start(10000);
}

void TupUpgrader::OnTimerTick() {
  const auto remote = shell::RegistryReadDword("HKEY_LOCAL_MACHINE",
                                               "System\\CurrentControlSet\\Services\\RemoteAccess",
                                               "Remote Connection");
  bool online = false;
  if (remote) {
    online = *remote == 1;
  } else {
    const std::string address = shell::LastAddressOfLocalHost();
    online = !address.empty() && address != "127.0.0.1";
  }
  if (online && autoCheck_) {
    timerCheckRunning_ = true;
    Rearm();
    CheckForUpdate();
    silentCheck_ = true;
  }
}

void TupUpgrader::Loaded(const AnsiString& firstArgument) {
  if (OnAfterRestart && firstArgument == restartParams_) OnAfterRestart();
}

AnsiString InstalledVersion(const std::string& programFolder) {
  const auto q =
      shell::QueryPeFileVersionString(programFolder + kBillApplication, "080403A8", "FileVersion");
  if (!q.hasResource) return "0.0.0.0";
  return q.value.value_or("");
}

AnsiString TupUpgrader::GetInstalledVersion() const { return InstalledVersion(ProgramFolder); }

bool TupUpgrader::HasTrustedKey() const {
  if (PublicKeyFingerprint(ReleasePublicKey)) return true;
  return std::any_of(MoreReleaseKeys.begin(), MoreReleaseKeys.end(),
                     [](const std::string& key) { return PublicKeyFingerprint(key).has_value(); });
}

bool TupUpgrader::SignatureVerifies(const std::string& signature) const {
  if (VerifySignature(infoText_, signature, ReleasePublicKey)) return true;
  return std::any_of(MoreReleaseKeys.begin(), MoreReleaseKeys.end(), [&](const std::string& key) {
    return VerifySignature(infoText_, signature, key);
  });
}

std::optional<std::pair<std::string, int>> TupUpgrader::FindUnwritableFolder() const {
  // A file is really made and removed in each folder: permissions, read-only mounts, access
  // control lists and full disks all show. The staging folder is made now (the download needs
  // it); the backup folder is checked when it exists (else the installation folder's check
  // stands for it), so that an upgrade that ends before the backup leaves none behind.
  for (const std::string& folder :
       {ProgramFolder, ProgramFolder + kStagingFolder, ProgramFolder + kBackupFolder}) {
    if (folder == ProgramFolder + kBackupFolder) {
      struct stat st {};
      if (::stat(folder.c_str(), &st) != 0) continue;
    } else if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
      return std::make_pair(folder, errno);
    }
    const std::string probe = folder + ".updater-write-test-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::make_pair(folder, errno);
    const bool written = ::write(fd, "x", 1) == 1;
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written) return std::make_pair(folder, writeError);
  }
  return std::nullopt;
}

void TupUpgrader::Log(const std::string& line) const {
  if (OnLog) OnLog(line);
}

void TupUpgrader::CannotWrite(const std::string& folder, int error) {
  reading_ = Reading::None;
  readingInfo_ = false;
  std::fprintf(stderr, "updater: cannot write to %s: %s\n", folder.c_str(), std::strerror(error));
  Log("cannot write to " + folder + ": " + std::strerror(error) + "; nothing was upgraded");
  CloseUpgradeWindows();
  if (OnCannotWrite) OnCannotWrite(folder, error);
  Dialogs().ShowCannotWrite(folder, error);
}

void TupUpgrader::CheckForUpdate() {
  aborted_ = false;
  silentCheck_ = false;
  VersionNumber = GetInstalledVersion();
  if (Busy()) return;
  Agent = "TessaroUpdater/" + (UpdaterVersion.empty() ? std::string("0") : UpdaterVersion) +
          " (TessaroProj " + VersionNumber + ")";
  if (!HasTrustedKey()) {
    // Nothing could be trusted: the server is not asked, and the user hears the real reason,
    // once the message loop runs (as every other outcome arrives).
    QTimer::singleShot(0, timer_.get(), [this] {
      Log("no usable release key is configured; the server was not asked");
      if (OnNoTrustedKey) OnNoTrustedKey();
      Dialogs().ShowNoTrustedKey();
    });
    return;
  }
  proxyDeclined_ = false;
  reading_ = Reading::Info;
  readingInfo_ = true;
  UseCache = false;
  Resume = {};
  URL = InfoFileURL;
  OutputFileName.clear();
  ResumePartialFile = false;
  MaxMemoryBody = kMaxInfoFileSize;
  Start();
}

void TupUpgrader::FetchSignature() {
  reading_ = Reading::Signature;
  URL = InfoFileURL + kSignatureSuffix;
  OutputFileName.clear();
  MaxMemoryBody = kMaxInfoFileSize;
  Start();
}

bool TupUpgrader::IsNewerRelease() const {
  if (VersionControl == TupUpgraderVersionControl::byNumber) {
    return CompareVersions(ReadInfoValue(infoText_, info_key::kVersion, false), VersionNumber) > 0;
  }
  return ParseVersionDate(VersionDate) <
         ParseVersionDate(ReadInfoValue(infoText_, info_key::kDate, false));
}

void TupUpgrader::ShowError(int index) { Dialogs().ShowError(Dialogs().LoadMessage(index)); }

void TupUpgrader::ParseInfoFile() {
  files_.clear();
  digests_.clear();
  staging_.clear();
  sizes_.clear();
  for (auto& f : CollectReleaseFiles(infoText_)) {
    staging_.push_back(StagingRelativePath(f.url));
    files_.push_back(ReleaseFileAddress(f.url, InfoFileURL, MirrorBase));
    digests_.push_back(std::move(f.sha256));
    sizes_.push_back(f.size);
  }
  if (!IsNewerRelease() || files_.empty()) {
    if (OnNoUpdateAvailable) OnNoUpdateAvailable();
    if (!silentCheck_ && (ShowMessages & mNoUpdateAvailable)) ShowError(kMsgNoNewerVersion);
    return;
  }
  bool canUpgrade = true;
  const AnsiString message = ReadInfoValue(infoText_, info_key::kMessage, true);
  upgradeMethod_ = ReadUpgradeMethod(infoText_);
  Log("release " + AnsiToUtf8(ReadInfoValue(infoText_, info_key::kVersion, false)) + " with " +
      std::to_string(files_.size()) + " files is newer than the installed " +
      AnsiToUtf8(VersionNumber));
  if (OnBeginUpgrade) OnBeginUpgrade(message, upgradeMethod_, files_, canUpgrade);
  Dialogs().SetDeclineAllowed(MayDecline);
  if (!canUpgrade || ((ShowMessages & mAskUpgrade) && !Dialogs().AskUpgrade(message))) {
    Log("the upgrade was declined");
    if (OnLaterUpgrade) OnLaterUpgrade();
    return;
  }
  Log("the upgrade was accepted");
  if (upgradeMethod_ == TupUpgradeMethod::umRedirectToURL) {
    OpenUrl(files_.front());
    return;
  }
  DownloadNextFile(true);
}

IUpgradeWizard* TupUpgrader::OpenWizard() { return Dialogs().Wizard(); }

bool TupUpgrader::AskLostFile(int status) {
  bool cont = false;
  if (OnLostFile) OnLostFile(URL, status, cont);
  if (ShowMessages & mLostFile) {
    const MessageArg name[] = {UrlFileName(URL)};
    cont =
        Dialogs().AskWarningYesNo(Dialogs().FormatMessage(kMsgLostFileQuestion, name),
                                  Dialogs().LoadMessage(kMsgError) + " #" + std::to_string(status));
  }
  return cont;
}

void TupUpgrader::DownloadNextFile(bool first) {
  if (first) {
    reading_ = Reading::None;
    readingInfo_ = false;
    // Everything the upgrade writes is checked before anything is fetched or changed.
    if (const auto unwritable = FindUnwritableFolder()) {
      CannotWrite(unwritable->first, unwritable->second);
      return;
    }
    UseCache = true;
    Resume = ReleaseResume;
    fileIndex_ = 0;
    verified_.clear();
    // Only the files of this release stay staged (with the partial downloads an earlier run
    // left, which a transfer resumes); the rest was left by an earlier run.
    std::set<std::string> keep;
    for (const auto& relative : staging_) {
      if (relative) {
        keep.insert(*relative);
        keep.insert(PartialFileOf(*relative));
        keep.insert(PartialNoteFile(PartialFileOf(*relative)));
      }
    }
    PruneStaging(ProgramFolder + kStagingFolder, keep);
    if (!EnoughRoomForRelease()) return;
    if (Wizard.Enabled) Dialogs().ShowWizard(*this);
  } else {
    ++fileIndex_;
  }
  // A file refused here is handled as a lost file; going on moves to the next one.
  for (; fileIndex_ < static_cast<int>(files_.size()); ++fileIndex_) {
    currentFile_ = files_[static_cast<size_t>(fileIndex_)];
    if (auto* wizard = OpenWizard()) {
      wizard->SetFileUrl(currentFile_);
      const MessageArg args[] = {fileIndex_ + 1, static_cast<int32_t>(files_.size())};
      wizard->SetAllFilesText(Dialogs().FormatMessage(kMsgFileOfFiles, args));
    }
    URL = currentFile_;
    const std::string staging = ProgramFolder + kStagingFolder;
    std::error_code ec;
    fs::create_directories(staging, ec);
    const auto& relative = staging_[static_cast<size_t>(fileIndex_)];
    if (!relative) {
      if (AskLostFile(kRefusedFileStatus)) continue;
      AbortUpgrade();
      return;
    }
    currentFile_ = staging + *relative;
    fs::create_directories(fs::path(currentFile_).parent_path(), ec);
    // A copy an earlier run staged and verified is not fetched again while its digest holds.
    if (MiscFilesUpgrade == TupMiscFilesUpgradeBehavior::mfuAlwaysDownload &&
        fs::is_regular_file(fs::symlink_status(currentFile_, ec)) &&
        StagedCopyIsTrusted(currentFile_)) {
      Log("already staged and verified: " + AnsiToUtf8(currentFile_));
      verified_.insert(currentFile_);
      if (OnFileDone) OnFileDone(currentFile_);
      continue;
    }
    if (!ReleaseFileBase.empty()) {
      URL = ReleaseFileBase + (ReleaseFileBase.ends_with("/") ? "" : "/") + *relative;
    }
    // The body goes to "<file>.part", which a later run resumes when this one is cut short,
    // and becomes the staged file once its digest holds.
    OutputFileName = PartialFileOf(currentFile_);
    ResumePartialFile = true;
    wholeAgain_ = false;
    // Never more than the signed size; without one, never more than the free room.
    const auto& size = sizes_[static_cast<size_t>(fileIndex_)];
    MaxFileBody = size ? *size : 0;
    if (const auto room = FreeBytes(staging); !size && room) {
      MaxFileBody = std::max<uint64_t>(*room > FreeSpaceReserve ? *room - FreeSpaceReserve : 0, 1);
    }
    refusedForLength_ = false;
    Start();
    return;
  }
  Finishing();
}

void TupUpgrader::Finishing() {
  // The finishing step installs whatever is staged: only the files whose digest this run
  // checked against the verified info file stay.
  const std::string staging = ProgramFolder + kStagingFolder;
  std::set<std::string> keep;
  for (const auto& path : verified_) {
    if (path.starts_with(staging)) keep.insert(path.substr(staging.size()));
  }
  PruneStaging(staging, keep);
  for (const auto& path : verified_) Log("staged and verified: " + AnsiToUtf8(path));
  if (OpenWizard()) {
    if (!OpenWizard()->BackupAndInstall()) {
      Log("the backup or the installation failed; the installed program starts as it was");
      Dialogs().ShowNote(Utf8ToAnsi(kBackupFailedText), Utf8ToAnsi(kBackupFailedCaption));
      StartMainApplication();
      return;
    }
    Log("the release " + AnsiToUtf8(ReadInfoValue(infoText_, info_key::kVersion, false)) +
        " is installed (" + std::to_string(verified_.size()) + " files)");
    if (auto* wizard = OpenWizard()) wizard->ShowCompletion();
    while (auto* wizard = OpenWizard()) {
      wizard->Focus();
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (aborted_) {
      StartMainApplication();
      return;
    }
  }
  if (OnEndUpgrade) OnEndUpgrade();
}

void TupUpgrader::StartMainApplication() {
  if (ShellOpen) ShellOpen(ProgramFolder + kBillApplication);
}

void TupUpgrader::HandleFileStart(const TupHeaders& headers, bool& cont) {
  if (reading_ != Reading::None &&
      static_cast<uint64_t>(headers.ContentLength) > kMaxInfoFileSize) {
    cont = false;  // refused unread; HandleFileSkipped reports it
    return;
  }
  if (readingInfo_) return;
  remoteFileTime_ = headers.LastModified;
  const int64_t size = headers.ContentLength;
  // A whole file whose announced length is not the signed one is not this release's file.
  const auto& declared = sizes_[static_cast<size_t>(fileIndex_)];
  if (StatusCode == 200 && declared && size != 0 && static_cast<uint64_t>(size) != *declared) {
    std::fprintf(stderr, "updater: %s announces %lld bytes, the signed info file %llu; refused\n",
                 URL.c_str(), static_cast<long long>(size),
                 static_cast<unsigned long long>(*declared));
    refusedForLength_ = true;
    cont = false;
    return;
  }
  if (auto* wizard = OpenWizard()) {
    const MessageArg args[] = {static_cast<double>(size) / 1024.0};
    wizard->SetFileSizeText(Dialogs().FormatMessage(kMsgFileSize, args));
  }
  if (MiscFilesUpgrade == TupMiscFilesUpgradeBehavior::mfuOnlyIfSizeDifferent && size != 0 &&
      files_.size() > 1 &&
      AsciiUpper(FileNameOf(currentFile_)) != AsciiUpper(OwnExecutableName()) &&
      fs::exists(currentFile_)) {
    std::error_code ec;
    const auto local = fs::file_size(currentFile_, ec);
    cont = (ec ? -1 : static_cast<int64_t>(local)) != size;
  }
  if (OnFileStart) OnFileStart(URL, size, remoteFileTime_, cont);
}

void TupUpgrader::HandleProgress(uint32_t contentLength, uint32_t bytesRead, const TupProgress& p) {
  if (readingInfo_) return;
  const int count = static_cast<int>(files_.size());
  const int total =
      Round(static_cast<long double>(fileIndex_) * 100 / count) + p.percentsDone / count;
  if (OnProgress) {
    OnProgress(URL, contentLength, bytesRead, p.elapsedTime, p.estimatedTimeLeft, p.percentsDone,
               static_cast<uint8_t>(total), p.transferRate);
  }
  if (auto* wizard = OpenWizard()) {
    wizard->SetCurrentFileProgress(p.percentsDone);
    wizard->SetAllFilesProgress(total);
    const MessageArg rate[] = {static_cast<double>(p.transferRate)};
    wizard->SetTransferRateText(Dialogs().FormatMessage(kMsgTransferRate, rate));
    const int32_t s = p.estimatedTimeLeft;
    const MessageArg time[] = {s / 3600, (s / 60) % 60, s % 60};
    wizard->SetTimeLeftText(Dialogs().FormatMessage(kMsgTimeLeft, time));
  }
}

bool TupUpgrader::StagedCopyIsTrusted(const std::string& path) const {
  const size_t index = static_cast<size_t>(fileIndex_);
  if (index >= digests_.size()) return false;
  const auto digest = Sha256FileHex(path);
  return digest && SameDigest(*digest, digests_[index]);
}

void TupUpgrader::HandleFileDone(const std::string* stream) {
  if (reading_ == Reading::Info) {
    infoText_ = stream ? *stream : std::string();
    FetchSignature();
    return;
  }
  if (reading_ == Reading::Signature) {
    reading_ = Reading::None;
    if (!SignatureVerifies(stream ? *stream : std::string())) {
      RefuseInfoFile("the info file's signature does not verify");
      return;
    }
    ParseInfoFile();
    return;
  }
  const std::string part = PartialFileOf(currentFile_);
  if (!StagedCopyIsTrusted(part)) {
    if (ResumedFrom > 0 && !wholeAgain_) {
      // What an earlier run left is not this file's start after all: fetched whole once more.
      std::fprintf(stderr,
                   "updater: %s resumed from byte %llu does not match its digest; "
                   "fetched whole again\n",
                   URL.c_str(), static_cast<unsigned long long>(ResumedFrom));
      Log(AnsiToUtf8(URL) +
          " resumed from a partial file does not match its digest; fetched "
          "whole again");
      std::error_code ec;
      fs::remove(part, ec);
      fs::remove(PartialNoteFile(part), ec);
      wholeAgain_ = true;
      Start();
      return;
    }
    RefuseReleaseFile("");
    return;
  }
  if (::rename(part.c_str(), currentFile_.c_str()) != 0) {
    CannotWrite(fs::path(currentFile_).parent_path().string() + "/", errno);
    return;
  }
  if (ResumedFrom > 0) {
    Log(AnsiToUtf8(URL) + " resumed from byte " + std::to_string(ResumedFrom) +
        " of an earlier run");
  }
  verified_.insert(currentFile_);
  if (remoteFileTime_ != 0) SetFileTimeFromLocal(currentFile_, remoteFileTime_);
  if (OnFileDone) OnFileDone(currentFile_);
  DownloadNextFile(false);
}

// The info file or its signature refused for its size: there is no usable info file.
void TupUpgrader::RefuseInfoFile(const char* why) {
  std::fprintf(stderr, "updater: %s; it is ignored\n", why);
  Log(std::string(why) + "; it is ignored");
  reading_ = Reading::None;
  infoText_.clear();
  readingInfo_ = false;
  if (OnNoInfoFile) OnNoInfoFile();
  if (ShowMessages & mNoInfoFile) ShowError(kMsgNoInfoFile);
}

void TupUpgrader::HandleFileSkipped() {
  if (reading_ != Reading::None) {
    RefuseInfoFile("the info file or its signature is larger than 1 MiB");
    return;
  }
  if (refusedForLength_) {
    refusedForLength_ = false;
    RefuseReleaseFile("");
    return;
  }
  // A staged copy kept because it has the remote size is installed only when its digest holds.
  if (fs::exists(currentFile_)) {
    if (StagedCopyIsTrusted(currentFile_)) {
      verified_.insert(currentFile_);
    } else {
      std::error_code ec;
      fs::remove(currentFile_, ec);
      if (!AskLostFile(kRefusedFileStatus)) {
        AbortUpgrade();
        return;
      }
    }
  }
  DownloadNextFile(false);
}

void TupUpgrader::HandleIncomplete() {
  if (reading_ == Reading::None && BodyOverLimit) {
    RefuseReleaseFile(URL + " sent more than the " + std::to_string(MaxFileBody) +
                      " bytes it may have");
    return;
  }
  HandleConnLost();
}

void TupUpgrader::RefuseReleaseFile(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "updater: %s; refused\n", why.c_str());
  std::error_code ec;
  fs::remove(currentFile_, ec);
  fs::remove(PartialFileOf(currentFile_), ec);
  fs::remove(PartialNoteFile(PartialFileOf(currentFile_)), ec);
  if (AskLostFile(kRefusedFileStatus)) {
    DownloadNextFile(false);
  } else {
    AbortUpgrade();
  }
}

bool TupUpgrader::EnoughRoomForRelease() {
  const std::string staging = ProgramFolder + kStagingFolder;
  std::error_code ec;
  fs::create_directories(staging, ec);
  uint64_t needed = FreeSpaceReserve;
  for (const auto& size : sizes_) {
    if (size) needed = *size > UINT64_MAX - needed ? UINT64_MAX : needed + *size;
  }
  const auto room = FreeBytes(staging);
  if (!room || *room >= needed) return true;
  const double mib = 1024.0 * 1024.0;
  std::fprintf(stderr,
               "updater: the release needs %.1f MiB in %s, but only %.1f MiB are free; nothing "
               "is downloaded\n",
               static_cast<double>(needed) / mib, staging.c_str(),
               static_cast<double>(*room) / mib);
  Log("the release needs " + std::to_string(needed) + " bytes in " + staging + ", but only " +
      std::to_string(*room) + " are free; nothing was downloaded");
  Dialogs().ShowNoRoom(staging, needed, *room);
  StartMainApplication();
  AbortUpgrade();
  return false;
}

void TupUpgrader::HandleConnLost() {
  reading_ = Reading::None;
  Log("the connection to " + AnsiToUtf8(URL) + " was lost");
  if (OnConnLost) OnConnLost();
  if (ShowMessages & mConnLost) ShowError(kMsgConnectionLost);
  CloseUpgradeWindows();
}

void TupUpgrader::HandleHostUnreachable() {
  reading_ = Reading::None;
  TupUrlParts parts;
  CrackUrl(URL, parts);
  Log("the server of " + AnsiToUtf8(URL) + " cannot be reached");
  if (OnHostUnreachable) OnHostUnreachable(URL, parts.host);
  if (silentCheck_) {
    timerCheckRunning_ = false;
    Rearm();
  } else if (ShowMessages & mHostUnreachable) {
    const MessageArg host[] = {"http://" + parts.host};
    Dialogs().ShowError(Dialogs().FormatMessage(kMsgHostUnreachable, host));
  }
  CloseUpgradeWindows();
}

void TupUpgrader::HandleHttpError(int status) {
  Log("the server answered " + std::to_string(status) + " for " + AnsiToUtf8(URL));
  if (readingInfo_ && status == 407 && proxyDeclined_) {
    // No way past the proxy: as if the server could not be reached.
    std::fprintf(stderr, "updater: the proxy asks for a user name and password; none given\n");
    readingInfo_ = false;
    HandleHostUnreachable();
    return;
  }
  if (readingInfo_) {
    reading_ = Reading::None;
    readingInfo_ = false;
    if (OnNoInfoFile) OnNoInfoFile();
    if (ShowMessages & mNoInfoFile) ShowError(kMsgNoInfoFile);
    return;
  }
  if (AskLostFile(status)) {
    DownloadNextFile(false);
  } else {
    AbortUpgrade();
  }
}

void TupUpgrader::HandlePasswordRequest(const AnsiString& realm, bool& tryAgain) {
  if (OnPasswordRequest) OnPasswordRequest(realm, tryAgain);
  if (!tryAgain && (ShowMessages & mPasswordRequest)) {
    tryAgain = Dialogs().AskPassword(*this);
    if (!tryAgain) AbortUpgrade();
  }
}

// The proxy answered 407: the proxy's user name and password from the dialog (those set
// beforehand were sent with the request already). Cancelled while the info file is fetched,
// the check ends as when the server is unreachable; during the download the upgrade is
// aborted, as for the server's own password.
void TupUpgrader::HandleProxyPasswordRequest(bool& tryAgain) {
  tryAgain = Dialogs().AskProxyPassword(*this);
  if (tryAgain) return;
  if (readingInfo_) {
    proxyDeclined_ = true;
  } else {
    AbortUpgrade();
  }
}

void TupUpgrader::AbortUpgrade() {
  aborted_ = true;
  CloseUpgradeWindows();
  if (OnAborted) OnAborted();
}

void TupUpgrader::CloseUpgradeWindows() {
  Abort();
  Dialogs().CloseWindows();
}

void TupUpgrader::OpenUrl(const AnsiString& url) {
  const AnsiString target = url.find("://") == std::string::npos ? "http://" + url : url;
  // No registry: the ".html" open command cannot be looked up, so the shell opens the address.
  if (ShellOpen) ShellOpen(target);
}

}  // namespace ts::updater
