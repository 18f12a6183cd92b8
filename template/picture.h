// The background picture of a template: the original JPEG bytes, kept as they were read so
// that a save writes them back unchanged, and their decoded pixels, made on first request
// and cached. Not thread-safe: one template (and its picture) is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace pagina {

// Decoded pixels: 4 bytes per pixel in the order R, G, B, X (X is 0xFF), rows top to bottom,
// each row exactly Width * 4 bytes (no padding).
struct TDecodedImage {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Pixels;
};

// The largest picture decoded, in pixels (8192 x 8192, a 600 dpi scan of a form of about
// 35 x 35 cm); a larger one is refused as a JpegError so that a hostile header cannot make
// the engine allocate gigabytes.
inline constexpr int64_t kMaxPicturePixels = int64_t{8192} * 8192;

// Thrown when JPEG bytes cannot be decoded; the message says why.
class JpegError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TPicture {
 public:
  TPicture() = default;

  // True when the picture holds no JPEG bytes.
  bool Empty() const { return jpeg_.empty(); }

  // The JPEG stream exactly as it was given (empty when Empty()).
  const std::vector<uint8_t>& JpegBytes() const { return jpeg_; }

  // Replaces the picture with a JPEG stream; nothing is decoded yet (see Decoded, Verify).
  void SetJpeg(std::vector<uint8_t> jpeg);

  // Makes the picture empty and drops any decoded pixels.
  void Clear();

  // Decodes the whole stream now and keeps the pixels, so that a damaged stream is found at
  // once. Throws JpegError (the picture stays as it was given) when the bytes are not a
  // complete, decodable JPEG image, or when the picture is empty.
  void Verify() const { Decoded(); }

  // The decoded pixels, decoding on the first call and returning the cached image after.
  // Throws JpegError as Verify does. The reference stays valid until SetJpeg or Clear.
  const TDecodedImage& Decoded() const;

  // Width and height in pixels read from the stream's header only (no full decode).
  // Throws JpegError when the header cannot be read.
  std::pair<int32_t, int32_t> HeaderSize() const;

 private:
  std::vector<uint8_t> jpeg_;
  mutable std::shared_ptr<const TDecodedImage> decoded_;
};

// Decodes a JPEG stream into RGBX pixels (see TDecodedImage). Throws JpegError when the
// stream is not a complete JPEG image or has more than kMaxPicturePixels pixels.
TDecodedImage DecodeJpeg(std::span<const uint8_t> jpeg);

}  // namespace pagina
