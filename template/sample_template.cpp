// The sample cheque: its areas and its drawn background picture.
#include "template/sample_template.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>

namespace pagina {

namespace {

// One row of the sample's area table, in millimetres, with the split and line counts copied into
// each TArea.
struct SampleArea {
  const char* id;
  const char* descUtf8;
  TxAreaType type;
  TxAlign align;
  double left, top, width, height;
  int32_t splitCount, lineCount;
};

// The form's size in millimetres; SampleChequeJpeg scales area outlines from it to the requested
// pixel size.
constexpr double kWidthMm = 240, kHeightMm = 80;

// SampleChequeTemplate reaches purpose and password by position 6 and 7, so reordering rows
// changes which areas get their overrides.
const SampleArea kAreas[] = {
    {"date", "出票日期（大写）", atSplitText, alLeft, 30, 8, 80, 7, 10, 0},
    {"payee", "收款人", atText, alLeft, 30, 18, 100, 7, 0, 0},
    {"bankname", "付款行名称", atText, alLeft, 150, 8, 80, 7, 0, 0},
    {"account", "出票人账号", atSplitText, alLeft, 150, 18, 80, 7, 19, 0},
    {"amountwords", "人民币（大写）", atMultiLineText, alLeft, 30, 28, 110, 14, 0, 2},
    {"amount", "小写金额", atSplitText, alRight, 150, 30, 80, 10, 12, 0},
    {"purpose", "用途", atText, alLeft, 30, 47, 100, 12, 0, 0},
    {"password", "密码", atText, alCenter, 150, 47, 80, 8, 0, 0},
};

}  // namespace

// Takes tightly packed RGB (pitch width * 3) and encodes with 4:2:0 subsampling; TurboJPEG
// allocates the output, which is copied out and freed on both the success and the failure path
// before any throw.
std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
                                int quality) {
  tjhandle h = tjInitCompress();
  if (h == nullptr) throw JpegError("cannot start the JPEG encoder");
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(h, rgb.data(), width, width * 3, height, TJPF_RGB, &out, &size,
                             TJSAMP_420, quality, 0);
  std::vector<uint8_t> jpeg;
  if (rc == 0) jpeg.assign(out, out + size);
  // The error text is read before tjDestroy, while the handle still holds it.
  const std::string error = rc == 0 ? "" : tjGetErrorStr2(h);
  tjFree(out);
  tjDestroy(h);
  if (rc != 0) throw JpegError("cannot encode the JPEG image: " + error);
  return jpeg;
}

std::vector<uint8_t> SampleChequeJpeg(int32_t widthPx, int32_t heightPx, int grain, int quality) {
  std::vector<uint8_t> rgb(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx) * 3);
  // Pixels per millimetre on each axis; at 240 x 80 px both are 1, so the date box spans x 30..110
  // and y 8..15.
  const double sx = widthPx / kWidthMm, sy = heightPx / kHeightMm;
  auto inBox = [&](int x, int y, const SampleArea& a) {
    // Edges truncate toward zero, and inBox is true only on the box outline, not its interior.
    const int l = static_cast<int>(a.left * sx), r = static_cast<int>((a.left + a.width) * sx);
    const int t = static_cast<int>(a.top * sy), b = static_cast<int>((a.top + a.height) * sy);
    const bool onX = (x == l || x == r) && y >= t && y <= b;
    const bool onY = (y == t || y == b) && x >= l && x <= r;
    return onX || onY;
  };
  // A fixed seed makes the grain, and thus the encoded bytes, the same for the same arguments.
  uint32_t noise = 0x2545F491u;
  for (int y = 0; y < heightPx; ++y) {
    for (int x = 0; x < widthPx; ++x) {
      // wave lies in 0..1, so the tint runs r 216..236 and g 236..246 with b fixed at 238.
      const double wave = std::sin(x * 0.05 + std::sin(y * 0.08) * 3.0) * 0.5 + 0.5;
      int r = 236 - static_cast<int>(wave * 20), g = 246 - static_cast<int>(wave * 10), b = 238;
      // A 6-pixel frame around the whole picture is drawn in the line colour.
      const bool border = x < 6 || y < 6 || x >= widthPx - 6 || y >= heightPx - 6;
      bool line = border;
      for (const auto& a : kAreas) line = line || inBox(x, y, a);
      if (line) r = 40, g = 110, b = 70;
      if (grain > 0) {
        // One xorshift step per pixel; for grain 2, noise % 5 - 2 gives n in -2..2, added equally
        // to all three channels.
        noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
        const int n = static_cast<int>(noise % static_cast<uint32_t>(2 * grain + 1)) - grain;
        r += n, g += n, b += n;
      }
      uint8_t* p =
          &rgb[(static_cast<size_t>(y) * static_cast<size_t>(widthPx) + static_cast<size_t>(x)) *
               3];
      // Grain can push a channel past 0 or 255, so each is clamped before narrowing.
      p[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
    }
  }
  return EncodeJpeg(rgb, widthPx, heightPx, quality);
}

TTemplate SampleChequeTemplate(std::vector<uint8_t> jpeg) {
  TTemplate t;
  t.ID = "cheque-transfer";
  t.Desc = ts::Utf8ToAnsi("转账支票（示例）");
  t.Width = kWidthMm;
  t.Height = kHeightMm;
  t.FontName = "WenQuanYi Zen Hei";
  t.FontSize = 9;
  t.File = "cheque.jpg";
  t.IsDrawBack = true;
  t.IsPrintBack = false;
  for (const auto& s : kAreas) {
    auto a = std::make_unique<TArea>();
    a->ID = s.id;
    a->Desc = ts::Utf8ToAnsi(s.descUtf8);
    a->AreaType = s.type;
    a->Align = s.align;
    a->Left = s.left;
    a->Top = s.top;
    a->Width = s.width;
    a->Height = s.height;
    a->SplitCount = s.splitCount;
    a->LineCount = s.lineCount;
    a->FontName = t.FontName;
    // Every area starts from the template's font name and size index (9, 4.32 mm).
    a->MaxFontSize = t.FontSize;
    a->IsPrint = true;
    t.Areas.push_back(std::move(a));
  }
  // Positions 6 and 7 follow kAreas: purpose wraps and may use index 10 (3.7 mm); password is not
  // printed and uses another font.
  TArea& purpose = *t.Areas[6];
  purpose.IsAutoWrap = true;
  purpose.MaxFontSize = 10;
  TArea& password = *t.Areas[7];
  password.IsPrint = false;
  password.FontName = "WenQuanYi Micro Hei";
  // An empty argument draws the picture with SampleChequeJpeg's own defaults; given bytes are kept
  // as they are.
  t.Picture.SetJpeg(jpeg.empty() ? SampleChequeJpeg() : std::move(jpeg));
  return t;
}

}  // namespace pagina
