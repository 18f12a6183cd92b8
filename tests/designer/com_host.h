// A small COM host for the control's end-to-end tests: a temporary registry, the library
// registered into it, IDispatch calls by name, and an event sink that records what it gets.
#pragma once

#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "designer/Pagina_TLB.h"
#include "platform/com/client.h"
#include "platform/com/variant.h"

namespace pagina::testing {

using namespace ts::com;  // NOLINT

// COM_REGISTRY_FILE points into a temporary folder for the fixture's life.
class TempRegistry {
 public:
  TempRegistry();
  ~TempRegistry();
  std::string Path() const { return path_; }

 private:
  QTemporaryDir dir_;
  std::string path_;
};

// The outcome of one IDispatch call.
struct CallResult {
  HRESULT hr = S_OK;
  Variant result;
  std::string error;  // EXCEPINFO description when DISP_E_EXCEPTION
  HRESULT scode = S_OK;
};

// Calls member `name` with `args` (in declaration order; the callee gets copies).
CallResult CallByName(IDispatch* object, const char* name, WORD flags,
                      std::vector<VARIANT> args = {});
// Property put with one value.
CallResult PutByName(IDispatch* object, const char* name, VARIANT value);

// Records each event's DISPID; `onEvent` may react (and change in/out arguments).
class RecordingSink final : public IDispatch {
 public:
  std::vector<DISPID> events;
  std::function<void(DISPID, DISPPARAMS*)> onEvent;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }  // lives on the test's stack
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                 UINT*) override;

 private:
  ULONG refs_ = 1;
};

}  // namespace pagina::testing
