// The template file container, load and save.
#include "template/template_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "template/Unit_Des.h"
#include "template/template_xml.h"

namespace pagina {

std::string DefaultTemplateKey() {
  const char* value = std::getenv(kTemplateKeyVariable);
  if (value != nullptr && *value != '\0') return value;
  return std::string(kBuiltInTemplateKey);
}

namespace {

int32_t ReadInt32Le(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[offset + static_cast<size_t>(i)];
  return static_cast<int32_t>(v);
}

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
    throw TemplateUnreadableError(std::string("The template file announces a negative length for its ") +
                                  block + " block.");
  if (static_cast<size_t>(length) > bytes.size() - offset - 4)
    throw TemplateUnreadableError(std::string("The template file is shorter than the length of its ") +
                                  block + " block says.");
  return static_cast<size_t>(length);
}

}  // namespace

TTemplateContainer ParseTemplateContainer(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8)
    throw TemplateUnreadableError("The template file is shorter than its header.");
  TTemplateContainer c;
  c.Marker = ReadInt32Le(bytes, 0);
  const size_t n = ReadBlockLength(bytes, 4, "XML");
  if (n % 8 != 0)
    throw TemplateUnreadableError("The template file's XML block is not made of whole cipher blocks.");
  c.CipherXml.assign(reinterpret_cast<const char*>(bytes.data()) + 8, n);
  const size_t p = ReadBlockLength(bytes, 8 + n, "picture");
  const auto picture = bytes.subspan(12 + n, p);
  c.Jpeg.assign(picture.begin(), picture.end());
  return c;
}

std::vector<uint8_t> BuildTemplateContainer(const TTemplateContainer& c) {
  std::vector<uint8_t> out;
  out.reserve(12 + c.CipherXml.size() + c.Jpeg.size());
  AppendInt32Le(out, c.Marker);
  AppendInt32Le(out, static_cast<int32_t>(c.CipherXml.size()));
  out.insert(out.end(), c.CipherXml.begin(), c.CipherXml.end());
  AppendInt32Le(out, static_cast<int32_t>(c.Jpeg.size()));
  out.insert(out.end(), c.Jpeg.begin(), c.Jpeg.end());
  return out;
}

void LoadTemplateBytes(TTemplate& tmpl, std::span<const uint8_t> bytes, std::string_view key,
                       const PrepareLayoutHook& prepareLayout) {
  TTemplateContainer c = ParseTemplateContainer(bytes);
  const std::string text =
      DesDecryptString(c.CipherXml, (c.Marker & 1) != 0 ? std::string(key) : DefaultTemplateKey());
  try {
    ReadTemplateXmlText(tmpl, text);
  } catch (const TemplateDamagedError& e) {
    if ((c.Marker & 1) == 0) throw;
    std::string reason = e.what();
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    throw TemplateDamagedError(
        "The template file is enciphered with a caller's key and cannot be read with the key "
        "given (" + reason + ").");
  }
  TPicture picture;
  picture.SetJpeg(std::move(c.Jpeg));
  if (picture.Empty()) throw TemplateDamagedError("The template file holds no picture.");
  try {
    picture.Verify();
  } catch (const JpegError& e) {
    throw TemplateDamagedError(std::string("The template file's picture is damaged: ") +
                               e.what() + ".");
  }
  tmpl.Picture = std::move(picture);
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

std::vector<uint8_t> ReadWholeFile(const std::string& fileName) {
  Fd f{::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0)
    throw TemplateUnreadableError("The template file " + fileName + " cannot be opened: " +
                                  ErrnoText() + ".");
  auto tooLarge = [&] {
    return TemplateUnreadableError("The template file " + fileName + " is larger than " +
                                   std::to_string(kMaxTemplateFileBytes >> 20) +
                                   " MiB, which no template needs.");
  };
  std::vector<uint8_t> bytes;
  struct stat info {};
  if (::fstat(f.fd, &info) == 0 && info.st_size > 0) {
    if (static_cast<uint64_t>(info.st_size) > kMaxTemplateFileBytes) throw tooLarge();
    bytes.reserve(static_cast<size_t>(info.st_size));
  }
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t got = ::read(f.fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw TemplateUnreadableError("The template file " + fileName + " cannot be read: " +
                                    ErrnoText() + ".");
    }
    if (bytes.size() + static_cast<size_t>(got) > kMaxTemplateFileBytes) throw tooLarge();
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

void WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw std::runtime_error(put < 0 ? ErrnoText() : "nothing was written");
    bytes = bytes.subspan(static_cast<size_t>(put));
  }
}

}  // namespace

void ReplaceFileAtomically(const std::string& fileName, std::span<const uint8_t> bytes) {
  std::string temp = fileName + ".XXXXXX";
  Fd f{::mkstemp(temp.data())};
  if (f.fd < 0)
    throw TemplateSaveError("The template file " + fileName + " cannot be created: " +
                            ErrnoText() + ".");
  try {
    WriteAll(f.fd, bytes);
    struct stat old {};
    const mode_t mode = ::stat(fileName.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(f.fd, mode) != 0 || ::fsync(f.fd) != 0) throw std::runtime_error(ErrnoText());
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) throw std::runtime_error(ErrnoText());
    if (::rename(temp.c_str(), fileName.c_str()) != 0) throw std::runtime_error(ErrnoText());
  } catch (const std::runtime_error& e) {
    ::unlink(temp.c_str());
    throw TemplateSaveError("The template file " + fileName + " cannot be written: " +
                            e.what() + ".");
  }
}

void LoadTemplateFile(TTemplate& tmpl, const std::string& fileName, std::string_view key,
                      const PrepareLayoutHook& prepareLayout) {
  const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
  LoadTemplateBytes(tmpl, bytes, key, prepareLayout);
}

std::vector<uint8_t> BuildTemplateFile(const TTemplate& tmpl) {
  if (tmpl.Picture.Empty())
    throw TemplateSaveError("The template has no picture, so it cannot be saved.");
  TTemplateContainer c;
  c.Marker = kDefaultKeyMarker;
  c.CipherXml = DesEncryptString(WriteTemplateXmlText(tmpl), DefaultTemplateKey());
  c.Jpeg = tmpl.Picture.JpegBytes();
  if (c.CipherXml.size() > INT32_MAX || c.Jpeg.size() > INT32_MAX)
    throw TemplateSaveError("The template is too large for a template file.");
  return BuildTemplateContainer(c);
}

void SaveTemplateFile(const TTemplate& tmpl, const std::string& fileName, std::string_view) {
  const std::vector<uint8_t> bytes = BuildTemplateFile(tmpl);
  ReplaceFileAtomically(fileName, bytes);
}

}  // namespace pagina
