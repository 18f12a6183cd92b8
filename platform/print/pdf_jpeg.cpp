// JPEG pass-through between Qt's PDF writer and the file it writes.
#include "platform/print/pdf_jpeg.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstring>

namespace ts::print {
namespace {

// How Qt's writer begins an image object, and where its cross-reference table begins.
constexpr std::string_view kImageStart = "<<\n/Type /XObject\n/Subtype /Image\n/Width ";
constexpr std::string_view kTableStart = "endobj\nxref\n0 ";
constexpr std::string_view kEndObject = "endobj\n";

// The quality at which Qt's writer encodes the images it stores.
constexpr int kWriterJpegQuality = 94;

// The largest offset a classic cross-reference entry holds (ten digits).
constexpr qint64 kMaxTableOffset = 9'999'999'999;

QByteArray Bytes(std::string_view s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Qt's JPEG encoding of `image`, as its PDF writer makes it.
QByteArray WriterJpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(kWriterJpegQuality);
  if (!writer.write(image)) return QByteArray();
  return bytes;
}

}  // namespace

std::optional<JpegFrame> ReadJpegFrame(std::span<const uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
  size_t i = 2;
  while (i + 4 <= jpeg.size()) {
    if (jpeg[i] != 0xFF) return std::nullopt;
    const uint8_t marker = jpeg[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    const size_t length = (size_t{jpeg[i + 2]} << 8) | jpeg[i + 3];
    if (length < 2 || i + 2 + length > jpeg.size()) return std::nullopt;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Only Huffman-coded DCT frames (baseline, extended, progressive) are ours to read.
      if (marker > 0xC2 || length < 8) return std::nullopt;
      const uint8_t* f = &jpeg[i + 4];
      JpegFrame out{(f[3] << 8) | f[4], (f[1] << 8) | f[2], f[5], f[0]};
      if (out.Width == 0 || out.Height == 0 || length < 8 + 3 * size_t(out.Components))
        return std::nullopt;
      return out;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // scan or end before a frame
    i += 2 + length;
  }
  return std::nullopt;
}

bool PdfCanCarry(const JpegFrame& frame) {
  return frame.Precision == 8 && (frame.Components == 1 || frame.Components == 3);
}

// A picture the device stands in for.
struct JpegPassThrough::Picture {
  QImage standIn;
  QByteArray standInJpeg;  // the stand-in as the writer stores it
  std::vector<uint8_t> jpeg;
  JpegFrame frame;
  bool written = false;
};

JpegPassThrough::JpegPassThrough(QIODevice& out) : out_(out) {
  QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

JpegPassThrough::~JpegPassThrough() = default;

QImage JpegPassThrough::StandIn(std::span<const uint8_t> jpeg, const JpegFrame& frame) {
  for (const Picture& p : pictures_) {
    if (std::equal(p.jpeg.begin(), p.jpeg.end(), jpeg.begin(), jpeg.end())) return p.standIn;
  }
  // A few pixels, of a size no other stand-in of this device has.
  Picture p;
  p.standIn = QImage(3, 2 + static_cast<int>(pictures_.size()), QImage::Format_RGB32);
  p.standIn.fill(QColor(0x80, 0x80, 0x80));
  p.standInJpeg = WriterJpeg(p.standIn);
  p.jpeg.assign(jpeg.begin(), jpeg.end());
  p.frame = frame;
  pictures_.push_back(std::move(p));
  return pictures_.back().standIn;
}

qint64 JpegPassThrough::writeData(const char* data, qint64 size) {
  if (!healthy_) return -1;
  held_.append(data, static_cast<qsizetype>(size));
  if (!inTable_) Scan();
  return healthy_ ? size : -1;
}

void JpegPassThrough::Put(const char* data, qsizetype size) {
  if (healthy_ && out_.write(data, size) != size) healthy_ = false;
}

void JpegPassThrough::Emit(qsizetype count) {
  if (count <= 0) return;
  Put(held_.constData(), count);
  held_.remove(0, count);
  heldAt_ += count;
}

// Writes everything that cannot begin a stand-in's object or the table, replaces each
// stand-in's object that has arrived whole, and keeps the rest until more arrives.
void JpegPassThrough::Scan() {
  const QByteArray image = Bytes(kImageStart), table = Bytes(kTableStart);
  while (healthy_ && !inTable_) {
    const qsizetype atImage = held_.indexOf(image);
    const qsizetype atTable = held_.indexOf(table);
    if (atImage < 0 && atTable < 0) {
      // Keep what may be the beginning of either.
      Emit(held_.size() - static_cast<qsizetype>(std::max(image.size(), table.size())) + 1);
      return;
    }
    if (atTable >= 0 && (atImage < 0 || atTable < atImage)) {
      Emit(atTable + static_cast<qsizetype>(kEndObject.size()));
      inTable_ = true;
      return;
    }
    Emit(atImage);
    qsizetype length = 0;
    Picture* p = nullptr;
    switch (MatchStandIn(&length, &p)) {
      case Match::kNeedMore:
        return;
      case Match::kNo:
        Emit(1);
        break;
      case Match::kYes: {
        const QByteArray head =
            "<<\n/Type /XObject\n/Subtype /Image\n/Width " + QByteArray::number(p->frame.Width) +
            "\n/Height " + QByteArray::number(p->frame.Height) +
            "\n/BitsPerComponent 8\n/ColorSpace " +
            (p->frame.Components == 1 ? "/DeviceGray" : "/DeviceRGB") + "\n/Length " +
            QByteArray::number(qsizetype(p->jpeg.size())) + "\n/Filter /DCTDecode\n>>\nstream\n";
        const QByteArray tail = "\nendstream\nendobj\n";
        Put(head.constData(), head.size());
        Put(reinterpret_cast<const char*>(p->jpeg.data()), static_cast<qsizetype>(p->jpeg.size()));
        Put(tail.constData(), tail.size());
        const qint64 written = head.size() + static_cast<qint64>(p->jpeg.size()) + tail.size();
        shifts_.push_back({heldAt_, written - length});
        held_.remove(0, length);
        heldAt_ += length;
        p->written = true;
        break;
      }
    }
  }
}

// Whether held_ begins with the whole image object of a stand-in (as Qt's writer stores an
// opaque image: DCT-encoded RGB, its length in an object of its own).
JpegPassThrough::Match JpegPassThrough::MatchStandIn(qsizetype* length, Picture** picture) {
  qsizetype i = static_cast<qsizetype>(kImageStart.size());
  bool more = false;  // held_ ended before the object did
  auto literal = [&](const char* s, qsizetype n) {
    const qsizetype have = std::min(n, held_.size() - i);
    if (std::memcmp(held_.constData() + i, s, static_cast<size_t>(have)) != 0) return false;
    if (have < n) {
      more = true;
      return false;
    }
    i += n;
    return true;
  };
  auto text = [&](std::string_view s) {
    return literal(s.data(), static_cast<qsizetype>(s.size()));
  };
  auto number = [&](qint64* v) {
    const qsizetype start = i;
    *v = 0;
    while (i < held_.size() && held_[i] >= '0' && held_[i] <= '9' && i - start < 10)
      *v = *v * 10 + (held_[i++] - '0');
    if (i == held_.size()) more = true;
    return i > start && !more;
  };
  qint64 w = 0, h = 0, lengthObject = 0;
  const bool head = number(&w) && text("\n/Height ") && number(&h) &&
                    text("\n/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Length ") &&
                    number(&lengthObject) && text(" 0 R\n/Filter /DCTDecode\n>>\nstream\n");
  if (!head) return more ? Match::kNeedMore : Match::kNo;
  auto it = std::find_if(pictures_.begin(), pictures_.end(), [&](const Picture& p) {
    return !p.written && p.standIn.width() == w && p.standIn.height() == h;
  });
  if (it == pictures_.end()) return Match::kNo;
  if (!literal(it->standInJpeg.constData(), it->standInJpeg.size()) ||
      !text("\nendstream\nendobj\n")) {
    return more ? Match::kNeedMore : Match::kNo;
  }
  *length = i;
  *picture = &*it;
  return Match::kYes;
}

qint64 JpegPassThrough::Shifted(qint64 offset) const {
  for (const auto& [at, by] : shifts_) {
    if (offset > at) offset += by;
  }
  return offset;
}

// The table as the writer made it: "xref", "0 N", N entries of 20 bytes, then the trailer
// with "startxref" and the table's offset. Every offset past a replaced object moves.
bool JpegPassThrough::WriteTable() {
  // A table start seen inside a stream of binary data would be followed by the real one.
  const qsizetype again = held_.lastIndexOf(Bytes(kTableStart));
  if (again >= 0) Emit(again + static_cast<qsizetype>(kEndObject.size()));
  if (!held_.startsWith("xref\n0 ")) return false;
  qsizetype i = 7;
  qint64 count = 0;
  while (i < held_.size() && held_[i] >= '0' && held_[i] <= '9')
    count = count * 10 + (held_[i++] - '0');
  if (i == 7 || i >= held_.size() || held_[i] != '\n' || count > held_.size() / 20) return false;
  ++i;
  for (qint64 n = 0; n < count; ++n, i += 20) {
    if (i + 20 > held_.size() || held_[i + 10] != ' ' || held_[i + 19] != '\n') return false;
    if (held_[i + 17] != 'n') continue;
    bool ok = false;
    const qint64 offset = held_.mid(i, 10).toLongLong(&ok);
    const qint64 moved = Shifted(offset);
    if (!ok || moved > kMaxTableOffset) return false;
    held_.replace(i, 10, QByteArray::number(moved).rightJustified(10, '0'));
  }
  const qsizetype start = held_.indexOf("startxref\n", i);
  if (start < 0) return false;
  const qsizetype digits = start + 10;
  qsizetype end = digits;
  while (end < held_.size() && held_[end] >= '0' && held_[end] <= '9') ++end;
  bool ok = false;
  const qint64 table = held_.mid(digits, end - digits).toLongLong(&ok);
  if (!ok) return false;
  held_.replace(digits, end - digits, QByteArray::number(Shifted(table)));
  Emit(held_.size());
  return true;
}

bool JpegPassThrough::Finish() {
  bool ok = true;
  if (inTable_) {
    ok = WriteTable();
  } else {
    ok = shifts_.empty();  // a file without a table cannot have its offsets corrected
  }
  Emit(held_.size());
  for (const Picture& p : pictures_) ok = ok && p.written;
  return ok && healthy_;
}

bool JpegPassThrough::Works() {
  static const bool works = [] {
    QImage sample(8, 8, QImage::Format_Grayscale8);
    sample.fill(100);
    const QByteArray jpeg = WriterJpeg(sample);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(jpeg.constData()),
                                         static_cast<size_t>(jpeg.size()));
    const std::optional<JpegFrame> frame = ReadJpegFrame(bytes);
    if (!frame || !PdfCanCarry(*frame)) return false;
    QByteArray pdf;
    QBuffer file(&pdf);
    file.open(QIODevice::WriteOnly);
    JpegPassThrough device(file);
    {
      QPdfWriter writer(&device);
      QPainter painter;
      if (!painter.begin(&writer)) return false;
      painter.drawImage(QRect(0, 0, 100, 100), device.StandIn(bytes, *frame));
      painter.end();
    }
    return device.Finish() && pdf.contains(jpeg);
  }();
  return works;
}

}  // namespace ts::print
