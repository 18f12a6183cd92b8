// JPEG decoding of the background picture through the TurboJPEG interface.
#include "template/picture.h"

#include <turbojpeg.h>

#include <limits>
#include <string>

namespace pagina {

namespace {

// Owns one TurboJPEG decompressor handle.
class Decompressor {
 public:
  // A null handle throws here, so get() never returns null to the TurboJPEG calls.
  Decompressor() : handle_(tjInitDecompress()) {
    if (handle_ == nullptr) throw JpegError("cannot start the JPEG decoder");
  }
  // Copies are deleted so a handle is destroyed by exactly one owner.
  ~Decompressor() { tjDestroy(handle_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  tjhandle get() const { return handle_; }

  // The message belongs to this handle, so it is read while the handle is still alive.
  std::string LastError() const { return tjGetErrorStr2(handle_); }

 private:
  tjhandle handle_;
};

// TurboJPEG takes the length as unsigned long; a larger span is refused instead of truncated, and
// empty data is refused here, which is why Verify on an empty picture throws.
unsigned long CheckedSize(std::span<const uint8_t> jpeg) {
  if (jpeg.empty()) throw JpegError("the picture holds no JPEG data");
  if (jpeg.size() > std::numeric_limits<unsigned long>::max())
    throw JpegError("the JPEG data is too large");
  return static_cast<unsigned long>(jpeg.size());
}

std::pair<int32_t, int32_t> ReadHeader(const Decompressor& d, std::span<const uint8_t> jpeg) {
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(d.get(), jpeg.data(), CheckedSize(jpeg), &width, &height, &subsamp,
                          &colorspace) != 0)
    throw JpegError("the picture is not a JPEG image: " + d.LastError());
  if (width <= 0 || height <= 0) throw JpegError("the JPEG image has no pixels");
  // The product is taken in int64 so two large int dimensions cannot overflow before the
  // comparison.
  if (static_cast<int64_t>(width) * height > kMaxPicturePixels)
    throw JpegError("the JPEG image is larger than " + std::to_string(kMaxPicturePixels) +
                    " pixels");
  return {width, height};
}

}  // namespace

TDecodedImage DecodeJpeg(std::span<const uint8_t> jpeg) {
  Decompressor d;
  // The header checks run before Pixels is sized, so a refused image never allocates its buffer.
  auto [width, height] = ReadHeader(d, jpeg);
  TDecodedImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // TJFLAG_STOPONWARNING: a truncated or corrupt stream is an error, not a grey picture.
  if (tjDecompress2(d.get(), jpeg.data(), CheckedSize(jpeg), image.Pixels.data(), width, width * 4,
                    height, TJPF_RGBX, TJFLAG_STOPONWARNING) != 0)
    throw JpegError("the JPEG image cannot be decoded: " + d.LastError());
  return image;
}

// Resetting the cache frees the old image, so the next Decoded decodes the new bytes.
void TPicture::SetJpeg(std::vector<uint8_t> jpeg) {
  jpeg_ = std::move(jpeg);
  decoded_.reset();
}

void TPicture::Clear() {
  jpeg_.clear();
  decoded_.reset();
}

const TDecodedImage& TPicture::Decoded() const {
  // If DecodeJpeg throws, decoded_ stays empty and the bytes are untouched, so a later call
  // retries and throws again.
  if (!decoded_) decoded_ = std::make_shared<const TDecodedImage>(DecodeJpeg(jpeg_));
  return *decoded_;
}

std::pair<int32_t, int32_t> TPicture::HeaderSize() const {
  // Uses its own decompressor and leaves the decoded cache alone.
  Decompressor d;
  return ReadHeader(d, jpeg_);
}

}  // namespace pagina
