// The design view's and the control's calls into the template engine (files, layout,
// drawing, printer set-up, printing), gathered in one place so that the view reads like its
// algorithms and the engine's signatures are adapted once.
//
// Threading: the engine has no locks; callers run on the control's thread and the control
// serialises the members that reach here with ControlLock.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <string>

#include "common/codepage.h"
#include "template/model.h"

namespace pagina::bridge {

// Recomputes the area's FontHeight and Lines for its size, font and value (on LayoutBitmap,
// preparing it first when absent). Returns true when no size down to the 2 mm floor fit the
// value (the kind's fallback filled Lines). Engine exceptions pass through.
bool LayoutArea(TTemplate& tmpl, TArea& area);

// The background picture stretched over a design bitmap of fullSize pixels, drawn only for
// the part `region` covers (`origin` is the design bitmap's pixel at its top-left). Nothing
// when the template has no decodable picture.
void DrawBackgroundRegion(QImage& region, QPoint origin, QSize fullSize, const TTemplate& tmpl);

// Draws the part of the design bitmap that `region` covers: the design bitmap is
// fullSize pixels and shows the whole form (background when drawBack, then the values), and
// `region`'s top-left pixel is the design bitmap's pixel `origin`. Only the region's pixels
// are computed, so the cost and memory follow the region, not the whole bitmap.
void DrawTemplateRegion(QImage& region, QPoint origin, QSize fullSize, const TTemplate& tmpl,
                        bool drawBack);

// Releases the engine's scratch bitmap of screen drawing (recreated by the next drawing).
void DiscardScratchBitmap();

// Reads a template file into an empty template. Throws what the file layer throws; a
// damaged file throws after filling `tmpl` with what could be read.
void LoadTemplateFile(TTemplate& tmpl, const ts::AnsiString& fileName, const ts::AnsiString& key);

// Writes the template to a file (created or truncated). Throws on failure; `tmpl` unchanged.
void SaveTemplateFile(const TTemplate& tmpl, const ts::AnsiString& fileName,
                      const ts::AnsiString& key);

// Prints one copy of the template's values as a job named `jobTitle` (UTF-8; empty: the
// library's own name). Throws on a printer failure.
void PrintTemplate(const TTemplate& tmpl, const ts::AnsiString& printer, bool landscape,
                   double offsetH, double offsetV, TxAlign placement,
                   const std::string& jobTitle = {});

// Sets the printer up with these arguments and prints the calibration page.
void PrintCalibrationPage(const ts::AnsiString& printer, bool landscape, double offsetH,
                          double offsetV);

// Printer set-up in portrait with zero offsets, then LayoutBitmap sized to `tmpl` when one is
// given. No area is laid out again.
void PrepareLayoutBitmap(const TTemplate* tmpl, const ts::AnsiString& printer);

}  // namespace pagina::bridge
