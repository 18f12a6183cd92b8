// Entry point of the updater program.
#include <QApplication>
#include <QMessageBox>

#include "updater/AutoUpdateForm.h"

int main(int argc, char** argv) {
  using namespace ts::updater;
  QApplication app(argc, argv);
  const auto settings = UpdaterSettings::FromEnvironment(TS_UPDATE_INFO_URL, TS_UPDATE_PUBLIC_KEY);
#ifdef TS_UPDATER_HAS_FINISH
  const UiFactory makeUi = [](TupUpgrader& engine) { return CreateUpgradeUi(engine); };
#else
  const UiFactory makeUi = [](TupUpgrader&) { return CreateMissingUpgradeUi(); };
#endif
  const MessageBoxFn box = [](const std::string& text, const std::string& caption) {
    QMessageBox message(QMessageBox::NoIcon, QString::fromUtf8(caption), QString::fromUtf8(text),
                        QMessageBox::Ok);
    message.exec();
  };
  return RunUpdater(settings, makeUi, box);
}
