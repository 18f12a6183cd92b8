// Printing with a job name the host chooses, so that the printer's queue and a print server's
// page log tell one job from another (the desk names each job after the bill type and its
// number). A small COM interface reached by QueryInterface, private to this project like
// IWidgetWindow and IDesignDocumentSource and not part of the type library; hosts that do not
// ask for it see the control exactly as before, its jobs named "Pagina".
//
// Threading: the control's thread only, as every member of the control.
#pragma once

#include "platform/com/interfaces.h"

namespace pagina {

struct ITitledPrint : ts::com::IUnknown {
  // IPrintedFormX::Print (same arguments, checks, errors and error information) with the job
  // named `JobTitle`; a null or empty title names it as Print does.
  virtual ts::com::HRESULT PrintTitled(ts::com::BSTR PrinterName, double OffsetH, double OffsetV,
                                       int32_t Orientation, int32_t Align,
                                       ts::com::BSTR JobTitle) = 0;

 protected:
  ~ITitledPrint() = default;
};
constexpr ts::com::IID IID_ITitledPrint =
    ts::com::MakeGuid("{6CF0E06F-03B8-4F6D-AB2B-2A95C1021C34}");

}  // namespace pagina
