// The desk's hold on the template control: PrintedFormX created by ProgID through the COM
// registry (as any host creates it), its widget embedded as the bill's preview, and the few
// members the desk calls, with texts as QString and failures as one sentence.
//
// Threading: GUI thread only (the control is apartment-threaded).
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "designer/Pagina_TLB.h"
#include "designer/titled_print.h"
#include "platform/com/client.h"

class QWidget;

namespace zhangtai {

struct AreaName {
  QString id, description;
};

class BillForm {
 public:
  // Creates the control (registering `library` first when the class is not registered and
  // the path is not empty). Returns an empty text on success, else why it failed.
  QString Create(const QString& library);
  bool Created() const { return ctl_.Get() != nullptr; }
  // The control's widget (owned by the control until the caller reparents it).
  QWidget* Widget() const { return widget_; }

  // Loads a template file; returns an empty text or the control's error.
  QString Load(const QString& path);
  // The template's areas in their order (from the control's AreaList).
  std::vector<AreaName> Areas();
  void SetValue(const QString& id, const QString& value);
  void Repaint();
  // Prints one copy as a job named `jobTitle` in the printer's queue (empty: the control's
  // own name); returns an empty text or the control's error.
  QString Print(const QString& printer, double offsetH, double offsetV, int orientation,
                int placement, const QString& jobTitle = {});

 private:
  QString ErrorOf(ts::com::HRESULT hr) const;
  ts::com::ComPtr<pagina::com::IPrintedFormX> ctl_;
  QWidget* widget_ = nullptr;
};

}  // namespace zhangtai
