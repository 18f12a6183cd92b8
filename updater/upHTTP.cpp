// HTTP download component on libcurl's easy interface. See upHTTP.h.
#include "updater/upHTTP.h"

#include "updater/upTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/rounding.h"
#include "common/text.h"

namespace ts::updater {

const char* StatusText(int code) {
  switch (code) {
    case kStatusResolvingName:
      return "Resolving name";
    case kStatusNameResolved:
      return "Name resolved";
    case kStatusConnecting:
      return "Connecting to server";
    case kStatusConnected:
      return "Connected";
    case kStatusSendingRequest:
      return "Sending Request";
    case kStatusRequestSent:
      return "Request sent";
    case kStatusReceivingResponse:
      return "Receiving response";
    case kStatusResponseReceived:
      return "Response received";
    case kStatusCtlResponseReceived:
      return "CTL Response received";
    case kStatusPrefetch:
      return "Prefetch";
    case kStatusClosingConnection:
      return "Closing connection";
    case kStatusConnectionClosed:
      return "Connection closed";
    case kStatusHandleCreated:
      return "Handle created";
    case kStatusHandleClosing:
      return "Handle closing";
    case kStatusRequestComplete:
      return "Request complete";
    case kStatusRedirect:
      return "Redirect";
    case kStatusIntermediateResponse:
      return "Intermediate response";
    case kStatusStateChange:
      return "State change";
    default:
      return "Unknown status";
  }
}

// ---------------------------------------------------------------------------------------------
// Credentials block
// ---------------------------------------------------------------------------------------------

std::vector<uint8_t> TupLoginComponent::SaveLInfo() const {
  if (HTTPUsername.empty() && HTTPPassword.empty()) return {};
  const size_t n = 1 + HTTPUsername.size() + HTTPPassword.size();
  if (HTTPUsername.size() > 255 || n > 255) return {};
  std::vector<uint8_t> block{static_cast<uint8_t>(n), static_cast<uint8_t>(HTTPUsername.size())};
  block.insert(block.end(), HTTPUsername.begin(), HTTPUsername.end());
  block.insert(block.end(), HTTPPassword.begin(), HTTPPassword.end());
  const uint8_t key = static_cast<uint8_t>(n ^ kLInfoKey);
  for (size_t i = 1; i < block.size(); ++i) block[i] ^= key;
  return block;
}

bool TupLoginComponent::LoadLInfo(std::span<const uint8_t> block) {
  if (block.size() < 2 || block[0] == 0 || block.size() != size_t(block[0]) + 1) return false;
  const uint8_t key = static_cast<uint8_t>(block[0] ^ kLInfoKey);
  std::string plain;
  for (size_t i = 1; i < block.size(); ++i) plain += static_cast<char>(block[i] ^ key);
  const size_t userLength = static_cast<uint8_t>(plain[0]);
  if (userLength + 1 > plain.size()) return false;
  HTTPUsername = plain.substr(1, userLength);
  HTTPPassword = plain.substr(1 + userLength);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The transfer
// ---------------------------------------------------------------------------------------------

std::string PartialNoteFile(const std::string& outputFile) { return outputFile + ".resume"; }

TupCustomHTTP::TupCustomHTTP() = default;

TupCustomHTTP::~TupCustomHTTP() { StopWithoutEvents(); }

void TupCustomHTTP::StopWithoutEvents() {
  destroying_ = true;
  if (busy_) {
    thread_.Kill();
    busy_ = false;
  }
}

void TupCustomHTTP::SetTransferBufferSize(int32_t size) {
  bufferSize_ = std::max<int32_t>(size, 255);
}

bool TupCustomHTTP::Start() {
  if (busy_) return false;
  auto t = std::make_shared<Transfer>();
  t->url = URL;
  t->outputFileName = OutputFileName;
  t->agent = Agent;
  t->acceptTypes = AcceptTypes;
  t->user = HTTPUsername;
  t->password = HTTPPassword;
  t->proxyUser = ProxyUsername;
  t->proxyPassword = ProxyPassword;
  t->extraHeaders = ExtraHeaders;
  t->proxy = Proxy;
  t->range = Range;
  t->timeouts = Timeouts;
  t->rateFloor = RateFloor;
  t->useCache = UseCache;
  t->useCookies = UseCookies;
  t->workOffline = WorkOffline;
  t->bufferSize = bufferSize_;
  t->maxMemory = MaxMemoryBody;
  t->maxFile = MaxFileBody;
  t->resume = Resume;
  t->keepPartial = ResumePartialFile;
  t->wantHeaders = static_cast<bool>(OnHeaders);
  t->wantProgress = static_cast<bool>(OnTransferProgress);
  t->wantAuth = static_cast<bool>(OnAuthRequest);
  t->wantProxyAuth = static_cast<bool>(OnProxyAuthenticationRequest);
  t->onStatusText = OnStatusText;
  t->onRedirected = OnRedirected;
  current_ = t;
  busy_ = true;
  thread_.SetWorkHandler([this, t] { Work(this, t); });
  thread_.SetExceptionHandler([this] {
    if (OnAnyFailure) OnAnyFailure();
  });
  thread_.SetFinishHandler([this, t] { Finish(t); });
  return thread_.Start();
}

void TupCustomHTTP::Abort() {
  if (!busy_) return;
  auto t = current_;
  thread_.Kill();
  busy_ = false;
  current_.reset();
  if (t && t->fileCreated && !t->noted) {
    ::unlink(t->outputFileName.c_str());
    if (t->keepPartial) ::unlink(PartialNoteFile(t->outputFileName).c_str());
  }
  if (!destroying_ && OnAbortWhileBusy) OnAbortWhileBusy();
}

void TupCustomHTTP::Publish(const Transfer& t) {
  StatusCode = t.statusCode;
  Succeeded = t.succeeded;
  Continue = t.cont;
  Headers = t.headers;
  BytesRead = static_cast<uint32_t>(t.bytesRead);
  Progress = t.progress;
  BodyOverLimit = t.overLimit;
  ResumedFrom = t.resumedFrom;
}

void TupCustomHTTP::Work(TupCustomHTTP* self, const std::shared_ptr<Transfer>& tp) {
  RunTransferSteps(self, tp);
}

// ---------------------------------------------------------------------------------------------
// Completion dispatch (user-interface thread, after the worker's body has ended)
// ---------------------------------------------------------------------------------------------
void TupCustomHTTP::Finish(const std::shared_ptr<Transfer>& tp) {
  Transfer& t = *tp;
  if (current_ == tp) {
    busy_ = false;
    current_.reset();
  }
  const bool toFile = t.output == Transfer::Output::File;
  const std::string* stream = t.output == Transfer::Output::Memory ? &t.memory : nullptr;
  Publish(t);
  // The output file could not be created or written: a local fault, not the network's.
  // A partial file stays with its note only when its body broke off (see ResumePartialFile).
  const auto dropNote = [&t] {
    if (t.keepPartial) ::unlink(PartialNoteFile(t.outputFileName).c_str());
  };
  if (t.cont && t.outputErrno != 0 && OnOutputFailed) {
    t.CloseFile();
    if (t.fileCreated) ::unlink(t.outputFileName.c_str());
    if (t.fileCreated) dropNote();
    std::string().swap(t.memory);
    if (OnAnyFailure) OnAnyFailure();
    OnOutputFailed(t.outputFileName, t.outputErrno);
    return;
  }
  if (t.cont) {
    if (t.succeeded) {
      if (t.output == Transfer::Output::None) {
        if (OnAnyFailure) OnAnyFailure();
        return;
      }
      t.CloseFile();
      if (toFile) dropNote();
      if (OnTransferDone)
        OnTransferDone(t.headers.ContentType, static_cast<uint32_t>(t.bytesRead), stream);
    } else {
      t.CloseFile();
      if (OnAnyFailure) OnAnyFailure();
      if (t.statusCode == 200) {
        if (OnTransferIncomplete) {
          OnTransferIncomplete(t.headers.ContentType,
                               static_cast<uint32_t>(t.headers.ContentLength),
                               static_cast<uint32_t>(t.bytesRead), stream);
        }
      } else if (t.statusCode == -1) {
        if (OnServerUnreachable) OnServerUnreachable();
      } else if (OnHttpStatusError) {
        OnHttpStatusError(t.statusCode, stream);
      }
      const bool brokeOff = t.noted && t.statusCode == 200 && !t.overLimit && t.outputErrno == 0;
      if (toFile && !brokeOff) {
        ::unlink(t.outputFileName.c_str());
        dropNote();
      }
    }
  }
  t.CloseFile();
  std::string().swap(t.memory);
  if (!t.cont && OnTransferCancelled) OnTransferCancelled();
}

}  // namespace ts::updater
