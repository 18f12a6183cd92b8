// The template file container, load and save.
#include "template/template_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/file_replace.h"
#include "template/Unit_Des.h"
#include "template/template_xml.h"

namespace pagina {

// Reads the environment on every call, so a change to the variable between calls takes effect at
// once; an unset variable and an empty one both give the empty string, which every caller treats
// as no site key.
std::string SiteTemplateKey() {
  const char* value = std::getenv(kTemplateKeyVariable);
  return value != nullptr ? value : "";
}

TemplateSaveKey SaveKeyInForce() {
  std::string site = SiteTemplateKey();
  // Without a site key, files get the built-in key under the even default marker; with one, they
  // get the odd caller marker, so DecipherTemplateXml on a site without that key reports that no
  // key was given instead of failing on garbled text.
  if (site.empty()) return {kDefaultKeyMarker, std::string(kBuiltInTemplateKey)};
  return {kCallerKeyMarker, std::move(site)};
}

namespace {

// Builds the value from byte 3 down to byte 0, so the byte at `offset` ends up lowest: bytes 01 00
// 00 00 give 1. Callers check that offset + 4 lies within `bytes` first, since nothing here does.
int32_t ReadInt32Le(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[offset + static_cast<size_t>(i)];
  return static_cast<int32_t>(v);
}

// Writes the low byte first, the mirror of ReadInt32Le; negative values pass through uint32_t, so
// writing and reading back gives the same int32_t.
void AppendInt32Le(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads a length field at `offset` and checks that the block it announces lies inside the
// file; returns the length.
size_t ReadBlockLength(std::span<const uint8_t> bytes, size_t offset, const char* block) {
  if (bytes.size() < offset + 4)
    throw TemplateUnreadableError(std::string("The template file ends before the length of its ") +
                                  block + " block.");
  const int32_t length = ReadInt32Le(bytes, offset);
  if (length < 0)
    throw TemplateUnreadableError(
        std::string("The template file announces a negative length for its ") + block + " block.");
  // Compared against the bytes left after the field, as a subtraction that cannot wrap because the
  // size was checked above: with 20 bytes and the field at 4, 12 bytes remain, so a length of 16
  // is refused.
  if (static_cast<size_t>(length) > bytes.size() - offset - 4)
    throw TemplateUnreadableError(
        std::string("The template file is shorter than the length of its ") + block +
        " block says.");
  return static_cast<size_t>(length);
}

// The header of a template file: the key marker and the length N of the XML block, which is
// not negative, a multiple of 8, and lies inside a file of `fileSize` bytes together with the
// picture block's length field. Nothing when the first 8 bytes are not such a header.
std::optional<int32_t> HeaderMarker(std::span<const uint8_t> head, uint64_t fileSize) {
  // Twelve bytes hold the marker and both length fields, so a smaller file cannot be a template
  // even with empty blocks.
  if (head.size() < 8 || fileSize < 12) return std::nullopt;
  const int32_t n = ReadInt32Le(head, 4);
  // For a 28-byte file, N = 16 passes (16 <= 16) and N = 24 is refused; the marker itself is not
  // checked.
  if (n < 0 || n % 8 != 0 || static_cast<uint64_t>(n) > fileSize - 12) return std::nullopt;
  return ReadInt32Le(head, 0);
}

std::string NotATemplateFile(const std::string& fileName) {
  return fileName + " is not a template file.";
}

}  // namespace

TTemplateContainer ParseTemplateContainer(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8)
    throw TemplateUnreadableError("The template file is shorter than its header.");
  TTemplateContainer c;
  c.Marker = ReadInt32Le(bytes, 0);
  // The bounds check runs before the multiple-of-8 check, so a length that is both too long and
  // ragged is reported as running past the end.
  const size_t n = ReadBlockLength(bytes, 4, "XML");
  if (n % 8 != 0)
    throw TemplateUnreadableError(
        "The template file's XML block is not made of whole cipher blocks.");
  c.CipherXml.assign(reinterpret_cast<const char*>(bytes.data()) + 8, n);
  // The picture length field follows the cipher text directly, at 8 + n, and its block starts at
  // 12 + n; bytes after it are never looked at.
  const size_t p = ReadBlockLength(bytes, 8 + n, "picture");
  const auto picture = bytes.subspan(12 + n, p);
  c.Jpeg.assign(picture.begin(), picture.end());
  return c;
}

std::vector<uint8_t> BuildTemplateContainer(const TTemplateContainer& c) {
  std::vector<uint8_t> out;
  out.reserve(12 + c.CipherXml.size() + c.Jpeg.size());
  AppendInt32Le(out, c.Marker);
  // The casts assume both sizes fit in int32_t; BuildTemplateFile checks this before calling, and
  // any other caller must keep it.
  AppendInt32Le(out, static_cast<int32_t>(c.CipherXml.size()));
  out.insert(out.end(), c.CipherXml.begin(), c.CipherXml.end());
  AppendInt32Le(out, static_cast<int32_t>(c.Jpeg.size()));
  out.insert(out.end(), c.Jpeg.begin(), c.Jpeg.end());
  return out;
}

namespace {

// The reason a text does not read as a template, without its final full stop; empty when it
// reads.
std::string WhyUnreadable(const std::string& text) {
  // Parses into a throwaway template so that probing keys never touches the caller's; only
  // TemplateDamagedError is turned into a reason, and anything else reaches the caller.
  try {
    TTemplate probe;
    ReadTemplateXmlText(probe, text);
    return std::string();
  } catch (const TemplateDamagedError& e) {
    std::string reason = e.what();
    // The full stop is dropped so that DecipherTemplateXml can put the reason inside parentheses
    // in its own sentence.
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    return reason.empty() ? "it does not read as a template" : reason;
  }
}

}  // namespace

DecipheredXml DecipherTemplateXml(const TTemplateContainer& c, std::string_view callerKey) {
  // Only the marker's low bit counts: any odd value means a key of its own, any even value the
  // built-in key.
  const bool ownKey = (c.Marker & 1) != 0;
  const std::string site = SiteTemplateKey();
  const std::string siteName = std::string("the site key in ") + kTemplateKeyVariable;
  std::vector<std::pair<std::string, std::string>> keys;  // (key, its name in messages)
  if (!ownKey) keys.emplace_back(kBuiltInTemplateKey, "the built-in key");
  if (ownKey && !callerKey.empty()) keys.emplace_back(callerKey, "the key given");
  // The site key is skipped when it equals the first key, so one key is never tried twice. Case by
  // case, the list holds at most two keys, and it is empty only for an odd marker with neither a
  // caller key nor a site key.
  if (!site.empty() && (keys.empty() || keys.front().first != site))
    keys.emplace_back(site, siteName);
  // LoadTemplateBytes turns this Problem into a TemplateDamagedError.
  if (keys.empty()) {
    return {
        std::string(),
        std::string("The template file is enciphered with a key of its own (a caller's key, or a "
                    "site key set in ") +
            kTemplateKeyVariable + "), and no key was given."};
  }
  DecipheredXml first;
  std::string firstReason;
  // Stops at the first key whose text parses; of the failing texts, only the first key's text and
  // reason are kept.
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string text = DesDecryptString(c.CipherXml, keys[i].first);
    std::string reason = WhyUnreadable(text);
    if (reason.empty()) return {std::move(text), std::string()};
    if (i == 0) {
      first.Text = std::move(text);
      firstReason = std::move(reason);
    }
  }
  std::string tried = keys[0].second;
  // Since the list holds at most two keys, this names every key tried, as in "either the built-in
  // key or the site key in PAGINA_TEMPLATE_KEY".
  if (keys.size() > 1) tried = "either " + tried + " or " + keys[1].second;
  if (!ownKey) {
    // A standard file that does not read with the built-in key is damaged; the site key is
    // named when it was tried too.
    first.Problem = keys.size() == 1
                        ? firstReason + "."
                        : "The template file is marked as enciphered with the built-in key but "
                          "cannot be read with " +
                              tried + " (" + firstReason + ").";
  } else {
    first.Problem =
        "The template file is enciphered with a key of its own and cannot be read with " + tried +
        " (" + firstReason + ").";
  }
  return first;
}

void LoadTemplateBytes(TTemplate& tmpl, std::span<const uint8_t> bytes, std::string_view key,
                       const PrepareLayoutHook& prepareLayout) {
  // Parsing the container comes first, so every TemplateUnreadableError is thrown before `tmpl` is
  // changed.
  TTemplateContainer c = ParseTemplateContainer(bytes);
  const DecipheredXml xml = DecipherTemplateXml(c, key);
  if (!xml.Problem.empty()) {
    // Keep what a damaged file still gives (the text under the first key tried), then say
    // which keys were tried.
    try {
      ReadTemplateXmlText(tmpl, xml.Text);
    } catch (const TemplateDamagedError&) {
    }
    throw TemplateDamagedError(xml.Problem);
  }
  // Only this read fills `tmpl` for a file that deciphered cleanly; a read failure here still
  // leaves the areas read so far.
  ReadTemplateXmlText(tmpl, xml.Text);
  TPicture picture;
  picture.SetJpeg(std::move(c.Jpeg));
  // Checked before Verify so that a missing picture gets its own message rather than a decoder
  // error.
  if (picture.Empty()) throw TemplateDamagedError("The template file holds no picture.");
  try {
    // The picture is verified in a local and moved into `tmpl` only afterwards, so a damaged
    // picture leaves tmpl.Picture as it was and the hook is never reached.
    picture.Verify();
  } catch (const JpegError& e) {
    throw TemplateDamagedError(std::string("The template file's picture is damaged: ") + e.what() +
                               ".");
  }
  tmpl.Picture = std::move(picture);
  // The hook runs last, on the full template with its picture; whatever it throws is not caught
  // here.
  if (prepareLayout) prepareLayout(tmpl);
}

namespace {

std::string ErrnoText() { return std::strerror(errno); }

// Closes a descriptor on every path.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens the file for reading (into `f`) and fills `kind`; throws TemplateUnreadableError
// when it cannot be opened or is not a regular file. Opened without blocking, so that a FIFO
// or a device is refused instead of waited on.
void OpenRegularFile(const std::string& fileName, Fd& f, struct stat& kind) {
  // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a writer; O_NOCTTY keeps
  // a terminal from becoming the controlling one; O_CLOEXEC keeps the descriptor out of child
  // processes.
  f.fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (f.fd < 0)
    throw TemplateUnreadableError("The template file " + fileName +
                                  " cannot be opened: " + ErrnoText() + ".");
  if (::fstat(f.fd, &kind) != 0 || !S_ISREG(kind.st_mode))
    throw TemplateUnreadableError("The template file " + fileName + " is not a regular file" +
                                  (S_ISDIR(kind.st_mode) ? " (it is a folder)." : "."));
}

std::vector<uint8_t> ReadWholeFile(const std::string& fileName) {
  Fd f;
  struct stat kind {};
  // The descriptor is switched back to blocking on the next line, so the read loop waits for data
  // instead of getting EAGAIN.
  OpenRegularFile(fileName, f, kind);
  ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
  auto tooLarge = [&] {
    return TemplateUnreadableError("The template file " + fileName + " is larger than " +
                                   std::to_string(kMaxTemplateFileBytes >> 20) +
                                   " MiB, which no template needs.");
  };
  std::vector<uint8_t> bytes;
  // The size from fstat only rejects large files early and sizes the buffer; the loop still counts
  // what it reads, since the file can grow while it is read.
  if (kind.st_size > 0) {
    if (static_cast<uint64_t>(kind.st_size) > kMaxTemplateFileBytes) throw tooLarge();
    bytes.reserve(static_cast<size_t>(kind.st_size));
  }
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(f.fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw TemplateUnreadableError("The template file " + fileName +
                                    " cannot be read: " + ErrnoText() + ".");
    }
    // Checked before inserting, so no more than kMaxTemplateFileBytes (256 MiB) are ever held.
    if (bytes.size() + static_cast<size_t>(got) > kMaxTemplateFileBytes) throw tooLarge();
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

}  // namespace

void LoadTemplateFile(TTemplate& tmpl, const std::string& fileName, std::string_view key,
                      const PrepareLayoutHook& prepareLayout) {
  const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
  // Checking the header on the whole bytes first gives a file of another kind the plain "is not a
  // template file." message rather than a detail about block lengths.
  if (!HeaderMarker(bytes, bytes.size())) throw TemplateUnreadableError(NotATemplateFile(fileName));
  LoadTemplateBytes(tmpl, bytes, key, prepareLayout);
}

int32_t ReadTemplateMarker(const std::string& fileName) {
  Fd f;
  struct stat kind {};
  OpenRegularFile(fileName, f, kind);
  uint8_t head[8];
  // A file shorter than 8 bytes makes pread return less than sizeof head, which counts as not a
  // template; the lengths are checked against st_size without reading further.
  const ssize_t got = ::pread(f.fd, head, sizeof head, 0);
  const std::optional<int32_t> marker =
      got == sizeof head ? HeaderMarker(head, static_cast<uint64_t>(kind.st_size)) : std::nullopt;
  if (!marker) throw TemplateUnreadableError(NotATemplateFile(fileName));
  return *marker;
}

std::vector<uint8_t> BuildTemplateFile(const TTemplate& tmpl) {
  // Refused before any enciphering, so a template without a picture never reaches the disk.
  if (tmpl.Picture.Empty())
    throw TemplateSaveError("The template has no picture, so it cannot be saved.");
  TTemplateContainer c;
  const TemplateSaveKey key = SaveKeyInForce();
  c.Marker = key.Marker;
  // The key always comes from SaveKeyInForce, never from a caller.
  c.CipherXml = DesEncryptString(WriteTemplateXmlText(tmpl), key.Key);
  c.Jpeg = tmpl.Picture.JpegBytes();
  // The container stores its lengths as int32_t, so a larger block could not be written with a
  // true length.
  if (c.CipherXml.size() > INT32_MAX || c.Jpeg.size() > INT32_MAX)
    throw TemplateSaveError("The template is too large for a template file.");
  return BuildTemplateContainer(c);
}

void SaveTemplateFile(const TTemplate& tmpl, const std::string& fileName, std::string_view) {
  const std::vector<uint8_t> bytes = BuildTemplateFile(tmpl);
  try {
    // FileReplaceError is rewrapped with the same message, so callers only need to catch the
    // TemplateFileError family.
    ts::ReplaceFileContents(fileName, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                            "the template file");
  } catch (const ts::FileReplaceError& e) {
    throw TemplateSaveError(e.what());
  }
}

}  // namespace pagina
