// Bitmap on a lazily allocated QImage.
#include "platform/gdi/bitmap.h"

#include <new>

namespace ts::gdi {

// Reports the bitmap's logical size as its surface even before any pixels exist, and starts at 96
// dots per inch.
class Bitmap::BitmapCanvas : public Canvas {
 public:
  explicit BitmapCanvas(Bitmap& owner) : Canvas(96, 96), owner_(owner) {}
  Rect ClipRect() const override { return {0, 0, owner_.width_, owner_.height_}; }

 protected:
  // Every drawing call comes here, so the first one allocates the pixels; the painter then stays
  // active until Image, SetSize, Assign or the destructor ends it.
  QPainter& Painter() override { return owner_.BeginPainting(); }

 private:
  Bitmap& owner_;
};

Bitmap::Bitmap() : canvas_(std::make_unique<BitmapCanvas>(*this)) {}

Bitmap::Bitmap(int32_t width, int32_t height) : Bitmap() { SetSize(width, height); }

Bitmap::~Bitmap() { EndPainting(); }

void Bitmap::SetSize(int32_t width, int32_t height) {
  // The painter is ended before image_ is replaced, since it may still be drawing on the old
  // image.
  EndPainting();
  width_ = width < 0 ? 0 : width;
  height_ = height < 0 ? 0 : height;
  image_ = QImage();
}

void Bitmap::SetDpi(int32_t dpiX, int32_t dpiY) { canvas_->SetDpi(dpiX, dpiY); }

Canvas& Bitmap::GetCanvas() { return *canvas_; }

void Bitmap::Allocate() {
  // A zero width or height leaves the image null, which BeginPainting and Image treat as an empty
  // bitmap.
  if (!image_.isNull() || width_ == 0 || height_ == 0) return;
  image_ = QImage(width_, height_, QImage::Format_RGB32);
  if (image_.isNull()) throw std::bad_alloc();
  image_.fill(Qt::white);
}

QPainter& Bitmap::BeginPainting() {
  if (painter_.isActive()) return painter_;
  Allocate();
  if (image_.isNull()) {
    // An empty bitmap: drawing on it has no effect.
    static thread_local QImage sink(1, 1, QImage::Format_RGB32);
    painter_.begin(&sink);
  } else {
    painter_.begin(&image_);
  }
  return painter_;
}

void Bitmap::EndPainting() {
  if (painter_.isActive()) painter_.end();
}

const QImage& Bitmap::Image() {
  EndPainting();
  Allocate();
  return image_;
}

void Bitmap::Assign(const QImage& image) {
  EndPainting();
  image_ = image.convertToFormat(QImage::Format_RGB32);
  width_ = image_.width();
  height_ = image_.height();
}

}  // namespace ts::gdi
