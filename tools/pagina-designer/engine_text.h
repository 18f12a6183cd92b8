// The engine's messages in the UI's language. The engine (template files, printing, bill
// values, the device link) throws exceptions whose messages are English sentences. The
// designer shows them through EngineText: every such message is listed once as its source
// text (tools/translation/engine_messages.cpp, shared with the command-line tools), with %1,
// %2, ... standing for the parts that vary (file names, values, reasons), and translated in
// the context "EngineMessages" of the designer's .ts files. A message that matches a source text
// is given in the translation with its parts put back in (a part that is itself a listed
// message is translated too); a message that matches none is shown as it is.
//
// Threading: any thread once the translators are installed (the patterns are built once).
#pragma once

#include <QString>
#include <QStringList>

namespace pagina::designer {

QString EngineText(const QString& english);
inline QString EngineText(const char* english) { return EngineText(QString::fromUtf8(english)); }

// Every source text listed (for tests that check each one against the engine's wording).
QStringList EngineSourceTexts();

}  // namespace pagina::designer
