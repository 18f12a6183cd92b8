// Messages built in English at run time, translated by the source text they match. A source
// text is a sentence with %1, %2, ... standing for the parts that vary; a message matches it
// when it is that sentence with some text in place of each %n. The translation of the first
// source text matched is given with its parts put back in (a part that is itself a listed
// message is translated too); a message that matches none is given as it is. This is how the
// engine's and the tools' English messages reach the user in the UI's language without the
// engine knowing of translations.
//
// Threading: a MessagePatterns is immutable once built; Translate is safe from any thread
// when `translate` is.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <functional>
#include <span>
#include <vector>

namespace ts::i18n {

class MessagePatterns {
 public:
  // A list of source texts and the context their translations are found in.
  struct List {
    const char* context;
    std::span<const char* const> sources;
  };
  // The lists in the order they are tried.
  explicit MessagePatterns(std::initializer_list<List> lists);

  // The translation of a source text in a context (its own text when there is none).
  using Translator = std::function<QString(const char* context, const char* source)>;
  QString Translate(const QString& english, const Translator& translate) const;

 private:
  struct Pattern {
    const char* context;
    const char* source;
    QRegularExpression match;
    int parts;
  };
  std::vector<Pattern> patterns_;
};

}  // namespace ts::i18n
