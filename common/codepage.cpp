/*
 * Converts text between code page 936 bytes, UTF-16 and UTF-8. The code page directions go through
 * iconv, using one Converter per direction per thread reached through Cp936ToUtf16 and
 * Utf16ToCp936. iconv's UTF-16LE byte output is packed into char16_t by FromBytes, and ToBytes
 * unpacks it the other way. UTF-8 and UTF-16 are converted by hand: DecodeUtf8 is the one decoder
 * that IsValidUtf8 and Utf8ToUtf16 step through. Pure-ASCII input bypasses iconv, since ASCII
 * bytes map one to one onto the same values in every encoding here.
 */
#include "common/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace ts {

namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
 public:
  // iconv_open reports failure as (iconv_t)-1, so that value rather than null is checked; a throw
  // here means no Converter is made and no descriptor needs closing.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  // Copying is deleted so that two objects can never close one descriptor.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts in to the target encoding; each unconvertible input unit of `unit` bytes is
  // skipped and `replacement` (already in the target encoding) is written instead.
  std::string Run(std::string_view in, size_t unit, std::string_view replacement) {
    std::string out;
    // Starts with twice the input plus 16 bytes. For example, 10 bytes of CP936 become at most 20
    // bytes of UTF-16LE, so they fit in 36; the E2BIG branch doubles the buffer whenever the guess
    // is short.
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t done = 0;
    // Resets the shift state, because the thread reuses this descriptor from one call to the next.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (srcLeft > 0) {
      // dst is recomputed on every pass because a resize may move the buffer; done counts output
      // bytes and stays valid when that happens.
      char* dst = out.data() + done;
      size_t dstLeft = out.size() - done;
      size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      done = out.size() - dstLeft;
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (truncated sequence): replace one unit and go on.
      if (out.size() - done < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      // Overwrites bytes inside the sized buffer, so the string keeps its length and done is the
      // only cursor.
      out.replace(done, replacement.size(), replacement);
      done += replacement.size();
      // Skips one unit, clamped to what is left. For example, "a\xFF" from CP936: iconv stops at
      // \xFF, "?\0" (UTF-16LE '?') is written, one byte is skipped and srcLeft reaches 0, giving
      // u"a?".
      size_t skip = unit < srcLeft ? unit : srcLeft;
      src += skip;
      srcLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // Drops the unused tail of the buffer.
    out.resize(done);
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& Cp936ToUtf16() {
  // Each thread gets its own descriptor, because an iconv descriptor carries conversion state.
  thread_local Converter c("UTF-16LE", "CP936");
  return c;
}
Converter& Utf16ToCp936() {
  thread_local Converter c("CP936", "UTF-16LE");
  return c;
}

std::u16string FromBytes(const std::string& bytes) {
  // Pairs bytes little-endian, low byte first; an odd trailing byte is dropped.
  std::u16string s(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return s;
}

// Writes the low byte first to match UTF-16LE: 0x4E2D becomes 2D 4E.
std::string ToBytes(std::u16string_view text) {
  std::string b(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    b[2 * i] = static_cast<char>(text[i] & 0xFF);
    b[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return b;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view ansi) {
  if (IsAscii(ansi)) return std::u16string(ansi.begin(), ansi.end());
  // With a unit of 1, each invalid byte becomes its own '?', written as the two bytes "?\0"
  // because the output is UTF-16LE.
  return FromBytes(Cp936ToUtf16().Run(ansi, 1, std::string_view("?\0", 2)));
}

AnsiString Utf16ToAnsi(std::u16string_view text) {
  // One pass finds both whether all characters are ASCII and whether any surrogate occurs.
  bool ascii = true;
  bool surrogates = false;
  for (char16_t c : text) {
    ascii = ascii && c < 0x80;
    surrogates = surrogates || (c >= 0xD800 && c <= 0xDFFF);
  }
  if (ascii) return AnsiString(text.begin(), text.end());
  // A unit of 2 skips one UTF-16 code unit for each character that CP936 lacks; the replacement is
  // a single '?' byte in CP936.
  if (!surrogates) return Utf16ToCp936().Run(ToBytes(text), 2, "?");
  // Code page 936 has no characters beyond the basic plane: a pair, or a lone surrogate,
  // is one missing character.
  std::u16string bmp;
  bmp.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // For "x\U0001F600y" (x, D83D, DE00, y), the pair at i=1 moves i on to 2 and pushes one '?',
    // giving "x?y".
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      ++i;
    bmp.push_back(c >= 0xD800 && c <= 0xDFFF ? u'?' : c);
  }
  return Utf16ToCp936().Run(ToBytes(bmp), 2, "?");
}

Utf8Char DecodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(0);
  if (c < 0x80) return {1, c};
  size_t n;
  char32_t cp;
  // Lead bytes C0 and C1 could only start overlong two-byte forms, so the two-byte range starts at
  // C2.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else
    return {};
  // A sequence cut short by the end of text is invalid.
  if (text.size() < n) return {};
  for (size_t k = 1; k < n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {};
    // For E4 B8 AD, cp goes 0x4, then 0x138, then 0x4E2D.
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF.
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return {};
  }
  return {n, cp};
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // The text is walked one sequence at a time; any invalid sequence ends the walk, and empty
    // text counts as valid.
    const size_t n = DecodeUtf8(text.substr(i)).Length;
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char ch = DecodeUtf8(utf8.substr(i));
    // Each invalid byte becomes one U+FFFD and the walk moves on by a single byte, so "\xE4\xB8"
    // gives two U+FFFD.
    if (ch.Length == 0) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    char32_t cp = ch.CodePoint;
    // For U+1F600, cp - 0x10000 is 0xF600, the high unit is D800 + 0x3D = D83D and the low unit is
    // DC00 + 0x200 = DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += ch.Length;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A lone surrogate becomes U+FFFD, which is written as EF BF BD.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

AnsiString Utf8ToAnsi(std::string_view utf8) {
  if (IsAscii(utf8)) return AnsiString(utf8);
  return Utf16ToAnsi(Utf8ToUtf16(utf8));
}

std::string AnsiToUtf8(std::string_view ansi) {
  if (IsAscii(ansi)) return std::string(ansi);
  // Non-ASCII text goes through UTF-16, because only that direction has a converter.
  return Utf16ToUtf8(AnsiToUtf16(ansi));
}

}  // namespace ts
