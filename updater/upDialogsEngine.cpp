// The engine's dialogs: UpgradeDialogs bound to one TupUpgrader.
#include <QImage>

#include "platform/shell/shell.h"
#include "updater/upDialogs.h"
#include "updater/upUpgrader.h"

namespace ts::updater {

// Builds the dialogs over an EngineLink whose callbacks capture `engine` by reference, so the
// engine must outlive the returned object. Each callback reads or writes the engine's fields when
// it is called, not when the link is built.
std::unique_ptr<IUpgradeUi> CreateUpgradeUi(TupUpgrader& engine) {
  EngineLink link;
  link.AbortUpgrade = [&engine] { engine.AbortUpgrade(); };
  link.Url = [&engine] { return engine.URL; };
  link.HttpUsername = [&engine] { return engine.HTTPUsername; };
  link.SetCredentials = [&engine](const AnsiString& user, const AnsiString& password) {
    engine.HTTPUsername = user;
    engine.HTTPPassword = password;
  };
  link.ProxyUsername = [&engine] { return engine.ProxyUsername; };
  link.SetProxyCredentials = [&engine](const AnsiString& user, const AnsiString& password) {
    engine.ProxyUsername = user;
    engine.ProxyPassword = password;
  };
  link.StayOnTop = [&engine] { return engine.Wizard.StayOnTop; };
  // An empty picture field gives a null QImage instead of decoding zero bytes; otherwise Qt
  // detects the image format from the bytes.
  link.Picture = [&engine] {
    const std::string& bytes = engine.Wizard.Pic118x218;
    return bytes.empty() ? QImage()
                         : QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                            static_cast<int>(bytes.size()));
  };
  FinishContext finish;
  // An empty engine folder falls back to the shell's program folder.
  finish.programFolder =
      engine.ProgramFolder.empty() ? shell::ProgramFolder() : engine.ProgramFolder;
  return std::make_unique<UpgradeDialogs>(std::move(link), std::move(finish));
}

}  // namespace ts::updater
