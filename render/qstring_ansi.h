// Conversions between the engine's code page 936 strings and QString (UTF-16), used where
// text meets the drawing layer. Pure functions; safe from any thread.
#pragma once

#include <QString>

#include "common/codepage.h"

namespace pagina {

// Code page 936 to QString; invalid byte sequences become '?'.
QString ToQString(const ts::AnsiString& ansi);
// QString to code page 936; characters the code page lacks become '?'.
ts::AnsiString FromQString(const QString& text);

}  // namespace pagina
