/*
 * Turns a name into the lower-case initials of its words, after ICU transliterates it to plain
 * ASCII Latin. Each thread keeps its own transliterator, made on first use.
 */
#include "register/pinyin.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

#include "register/database.h"

namespace zhangtai {

namespace {

icu::Transliterator& Transliterator() {
  thread_local std::unique_ptr<icu::Transliterator> t;
  if (!t) {
    UErrorCode status = U_ZERO_ERROR;
    // The compound ID first romanises Han characters, then reduces accented Latin to ASCII, then
    // lower-cases the result.
    t.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD,
                                                status));
    // On failure the pointer is cleared, so the next call tries again instead of using a half-made
    // instance.
    if (U_FAILURE(status) || !t) {
      t.reset();
      throw RegisterError(RegisterTr::tr("The pinyin transliterator is not available (%1).")
                              .arg(QString::fromLatin1(u_errorName(status))));
    }
  }
  return *t;
}

}  // namespace

QString PinyinInitials(const QString& name) {
  // A blank name never reaches ICU, so it yields "" even where the transliterator cannot be made.
  if (name.trimmed().isEmpty()) return {};
  icu::UnicodeString text(reinterpret_cast<const UChar*>(name.utf16()), name.size());
  Transliterator().transliterate(text);
  const QString latin(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
  QString initials;
  bool atWordStart = true;
  // A letter or digit at the start, or right after any other character, begins a word and gives
  // one initial; the rest of that run of letters and digits is skipped.
  for (const QChar c : latin) {
    const bool wordChar = c.isLetterOrNumber();
    if (wordChar && atWordStart) initials += c.toLower();
    atWordStart = !wordChar;
  }
  return initials;
}

}  // namespace zhangtai
