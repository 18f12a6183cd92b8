// Pictures that reach a PDF as their own JPEG streams. Qt's PDF writer stores every image it
// draws as its own JPEG re-encoding of the pixels; a JpegPassThrough device sits between the
// writer and the file: the painter draws a tiny stand-in image where the picture goes, and
// the device writes the picture's JPEG stream in place of the stand-in's image object as the
// bytes pass, then corrects the cross-reference table. Nothing of the file is held in memory
// but the table at its end and a few hundred bytes while an object is recognised.
//
// Threading: a device belongs to one job on one thread; ReadJpegFrame is pure.
#pragma once

#include <QIODevice>
#include <QImage>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ts::print {

// What a PDF reader needs to know of a JPEG stream to show it as an image.
struct JpegFrame {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1 (gray), 3 (colour) or 4 (CMYK)
  int Precision = 0;   // bits per sample
};

// The frame of a baseline, extended or progressive Huffman-coded JPEG stream (from its first
// start-of-frame segment), or nothing when the bytes are not such a stream or end before it.
std::optional<JpegFrame> ReadJpegFrame(std::span<const uint8_t> jpeg);

// True when a PDF image can carry the stream as it is: 8-bit samples, gray or colour.
bool PdfCanCarry(const JpegFrame& frame);

// A write-only device for Qt's PDF writer that puts JPEG streams in place of stand-in images
// and writes everything to `out` (open for writing, owned by the caller).
class JpegPassThrough : public QIODevice {
 public:
  explicit JpegPassThrough(QIODevice& out);
  ~JpegPassThrough() override;

  // The stand-in to draw for `jpeg` (whose frame PdfCanCarry accepts): the same image for
  // the same stream, so that the writer stores it, and the device the stream, once. The
  // bytes are copied.
  QImage StandIn(std::span<const uint8_t> jpeg, const JpegFrame& frame);

  // Called after the painter has ended: writes the corrected cross-reference table and the
  // trailer. False when writing to `out` failed, a stand-in that was drawn never reached the
  // device, or the table could not be corrected; the file is then not usable.
  bool Finish();

  // False once writing to `out` has failed.
  bool Healthy() const { return healthy_; }

  bool isSequential() const override { return true; }

  // True when Qt's PDF writer in this process stores stand-ins in the form the device
  // recognises (tried once, on a small document in memory). When it does not, pictures
  // are drawn from their pixels instead.
  static bool Works();

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  struct Picture;
  enum class Match { kNo, kYes, kNeedMore };

  void Scan();
  Match MatchStandIn(qsizetype* length, Picture** picture);
  void Emit(qsizetype count);
  void Put(const char* data, qsizetype size);
  bool WriteTable();
  qint64 Shifted(qint64 offset) const;

  QIODevice& out_;
  std::vector<Picture> pictures_;
  QByteArray held_;       // bytes received but not yet written
  qint64 heldAt_ = 0;     // the writer's offset of held_[0]
  bool inTable_ = false;  // the cross-reference table has begun: hold everything
  bool healthy_ = true;
  // Where an object was replaced (the writer's offset of its start) and by how many bytes
  // the file grew there.
  std::vector<std::pair<qint64, qint64>> shifts_;
};

}  // namespace ts::print
