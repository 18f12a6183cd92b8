// A host's view of the Kadenz control: creates `KADENZ.KadenzCtrl.1` through the registry
// and calls its dispatch members by name with UTF-8 texts. Used by the `kadenz` tool and by
// the end-to-end tests. One object per thread; the control is apartment-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com.h"

namespace kadenz {

// Why a device call made after SetParam(port) failed at the link, in the words the kadenz
// tool uses, one sentence without its final period naming the port and what to check; empty
// for any other result (the control's own message then says enough):
//   142 (the port does not open): "COM5: there is no serial port /dev/ttyS4", or the other
//       reasons of ts::serial::OpenFailureText (in use, not a serial port, no permission);
//   131 (no answer): "COM5: the payment-password device does not answer on /dev/ttyS4: check
//       that it is connected to this port and switched on".
std::string LinkFailureText(int32_t port, int result);

class KadenzClient {
 public:
  // Creates the control by ProgID. Returns S_OK, or the creation failure with `error` set
  // to one sentence that says why.
  ts::com::HRESULT Create(std::string* error);

  // Calls method `member` with text arguments (UTF-8, sent as BSTRs) and stores its
  // integer result in `result` (0 when the member returns nothing). Returns the HRESULT of
  // the name look-up or of Invoke.
  ts::com::HRESULT Call(std::string_view member, const std::vector<std::string>& args,
                        ts::com::LONG* result);

  // Reads / writes the `RetString` property (UTF-8).
  ts::com::HRESULT GetRetString(std::string* value);
  ts::com::HRESULT PutRetString(std::string_view value);

  ts::com::IDispatch* Dispatch() const { return dispatch_.Get(); }

 private:
  ts::com::HRESULT DispatchIdOf(std::string_view member, ts::com::DISPID* id);
  ts::com::HRESULT Invoke(ts::com::DISPID id, ts::com::WORD flags,
                          std::vector<ts::com::VARIANT>& reversed_args, ts::com::VARIANT* result);

  ts::com::ComPtr<ts::com::IDispatch> dispatch_;
};

}  // namespace kadenz
