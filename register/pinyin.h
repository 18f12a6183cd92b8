// The initials of a name's pinyin, for finding payees by typing "bjyh" for 北京银行: the name
// is transliterated by ICU's Han-Latin transliterator and the first letter or digit of each
// word kept, in lower case. Thread-safe (one transliterator per thread).
#pragma once

#include <QString>

namespace zhangtai {

// "北京银行" → "bjyh", "ABC 公司" → "ags"; an empty name gives "". Throws RegisterError when
// ICU cannot make the transliterator.
QString PinyinInitials(const QString& name);

}  // namespace zhangtai
