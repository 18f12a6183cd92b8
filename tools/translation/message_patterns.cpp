// Translating messages by the source text they match.
#include "tools/translation/message_patterns.h"

#include <QStringList>

namespace ts::i18n {
namespace {

// The source text as an expression: its text literally, each %n a part (the shortest that
// lets the rest match; it may be empty, as a value left blank is).
QRegularExpression Compile(const char* source, int* parts) {
  static const QRegularExpression marker(QStringLiteral("%(\\d)"));
  const QString text = QString::fromUtf8(source);
  QString expression = QStringLiteral("^");
  *parts = 0;
  qsizetype at = 0;
  for (auto it = marker.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    expression += QRegularExpression::escape(text.mid(at, m.capturedStart() - at));
    expression += QStringLiteral("(.*?)");
    at = m.capturedEnd();
    ++*parts;
  }
  expression += QRegularExpression::escape(text.mid(at)) + QStringLiteral("$");
  return QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption);
}

}  // namespace

MessagePatterns::MessagePatterns(std::initializer_list<List> lists) {
  for (const List& list : lists) {
    for (const char* source : list.sources) {
      int parts = 0;
      QRegularExpression match = Compile(source, &parts);
      patterns_.push_back({list.context, source, std::move(match), parts});
    }
  }
}

QString MessagePatterns::Translate(const QString& english, const Translator& translate) const {
  for (const Pattern& p : patterns_) {
    const QRegularExpressionMatch m = p.match.match(english);
    if (!m.hasMatch()) continue;
    QStringList parts;
    for (int i = 1; i <= p.parts; ++i) parts << Translate(m.captured(i), translate);
    QString out = translate(p.context, p.source);
    // Each %n once, in one pass, so a part that holds "%2" is not taken for a marker.
    switch (parts.size()) {
      case 0:
        return out;
      case 1:
        return out.arg(parts[0]);
      case 2:
        return out.arg(parts[0], parts[1]);
      case 3:
        return out.arg(parts[0], parts[1], parts[2]);
      default:
        return out.arg(parts[0], parts[1], parts[2], parts[3]);
    }
  }
  return english;
}

}  // namespace ts::i18n
