// The in-process server exports of libPagina.so: class factory, unload check, registration
// and the type library for `comhost idl`.
#include "designer/PrintedFormImpl1.h"
#include "platform/com/server.h"

using ts::com::HRESULT;

TS_COM_EXPORT HRESULT DllGetClassObject(const ts::com::GUID& clsid, const ts::com::GUID& iid,
                                        void** object) {
  pagina::ControlLock();  // ready before any control exists
  return pagina::PaginaModule().GetClassObject(clsid, iid, object);
}

TS_COM_EXPORT HRESULT DllCanUnloadNow() { return pagina::PaginaModule().CanUnloadNow(); }

TS_COM_EXPORT HRESULT DllRegisterServer() {
  return pagina::PaginaModule().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
}

TS_COM_EXPORT HRESULT DllUnregisterServer() { return pagina::PaginaModule().UnregisterServer(); }

TS_COM_EXPORT HRESULT DllGetTypeLibrary(const ts::com::TypeLibraryDesc** library) {
  return pagina::PaginaModule().GetTypeLibrary(library);
}
