// Small helpers of the designer for talking to the control: texts between QString and BSTR,
// and the selected area's record with its strings released.
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QString>

#include "designer/Pagina_TLB.h"
#include "platform/com/variant.h"

namespace pagina::designer {

inline QString QStringFromBstr(ts::com::BSTR text) {
  return QString::fromStdU16String(std::u16string(ts::com::BstrView(text)));
}
inline ts::com::Bstr BstrFromQString(const QString& text) {
  return ts::com::Bstr(text.toStdU16String());
}

// The record of the selected area; its strings are released with it.
struct AreaRecord {
  com::TxArea r{};
  AreaRecord() = default;
  AreaRecord(const AreaRecord&) = delete;
  AreaRecord& operator=(const AreaRecord&) = delete;
  ~AreaRecord() {
    for (ts::com::BSTR b : {r.ID, r.Desc, r.Value, r.FontName}) ts::com::SysFreeString(b);
  }
};

}  // namespace pagina::designer
