// The template control: form, rulers and COM face. See PrintedFormImpl1.h.
#include "designer/PrintedFormImpl1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/rounding.h"
#include "common/text.h"
#include "designer/engine_bridge.h"
#include "platform/com/errorinfo.h"
#include "platform/com/qt_application.h"

namespace pagina {

using namespace ts::com;  // NOLINT: the COM vocabulary of this file

// Built on the first call, which the control's constructor makes on the creating thread. Because
// the lock is recursive, a member that already holds it can call another member that takes it
// again without deadlocking.
std::recursive_mutex& ControlLock() {
  static std::recursive_mutex lock;
  return lock;
}

// Example: 12.34567 is formatted as "12.346" and read back as 12.346. If the text does not parse
// back, the value is returned unchanged rather than as zero.
double RoundTo3(double value) {
  const std::optional<double> back = ts::ParseNumber(ts::FormatFixed3(value));
  return back ? *back : value;
}

// Example: areas A/"Name" and B/"Date" give "A|Name,B|Date". A '|' or ',' inside an ID or Desc
// passes through as it is.
ts::AnsiString AreaListText(const TTemplate* tmpl) {
  ts::AnsiString text;
  if (!tmpl) return text;
  for (const auto& area : tmpl->Areas) text += area->ID + "|" + area->Desc + ",";
  // Each area appends a trailing ",", so the last one is removed. A template with no areas leaves
  // the text empty, and nothing is removed.
  if (!text.empty()) text.pop_back();
  return text;
}

// ============================================================================ rulers, form

TRulerPanel::TRulerPanel(TPrintedForm* form, QWidget* parent) : QWidget(parent), form_(form) {}

// Both ruler panels share this handler. The form compares the panel pointer with Panel1 to choose
// the top or the left picture.
void TRulerPanel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  form_->Panel1Paint(this, painter);
}

namespace {
// The panel is parented, so Qt deletes it together with its parent chain when the form is
// destroyed.
QWidget* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  return panel;
}
}  // namespace

TPrintedForm::TPrintedForm(QWidget* parent) : QFrame(parent) {
  setObjectName("PrintedFormX");
  setFocusPolicy(Qt::ClickFocus);
  RzPanel1 = MakePanel(this, "RzPanel1");
  RzPanel2 = MakePanel(RzPanel1, "RzPanel2");
  RzPanel3 = MakePanel(RzPanel1, "RzPanel3");
  RzPanel4 = MakePanel(this, "RzPanel4");
  Panel1 = new TRulerPanel(this, RzPanel3);
  Panel1->setObjectName("Panel1");
  // This initial geometry is wide enough for any view. UpdateRulerPictures later resizes Panel1 to
  // the picture's width, and DrawRulers moves it under the image. Panel2 is treated the same way
  // in the vertical direction.
  Panel1->setGeometry(-100, 0, 9999, kRulerThickness);
  Panel2 = new TRulerPanel(this, RzPanel4);
  Panel2->setObjectName("Panel2");
  Panel2->setGeometry(0, -100, kRulerThickness, 9999);
  ShowFrame1 = new TShowFrame(this);
  // Matches the control's default border style (afbSingle). The call also lays out the bands for
  // the first time.
  SetBorderStyle(com::afbSingle);
  // The application-wide focus notification is the only source of OnActivate and OnDeactivate,
  // through FocusChanged.
  connect(qApp, &QApplication::focusChanged, this, &TPrintedForm::FocusChanged);
  resize(640, 400);
}

// Destroying a form that holds the focus moves the focus while the form is already half
// destroyed: the application's notification must not reach it then.
TPrintedForm::~TPrintedForm() {
  // qApp can already be null when the form outlives the application object at teardown.
  if (qApp) disconnect(qApp, &QApplication::focusChanged, this, &TPrintedForm::FocusChanged);
}

void TPrintedForm::SetBorderStyle(int32_t style) {
  // afbSingle and any value not listed fall to the default: a plain one-pixel box.
  switch (style) {
    case com::afbNone:
      setFrameStyle(QFrame::NoFrame);
      break;
    case com::afbSunken:
      setFrameStyle(QFrame::Panel | QFrame::Sunken);
      break;
    case com::afbRaised:
      setFrameStyle(QFrame::Panel | QFrame::Raised);
      break;
    default:
      setFrameStyle(QFrame::Box | QFrame::Plain);
      break;
  }
  setLineWidth(1);
  // A new frame style changes contentsRect, so the bands must be placed again.
  LayoutBands();
}

// The bands keep their thickness; the view fills the rest.
void TPrintedForm::LayoutBands() {
  // Example: a 640x400 form with a one-pixel frame gives c = (1,1,638,398). RzPanel1 becomes
  // (1,1,638,30), RzPanel3 (30,0,608,30), RzPanel4 (1,31,30,368) and the view (31,31,608,368).
  // RzPanel2 and RzPanel3 are children of RzPanel1, so their coordinates start at 0. std::max
  // keeps sizes at zero when the form is smaller than a ruler.
  const QRect c = contentsRect();
  const int r = kRulerThickness;
  RzPanel1->setGeometry(c.x(), c.y(), c.width(), r);
  RzPanel2->setGeometry(0, 0, r, r);
  RzPanel3->setGeometry(r, 0, std::max(0, c.width() - r), r);
  RzPanel4->setGeometry(c.x(), c.y() + r, r, std::max(0, c.height() - r));
  ShowFrame1->setGeometry(c.x() + r, c.y() + r, std::max(0, c.width() - r),
                          std::max(0, c.height() - r));
}

void TPrintedForm::resizeEvent(QResizeEvent* event) {
  // The base class handles the event first; then the bands are fitted to the new contents
  // rectangle.
  QFrame::resizeEvent(event);
  LayoutBands();
}

// The rulers follow the image: Panel1's left is the image's left, Panel2's top the image's
// top (both negative when the view is scrolled).
void TPrintedForm::DrawRulers() {
  if (!ShowFrame1->Drawable()) return;
  const QWidget* image = ShowFrame1->Image1();
  // Only one coordinate of each ruler follows the image. Panel1 keeps its y and Panel2 keeps its
  // x, so each stays inside its band.
  Panel1->move(image->x(), Panel1->y());
  Panel2->move(Panel2->x(), image->y());
  UpdateRulerPictures();
  Panel1->update();
  Panel2->update();
}

// Draws the pictures anew when the image size changed. Returns whether it drew.
bool TPrintedForm::UpdateRulerPictures() {
  // Created lazily, because painting can happen before any drawing.
  if (!TopRulerBitmap) TopRulerBitmap = std::make_unique<ts::gdi::Bitmap>();
  if (!LeftRulerBitmap) LeftRulerBitmap = std::make_unique<ts::gdi::Bitmap>();
  const TTemplate& t = *ShowFrame1->CurrentTemplate();
  const int32_t iw = ShowFrame1->Image1()->width();
  const int32_t ih = ShowFrame1->Image1()->height();
  // Only a change in image size triggers a new drawing. RulerDrawings counts the drawings that
  // actually happen.
  if (iw == RulerImageWidth && ih == RulerImageHeight) return false;
  RulerImageWidth = iw;
  RulerImageHeight = ih;
  DrawTopRuler(iw, t.Width);
  DrawLeftRuler(ih, t.Height);
  // Each panel is sized to its picture, so Panel1Paint copies the whole picture and nothing beyond
  // it.
  Panel1->resize(TopRulerBitmap->Width(), kRulerThickness);
  Panel2->resize(kRulerThickness, LeftRulerBitmap->Height());
  ++RulerDrawings;
  return true;
}

namespace {
void PrepareRulerCanvas(ts::gdi::Canvas& c) {
  c.SetPenStyle(ts::gdi::PenStyle::Solid);
  c.SetPenColor(Qt::black);
  c.SetPenWidth(1);
  c.SetBrushStyle(ts::gdi::BrushStyle::Solid);
  c.SetBrushColor(Qt::white);
  c.SetTextColor(Qt::black);
  c.SetFontName(ts::gdi::DefaultFontName());
  c.SetFontSize(8);
}
}  // namespace

namespace {
// Length in pixels of a ruler picture: 505 mm at the image's scale. A form of a few
// hundredths of a millimetre would ask for billions of pixels; no more than four times the
// larger of the image and the viewport is ever drawn, since nothing beyond either is seen.
int32_t RulerLength(int32_t imageLength, double formLength, int32_t viewportLength) {
  if (imageLength <= 0) return 0;
  // Computed in 64 bits, so four times a large int32 length cannot overflow.
  const int64_t limit = 4 * int64_t{std::max(imageLength, viewportLength)};
  // Example: an 800 px image of a 100 mm form gives 800 * 505 / 100 = 4040 px. With a 600 px
  // viewport the limit is 4 * 800 = 3200, so the result is 3200.
  const int32_t full =
      ts::Round(static_cast<long double>(imageLength) * TPrintedForm::kRulerSpanMm / formLength);
  return static_cast<int32_t>(std::min<int64_t>(full, limit));
}
}  // namespace

// Top ruler: a tick per millimetre, longer at 5 mm, longest with the centimetre number.
void TPrintedForm::DrawTopRuler(int32_t imageWidth, double formWidth) {
  const int32_t r = kRulerThickness;
  ts::gdi::Bitmap& bmp = *TopRulerBitmap;
  const int32_t bw = RulerLength(imageWidth, formWidth, ShowFrame1->viewport()->width());
  bmp.SetSize(bw, r);
  // A zero-length picture is left empty. Panel1Paint skips it.
  if (bw <= 0) return;
  ts::gdi::Canvas& c = bmp.GetCanvas();
  PrepareRulerCanvas(c);
  c.FillRect({0, 0, bw, r});
  c.MoveTo(0, r - 1);
  c.LineTo(bw, r - 1);
  // The number of millimetres that fit into the picture. Example: 3200 px * 100 mm / 800 px = 400,
  // so ticks run from 0 to 400. The loop also never goes past 500 mm.
  const int32_t last = ts::Round(static_cast<long double>(bw) * formWidth / imageWidth);
  for (int32_t i = 0; i <= 500 && i <= last; ++i) {
    // The 64-bit product keeps i * imageWidth from overflowing. Example: i = 37 with 800 px per
    // 100 mm gives x = 296.
    const int32_t x = ts::Round(static_cast<long double>(int64_t{i} * imageWidth) / formWidth);
    // With r = 30, a centimetre tick starts at 14, a 5 mm tick at 22 and the other ticks at 24.
    // All of them end on the base line at 29.
    const int32_t top = i % 10 == 0 ? r - 16 : i % 10 == 5 ? r - 8 : r - 6;
    // The label is the centimetre count (i / 10), written 2 px right of its tick.
    if (i % 10 == 0) c.TextOut(x + 2, r - 20, QString::number(i / 10));
    c.MoveTo(x, top);
    c.LineTo(x, r - 1);
  }
}

// Left ruler: the same scale downwards; the short ticks stop one pixel before the base line.
void TPrintedForm::DrawLeftRuler(int32_t imageHeight, double formHeight) {
  const int32_t r = kRulerThickness;
  ts::gdi::Bitmap& bmp = *LeftRulerBitmap;
  // The view's viewport height is the second bound, as the top ruler uses the viewport width.
  const int32_t bh = RulerLength(imageHeight, formHeight, ShowFrame1->viewport()->height());
  bmp.SetSize(r, bh);
  if (bh <= 0) return;
  ts::gdi::Canvas& c = bmp.GetCanvas();
  PrepareRulerCanvas(c);
  c.FillRect({0, 0, r, bh});
  c.MoveTo(r - 1, 0);
  c.LineTo(r - 1, bh);
  // Same derivation as the top ruler, using the picture's height and the form's height.
  const int32_t last = ts::Round(static_cast<long double>(bh) * formHeight / imageHeight);
  for (int32_t i = 0; i <= 500 && i <= last; ++i) {
    const int32_t y = ts::Round(static_cast<long double>(int64_t{i} * imageHeight) / formHeight);
    if (i % 10 == 0) {
      // The label sits 2 px below its tick, starting at x = 13 with r = 30.
      c.TextOut(r - 17, y + 2, QString::number(i / 10));
      c.MoveTo(r - 16, y);
      c.LineTo(r - 1, y);
    } else {
      c.MoveTo(i % 10 == 5 ? r - 8 : r - 6, y);
      c.LineTo(r - 2, y);
    }
  }
}

void TPrintedForm::Panel1Paint(TRulerPanel* panel, QPainter& painter) {
  if (!ShowFrame1->Drawable()) return;
  // Refreshing here lets a paint that comes before any DrawRulers call still show pictures that
  // match the current image size.
  UpdateRulerPictures();
  ts::gdi::Bitmap& bmp = panel == Panel1 ? *TopRulerBitmap : *LeftRulerBitmap;
  // A picture that is missing or has zero size paints nothing. This happens when the image has no
  // length yet.
  if (bmp.Width() <= 0 || bmp.Height() <= 0) return;
  const QRect area = panel == Panel1 ? QRect(0, 0, Panel1->width(), kRulerThickness)
                                     : QRect(0, 0, kRulerThickness, Panel2->height());
  // The source and target rectangles are the same, so the picture is copied 1:1 and clipped to the
  // panel.
  painter.drawImage(area, bmp.Image(), area);
}

// --- form events ---
void TPrintedForm::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  // Fired after the frame has drawn itself, on every paint of the form.
  if (OnPaint) OnPaint();
}

void TPrintedForm::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // OnClick fires only when the button is released inside the form. A press that is dragged out
  // and released elsewhere fires nothing.
  if (rect().contains(event->position().toPoint()) && OnClick) OnClick();
}

void TPrintedForm::mouseDoubleClickEvent(QMouseEvent* event) {
  QFrame::mouseDoubleClickEvent(event);
  // A double click also produces press and release events, so a host can receive OnClick as well
  // as OnDblClick.
  if (OnDblClick) OnDblClick();
}

void TPrintedForm::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Keys without text, such as arrows, characters above code 255, and any key when no handler is
  // bound all go to the base class unchanged.
  if (text.isEmpty() || text.at(0).unicode() > 255 || !OnKeyPress) {
    QFrame::keyPressEvent(event);
    return;
  }
  // Passed by reference so the handler can change the key. The changed value is not used after the
  // call here.
  int16_t key = static_cast<int16_t>(text.at(0).unicode());
  OnKeyPress(key);
  // The key is accepted, so it does not propagate to the parent widgets.
  event->accept();
}

void TPrintedForm::FocusChanged(QWidget* /*old*/, QWidget* now) {
  // Moving focus between the form's own children keeps active_ true. Events fire only when focus
  // enters or leaves the form as a whole.
  const bool inside = now && (now == this || isAncestorOf(now));
  if (inside && !active_) {
    active_ = true;
    if (OnActivate) OnActivate();
  } else if (!inside && active_) {
    active_ = false;
    if (OnDeactivate) OnDeactivate();
  }
}

// ============================================================================ COM face

namespace {

// Maps each DISPID to a member. A property appears twice with the same DISPID, once as PropertyGet
// and once as PropertyPut.
const MemberBinding kBindings[] = {
    {com::dispPrint, MemberKind::Method, Bind<&TPrintedFormX::Print>()},
    {com::dispLoadFromXmlFile, MemberKind::Method, Bind<&TPrintedFormX::LoadFromXmlFile>()},
    {com::dispSaveToXmlFile, MemberKind::Method, Bind<&TPrintedFormX::SaveToXmlFile>()},
    {com::dispAxBorderStyle, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_AxBorderStyle>()},
    {com::dispAxBorderStyle, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_AxBorderStyle>()},
    {com::dispSelectedArea, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_SelectedArea>()},
    {com::dispSelectedArea, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_SelectedArea>()},
    {com::dispSetValue, MemberKind::Method, Bind<&TPrintedFormX::SetValue>()},
    {com::dispPrintOffset, MemberKind::Method, Bind<&TPrintedFormX::PrintOffset>()},
    {com::dispSelectArea, MemberKind::Method, Bind<&TPrintedFormX::SelectArea>()},
    {com::dispAreaList, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_AreaList>()},
    {com::dispAreaList, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_AreaList>()},
    {com::dispIsDrawBack, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_isDrawBack>()},
    {com::dispIsDrawBack, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_isDrawBack>()},
    {com::dispIsPrintBack, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_isPrintBack>()},
    {com::dispIsPrintBack, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_isPrintBack>()},
    {com::dispPaint, MemberKind::Method, Bind<&TPrintedFormX::paint>()},
    {com::dispSaveTemplate, MemberKind::Method, Bind<&TPrintedFormX::SaveTemplate>()},
    {com::dispLoadTemplate, MemberKind::Method, Bind<&TPrintedFormX::LoadTemplate>()},
    {com::dispTicketlWidth, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_TicketlWidth>()},
    {com::dispTicketlWidth, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_TicketlWidth>()},
    {com::dispTicketHeight, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_TicketHeight>()},
    {com::dispTicketHeight, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_TicketHeight>()},
    {com::dispFontName, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_FontName>()},
    {com::dispFontName, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_FontName>()},
    {com::dispFontSize, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_FontSize>()},
    {com::dispFontSize, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_FontSize>()},
    {com::dispMoveAllArea, MemberKind::Method, Bind<&TPrintedFormX::MoveAllArea>()},
    {com::dispMoveSelectedArea, MemberKind::Method, Bind<&TPrintedFormX::MoveSelectedArea>()},
    {com::dispSelectCount, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_SelectCount>()},
    {com::dispSelectCount, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_SelectCount>()},
    {com::dispSetPrinter, MemberKind::Method, Bind<&TPrintedFormX::SetPrinter>()},
    {com::dispCanModify, MemberKind::PropertyGet, Bind<&TPrintedFormX::get_CanModify>()},
    {com::dispCanModify, MemberKind::PropertyPut, Bind<&TPrintedFormX::put_CanModify>()},
    {com::dispSetAutoWrap, MemberKind::Method, Bind<&TPrintedFormX::SetAutoWrap>()},
    {com::dispSetSelectedAlign, MemberKind::Method, Bind<&TPrintedFormX::SetSelectedAlign>()},
    {com::dispSetSelectedHeight, MemberKind::Method, Bind<&TPrintedFormX::SetSelectedHeight>()},
    {com::dispSetSelectedWidth, MemberKind::Method, Bind<&TPrintedFormX::SetSelectedWidth>()},
};

// Reported with E_UNEXPECTED by RequireView once the form has been destroyed.
constexpr const char* kFormGone = "The control's window has been destroyed.";

// File names reach the file system as UTF-8; keys and other texts are engine strings.
std::string PathFrom(BSTR text) { return BstrToUtf8(text); }

// Any other integer is rejected before the lock is taken or the printer is touched.
bool ValidOrientation(int32_t o) { return o == otPortait || o == otLandscape; }
bool ValidAlign(int32_t a) { return a == alLeft || a == alRight || a == alCenter; }

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

TPrintedFormX::TPrintedFormX()
    : DispatchImpl(com::IPrintedFormXDesc, kBindings, com::kProgId, this),
      ConnectionPointContainerImpl({&events_}),
      TypeDescriptionImpl(com::PrintedFormXClass),
      ObjectBase(PaginaModule()),
      events_(com::IPrintedFormXEventsDesc, *static_cast<com::IPrintedFormX*>(this)) {
  // Constructs the library lock here, during construction and on the creating thread, before any
  // member can take it.
  ControlLock();
  if (!EnsureApplication()) throw std::runtime_error("This process cannot show widgets.");
  // Created without a parent. form_ is a QPointer, so it becomes null if a host's window deletes
  // the form.
  form_ = new TPrintedForm();
  TShowFrame* view = form_->ShowFrame1;
  view->Zoom = 100;
  view->SelectedChange = [this](TShowFrame*) { FireEvent(com::dispOnSelectedChange); };
  TPrintedForm* form = form_;
  // Captures the form rather than the control. The callback lives in the view, which the form
  // owns, so the form exists whenever the callback runs.
  view->RuleChange = [form](TShowFrame*) { form->DrawRulers(); };
  // Starts read-only. MoveAllArea, MoveSelectedArea, SetSelectedAlign, SetSelectedHeight and
  // SetSelectedWidth do nothing until a host sets CanModify.
  view->CanModify = false;
  document_ = std::make_unique<TDesignDocument>(*view);
  BindFormEvents();
  // OnCreate is fired only when the handler's count argument is zero.
  events_.SetAdviseHandler([this](DWORD, unsigned earlier) {
    if (earlier == 0) FireEvent(com::dispOnCreate);
  });
}

TPrintedFormX::~TPrintedFormX() {
  // Without its view the document must not touch it on the way out.
  if (!form_) (void)document_.release();
  // Fired before teardown, while the form, if it still exists, is intact.
  FireEvent(com::dispOnDestroy);
  if (form_) {
    // The document refers to the view, so it must go before the form.
    document_.reset();
    // The callbacks are cleared before the delete, so nothing the deletion triggers (such as a
    // focus change) can fire events into this half-destroyed object.
    form_->ShowFrame1->SelectedChange = nullptr;
    form_->OnActivate = form_->OnDeactivate = form_->OnClick = form_->OnDblClick = form_->OnPaint =
        nullptr;
    form_->OnKeyPress = nullptr;
    // Deleting the object also nulls the QPointer.
    delete form_.data();
  }
}

void TPrintedFormX::BindFormEvents() {
  form_->OnActivate = [this] { FireEvent(com::dispOnActivate); };
  form_->OnDeactivate = [this] { FireEvent(com::dispOnDeactivate); };
  form_->OnClick = [this] { FireEvent(com::dispOnClick); };
  form_->OnDblClick = [this] { FireEvent(com::dispOnDblClick); };
  form_->OnPaint = [this] { FireEvent(com::dispOnPaint); };
  form_->OnKeyPress = [this](int16_t& key) {
    // With no sinks, the key keeps its value.
    if (!events_.HasSinks()) return;
    VARIANT arg;
    VariantInit(&arg);
    // By reference, so a sink can rewrite the key in place.
    arg.vt = VT_BYREF | VT_I2;
    arg.piVal = &key;
    events_.Fire(com::dispOnKeyPress, std::span<VARIANT>(&arg, 1));
    // Keeps only the low byte of whatever the sinks wrote. For example, 0x141 becomes 0x41 and -1
    // becomes 255.
    key = static_cast<int16_t>(key & 0xFF);
  };
}

void TPrintedFormX::FireEvent(DISPID id) {
  if (events_.HasSinks()) events_.Fire(id);
}

// Null once the QPointer has been cleared by the form's destruction.
TShowFrame* TPrintedFormX::View() const { return form_ ? form_->ShowFrame1 : nullptr; }

TTemplate* TPrintedFormX::Template() const {
  TShowFrame* view = View();
  return view ? view->CurrentTemplate() : nullptr;
}

TShowFrame& TPrintedFormX::RequireView() const {
  TShowFrame* view = View();
  if (!view) throw ComError(E_UNEXPECTED, kFormGone);
  return *view;
}

template <class Body>
HRESULT TPrintedFormX::Guard(Body&& body) {
  return GuardMember(com::IID_IPrintedFormX, com::kProgId, std::forward<Body>(body));
}

// --- IUnknown and the small interfaces ---

HRESULT TPrintedFormX::QueryInterface(REFIID iid, void** object) {
  auto* self = static_cast<com::IPrintedFormX*>(this);
  // IPrintedFormX and IDispatch map to the same pointer, because the dispatch interface is the
  // base of IPrintedFormX.
  const InterfaceEntry table[] = {
      {&com::IID_IPrintedFormX, self},
      {&IID_IDispatch, self},
      {&IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)},
      {&IID_ISupportErrorInfo, static_cast<ISupportErrorInfo*>(this)},
      {&IID_IProvideTypeDescription, static_cast<IProvideTypeDescription*>(this)},
      {&IID_IWidgetWindow, static_cast<IWidgetWindow*>(this)},
      {&IID_IDesignDocumentSource, static_cast<IDesignDocumentSource*>(this)},
      {&IID_ITitledPrint, static_cast<ITitledPrint*>(this)},
  };
  return QueryInterfaceFrom(table, iid, object);
}

HRESULT TPrintedFormX::InterfaceSupportsErrorInfo(REFIID iid) {
  // Error information is promised only for IPrintedFormX. Every other interface gets S_FALSE.
  return iid == com::IID_IPrintedFormX ? S_OK : S_FALSE;
}

HRESULT TPrintedFormX::GetDesignDocument(IDesignDocument** document) {
  if (!document) return E_POINTER;
  *document = form_ ? document_.get() : nullptr;
  return form_ ? S_OK : E_FAIL;
}

HRESULT TPrintedFormX::GetWidget(QWidget** widget) {
  if (!widget) return E_POINTER;
  *widget = form_;
  return form_ ? S_OK : E_FAIL;
}

// --- IPrintedFormX ---

HRESULT TPrintedFormX::Print(BSTR PrinterName, double OffsetH, double OffsetV, int32_t Orientation,
                             int32_t Align) {
  // A print with no job title: the null BSTR is passed as JobTitle.
  return PrintTitled(PrinterName, OffsetH, OffsetV, Orientation, Align, nullptr);
}

HRESULT TPrintedFormX::PrintTitled(BSTR PrinterName, double OffsetH, double OffsetV,
                                   int32_t Orientation, int32_t Align, BSTR JobTitle) {
  // Checked before Guard, so bad arguments return E_INVALIDARG even when the form is gone.
  if (!ValidOrientation(Orientation) || !ValidAlign(Align)) {
    return ReportError(E_INVALIDARG, com::IID_IPrintedFormX, com::kProgId,
                       "Orientation must be otPortait or otLandscape and Align alLeft, "
                       "alRight or alCenter; nothing was printed.");
  }
  return Guard([&] {
    Lock lock(ControlLock());
    RequireView().Print(BstrToAnsi(PrinterName), Orientation == otLandscape, OffsetH, OffsetV,
                        static_cast<TxAlign>(Align), BstrToUtf8(JobTitle));
  });
}

HRESULT TPrintedFormX::LoadFromXmlFile(BSTR) { return S_OK; }
HRESULT TPrintedFormX::SaveToXmlFile(BSTR) { return S_OK; }

HRESULT TPrintedFormX::get_AxBorderStyle(com::TxActiveFormBorderStyle* Value) {
  if (!Value) return E_POINTER;
  *Value = borderStyle_;
  return S_OK;
}

HRESULT TPrintedFormX::put_AxBorderStyle(com::TxActiveFormBorderStyle Value) {
  // An unchanged value skips the relayout. With no form, the value is only stored, and
  // get_AxBorderStyle still returns it.
  if (Value == borderStyle_) return S_OK;
  borderStyle_ = Value;
  if (form_) form_->SetBorderStyle(Value);
  return S_OK;
}

// The primary area as a record; an empty record without one.
HRESULT TPrintedFormX::get_SelectedArea(com::TxArea* Value) {
  if (!Value) return E_POINTER;
  return Guard([&] {
    Lock lock(ControlLock());
    com::TxArea r{};
    const TTemplate* t = Template();
    // The selected index is bounds-checked. A missing template or an out-of-range index returns a
    // zeroed record with null strings.
    if (t && t->SelectedIndex >= 0 && t->SelectedIndex < static_cast<int32_t>(t->Areas.size())) {
      const TArea& a = *t->Areas[t->SelectedIndex];
      r.ID = BstrFromAnsi(a.ID);
      r.Desc = BstrFromAnsi(a.Desc);
      r.AreaType = a.AreaType;
      r.Align = a.Align;
      r.WordsPerLine = a.WordsPerLine;
      r.LineCount = a.LineCount;
      // Positions and sizes are reported rounded to three decimals, for example 12.34567 as
      // 12.346.
      r.Left = RoundTo3(a.Left);
      r.Top = RoundTo3(a.Top);
      r.Width = RoundTo3(a.Width);
      r.Height = RoundTo3(a.Height);
      r.Value = BstrFromAnsi(a.Value);
      r.SplitCount = a.SplitCount;
      r.IsPrint = a.IsPrint ? VARIANT_TRUE : VARIANT_FALSE;
      r.FontName = BstrFromAnsi(a.FontName);
      r.MaxFontSize = a.MaxFontSize;
      r.IsAutoWrap = a.IsAutoWrap ? VARIANT_TRUE : VARIANT_FALSE;
    }
    *Value = r;
  });
}

// Writes a record into the primary area, or as a bulk edit into every selected area.
HRESULT TPrintedFormX::put_SelectedArea(com::TxArea R) {
  return Guard([&] {
    TTemplate* t = Template();
    if (!t) return;
    Lock lock(ControlLock());
    // Without a valid selected index nothing is written, even when several areas are marked as
    // selected.
    if (t->SelectedIndex < 0 || t->SelectedIndex >= static_cast<int32_t>(t->Areas.size())) return;
    if (t->MultiSelected) {
      // Bulk edit: a negative number, the exact text "nochange" or an empty font name leaves that
      // field unchanged, and ID, Desc, type, alignment and the other fields are ignored. Example:
      // Left = -1 and Width = 20 set only the widths to 20.
      const ts::AnsiString value = BstrToAnsi(R.Value);
      const bool keepValue = BstrView(R.Value) == u"nochange";
      const ts::AnsiString font = BstrToAnsi(R.FontName);
      for (auto& area : t->Areas) {
        if (!area->Selected) continue;
        TArea& a = *area;
        if (R.Left >= 0) a.Left = R.Left;
        if (R.Top >= 0) a.Top = R.Top;
        if (R.Width >= 0) a.Width = R.Width;
        if (R.Height >= 0) a.Height = R.Height;
        if (!keepValue) a.Value = value;
        if (!font.empty()) a.FontName = font;
        if (R.MaxFontSize >= 0) a.MaxFontSize = ClampFontSizeIndex(R.MaxFontSize);
        View()->LayoutOne(a);
      }
    } else {
      TArea& a = *t->Areas[t->SelectedIndex];
      a.ID = BstrToAnsi(R.ID);
      a.Desc = BstrToAnsi(R.Desc);
      // An area type outside atText..atSplitText, or an invalid alignment, keeps the old value.
      // All other fields are overwritten, and the font size is clamped.
      if (R.AreaType >= atText && R.AreaType <= atSplitText) {
        a.AreaType = static_cast<TxAreaType>(R.AreaType);
      }
      if (ValidAlign(R.Align)) a.Align = static_cast<TxAlign>(R.Align);
      a.WordsPerLine = R.WordsPerLine;
      a.LineCount = R.LineCount;
      a.Left = R.Left;
      a.Top = R.Top;
      a.Width = R.Width;
      a.Height = R.Height;
      a.Value = BstrToAnsi(R.Value);
      a.SplitCount = R.SplitCount;
      a.IsPrint = R.IsPrint != 0;
      a.FontName = BstrToAnsi(R.FontName);
      a.MaxFontSize = ClampFontSizeIndex(R.MaxFontSize);
      a.IsAutoWrap = R.IsAutoWrap != 0;
      View()->LayoutOne(a);
    }
    // Redrawn once, after every area has been laid out.
    View()->Redraw();
  });
}

HRESULT TPrintedFormX::SetValue(BSTR ID, BSTR Value) {
  return Guard([&] {
    // Without a template the call returns without doing anything.
    if (!Template()) return;
    Lock lock(ControlLock());
    View()->SetValue(BstrToAnsi(ID), BstrToAnsi(Value));
  });
}

HRESULT TPrintedFormX::PrintOffset(BSTR PrinterName, double OffsetH, double OffsetV,
                                   int32_t Orientation) {
  // Only the orientation is checked, because this print has no alignment.
  if (!ValidOrientation(Orientation)) {
    return ReportError(E_INVALIDARG, com::IID_IPrintedFormX, com::kProgId,
                       "Orientation must be otPortait or otLandscape; nothing was printed.");
  }
  return Guard([&] {
    Lock lock(ControlLock());
    RequireView().PrintOffset(BstrToAnsi(PrinterName), Orientation == otLandscape, OffsetH,
                              OffsetV);
  });
}

HRESULT TPrintedFormX::SelectArea(BSTR ID) {
  return Guard([&] {
    if (!Template()) return;
    Lock lock(ControlLock());
    View()->SelectById(BstrToAnsi(ID));
  });
}

HRESULT TPrintedFormX::get_AreaList(BSTR* Value) {
  // Runs without Guard or the lock, and returns an empty string when there is no template.
  if (!Value) return E_POINTER;
  *Value = BstrFromAnsi(AreaListText(Template()));
  return S_OK;
}

HRESULT TPrintedFormX::put_AreaList(BSTR) { return S_OK; }

HRESULT TPrintedFormX::get_isDrawBack(VARIANT_BOOL* Value) {
  if (!Value) return E_POINTER;
  // Without a template *Value is left untouched and S_OK is returned. The other plain getters and
  // setters behave the same way.
  if (const TTemplate* t = Template()) *Value = t->IsDrawBack ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT TPrintedFormX::put_isDrawBack(VARIANT_BOOL Value) {
  if (TTemplate* t = Template()) t->IsDrawBack = Value != 0;
  return S_OK;
}

HRESULT TPrintedFormX::get_isPrintBack(VARIANT_BOOL* Value) {
  if (!Value) return E_POINTER;
  if (const TTemplate* t = Template()) *Value = t->IsPrintBack ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT TPrintedFormX::put_isPrintBack(VARIANT_BOOL Value) {
  if (TTemplate* t = Template()) t->IsPrintBack = Value != 0;
  return S_OK;
}

HRESULT TPrintedFormX::paint() {
  return Guard([&] {
    if (!Template()) return;
    Lock lock(ControlLock());
    View()->Redraw();
  });
}

HRESULT TPrintedFormX::SaveTemplate(BSTR FileName, BSTR Key) {
  return Guard([&] {
    Lock lock(ControlLock());
    // The file name goes to the file system as UTF-8; the key is converted to an engine string.
    // Without a view the call fails with E_UNEXPECTED.
    RequireView().SaveTemplate(PathFrom(FileName), BstrToAnsi(Key));
  });
}

HRESULT TPrintedFormX::LoadTemplate(BSTR FileName, BSTR Key) {
  return Guard([&] {
    Lock lock(ControlLock());
    RequireView().LoadTemplate(PathFrom(FileName), BstrToAnsi(Key));
  });
}

HRESULT TPrintedFormX::get_TicketlWidth(double* Value) {
  if (!Value) return E_POINTER;
  if (const TTemplate* t = Template()) *Value = t->Width;
  return S_OK;
}

HRESULT TPrintedFormX::put_TicketlWidth(double Value) {
  // The rulers read this value as millimetres. The setter neither redraws nor relays out.
  if (TTemplate* t = Template()) t->Width = Value;
  return S_OK;
}

HRESULT TPrintedFormX::get_TicketHeight(double* Value) {
  if (!Value) return E_POINTER;
  if (const TTemplate* t = Template()) *Value = t->Height;
  return S_OK;
}

HRESULT TPrintedFormX::put_TicketHeight(double Value) {
  if (TTemplate* t = Template()) t->Height = Value;
  return S_OK;
}

HRESULT TPrintedFormX::get_FontName(BSTR* Value) {
  if (!Value) return E_POINTER;
  const TTemplate* t = Template();
  *Value = BstrFromAnsi(t ? t->FontName : ts::AnsiString());
  return S_OK;
}

// The areas that use the template's default face follow the new one.
HRESULT TPrintedFormX::put_FontName(BSTR Value) {
  return Guard([&] {
    TTemplate* t = Template();
    if (!t) return;
    Lock lock(ControlLock());
    const ts::AnsiString name = BstrToAnsi(Value);
    for (auto& area : t->Areas) {
      // The comparison uses the template's old face, so the template is updated only after the
      // loop. Example: with the old face "Arial", areas in "Arial" take the new name and areas in
      // any other face keep theirs.
      if (area->FontName != t->FontName) continue;
      area->FontName = name;
      View()->LayoutOne(*area);
    }
    t->FontName = name;
  });
}

HRESULT TPrintedFormX::get_FontSize(int32_t* Value) {
  if (!Value) return E_POINTER;
  if (const TTemplate* t = Template()) *Value = t->FontSize;
  return S_OK;
}

// The areas that use the template's default size follow the new one.
HRESULT TPrintedFormX::put_FontSize(int32_t Value) {
  return Guard([&] {
    TTemplate* t = Template();
    if (!t) return;
    Lock lock(ControlLock());
    // The value is clamped first. Areas whose MaxFontSize equals the old default follow the new
    // size; the others keep theirs.
    const int32_t n = ClampFontSizeIndex(Value);
    for (auto& area : t->Areas) {
      if (area->MaxFontSize != t->FontSize) continue;
      area->MaxFontSize = n;
      View()->LayoutOne(*area);
    }
    t->FontSize = n;
  });
}

void TPrintedFormX::MoveAreas(com::TxDirection direction, double v, bool selectedOnly) {
  TTemplate* t = Template();
  // Runs without the lock, and only when the view allows modification.
  if (!t || !View()->CanModify) return;
  double dx = 0, dy = 0;
  // Example: dtLeftUp with v = 2 subtracts 2 from both Left and Top. A direction not listed leaves
  // dx and dy at 0, but the view is still redrawn.
  switch (direction) {
    case com::dtLeft:
      dx = -v;
      break;
    case com::dtRight:
      dx = v;
      break;
    case com::dtUp:
      dy = -v;
      break;
    case com::dtDown:
      dy = v;
      break;
    case com::dtLeftUp:
      dx = -v, dy = -v;
      break;
    case com::dtLeftDown:
      dx = -v, dy = v;
      break;
    case com::dtRightUp:
      dx = v, dy = -v;
      break;
    case com::dtRightDown:
      dx = v, dy = v;
      break;
  }
  for (auto& area : t->Areas) {
    if (selectedOnly && !area->Selected) continue;
    area->Left += dx;
    area->Top += dy;
  }
  // Positions change without LayoutOne; only a redraw follows.
  View()->Redraw();
}

HRESULT TPrintedFormX::MoveAllArea(com::TxDirection Direction, double Value) {
  return Guard([&] { MoveAreas(Direction, Value, false); });
}

HRESULT TPrintedFormX::MoveSelectedArea(com::TxDirection Direction, double Value) {
  return Guard([&] { MoveAreas(Direction, Value, true); });
}

HRESULT TPrintedFormX::get_SelectCount(int32_t* Value) {
  if (!Value) return E_POINTER;
  const TTemplate* t = Template();
  *Value = t ? static_cast<int32_t>(std::count_if(t->Areas.begin(), t->Areas.end(),
                                                  [](auto& a) { return a->Selected; }))
             : 0;
  return S_OK;
}

HRESULT TPrintedFormX::put_SelectCount(int32_t) { return S_OK; }

HRESULT TPrintedFormX::SetPrinter(BSTR PrinterName) {
  // Passes the template and the printer name straight to the engine bridge, without the lock.
  return Guard([&] { bridge::PrepareLayoutBitmap(Template(), BstrToAnsi(PrinterName)); });
}

HRESULT TPrintedFormX::get_CanModify(VARIANT_BOOL* Value) {
  if (!Value) return E_POINTER;
  *Value = View() && View()->CanModify ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT TPrintedFormX::put_CanModify(VARIANT_BOOL Value) {
  if (TShowFrame* view = View()) view->CanModify = Value != 0;
  return S_OK;
}

HRESULT TPrintedFormX::SetAutoWrap(BSTR ID, VARIANT_BOOL Flag) {
  return Guard([&] {
    if (!Template()) return;
    Lock lock(ControlLock());
    View()->SetAutoWrap(BstrToAnsi(ID), Flag);
  });
}

// Aligns the selected areas on the outermost edge among them in one direction.
HRESULT TPrintedFormX::SetSelectedAlign(com::TxDirection Direction) {
  return Guard([&] {
    TTemplate* t = Template();
    if (!t || !View()->CanModify) return;
    // The starting value suits the comparison: 999999 for a minimum and 0 for a maximum. Example:
    // with dtRight, areas spanning 10..40 and 50..55 give r = 55, so their lefts become 25 and 50.
    // A diagonal direction leaves r unused, and nothing moves.
    double r = (Direction == com::dtLeft || Direction == com::dtUp) ? 999999.0 : 0.0;
    for (const auto& a : t->Areas) {
      if (!a->Selected) continue;
      switch (Direction) {
        case com::dtLeft:
          r = std::min(r, a->Left);
          break;
        case com::dtRight:
          r = std::max(r, a->Left + a->Width);
          break;
        case com::dtUp:
          r = std::min(r, a->Top);
          break;
        case com::dtDown:
          r = std::max(r, a->Top + a->Height);
          break;
        default:
          break;
      }
    }
    for (auto& a : t->Areas) {
      if (!a->Selected) continue;
      switch (Direction) {
        case com::dtLeft:
          a->Left = r;
          break;
        case com::dtRight:
          a->Left = r - a->Width;
          break;
        case com::dtUp:
          a->Top = r;
          break;
        case com::dtDown:
          a->Top = r - a->Height;
          break;
        default:
          break;
      }
    }
    View()->Redraw();
  });
}

HRESULT TPrintedFormX::SetSelectedHeight(double Value) {
  return Guard([&] {
    TTemplate* t = Template();
    if (!t || !View()->CanModify) return;
    for (auto& a : t->Areas) {
      // The value is written unchecked to every selected area.
      if (a->Selected) a->Height = Value;
    }
    View()->Redraw();
  });
}

HRESULT TPrintedFormX::SetSelectedWidth(double Value) {
  return Guard([&] {
    TTemplate* t = Template();
    if (!t || !View()->CanModify) return;
    for (auto& a : t->Areas) {
      if (a->Selected) a->Width = Value;
    }
    View()->Redraw();
  });
}

// ============================================================================ server

namespace {
HRESULT CreatePrintedFormX(REFIID iid, void** object) {
  // CreateObject builds the control for iid; a constructor that throws, for example when widgets
  // cannot be made, ends there.
  return CreateObject<TPrintedFormX>(iid, object);
}
}  // namespace

ServerModule& PaginaModule() {
  // One static module per process, registering PrintedFormXClass with its factory.
  static ServerModule module(&com::PaginaLibrary, {{&com::PrintedFormXClass, &CreatePrintedFormX}});
  return module;
}

}  // namespace pagina
