// JPEG pass-through for PDF files written by Qt.
#include "platform/print/pdf_jpeg.h"

#include <QRegularExpression>
#include <vector>

namespace ts::print {

int JpegComponents(std::span<const uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return 0;
  size_t i = 2;
  while (i + 4 <= jpeg.size()) {
    if (jpeg[i] != 0xFF) return 0;
    const uint8_t marker = jpeg[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    const size_t length = (size_t{jpeg[i + 2]} << 8) | jpeg[i + 3];
    if (length < 2 || i + 2 + length > jpeg.size()) return 0;
    // SOF0..SOF2 (baseline, extended, progressive Huffman): components at offset 9.
    if (marker >= 0xC0 && marker <= 0xC2) return length >= 8 ? jpeg[i + 9] : 0;
    if (marker == 0xDA || marker == 0xD9) return 0;  // scan data before any frame header
    i += 2 + length;
  }
  return 0;
}

namespace {

// Rewrites the 10-digit offsets of the cross-reference table that now starts at `xref`, and
// the number after "startxref", moving every (original) offset after a move's position by
// its delta.
bool ShiftOffsets(QByteArray& pdf, qsizetype xref, const std::vector<std::pair<qsizetype, qsizetype>>& moves) {
  auto moved = [&](qsizetype off) {
    qsizetype out = off;
    for (const auto& [pos, delta] : moves)
      if (off > pos) out += delta;
    return out;
  };
  static const QRegularExpression head(R"(^xref\r?\n(\d+) (\d+)\r?\n)");
  const auto m = head.match(QString::fromLatin1(pdf.mid(xref, 64)));
  if (!m.hasMatch()) return false;
  const qsizetype count = m.captured(2).toLongLong();
  qsizetype entry = xref + m.capturedLength(0);
  for (qsizetype n = 0; n < count; ++n, entry += 20) {
    if (entry + 20 > pdf.size()) return false;
    if (pdf[entry + 17] != 'n') continue;
    bool ok = false;
    const qsizetype off = pdf.mid(entry, 10).toLongLong(&ok);
    if (!ok) return false;
    pdf.replace(entry, 10, QByteArray::number(moved(off)).rightJustified(10, '0'));
  }
  const qsizetype sx = pdf.lastIndexOf("startxref");
  if (sx < 0) return false;
  qsizetype numStart = sx + 9;
  while (numStart < pdf.size() && (pdf[numStart] == '\n' || pdf[numStart] == '\r' || pdf[numStart] == ' ')) ++numStart;
  qsizetype numEnd = numStart;
  while (numEnd < pdf.size() && pdf[numEnd] >= '0' && pdf[numEnd] <= '9') ++numEnd;
  bool ok = false;
  const qsizetype old = pdf.mid(numStart, numEnd - numStart).toLongLong(&ok);
  if (!ok) return false;
  pdf.replace(numStart, numEnd - numStart, QByteArray::number(moved(old)));
  return true;
}

}  // namespace

bool EmbedOriginalJpeg(QByteArray& pdf, int width, int height, std::span<const uint8_t> jpeg) {
  if (JpegComponents(jpeg) != 3) return false;
  const QByteArray dict = "/Subtype /Image\n/Width " + QByteArray::number(width) + "\n/Height " +
                          QByteArray::number(height) + "\n";
  const qsizetype at = pdf.indexOf(dict);
  if (at < 0) return false;
  const qsizetype dictEnd = pdf.indexOf(">>\nstream\n", at);
  if (dictEnd < 0) return false;
  const QByteArray header = pdf.mid(at, dictEnd - at);
  static const QRegularExpression lengthRef(R"(/Length (\d+) 0 R)");
  const auto lm = lengthRef.match(QString::fromLatin1(header));
  if (!header.contains("/Filter /DCTDecode") || !header.contains("/ColorSpace /DeviceRGB") ||
      !lm.hasMatch()) {
    return false;
  }
  const qsizetype dataStart = dictEnd + 10;
  const qsizetype dataEnd = pdf.indexOf("\nendstream", dataStart);
  // The length object: "N 0 obj\nDIGITS\nendobj".
  const QByteArray lengthObj = "\n" + lm.captured(1).toLatin1() + " 0 obj\n";
  const qsizetype lo = pdf.indexOf(lengthObj, dataEnd);
  const qsizetype xref = pdf.lastIndexOf("\nxref\n");
  if (dataEnd < 0 || lo < 0 || xref < lo) return false;
  const qsizetype valueStart = lo + lengthObj.size();
  const qsizetype valueEnd = pdf.indexOf('\n', valueStart);
  if (valueEnd < 0) return false;

  const QByteArray newValue = QByteArray::number(static_cast<qsizetype>(jpeg.size()));
  const qsizetype d1 = static_cast<qsizetype>(jpeg.size()) - (dataEnd - dataStart);
  const qsizetype d2 = newValue.size() - (valueEnd - valueStart);
  QByteArray out = pdf;
  // Later parts first, so earlier positions stay valid.
  out.replace(valueStart, valueEnd - valueStart, newValue);
  out.replace(dataStart, dataEnd - dataStart,
              QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size())));
  const qsizetype newXref = xref + 1 + d1 + d2;
  if (!ShiftOffsets(out, newXref, {{dataStart, d1}, {valueStart, d2}})) return false;
  pdf = std::move(out);
  return true;
}

}  // namespace ts::print
