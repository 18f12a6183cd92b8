// A sample cheque template that the project draws itself, for the demo, tests and
// benchmarks of every layer: a background JPEG of a blank cheque form and a cheque-like set
// of areas with Chinese descriptions. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "template/model.h"

namespace pagina {

// Encodes RGB pixels (3 bytes per pixel, rows top to bottom without padding) as a baseline
// JPEG at the given quality (1..100). Throws JpegError.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
                                int quality);

// A drawing of a blank cheque of widthPx x heightPx pixels: a tinted paper with a guilloche-
// like wave pattern, a border and a box for each area of SampleChequeTemplate (scaled from
// 240 x 80 mm). `grain` adds deterministic noise (0 = none, 255 = strongest), which makes
// the JPEG larger: about 2 MB needs a 3000 x 1000 picture with grain 48 at quality 95.
std::vector<uint8_t> SampleChequeJpeg(int32_t widthPx = 1920, int32_t heightPx = 640, int grain = 0,
                                      int quality = 90);

// The sample cheque template: 240 x 80 mm, default font "WenQuanYi Zen Hei" at index 9, with
// the areas date (split), payee, bankname, account (split), amountwords (multi-line),
// amount (split, right aligned), purpose (auto-wrapped), password (not printed, own font).
// The picture is SampleChequeJpeg() unless `jpeg` is given.
TTemplate SampleChequeTemplate(std::vector<uint8_t> jpeg = {});

}  // namespace pagina
