// The application title and the stand-in for a program built without its dialogs.
#include "updater/upSeams.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/shell/shell.h"

namespace ts::updater {
namespace {

// A function-local static, made on first use; ApplicationTitle and SetApplicationTitle share it.
AnsiString& Title() {
  static AnsiString title;
  return title;
}

// Reports every use on stderr; shows nothing and answers no question with "yes".
class MissingUpgradeUi final : public IUpgradeUi {
 public:
  void SetLanguage(TupUpgraderLanguage) override {}
  // A placeholder that carries only the index, so stderr still shows which message was wanted.
  AnsiString LoadMessage(int index) override { return "[message " + std::to_string(index) + "]"; }
  AnsiString FormatMessage(int index, std::span<const MessageArg>) override {
    return LoadMessage(index);
  }
  void ShowError(const AnsiString& text) override { Report("error box", text); }
  // Every question is answered false, so callers take their "no" path.
  bool AskWarningYesNo(const AnsiString& text, const AnsiString&) override {
    Report("question", text);
    return false;
  }
  void ShowNote(const AnsiString& text, const AnsiString&) override { Report("note", text); }
  bool AskUpgrade(const AnsiString& message) override {
    Report("upgrade question", message);
    return false;
  }
  bool AskPassword(TupUpgrader&) override {
    Report("password dialog", "");
    return false;
  }
  // No wizard exists, so callers must handle a null result here and from Wizard().
  IUpgradeWizard* ShowWizard(TupUpgrader&) override {
    Report("download wizard", "");
    return nullptr;
  }
  IUpgradeWizard* Wizard() override { return nullptr; }
  void CloseWindows() override {}

 private:
  // An empty text omits the ": " separator. Text is converted to UTF-8 for stderr.
  static void Report(const char* what, const AnsiString& text) {
    std::fprintf(stderr, "updater: this build has no upgrade dialogs; the %s cannot be shown%s%s\n",
                 what, text.empty() ? "" : ": ", AnsiToUtf8(text).c_str());
  }
};

// The fragments of one language's notes, each joined in a fixed order by the functions below; '\r'
// breaks their lines.
struct AdminTexts {
  const char* caption;
  const char* cannotWrite;  // followed by the folder
  const char* rightOpen;    // before the missing right
  const char* noPermission;
  const char* readOnly;
  const char* diskFull;
  const char* user;  // before the user's name
  const char* rightClose;
  const char* cannotWriteAdvice;
  const char* noTrustedKey;
  const char* noRoom;           // the folder, the mebibytes needed, those free
  const char* notInstallation;  // followed by the folder
  const char* notInstallationAdvice;
  const char* updatesOffBundle;
  const char* unusableBundle;  // followed by the bundle
  const char* unusableBundleAdvice;
  const char* noBundles;
};

// One row per language, the first in English, which is also the fallback. Each noRoom text keeps
// the conversions %.1f, %s and %.1f in the order the snprintf calls pass them.
const AdminTexts kAdminTexts[3] = {
    {"Notice", "The upgrade program cannot write to the folder:\r", "\r(", "no permission to write",
     "the file system is read-only", "the disk is full", "; user: ", ")",
     "\r\rNothing has been upgraded; the installed program starts as it is. Ask an "
     "administrator to upgrade it, or to give this user the right to write to the folder.",
     "This upgrade program trusts no release key, so it cannot check for upgrades.\r\rThe "
     "installed program starts as it is. An administrator sets the release key in "
     "/etc/tessaro/updater.conf (release-key = ...).",
     "There is not enough disk space: the new release needs %.1f MB in\r%s\rbut only %.1f MB "
     "are free.\r\rNothing has been downloaded; the installed program starts as it is.",
     "This folder is not an installation of the bill software (it holds no TessaroProj.exe):\r",
     "\r\rThe upgrade program runs only in the installation folder of the bill software.",
     "An administrator's policy has turned upgrades off for this installation; the upgrade "
     "package was not installed.",
     "The upgrade package cannot be used:\r",
     "\r\rIt is not an upgrade package, or it is damaged. Nothing has been installed.",
     "This version of the upgrade program cannot install upgrade packages."},
    {"提示", "升级程序无法写入文件夹：\r", "\r（", "没有写入权限", "文件系统为只读", "磁盘空间不足",
     "；当前用户：", "）",
     "\r\r未进行升级，将直接启动原有程序。请由管理员升级，或请管理员给予该用户此文件夹的写入"
     "权限。",
     "此升级程序没有可信的发布密钥，无法检查升级。\r\r将直接启动原有程序。请由管理员在 "
     "/etc/tessaro/updater.conf 中设置发布密钥（release-key = ...）。",
     "磁盘空间不足：下载新版本需要 %.1f MB，文件夹\r%s\r所在的磁盘只有 %.1f MB 可用。\r\r"
     "未下载任何文件，将直接启动原有程序。",
     "此文件夹不是票据软件的安装文件夹（其中没有 TessaroProj.exe）：\r",
     "\r\r升级程序只能在票据软件的安装文件夹中运行。",
     "管理员的策略关闭了此安装的升级，未安装升级包。", "无法使用升级包：\r",
     "\r\r该文件不是升级包，或已损坏。未安装任何内容。", "此版本的升级程序不能安装升级包。"},
    {"提示", "升級程式無法寫入資料夾：\r", "\r（", "沒有寫入權限", "檔案系統為唯讀", "磁碟空間不足",
     "；目前使用者：", "）",
     "\r\r未進行升級，將直接啟動原有程式。請由管理員升級，或請管理員給予該使用者此資料夾的寫入"
     "權限。",
     "此升級程式沒有可信的發佈金鑰，無法檢查升級。\r\r將直接啟動原有程式。請由管理員在 "
     "/etc/tessaro/updater.conf 中設定發佈金鑰（release-key = ...）。",
     "磁碟空間不足：下載新版本需要 %.1f MB，資料夾\r%s\r所在的磁碟只有 %.1f MB 可用。\r\r"
     "未下載任何檔案，將直接啟動原有程式。",
     "此資料夾不是票據軟體的安裝資料夾（其中沒有 TessaroProj.exe）：\r",
     "\r\r升級程式只能在票據軟體的安裝資料夾中執行。",
     "管理員的原則關閉了此安裝的升級，未安裝升級套件。", "無法使用升級套件：\r",
     "\r\r該檔案不是升級套件，或已損毀。未安裝任何內容。", "此版本的升級程式不能安裝升級套件。"},
};

const AdminTexts& Texts(int language) {
  // An index outside 0 to 2, such as -1 or 7, falls back to the first row.
  return kAdminTexts[language >= 0 && language < 3 ? language : 0];
}

}  // namespace

std::string CurrentUserName() {
  // Uses the effective uid. Without a password entry the name is the number, e.g. "uid 1000".
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  return "uid " + std::to_string(::geteuid());
}

std::string AdminNoteCaptionUtf8(int language) { return Texts(language).caption; }

// EACCES and EPERM read as no permission, and ENOSPC and EDQUOT both as a full disk; any other
// error uses the C library's text. The note is built as cannotWrite, folder, rightOpen, reason,
// user, name, rightClose, then the advice.
std::string CannotWriteNoteUtf8(const std::string& folder, int error, int language) {
  const AdminTexts& t = Texts(language);
  std::string right;
  if (error == EACCES || error == EPERM) {
    right = t.noPermission;
  } else if (error == EROFS) {
    right = t.readOnly;
  } else if (error == ENOSPC || error == EDQUOT) {
    right = t.diskFull;
  } else {
    right = std::strerror(error);
  }
  return std::string(t.cannotWrite) + folder + t.rightOpen + right + t.user + CurrentUserName() +
         t.rightClose + t.cannotWriteAdvice;
}

std::string NoTrustedKeyNoteUtf8(int language) { return Texts(language).noTrustedKey; }

std::string NoRoomNoteUtf8(const std::string& folder, double neededMiB, double freeMiB,
                           int language) {
  // The texts are this file's own: each has %.1f, %s, %.1f in this order.
  const char* format = Texts(language).noRoom;
  // First pass: a null buffer of size zero makes snprintf return the length without writing.
  const int size = std::snprintf(nullptr, 0, format, neededMiB, folder.c_str(), freeMiB);
  // One extra byte for the terminator snprintf writes.
  std::string text(static_cast<size_t>(std::max(size, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, neededMiB, folder.c_str(), freeMiB);
  // Drops the terminator. A negative length from a format error leaves an empty string.
  text.resize(static_cast<size_t>(std::max(size, 0)));
  return text;
}

std::string NotInstallationNoteUtf8(const std::string& folder, int language) {
  // The folder sits between the opening text and the advice.
  return std::string(Texts(language).notInstallation) + folder +
         Texts(language).notInstallationAdvice;
}

std::string UpdatesOffBundleNoteUtf8(int language) { return Texts(language).updatesOffBundle; }

std::string UnusableBundleNoteUtf8(const std::string& bundle, int language) {
  // The bundle's name sits between the opening text and the advice.
  return std::string(Texts(language).unusableBundle) + bundle +
         Texts(language).unusableBundleAdvice;
}

std::string NoBundlesNoteUtf8(int language) { return Texts(language).noBundles; }

int SystemAdminNoteLanguage() {
  const uint16_t id = shell::SystemDefaultLanguageId();
  // Unless the low ten bits equal 0x04 the note is English. The bits above them then choose: for
  // example 0x0804 gives 4 and 2, so simplified, while 0x0404 gives 4 and 1, so traditional.
  if ((id & 0x3FF) != 0x04) return kNoteEnglish;
  return id >> 10 == 2 ? kNoteChineseSimplified : kNoteChineseTraditional;
}

const AnsiString& ApplicationTitle() { return Title(); }
void SetApplicationTitle(const AnsiString& title) { Title() = title; }

// Used when no dialogs are available; it only reports on stderr and declines everything.
std::unique_ptr<IUpgradeUi> CreateMissingUpgradeUi() {
  return std::make_unique<MissingUpgradeUi>();
}

}  // namespace ts::updater
