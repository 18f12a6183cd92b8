// The texts of a command-line tool in the language of the user's locale: Simplified Chinese,
// Traditional Chinese or English. The translations are the tool's own .ts files and the
// messages every tool shares (tools/translation/translations/cli-messages_*.ts), built to .qm
// and embedded by qt_add_translations (RESOURCE_PREFIX /i18n); no application object is
// needed. Call UseLocaleLanguage once at the start of main, before any text is
// translated; Translate is then safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace ts::cli {

// The language variant of a locale text such as "zh_CN.UTF-8": "zh_CN" for Chinese in
// simplified script (zh_CN, zh_SG, plain zh), "zh_TW" for traditional (zh_TW, zh_HK, zh_MO,
// or a @traditional / Hant modifier), "" (English) for every other locale, C and POSIX.
std::string LanguageVariant(std::string_view locale);

// Loads PROGRAM's translation for the locale of the environment: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty. Returns the variant loaded ("" for
// English, or when the tool carries no translation for it).
std::string UseLocaleLanguage(const char* program);

// `source` (UTF-8) in the language loaded, looked up in `context`; `source` itself when there
// is no translation. "%1" in the source stays "%1" in the translation, for Arg.
std::string Translate(const char* context, const std::string& source);

// Whether a translation is loaded (the locale is not English).
bool Translating();

// A message built in English at run time (the engine's or a tool's, with file names, values
// and reasons in it) in the language loaded: translated by the source text it matches
// (tools/translation/cli_messages.cpp and engine_messages.cpp, through MessagePatterns), its
// parts put back in; as it is when it matches none or the language is English.
std::string Message(const std::string& english);

// `text` with its "%1" replaced by `value`.
std::string Arg(std::string text, std::string_view value);

}  // namespace ts::cli
