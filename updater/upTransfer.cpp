// The transfer steps of the HTTP download component: what one worker run does, from the request
// to the judged outcome, and the libcurl callbacks it sets. See upTransfer.h and upHTTP.h.
#include "updater/upTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text.h"

namespace ts::updater {

namespace {

// The value of header `name` in a block of raw header lines ("" when absent).
std::optional<std::string> HeaderValue(const std::string& raw, std::string_view name) {
  size_t at = 0;
  const std::string wanted = AsciiLower(name);
  while (at < raw.size()) {
    size_t end = raw.find('\n', at);
    if (end == std::string::npos) end = raw.size();
    std::string_view line(raw.data() + at, end - at);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos &&
        AsciiLower(Trim(line.substr(0, colon), kControlsAndSpace)) == wanted) {
      return std::string(Trim(line.substr(colon + 1), kControlsAndSpace));
    }
    at = end + 1;
  }
  return std::nullopt;
}

// The realm of a WWW-Authenticate value: the text after the first `="` up to, not including,
// the value's last character; the whole value without such a pair.
AnsiString RealmOf(const std::string& value) {
  const auto at = value.find("=\"");
  if (at == std::string::npos) return value;
  const size_t from = at + 2;
  if (value.size() < 1 || from > value.size() - 1) return {};
  return value.substr(from, value.size() - 1 - from);
}

// What the note beside a partial file holds (see ResumePartialFile).
struct PartialNote {
  std::string url, etag, modified;
  uint64_t length = 0;
};

// The validator sent with If-Range: a strong ETag, else the Last-Modified date ("" for none).
std::string IfRangeValue(const std::string& etag, const std::string& modified) {
  if (!etag.empty() && !etag.starts_with("W/")) return etag;
  return modified;
}

// Writes the note whole (a new file renamed over the old one); false when it cannot be written
// or a value would not stay on its line.
bool WritePartialNote(const std::string& outputFile, const PartialNote& note) {
  for (const std::string* value : {&note.url, &note.etag, &note.modified}) {
    if (value->find_first_of("\r\n") != std::string::npos) return false;
  }
  const std::string text = "partial 1\nurl " + note.url + "\nlength " +
                           std::to_string(note.length) + "\netag " + note.etag + "\nmodified " +
                           note.modified + "\n";
  const std::string path = PartialNoteFile(outputFile), fresh = path + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = Transfer::WriteAllTo(fd, text.data(), text.size());
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(fresh.c_str(), path.c_str()) != 0) {
    ::unlink(fresh.c_str());
    return false;
  }
  return true;
}

// The note beside `outputFile`; nothing when there is none or it is not one this component
// wrote (each line once, in order, at most 8 KiB).
std::optional<PartialNote> ReadPartialNote(const std::string& outputFile) {
  const int fd = ::open(PartialNoteFile(outputFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string text(8193, '\0');
  size_t size = 0;
  for (ssize_t n; size < text.size() && (n = ::read(fd, &text[size], text.size() - size)) > 0;)
    size += static_cast<size_t>(n);
  ::close(fd);
  if (size >= 8193) return std::nullopt;
  text.resize(size);
  PartialNote note;
  std::string_view rest = text;
  const auto line = [&](std::string_view key) -> std::optional<std::string> {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view l = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    if (!l.starts_with(key)) return std::nullopt;
    return std::string(l.substr(key.size()));
  };
  const auto head = line("partial 1");
  const auto url = line("url ");
  const auto length = line("length ");
  const auto etag = line("etag ");
  const auto modified = line("modified ");
  if (!head || !head->empty() || !url || !length || !etag || !modified || !rest.empty() ||
      length->empty() || length->size() > 18 ||
      length->find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  note.url = *url;
  note.length = std::stoull(*length);
  note.etag = *etag;
  note.modified = *modified;
  return note;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Worker side
// ---------------------------------------------------------------------------------------------
namespace {

struct CurlCallbacks {
  TupCustomHTTP* self;
  std::shared_ptr<Transfer> t;
  std::function<Transfer::Stage()> headersStage;
  std::function<void()> progress;
};

size_t HeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* cb = static_cast<CurlCallbacks*>(user);
  Transfer& t = *cb->t;
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    if (!t.headersSeen) t.Status(kStatusReceivingResponse);
    t.headersSeen = true;
    t.rawHeaders.clear();
  }
  t.rawHeaders.append(line);
  if (Trim(line, kControlsAndSpace).empty()) {
    long code = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 300 && code < 400) {
      if (auto location = HeaderValue(t.rawHeaders, "Location")) {
        t.Status(kStatusRedirect);
        if (t.onRedirected) t.onRedirected(*location);
      }
    } else {
      t.Status(kStatusResponseReceived);
    }
  }
  return n;
}

// The answer to a request for the rest of a body (see TupHTTPResume): Proceed when it
// continues the body (a 206 that fits, or a 200 with the whole body, which starts it again),
// Refused when it does not fit (another range or length, other validators), Cancel for any
// other status (the try failed).
Transfer::Stage ResumeStage(Transfer& t) {
  long code = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
  const auto same = [&](std::string_view name, const std::string& first) {
    const auto now = HeaderValue(t.rawHeaders, name);
    return first.empty() || (now && *now == first);
  };
  if (code != 200 && code != 206) return Transfer::Stage::Cancel;
  if (!same("ETag", t.etag) || !same("Last-Modified", t.lastModifiedText))
    return Transfer::Stage::Refused;
  const uint64_t total = static_cast<uint64_t>(t.headers.ContentLength);
  if (code == 200) {
    const auto length = HeaderValue(t.rawHeaders, "Content-Length");
    if (!length || *length != std::to_string(total)) return Transfer::Stage::Refused;
    return t.RestartBody() ? Transfer::Stage::Proceed : Transfer::Stage::Cancel;
  }
  // "bytes first-last/total"
  unsigned long long first = 0, last = 0, whole = 0;
  const std::string range = HeaderValue(t.rawHeaders, "Content-Range").value_or("");
  if (std::sscanf(range.c_str(), "bytes %llu-%llu/%llu", &first, &last, &whole) != 3 ||
      first != t.resumeFrom || first != t.bytesRead || whole != total || last + 1 != total) {
    return Transfer::Stage::Refused;
  }
  return Transfer::Stage::Proceed;
}

size_t Body(char* data, size_t size, size_t count, void* user) {
  auto* cb = static_cast<CurlCallbacks*>(user);
  Transfer& t = *cb->t;
  const size_t n = size * count;
  if (TupCustomThread::StopRequested()) return CURL_WRITEFUNC_ERROR;
  if (!t.stageDone) {
    t.stage = t.resuming ? ResumeStage(t) : cb->headersStage();
    t.stageDone = true;
    if (t.stage != Transfer::Stage::Proceed || TupCustomThread::StopRequested()) {
      return CURL_WRITEFUNC_ERROR;
    }
  }
  t.lastData = std::chrono::steady_clock::now();
  t.received += n;
  // Pieces of at most the transfer buffer's size, each one chunk of progress.
  for (size_t done = 0; done < n;) {
    const size_t piece = std::min(n - done, static_cast<size_t>(t.bufferSize));
    if (!t.WithinLimit(piece)) return CURL_WRITEFUNC_ERROR;
    if (t.output == Transfer::Output::File) {
      t.fileBuffer.append(data + done, piece);
      if (t.fileBuffer.size() >= Transfer::kFileBuffer && !t.FlushFile())
        return CURL_WRITEFUNC_ERROR;
    } else if (!t.AppendToMemory(data + done, piece)) {
      return CURL_WRITEFUNC_ERROR;
    }
    t.bytesRead += piece;
    done += piece;
    if (t.wantProgress) t.AddChunk();
  }
  // A partial file that a later transfer may resume holds every byte received so far: a
  // killed program loses only what the network still held.
  if (t.keepPartial && t.output == Transfer::Output::File && !t.FlushFile())
    return CURL_WRITEFUNC_ERROR;
  if (t.ProgressDue()) {
    cb->progress();
    if (TupCustomThread::StopRequested()) return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

// The callbacks libcurl calls: exceptions stop at this boundary (see callbackError).
template <size_t (*Callback)(char*, size_t, size_t, void*)>
size_t Guarded(char* data, size_t size, size_t count, void* user) {
  try {
    return Callback(data, size, count, user);
  } catch (...) {
    static_cast<CurlCallbacks*>(user)->t->callbackError = std::current_exception();
    return size * count == 0 ? 1 : 0;  // any other count than the one given ends the transfer
  }
}
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  return Guarded<HeaderLine>(data, size, count, user);
}
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  return Guarded<Body>(data, size, count, user);
}

int OnXferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* cb = static_cast<CurlCallbacks*>(user);
  Transfer& t = *cb->t;
  if (t.cancelled || TupCustomThread::StopRequested()) return 1;
  // No data flowing for longer than the receive (or send) time-out, or too little of it,
  // ends the transfer.
  if (t.TooSlow()) {
    t.stalled = true;
    return 1;
  }
  return 0;
}

curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
  auto* cb = static_cast<CurlCallbacks*>(user);
  Transfer& t = *cb->t;
  t.Status(kStatusConnecting);
  const curl_socket_t s =
      ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (s == CURL_SOCKET_BAD) return s;
  std::lock_guard lock(t.socketLock);
  if (t.cancelled) {
    ::close(s);
    return CURL_SOCKET_BAD;
  }
  t.sockets.insert(s);
  return s;
}

int OnCloseSocket(void* user, curl_socket_t s) {
  auto* cb = static_cast<CurlCallbacks*>(user);
  std::lock_guard lock(cb->t->socketLock);
  cb->t->sockets.erase(s);
  return ::close(s);
}

int OnPrereq(void* user, char*, char*, int, int) {
  auto* cb = static_cast<CurlCallbacks*>(user);
  cb->t->Status(kStatusConnected);
  cb->t->Status(kStatusSendingRequest);
  cb->t->RequestStarts();
  return CURL_PREREQFUNC_OK;
}

struct SList {
  curl_slist* list = nullptr;
  ~SList() { curl_slist_free_all(list); }
  void Clear() {
    curl_slist_free_all(list);
    list = nullptr;
  }
  void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// Proxy bypass list: entries separated by ';' or blanks become a comma list.
std::string NoProxyList(const AnsiString& bypass) {
  std::string out;
  std::string item;
  auto flush = [&] {
    if (!item.empty() && item != "<local>") out += (out.empty() ? "" : ",") + item;
    item.clear();
  };
  for (char c : bypass) {
    if (c == ';' || c == ' ' || c == ',') {
      flush();
    } else {
      item += c;
    }
  }
  flush();
  return out;
}

// Reads a local file for a "file" URL into the output.
void ReadLocalFile(Transfer& t, const TupUrlParts& parts, const std::function<bool()>& openOutput,
                   const std::function<void()>& progress) {
  const std::string path = UrlUnescape(parts.path);
  const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (in >= 0) ::close(in);
    t.statusCode = 404;
    t.succeeded = true;
    t.output = Transfer::Output::Memory;
    return;
  }
  t.statusCode = 200;
  t.headers.ContentLength = st.st_size;
  t.lengthGiven = true;
  t.succeeded = true;
  if (!openOutput()) {
    ::close(in);
    return;
  }
  std::vector<char> buffer(static_cast<size_t>(t.bufferSize));
  for (;;) {
    if (TupCustomThread::StopRequested()) break;
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n <= 0) break;
    if (t.output == Transfer::Output::File) {
      if (!Transfer::WriteAllTo(t.fd, buffer.data(), static_cast<size_t>(n))) {
        t.outputErrno = errno;
        break;
      }
    } else if (!t.AppendToMemory(buffer.data(), static_cast<size_t>(n))) {
      break;
    }
    t.bytesRead += static_cast<uint64_t>(n);
    if (t.wantProgress) {
      t.AddChunk();
      if (t.ProgressDue()) progress();
    }
  }
  ::close(in);
}

// Whether a body that ended with `rc` broke off in a way that resuming can mend: the
// connection failed or stalled, not the user, a handler, the output or the answer itself.
bool BrokeOff(const Transfer& t, CURLcode rc) {
  if (rc == CURLE_OK || TupCustomThread::StopRequested() || t.cancelled || t.callbackError ||
      !t.writeError.empty()) {
    return false;
  }
  if (rc == CURLE_ABORTED_BY_CALLBACK && !t.stalled) return false;
  return t.statusCode == 200 && t.lengthGiven && t.headers.ContentLength > 0 &&
         t.output != Transfer::Output::None && t.range.StartRange == 0 && t.range.EndRange == 0 &&
         t.bytesRead < static_cast<uint64_t>(t.headers.ContentLength);
}

// Waits `ms` unless the transfer is stopped meanwhile (false then).
bool PauseUnlessStopped(uint32_t ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    if (TupCustomThread::StopRequested()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return !TupCustomThread::StopRequested();
}

// Resumes a body that broke off (see TupHTTPResume) on the same libcurl handle; returns the
// result of the last request. The progress figures go on from the bytes already received.
CURLcode ResumeBrokenBody(Transfer& t, CURLcode rc) {
  // Without validators a rest cannot be told from another file's: only the whole body is
  // asked for again.
  const bool noValidators = t.etag.empty() && t.lastModifiedText.empty();
  bool whole = noValidators;  // or when the last answer did not fit
  uint64_t furthest = t.bytesRead;
  for (int attempt = 0; attempt < t.resume.Tries && BrokeOff(t, rc); ++attempt) {
    const auto& pauses = t.resume.PausesMs;
    const uint32_t pause =
        pauses.empty() ? 0 : pauses[std::min<size_t>(attempt, pauses.size() - 1)];
    if (!PauseUnlessStopped(pause)) break;
    t.resuming = true;
    t.resumeFrom = whole ? 0 : t.bytesRead;
    const std::string range = std::to_string(t.resumeFrom) + "-";
    curl_easy_setopt(t.curl, CURLOPT_RANGE, t.resumeFrom > 0 ? range.c_str() : nullptr);
    t.stageDone = false;
    t.headersSeen = false;
    t.stalled = false;
    t.stage = Transfer::Stage::Proceed;
    t.RequestStarts();
    rc = curl_easy_perform(t.curl);
    const bool refused = t.stageDone && t.stage == Transfer::Stage::Refused;
    whole = noValidators || refused;
    if (rc == CURLE_OK && !t.stageDone) rc = CURLE_PARTIAL_FILE;  // an answer without a body
    if (refused ||
        (t.stageDone && t.stage == Transfer::Stage::Cancel && !TupCustomThread::StopRequested())) {
      rc = CURLE_PARTIAL_FILE;  // this try failed; the next one may do better
    }
    // A try that got further than any before ends that outage: the next one starts the count
    // (and the pauses) again.
    if (t.bytesRead > furthest) {
      furthest = t.bytesRead;
      attempt = -1;
    }
  }
  curl_easy_setopt(t.curl, CURLOPT_RANGE, nullptr);
  // The outcome is judged on the first answer (status 200 and its length).
  t.resuming = false;
  t.stage = Transfer::Stage::Proceed;
  t.stageDone = true;
  return rc;
}

}  // namespace

// The transfer steps of one worker run (see TupCustomHTTP), each a named member; the state they
// share is the Transfer. Run() goes through them in order.
class TransferSteps {
 public:
  TransferSteps(TupCustomHTTP* self, const std::shared_ptr<Transfer>& tp)
      : self_(self), tp_(tp), t_(*tp) {}
  ~TransferSteps() {
    // A stopped transfer gets no completion dispatch: it closes its own output file.
    if (TupCustomThread::StopRequested()) t_.CloseFile();
  }

  void Run() {
    Begin();
    TupUrlParts parts;
    if (!CrackUrl(t_.url, parts)) return;
    if (parts.user.empty()) parts.user = t_.user;
    if (parts.password.empty()) parts.password = t_.password;
    if (parts.scheme == "file") {
      ReadFileUrl(parts);
      return;
    }
    if (t_.workOffline) return;  // no cache to answer from: nothing can be fetched offline
    t_.Status(kStatusResolvingName);
    CURL* curl = curl_easy_init();
    if (!curl) return;
    t_.curl = curl;
    TupCustomThread::SetStopHook([tp = tp_] { tp->ShutdownSockets(); });
    if (t_.keepPartial) TakePartialFile();
    SetRequestOptions(curl, parts);
    CURLcode rc = SendUntilAnswered(curl, parts);
    if (t_.stage == Transfer::Stage::Refused && t_.partialFrom > 0 &&
        !TupCustomThread::StopRequested()) {
      // The answer does not continue the partial file: it goes, and the whole body is asked for.
      DropPartialFile();
      SetRequestOptions(curl, parts);
      rc = SendUntilAnswered(curl, parts);
    }
    if (t_.stage == Transfer::Stage::Proceed && t_.stageDone) {
      t_.bodyStarted = true;
      rc = ResumeBrokenBody(t_, rc);
    }
    AnnounceRest();
    t_.Status(kStatusRequestComplete);
    Judge(rc);
    t_.Status(kStatusHandleClosing);
    TupCustomThread::SetStopHook(nullptr);
    curl_easy_cleanup(curl);
    t_.curl = nullptr;
    if (t_.callbackError) std::rethrow_exception(t_.callbackError);
  }

 private:
  static void OnUi(const std::function<void()>& fn) { TupCustomThread::CallFromWorker(fn); }

  // Step 1: the state of a new transfer.
  void Begin() {
    t_.statusCode = -1;
    t_.headers.ContentType.clear();
    t_.start = t_.lastData = std::chrono::steady_clock::now();
    t_.cont = true;
    t_.succeeded = false;
  }

  // Raises the progress event of every pending chunk, in order, in one call, and forgets them.
  // The transfer's state (headers included) is published once per call; per chunk only the
  // figures change.
  void Progress() {
    OnUi([self = self_, &t = t_] {
      self->Publish(t);
      for (const auto& chunk : t.pendingChunks) {
        if (t.cancelled) break;  // stopped by a handler
        t.progress = chunk.progress;
        self->Progress = chunk.progress;
        self->BytesRead = static_cast<uint32_t>(chunk.bytesRead);
        if (self->OnTransferProgress) {
          self->OnTransferProgress(t.headers.ContentType,
                                   static_cast<uint32_t>(t.headers.ContentLength),
                                   static_cast<uint32_t>(chunk.bytesRead), chunk.progress,
                                   t.output == Transfer::Output::Memory ? &t.memory : nullptr);
        }
      }
    });
    t_.pendingChunks.clear();
  }

  // The events of the chunks still pending when the body has ended (unless stopped).
  void AnnounceRest() {
    if (!t_.pendingChunks.empty() && !TupCustomThread::StopRequested()) Progress();
    t_.pendingChunks.clear();
  }

  // Chooses the output. A named output file is used whether or not the length is given.
  bool OpenOutput() {
    if (!t_.outputFileName.empty() && t_.continuing) return ContinuePartialFile();
    if (!t_.outputFileName.empty()) {
      if (t_.keepPartial) ::unlink(PartialNoteFile(t_.outputFileName).c_str());
      ::unlink(t_.outputFileName.c_str());
      t_.fd = ::open(t_.outputFileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (t_.fd < 0) {
        t_.outputErrno = errno;
        t_.succeeded = true;  // ends with no stream: OnAnyFailure (and OnOutputFailed)
        t_.output = Transfer::Output::None;
        return false;
      }
      t_.fileCreated = true;
      t_.output = Transfer::Output::File;
    } else {
      t_.output = Transfer::Output::Memory;
      // A hostile length must not reserve unbounded memory; the stream grows as data arrives.
      constexpr int64_t kMaxReserve = 64 << 20;
      if (t_.lengthGiven)
        t_.memory.reserve(static_cast<size_t>(std::min(t_.headers.ContentLength, kMaxReserve)));
    }
    return true;
  }

  // The partial file is reopened where it ends; the body goes on from there.
  bool ContinuePartialFile() {
    t_.fd = ::open(t_.outputFileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    const off_t from = static_cast<off_t>(t_.partialFrom);
    if (t_.fd < 0 || ::ftruncate(t_.fd, from) != 0 || ::lseek(t_.fd, from, SEEK_SET) != from) {
      t_.outputErrno = errno;
      t_.CloseFile();
      t_.succeeded = true;  // ends with no stream: OnAnyFailure (and OnOutputFailed)
      t_.output = Transfer::Output::None;
      return false;
    }
    t_.fileCreated = true;
    t_.noted = true;
    t_.output = Transfer::Output::File;
    t_.bytesRead = t_.resumedFrom = t_.partialFrom;
    return true;
  }

  // The partial file an earlier transfer left beside its note, when the rest can be asked for
  // (see ResumePartialFile); a note that does not fit the file goes.
  void TakePartialFile() {
    if (t_.outputFileName.empty() || t_.range.StartRange != 0 || t_.range.EndRange != 0) return;
    const auto note = ReadPartialNote(t_.outputFileName);
    struct stat st {};
    const bool usable = note && note->url == t_.url &&
                        !IfRangeValue(note->etag, note->modified).empty() &&
                        (t_.maxFile == 0 || note->length <= t_.maxFile) &&
                        ::lstat(t_.outputFileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                        st.st_size > 0 && static_cast<uint64_t>(st.st_size) < note->length;
    if (!usable) {
      ::unlink(PartialNoteFile(t_.outputFileName).c_str());
      return;
    }
    t_.partialFrom = static_cast<uint64_t>(st.st_size);
    t_.partialLength = note->length;
    t_.partialEtag = note->etag;
    t_.partialModified = note->modified;
  }

  // The partial file and its note are of no use; the next request asks for the whole body.
  void DropPartialFile() {
    ::unlink(PartialNoteFile(t_.outputFileName).c_str());
    ::unlink(t_.outputFileName.c_str());
    t_.partialFrom = 0;
    t_.continuing = false;
    t_.statusCode = -1;
    t_.stage = Transfer::Stage::Proceed;
    t_.stageDone = false;
  }

  // The answer to a request for the rest of the partial file: a 206 that continues it exactly
  // (its range, the noted length and validators) is taken as the whole body's 200; a 206
  // that does not, or 416, is refused; any other answer leaves the partial file behind (the
  // body, if any, starts the file again).
  Transfer::Stage JudgePartialAnswer() {
    if (t_.statusCode == 416) return Transfer::Stage::Refused;
    if (t_.statusCode != 206) {
      t_.partialFrom = 0;
      return Transfer::Stage::Proceed;
    }
    const auto same = [&](std::string_view name, const std::string& noted) {
      return noted.empty() || HeaderValue(t_.rawHeaders, name) == noted;
    };
    unsigned long long first = 0, last = 0, whole = 0;
    const std::string range = HeaderValue(t_.rawHeaders, "Content-Range").value_or("");
    if (std::sscanf(range.c_str(), "bytes %llu-%llu/%llu", &first, &last, &whole) != 3 ||
        first != t_.partialFrom || whole != t_.partialLength || last + 1 != whole ||
        !same("ETag", t_.partialEtag) || !same("Last-Modified", t_.partialModified)) {
      return Transfer::Stage::Refused;
    }
    t_.continuing = true;
    t_.statusCode = 200;
    t_.lengthGiven = true;
    t_.headers.ContentLength = static_cast<int64_t>(t_.partialLength);
    return Transfer::Stage::Proceed;
  }

  // The note of a whole body about to be written to the output file, when it has a length
  // and a validator to ask for its rest with.
  void NotePartialFile() {
    if (t_.continuing || t_.output != Transfer::Output::File || t_.statusCode != 200 ||
        !t_.lengthGiven || t_.headers.ContentLength <= 0 ||
        IfRangeValue(t_.etag, t_.lastModifiedText).empty()) {
      return;
    }
    t_.noted = WritePartialNote(
        t_.outputFileName,
        {t_.url, t_.etag, t_.lastModifiedText, static_cast<uint64_t>(t_.headers.ContentLength)});
  }

  // The most body bytes to take: the announced length, and MaxFileBody for a file. An answer
  // that announces more than MaxFileBody takes nothing.
  void SetBodyLimit() {
    const uint64_t announced = static_cast<uint64_t>(t_.headers.ContentLength);
    if (t_.lengthGiven && announced > 0) t_.bodyLimit = announced;
    if (t_.output == Transfer::Output::File && t_.maxFile > 0) {
      t_.bodyLimit = std::min(t_.bodyLimit, t_.maxFile);
      if (t_.lengthGiven && announced > t_.maxFile) {
        t_.bodyLimit = 0;
        t_.WithinLimit(announced);  // marks it over the limit
      }
    }
  }

  // A "file" URL: the local file is the body.
  void ReadFileUrl(const TupUrlParts& parts) {
    ReadLocalFile(
        t_, parts, [this] { return OpenOutput(); }, [this] { Progress(); });
    AnnounceRest();
    if (t_.succeeded && t_.statusCode == 200 && t_.output != Transfer::Output::None) {
      t_.succeeded = t_.bytesRead == static_cast<uint64_t>(t_.headers.ContentLength);
    } else if (t_.statusCode != 200) {
      t_.succeeded = false;
    }
  }

  // A 401 or 407 answer: the handler may give credentials and ask to send the request again.
  void AskForCredentials() {
    if (t_.statusCode == 401 && t_.wantAuth) {
      const AnsiString realm = RealmOf(HeaderValue(t_.rawHeaders, "WWW-Authenticate").value_or(""));
      OnUi([self = self_, &t = t_, &realm] {
        self->Publish(t);
        self->TryAgain = false;
        self->OnAuthRequest(realm, self->TryAgain);
        t.tryAgain = self->TryAgain;
        t.user = self->HTTPUsername;
        t.password = self->HTTPPassword;
      });
    } else if (t_.statusCode == 407 && t_.wantProxyAuth) {
      OnUi([self = self_, &t = t_] {
        self->Publish(t);
        self->TryAgain = false;
        self->OnProxyAuthenticationRequest(self->ProxyUsername, self->ProxyPassword,
                                           self->TryAgain);
        t.tryAgain = self->TryAgain;
        t.proxyUser = self->ProxyUsername;
        t.proxyPassword = self->ProxyPassword;
      });
    }
  }

  // The type, the length and the validators of the answer.
  void ReadLengthAndType() {
    t_.headers.ContentType = HeaderValue(t_.rawHeaders, "Content-Type").value_or("");
    const auto length = HeaderValue(t_.rawHeaders, "Content-Length");
    t_.lengthGiven = length.has_value();
    t_.etag = HeaderValue(t_.rawHeaders, "ETag").value_or("");
    t_.lastModifiedText = HeaderValue(t_.rawHeaders, "Last-Modified").value_or("");
    t_.succeeded = t_.lengthGiven;
    t_.headers.ContentLength = 0;
    if (length) {
      char* end = nullptr;
      const long long value = std::strtoll(length->c_str(), &end, 10);
      t_.headers.ContentLength = end && *end == '\0' && value > 0 ? value : 0;
    }
  }

  // OnHeaders with the rest of the headers; false when its handler cleared Continue.
  bool RaiseHeaders() {
    t_.headers.RawHeaders = t_.rawHeaders;
    t_.headers.ContentLanguage = HeaderValue(t_.rawHeaders, "Content-Language").value_or("");
    t_.headers.ContentEncoding = HeaderValue(t_.rawHeaders, "Content-Encoding").value_or("");
    t_.headers.Location = HeaderValue(t_.rawHeaders, "Location").value_or("");
    t_.headers.Date = ParseHttpDate(HeaderValue(t_.rawHeaders, "Date").value_or(""));
    t_.headers.LastModified =
        ParseHttpDate(HeaderValue(t_.rawHeaders, "Last-Modified").value_or(""));
    t_.headers.Expires = ParseHttpDate(HeaderValue(t_.rawHeaders, "Expires").value_or(""));
    OnUi([self = self_, &t = t_] {
      self->Publish(t);
      self->Continue = true;
      self->OnHeaders(t.headers, self->Continue);
      t.cont = self->Continue;
    });
    return t_.cont;
  }

  // The headers of an answer are known, its body not yet read: what to do with it.
  Transfer::Stage HeadersStage() {
    long code = 0;
    curl_easy_getinfo(t_.curl, CURLINFO_RESPONSE_CODE, &code);
    t_.statusCode = static_cast<int>(code);
    t_.succeeded = true;
    t_.tryAgain = false;
    AskForCredentials();
    if (TupCustomThread::StopRequested()) return Transfer::Stage::Cancel;
    if (t_.tryAgain) return Transfer::Stage::Retry;
    ReadLengthAndType();
    if (t_.partialFrom > 0 && JudgePartialAnswer() == Transfer::Stage::Refused)
      return Transfer::Stage::Refused;
    if (t_.wantHeaders) {
      const bool cont = RaiseHeaders();
      if (TupCustomThread::StopRequested() || !cont) return Transfer::Stage::Cancel;
    }
    const bool lengthGiven = t_.lengthGiven;
    if (!OpenOutput()) return Transfer::Stage::NoStream;
    if (t_.keepPartial) NotePartialFile();
    t_.succeeded = lengthGiven;
    SetBodyLimit();
    return Transfer::Stage::Proceed;
  }

  // The request: address, callbacks, time limits, proxy and header lines.
  void SetRequestOptions(CURL* curl, const TupUrlParts& parts) {
    std::string target = parts.scheme + "://" + parts.host + ":" + std::to_string(parts.port) +
                         (parts.path.empty() ? std::string("/") : parts.path) + parts.extra;
    const auto hash = target.find('#');
    if (hash != std::string::npos) target.resize(hash);
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, t_.agent.c_str());
    // The receive buffer is at least 512 KB; the body is still handed on in chunks of the
    // transfer buffer's size.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE,
                     static_cast<long>(std::clamp<int32_t>(std::max(t_.bufferSize, 512 << 10), 1024,
                                                           CURL_MAX_READ_SIZE)));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &callbacks_);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &callbacks_);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnXferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &callbacks_);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &callbacks_);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &callbacks_);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnPrereq);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &callbacks_);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(t_.timeouts.ConnectTimeout ? t_.timeouts.ConnectTimeout
                                                                  : kDefaultConnectTimeoutMs));
    if (t_.useCookies) curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    SetProxy(curl);
    headerLines_.Clear();
    headerLines_.Add("Accept: " + t_.acceptTypes);
    for (const auto& line : t_.extraHeaders) {
      if (line.find_first_of("\r\n") == std::string::npos && !line.empty()) headerLines_.Add(line);
    }
    const std::string partialRange = std::to_string(t_.partialFrom) + "-";
    curl_easy_setopt(curl, CURLOPT_RANGE, t_.partialFrom > 0 ? partialRange.c_str() : nullptr);
    if (t_.partialFrom > 0)
      headerLines_.Add("If-Range: " + IfRangeValue(t_.partialEtag, t_.partialModified));
    if (t_.range.StartRange != 0 || t_.range.EndRange != 0) {
      headerLines_.Add(
          "RANGE: bytes=" + std::to_string(t_.range.StartRange) + "-" +
          (t_.range.EndRange != 0 ? std::to_string(t_.range.EndRange) : std::string()));
    }
    if (!t_.useCache) {
      headerLines_.Add("Cache-Control: no-cache");
      headerLines_.Add("Pragma: no-cache");
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerLines_.list);
  }

  void SetProxy(CURL* curl) {
    switch (t_.proxy.AccessType) {
      case TupHTTPAccessType::atPreconfig:
        break;  // the environment's proxy settings
      case TupHTTPAccessType::atDirect:
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        break;
      case TupHTTPAccessType::atUseProxy: {
        const std::string proxy = t_.proxy.ProxyServer + ":" + std::to_string(t_.proxy.ProxyPort);
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
        const std::string bypass = NoProxyList(t_.proxy.ProxyBypass);
        curl_easy_setopt(curl, CURLOPT_NOPROXY, bypass.c_str());
        break;
      }
    }
  }

  // Send loop: a 401 or 407 answer is sent again when its handler asks for it.
  CURLcode SendUntilAnswered(CURL* curl, TupUrlParts& parts) {
    CURLcode rc = CURLE_OK;
    for (int round = 0; round < 20; ++round) {
      if (!parts.user.empty() || !t_.user.empty()) {
        const std::string& user = round == 0 ? parts.user : t_.user;
        const std::string& password = round == 0 ? parts.password : t_.password;
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH,
                         static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
      }
      if (!t_.proxyUser.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, t_.proxyUser.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, t_.proxyPassword.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH,
                         static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
      }
      t_.stageDone = false;
      t_.headersSeen = false;
      t_.stage = Transfer::Stage::Proceed;
      t_.RequestStarts();
      rc = curl_easy_perform(curl);
      if (TupCustomThread::StopRequested()) break;
      if (!t_.stageDone) {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        if (code <= 0 || !t_.headersSeen) {
          t_.statusCode = -1;
          t_.succeeded = false;
          break;
        }
        t_.stage = HeadersStage();
        t_.stageDone = true;
      }
      if (t_.stage != Transfer::Stage::Retry) break;
      if (round == 0) parts.user = t_.user;  // later rounds use the handler's credentials
    }
    return rc;
  }

  // The outcome once the body has ended.
  void Judge(CURLcode rc) {
    const bool flushed = t_.output != Transfer::Output::File || t_.FlushFile();
    if (!TupCustomThread::StopRequested() && t_.stage == Transfer::Stage::Proceed && t_.stageDone) {
      // A transfer error after the answer began (reset, time-out, short body, a write that
      // failed) is never success.
      const bool transportFailed = rc != CURLE_OK || !flushed;
      t_.succeeded = t_.statusCode == 200 && !transportFailed;
      if (t_.succeeded && t_.lengthGiven && t_.headers.ContentLength != 0) {
        t_.succeeded = t_.bytesRead == static_cast<uint64_t>(t_.headers.ContentLength);
      }
    } else if (t_.stage == Transfer::Stage::NoStream) {
      t_.succeeded = true;
    }
  }

  TupCustomHTTP* self_;
  std::shared_ptr<Transfer> tp_;
  Transfer& t_;
  CurlCallbacks callbacks_{self_, tp_, [this] { return HeadersStage(); }, [this] { Progress(); }};
  SList headerLines_;
};

void RunTransferSteps(TupCustomHTTP* self, const std::shared_ptr<Transfer>& t) {
  TransferSteps(self, t).Run();
}

}  // namespace ts::updater
