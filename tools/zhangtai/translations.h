// The desk's language: Simplified Chinese unless English or Traditional Chinese is asked for
// or the locale is English or a Traditional one; its texts are built from translations/*.ts
// and embedded. Qt's own texts (dialog buttons) follow.
//
// Threading: GUI thread, before the first window is made.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace zhangtai {

// "zh_CN", "zh_TW" or "en": `asked` when it is one of them, else what the locale gives.
QString DeskLanguage(const QString& asked, const QLocale& locale);

// Installs the translators of `language`. Returns false when its texts are missing (the
// desk then shows English).
bool InstallDeskTranslators(QCoreApplication& app, const QString& language);

}  // namespace zhangtai
