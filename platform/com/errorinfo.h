// Error information: one slot per thread, as COM keeps it. A failing member stores an error
// object with SetErrorInfo right before it returns its failure HRESULT; the caller on the
// same thread takes it with GetErrorInfo. Each thread sees only its own slot.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/com/interfaces.h"

namespace ts::com {

// Creates an empty error object (reference count 1, owned by the caller), which answers
// ICreateErrorInfo and IErrorInfo. E_POINTER for null, E_OUTOFMEMORY.
HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Puts `info` (may be null: clears) into this thread's slot, AddRef'ing it and releasing
// the one it replaces. `reserved` must be 0. Always S_OK.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Takes this thread's error object out of the slot: *info gets it (the caller owns the
// reference) and the slot becomes empty. S_OK when there was one, S_FALSE (with *info null)
// when the slot was empty, E_POINTER for null.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

// Builds an error object from the parts and puts it into this thread's slot, then returns
// `hr` unchanged, so a member can end with `return ReportError(E_INVALIDARG, IID_X, ...)`.
// The texts are UTF-8.
HRESULT ReportError(HRESULT hr, REFIID iid, std::string_view source, std::string_view description);

// An exception that carries its own HRESULT through a member; ErrorFromException turns it
// back into that code. The message is UTF-8.
class ComError : public std::runtime_error {
 public:
  ComError(HRESULT code, const std::string& message) : std::runtime_error(message), code_(code) {}
  HRESULT Code() const { return code_; }

 private:
  HRESULT code_;
};

// How the message of a caught exception is encoded.
enum class MessageEncoding { Utf8, Ansi /* code page 936 */ };

// Converts an exception that escaped a member into a failure: the code carried by a
// ComError (if it is a failure code), E_OUTOFMEMORY for std::bad_alloc, otherwise
// E_UNEXPECTED; stores error info with the exception's message as description and `source`
// as source; returns the code. A null `error` gives E_UNEXPECTED with no description.
HRESULT ErrorFromException(std::exception_ptr error, REFIID iid, std::string_view source,
                           MessageEncoding encoding = MessageEncoding::Utf8);

// Runs `body` (which returns HRESULT, or void for S_OK) and converts any exception with
// ErrorFromException. Use it as the whole body of a vtable member:
//   HRESULT Foo::LoadTemplate(BSTR f, BSTR k) {
//     return GuardMember(IID_IPrintedFormX, "Pagina.PrintedFormX", [&] { ... });
//   }
template <class Body>
HRESULT GuardMember(REFIID iid, std::string_view source, Body&& body,
                    MessageEncoding encoding = MessageEncoding::Utf8) {
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      return S_OK;
    } else {
      return body();
    }
  } catch (...) {
    return ErrorFromException(std::current_exception(), iid, source, encoding);
  }
}

// Reads the description of this thread's pending error object as UTF-8 and clears the
// slot; nothing when the slot was empty.
std::optional<std::string> TakeErrorDescription();

}  // namespace ts::com
