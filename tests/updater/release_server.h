// A release server with faults on 127.0.0.1: it serves the files under a folder as a plain web
// server does (200 with the whole file, 206 for "Range: bytes=N-" with Content-Range, 404, an
// ETag and Last-Modified that stay the same), and it can break a planned number of answers off
// at every multiple of a byte count (a reset), stall there until the client gives up, or
// ignore Range and send the whole file again. And a proxy that breaks a real server's answers
// off the same way. Header-only.
#pragma once

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <string_view>

#include "tests/updater/servers.h"

namespace ts::updater::testing {

// Silent until the client closes the connection (or the server stops).
inline void StallUntilClosed(int fd, const FaultServer& server) {
  char c;
  while (!server.Stopping()) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 200) > 0 && ::recv(fd, &c, 1, 0) <= 0) break;
  }
}

// What was sent must arrive before the reset, which would drop it: the client has taken it all
// when nothing is left unacknowledged (and a moment later read it). The caller's close then
// resets the connection.
inline void DrainThenReset(int fd) {
  for (int i = 0, left = 1; i < 2000 && left > 0; ++i) {
    if (::ioctl(fd, SIOCOUTQ, &left) != 0) break;
    if (left > 0) ::usleep(1000);
  }
  ::usleep(1000);
  FaultServer::Reset(fd);
}

// Sends body bytes ('e') in pieces of 64 KiB, chunked or plain, until the client leaves or
// 32 MiB are sent, so that a client that never stops still ends.
inline void SendEndlessly(int fd, const FaultServer& server, bool chunked) {
  const std::string piece(64 << 10, 'e');
  char hex[16];
  std::snprintf(hex, sizeof hex, "%zx\r\n", piece.size());
  for (int i = 0; i < 512 && !server.Stopping(); ++i) {
    const std::string data = chunked ? hex + piece + "\r\n" : piece;
    if (::send(fd, data.data(), data.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(data.size()))
      return;
  }
}

class ReleaseServer {
 public:
  enum class Fault { kNone, kDrop, kStall };
  struct Plan {
    Fault fault = Fault::kNone;
    uint64_t every = 0;  // the answer breaks off at the next multiple of this many bytes,
    uint64_t at = 0;     // or, without `every`, at this byte (at once when it starts there)
    int times = 0;       // for this many answers (then they are whole)
    bool ignoreRange = false;
  };

  explicit ReleaseServer(std::string root)
      : root_(std::move(root)),
        server_([this](int fd, const std::string& request) { Serve(fd, request); }) {}

  // Faults for the files whose path (as requested) ends with `suffix`.
  void PlanFor(std::string suffix, Plan plan) {
    std::lock_guard lock(m_);
    suffix_ = std::move(suffix);
    plan_ = plan;
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  // The Range header of every request for the planned files ("" when none was sent).
  std::vector<std::string> Ranges() {
    std::lock_guard lock(m_);
    return ranges_;
  }

 private:
  void Serve(int fd, const std::string& request) {
    std::smatch m;
    if (!std::regex_search(request, m, std::regex("^GET (\\S+) HTTP"))) return;
    const std::string path = m[1];
    std::smatch r;
    const bool ranged = std::regex_search(request, r, std::regex("\r\n[Rr]ange: *bytes=(\\d+)-"));
    uint64_t from = ranged ? std::stoull(r[1]) : 0;

    Plan plan;
    bool faulty = false;
    {
      std::lock_guard lock(m_);
      if (!suffix_.empty() && path.ends_with(suffix_)) {
        ranges_.push_back(ranged ? "bytes=" + std::string(r[1]) + "-" : "");
        plan = plan_;
        faulty = plan_.times > 0 && plan_.fault != Fault::kNone;
        if (faulty) --plan_.times;
      }
    }
    const int file = ::open((root_ + path).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (file < 0 || ::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (file >= 0) ::close(file);
      FaultServer::Send(fd,
                        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (plan.ignoreRange || from >= size) from = 0;
    std::string head = from > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    head += "Content-Length: " + std::to_string(size - from) + "\r\n";
    if (from > 0) {
      head += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(size - 1) +
              "/" + std::to_string(size) + "\r\n";
    }
    head += "ETag: \"" + std::to_string(size) + "-" + std::to_string(st.st_mtime) + "\"\r\n";
    head +=
        "Last-Modified: Tue, 01 Dec 2026 08:00:00 GMT\r\nAccept-Ranges: bytes\r\nConnection: "
        "close\r\n\r\n";
    FaultServer::Send(fd, head);

    const uint64_t cut = !faulty          ? size
                         : plan.every > 0 ? (from / plan.every + 1) * plan.every
                                          : plan.at;
    std::string buffer(256 << 10, '\0');
    for (uint64_t at = from; at < std::min(cut, size);) {  // nothing when the cut is behind
      const size_t want =
          static_cast<size_t>(std::min<uint64_t>(buffer.size(), std::min(cut, size) - at));
      const ssize_t n = ::pread(file, buffer.data(), want, static_cast<off_t>(at));
      if (n <= 0) break;
      const ssize_t sent = ::send(fd, buffer.data(), static_cast<size_t>(n), MSG_NOSIGNAL);
      if (sent != n) break;
      at += static_cast<uint64_t>(n);
    }
    ::close(file);
    if (cut >= size) return;
    if (plan.fault == Fault::kStall) {
      StallUntilClosed(fd, server_);
    } else {
      DrainThenReset(fd);
    }
  }

  std::string root_;
  std::mutex m_;
  std::string suffix_;
  Plan plan_;
  std::vector<std::string> ranges_;
  FaultServer server_;
};

// A proxy on 127.0.0.1 in front of a real web server (nginx): every request is passed on with
// "Connection: close" and the answer relayed as it comes, except that a planned number of
// answers break off (a reset) or stall after `every` bytes of their body. The server's own
// answers to the requests that follow (206 with its Content-Range, ETag, Last-Modified) reach
// the client unchanged. `onCut` runs after a cut, before the next request is taken.
class CuttingProxy {
 public:
  struct Plan {
    ReleaseServer::Fault fault = ReleaseServer::Fault::kDrop;
    uint64_t every = 0;
    int times = 0;
    std::string suffix;  // only the files whose path ends so ("" for all)
    std::function<void()> onCut;
  };

  CuttingProxy(int upstreamPort, Plan plan)
      : upstream_(upstreamPort),
        plan_(std::move(plan)),
        server_([this](int fd, const std::string& request) { Relay(fd, request); }) {}

  std::string Url(const std::string& path) const { return server_.Url(path); }
  // For every request for the planned files: its Range header ("" when none), and the status
  // code of the answer.
  std::vector<std::string> Ranges() {
    std::lock_guard lock(m_);
    return ranges_;
  }
  std::vector<int> Statuses() {
    std::lock_guard lock(m_);
    return statuses_;
  }

 private:
  void Relay(int fd, const std::string& request) {
    std::smatch r;
    const bool ranged = std::regex_search(request, r, std::regex("\r\n[Rr]ange: *(bytes=\\d+-)"));
    const size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos) return;
    std::string passed =
        std::regex_replace(request.substr(0, end + 2), std::regex("[Cc]onnection:[^\r]*\r\n"), "");
    passed += "Connection: close\r\n\r\n";
    const std::string target = request.substr(0, request.find(" HTTP/"));
    const bool planned = target.ends_with(plan_.suffix);
    bool faulty = false;
    if (planned) {
      std::lock_guard lock(m_);
      ranges_.push_back(ranged ? std::string(r[1]) : "");
      faulty = plan_.times > 0;
      if (faulty) --plan_.times;
    }
    const int up = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(upstream_);
    if (up < 0 || ::connect(up, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (up >= 0) ::close(up);
      return;
    }
    FaultServer::Send(up, passed);
    // The answer's head goes on whole; its body is counted from the first byte after it.
    std::string data;
    size_t headEnd = std::string::npos;
    std::string buffer(256 << 10, '\0');
    ssize_t n = 0;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos &&
           (n = ::recv(up, buffer.data(), buffer.size(), 0)) > 0) {
      data.append(buffer.data(), static_cast<size_t>(n));
    }
    if (headEnd == std::string::npos) {
      FaultServer::Send(fd, data);
      ::close(up);
      return;
    }
    if (planned) {
      std::lock_guard lock(m_);
      statuses_.push_back(std::atoi(data.c_str() + data.find(' ') + 1));
    }
    FaultServer::Send(fd, data.substr(0, headEnd + 4));
    std::string_view piece = std::string_view(data).substr(headEnd + 4);
    uint64_t sent = 0;
    bool cut = false;
    for (;;) {
      if (faulty && sent + piece.size() >= plan_.every) {
        piece = piece.substr(0, plan_.every - sent);
        cut = true;
      }
      FaultServer::Send(fd, std::string(piece));
      sent += piece.size();
      if (cut || (n = ::recv(up, buffer.data(), buffer.size(), 0)) <= 0) break;
      piece = std::string_view(buffer.data(), static_cast<size_t>(n));
    }
    ::close(up);
    if (!cut) return;
    if (plan_.fault == ReleaseServer::Fault::kStall) {
      StallUntilClosed(fd, server_);
    } else {
      DrainThenReset(fd);
    }
    if (plan_.onCut) plan_.onCut();
  }

  int upstream_;
  std::mutex m_;
  Plan plan_;
  std::vector<std::string> ranges_;
  std::vector<int> statuses_;
  FaultServer server_;
};

}  // namespace ts::updater::testing
