// The application title and the stand-in for a program built without its dialogs.
#include "updater/upSeams.h"

#include <cstdio>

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

}  // namespace

const AnsiString& ApplicationTitle() { return Title(); }
void SetApplicationTitle(const AnsiString& title) { Title() = title; }

std::unique_ptr<IUpgradeUi> CreateMissingUpgradeUi() {
  return std::make_unique<MissingUpgradeUi>();
}

}  // namespace ts::updater
