// The design view's calls into the engine. See engine_bridge.h.
#include "designer/engine_bridge.h"

#include <QPainter>

#include "render/draw.h"
#include "render/layout.h"
#include "render/print_job.h"
#include "render/printer_setup.h"
#include "template/template_file.h"

namespace pagina::bridge {

void LayoutArea(TTemplate& tmpl, TArea& area) { pagina::LayoutArea(&tmpl, area); }

// The screen drawing of the engine (background stretched over the whole bitmap, then every
// area with a value, each with its font scaled to the bitmap's height) done through a
// painter shifted by `origin`, so only the region's pixels are touched.
void DrawTemplateRegion(QImage& region, QPoint origin, QSize fullSize, const TTemplate& tmpl,
                        bool drawBack) {
  QPainter painter(&region);
  painter.translate(-origin);
  ts::gdi::PainterCanvas canvas(painter, fullSize.width(), fullSize.height(), 96, 96);
  const ts::gdi::Rect whole{0, 0, fullSize.width(), fullSize.height()};
  if (drawBack) {
    const QImage picture = PictureImage(tmpl);
    if (!picture.isNull()) canvas.StretchDraw(whole, picture);
  }
  const ts::gdi::Bitmap* layout = LayoutBitmap();
  const int32_t layoutHeight = layout ? layout->Height() : 0;
  for (const auto& area : tmpl.Areas) {
    if (area->Value.empty()) continue;
    SelectAreaFont(canvas, *area, fullSize.height(), layoutHeight);
    DrawArea(canvas, tmpl, *area, true, true);
  }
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
                   double offsetH, double offsetV, TxAlign placement) {
  pagina::PrintTemplate(&tmpl, printer, landscape, placement, offsetH, offsetV);
}

void PrintCalibrationPage(const ts::AnsiString& printer, bool landscape, double offsetH,
                          double offsetV) {
  pagina::PrintCalibrationPage(printer, landscape, offsetH, offsetV);
}

void PrepareLayoutBitmap(const TTemplate* tmpl, const ts::AnsiString& printer) {
  pagina::PrepareLayoutBitmap(tmpl, printer);
}

}  // namespace pagina::bridge
