// The state of one transfer of the HTTP download component (upHTTP.h) and the worker run that
// goes through its steps; internal to the component.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "updater/upHTTP.h"

namespace ts::updater {

// Everything one transfer owns. The worker writes it; the user-interface thread reads it only
// while the worker waits (inside a call) or after the worker's body has ended.
struct Transfer {
  // Settings taken at Start.
  AnsiString url, outputFileName, agent, acceptTypes, user, password, proxyUser, proxyPassword;
  std::vector<AnsiString> extraHeaders;
  TupHTTPProxy proxy;
  TupHTTPRange range;
  TupHTTPTimeouts timeouts;
  TupHTTPRateFloor rateFloor;
  TupHTTPResume resume;
  bool keepPartial = false;  // ResumePartialFile
  bool useCache = true, useCookies = true, workOffline = false;
  int32_t bufferSize = 4096;
  uint64_t maxMemory = 0;
  uint64_t maxFile = 0;
  bool wantHeaders = false, wantProgress = false, wantAuth = false, wantProxyAuth = false;
  std::function<void(int, const char*)> onStatusText;
  std::function<void(const AnsiString&)> onRedirected;

  // State.
  int statusCode = -1;
  bool succeeded = false;
  bool cont = true;
  bool tryAgain = false;
  TupHeaders headers;
  bool lengthGiven = false;
  uint64_t bytesRead = 0;
  // The most body bytes this transfer takes (see MaxFileBody); set once its output is chosen.
  uint64_t bodyLimit = UINT64_MAX;
  bool overLimit = false;
  TupProgress progress;
  std::chrono::steady_clock::time_point start;

  // Output.
  enum class Output { None, Memory, File } output = Output::None;
  std::string memory;
  int fd = -1;
  std::atomic<bool> fileCreated{false};

  // libcurl.
  CURL* curl = nullptr;
  std::string rawHeaders;  // of the answer being received
  bool headersSeen = false;
  bool stageDone = false;
  enum class Stage { Proceed, Retry, Cancel, NoStream, Refused } stage = Stage::Proceed;
  // Resuming (see TupHTTPResume): the validators of the first answer, whether its body began,
  // whether the current request asks for the rest of it.
  std::string etag, lastModifiedText;
  bool bodyStarted = false;
  bool resuming = false;
  uint64_t resumeFrom = 0;
  // The partial file an earlier transfer left (see ResumePartialFile): the rest is asked for
  // from partialFrom (0: not asked), with the noted length and validators; `continuing` once
  // an answer that fits continues it; `noted` once this transfer's body has its note.
  uint64_t partialFrom = 0, partialLength = 0;
  std::string partialEtag, partialModified;
  bool continuing = false;
  uint64_t resumedFrom = 0;
  std::atomic<bool> noted{false};
  std::mutex socketLock;
  std::set<curl_socket_t> sockets;
  std::atomic<bool> cancelled{false};
  std::chrono::steady_clock::time_point lastData;
  bool stalled = false;  // ended because no byte arrived for the stall limit, or too few
  // The rate floor's window: when it began and how many body bytes had come by then (of all
  // requests of this transfer, so a body started again does not count backwards).
  std::chrono::steady_clock::time_point windowStart;
  uint64_t windowBytes = 0;
  uint64_t received = 0;
  // A new request: the silence limit and the rate floor count from now.
  void RequestStarts() {
    lastData = windowStart = std::chrono::steady_clock::now();
    windowBytes = received;
  }
  // Whether the transfer has gone too slow or too long silent (see TupHTTPRateFloor).
  bool TooSlow() {
    const auto now = std::chrono::steady_clock::now();
    uint32_t limit = timeouts.ReceiveTimeout ? timeouts.ReceiveTimeout : timeouts.SendTimeout;
    if (limit == 0) limit = kDefaultStallTimeoutMs;
    if (now - lastData > std::chrono::milliseconds(limit)) return true;
    if (rateFloor.Bytes == 0 || rateFloor.WindowMs == 0) return false;
    if (now - windowStart < std::chrono::milliseconds(rateFloor.WindowMs)) return false;
    if (received - windowBytes < rateFloor.Bytes) return true;
    windowStart = now;
    windowBytes = received;
    return false;
  }
  // Takes `size` more body bytes unless they pass the body's limit (false then).
  bool WithinLimit(uint64_t size) {
    if (bytesRead + size <= bodyLimit) return true;
    overLimit = true;
    writeError = "the body is longer than its limit of " + std::to_string(bodyLimit) + " bytes";
    return false;
  }
  std::string writeError;
  // The errno of a failed creation or write of the output file (0: none); reported by
  // OnOutputFailed, never taken for a network failure.
  int outputErrno = 0;
  // An exception raised inside a libcurl callback; it must not unwind through libcurl, so it
  // ends the transfer there and is raised again once libcurl has returned.
  std::exception_ptr callbackError;
  // File output is gathered into pieces of this size before it is written.
  static constexpr size_t kFileBuffer = 256 << 10;
  std::string fileBuffer;
  // Chunks received but not yet announced. Their progress events are raised together in one
  // call on the user-interface thread (each chunk still gets its own event, in order) once
  // kProgressBatchBytes have gathered or kProgressBatchTime has passed since the first of
  // them, and at the end of the body; a hand-over per network read would cost more than the
  // transfer itself.
  struct Chunk {
    uint64_t bytesRead;
    TupProgress progress;
  };
  std::vector<Chunk> pendingChunks;
  std::chrono::steady_clock::time_point pendingSince;
  static constexpr uint64_t kProgressBatchBytes = 256 << 10;
  static constexpr auto kProgressBatchTime = std::chrono::milliseconds(50);
  bool ProgressDue() const {
    if (pendingChunks.empty()) return false;
    const uint64_t gathered = pendingChunks.back().bytesRead - pendingChunks.front().bytesRead;
    return gathered >= kProgressBatchBytes ||
           std::chrono::steady_clock::now() - pendingSince >= kProgressBatchTime;
  }

  void Status(TupStatus code) const {
    if (onStatusText) onStatusText(code, StatusText(code));
  }
  uint64_t ElapsedMs() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
  }
  bool FlushFile() {
    if (fileBuffer.empty() || fd < 0) return true;
    const bool ok = WriteAllTo(fd, fileBuffer.data(), fileBuffer.size());
    if (!ok) {
      outputErrno = errno;
      writeError = std::strerror(errno);
    }
    fileBuffer.clear();
    return ok;
  }
  // Keeps a piece of the body in memory; false when that would pass the memory limit.
  bool AppendToMemory(const char* data, size_t size) {
    if (memory.size() + size > maxMemory) {
      writeError = "body larger than the memory limit";
      return false;
    }
    memory.append(data, size);
    return true;
  }
  void AddChunk() {
    if (pendingChunks.empty()) pendingSince = std::chrono::steady_clock::now();
    pendingChunks.push_back(
        {bytesRead, ComputeProgress(static_cast<uint32_t>(bytesRead),
                                    static_cast<uint32_t>(headers.ContentLength), ElapsedMs())});
  }
  static bool WriteAllTo(int fd, const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  void CloseFile() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // Drops what was received of the body; it comes again from its start.
  bool RestartBody() {
    fileBuffer.clear();
    memory.clear();
    bytesRead = 0;
    resumedFrom = 0;
    if (fd >= 0 && (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)) {
      outputErrno = errno;
      writeError = std::strerror(errno);
      return false;
    }
    return true;
  }
  void ShutdownSockets() {
    cancelled = true;
    std::lock_guard lock(socketLock);
    for (auto s : sockets) ::shutdown(s, SHUT_RDWR);
  }
};

// One worker run of the transfer `t`: request, answer, body, resumes and outcome, with the
// events raised on the user-interface thread through `self`.
void RunTransferSteps(TupCustomHTTP* self, const std::shared_ptr<Transfer>& t);

}  // namespace ts::updater
