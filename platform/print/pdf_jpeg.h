// Puts a picture's own JPEG stream into a PDF that Qt wrote, in place of the copy Qt
// re-encoded from the decoded pixels, so a printed background reaches the spool exactly as
// the template carries it. Pure functions on bytes; safe from any thread.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <span>

namespace ts::print {

// The number of colour components of a baseline or progressive JPEG stream (from its first
// start-of-frame segment), or 0 when the bytes are not such a stream.
int JpegComponents(std::span<const uint8_t> jpeg);

// Replaces the stream of the first DCT-encoded RGB image of `width` x `height` pixels in
// `pdf` (a PDF written by Qt: uncompressed object headers, an indirect /Length, a classic
// cross-reference table) by `jpeg`, and corrects the length and the cross-reference
// offsets. Returns false, leaving `pdf` unchanged, when the JPEG is not a 3-component stream
// or no such image (or a part of the structure it relies on) is found.
bool EmbedOriginalJpeg(QByteArray& pdf, int width, int height, std::span<const uint8_t> jpeg);

}  // namespace ts::print
