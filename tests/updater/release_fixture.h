// Test helpers for the upgrade engine and the program: an installation folder with a real PE
// "TessaroProj.exe", a release published on a private nginx (signed info file, digests), and a
// scripted stand-in for the user at the engine's windows. Header-only.
#pragma once

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/shell/pe_test_writer.h"
#include "tests/updater/servers.h"
#include "updater/release_integrity.h"
#include "updater/upUpgrader.h"

namespace ts::updater::testing {

// An installation folder whose "TessaroProj.exe" carries the given FileVersion.
class Installation {
 public:
  explicit Installation(const std::u16string& version = u"1.0.0.0") {
    const auto pe = shell::testing::MinimalPe({.fileVersion = version});
    WriteFile(folder() + "TessaroProj.exe", std::string(pe.begin(), pe.end()));
  }
  std::string folder() const { return dir_.path(); }
  std::string Staged(const std::string& relative) const {
    return folder() + "UpdateTempFile/" + relative;
  }

 private:
  TempFolder dir_;
};

// A release on the server: files under /release/, an info file at /TessaroUpgrade.inf with
// its signature beside it.
struct Release {
  std::string version = "2.0.0.0";
  std::string message = "new bills";
  std::string method;                                      // "" self upgrade
  std::vector<std::pair<std::string, std::string>> files;  // relative path, content
  std::map<size_t, std::string> wrongDigests;              // file index -> digest to publish
  std::vector<std::string> extraUrls;                      // listed without a digest
  bool sign = true;
  bool sizes = true;  // with each file's size, as upgrade-publish writes it
  // Where the files are listed: "" the server's /release; a URL; or a folder name alone
  // (locations relative to the info file).
  std::string base;

  std::string Info(const Nginx& server) const {
    std::string info = "#version=" + version + "\r\n#message={" + message + "}\r\n";
    if (!method.empty()) info += "#method=" + method + "\r\n";
    const std::string root = base.empty() ? server.Url("/release") : base;
    size_t n = 1;
    for (size_t i = 0; i < files.size(); ++i, ++n) {
      const auto wrong = wrongDigests.find(i);
      info += "#url" + std::to_string(n) + "=" + root + "/" + files[i].first + "\r\n";
      info += "#hash" + std::to_string(n) + "=" +
              (wrong != wrongDigests.end() ? wrong->second : Sha256Hex(files[i].second)) + "\r\n";
      if (sizes)
        info += "#size" + std::to_string(n) + "=" + std::to_string(files[i].second.size()) + "\r\n";
    }
    for (const auto& url : extraUrls) info += "#url" + std::to_string(n++) + "=" + url + "\r\n";
    return info;
  }
  void Publish(const Nginx& server, const std::string& privateKey) const {
    const bool relative = !base.empty() && base.find("://") == std::string::npos;
    for (const auto& [path, content] : files)
      server.Put("/" + (relative ? base : std::string("release")) + "/" + path, content);
    const std::string info = Info(server);
    server.Put("/TessaroUpgrade.inf", info);
    if (sign) server.Put("/TessaroUpgrade.inf.sig", *SignMessage(info, privateKey) + "\n");
  }
};

class ScriptedUi;

// The wizard as the scripted user sees it: it records what the engine shows and, on the
// completion page, presses the finish button (which aborts the engine's upgrade).
class ScriptedWizard : public IUpgradeWizard {
 public:
  ScriptedWizard(ScriptedUi& ui, TupUpgrader& engine) : ui_(ui), engine_(engine) {}
  void SetFileUrl(const AnsiString& url) override;
  void SetAllFilesText(const AnsiString& text) override { allFiles.push_back(text); }
  void SetFileSizeText(const AnsiString&) override {}
  void SetTransferRateText(const AnsiString&) override {}
  void SetTimeLeftText(const AnsiString&) override {}
  void SetCurrentFileProgress(int) override {}
  void SetAllFilesProgress(int percent) override { lastTotal = percent; }
  void Focus() override;
  bool BackupAndInstall() override;
  void ShowCompletion() override { completion = true; }

  std::vector<std::string> urls, allFiles;
  int lastTotal = -1;
  bool completion = false;

 private:
  ScriptedUi& ui_;
  TupUpgrader& engine_;
};

// Answers the engine's questions as scripted and records every window and box it shows.
class ScriptedUi : public IUpgradeUi {
 public:
  bool acceptUpgrade = true;
  bool skipLostFiles = false;
  bool backupSucceeds = true;
  std::string password;           // AskPassword answers with user "tessaro" and this; empty: cancel
  std::string unfinishedRestore;  // what UnfinishedRestore() reports
  bool cancelDownload = false;    // the user cancels the wizard when the first file starts

  std::vector<std::string> calls;  // "AskUpgrade:<msg>", "Error:<text>", "Lost:<caption>", ...
  std::map<std::string, int> installedFiles;
  // What the finishing step found staged: paths relative to the staging folder, sorted.
  std::vector<std::string> stagedAtInstall;
  std::unique_ptr<ScriptedWizard> wizard;
  TupUpgrader* engine = nullptr;

  void SetLanguage(TupUpgraderLanguage) override {}
  AnsiString LoadMessage(int index) override { return "msg" + std::to_string(index); }
  AnsiString FormatMessage(int index, std::span<const MessageArg> args) override {
    std::string text = LoadMessage(index);
    for (const auto& a : args) {
      text += "|";
      if (auto* s = std::get_if<AnsiString>(&a)) text += *s;
      if (auto* i = std::get_if<int32_t>(&a)) text += std::to_string(*i);
      if (auto* d = std::get_if<double>(&a)) text += std::to_string(*d);
    }
    return text;
  }
  void ShowError(const AnsiString& text) override { calls.push_back("Error:" + text); }
  bool AskWarningYesNo(const AnsiString& text, const AnsiString& caption) override {
    calls.push_back("Lost:" + text + ":" + caption);
    return skipLostFiles;
  }
  void ShowNote(const AnsiString& text, const AnsiString& caption) override {
    calls.push_back("Note:" + AnsiToUtf8(text) + ":" + AnsiToUtf8(caption));
  }
  bool AskUpgrade(const AnsiString& message) override {
    calls.push_back("AskUpgrade:" + message);
    return acceptUpgrade;
  }
  bool AskPassword(TupUpgrader& e) override {
    calls.push_back("AskPassword");
    if (password.empty()) return false;
    e.HTTPUsername = "tessaro";
    e.HTTPPassword = password;
    return true;
  }
  std::vector<std::pair<std::string, std::string>> proxyAnswers;  // user, password; then cancel
  bool AskProxyPassword(TupUpgrader& e) override {
    calls.push_back("AskProxyPassword");
    if (proxyAnswers.empty()) return false;
    std::tie(e.ProxyUsername, e.ProxyPassword) = proxyAnswers.front();
    proxyAnswers.erase(proxyAnswers.begin());
    return true;
  }
  IUpgradeWizard* ShowWizard(TupUpgrader& e) override {
    calls.push_back("ShowWizard");
    if (!wizard) wizard = std::make_unique<ScriptedWizard>(*this, e);
    return wizard.get();
  }
  IUpgradeWizard* Wizard() override { return wizard.get(); }
  void CloseWindows() override {
    if (wizard) closedWizard = std::move(wizard);  // kept for inspection, no longer open
  }
  std::unique_ptr<ScriptedWizard> closedWizard;
  std::string UnfinishedRestore() const override { return unfinishedRestore; }
};

inline void ScriptedWizard::Focus() {
  // The user presses the finish button on the completion page.
  if (completion)
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&e = engine_] { e.AbortUpgrade(); }, Qt::QueuedConnection);
}

inline void ScriptedWizard::SetFileUrl(const AnsiString& url) {
  urls.push_back(url);
  // The wizard's close confirmed with Yes aborts the upgrade.
  if (ui_.cancelDownload) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&e = engine_] { e.AbortUpgrade(); }, Qt::QueuedConnection);
  }
}

inline bool ScriptedWizard::BackupAndInstall() {
  ui_.calls.push_back("BackupAndInstall");
  const std::filesystem::path staging = engine_.ProgramFolder + "UpdateTempFile";
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(staging, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_directory()) {
      ui_.stagedAtInstall.push_back(it->path().lexically_relative(staging).generic_string());
    }
  }
  std::sort(ui_.stagedAtInstall.begin(), ui_.stagedAtInstall.end());
  return ui_.backupSucceeds;
}

}  // namespace ts::updater::testing
