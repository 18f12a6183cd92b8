// The HTTP download component against a private nginx and a scripted fault server on
// 127.0.0.1: the event order and arguments of every ending, output files, authentication,
// request headers, abort, and that no thread, descriptor or file is left behind.
#include "updater/upHTTP.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "tests/updater/release_server.h"
#include "tests/updater/servers.h"
#include "updater/testing/test_support.h"

namespace ts::updater {
namespace {

using testing::FaultServer;
using testing::Nginx;
using testing::ReadFile;
using testing::SpinFor;
using testing::SpinUntil;
using testing::TempFolder;

// Records the component's events as short texts, in order.
struct Recorder {
  std::vector<std::string> events;
  std::string body;
  bool bodyWasNull = false;
  int progressCalls = 0;
  uint8_t lastPercent = 0;

  explicit Recorder(TupCustomHTTP& http) {
    http.OnHeaders = [this](const TupHeaders& h, bool&) {
      events.push_back("headers(" + std::to_string(h.ContentLength) + ")");
    };
    http.OnTransferProgress = [this](const AnsiString&, uint32_t, uint32_t, const TupProgress& p,
                                     const std::string*) {
      ++progressCalls;
      lastPercent = p.percentsDone;
    };
    http.OnTransferDone = [this](const AnsiString&, uint32_t bytes, const std::string* s) {
      events.push_back("done(" + std::to_string(bytes) + ")");
      Keep(s);
    };
    http.OnTransferIncomplete = [this](const AnsiString&, uint32_t length, uint32_t bytes,
                                       const std::string* s) {
      events.push_back("incomplete(" + std::to_string(length) + "," + std::to_string(bytes) + ")");
      Keep(s);
    };
    http.OnServerUnreachable = [this] { events.push_back("unreachable"); };
    http.OnHttpStatusError = [this](int code, const std::string* s) {
      events.push_back("status(" + std::to_string(code) + ")");
      Keep(s);
    };
    http.OnAnyFailure = [this] { events.push_back("failure"); };
    http.OnTransferCancelled = [this] { events.push_back("cancelled"); };
    http.OnAbortWhileBusy = [this] { events.push_back("aborted"); };
  }
  void Keep(const std::string* s) {
    bodyWasNull = s == nullptr;
    body = s ? *s : std::string();
  }
  // Without the headers event, which most rows leave out.
  std::vector<std::string> Endings() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (!e.starts_with("headers")) out.push_back(e);
    }
    return out;
  }
};

using Events = std::vector<std::string>;

bool RunTransfer(TupCustomHTTP& http) {
  if (!http.Start()) return false;
  return SpinUntil([&] { return !http.Busy(); });
}

std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 23);
  return s;
}

class HttpTest : public ::testing::Test {
 protected:
  Nginx nginx;
  TempFolder out;
};

TEST_F(HttpTest, BodyArrivesInMemoryOrInTheOutputFile) {
  const std::string content = Bytes(100000);
  nginx.Put("/release/a.bin", content);
  TupCustomHTTP http;
  Recorder rec(http);
  http.URL = nginx.Url("/release/a.bin");
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.events, (Events{"headers(100000)", "done(100000)"}));
  EXPECT_EQ(rec.body, content);
  EXPECT_GT(rec.progressCalls, 0);
  EXPECT_EQ(rec.lastPercent, 100);
  EXPECT_EQ(http.StatusCode, 200);

  http.OutputFileName = out.path() + "a.bin";
  http.SetTransferBufferSize(1000);
  rec.progressCalls = 0;
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_TRUE(rec.bodyWasNull);
  EXPECT_EQ(ReadFile(out.path() + "a.bin"), content);
  EXPECT_GE(rec.progressCalls, 100);  // one per chunk of the buffer size
}

TEST_F(HttpTest, ErrorStatusWritesTheBodyThenDeletesTheFile) {
  TupCustomHTTP http;
  Recorder rec(http);
  http.URL = nginx.Url("/release/missing.bin");
  http.OutputFileName = out.path() + "missing.bin";
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"failure", "status(404)"}));
  EXPECT_FALSE(std::filesystem::exists(out.path() + "missing.bin"));
}

TEST_F(HttpTest, UnreachableServerEndsWithoutStatus) {
  TupCustomHTTP http;
  Recorder rec(http);
  http.URL = "http://127.0.0.1:" + std::to_string(testing::FreePort()) + "/x";
  http.OutputFileName = out.path() + "x";
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"failure", "unreachable"}));
  EXPECT_EQ(http.StatusCode, -1);
  EXPECT_FALSE(std::filesystem::exists(out.path() + "x"));
}

TEST_F(HttpTest, ClearingContinueInOnHeadersReadsNoBodyAndCreatesNoFile) {
  nginx.Put("/a.txt", "hello");
  TupCustomHTTP http;
  Recorder rec(http);
  http.OnHeaders = [&](const TupHeaders&, bool& cont) { cont = false; };
  http.URL = nginx.Url("/a.txt");
  http.OutputFileName = out.path() + "a.txt";
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.events, (Events{"cancelled"}));
  EXPECT_FALSE(std::filesystem::exists(out.path() + "a.txt"));
}

TEST_F(HttpTest, OutputFileThatCannotBeCreatedGivesOnlyAnyFailure) {
  nginx.Put("/a.txt", "hello");
  TupCustomHTTP http;
  Recorder rec(http);
  http.URL = nginx.Url("/a.txt");
  http.OutputFileName = out.path() + "no/such/folder/a.txt";
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"failure"}));
}

TEST_F(HttpTest, HeadersCarryLengthTypeAndLastModified) {
  nginx.Put("/a.txt", "hello");
  TupCustomHTTP http;
  TupHeaders seen;
  http.OnHeaders = [&](const TupHeaders& h, bool&) { seen = h; };
  http.URL = nginx.Url("/a.txt");
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(seen.ContentLength, 5);
  EXPECT_EQ(seen.ContentType, "text/plain");
  EXPECT_GT(seen.LastModified, 40000.0);  // a date after 2009
  EXPECT_NE(seen.RawHeaders.find("HTTP/1.1 200"), std::string::npos);
  EXPECT_NE(seen.RawHeaders.find("\r\n"), std::string::npos);
}

TEST_F(HttpTest, BasicAuthenticationAsksAgainWithTheHandlersCredentials) {
  nginx.Put("/private/r.bin", "secret body");
  TupCustomHTTP http;
  Recorder rec(http);
  std::vector<std::string> realms;
  http.OnAuthRequest = [&](const AnsiString& realm, bool& tryAgain) {
    realms.push_back(realm);
    if (realms.size() == 1) {
      http.HTTPUsername = "tessaro";
      http.HTTPPassword = "s3cret";
      tryAgain = true;
    }
  };
  http.URL = nginx.Url("/private/r.bin");
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(realms, (std::vector<std::string>{"Tessaro Release"}));
  EXPECT_EQ(rec.Endings(), (Events{"done(11)"}));
  EXPECT_EQ(rec.body, "secret body");

  // Wrong credentials and a handler that gives up: the 401 ends the transfer.
  http.HTTPPassword = "wrong";
  realms.clear();
  http.OnAuthRequest = [&](const AnsiString& realm, bool&) { realms.push_back(realm); };
  rec.events.clear();
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(realms.size(), 1u);
  EXPECT_EQ(rec.Endings(), (Events{"failure", "status(401)"}));
}

TEST_F(HttpTest, RangeRequestSendsTheHeaderAndEndsWithTheStatusError) {
  nginx.Put("/a.bin", Bytes(1000));
  TupCustomHTTP http;
  Recorder rec(http);
  http.URL = nginx.Url("/a.bin");
  http.Range.StartRange = 100;
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"failure", "status(206)"}));
  EXPECT_EQ(rec.body, Bytes(1000).substr(100));
}

TEST_F(HttpTest, RedirectIsFollowedAndReported) {
  nginx.Put("/release/a.txt", "moved");
  TupCustomHTTP http;
  Recorder rec(http);
  std::vector<std::string> redirects;
  std::mutex statusLock;  // status notifications come on the worker thread
  std::vector<std::string> statuses;
  http.OnRedirected = [&](const AnsiString& url) { redirects.push_back(url); };
  http.OnStatusText = [&](int code, const char* text) {
    std::lock_guard lock(statusLock);
    statuses.push_back(std::to_string(code) + " " + text);
  };
  http.URL = nginx.Url("/redirect");
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"done(5)"}));
  EXPECT_EQ(statuses.front(), "10 Resolving name");
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "110 Redirect"), statuses.end());
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "100 Request complete"), statuses.end());
  ASSERT_EQ(redirects.size(), 1u);
  EXPECT_NE(redirects[0].find("/release/a.txt"), std::string::npos);
}

TEST_F(HttpTest, StartIsRefusedWhileBusyAndAllowedFromTheDoneEvent) {
  nginx.Put("/1.txt", "one");
  nginx.Put("/2.txt", "two");
  TupCustomHTTP http;
  std::vector<std::string> bodies;
  http.OnTransferDone = [&](const AnsiString&, uint32_t, const std::string* s) {
    bodies.push_back(*s);
    if (bodies.size() == 1) {
      http.URL = nginx.Url("/2.txt");
      EXPECT_TRUE(http.Start());
    }
  };
  http.URL = nginx.Url("/1.txt");
  ASSERT_TRUE(http.Start());
  EXPECT_FALSE(http.Start());
  ASSERT_TRUE(SpinUntil([&] { return bodies.size() == 2 && !http.Busy(); }));
  EXPECT_EQ(bodies, (std::vector<std::string>{"one", "two"}));
}

TEST_F(HttpTest, FileUrlsReadLocalFiles) {
  testing::WriteFile(out.path() + "local.txt", "local body");
  TupCustomHTTP http;
  Recorder rec(http);
  http.URL = "file://" + out.path() + "local.txt";
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"done(10)"}));
  EXPECT_EQ(rec.body, "local body");
  rec.events.clear();
  http.URL = "file://" + out.path() + "absent.txt";
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"failure", "status(404)"}));
}

// --- what nginx cannot do ---

// What a server does wrong, and how the transfer to a file ends.
TEST(HttpFaults, BrokenAnswersEndAsTheFailureTableSays) {
  struct Row {
    const char* name;
    std::function<void(int fd)> answer;
    Events endings;
    bool fileKept;
  };
  const Row rows[] = {
      {"short body",
       [](int fd) {
         FaultServer::Send(fd,
                           "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" +
                               std::string(600, 'x'));
       },
       {"failure", "incomplete(1000,600)"},
       false},
      {"no length, orderly end",
       [](int fd) {
         FaultServer::Send(fd,
                           "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'y'));
       },
       {"done(5000)"},
       true},
      {"no length, reset inside a chunk",
       [](int fd) {
         FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000\r\n" +
                                   std::string(4096, 'z'));
         FaultServer::Reset(fd);
       },
       {"failure", "incomplete(0,4096)"},
       false},
      {"reset before any answer",
       [](int fd) { FaultServer::Reset(fd); },
       {"failure", "unreachable"},
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FaultServer server([&](int fd, const std::string&) { row.answer(fd); });
    TempFolder out;
    TupCustomHTTP http;
    Recorder rec(http);
    http.URL = server.Url("/f");
    http.OutputFileName = out.path() + "f";
    ASSERT_TRUE(RunTransfer(http));
    EXPECT_EQ(rec.Endings(), row.endings);
    EXPECT_EQ(std::filesystem::exists(out.path() + "f"), row.fileKept);
    if (row.fileKept) {
      EXPECT_EQ(ReadFile(out.path() + "f"), std::string(5000, 'y'));
      EXPECT_EQ(rec.lastPercent, 0);  // no length: no percentage
    }
  }
}

// An answer without end kept in memory stops at the memory limit as a broken-off transfer;
// a local file larger than the limit likewise.
TEST(HttpFaults, MemoryBodyStopsAtItsLimit) {
  FaultServer server([&](int fd, const std::string&) {
    FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    for (int i = 0; i < 100 && !server.Stopping(); ++i)
      FaultServer::Send(fd, std::string(1000, 'm'));
  });
  TempFolder out;
  testing::WriteFile(out.path() + "big.txt", std::string(10000, 'f'));
  TupCustomHTTP http;
  Recorder rec(http);
  http.MaxMemoryBody = 4096;
  http.URL = server.Url("/endless");
  ASSERT_TRUE(RunTransfer(http));
  ASSERT_EQ(rec.Endings().size(), 2u);
  EXPECT_EQ(rec.Endings()[0], "failure");
  EXPECT_TRUE(rec.Endings()[1].starts_with("incomplete(0,")) << rec.Endings()[1];
  EXPECT_LE(rec.body.size(), 4096u);
  rec.events.clear();
  http.URL = "file://" + out.path() + "big.txt";
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"failure", "incomplete(10000,4096)"}));
}

TEST(HttpFaults, ReceiveTimeoutEndsAStalledBodyAndOfflineFetchesNothing) {
  FaultServer server([&](int fd, const std::string&) {
    FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
    for (int i = 0; i < 500 && !server.Stopping(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  TempFolder out;
  TupCustomHTTP http;
  Recorder rec(http);
  http.URL = server.Url("/stall");
  http.OutputFileName = out.path() + "stall";
  http.Timeouts.ReceiveTimeout = 300;
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"failure", "incomplete(100,10)"}));
  EXPECT_FALSE(std::filesystem::exists(out.path() + "stall"));

  rec.events.clear();
  http.WorkOffline = true;
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"failure", "unreachable"}));
  EXPECT_EQ(server.Requests().size(), 1u);
}

// A download to `output` set up as the resume tests want it: a stall ends after 300 ms, and a
// broken body gets three tries, 10 and then 20 ms apart.
void ResumeQuickly(TupCustomHTTP& http, const std::string& url, const std::string& output) {
  http.URL = url;
  http.OutputFileName = output;
  http.Timeouts.ReceiveTimeout = 300;
  http.Resume = {3, {10, 20}};
}

// A body whose connection breaks off or stalls is asked for again from where it stopped
// (Range) and arrives whole; a server that ignores Range sends it whole again. The progress
// figures go on across a resume and end at the whole length; with the tries used up the
// transfer ends incomplete.
TEST(HttpResume, ABrokenBodyIsResumedOrEndsIncompleteAfterItsTries) {
  using Fault = testing::ReleaseServer::Fault;
  const std::string body = Bytes(600 << 10);
  struct Row {
    const char* name;
    testing::ReleaseServer::Plan plan;
    std::vector<std::string> ranges;
    Events endings;
  };
  const std::string whole = "done(" + std::to_string(body.size()) + ")";
  const Row rows[] = {
      {"drops twice",
       {.fault = Fault::kDrop, .every = 200 << 10, .times = 2},
       {"", "bytes=204800-", "bytes=409600-"},
       {whole}},
      {"stalls once",
       {.fault = Fault::kStall, .every = 200 << 10, .times = 1},
       {"", "bytes=204800-"},
       {whole}},
      {"ignores Range",
       {.fault = Fault::kDrop, .every = 200 << 10, .times = 1, .ignoreRange = true},
       {"", "bytes=204800-"},
       {whole}},
      {"drops for good",
       {.fault = Fault::kDrop, .at = 200 << 10, .times = 100},
       {"", "bytes=204800-", "bytes=204800-", "bytes=204800-"},
       {"failure", "incomplete(" + std::to_string(body.size()) + ",204800)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder root, out;
    testing::WriteFile(root.path() + "f.bin", body);
    testing::ReleaseServer server(root.path());
    server.PlanFor("f.bin", row.plan);
    TupCustomHTTP http;
    Recorder rec(http);
    std::vector<uint32_t> progress;
    http.OnTransferProgress = [&](const AnsiString&, uint32_t length, uint32_t bytes,
                                  const TupProgress& p, const std::string*) {
      EXPECT_EQ(length, body.size());
      // Per cent rounded to the nearest, ties to even (12.5 -> 12).
      EXPECT_EQ(p.percentsDone, std::nearbyint(100.0 * bytes / length));
      progress.push_back(bytes);
    };
    ResumeQuickly(http, server.Url("/f.bin"), out.path() + "f.bin");
    ASSERT_TRUE(RunTransfer(http));
    EXPECT_EQ(server.Ranges(), row.ranges);
    EXPECT_EQ(rec.Endings(), row.endings);
    if (row.endings.size() == 1) {
      EXPECT_EQ(ReadFile(out.path() + "f.bin"), body);
      ASSERT_FALSE(progress.empty());
      EXPECT_EQ(progress.back(), body.size());
      EXPECT_EQ(http.BytesRead, body.size());
      // Only a whole body sent again goes back to the start.
      if (!row.plan.ignoreRange) {
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
      }
    } else {
      EXPECT_FALSE(std::filesystem::exists(out.path() + "f.bin"));
    }
  }
}

// The same against nginx, through a proxy that breaks its answers off: nginx's own 206
// answers (its Content-Range, ETag and Last-Modified) are taken. A file that nginx serves
// changed after the drop (a new ETag) is never joined to what came before: neither its rest
// nor its whole is taken, and the transfer ends incomplete once its tries are used up.
TEST_F(HttpTest, NginxAnswersTheRestOfABrokenBodyAndAChangedFileIsNotJoined) {
  using Fault = testing::ReleaseServer::Fault;
  const std::string body = Bytes(600 << 10);
  const std::string file = nginx.Root() + "/release/f.bin";
  const std::string whole = "done(" + std::to_string(body.size()) + ")";
  struct Row {
    const char* name;
    Fault fault;
    int times;
    bool change;
    std::vector<std::string> ranges;
    std::vector<int> statuses;
    Events endings;
  };
  const Row rows[] = {
      {"drops twice",
       Fault::kDrop,
       2,
       false,
       {"", "bytes=204800-", "bytes=409600-"},
       {200, 206, 206},
       {whole}},
      {"stalls once", Fault::kStall, 1, false, {"", "bytes=204800-"}, {200, 206}, {whole}},
      {"changed after the drop",
       Fault::kDrop,
       1,
       true,
       {"", "bytes=204800-", "", ""},
       {200, 206, 200, 200},
       {"failure", "incomplete(" + std::to_string(body.size()) + ",204800)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    nginx.Put("/release/f.bin", body);
    const auto onCut = [&] {
      if (!row.change) return;
      std::string changed = body;
      std::reverse(changed.begin(), changed.end());
      testing::WriteFile(file, changed);
      std::filesystem::last_write_time(
          file, std::filesystem::last_write_time(file) + std::chrono::hours(1));
    };
    testing::CuttingProxy proxy(
        nginx.port(), {.fault = row.fault, .every = 200 << 10, .times = row.times, .onCut = onCut});
    TupCustomHTTP http;
    Recorder rec(http);
    ResumeQuickly(http, proxy.Url("/release/f.bin"), out.path() + "f.bin");
    ASSERT_TRUE(RunTransfer(http));
    EXPECT_EQ(proxy.Ranges(), row.ranges);
    EXPECT_EQ(proxy.Statuses(), row.statuses);
    EXPECT_EQ(rec.Endings(), row.endings);
    if (row.change) {
      EXPECT_FALSE(std::filesystem::exists(out.path() + "f.bin"));
    } else {
      EXPECT_TRUE(ReadFile(out.path() + "f.bin") == body);  // not printed: 600 KiB
    }
  }
}

// A download to a file that is cut short (here: no tries left) leaves the partial file with
// its note; a later transfer of the same address asks nginx only for the rest (Range with
// If-Range) and appends it. A file changed on the server meanwhile comes whole (nginx answers
// the If-Range with 200), as does a partial file without its note or noted for another
// address.
TEST_F(HttpTest, APartialFileLeftByAnEarlierTransferIsResumedOnlyWhileTheFileIsTheSame) {
  const std::string body = Bytes(600 << 10), file = nginx.Root() + "/release/f.bin";
  std::string changed = body;
  std::reverse(changed.begin(), changed.end());
  const std::string output = out.path() + "f.bin", note = PartialNoteFile(output);
  struct Row {
    const char* name;
    std::function<void()> between;
    std::string range;  // of the second transfer's request
    int status;         // nginx's answer to it
    bool changed;
  };
  const Row rows[] = {
      {"the same file", [] {}, "bytes=204800-", 206, false},
      {"changed on the server",
       [&] {
         testing::WriteFile(file, changed);
         std::filesystem::last_write_time(
             file, std::filesystem::last_write_time(file) + std::chrono::hours(1));
       },
       "bytes=204800-", 200, true},
      {"no note", [&] { std::filesystem::remove(note); }, "", 200, false},
      {"noted for another address",
       [&] {
         testing::WriteFile(note, std::regex_replace(ReadFile(note), std::regex("url [^\n]*"),
                                                     "url http://127.0.0.1:1/f.bin"));
       },
       "", 200, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    nginx.Put("/release/f.bin", body);
    testing::CuttingProxy proxy(
        nginx.port(),
        {.fault = testing::ReleaseServer::Fault::kDrop, .every = 200 << 10, .times = 1});
    {
      TupCustomHTTP http;
      Recorder rec(http);
      ResumeQuickly(http, proxy.Url("/release/f.bin"), output);
      http.Resume = {};
      http.ResumePartialFile = true;
      ASSERT_TRUE(RunTransfer(http));
      EXPECT_EQ(rec.Endings(), (Events{"failure", "incomplete(614400,204800)"}));
      EXPECT_EQ(std::filesystem::file_size(output), 204800u);
      ASSERT_TRUE(std::filesystem::exists(note));
    }
    row.between();
    TupCustomHTTP http;
    Recorder rec(http);
    std::vector<uint32_t> progress;
    http.OnTransferProgress = [&](const AnsiString&, uint32_t length, uint32_t bytes,
                                  const TupProgress&, const std::string*) {
      EXPECT_EQ(length, body.size());
      progress.push_back(bytes);
    };
    ResumeQuickly(http, proxy.Url("/release/f.bin"), output);
    http.ResumePartialFile = true;
    ASSERT_TRUE(RunTransfer(http));
    EXPECT_EQ(rec.Endings(), (Events{"done(614400)"}));
    EXPECT_EQ(http.StatusCode, 200);
    EXPECT_EQ(proxy.Ranges(), (std::vector<std::string>{"", row.range}));
    EXPECT_EQ(proxy.Statuses(), (std::vector<int>{200, row.status}));
    EXPECT_EQ(http.ResumedFrom, row.status == 206 ? 204800u : 0u);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front() > 204800, row.status == 206);
    EXPECT_TRUE(ReadFile(output) == (row.changed ? changed : body));  // not printed: 600 KiB
    EXPECT_FALSE(std::filesystem::exists(note));
  }
}

// A server that does not honour If-Range: an answer for the rest that does not continue the
// partial file (another length, another ETag, or 416) is dropped unread and the whole file
// asked for, which replaces the partial one; the noted validator went out as If-Range.
TEST(HttpResume, AnAnswerThatDoesNotContinueThePartialFileBringsTheWholeFile) {
  const std::string first = Bytes(300 << 10), now(320 << 10, '#');
  const std::string range = "bytes " + std::to_string(100 << 10) + "-";
  struct Row {
    const char* name;
    std::string rest;  // the answer to the request for the rest
  };
  const Row rows[] = {
      {"another length",
       "HTTP/1.1 206 Partial Content\r\nContent-Length: 225280\r\nETag: "
       "\"v1\"\r\nContent-Range: " +
           range + "327679/327680\r\n\r\n" + now.substr(100 << 10)},
      {"another ETag",
       "HTTP/1.1 206 Partial Content\r\nContent-Length: 204800\r\nETag: "
       "\"v2\"\r\nContent-Range: " +
           range + "307199/307200\r\n\r\n" + first.substr(100 << 10)},
      {"416", "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int answers = 0;
    FaultServer server([&](int fd, const std::string& request) {
      if (answers++ == 0) {  // the first transfer: cut short
        FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 307200\r\nETag: \"v1\"\r\n\r\n" +
                                  first.substr(0, 100 << 10));
        testing::DrainThenReset(fd);
      } else if (request.find("Range:") != std::string::npos) {
        FaultServer::Send(fd, row.rest);
      } else {
        FaultServer::Send(
            fd, "HTTP/1.1 200 OK\r\nContent-Length: 327680\r\nETag: \"v2\"\r\n\r\n" + now);
      }
    });
    TempFolder out;
    const std::string output = out.path() + "p.bin";
    for (int transfer = 0; transfer < 2; ++transfer) {
      TupCustomHTTP http;
      Recorder rec(http);
      ResumeQuickly(http, server.Url("/p.bin"), output);
      http.Resume = {};
      http.ResumePartialFile = true;
      ASSERT_TRUE(RunTransfer(http));
      if (transfer == 0) {
        EXPECT_EQ(std::filesystem::file_size(output), 102400u);
      } else {
        EXPECT_EQ(rec.Endings(), (Events{"done(327680)"}));
        EXPECT_EQ(http.ResumedFrom, 0u);
      }
    }
    EXPECT_TRUE(ReadFile(output) == now);  // not printed: 320 KiB
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[1].find("Range: bytes=102400-\r\n"), std::string::npos) << requests[1];
    EXPECT_NE(requests[1].find("If-Range: \"v1\"\r\n"), std::string::npos) << requests[1];
    EXPECT_EQ(requests[2].find("Range:"), std::string::npos) << requests[2];
    EXPECT_FALSE(std::filesystem::exists(PartialNoteFile(output)));
  }
}

// A server that lies about a body's length never fills the disk: the body stops at the limit
// the caller gives (the size it expects) and at the length the first answer announced, which
// a resumed 206 must not pass either. The transfer ends incomplete, is not resumed, marks the
// body as over its limit and leaves no file.
TEST(HttpLimits, ABodyNeverGrowsPastItsLimitOrItsAnnouncedLength) {
  constexpr uint64_t kLimit = 300 << 10;
  struct Row {
    const char* name;
    uint64_t maxFileBody;
    std::function<void(int fd, const std::string& request, const FaultServer&)> answer;
    size_t requests;
  };
  const Row rows[] = {
      {"a length of 10^15 and an endless body", kLimit,
       [](int fd, const std::string&, const FaultServer& server) {
         FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000\r\n\r\n");
         testing::SendEndlessly(fd, server, false);
       },
       1},
      {"an endless chunked body", kLimit,
       [](int fd, const std::string&, const FaultServer& server) {
         FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
         testing::SendEndlessly(fd, server, true);
       },
       1},
      {"a 206 for the rest that goes on past its Content-Range", 0,
       [](int fd, const std::string& request, const FaultServer& server) {
         if (request.find("Range: bytes=102400-") == std::string::npos) {
           FaultServer::Send(fd,
                             "HTTP/1.1 200 OK\r\nContent-Length: 307200\r\nETag: \"a\"\r\n\r\n" +
                                 std::string(100 << 10, 'e'));
           testing::DrainThenReset(fd);
           return;
         }
         FaultServer::Send(fd,
                           "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes "
                           "102400-307199/307200\r\nETag: \"a\"\r\nConnection: close\r\n\r\n");
         testing::SendEndlessly(fd, server, false);
       },
       2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FaultServer server(
        [&](int fd, const std::string& request) { row.answer(fd, request, server); });
    TempFolder out;
    TupCustomHTTP http;
    Recorder rec(http);
    uint32_t most = 0;
    http.OnTransferProgress = [&](const AnsiString&, uint32_t, uint32_t bytes, const TupProgress&,
                                  const std::string*) { most = std::max(most, bytes); };
    ResumeQuickly(http, server.Url("/f.bin"), out.path() + "f.bin");
    http.MaxFileBody = row.maxFileBody;
    ASSERT_TRUE(RunTransfer(http));
    ASSERT_EQ(rec.Endings().size(), 2u);
    EXPECT_EQ(rec.Endings()[0], "failure");
    EXPECT_TRUE(rec.Endings()[1].starts_with("incomplete(")) << rec.Endings()[1];
    EXPECT_TRUE(http.BodyOverLimit);
    EXPECT_LE(most, row.maxFileBody ? row.maxFileBody : 307200u);
    EXPECT_EQ(server.Requests().size(), row.requests);  // never resumed past the limit
    EXPECT_FALSE(std::filesystem::exists(out.path() + "f.bin"));
  }
}

// A server that trickles (a byte now and then, never silent for long) is cut off by the rate
// floor as a stall would be, and the rest is asked for again.
TEST(HttpLimits, ATrickleBelowTheRateFloorIsResumedAsAStall) {
  const std::string body = Bytes(2000);
  std::atomic<int> trickled{0};
  FaultServer server([&](int fd, const std::string& request) {
    const auto at = request.find("Range: bytes=");
    const std::string head = "ETag: \"t\"\r\nConnection: close\r\n";
    if (at != std::string::npos) {
      const size_t from = std::stoul(request.substr(at + 13));
      FaultServer::Send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Length: " +
                                std::to_string(body.size() - from) + "\r\nContent-Range: bytes " +
                                std::to_string(from) + "-1999/2000\r\n" + head + "\r\n" +
                                body.substr(from));
      return;
    }
    FaultServer::Send(
        fd, "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n" + head + "\r\n" + body.substr(0, 100));
    // 5 bytes a second, for 10 seconds at most; then the connection drops.
    for (size_t i = 100; i < 150 && !server.Stopping(); ++i) {
      if (::send(fd, &body[i], 1, MSG_NOSIGNAL) != 1) return;
      ++trickled;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    FaultServer::Reset(fd);
  });
  TempFolder out;
  TupCustomHTTP http;
  Recorder rec(http);
  ResumeQuickly(http, server.Url("/t.bin"), out.path() + "t.bin");
  http.Timeouts.ReceiveTimeout = 5000;               // never silent that long
  http.RateFloor = {.Bytes = 100, .WindowMs = 800};  // but slower than 100 bytes in 0.8 s
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(rec.Endings(), (Events{"done(2000)"}));
  EXPECT_EQ(ReadFile(out.path() + "t.bin"), body);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].find("Range: bytes="), std::string::npos);
  EXPECT_LT(trickled, 20);  // cut off, not waited out
}

// The rest of a body is joined only to an answer that proves it is the same file: with no
// ETag or Last-Modified in the first answer, or one of them missing or changed in the 206,
// the whole file is asked for again instead of joining another file's bytes.
TEST(HttpResume, TheRestIsJoinedOnlyWhenTheValidatorsMatch) {
  const std::string body = Bytes(300 << 10), other(300 << 10, '#');
  struct Row {
    const char* name;
    std::string first, rest;  // validator header lines of the first answer and of the 206
    bool joined;
  };
  const std::string etag = "ETag: \"v1\"\r\n",
                    modified = "Last-Modified: Tue, 01 Dec 2026 08:00:00 GMT\r\n";
  const Row rows[] = {
      {"same validators", etag + modified, etag + modified, true},
      {"no validators at all", "", "", false},
      {"the 206 lacks the ETag", etag + modified, modified, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::atomic<int> wholeAnswers{0};
    FaultServer server([&](int fd, const std::string& request) {
      const auto at = request.find("Range: bytes=");
      if (at != std::string::npos) {  // the rest, taken from another file when not joined
        const size_t from = std::stoul(request.substr(at + 13));
        const std::string& source = row.joined ? body : other;
        FaultServer::Send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Length: " +
                                  std::to_string(source.size() - from) +
                                  "\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                                  std::to_string(source.size() - 1) + "/" +
                                  std::to_string(source.size()) + "\r\n" + row.rest + "\r\n" +
                                  source.substr(from));
        return;
      }
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\n" + row.first + "\r\n";
      if (wholeAnswers++ == 0) {
        FaultServer::Send(fd, head + body.substr(0, 100 << 10));
        testing::DrainThenReset(fd);
      } else {
        FaultServer::Send(fd, head + body);
      }
    });
    TempFolder out;
    TupCustomHTTP http;
    Recorder rec(http);
    ResumeQuickly(http, server.Url("/v.bin"), out.path() + "v.bin");
    ASSERT_TRUE(RunTransfer(http));
    EXPECT_EQ(rec.Endings(), (Events{"done(" + std::to_string(body.size()) + ")"}));
    EXPECT_TRUE(ReadFile(out.path() + "v.bin") == body);  // not printed: 300 KiB
    EXPECT_EQ(wholeAnswers, row.joined ? 1 : 2);
  }
}

TEST(HttpFaults, ProxyAuthenticationIsAskedAndSentAgain) {
  FaultServer proxy([](int fd, const std::string& request) {
    if (request.find("Proxy-Authorization: Basic") == std::string::npos) {
      FaultServer::Send(fd,
                        "HTTP/1.1 407 Proxy Authentication Required\r\n"
                        "Proxy-Authenticate: Basic realm=\"proxy\"\r\nContent-Length: 0\r\n\r\n");
    } else {
      FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    }
  });
  TupCustomHTTP http;
  Recorder rec(http);
  int asked = 0;
  http.OnProxyAuthenticationRequest = [&](AnsiString& user, AnsiString& password, bool& tryAgain) {
    ++asked;
    user = "puser";
    password = "ppass";
    tryAgain = true;
  };
  http.Proxy.AccessType = TupHTTPAccessType::atUseProxy;
  http.Proxy.ProxyServer = "127.0.0.1";
  http.Proxy.ProxyPort = proxy.port();
  http.Proxy.ProxyBypass = "";
  http.URL = "http://release.example/file.txt";
  ASSERT_TRUE(RunTransfer(http));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(rec.Endings(), (Events{"done(2)"}));
  EXPECT_EQ(http.ProxyUsername, "puser");
}

TEST(HttpFaults, RequestCarriesAgentAcceptExtraHeadersAndCacheFlags) {
  FaultServer server([](int fd, const std::string&) {
    FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  });
  TupCustomHTTP http;
  Recorder rec(http);
  http.URL = server.Url("/info");
  http.ExtraHeaders = {"X-Client: updater", "bad\r\nInjected: yes"};
  http.UseCache = false;
  http.Range.StartRange = 100;
  ASSERT_TRUE(RunTransfer(http));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& r = requests[0];
  EXPECT_NE(r.find("User-Agent: TessaroUpdater/1.0\r\n"), std::string::npos) << r;
  EXPECT_NE(r.find("Accept: text/html, */*\r\n"), std::string::npos);
  EXPECT_NE(r.find("X-Client: updater\r\n"), std::string::npos);
  EXPECT_EQ(r.find("Injected"), std::string::npos);
  EXPECT_NE(r.find("RANGE: bytes=100-\r\n"), std::string::npos);
  EXPECT_NE(r.find("Pragma: no-cache\r\n"), std::string::npos);
  EXPECT_EQ(rec.Endings(), (Events{"done(0)"}));  // an empty body of length 0 is complete
}

int CountEntries(const char* folder) {
  int n = 0;
  if (DIR* d = ::opendir(folder)) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

TEST(HttpFaults, AbortStopsASlowTransferAtOnceAndLeavesNothingBehind) {
  std::atomic<bool> sending{false};
  FaultServer server([&](int fd, const std::string&) {
    FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
    sending = true;
    for (int i = 0; i < 1000 && !server.Stopping(); ++i) {
      FaultServer::Send(fd, "x");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  TempFolder out;
  {
    // Warm up what the process keeps for good (libcurl's and Qt's first-use state).
    FaultServer quick([](int fd, const std::string&) {
      FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    });
    TupCustomHTTP warm;
    warm.URL = quick.Url("/");
    ASSERT_TRUE(RunTransfer(warm));
  }
  const int threadsBefore = CountEntries("/proc/self/task");
  const int fdsBefore = CountEntries("/proc/self/fd");
  {
    TupCustomHTTP http;
    Recorder rec(http);
    http.URL = server.Url("/slow");
    http.OutputFileName = out.path() + "slow";
    ASSERT_TRUE(http.Start());
    ASSERT_TRUE(SpinUntil([&] { return rec.progressCalls > 2; }));
    http.Abort();
    EXPECT_FALSE(http.Busy());
    SpinFor(100);
    EXPECT_EQ(rec.events, (Events{"headers(100000)", "aborted"}));
    EXPECT_FALSE(std::filesystem::exists(out.path() + "slow"));
  }
  SpinFor(50);
  EXPECT_EQ(CountEntries("/proc/self/task"), threadsBefore);
  EXPECT_LE(CountEntries("/proc/self/fd"),
            fdsBefore + 1);  // the server's accepted socket may linger
}

}  // namespace
}  // namespace ts::updater
