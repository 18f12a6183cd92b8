/*
 * Picks a Chinese variant from the locale and installs the designer's embedded translation for it,
 * then Qt's own; any other language installs nothing.
 */
#include "tools/pagina-designer/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace pagina::designer {

namespace {

QString ChineseVariant(const QLocale& locale) {
  if (locale.language() != QLocale::Chinese) return {};
  // Traditional wins on either test: zh_Hans_HK still gives zh_TW.
  const bool traditional =
      locale.script() == QLocale::TraditionalHanScript || locale.territory() == QLocale::Taiwan ||
      locale.territory() == QLocale::HongKong || locale.territory() == QLocale::Macao;
  return traditional ? QStringLiteral("zh_TW") : QStringLiteral("zh_CN");
}

}  // namespace

QString InstallTranslators(QCoreApplication& app, const QLocale& locale) {
  const QString variant = ChineseVariant(locale);
  if (variant.isEmpty()) return {};
  auto* own = new QTranslator(&app);
  // When the designer's translation fails to load, Qt's is not loaded either, so dialog buttons
  // never appear in Chinese beside English texts.
  if (!own->load(QStringLiteral(":/i18n/pagina-designer_") + variant)) {
    delete own;
    return {};
  }
  app.installTranslator(own);
  auto* qt = new QTranslator(&app);
  if (qt->load(QStringLiteral("qtbase_") + variant,
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(qt);
  } else {
    delete qt;
  }
  return variant;
}

}  // namespace pagina::designer
