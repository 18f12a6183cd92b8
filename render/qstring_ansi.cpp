/*
 * Converts code page 936 text to and from QString via std::u16string, reinterpreting its UTF-16
 * units as QChar one for one, lengths passed explicitly.
 */
#include "render/qstring_ansi.h"

namespace pagina {

QString ToQString(const ts::AnsiString& ansi) {
  const std::u16string u = ts::AnsiToUtf16(ansi);
  return QString(reinterpret_cast<const QChar*>(u.data()), static_cast<qsizetype>(u.size()));
}

ts::AnsiString FromQString(const QString& text) {
  return ts::Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                             static_cast<size_t>(text.size())));
}

}  // namespace pagina
