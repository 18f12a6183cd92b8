/*
 * Translates engine messages by matching them against the listed English source texts and looking
 * each match up through Qt's translators.
 */
#include "tools/pagina-designer/engine_text.h"

#include <QCoreApplication>

#include "tools/translation/engine_messages.h"
#include "tools/translation/message_patterns.h"

namespace pagina::designer {

namespace {

const ts::i18n::MessagePatterns& Patterns() {
  // A function-local static, so the patterns are built on the first call only and shared by every
  // later call.
  static const ts::i18n::MessagePatterns patterns{
      {ts::i18n::kEngineMessagesContext, ts::i18n::EngineMessages()}};
  return patterns;
}

}  // namespace

QString EngineText(const QString& english) {
  return Patterns().Translate(english, [](const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
  });
}

QStringList EngineSourceTexts() {
  QStringList list;
  for (const char* source : ts::i18n::EngineMessages()) list << QString::fromUtf8(source);
  return list;
}

}  // namespace pagina::designer
