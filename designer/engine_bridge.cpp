// The design view's calls into the engine. See engine_bridge.h.
#include "designer/engine_bridge.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/draw.h"
#include "render/layout.h"
#include "render/print_job.h"
#include "render/printer_setup.h"
#include "template/template_file.h"

namespace pagina::bridge {

bool LayoutArea(TTemplate& tmpl, TArea& area) {
  return pagina::LayoutArea(&tmpl, area) == LayoutOutcome::Overflow;
}

namespace {

// The background picture stretched over the whole design bitmap, computed only for the part:
// the source rectangle that maps onto the part (with two source pixels to spare, so that
// smooth sampling near the part's edges sees the same neighbours as a whole-bitmap stretch)
// is drawn with the whole stretch's scale.
void DrawBackgroundPart(QPainter& painter, const QImage& picture, QPoint origin, QSize part,
                        QSize fullSize) {
  const double sx = static_cast<double>(picture.width()) / fullSize.width();
  const double sy = static_cast<double>(picture.height()) / fullSize.height();
  const int x1 = std::max(0, static_cast<int>(std::floor(origin.x() * sx)) - 2);
  const int y1 = std::max(0, static_cast<int>(std::floor(origin.y() * sy)) - 2);
  const int x2 =
      std::min(picture.width(), static_cast<int>(std::ceil((origin.x() + part.width()) * sx)) + 2);
  const int y2 = std::min(picture.height(),
                          static_cast<int>(std::ceil((origin.y() + part.height()) * sy)) + 2);
  if (x2 <= x1 || y2 <= y1) return;
  const QRectF source(x1, y1, x2 - x1, y2 - y1);
  const QRectF target(x1 / sx, y1 / sy, (x2 - x1) / sx, (y2 - y1) / sy);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(target, picture, source);
}

// Whether an area's text can reach the part: its rectangle grown by its own height on every
// side (text stays within its box; the margin covers glyph overhang) meets the part.
bool AreaMayShow(const TTemplate& tmpl, const TArea& area, const QRect& part, QSize fullSize) {
  const TPixelRect r = AreaPixelRect(tmpl, area, fullSize.width(), fullSize.height());
  const int margin = std::abs(r.Bottom - r.Top) + 2;
  const QRect box = QRect(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                          QPoint(std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)))
                        .adjusted(-margin, -margin, margin, margin);
  return box.intersects(part);
}

}  // namespace

// The screen drawing of the engine (background stretched over the whole bitmap, then every
// area with a value, each with its font scaled to the bitmap's height) done through a
// painter shifted by `origin`, so only the part's pixels are computed and areas that cannot
// reach the part are skipped.
void DrawTemplateRegion(QImage& region, QPoint origin, QSize fullSize, const TTemplate& tmpl,
                        bool drawBack) {
  QPainter painter(&region);
  painter.translate(-origin);
  if (drawBack) {
    const QImage picture = PictureImage(tmpl);
    if (!picture.isNull()) DrawBackgroundPart(painter, picture, origin, region.size(), fullSize);
  }
  ts::gdi::PainterCanvas canvas(painter, fullSize.width(), fullSize.height(), 96, 96);
  const ts::gdi::Bitmap* layout = LayoutBitmap();
  const int32_t layoutHeight = layout ? layout->Height() : 0;
  const QRect part(origin, region.size());
  for (const auto& area : tmpl.Areas) {
    if (area->Value.empty() || !AreaMayShow(tmpl, *area, part, fullSize)) continue;
    SelectAreaFont(canvas, *area, fullSize.height(), layoutHeight);
    DrawArea(canvas, tmpl, *area, true, true);
  }
}

void DrawBackgroundRegion(QImage& region, QPoint origin, QSize fullSize, const TTemplate& tmpl) {
  const QImage picture = PictureImage(tmpl);
  if (picture.isNull()) return;
  QPainter painter(&region);
  painter.translate(-origin);
  DrawBackgroundPart(painter, picture, origin, region.size(), fullSize);
}

void DiscardScratchBitmap() { ReleaseScratchBitmap(); }

void LoadTemplateFile(TTemplate& tmpl, const ts::AnsiString& fileName, const ts::AnsiString& key) {
  pagina::LoadTemplateFile(tmpl, fileName, key,
                           [](TTemplate& loaded) { pagina::PrepareLayoutBitmap(&loaded, ""); });
}

void SaveTemplateFile(const TTemplate& tmpl, const ts::AnsiString& fileName,
                      const ts::AnsiString& key) {
  pagina::SaveTemplateFile(tmpl, fileName, key);
}

void PrintTemplate(const TTemplate& tmpl, const ts::AnsiString& printer, bool landscape,
                   double offsetH, double offsetV, TxAlign placement, const std::string& jobTitle) {
  pagina::PrintTemplate(&tmpl, printer, landscape, placement, offsetH, offsetV, jobTitle);
}

void PrintCalibrationPage(const ts::AnsiString& printer, bool landscape, double offsetH,
                          double offsetV) {
  pagina::PrintCalibrationPage(printer, landscape, offsetH, offsetV);
}

void PrepareLayoutBitmap(const TTemplate* tmpl, const ts::AnsiString& printer) {
  pagina::PrepareLayoutBitmap(tmpl, printer);
}

}  // namespace pagina::bridge
