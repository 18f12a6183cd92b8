// Test servers on 127.0.0.1 for the updater's end-to-end tests: a private nginx per fixture
// (own prefix, configuration and free port under a temporary folder) and a small scripted
// server for what nginx cannot do (short bodies, resets, missing lengths, slow bodies, a proxy
// that asks for credentials). Header-only.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/end_with_test.h"
#include "updater/testing/test_files.h"

namespace ts::updater::testing {

namespace fs = std::filesystem;

inline sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Binds `s` to a free port of 127.0.0.1 and returns the port.
inline int BindLoopback(int s) {
  sockaddr_in a = Loopback(0);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

inline int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  const int port = BindLoopback(s);
  ::close(s);
  return port;
}

inline bool CanConnect(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = Loopback(port);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// A private nginx: serves html/ under its prefix; /private/ asks for basic authentication
// (user "tessaro", password "s3cret", realm "Tessaro Release"); /redirect answers 302.
// `serverConfig` adds directives to its server block (a rate limit, say). It can be stopped
// and started again on the same port, as a server that goes down for a while.
class Nginx {
 public:
  explicit Nginx(const std::string& serverConfig = "") : port_(FreePort()) {
    const std::string p = dir_.path();
    fs::create_directories(p + "html");
    fs::create_directories(p + "tmp");
    WriteFile(p + "htpasswd", "tessaro:{PLAIN}s3cret\n");
    std::ofstream(p + "nginx.conf")
        << "pid " << p << "nginx.pid;\n"
        << "error_log " << p << "error.log warn;\n"
        << "daemon off;\nmaster_process off;\n"
        << (::geteuid() == 0 ? "user root;\n" : "") << "events { worker_connections 256; }\n"
        << "http {\n  log_format sent '$request_uri $status $body_bytes_sent';\n"
        << "  access_log " << p << "access.log sent;\n"
        << "  client_body_temp_path " << p << "tmp/body;\n"
        << "  proxy_temp_path " << p << "tmp/proxy;\n"
        << "  fastcgi_temp_path " << p << "tmp/fcgi;\n"
        << "  uwsgi_temp_path " << p << "tmp/uwsgi;\n"
        << "  scgi_temp_path " << p << "tmp/scgi;\n"
        << "  types { text/plain txt inf sig; application/octet-stream bin exe; }\n"
        << "  default_type application/octet-stream;\n  sendfile on;\n"
        << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
        << "    root " << p << "html;\n"
        << serverConfig
        << "    location /private/ { auth_basic \"Tessaro Release\"; auth_basic_user_file " << p
        << "htpasswd; }\n"
        << "    location = /redirect { return 302 /release/a.txt; }\n"
        << "  }\n}\n";
    Start();
  }
  ~Nginx() { Stop(); }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  void Start() {
    const std::string p = dir_.path();
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::ts::testing::EndWithTest(test);
      ::execlp("nginx", "nginx", "-p", p.c_str(), "-c", (p + "nginx.conf").c_str(),
               static_cast<char*>(nullptr));
      ::execl("/usr/sbin/nginx", "nginx", "-p", p.c_str(), "-c", (p + "nginx.conf").c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 500 && !CanConnect(port_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!CanConnect(port_))
      throw std::runtime_error("nginx did not start: " + ReadFile(p + "error.log"));
  }
  // Stops it at once: open connections break off.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Puts a file under the served root.
  void Put(const std::string& path, const std::string& bytes) const {
    WriteFile(dir_.path() + "html" + path, bytes);
  }
  std::string Root() const { return dir_.path() + "html"; }
  // One line per answer: the request's path, the status and the body bytes sent.
  std::string AccessLog() const { return ReadFile(dir_.path() + "access.log"); }

 private:
  TempFolder dir_;
  int port_;
  pid_t pid_ = -1;
};

// A private squid on 127.0.0.1 that asks for basic authentication (user "puser", password
// "ppass", realm "Tessaro Proxy") before it relays anything; its own configuration, password
// file and logs under a temporary folder, stopped by its process id with the object.
// ready() is false when squid is not installed (scripts/setup-deps installs it).
class Squid {
 public:
  Squid() : port_(FreePort()) {
    if (::access("/usr/sbin/squid", X_OK) != 0) return;
    const std::string d = dir_.path();
    const std::string hash = ShellOut("openssl passwd -apr1 ppass");
    WriteFile(d + "passwd", "puser:" + hash);
    std::ofstream(d + "squid.conf")
        << "http_port 127.0.0.1:" << port_ << "\n"
        << "pid_filename " << d << "squid.pid\ncache_log " << d << "cache.log\n"
        << "access_log stdio:" << d << "access.log squid\n"
        << "cache deny all\ncache_mem 1 MB\ncoredump_dir " << d << "\n"
        << "shutdown_lifetime 0 seconds\n"
        << "pinger_enable off\n"  // no ICMP helper that would outlive squid
        << "auth_param basic program /usr/lib/squid/basic_ncsa_auth " << d << "passwd\n"
        << "auth_param basic realm Tessaro Proxy\n"
        << "acl authed proxy_auth REQUIRED\nhttp_access allow authed\nhttp_access deny all\n";
    // As root squid runs as its own user, which must be able to write its logs.
    if (::geteuid() == 0) ShellOut("chown -R proxy '" + d + "' 2>/dev/null");
    const pid_t test = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::ts::testing::EndWithTest(test);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl("/usr/sbin/squid", "squid", "-N", "-f", (d + "squid.conf").c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 1000 && !CanConnect(port_); ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("squid ended at once: " + ReadFile(d + "cache.log"));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!CanConnect(port_)) throw std::runtime_error("squid did not start");
  }
  ~Squid() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 1000 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::kill(pid_, 0) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Squid(const Squid&) = delete;
  Squid& operator=(const Squid&) = delete;
  bool ready() const { return pid_ > 0; }
  int port() const { return port_; }
  // What squid relayed or refused, one line per request ("TCP_DENIED/407 ... GET url - ...",
  // the user name where the dash is once authenticated).
  std::string AccessLog() const { return ReadFile(dir_.path() + "access.log"); }

 private:
  static std::string ShellOut(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[256];
      while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
      ::pclose(pipe);
    }
    return out;
  }

  TempFolder dir_;
  int port_;
  pid_t pid_ = -1;
};

// A scripted server: each connection's request head is read, then `handler` writes whatever
// the test wants on the socket. Requests are kept for inspection.
class FaultServer {
 public:
  using Handler = std::function<void(int fd, const std::string& request)>;

  explicit FaultServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    port_ = BindLoopback(listener_);
    ::listen(listener_, 16);
    thread_ = std::thread([this] { Run(); });
  }
  ~FaultServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<std::string> Requests() {
    std::lock_guard lock(m_);
    return requests_;
  }
  bool Stopping() const { return stop_; }

  static void Send(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // Closes with a reset instead of an orderly end.
  static void Reset(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }

 private:
  void Run() {
    while (!stop_) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (stop_) return;
        continue;
      }
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      {
        std::lock_guard lock(m_);
        requests_.push_back(request);
      }
      handler_(fd, request);
      ::close(fd);
    }
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace ts::updater::testing
