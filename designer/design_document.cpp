// The control's editing face. See design_document.h and design_document_impl.h.
#include "designer/design_document_impl.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "designer/engine_bridge.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/gui.h"
#include "platform/print/printer.h"
#include "render/page_placement.h"
#include "render/print_pages.h"
#include "render/printer_setup.h"
#include "render/qstring_ansi.h"
#include "template/template_errors.h"

namespace pagina {

namespace {

// Distance each copy moves right and down before it is clamped onto the form; an area at left 10
// mm lands at 15 mm unless the form's width minus the area's width is smaller.
constexpr double kDuplicateShiftMm = 5;
// A new area's default size when the user only clicked.
constexpr double kMinNewSideMm = 2.5;

// False for negative indexes, including -1 (no area), and for indexes at or past the end of the
// area list.
bool ValidIndex(const TTemplate& t, int i) {
  return i >= 0 && i < static_cast<int>(t.Areas.size());
}

}  // namespace

namespace {
// Carries the settings' offsets and scale factors into the correction that both the preview
// drawing and the printing receive.
PrintCorrection CorrectionOf(const PreviewSettings& s) {
  return {s.offsetHmm, s.offsetVmm, s.scaleX, s.scaleY};
}

// The name, as the system lists it, of the printer `name` names (letter case aside). A
// print goes to exactly that printer: a name that is no printer's is refused here, before
// anything is printed, instead of leaving the current printer to print.
std::string RequireListedPrinter(const QString& name) {
  // A blank or whitespace-only name is refused before the system's printer list is read at all.
  if (name.trimmed().isEmpty()) throw ts::print::PrintError("No printer is chosen.");
  ts::gdi::EnsureGuiApplication();
  const std::optional<std::string> listed = ts::print::Printers().ListedName(name.toStdString());
  if (!listed) {
    throw ts::print::PrintError("There is no printer named \"" + name.toStdString() +
                                "\" on this computer.");
  }
  return *listed;
}
}  // namespace

// Each mouse edit first ends any run of mergeable checkpoints, so a drag never merges with earlier
// arrow-key nudges. It then records a step labelled as a move when the press was inside the area,
// and as a resize for any other hit zone.
TDesignDocument::TDesignDocument(TShowFrame& view) : view_(view) {
  view_.EditStarting = [this](TShowFrame* view) {
    history_.EndMerge();
    Checkpoint(view->HitZone == hzInside ? moveLabel_ : resizeLabel_);
  };
}

// Drops the hook so the view cannot call into a destroyed document.
TDesignDocument::~TDesignDocument() { view_.EditStarting = nullptr; }

// Null unless the view can draw the template; adding and duplicating need this, while the other
// edits only need a current template.
TTemplate* TDesignDocument::T() const {
  return view_.Drawable() ? view_.CurrentTemplate() : nullptr;
}

// Precondition: a current template. Besides the template, one overflow flag per area is kept, in
// area order, so Restore can lay out again just those areas.
TemplateState TDesignDocument::Capture() const {
  const TTemplate& t = *view_.CurrentTemplate();
  std::vector<bool> overflow;
  overflow.reserve(t.Areas.size());
  for (const auto& a : t.Areas) overflow.push_back(view_.Overflows(*a));
  return TemplateState::Capture(t, overflow);
}

// The view forgets every area before ApplyTo replaces them. Afterwards only areas captured as
// overflowing are laid out again, so state.Overflow must hold one flag per restored area.
void TDesignDocument::Restore(const TemplateState& state) {
  TTemplate& t = *view_.CurrentTemplate();
  for (const auto& a : t.Areas) view_.ForgetArea(*a);
  state.ApplyTo(t);
  for (size_t i = 0; i < t.Areas.size(); ++i) {
    if (state.Overflow[i]) view_.LayoutOne(*t.Areas[i]);
  }
  view_.Redraw();
}

void TDesignDocument::Checkpoint(const QString& label, bool mergeable) {
  if (!view_.CurrentTemplate()) return;
  history_.Checkpoint(label, Capture(), mergeable);
}

void TDesignDocument::EndMerge() { history_.EndMerge(); }
bool TDesignDocument::CanUndo() const { return history_.CanUndo(); }
bool TDesignDocument::CanRedo() const { return history_.CanRedo(); }
QString TDesignDocument::UndoLabel() const { return history_.UndoLabel(); }
QString TDesignDocument::RedoLabel() const { return history_.RedoLabel(); }

// The current state goes to the history so it can become the redo step; Restore runs only when a
// state comes back, and the return value says whether it did.
bool TDesignDocument::Undo() {
  if (!view_.CurrentTemplate()) return false;
  std::optional<TemplateState> s = history_.Undo(Capture());
  if (s) Restore(*s);
  return s.has_value();
}

bool TDesignDocument::Redo() {
  if (!view_.CurrentTemplate()) return false;
  std::optional<TemplateState> s = history_.Redo(Capture());
  if (s) Restore(*s);
  return s.has_value();
}

// After clearing, the saved state is the open template, or none when no template is open.
void TDesignDocument::ResetHistory() {
  history_.Clear();
  saved_.reset();
  if (view_.CurrentTemplate()) saved_ = Capture();
}

void TDesignDocument::MarkSaved() {
  if (view_.CurrentTemplate()) saved_ = Capture();
}

// Without a saved state, as after NewTemplate, any open template counts as modified; otherwise a
// fresh capture is compared with the saved one.
bool TDesignDocument::IsModified() const {
  if (!view_.CurrentTemplate()) return false;
  return !saved_ || !Capture().SameDocument(*saved_);
}

bool TDesignDocument::HasTemplate() const { return T() != nullptr; }

// Split areas report their cell count and all other kinds -1; without a template the list is
// empty.
std::vector<DocumentArea> TDesignDocument::Areas() const {
  std::vector<DocumentArea> list;
  const TTemplate* t = view_.CurrentTemplate();
  if (!t) return list;
  for (const auto& a : t->Areas) {
    list.push_back({ToQString(a->ID), ToQString(a->Desc), ToQString(a->Value),
                    QRectF(a->Left, a->Top, a->Width, a->Height), a->Selected, view_.Overflows(*a),
                    a->AreaType == atSplitText ? a->SplitCount : -1});
  }
  return list;
}

// Only this area is laid out again, which keeps its overflow flag in Areas current; no undo step
// is recorded.
void TDesignDocument::SetValueAt(int index, const QString& value) {
  TTemplate* t = view_.CurrentTemplate();
  if (!t || !ValidIndex(*t, index)) return;
  TArea& a = *t->Areas[index];
  a.Value = FromQString(value);
  view_.LayoutOne(a);
  view_.Redraw();
}

// Clears every selection and the multi-selection flag first; an invalid index leaves nothing
// selected but still redraws.
void TDesignDocument::SelectIndex(int index) {
  TTemplate* t = view_.CurrentTemplate();
  if (!t) return;
  for (auto& a : t->Areas) a->Selected = false;
  t->MultiSelected = false;
  t->SelectedIndex = ValidIndex(*t, index) ? index : -1;
  if (t->SelectedIndex >= 0) t->Areas[index]->Selected = true;
  view_.Redraw();
}

// Precondition: a current template. With areas A1 and A3 the first free identifier is A2; the loop
// ends because the list is finite.
AnsiString TDesignDocument::FreeId() const {
  const TTemplate& t = *view_.CurrentTemplate();
  for (int n = 1;; ++n) {
    const AnsiString id = "A" + std::to_string(n);
    if (std::none_of(t.Areas.begin(), t.Areas.end(), [&](auto& a) { return a->ID == id; })) {
      return id;
    }
  }
}

// normalized() makes a drag from bottom-right to top-left give a positive size. A bare click gives
// a 2.5 x 2.5 mm area. Returns -1 when the template cannot be drawn.
int TDesignDocument::AddArea(const QRectF& mm) {
  TTemplate* t = T();
  if (!t) return -1;
  const QRectF r = mm.normalized();
  auto area = std::make_unique<TArea>();
  area->ID = FreeId();
  area->Left = r.left();
  area->Top = r.top();
  area->Width = std::max(r.width(), kMinNewSideMm);
  area->Height = std::max(r.height(), kMinNewSideMm);
  area->FontName = t->FontName;
  area->MaxFontSize = t->FontSize;
  area->IsPrint = true;
  t->Areas.push_back(std::move(area));
  const int index = static_cast<int>(t->Areas.size()) - 1;
  SelectIndex(index);
  return index;
}

int TDesignDocument::DeleteSelected() {
  TTemplate* t = view_.CurrentTemplate();
  if (!t) return 0;
  int removed = 0;
  // erase returns the next iterator, so adjacent selected areas are all removed. The view forgets
  // each area before it is destroyed.
  for (auto it = t->Areas.begin(); it != t->Areas.end();) {
    if ((*it)->Selected) {
      view_.ForgetArea(**it);
      it = t->Areas.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  if (removed > 0) {
    t->SelectedIndex = -1;
    t->MultiSelected = false;
    view_.Redraw();
  }
  return removed;
}

// The originals are deselected and the copies are collected first, then appended after the loop,
// so the loop never sees its own copies. Clamp: on a 100 mm form, an 8 mm wide area at 90 gets
// min(95, 92) = 92. An area wider than the form goes to 0.
int TDesignDocument::DuplicateSelected() {
  TTemplate* t = T();
  if (!t) return 0;
  std::vector<std::unique_ptr<TArea>> copies;
  for (auto& a : t->Areas) {
    if (!a->Selected) continue;
    a->Selected = false;
    auto copy = std::make_unique<TArea>(*a);
    copy->Left = std::min(copy->Left + kDuplicateShiftMm, std::max(0.0, t->Width - copy->Width));
    copy->Top = std::min(copy->Top + kDuplicateShiftMm, std::max(0.0, t->Height - copy->Height));
    copy->Selected = true;
    copies.push_back(std::move(copy));
  }
  // Each copy gets its identifier only after the previous copy is in the list, so FreeId sees the
  // earlier copies and never hands out the same identifier twice.
  for (auto& c : copies) {
    c->ID = FreeId();
    t->Areas.push_back(std::move(c));
    view_.LayoutOne(*t->Areas.back());
  }
  const int n = static_cast<int>(copies.size());
  if (n > 0) {
    // The last copy becomes the selected index; the multi-selection flag is set only for two or
    // more copies.
    t->SelectedIndex = static_cast<int32_t>(t->Areas.size()) - 1;
    t->MultiSelected = n > 1;
    view_.Redraw();
  }
  return n;
}

void TDesignDocument::NewTemplate(const QByteArray& jpeg, double widthMm, double heightMm,
                                  const QString& name) {
  // The negated comparisons also reject NaN, since every comparison with NaN is false; isfinite
  // rejects infinity.
  if (!(widthMm > 0) || !(heightMm > 0) || !std::isfinite(widthMm) || !std::isfinite(heightMm)) {
    throw std::invalid_argument("The form's width and height must be positive numbers of mm.");
  }
  TTemplate t;
  t.Picture.SetJpeg(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
  // Runs before the view's template is replaced, so a bad picture leaves the open template as it
  // was.
  t.Picture.Verify();  // throws JpegError with the reason
  t.ID = FromQString(name);
  t.Desc = t.ID;
  t.Width = widthMm;
  t.Height = heightMm;
  t.FontName = kNewTemplateFont;
  t.FontSize = kNewTemplateFontSize;
  t.IsDrawBack = true;
  view_.ReplaceTemplate(std::move(t));
  // ResetHistory takes the new template as saved; clearing saved_ afterwards makes it count as
  // modified.
  ResetHistory();
  saved_.reset();
}

OpenOutcome TDesignDocument::OpenFile(const QString& file, const QString& key,
                                      const std::function<bool(const QString&)>& showDamaged) {
  OpenOutcome o;
  TTemplate loaded;
  // Loading into a local template keeps the open one intact on any failure.
  try {
    bridge::LoadTemplateFile(loaded, file.toStdString(), FromQString(key));
    o.read = true;
  } catch (const TemplateDamagedError& e) {
    o.error = QString::fromStdString(e.what());
    // A damaged file is shown only when a callback is given and answers true; otherwise the reason
    // is returned and nothing changes.
    o.shown = showDamaged && showDamaged(o.error);
    if (!o.shown) return o;
  } catch (const std::exception& e) {
    o.error = QString::fromStdString(e.what());
    return o;
  }
  view_.ReplaceTemplate(std::move(loaded));
  ResetHistory();
  return o;
}

// Zero, negative and NaN grids all turn snapping off.
void TDesignDocument::SetSnap(double gridMm) { view_.SnapMm = gridMm > 0 ? gridMm : 0; }
int32_t TDesignDocument::Zoom() const { return view_.Zoom; }
void TDesignDocument::SetZoom(int32_t zoom, QPoint anchor) { view_.ZoomTo(zoom, anchor); }

void TDesignDocument::SetMarkOverflow(bool on) {
  view_.MarkOverflow = on;
  view_.Redraw();
}

PagePreview TDesignDocument::Preview(const PreviewSettings& s, int maxSide) {
  PagePreview p;
  const TTemplate* t = T();
  if (!t) return p;
  try {
    // A setup failure is returned as the preview's error rather than thrown.
    SetupPrinter(FromQString(s.printer), s.landscape, s.offsetHmm, s.offsetVmm);
  } catch (const std::exception& e) {
    p.error = QString::fromStdString(e.what());
    return p;
  }
  const TPrinterMetrics m = PrinterMetrics;
  if (m.DpiX <= 0 || m.DpiY <= 0 || m.PageWidth <= 0 || m.PageHeight <= 0) {
    p.error = QStringLiteral("The printer reports no page size.");
    return p;
  }
  // Pixels over dots per inch times 25.4: 2480 pixels at 300 dpi is about 209.97 mm.
  p.pageWidthMm = m.PageWidth * 25.4 / m.DpiX;
  p.pageHeightMm = m.PageHeight * 25.4 / m.DpiY;
  // Where the print puts the form: the offsets and, in landscape, the placement.
  p.fits = FormFitsPaper(m, *t, static_cast<TxAlign>(s.placement), s.scaleX, s.scaleY);
  if (maxSide <= 0) return p;
  // The scale never enlarges. A 2480 x 3508 page with maxSide 700 scales by about 0.2, giving
  // roughly 495 x 700 pixels; max(1, …) keeps each side at least one pixel.
  const double scale =
      std::min(1.0, static_cast<double>(maxSide) / std::max(m.PageWidth, m.PageHeight));
  QImage page(std::max(1, static_cast<int>(m.PageWidth * scale)),
              std::max(1, static_cast<int>(m.PageHeight * scale)), QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The painter's scale lets the canvas draw in printer pixels. Its scope closes before the
    // image is copied into the result, so painting has finished.
    QPainter painter(&page);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.scale(scale, scale);
    ts::gdi::PainterCanvas canvas(painter, m.PageWidth, m.PageHeight, m.DpiX, m.DpiY);
    // What will print: the background only when it prints; frames mark every area.
    DrawFormPage(canvas, *t, static_cast<TxAlign>(s.placement), CorrectionOf(s), t->IsPrintBack,
                 true,
                 [&canvas](const ts::gdi::Rect& dest, const QImage& image,
                           std::span<const uint8_t>) { canvas.StretchDraw(dest, image); });
  }
  p.page = page;
  return p;
}

// Only the refusal becomes an empty name; other exceptions still propagate.
QString TDesignDocument::ListedPrinter(const QString& name) {
  try {
    return QString::fromStdString(RequireListedPrinter(name));
  } catch (const ts::print::PrintError&) {
    return {};
  }
}

QString TDesignDocument::Print(const PreviewSettings& s) {
  TTemplate* t = T();
  if (!t) return {};
  // Checked before PrintTemplatePages, so an unknown name throws before anything is printed. The
  // page callback lays out every area again before a page prints.
  const std::string printer = RequireListedPrinter(s.printer);
  PrintTemplatePages(*t, ts::Utf8ToAnsi(printer), s.landscape, static_cast<TxAlign>(s.placement),
                     CorrectionOf(s), 1, [this, t](size_t) {
                       for (auto& a : t->Areas) view_.LayoutOne(*a);
                     });
  return QString::fromStdString(CurrentPrinter().Name());
}

QString TDesignDocument::PrintCalibration(const PreviewSettings& s) {
  // Needs no template: without one, no form is passed, and only the printer check and the settings
  // apply.
  const std::string printer = RequireListedPrinter(s.printer);
  std::optional<CalibratedForm> form;
  if (const TTemplate* t = T()) {
    form = CalibratedForm{static_cast<TxAlign>(s.placement), t->Width, t->Height};
  }
  PrintCalibrationPageCorrected(ts::Utf8ToAnsi(printer), s.landscape, CorrectionOf(s), form);
  return QString::fromStdString(CurrentPrinter().Name());
}

}  // namespace pagina
