// Error objects and the per-thread error slot.
#include "platform/com/errorinfo.h"

#include <atomic>
#include <new>

#include "common/codepage.h"

namespace ts::com {

namespace {

// The error object: ICreateErrorInfo to fill it, IErrorInfo to read it.
class ErrorObject final : public ICreateErrorInfo, public IErrorInfo {
 public:
  // IUnknown is answered through the ICreateErrorInfo base, so every IUnknown query yields the
  // same pointer, while the IErrorInfo cast gives a different address inside the same object.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ICreateErrorInfo) {
      *object = static_cast<ICreateErrorInfo*>(this);
    } else if (iid == IID_IErrorInfo) {
      *object = static_cast<IErrorInfo*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // The handed-out pointer carries its own reference, which the caller must Release.
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG Release() override {
    // fetch_sub returns the count before the decrement, so subtracting 1 gives what is left; refs_
    // starts at 1 for the creator.
    ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

  HRESULT SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(LPCOLESTR text) override { return Set(&source_, text); }
  HRESULT SetDescription(LPCOLESTR text) override { return Set(&description_, text); }
  HRESULT SetHelpFile(LPCOLESTR text) override { return Set(&helpFile_, text); }
  HRESULT SetHelpContext(DWORD context) override {
    helpContext_ = context;
    return S_OK;
  }

  HRESULT GetGUID(GUID* guid) override {
    if (!guid) return E_POINTER;
    *guid = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* out) override { return Get(source_, out); }
  HRESULT GetDescription(BSTR* out) override { return Get(description_, out); }
  HRESULT GetHelpFile(BSTR* out) override { return Get(helpFile_, out); }
  HRESULT GetHelpContext(DWORD* context) override {
    if (!context) return E_POINTER;
    *context = helpContext_;
    return S_OK;
  }

 private:
  // The destructor is private, so the object can only die through Release reaching zero.
  ~ErrorObject() = default;
  // A null text stores an empty string instead of failing.
  static HRESULT Set(std::u16string* field, LPCOLESTR text) {
    *field = text ? std::u16string(text) : std::u16string();
    return S_OK;
  }
  // Each call allocates a fresh BSTR that the caller frees; a null result from the conversion is
  // reported as E_OUTOFMEMORY.
  static HRESULT Get(const std::u16string& field, BSTR* out) {
    if (!out) return E_POINTER;
    *out = BstrFromUtf16(field);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  std::atomic<ULONG> refs_{1};
  GUID guid_{};
  std::u16string source_, description_, helpFile_;
  DWORD helpContext_ = 0;
};

// The thread's slot; releases what it holds when the thread ends.
struct Slot {
  IErrorInfo* info = nullptr;
  ~Slot() {
    if (info) info->Release();
  }
};
// Each thread has its own slot, and the reference left in it is released when the thread exits.
thread_local Slot tSlot;

std::u16string DecodeMessage(std::string_view text, MessageEncoding encoding) {
  return encoding == MessageEncoding::Ansi ? AnsiToUtf16(text) : Utf8ToUtf16(text);
}

// Returns `hr` whatever happens; if the error object cannot be created, the slot keeps its
// previous contents.
HRESULT Report(HRESULT hr, REFIID iid, std::u16string_view source,
               std::u16string_view description) {
  ICreateErrorInfo* create = nullptr;
  if (Failed(CreateErrorInfo(&create))) return hr;
  // The copies give the null-terminated strings that SetSource and SetDescription read, which a
  // string_view does not promise.
  std::u16string s(source), d(description);
  create->SetGUID(iid);
  create->SetSource(s.c_str());
  create->SetDescription(d.c_str());
  IErrorInfo* info = nullptr;
  if (Succeeded(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
    // SetErrorInfo takes its own reference, so the local ones from QueryInterface and creation are
    // released below, leaving the slot as sole owner.
    SetErrorInfo(0, info);
    info->Release();
  }
  create->Release();
  return hr;
}

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
  if (!info) return E_POINTER;
  *info = new (std::nothrow) ErrorObject();
  return *info ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
  // AddRef comes before releasing the old object, so storing the object already in the slot cannot
  // drop its count to zero.
  if (info) info->AddRef();
  IErrorInfo* old = tSlot.info;
  tSlot.info = info;
  if (old) old->Release();
  return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
  if (!info) return E_POINTER;
  *info = tSlot.info;
  // The slot's reference moves to the caller without an AddRef, so clearing the slot keeps the
  // count balanced; a second call gets S_FALSE.
  tSlot.info = nullptr;
  return *info ? S_OK : S_FALSE;
}

HRESULT ReportError(HRESULT hr, REFIID iid, std::string_view source, std::string_view description) {
  return Report(hr, iid, Utf8ToUtf16(source), Utf8ToUtf16(description));
}

HRESULT ErrorFromException(std::exception_ptr error, REFIID iid, std::string_view source,
                           MessageEncoding encoding) {
  if (!error) return E_UNEXPECTED;
  try {
    std::rethrow_exception(error);
  } catch (const ComError& e) {
    // A ComError carrying a success code such as S_FALSE still becomes E_UNEXPECTED, so the caller
    // always sees a failure.
    HRESULT hr = Failed(e.Code()) ? e.Code() : E_UNEXPECTED;
    return Report(hr, iid, Utf8ToUtf16(source), DecodeMessage(e.what(), encoding));
  } catch (const std::bad_alloc& e) {
    return Report(E_OUTOFMEMORY, iid, Utf8ToUtf16(source), DecodeMessage(e.what(), encoding));
  } catch (const std::exception& e) {
    return Report(E_UNEXPECTED, iid, Utf8ToUtf16(source), DecodeMessage(e.what(), encoding));
  } catch (...) {
    // An exception of unknown type has no message, so the description stays empty.
    return Report(E_UNEXPECTED, iid, Utf8ToUtf16(source), u"");
  }
}

std::optional<std::string> TakeErrorDescription() {
  IErrorInfo* info = nullptr;
  // S_FALSE means the slot was empty, so only S_OK goes on to read a description.
  if (GetErrorInfo(0, &info) != S_OK) return std::nullopt;
  BSTR d = nullptr;
  info->GetDescription(&d);
  info->Release();
  std::string text = BstrToUtf8(d);
  SysFreeString(d);
  return text;
}

}  // namespace ts::com
