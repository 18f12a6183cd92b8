// The designer's language: its own translations (Simplified and Traditional Chinese, built
// from translations/*.ts and embedded) and Qt's own, chosen by the locale.
//
// Threading: GUI thread, before the first window is made.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace pagina::designer {

// Installs the translators for `locale` into the application: the designer's texts when a
// translation exists for the locale (zh_CN for Simplified Chinese, zh_TW for Traditional:
// Taiwan, Hong Kong, Macao, or the Hant script), and Qt's own texts (dialog buttons) from
// Qt's translations folder. Returns the name of the designer translation installed
// ("zh_CN", "zh_TW"), or empty when the designer shows English.
QString InstallTranslators(QCoreApplication& app, const QLocale& locale);

}  // namespace pagina::designer
