// The backup archive's writer, reader and extraction (see upArchive.h).
#include "updater/upArchive.h"

#include <vector>

#include "common/codepage.h"

namespace ts::updater {
namespace {

// Chunk size of 1 MiB. Copy buffers take the smaller of this and the remaining size plus one, so
// small files never get a full megabyte buffer.
constexpr size_t kChunk = 1 << 20;

// Stores the value's two's-complement bits lowest byte first. For example, 0x01020304 becomes the
// bytes 04 03 02 01, which ReadInt reassembles in the same order.
void PutInt(char* out, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool IsDriveLetter(std::string_view part) {
  return part.size() >= 2 && part[1] == ':' &&
         ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

}  // namespace

// Converts the name to code page 936 first, then turns every '/' into '\', so "data/x.mdb" becomes
// "data\x.mdb".
std::string ArchiveNameOf(const std::string& relativeUtf8Path) {
  std::string name = Utf8ToAnsi(relativeUtf8Path);
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

std::optional<std::string> SafeRelativePath(std::string_view entryName) {
  if (entryName.empty()) return std::nullopt;
  // Control bytes are refused on the raw entry name, before any code page conversion.
  for (unsigned char c : entryName) {
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  }
  std::string utf8 = AnsiToUtf8(entryName);
  std::string path;
  size_t pos = 0;
  for (;;) {
    // Both '\' and '/' count as separators. A leading, trailing or doubled separator yields an
    // empty part, which is refused, so "\x" and "a//b" both fail.
    size_t sep = utf8.find_first_of("\\/", pos);
    std::string_view part(utf8.data() + pos, (sep == std::string::npos ? utf8.size() : sep) - pos);
    if (part.empty() || part == "." || part == ".." || part.find(':') != part.npos ||
        IsDriveLetter(part)) {
      return std::nullopt;
    }
    if (!path.empty()) path += '/';
    path += part;
    if (sep == std::string::npos) break;
    pos = sep + 1;
  }
  return path;
}

// The zero header length is written at once, so it precedes every entry AddFile appends.
ArchiveWriter::ArchiveWriter(OutFile& out) : out_(out) { WriteInt(0); }

void ArchiveWriter::WriteInt(int64_t value) {
  char bytes[4];
  PutInt(bytes, static_cast<int32_t>(value));
  out_.Write(bytes, 4);
}

void ArchiveWriter::AddFile(const std::string& name, InFile& in) {
  if (name.size() > static_cast<size_t>(kMaxArchiveNameBytes)) {
    throw ArchiveError("name too long for the archive: " + AnsiToUtf8(name));
  }
  // The size is taken before copying. The entry's length field is written from it, so the data
  // that follows must match it exactly.
  uint64_t size = in.Size();
  if (size > static_cast<uint64_t>(kMaxArchiveEntryBytes)) {
    throw ArchiveError("file too large for the archive: " + AnsiToUtf8(name));
  }
  WriteInt(static_cast<int64_t>(name.size()));
  out_.Write(name.data(), name.size());
  WriteInt(static_cast<int64_t>(size));
  // The extra byte lets a file that grew since Size() show itself. With size 10, the buffer holds
  // 11; a first read of 11 makes copied exceed size, and the copy stops before writing those
  // bytes.
  std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(kChunk, size + 1)));
  uint64_t copied = 0;
  while (size_t n = in.Read(buffer.data(), buffer.size())) {
    copied += n;
    if (copied > size) break;
    out_.Write(buffer.data(), n);
  }
  // A shrunken or grown file throws after its entry header is already out, leaving a partial
  // archive for the caller to discard.
  if (copied != size)
    throw ArchiveError("file changed while it was backed up: " + AnsiToUtf8(name));
}

// left_ starts at the whole file size, and each declared length is checked against it before any
// bytes are read.
ArchiveReader::ArchiveReader(InFile& in) : in_(in), left_(in.Size()) {
  int32_t header = ReadInt("header length");
  if (header < 0 || static_cast<uint64_t>(header) > left_) {
    throw ArchiveError("archive header length " + std::to_string(header) + " is out of range");
  }
  // The header's bytes are consumed as if they were entry data, so they are skipped in the same
  // bounded chunks.
  dataLeft_ = header;
  SkipData();
}

void ArchiveReader::ReadExact(char* data, size_t size, const char* what) {
  size_t done = 0;
  while (done < size) {
    size_t n = in_.Read(data + done, size - done);
    if (n == 0) throw ArchiveError(std::string("archive ends inside ") + what);
    done += n;
  }
  // Clamped so left_ cannot wrap below zero.
  left_ -= std::min<uint64_t>(left_, size);
}

int32_t ArchiveReader::ReadInt(const char* what) {
  if (left_ < 4) throw ArchiveError(std::string("archive ends inside ") + what);
  unsigned char b[4];
  ReadExact(reinterpret_cast<char*>(b), 4, what);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 |
                              static_cast<uint32_t>(b[3]) << 24);
}

bool ArchiveReader::Next(std::string& name, int64_t& size) {
  // Unread data of the previous entry is skipped here. This is what lets ExtractArchiveFrom pass
  // over unwanted entries with a plain continue.
  if (dataLeft_ != 0) SkipData();
  // Reaching exactly zero bytes left is the only clean end. A few stray trailing bytes fail in
  // ReadInt instead.
  if (left_ == 0) return false;
  int32_t nameLength = ReadInt("a name length");
  if (nameLength <= 0 || nameLength > kMaxArchiveNameBytes ||
      static_cast<uint64_t>(nameLength) > left_) {
    throw ArchiveError("archive entry name length " + std::to_string(nameLength) +
                       " is out of range");
  }
  name.assign(static_cast<size_t>(nameLength), '\0');
  ReadExact(name.data(), name.size(), "a name");
  int32_t dataLength = ReadInt("a data length");
  if (dataLength < 0 || static_cast<uint64_t>(dataLength) > left_) {
    throw ArchiveError("archive entry data length " + std::to_string(dataLength) +
                       " is out of range");
  }
  size = dataLength;
  dataLeft_ = dataLength;
  return true;
}

void ArchiveReader::ReadData(const std::function<void(const char*, size_t)>& sink) {
  // The +1 keeps the buffer non-empty when dataLeft_ is 0.
  std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(kChunk, dataLeft_ + 1)));
  while (dataLeft_ > 0) {
    size_t n =
        static_cast<size_t>(std::min<int64_t>(dataLeft_, static_cast<int64_t>(buffer.size())));
    ReadExact(buffer.data(), n, "entry data");
    dataLeft_ -= static_cast<int64_t>(n);
    sink(buffer.data(), n);
  }
}

void ExtractArchiveFrom(FileSystem& fs, InFile& archive, const std::string& folder,
                        const EntryFilter& wanted) {
  ArchiveReader reader(archive);
  std::string name;
  int64_t size = 0;
  while (reader.Next(name, size)) {
    // Names are checked before the filter, so a refused name ends extraction even in an entry that
    // is not wanted.
    auto relative = SafeRelativePath(name);
    if (!relative) throw ArchiveError("archive entry name refused: " + AnsiToUtf8(name));
    if (wanted && !wanted(*relative)) continue;  // Next() skips its data
    try {
      MakeDirsBelow(fs, folder, ParentOf(*relative));
    } catch (const FileError& e) {
      throw ArchiveError(std::string("archive entry cannot be placed: ") + e.what());
    }
    std::string path = folder + *relative;
    // An existing folder or link at the target is refused rather than written through.
    if (fs.Exists(path) && !fs.IsFile(path)) {
      throw ArchiveError("archive entry would replace a folder or link: " + *relative);
    }
    auto out = fs.Create(path);
    reader.ReadData([&](const char* data, size_t n) { out->Write(data, n); });
    out->Close();
  }
}

void ExtractArchive(FileSystem& fs, const std::string& archive, const std::string& folder,
                    const EntryFilter& wanted) {
  auto in = fs.OpenRead(archive);
  ExtractArchiveFrom(fs, *in, folder, wanted);
}

}  // namespace ts::updater
