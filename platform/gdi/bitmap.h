// A bitmap with a canvas (the graphics interface's bitmap object) on a QImage. Its pixels are
// allocated only when something draws on it or asks for the image, so a large bitmap used only
// to measure text (the layout bitmap at printer resolution) costs no memory.
// Not thread-safe: one bitmap is used by one thread at a time.
#pragma once

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>

#include "platform/gdi/canvas.h"

namespace ts::gdi {

class Bitmap {
 public:
  // An empty (0 x 0) bitmap at 96 dots per inch.
  Bitmap();
  Bitmap(int32_t width, int32_t height);
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Gives the bitmap a new size; its contents become white (allocated lazily). Negative sizes
  // are taken as 0. Canvas state (font, pen, brush) is kept.
  void SetSize(int32_t width, int32_t height);
  // The resolution the canvas reports (for sizes in points); does not change the pixels.
  void SetDpi(int32_t dpiX, int32_t dpiY);

  Canvas& GetCanvas();
  // True once pixels exist (something drew, or Image was called).
  bool HasPixels() const { return !image_.isNull(); }
  // The pixels (allocating white ones if needed) with every drawing so far applied.
  // Throws std::bad_alloc when the pixels cannot be allocated.
  const QImage& Image();
  // Replaces the contents with `image` (its size becomes the bitmap's size).
  void Assign(const QImage& image);

 private:
  class BitmapCanvas;
  QPainter& BeginPainting();
  void EndPainting();
  void Allocate();

  int32_t width_ = 0;
  int32_t height_ = 0;
  QImage image_;
  QPainter painter_;
  std::unique_ptr<BitmapCanvas> canvas_;
};

}  // namespace ts::gdi
