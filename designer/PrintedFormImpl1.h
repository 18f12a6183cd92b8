// The template control PrintedFormX: a form with two millimetre ruler bands and the design
// view (TPrintedForm, a Qt widget), and its COM face (TPrintedFormX, the object behind
// IPrintedFormX, the event connection point and the widget a host embeds).
//
// Threading: apartment-threaded. Every member, form event and fired event runs on the thread
// that created the control. ControlLock is one re-entrant lock for the whole library, shared
// by every control of the process; the members that touch the engine's process-wide state
// hold it for their whole duration.
//
// Ownership: the COM object owns the form until a host reparents it; if the host's window
// destroys the form first, members that need the form do nothing and report success, except
// LoadTemplate, SaveTemplate, Print and PrintOffset, which fail with E_UNEXPECTED.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <mutex>

#include "designer/Pagina_TLB.h"
#include "designer/design_document_impl.h"
#include "designer/titled_print.h"
#include "designer/uShowFrame.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/server.h"
#include "platform/gdi/bitmap.h"

namespace pagina {

// The library's one lock: a function-local static, ready before any member can take it and
// alive until the library is unloaded (which DllCanUnloadNow allows only with no live
// control). Re-entrant for its owning thread.
std::recursive_mutex& ControlLock();

// The library's server state (object counts for DllCanUnloadNow, classes, type library).
ts::com::ServerModule& PaginaModule();

class TPrintedForm;

// A ruler panel (Panel1 on top, Panel2 on the left): paints through the form's Panel1Paint.
class TRulerPanel : public QWidget {
  Q_OBJECT
 public:
  TRulerPanel(TPrintedForm* form, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TPrintedForm* form_;
};

// The form: the top band (RzPanel1 with the corner square RzPanel2 and RzPanel3 holding the
// top ruler Panel1), the left band (RzPanel4 holding the left ruler Panel2) and the design
// view ShowFrame1 filling the rest.
class TPrintedForm : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kRulerThickness = 30;  // R: the height of Panel1, the width of Panel2
  static constexpr int kRulerSpanMm = 505;    // the rulers' pictures cover 505 mm

  explicit TPrintedForm(QWidget* parent = nullptr);
  ~TPrintedForm() override;

  QWidget* RzPanel1;
  QWidget* RzPanel2;
  QWidget* RzPanel3;
  QWidget* RzPanel4;
  TRulerPanel* Panel1;
  TRulerPanel* Panel2;
  TShowFrame* ShowFrame1;

  // The rulers' pictures (absent until the first drawing) and the image size they show.
  std::unique_ptr<ts::gdi::Bitmap> TopRulerBitmap;
  std::unique_ptr<ts::gdi::Bitmap> LeftRulerBitmap;
  int32_t RulerImageWidth = 0;
  int32_t RulerImageHeight = 0;
  // How many times the pictures were drawn anew (the cache shows in it).
  int RulerDrawings = 0;

  // Places the rulers under the image, redraws their pictures when the image size changed,
  // and repaints the panels. Nothing without a drawable template.
  void DrawRulers();
  // Paint handler of both ruler panels: brings the pictures up to date and copies them.
  void Panel1Paint(TRulerPanel* panel, QPainter& painter);

  // Applies a border style (afbNone, afbSingle, afbSunken, afbRaised).
  void SetBorderStyle(int32_t style);

  // Form events, bound by the control.
  std::function<void()> OnActivate, OnDeactivate, OnClick, OnDblClick, OnPaint;
  std::function<void(int16_t& key)> OnKeyPress;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LayoutBands();
  bool UpdateRulerPictures();
  void DrawTopRuler(int32_t imageWidth, double formWidth);
  void DrawLeftRuler(int32_t imageHeight, double formHeight);
  void FocusChanged(QWidget* old, QWidget* now);
  bool active_ = false;
};

// The control object.
class TPrintedFormX final : public ts::com::DispatchImpl<com::IPrintedFormX>,
                            public ts::com::ConnectionPointContainerImpl,
                            public ts::com::ISupportErrorInfo,
                            public ts::com::TypeDescriptionImpl,
                            public ts::com::IWidgetWindow,
                            public IDesignDocumentSource,
                            public ITitledPrint,
                            private ts::com::ObjectBase {
 public:
  using HRESULT = ts::com::HRESULT;
  using BSTR = ts::com::BSTR;
  using VARIANT_BOOL = ts::com::VARIANT_BOOL;
  using REFIID = ts::com::REFIID;

  // Builds the form (creating a QApplication when the host has none). Throws when widgets
  // cannot be made in this process.
  TPrintedFormX();
  ~TPrintedFormX() override;

  // The form, or null once a host's window destroyed it.
  TPrintedForm* Form() const { return form_; }

  // IUnknown
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ts::com::ULONG AddRef() override { return AddRefObject(); }
  ts::com::ULONG Release() override { return ReleaseObject(); }
  // IPrintedFormX
  HRESULT Print(BSTR PrinterName, double OffsetH, double OffsetV, int32_t Orientation,
                int32_t Align) override;
  HRESULT LoadFromXmlFile(BSTR FileName) override;
  HRESULT SaveToXmlFile(BSTR FileName) override;
  HRESULT get_AxBorderStyle(com::TxActiveFormBorderStyle* Value) override;
  HRESULT put_AxBorderStyle(com::TxActiveFormBorderStyle Value) override;
  HRESULT get_SelectedArea(com::TxArea* Value) override;
  HRESULT put_SelectedArea(com::TxArea Value) override;
  HRESULT SetValue(BSTR ID, BSTR Value) override;
  HRESULT PrintOffset(BSTR PrinterName, double OffsetH, double OffsetV,
                      int32_t Orientation) override;
  HRESULT SelectArea(BSTR ID) override;
  HRESULT get_AreaList(BSTR* Value) override;
  HRESULT put_AreaList(BSTR Value) override;
  HRESULT get_isDrawBack(VARIANT_BOOL* Value) override;
  HRESULT put_isDrawBack(VARIANT_BOOL Value) override;
  HRESULT get_isPrintBack(VARIANT_BOOL* Value) override;
  HRESULT put_isPrintBack(VARIANT_BOOL Value) override;
  HRESULT paint() override;
  HRESULT SaveTemplate(BSTR FileName, BSTR Key) override;
  HRESULT LoadTemplate(BSTR FileName, BSTR Key) override;
  HRESULT get_TicketlWidth(double* Value) override;
  HRESULT put_TicketlWidth(double Value) override;
  HRESULT get_TicketHeight(double* Value) override;
  HRESULT put_TicketHeight(double Value) override;
  HRESULT get_FontName(BSTR* Value) override;
  HRESULT put_FontName(BSTR Value) override;
  HRESULT get_FontSize(int32_t* Value) override;
  HRESULT put_FontSize(int32_t Value) override;
  HRESULT MoveAllArea(com::TxDirection Direction, double Value) override;
  HRESULT MoveSelectedArea(com::TxDirection Direction, double Value) override;
  HRESULT get_SelectCount(int32_t* Value) override;
  HRESULT put_SelectCount(int32_t Value) override;
  HRESULT SetPrinter(BSTR PrinterName) override;
  HRESULT get_CanModify(VARIANT_BOOL* Value) override;
  HRESULT put_CanModify(VARIANT_BOOL Value) override;
  HRESULT SetAutoWrap(BSTR ID, VARIANT_BOOL Flag) override;
  HRESULT SetSelectedAlign(com::TxDirection Direction) override;
  HRESULT SetSelectedHeight(double Value) override;
  HRESULT SetSelectedWidth(double Value) override;
  // ISupportErrorInfo
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
  // IWidgetWindow
  HRESULT GetWidget(QWidget** widget) override;
  // IDesignDocumentSource
  HRESULT GetDesignDocument(IDesignDocument** document) override;
  // ITitledPrint
  HRESULT PrintTitled(BSTR PrinterName, double OffsetH, double OffsetV, int32_t Orientation,
                      int32_t Align, BSTR JobTitle) override;

 private:
  template <class Body>
  HRESULT Guard(Body&& body);
  TShowFrame* View() const;
  TTemplate* Template() const;
  TShowFrame& RequireView() const;
  void FireEvent(ts::com::DISPID id);
  void BindFormEvents();
  void MoveAreas(com::TxDirection direction, double value, bool selectedOnly);

  QPointer<TPrintedForm> form_;
  // The editing face handed out through IDesignDocumentSource (while the form lives).
  std::unique_ptr<TDesignDocument> document_;
  ts::com::ConnectionPoint events_;
  com::TxActiveFormBorderStyle borderStyle_ = com::afbSingle;
};

// A number rounded to three decimals the way the record reports positions and sizes: the
// value formatted with three decimals and read back.
double RoundTo3(double value);

// The area list text: "ID|Desc" of every area joined by ",", no escaping; "" for none.
ts::AnsiString AreaListText(const TTemplate* tmpl);

}  // namespace pagina
