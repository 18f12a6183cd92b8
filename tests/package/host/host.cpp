// A host of the controls built only from the installed development package: it creates
// PrintedFormX through the system registry, loads the template named on its command line
// through the control's vtable and prints its area list, then looks up the Kadenz control's
// class by ProgID.
#include <cstdio>

#include "designer/Pagina_TLB.h"
#include "paydevice/KadenzCtrl.h"
#include "platform/com/com.h"

int main(int argc, char** argv) {
  using namespace ts::com;
  if (argc != 2) {
    std::fprintf(stderr, "usage: host TEMPLATE\n");
    return 2;
  }
  ComPtr<pagina::com::IPrintedFormX> form;
  HRESULT hr =
      CreateInstanceByName(pagina::com::kProgId, pagina::com::IID_IPrintedFormX, form.OutVoid());
  if (Failed(hr)) {
    std::printf("cannot create %s: %s\n", pagina::com::kProgId, HresultName(hr).c_str());
    return 1;
  }
  Bstr areas;
  if (Failed(hr = form->LoadTemplate(Bstr::FromUtf8(argv[1]).Get(), Bstr::FromUtf8("").Get())) ||
      Failed(hr = form->get_AreaList(areas.Out()))) {
    std::printf("cannot read %s: %s\n", argv[1], HresultName(hr).c_str());
    return 1;
  }
  CLSID kadenz{};
  if (Failed(hr = CLSIDFromProgID(kadenz::kControlProgId, &kadenz)) ||
      !(kadenz == kadenz::CLSID_Kadenz)) {
    std::printf("%s is not registered as its class\n", kadenz::kControlProgId);
    return 1;
  }
  std::printf("PrintedFormX created\nareas: %s\n%s found\n", areas.Utf8().c_str(),
              kadenz::kControlProgId);
  return 0;
}
