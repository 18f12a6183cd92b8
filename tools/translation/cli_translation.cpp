// Loading a tool's embedded translation for the locale, and looking texts up in it.
#include "tools/translation/cli_translation.h"

#include <QString>
#include <QTranslator>
#include <cstdlib>
#include <memory>

namespace ts::cli {
namespace {

// The translator of the process; empty until UseLocaleLanguage loads one.
std::unique_ptr<QTranslator>& Loaded() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

// The translator of the messages every tool shares (cli_messages.cpp, engine_messages.cpp).
std::unique_ptr<QTranslator>& Shared() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

// Chinese only when "zh" stands alone or is followed by one of '_', '.', '@' or '-', so "zh.UTF-8"
// gives "zh_CN" while "zu_ZA" or "zha" give "" (English).
std::string LanguageVariant(std::string_view locale) {
  if (locale.substr(0, 2) != "zh" ||
      (locale.size() > 2 && std::string_view("_.@-").find(locale[2]) == std::string_view::npos))
    return "";
  // The markers are searched anywhere in the text and case-sensitively, so "zh_HK.UTF-8" finds
  // "_HK" and gives "zh_TW".
  for (std::string_view traditional : {"_TW", "_HK", "_MO", "Hant", "@traditional"}) {
    if (locale.find(traditional) != std::string_view::npos) return "zh_TW";
  }
  return "zh_CN";
}

std::string UseLocaleLanguage(const char* program) {
  std::string_view locale;
  // The first variable set and not empty wins, so LC_ALL overrides the other two; with none set
  // the empty locale gives English.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  const std::string variant = LanguageVariant(locale);
  // Both translators are dropped first, so a second call leaves no earlier language behind.
  Loaded().reset();
  Shared().reset();
  if (variant.empty()) return "";
  auto shared = std::make_unique<QTranslator>();
  // The shared messages load on their own, so a tool still gets them when its own file is missing.
  if (shared->load(QStringLiteral(":/i18n/cli-messages_") + QString::fromStdString(variant)))
    Shared() = std::move(shared);
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral(":/i18n/") + QString::fromUtf8(program) + "_" +
                        QString::fromStdString(variant))) {
    // The shared translator may still be loaded here, so Translating can be true while this
    // returns "".
    return "";
  }
  Loaded() = std::move(translator);
  return variant;
}

std::string Translate(const char* context, const std::string& source) {
  // The tool's own translator is asked first, then the shared one.
  for (const auto* translator : {&Loaded(), &Shared()}) {
    if (!*translator) continue;
    const QString text = (*translator)->translate(context, source.c_str());
    // An empty text means no translation in this translator, so the next one is tried.
    if (!text.isEmpty()) return text.toStdString();
  }
  return source;
}

bool Translating() { return Loaded() || Shared(); }

std::string Arg(std::string text, std::string_view value) {
  // Only the first "%1" is replaced: Arg("%1 of %1", "x") gives "x of %1".
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace ts::cli
