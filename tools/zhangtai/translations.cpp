/*
 * Picks the desk's language and loads its texts. DeskLanguage gives one of three codes, and
 * InstallDeskTranslators uses that code to load the desk's embedded texts and then Qt's own.
 */
#include "tools/zhangtai/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zhangtai {

QString DeskLanguage(const QString& asked, const QLocale& locale) {
  for (const char* known : {"zh_CN", "zh_TW", "en"}) {
    if (asked == QLatin1String(known)) return asked;
  }
  // Any other language, French for instance, falls through to zh_CN, as does Chinese in a
  // Simplified locale.
  if (locale.language() == QLocale::English) return QStringLiteral("en");
  const bool traditional =
      locale.language() == QLocale::Chinese &&
      (locale.script() == QLocale::TraditionalHanScript || locale.territory() == QLocale::Taiwan ||
       locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macao);
  return traditional ? QStringLiteral("zh_TW") : QStringLiteral("zh_CN");
}

bool InstallDeskTranslators(QCoreApplication& app, const QString& language) {
  if (language == QLatin1String("en")) return true;
  auto* own = new QTranslator(&app);
  if (!own->load(QStringLiteral(":/i18n/zhangtai_") + language)) {
    delete own;
    return false;
  }
  app.installTranslator(own);
  auto* qt = new QTranslator(&app);
  // Qt's texts are optional: without them, true is still returned.
  if (qt->load(QStringLiteral("qtbase_") + language,
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(qt);
  } else {
    delete qt;
  }
  return true;
}

}  // namespace zhangtai
