// The application title and the stand-in for a program built without its dialogs.
#include "updater/upSeams.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ts::updater {
namespace {

AnsiString& Title() {
  static AnsiString title;
  return title;
}

// Reports every use on stderr; shows nothing and answers no question with "yes".
class MissingUpgradeUi final : public IUpgradeUi {
 public:
  void SetLanguage(TupUpgraderLanguage) override {}
  AnsiString LoadMessage(int index) override { return "[message " + std::to_string(index) + "]"; }
  AnsiString FormatMessage(int index, std::span<const MessageArg>) override {
    return LoadMessage(index);
  }
  void ShowError(const AnsiString& text) override { Report("error box", text); }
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
  IUpgradeWizard* ShowWizard(TupUpgrader&) override {
    Report("download wizard", "");
    return nullptr;
  }
  IUpgradeWizard* Wizard() override { return nullptr; }
  void CloseWindows() override {}

 private:
  static void Report(const char* what, const AnsiString& text) {
    std::fprintf(stderr, "updater: this build has no upgrade dialogs; the %s cannot be shown%s%s\n",
                 what, text.empty() ? "" : ": ", AnsiToUtf8(text).c_str());
  }
};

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
};

const AdminTexts kAdminTexts[3] = {
    {"Notice", "The upgrade program cannot write to the folder:\r", "\r(", "no permission to write",
     "the file system is read-only", "the disk is full", "; user: ", ")",
     "\r\rNothing has been upgraded; the installed program starts as it is. Ask an "
     "administrator to upgrade it, or to give this user the right to write to the folder.",
     "This upgrade program trusts no release key, so it cannot check for upgrades.\r\rThe "
     "installed program starts as it is. An administrator sets the release key in "
     "/etc/tessaro/updater.conf (release-key = ...)."},
    {"提示", "升级程序无法写入文件夹：\r", "\r（", "没有写入权限", "文件系统为只读", "磁盘空间不足",
     "；当前用户：", "）",
     "\r\r未进行升级，将直接启动原有程序。请由管理员升级，或请管理员给予该用户此文件夹的写入"
     "权限。",
     "此升级程序没有可信的发布密钥，无法检查升级。\r\r将直接启动原有程序。请由管理员在 "
     "/etc/tessaro/updater.conf 中设置发布密钥（release-key = ...）。"},
    {"提示", "升級程式無法寫入資料夾：\r", "\r（", "沒有寫入權限", "檔案系統為唯讀", "磁碟空間不足",
     "；目前使用者：", "）",
     "\r\r未進行升級，將直接啟動原有程式。請由管理員升級，或請管理員給予該使用者此資料夾的寫入"
     "權限。",
     "此升級程式沒有可信的發佈金鑰，無法檢查升級。\r\r將直接啟動原有程式。請由管理員在 "
     "/etc/tessaro/updater.conf 中設定發佈金鑰（release-key = ...）。"},
};

const AdminTexts& Texts(int language) {
  return kAdminTexts[language >= 0 && language < 3 ? language : 0];
}

}  // namespace

std::string CurrentUserName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  return "uid " + std::to_string(::geteuid());
}

std::string AdminNoteCaptionUtf8(int language) { return Texts(language).caption; }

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

const AnsiString& ApplicationTitle() { return Title(); }
void SetApplicationTitle(const AnsiString& title) { Title() = title; }

std::unique_ptr<IUpgradeUi> CreateMissingUpgradeUi() {
  return std::make_unique<MissingUpgradeUi>();
}

}  // namespace ts::updater
