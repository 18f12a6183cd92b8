// The upgrade engine end to end in-process: a release on a private nginx, an installation
// folder with a real PE "TessaroProj.exe", and a scripted user at the engine's windows. One
// scenario per outcome of the engine's flow and per row of its failure table.
#include "updater/upUpgrader.h"

#include <gtest/gtest.h>

#include <mutex>

#include <sys/stat.h>
#include <utime.h>

#include "tests/updater/release_fixture.h"
#include "tests/updater/release_server.h"
#include "updater/testing/test_support.h"

namespace ts::updater {
namespace {

using namespace testing;
namespace fs = std::filesystem;

class EngineTest : public ::testing::Test {
 protected:
  Nginx nginx;
  Installation inst;
  ScriptedUi ui;
  std::string key = NewPrivateKey();
  TupUpgrader engine;
  std::vector<std::string> events;
  std::vector<std::string> opened;

  EngineTest() {
    engine.ProgramFolder = inst.folder();
    engine.ReleaseResume.PausesMs = {20};  // resumes without the program's long pauses
    engine.ReleasePublicKey = *PublicKeyOf(key);
    engine.InfoFileURL = nginx.Url("/TessaroUpgrade.inf");
    engine.VersionControl = TupUpgraderVersionControl::byNumber;
    engine.SetUi(&ui);
    engine.ShellOpen = [this](const std::string& target) {
      opened.push_back(target);
      return true;
    };
    engine.OnBeginUpgrade = [this](const AnsiString& msg, TupUpgradeMethod,
                                   const std::vector<AnsiString>& files, bool&) {
      events.push_back("Begin:" + msg + ":" + std::to_string(files.size()));
    };
    engine.OnEndUpgrade = [this] { events.push_back("End"); };
    engine.OnLaterUpgrade = [this] { events.push_back("Later"); };
    engine.OnFileStart = [this](const AnsiString& url, int64_t size, TDateTime, bool&) {
      events.push_back("FileStart:" + UrlFileName(url) + ":" + std::to_string(size));
    };
    engine.OnFileDone = [this](const AnsiString& name) {
      events.push_back("FileDone:" + UrlFileName(name));
    };
    engine.OnAborted = [this] { events.push_back("Aborted"); };
    engine.OnConnLost = [this] { events.push_back("ConnLost"); };
    engine.OnHostUnreachable = [this](const AnsiString&, const AnsiString& host) {
      events.push_back("Unreachable:" + host);
    };
    engine.OnNoUpdateAvailable = [this] { events.push_back("NoUpdate"); };
    engine.OnNoInfoFile = [this] { events.push_back("NoInfoFile"); };
    engine.OnLostFile = [this](const AnsiString& url, int code, bool&) {
      events.push_back("LostFile:" + UrlFileName(url) + ":" + std::to_string(code));
    };
    engine.OnPasswordRequest = [this](const AnsiString& realm, bool&) {
      events.push_back("Password:" + realm);
    };
  }

  static bool Terminal(const std::string& e) {
    for (const char* t :
         {"End", "Later", "Aborted", "ConnLost", "Unreachable", "NoUpdate", "NoInfoFile"}) {
      if (e.starts_with(t)) return true;
    }
    return false;
  }
  // Runs one check until the engine reaches an end of its flow (or `extra` says it did).
  void Check(const std::function<bool()>& extra = [] { return false; }) {
    engine.CheckForUpdate();
    ASSERT_TRUE(SpinUntil([&] {
      return !engine.Busy() && (extra() || std::any_of(events.begin(), events.end(), Terminal));
    }));
    SpinFor(20);
  }
  std::string MainApp() const { return inst.folder() + "TessaroProj.exe"; }
  Release TwoFiles() const {
    Release r;
    r.files = {{"TessaroProj.exe", "new program"}, {"Template/bill.lw", std::string(70000, 'T')}};
    return r;
  }
};

TEST_F(EngineTest, NewerReleaseIsDownloadedIntoStagingThenFinishedAndConfirmed) {
  TwoFiles().Publish(nginx, key);
  Check();
  EXPECT_EQ(engine.VersionNumber, "1.0.0.0");  // read from the PE file's version resource
  EXPECT_EQ(events, (std::vector<std::string>{"Begin:new bills:2", "FileStart:TessaroProj.exe:11",
                                              "FileDone:TessaroProj.exe", "FileStart:bill.lw:70000",
                                              "FileDone:bill.lw", "Aborted"}));
  EXPECT_EQ(ui.calls,
            (std::vector<std::string>{"AskUpgrade:new bills", "ShowWizard", "BackupAndInstall"}));
  EXPECT_EQ(ReadFile(inst.Staged("TessaroProj.exe")), "new program");
  EXPECT_EQ(ReadFile(inst.Staged("Template/bill.lw")), std::string(70000, 'T'));
  ASSERT_TRUE(ui.closedWizard);
  EXPECT_TRUE(ui.closedWizard->completion);
  EXPECT_EQ(ui.closedWizard->allFiles, (std::vector<std::string>{"msg9|1|2", "msg9|2|2"}));
  EXPECT_EQ(ui.closedWizard->lastTotal, 100);
  EXPECT_EQ(opened, (std::vector<std::string>{MainApp()}));  // started after the confirmation
}

// The server's access log tells which updater asks for which installed version.
TEST_F(EngineTest, UserAgentNamesTheUpdatersAndTheInstalledVersion) {
  std::string request;
  std::mutex lock;
  FaultServer server([&](int fd, const std::string& text) {
    {
      std::lock_guard hold(lock);
      if (request.empty()) request = text;
    }
    FaultServer::Send(fd,
                      "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  engine.InfoFileURL = server.Url("/TessaroUpgrade.inf");
  engine.UpdaterVersion = "7.3";
  Check();
  std::lock_guard hold(lock);
  EXPECT_NE(request.find("\r\nUser-Agent: TessaroUpdater/7.3 (TessaroProj 1.0.0.0)\r\n"),
            std::string::npos)
      << request;
}

// What an earlier, aborted run left staged is never installed: files the signed info file
// does not list go before the download starts, and a listed file counts only once this run
// has checked its digest.
TEST_F(EngineTest, OnlyFilesOfTheVerifiedReleaseReachTheFinishingStep) {
  Release r = TwoFiles();
  r.files.push_back({"help/guide.txt", "guide"});
  r.wrongDigests[2] = std::string(64, '0');  // refused when it arrives; the user goes on
  r.Publish(nginx, key);
  WriteFile(inst.Staged("evil.so"), "from an earlier run");
  WriteFile(inst.Staged("data/tessaro.mdb"), "from an earlier release");
  WriteFile(inst.Staged("help/guide.txt"), "guide");  // listed, but its digest does not hold
  ui.skipLostFiles = true;
  int started = 0;
  bool prunedBeforeDownload = false;
  engine.OnFileStart = [&](const AnsiString&, int64_t, TDateTime, bool&) {
    if (started++ == 0) {
      prunedBeforeDownload = !fs::exists(inst.Staged("evil.so")) &&
                             !fs::exists(inst.Staged("data")) &&
                             fs::exists(inst.Staged("help/guide.txt"));
    }
  };
  Check();
  EXPECT_TRUE(prunedBeforeDownload);
  EXPECT_EQ(ui.stagedAtInstall, (std::vector<std::string>{"Template/bill.lw", "TessaroProj.exe"}));
}

TEST_F(EngineTest, SameOlderOrMissingVersionAnnouncesNoUpdate) {
  for (const char* version : {"1.0.0.0", "1.0", "0.9.9.9", ""}) {
    Release r = TwoFiles();
    r.version = version;
    r.Publish(nginx, key);
    events.clear();
    Check();
    EXPECT_EQ(events, (std::vector<std::string>{"NoUpdate"})) << version;
  }
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(EngineTest, WithoutVersionResourceAnyPositiveReleaseIsNewer) {
  WriteFile(MainApp(), "not a PE file");
  Release r = TwoFiles();
  r.version = "0.0.0.1";
  r.Publish(nginx, key);
  ui.acceptUpgrade = false;
  Check();
  EXPECT_EQ(engine.VersionNumber, "0.0.0.0");
  EXPECT_EQ(events.back(), "Later");
}

TEST_F(EngineTest, DeclinedUpgradeRaisesLaterAndDownloadsNothing) {
  TwoFiles().Publish(nginx, key);
  ui.acceptUpgrade = false;
  Check();
  EXPECT_EQ(events, (std::vector<std::string>{"Begin:new bills:2", "Later"}));
  EXPECT_FALSE(fs::exists(inst.Staged("TessaroProj.exe")));

  // A handler that clears CanUpgrade declines without asking.
  events.clear();
  ui.calls.clear();
  engine.OnBeginUpgrade = [](const AnsiString&, TupUpgradeMethod, const std::vector<AnsiString>&,
                             bool& can) { can = false; };
  Check();
  EXPECT_EQ(events, (std::vector<std::string>{"Later"}));
  EXPECT_TRUE(ui.calls.empty());
}

// The info file is read up to 1 MiB: one announced larger is refused before its body is read
// (the server would otherwise keep the engine waiting for 300 MB); one sent without a length
// stops at 1 MiB even though it is validly signed.
TEST_F(EngineTest, InfoFileLargerThanOneMebibyteIsRefusedUnread) {
  const Release r = TwoFiles();
  r.Publish(nginx, key);
  const std::string info = r.Info(nginx) + "#padding=" + std::string(2 << 20, 'x') + "\r\n";
  const std::string signature = *SignMessage(info, key) + "\n";
  std::atomic<bool> announce{true};
  FaultServer server([&](int fd, const std::string& request) {
    if (request.find(".sig ") != std::string::npos) {
      FaultServer::Send(fd,
                        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(signature.size()) +
                            "\r\nConnection: close\r\n\r\n" + signature);
    } else if (announce) {
      FaultServer::Send(
          fd, "HTTP/1.1 200 OK\r\nContent-Length: 314572800\r\n\r\n" + info.substr(0, 4096));
      char byte;  // holds the connection open until the client leaves
      while (!server.Stopping() && ::recv(fd, &byte, 1, MSG_DONTWAIT) != 0) ::usleep(10000);
    } else {
      FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + info);
    }
  });
  engine.InfoFileURL = server.Url("/TessaroUpgrade.inf");
  engine.ShowMessages |= mNoInfoFile;
  Check();
  EXPECT_EQ(events, (std::vector<std::string>{"NoInfoFile"}));
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"Error:msg25"}));

  announce = false;
  events.clear();
  Check();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "ConnLost");
  EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                           [](const std::string& e) { return e.starts_with("Begin"); }));
  EXPECT_FALSE(fs::exists(inst.Staged("TessaroProj.exe")));
}

TEST_F(EngineTest, InfoFileThatIsMissingUnsignedOrTamperedCountsAsNoInfoFile) {
  engine.ShowMessages |= mNoInfoFile;
  Check();  // nothing published: 404
  EXPECT_EQ(events, (std::vector<std::string>{"NoInfoFile"}));
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"Error:msg25"}));

  Release unsigned_ = TwoFiles();
  unsigned_.sign = false;
  unsigned_.Publish(nginx, key);
  events.clear();
  Check();
  EXPECT_EQ(events, (std::vector<std::string>{"NoInfoFile"}));

  TwoFiles().Publish(nginx, key);
  nginx.Put("/TessaroUpgrade.inf", TwoFiles().Info(nginx) + "#url3=http://attacker/x/evil.exe\r\n");
  events.clear();
  Check();
  EXPECT_EQ(events, (std::vector<std::string>{"NoInfoFile"}));
  EXPECT_FALSE(fs::exists(inst.folder() + "UpdateTempFile"));
}

TEST_F(EngineTest, UnreachableServerReportsTheHostName) {
  engine.InfoFileURL = "http://127.0.0.1:" + std::to_string(FreePort()) + "/TessaroUpgrade.inf";
  engine.ShowMessages |= mHostUnreachable;
  Check();
  EXPECT_EQ(events, (std::vector<std::string>{"Unreachable:127.0.0.1"}));
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"Error:msg26|http://127.0.0.1"}));
}

TEST_F(EngineTest, LostFileIsSkippedOnYesAndAbortsOnNo) {
  Release r = TwoFiles();
  r.extraUrls = {nginx.Url("/release/data/absent.mdb")};
  r.Publish(nginx, key);
  ui.skipLostFiles = true;
  Check();
  EXPECT_EQ(events[events.size() - 2], "LostFile:absent.mdb:404");
  EXPECT_EQ(events.back(), "Aborted");  // the finish button after the completion page
  EXPECT_NE(std::find(ui.calls.begin(), ui.calls.end(), "Lost:msg28|absent.mdb:msg21 #404"),
            ui.calls.end());
  EXPECT_FALSE(fs::exists(inst.Staged("data/absent.mdb")));
  EXPECT_EQ(opened.size(), 1u);

  ui.skipLostFiles = false;
  ui.wizard.reset();
  ui.closedWizard.reset();
  events.clear();
  ui.calls.clear();
  opened.clear();
  Check();
  EXPECT_EQ(events.back(), "Aborted");
  EXPECT_EQ(std::count(ui.calls.begin(), ui.calls.end(), "BackupAndInstall"), 0);
  EXPECT_TRUE(opened.empty());
}

TEST_F(EngineTest, FileWhoseDigestDiffersOrWhosePathLeavesStagingIsLost) {
  Release r = TwoFiles();
  r.wrongDigests[0] = Sha256Hex("something else");
  r.extraUrls = {nginx.Url("/release/../../escape.exe"), nginx.Url("/release")};
  r.Publish(nginx, key);
  ui.skipLostFiles = true;
  Check();
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const std::string& e) { return e.starts_with("LostFile:"); }),
            3);
  EXPECT_NE(std::find(events.begin(), events.end(), "LostFile:TessaroProj.exe:0"), events.end());
  EXPECT_FALSE(fs::exists(inst.Staged("TessaroProj.exe")));  // the untrusted copy is removed
  EXPECT_TRUE(fs::exists(inst.Staged("Template/bill.lw")));
  EXPECT_FALSE(fs::exists(inst.folder() + "../escape.exe"));
  EXPECT_EQ(events.back(), "Aborted");
}

TEST_F(EngineTest, ConnectionLostOnAReleaseFileEndsTheUpgrade) {
  FaultServer server([](int fd, const std::string&) {
    FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(10, 'x'));
  });
  Release r = TwoFiles();
  r.files.pop_back();
  r.extraUrls = {server.Url("/release/data/big.bin")};
  r.Publish(nginx, key);
  engine.ShowMessages |= mConnLost;
  Check();
  EXPECT_EQ(events.back(), "ConnLost");
  EXPECT_EQ(ui.calls.back(), "Error:msg30");
  EXPECT_FALSE(ui.wizard);  // the upgrade windows are closed
  EXPECT_FALSE(fs::exists(inst.Staged("data/big.bin")));
}

// A download cut short is resumed by the next run from its partial file (the file staged
// before it is not fetched again). When the server's file kept its ETag and Last-Modified but
// not its bytes (replaced in place with its size and time), the joined file fails its digest:
// it is fetched whole once more, and only the right bytes are staged.
TEST_F(EngineTest, ADownloadCutShortIsResumedByTheNextRunAndAWrongJoinIsFetchedWhole) {
  std::string good(300 << 10, '\0'), other(300 << 10, 'x');
  for (size_t i = 0; i < good.size(); ++i) good[i] = static_cast<char>(i * 7 % 251);
  struct Row {
    const char* name;
    bool sameBytes;
    std::vector<std::string> ranges;
  };
  for (const Row& row :
       {Row{"the same file", true, {"", "bytes=102400-"}},
        Row{"other bytes under the same validators", false, {"", "bytes=102400-", ""}}}) {
    SCOPED_TRACE(row.name);
    fs::remove_all(inst.folder() + "UpdateTempFile");
    ReleaseServer release(nginx.Root());
    Release r = TwoFiles();
    r.files.back() = {"data/big.bin", good};
    r.base = release.Url("/release");
    r.Publish(nginx, key);
    // Replaces the served file's bytes, keeping its size and time (and so its validators).
    const std::string served = nginx.Root() + "/release/data/big.bin";
    const auto serve = [&](const std::string& bytes) {
      const auto time = fs::last_write_time(served);
      WriteFile(served, bytes);
      fs::last_write_time(served, time);
    };
    if (!row.sameBytes) serve(other);
    release.PlanFor("big.bin", {.fault = ReleaseServer::Fault::kDrop, .at = 100 << 10, .times = 1});
    engine.ReleaseResume = {};  // the first run loses the connection for good
    events.clear();
    ui.wizard.reset();
    Check();
    EXPECT_EQ(events.back(), "ConnLost");
    EXPECT_EQ(fs::file_size(inst.Staged("data/big.bin.part")), 100u << 10);

    serve(good);
    engine.ReleaseResume = {3, {20}};
    events.clear();
    ui.wizard.reset();
    Check();
    EXPECT_EQ(release.Ranges(), row.ranges);
    EXPECT_EQ(std::count(events.begin(), events.end(), "FileStart:TessaroProj.exe:11"), 0);
    EXPECT_NE(std::find(events.begin(), events.end(), "FileDone:big.bin"), events.end());
    EXPECT_TRUE(ReadFile(inst.Staged("data/big.bin")) == good);  // not printed: 300 KiB
    EXPECT_FALSE(fs::exists(inst.Staged("data/big.bin.part")));
    EXPECT_EQ(ui.calls.back(), "BackupAndInstall");
  }
}

TEST_F(EngineTest, PasswordDialogCredentialsFetchAProtectedFileAndCancelAborts) {
  // A release whose root folder is /private/, which asks for basic authentication.
  const std::string info = "#version=2.0\r\n#url1=" + nginx.Url("/private/r.bin") +
                           "\r\n#hash1=" + Sha256Hex("protected") + "\r\n";
  nginx.Put("/private/r.bin", "protected");
  nginx.Put("/TessaroUpgrade.inf", info);
  nginx.Put("/TessaroUpgrade.inf.sig", *SignMessage(info, key));
  ui.password = "s3cret";
  Check();
  EXPECT_NE(std::find(events.begin(), events.end(), "Password:Tessaro Release"), events.end());
  EXPECT_EQ(ReadFile(inst.Staged("r.bin")), "protected");

  ui.password.clear();
  engine.HTTPUsername.clear();
  engine.HTTPPassword.clear();
  ui.wizard.reset();
  events.clear();
  // As the finishing step leaves it (a verified staged copy would not be fetched again).
  fs::remove_all(inst.folder() + "UpdateTempFile");
  Check();
  EXPECT_EQ(events.back(), "Aborted");
  EXPECT_EQ(std::count(ui.calls.begin(), ui.calls.end(), "BackupAndInstall"),
            1);  // only the first run
}

TEST_F(EngineTest, RedirectMethodOpensTheFirstUrlAndStaysIdle) {
  Release r = TwoFiles();
  r.method = "2";
  r.Publish(nginx, key);
  Check([&] { return !opened.empty(); });
  EXPECT_EQ(opened, (std::vector<std::string>{nginx.Url("/release/TessaroProj.exe")}));
  EXPECT_EQ(events, (std::vector<std::string>{"Begin:new bills:2"}));
  EXPECT_FALSE(ui.wizard);
}

TEST_F(EngineTest, FailedBackupShowsTheNoteAndStartsTheOldProgram) {
  TwoFiles().Publish(nginx, key);
  ui.backupSucceeds = false;
  Check([&] { return !opened.empty(); });
  EXPECT_EQ(ui.calls.back(), "Note:系统备份还原失败，将直接启动原有程序:友情提示");
  EXPECT_EQ(opened, (std::vector<std::string>{MainApp()}));
  EXPECT_TRUE(ui.wizard);  // the wizard stays open
  EXPECT_EQ(std::count(events.begin(), events.end(), "End"), 0);
}

TEST_F(EngineTest, WithoutWizardTheDownloadEndsWithEndUpgrade) {
  TwoFiles().Publish(nginx, key);
  engine.Wizard.Enabled = false;
  engine.ShowMessages = 0;
  Check();
  EXPECT_EQ(events.back(), "End");
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(ReadFile(inst.Staged("TessaroProj.exe")), "new program");
}

TEST_F(EngineTest, StagedFileTakesTheRemoteTimeAtTwoSecondResolution) {
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  TwoFiles().Publish(nginx, key);
  const std::string served = nginx.Root() + "/release/TessaroProj.exe";
  utimbuf times{1577934245, 1577934245};  // 2020-01-02 03:04:05 UTC
  ::utime(served.c_str(), &times);
  engine.Wizard.Enabled = false;
  Check();
  struct stat st {};
  ASSERT_EQ(::stat(inst.Staged("TessaroProj.exe").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1577934244);
  ::unsetenv("TZ");
  ::tzset();
}

TEST_F(EngineTest, StagedCopyOfTheRemoteSizeIsKeptOnlyWhenItsDigestHolds) {
  Release r = TwoFiles();
  r.Publish(nginx, key);
  WriteFile(inst.Staged("Template/bill.lw"), std::string(70000, 'T'));  // a good earlier copy
  WriteFile(inst.Staged("TessaroProj.exe"), "OLD program");             // same size, other bytes
  engine.MiscFilesUpgrade = TupMiscFilesUpgradeBehavior::mfuOnlyIfSizeDifferent;
  engine.OnFileStart = [this](const AnsiString& url, int64_t, TDateTime, bool& can) {
    events.push_back(std::string("FileStart:") + UrlFileName(url) + (can ? ":get" : ":skip"));
  };
  ui.skipLostFiles = true;
  Check();
  EXPECT_NE(std::find(events.begin(), events.end(), "FileStart:bill.lw:skip"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "LostFile:TessaroProj.exe:0"), events.end());
  EXPECT_TRUE(fs::exists(inst.Staged("Template/bill.lw")));
  EXPECT_FALSE(fs::exists(inst.Staged("TessaroProj.exe")));
}

}  // namespace
}  // namespace ts::updater

namespace ts::updater {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// EngineTest that also notes the most bytes the engine reported received for a file.
class EngineLimitsTest : public EngineTest {
 protected:
  uint32_t most = 0;
  void SetUp() override {
    engine.OnProgress = [this](const AnsiString&, uint32_t, uint32_t bytes, uint32_t, int32_t,
                               uint8_t, uint8_t, float) { most = std::max(most, bytes); };
  }
};

// A server that answers a release file with a length of 10^15, an endless chunked body, or a
// 206 for the rest that goes on past the total its Content-Range gave: the staged file never
// grows past the size the signed info file gives, and the file is refused (the lost-file
// question, status 0) instead of filling the disk.
TEST_F(EngineLimitsTest, ALyingServerNeverWritesPastTheSignedSize) {
  constexpr size_t kSize = 256 << 10;
  const std::string content(kSize, 'e');
  using Answer = std::function<void(int, const std::string&, const FaultServer&)>;
  const std::pair<const char*, Answer> rows[] = {
      {"a length of 10^15",
       [](int fd, const std::string&, const FaultServer& server) {
         FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000\r\n\r\n");
         SendEndlessly(fd, server, false);
       }},
      {"an endless chunked body",
       [](int fd, const std::string&, const FaultServer& server) {
         FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
         SendEndlessly(fd, server, true);
       }},
      {"a 206 past its total",
       [&](int fd, const std::string& request, const FaultServer& server) {
         if (request.find("Range: bytes=102400-") == std::string::npos) {
           FaultServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSize) +
                                     "\r\nETag: \"e\"\r\n\r\n" + content.substr(0, 100 << 10));
           DrainThenReset(fd);
           return;
         }
         FaultServer::Send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 102400-" +
                                   std::to_string(kSize - 1) + "/" + std::to_string(kSize) +
                                   "\r\nETag: \"e\"\r\nConnection: close\r\n\r\n");
         SendEndlessly(fd, server, false);
       }},
  };
  for (const auto& [name, answer] : rows) {
    SCOPED_TRACE(name);
    FaultServer server([&](int fd, const std::string& request) { answer(fd, request, server); });
    Release r;
    r.files = {{"data/big.bin", content}};
    r.base = server.Url("/release");
    r.Publish(nginx, key);
    events.clear();
    ui.wizard.reset();
    most = 0;
    Check();
    EXPECT_NE(std::find(events.begin(), events.end(), "LostFile:big.bin:0"), events.end());
    EXPECT_EQ(events.back(), "Aborted");
    EXPECT_LE(most, kSize);
    EXPECT_FALSE(fs::exists(inst.Staged("data/big.bin")));
  }
}

// An info file written before files had sizes is still read and its release installed.
TEST_F(EngineTest, AnInfoFileWithoutSizesIsStillRead) {
  Release r = TwoFiles();
  r.sizes = false;
  r.Publish(nginx, key);
  Check();
  EXPECT_NE(std::find(events.begin(), events.end(), "FileDone:bill.lw"), events.end());
  EXPECT_EQ(ReadFile(inst.Staged("Template/bill.lw")), std::string(70000, 'T'));
}

// A release larger than the room left on the staging folder's disk is not downloaded: the
// user is told, the old bill application starts and the upgrade ends.
TEST_F(EngineLimitsTest, AReleaseLargerThanTheFreeRoomIsNotDownloaded) {
  Release r = TwoFiles();
  r.Publish(nginx, key);
  std::string info = r.Info(nginx);
  const std::string size = "#size1=11\r\n";
  ASSERT_NE(info.find(size), std::string::npos);
  info.replace(info.find(size), size.size(), "#size1=1125899906842624\r\n");  // 1 PiB
  nginx.Put("/TessaroUpgrade.inf", info);
  nginx.Put("/TessaroUpgrade.inf.sig", *SignMessage(info, key) + "\n");
  Check();
  EXPECT_EQ(events, (std::vector<std::string>{"Begin:new bills:2", "Aborted"}));
  ASSERT_EQ(ui.calls.size(), 2u);
  EXPECT_TRUE(ui.calls[1].starts_with("Note:磁盘空间不足")) << ui.calls[1];
  EXPECT_EQ(opened, (std::vector<std::string>{MainApp()}));
  EXPECT_FALSE(fs::exists(inst.Staged("TessaroProj.exe")));
}

// A release signed once is served from a mirror with the origin down: locations relative to
// the info file are found beside it, and absolute ones below the mirror base given to the
// engine. Trust still comes from the signature and the digests.
TEST_F(EngineTest, WithTheOriginDownTheFilesComeFromTheMirror) {
  struct Row {
    const char* name;
    bool relative;
    bool mirrorBase;
  };
  for (const Row& row : {Row{"relative locations", true, false},
                         Row{"origin's addresses and a mirror base", false, true}}) {
    SCOPED_TRACE(row.name);
    Release r = TwoFiles();
    {
      Nginx origin;  // stopped at the end of this block, before the upgrade
      r.base = row.relative ? "r2001" : origin.Url("/release");
    }
    if (!row.relative) {
      // The mirror holds a copy of the origin's tree: /release/ as on the origin.
      for (const auto& [path, content] : r.files) nginx.Put("/release/" + path, content);
    }
    r.Publish(nginx, key);  // the signed info file, copied to the mirror as it is
    engine.MirrorBase = row.mirrorBase ? nginx.Url("") : "";
    events.clear();
    ui.wizard.reset();
    fs::remove_all(inst.folder() + "UpdateTempFile");
    Check();
    EXPECT_NE(std::find(events.begin(), events.end(), "FileDone:bill.lw"), events.end());
    EXPECT_EQ(ReadFile(inst.Staged("TessaroProj.exe")), "new program");
    EXPECT_EQ(ReadFile(inst.Staged("Template/bill.lw")), std::string(70000, 'T'));
    ASSERT_TRUE(ui.closedWizard);
    EXPECT_EQ(ui.closedWizard->urls.front(),
              nginx.Url(row.relative ? "/r2001/TessaroProj.exe" : "/release/TessaroProj.exe"));
  }
}

// Behind a proxy that asks for credentials (a real squid with basic authentication): those
// given beforehand are sent; otherwise the user is asked, and asked again after wrong ones;
// cancelling ends the check as an unreachable server would, never as a missing info file.
TEST_F(EngineTest, AnAuthenticatingProxyGetsItsCredentials) {
  Squid squid;
  if (!squid.ready()) GTEST_SKIP() << "squid missing (scripts/setup-deps installs it)";
  TwoFiles().Publish(nginx, key);
  engine.Proxy.AccessType = TupHTTPAccessType::atUseProxy;
  engine.Proxy.ProxyServer = "127.0.0.1";
  engine.Proxy.ProxyPort = squid.port();
  engine.Proxy.ProxyBypass.clear();
  engine.ShowMessages |= mNoInfoFile;
  struct Row {
    const char* name;
    std::pair<std::string, std::string> given;
    std::vector<std::pair<std::string, std::string>> answers;
    int asked;
    bool downloaded;
  };
  const Row rows[] = {
      {"given beforehand", {"puser", "ppass"}, {}, 0, true},
      {"asked, wrong then right", {}, {{"puser", "wrong"}, {"puser", "ppass"}}, 2, true},
      {"asked and cancelled", {}, {}, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::tie(engine.ProxyUsername, engine.ProxyPassword) = row.given;
    ui.proxyAnswers = row.answers;
    ui.calls.clear();
    ui.wizard.reset();
    events.clear();
    fs::remove_all(inst.folder() + "UpdateTempFile");
    Check();
    EXPECT_EQ(std::count(ui.calls.begin(), ui.calls.end(), "AskProxyPassword"), row.asked);
    EXPECT_EQ(ReadFile(inst.Staged("TessaroProj.exe")), row.downloaded ? "new program" : "");
    if (!row.downloaded) {
      EXPECT_EQ(events, (std::vector<std::string>{"Unreachable:127.0.0.1"}));
    }
  }
  EXPECT_NE(squid.AccessLog().find(" puser "), std::string::npos) << squid.AccessLog();
}

}  // namespace
}  // namespace ts::updater
