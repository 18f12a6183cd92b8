// HTTP download component: one transfer at a time over HTTP or HTTPS (libcurl's easy
// interface), or from a "file" URL, on a worker thread; the body goes to a file or to memory.
// Events are delivered on the user-interface thread while the worker waits, except
// OnStatusText and OnRedirected, which run on the worker thread.
//
// Threading: settings, Start, Abort and Busy belong to the user-interface thread; settings must
// not change while Busy except from the event handlers. HTTPS certificates are always verified.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "updater/upThread.h"
#include "updater/upUrlDate.h"

namespace ts::updater {

// The status notifications a transfer reports through OnStatusText, by name.
enum TupStatus : int {
  kStatusResolvingName = 10,
  kStatusNameResolved = 11,
  kStatusConnecting = 20,
  kStatusConnected = 21,
  kStatusSendingRequest = 30,
  kStatusRequestSent = 31,
  kStatusReceivingResponse = 40,
  kStatusResponseReceived = 41,
  kStatusCtlResponseReceived = 42,
  kStatusPrefetch = 43,
  kStatusClosingConnection = 50,
  kStatusConnectionClosed = 51,
  kStatusHandleCreated = 60,
  kStatusHandleClosing = 70,
  kStatusRequestComplete = 100,
  kStatusRedirect = 110,
  kStatusIntermediateResponse = 120,
  kStatusStateChange = 200,
};

// The text of a transfer status notification code ("Unknown status" for unknown codes).
const char* StatusText(int code);

enum class TupHTTPAccessType { atPreconfig, atDirect, atUseProxy };

struct TupHTTPProxy {
  TupHTTPAccessType AccessType = TupHTTPAccessType::atPreconfig;
  int ProxyPort = 8080;
  AnsiString ProxyServer;
  AnsiString ProxyBypass = "127.0.0.1;";
};

struct TupHTTPRange {
  int64_t StartRange = 0, EndRange = 0;
};

// Milliseconds; 0 keeps the default. ConnectTimeout limits connecting; ReceiveTimeout and
// SendTimeout limit how long the transfer may go without any data flowing once connected.
struct TupHTTPTimeouts {
  uint32_t ConnectTimeout = 0, ReceiveTimeout = 0, SendTimeout = 0;
};
// The defaults: a server that does not accept the connection within this time is unreachable,
// and a transfer that receives no byte for this long (waiting for the answer or inside the
// body) has lost its connection.
inline constexpr uint32_t kDefaultConnectTimeoutMs = 30000;
inline constexpr uint32_t kDefaultStallTimeoutMs = 30000;

// The slowest a transfer may go: fewer than Bytes bytes of body received in WindowMs
// milliseconds (counted from each request, window after window) counts as a stall, as if no
// byte had come, so a server that trickles a byte now and then cannot keep a transfer alive.
// Either value 0: no floor.
struct TupHTTPRateFloor {
  uint32_t Bytes = 1024;
  uint32_t WindowMs = 60000;
};

// Resuming a body that broke off: when the connection drops or stalls after the answer began
// (status 200 with a length), the component reconnects up to Tries times and asks for the
// rest with "Range: bytes=N-", waiting PausesMs[i] before try i (the last pause repeats); a
// try that gets further than any before starts the count and the pauses again. The
// rest is taken only from a 206 whose Content-Range starts at N and names the same whole
// length, with the same ETag and Last-Modified as the first answer (each one the first answer
// gave must come back unchanged); a server that ignores Range (200) sends the whole body
// again; an answer that does not fit is refused and the next try asks for the whole body. A
// first answer with neither ETag nor Last-Modified gives nothing to tell its file from
// another: the rest is never asked for, every try asks for the whole body. Tries = 0: never
// resume (the default).
struct TupHTTPResume {
  int Tries = 0;
  std::vector<uint32_t> PausesMs;
};

// Resuming, in a later transfer, a download to a file that an earlier one left unfinished (the
// program was killed, or the connection was lost for good). With ResumePartialFile set, a body
// written to OutputFileName over HTTP(S) keeps beside it, in PartialNoteFile(OutputFileName),
// the address, the whole length and the validators (ETag, Last-Modified) of the answer it
// comes from; the note is written before the first byte of the body. A body that breaks off is
// then left in place with its note (instead of being deleted), as is the file when the
// transfer is aborted. The next transfer of the same address to the same file asks only for
// the rest: "Range: bytes=N-" (N the file's size) with "If-Range" (a strong ETag, else the
// Last-Modified date). The rest is appended only from a 206 whose Content-Range runs from N to
// the end of the noted length and whose ETag and Last-Modified are the noted ones; such a
// transfer is reported as the whole body's 200 (ContentLength the whole length, BytesRead
// counting from the start) with ResumedFrom = N. A 200 (the file changed, or Range ignored)
// starts the file again; a 206 that does not fit, or 416, is dropped unread and the whole body
// asked for. A file without its note, a note for another address, a size not below the noted
// length or a noted length above MaxFileBody: the file is fetched whole.
std::string PartialNoteFile(const std::string& outputFile);

// The headers of the final answer, handed to OnHeaders.
struct TupHeaders {
  AnsiString RawHeaders, ContentType, ContentLanguage, ContentEncoding, Location;
  int64_t ContentLength = 0;
  TDateTime Date = 0, LastModified = 0, Expires = 0;
};

// Holds the credentials and their stored form "LInfo": a count byte N, then N bytes (user
// name length, user name, password), each combined by XOR with (N XOR kLInfoKey).
class TupLoginComponent {
 public:
  static constexpr uint8_t kLInfoKey = 0xA7;
  AnsiString HTTPUsername, HTTPPassword;
  // Empty when both credentials are empty (nothing is stored then).
  std::vector<uint8_t> SaveLInfo() const;
  // Returns false, changing nothing, for a block that is short, inconsistent, or longer than
  // its count allows.
  bool LoadLInfo(std::span<const uint8_t> block);
};

struct Transfer;
class TransferSteps;

class TupCustomHTTP : public TupLoginComponent {
 public:
  TupCustomHTTP();
  virtual ~TupCustomHTTP();
  TupCustomHTTP(const TupCustomHTTP&) = delete;
  TupCustomHTTP& operator=(const TupCustomHTTP&) = delete;

  // --- settings ---
  AnsiString URL;
  AnsiString OutputFileName;
  AnsiString Agent = "TessaroUpdater/1.0";
  AnsiString AcceptTypes = "text/html, */*";
  std::vector<AnsiString> ExtraHeaders;
  TupHTTPProxy Proxy;
  TupHTTPRange Range;
  TupHTTPTimeouts Timeouts;
  TupHTTPRateFloor RateFloor;
  TupHTTPResume Resume;
  bool ResumePartialFile = false;
  bool UseCache = true;
  bool UseCookies = true;
  bool WorkOffline = false;
  AnsiString ProxyUsername, ProxyPassword;
  // A body kept in memory (OutputFileName empty) that grows beyond this many bytes ends the
  // transfer as broken off, so an endless answer cannot exhaust the memory.
  uint64_t MaxMemoryBody = 256u << 20;
  // A body never grows beyond the length its first answer announced (Content-Length, which a
  // resumed 206's Content-Range must repeat), nor, when written to OutputFileName, beyond
  // this many bytes (0: no such limit). An answer announcing more than MaxFileBody, or a body
  // that goes on past either limit, ends the transfer there as incomplete (OnTransferIncomplete;
  // it is not resumed, the partial file is deleted) with BodyOverLimit set.
  uint64_t MaxFileBody = 0;
  int32_t TransferBufferSize() const { return bufferSize_; }
  // Clamped to 255..2147483647.
  void SetTransferBufferSize(int32_t size);
  TThreadPriority ThreadPriority() const { return thread_.ThreadPriority(); }
  void SetThreadPriority(TThreadPriority p) { thread_.SetThreadPriority(p); }

  // --- state of the last transfer, as the events see it ---
  int StatusCode = -1;
  bool Succeeded = false;
  bool Continue = true;
  bool TryAgain = false;
  TupHeaders Headers;
  uint32_t BytesRead = 0;
  TupProgress Progress;
  // The body went (or was announced to go) beyond its limit (see MaxFileBody).
  bool BodyOverLimit = false;
  // The bytes of the body taken from the partial file an earlier transfer left (see
  // ResumePartialFile); 0 when the whole body came in this transfer.
  uint64_t ResumedFrom = 0;

  // --- events (body streams are valid only during the event; nullptr when the body went to
  // a file) ---
  std::function<void(const TupHeaders&, bool& Continue)> OnHeaders;
  // One event per chunk of TransferBufferSize bytes, in order, with the figures taken when the
  // chunk arrived; the events of the chunks of up to 256 KB (or 50 ms) are raised together,
  // and every chunk's event comes before the completion events.
  std::function<void(const AnsiString& contentType, uint32_t contentLength, uint32_t bytesRead,
                     const TupProgress& progress, const std::string* stream)>
      OnTransferProgress;
  std::function<void(const AnsiString& realm, bool& tryAgain)> OnAuthRequest;
  std::function<void(AnsiString& user, AnsiString& password, bool& tryAgain)>
      OnProxyAuthenticationRequest;
  std::function<void(const AnsiString& contentType, uint32_t bytesRead, const std::string* stream)>
      OnTransferDone;
  std::function<void(const AnsiString& contentType, uint32_t contentLength, uint32_t bytesRead,
                     const std::string* stream)>
      OnTransferIncomplete;
  std::function<void()> OnServerUnreachable;
  std::function<void(int statusCode, const std::string* stream)> OnHttpStatusError;
  std::function<void()> OnAnyFailure;
  // The output file could not be created or written (`error` is the errno); raised after
  // OnAnyFailure in place of the other completion events. Unbound: the transfer ends as
  // before (a file that cannot be created raises OnAnyFailure alone).
  std::function<void(const AnsiString& outputFile, int error)> OnOutputFailed;
  std::function<void()> OnTransferCancelled;
  std::function<void()> OnAbortWhileBusy;
  std::function<void(int code, const char* text)> OnStatusText;  // worker thread
  std::function<void(const AnsiString& url)> OnRedirected;       // worker thread

  // Starts a transfer of URL on a fresh worker; false (doing nothing) while Busy.
  bool Start();
  // Ends the current transfer at once: the worker is stopped, no completion event follows, its
  // partial output file is deleted (kept with its note when it can be resumed, see
  // ResumePartialFile) and OnAbortWhileBusy is raised. Safe when idle.
  void Abort();
  // True from Start until the transfer's body has ended; false while the completion events run.
  bool Busy() const { return busy_; }

 protected:
  // Stops the worker without events; for destructors of derived components.
  void StopWithoutEvents();

 private:
  friend class TransferSteps;  // the worker's steps publish the transfer's state
  static void Work(TupCustomHTTP* self, const std::shared_ptr<Transfer>& t);
  void Finish(const std::shared_ptr<Transfer>& t);
  void Publish(const Transfer& t);

  int32_t bufferSize_ = 4096;
  bool busy_ = false;
  bool destroying_ = false;
  std::shared_ptr<Transfer> current_;
  TupCustomThread thread_;
};

}  // namespace ts::updater
