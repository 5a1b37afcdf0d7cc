/*
 * Runs the downloader against a scripted server on loopback and checks each outcome from several
 * sides: the result, the file left on disk, the logged lines with their levels, and the byte sum
 * reported through the callback. A typical test sets a route with a fault, calls Download with a
 * URL built from the server's own port, then compares. The table tests reuse one downloader and
 * logger for all their cases, so they clear the log, and the byte sum where they check it, before
 * each download. The last test runs the stand-alone server program as a child process instead.
 */
#include "HttpDownloader.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "ScriptedUpdateServer.h"
#include "TempFolderTestSupport.h"

namespace {

using updatepeer::Fault;
using updatepeer::Route;

// Keeps every line with its level for the test to search. The lock is needed because a download
// may log from a worker thread, as in the stop test.
struct CapturingLogger : HttpLogger {
  std::mutex lock;
  std::vector<std::pair<int, std::string>> lines;
  void LogText(int level, const char* text) override {
    std::lock_guard<std::mutex> guard(lock);
    lines.emplace_back(level, text);
  }
  // The level of the first line equal to text, or 0.
  int LevelOf(const std::string& text) {
    // The levels expected in these tests are 1, 3 and 4, so 0 is free to mean that the line was
    // not logged.
    std::lock_guard<std::mutex> guard(lock);
    for (auto& [level, line] : lines)
      if (line == text) return level;
    return 0;
  }
};

// The downloader's byte callback. The context is the fixture's sum_, and each call adds an
// increment, not a running total.
void AddBytes(int32_t bytes, void* context) { *static_cast<int64_t*>(context) += bytes; }

// A limit none of the fixed bodies here comes near.
constexpr int64_t kAmple = HttpDownloader::kDescriptionLimit;

// Filler whose errors show up in a comparison. The i * 131 term alone would repeat every 256
// bytes; i / 7 stretches that to 1792, so a lost or doubled block of 1000 bytes changes the text.
// Byte 7, for example, is 917 + 1 = 918, which is 150 after the mask.
std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  return text;
}

// Starts the network and a server on a free port for each test. The stall limit is cut to one
// second so that the stalling faults end soon.
class HttpDownloaderTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(HttpDownloader::StartNetwork());
    ASSERT_TRUE(server_.Start());
    downloader_.SetStallSeconds(1);
  }
  void TearDown() override {
    // Stopping the server first ends answers that are still being held.
    server_.Stop();
    HttpDownloader::StopNetwork();
    TempFolderTest::TearDown();
  }

  updatepeer::ScriptedUpdateServer server_;
  CapturingLogger log_;
  int64_t sum_ = 0;
  // The downloader is given the addresses of log_ and sum_, so it is declared after them and
  // destroyed before them.
  HttpDownloader downloader_{&log_, &AddBytes, &sum_};
};

TEST_F(HttpDownloaderTest, SendsTheLowerCasedTargetWithExactlyTheFourHeaderLines) {
  std::string body = Pattern(5000);
  // The route is in lower case while the URL below is mixed. Routes match the raw target exactly,
  // so the download succeeds only if the target was lowered before sending.
  server_.SetRoute("/upd/default.aspx?brokenid=abc&&type=0", Route{body});
  std::string url = server_.BaseUrl() + "/UPD/default.aspx?Brokenid=ABC&&type=0";

  ASSERT_TRUE(downloader_.Download(url.c_str(), At("product.ini").c_str(), kAmple));

  auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  std::string port = std::to_string(server_.Port());
  EXPECT_EQ(requests[0].raw, "GET /upd/default.aspx?brokenid=abc&&type=0 HTTP/1.1\r\nHost:127.0.0.1:" + port +
                                 "\r\nAccept: */*\r\nUser-Agent: Mozilla/4.0(compatible; MSIE 5.00; Windows NT)\r\n"
                                 "Connection:Close\r\n\r\n");
  EXPECT_EQ(server_.MismatchCount(), 0u);
  EXPECT_EQ(Read("product.ini"), body);
  EXPECT_EQ(sum_, 5000);
  EXPECT_EQ(log_.LevelOf("<debug>Start to send request."), 4);
  // The request is logged whole, line ends and closing blank line included, as one entry.
  EXPECT_EQ(log_.LevelOf("<debug>" + requests[0].raw), 4);
  EXPECT_EQ(log_.LevelOf("<debug> Finish to download."), 4);
}

// Checks the request text without a connection, since a test server cannot count on getting port
// 80.
TEST(HttpDownloaderRequest, PortEightyLeavesThePortOutOfTheHostLine) {
  EXPECT_EQ(HttpDownloader::RequestText("10.1.2.3", 80, "/a.zip"),
            "GET /a.zip HTTP/1.1\r\nHost:10.1.2.3\r\nAccept: */*\r\n"
            "User-Agent: Mozilla/4.0(compatible; MSIE 5.00; Windows NT)\r\nConnection:Close\r\n\r\n");
  EXPECT_NE(HttpDownloader::RequestText("10.1.2.3", 8080, "/a").find("\r\nHost:10.1.2.3:8080\r\n"), std::string::npos);
}

TEST(HttpDownloaderChecks, UrlAndStatusTests) {
  EXPECT_TRUE(HttpDownloader::IsHttpUrl("HTTP://x"));
  EXPECT_TRUE(HttpDownloader::IsHttpUrl("http://"));
  EXPECT_FALSE(HttpDownloader::IsHttpUrl("http:/"));
  EXPECT_FALSE(HttpDownloader::IsHttpUrl("https://x"));
  EXPECT_FALSE(HttpDownloader::IsHttpUrl(nullptr));
  EXPECT_TRUE(HttpDownloader::IsStatusOk("HTTP/1.1 200 OK\r\nA: b"));
  EXPECT_FALSE(HttpDownloader::IsStatusOk("HTTP/1.0 200 OK\r\n"));
  EXPECT_FALSE(HttpDownloader::IsStatusOk("HTTP/1.1 404 Not Found\r\n"));
  EXPECT_FALSE(HttpDownloader::IsStatusOk("HTTP/HTTP/1.1 200 OK\r\n"));
  EXPECT_FALSE(HttpDownloader::IsStatusOk("HTTP/1.1 404 Not Found\r\nX-Was: HTTP/1.1 200 OK\r\n"));
}

// Only the status line of the final answer decides: the success text in a
// field, behind a prefix or in a line that looks like a second status line
// leaves a failed answer failed.
TEST_F(HttpDownloaderTest, TheSuccessTextCountsOnlyAsTheFinalStatusLine) {
  // Each answer is sent as it stands through Fault::Raw, so a case controls the status line and
  // every field. The 100 cases show that an interim answer is skipped with its fields and that the
  // next status line decides.
  const struct {
    const char* name;
    const char* answer;
    bool result;
  } cases[] = {
      {"prefixed status line", "HTTP/HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody", false},
      {"in a field", "HTTP/1.1 404 Not Found\r\nX-Was: HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody", false},
      {"as a field line", "HTTP/1.1 404 Not Found\r\nHTTP/1.1 200 OK: yes\r\nContent-Length: 4\r\n\r\nbody", false},
      {"after an interim answer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody",
       true},
      {"interim answer then a failure",
       "HTTP/1.1 100 Continue\r\nX-Next: HTTP/1.1 200 OK\r\n\r\nHTTP/1.1 500 Oops\r\nContent-Length: 4\r\n\r\nbody",
       false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = "/r" + std::to_string(++n);
    server_.SetRoute(target, Route{c.answer, Fault::Raw});
    // LevelOf finds the first match since the last clear, so an error left from an earlier case
    // would spoil the check for 0 below.
    log_.lines.clear();
    std::string file = "raw" + std::to_string(n);
    EXPECT_EQ(downloader_.Download((server_.BaseUrl() + target).c_str(), At(file).c_str(), kAmple), c.result);
    EXPECT_EQ(Read(file), c.result ? "body" : "");
    EXPECT_EQ(log_.LevelOf("<error> HTTP Response error."), c.result ? 0 : 1);
  }
}

// One row of the table test. A null logText skips the log check. Half means the first half of the
// body, and overflowPrinted refers to standard output, not to the log.
struct FaultCase {
  const char* name;
  Fault fault;
  bool result;
  const char* logText;  // a line that must be there, at level logLevel
  int logLevel;
  enum { Absent, Empty, Whole, Half } file;
  bool overflowPrinted;
};

TEST_F(HttpDownloaderTest, EachServerBehaviourGivesItsResultLogFileAndByteSum) {
  const std::string body = Pattern(20000);
  // In "short body" every byte arrives and is written, yet the download fails because
  // Content-Length promised more. The two stalls differ in what they leave: no file before the
  // header, the part received after it.
  const FaultCase cases[] = {
      {"plain", Fault::None, true, "<debug> Finish to download.", 4, FaultCase::Whole, false},
      {"404", Fault::NotFound, false, "<error> HTTP Response error.", 1, FaultCase::Empty, false},
      {"http10", Fault::Http10, false, "<error> HTTP Response error.", 1, FaultCase::Empty, false},
      {"early close", Fault::EarlyClose, false, nullptr, 0, FaultCase::Absent, false},
      {"short body", Fault::ShortBody, false, nullptr, 0, FaultCase::Whole, true},
      {"stall before header", Fault::StallBeforeHeader, false, "<error>Get the response error.", 1,
       FaultCase::Absent, false},
      {"stall after header", Fault::StallAfterHeader, false, "<error>Recv the file timeout.", 1, FaultCase::Half,
       false},
      {"paced", Fault::Paced, true, "<debug> Finish to download.", 4, FaultCase::Whole, false},
      {"long header", Fault::LongHeader, true, "<debug> Finish to download.", 4, FaultCase::Whole, false},
      {"chunked", Fault::Chunked, true, "<debug> Finish to download.", 4, FaultCase::Whole, false},
  };
  int n = 0;
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = "/f" + std::to_string(++n) + ".zip";
    // For the paced case, 20000 bytes in blocks of 1000 make 20 blocks 2 ms apart, some 40 ms in
    // all. That is far below the one second stall limit, so a slow but steady body must pass.
    server_.SetRoute(target, Route{body, c.fault, 1000, 2});
    log_.lines.clear();
    sum_ = 0;
    std::string file = "out" + std::to_string(n);
    // The overflow text goes to standard output rather than the logger, so it has to be captured
    // around the call.
    testing::internal::CaptureStdout();
    bool result = downloader_.Download((server_.BaseUrl() + target).c_str(), At(file).c_str(), kAmple);
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, c.result);
    if (c.logText != nullptr) {
      EXPECT_EQ(log_.LevelOf(c.logText), c.logLevel);
    }
    EXPECT_EQ(printed.find("receive data is overflow\n") != std::string::npos, c.overflowPrinted) << printed;
    switch (c.file) {
      case FaultCase::Absent:
        EXPECT_FALSE(Exists(file));
        break;
      case FaultCase::Empty:
        EXPECT_TRUE(Exists(file));
        EXPECT_EQ(Read(file), "");
        break;
      case FaultCase::Whole:
        EXPECT_EQ(Read(file), body);
        break;
      case FaultCase::Half:
        EXPECT_EQ(Read(file), body.substr(0, body.size() / 2));
        break;
    }
    // The reported bytes must equal what is on disk for failed downloads too: a stall halfway
    // gives 10000 in both.
    EXPECT_EQ(sum_, static_cast<int64_t>(Read(file).size()));
  }
  // Checked once after the loop, as the server adds up mismatches over all the requests.
  EXPECT_EQ(server_.MismatchCount(), 0u);
}

// A body beyond the limit, however it is sent, fails the download, is not
// written past the limit and leaves no file; one of exactly the limit passes.
TEST_F(HttpDownloaderTest, ABodyBeyondItsLimitFailsAndLeavesNoFile) {
  // This is the 65536 spelled out in the expected log text below; change both together.
  constexpr int64_t limit = 64 * 1024;
  const struct {
    const char* name;
    Fault fault;
    size_t size;
    bool result;
  } cases[] = {
      {"endless", Fault::Endless, 3000, false},         {"one byte over", Fault::None, limit + 1, false},
      {"chunked over", Fault::Chunked, limit * 2, false}, {"paced over", Fault::Paced, limit + 5000, false},
      {"exactly the limit", Fault::None, limit, true},  {"paced at the limit", Fault::Paced, limit, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string target = "/l" + std::to_string(++n) + ".zip";
    std::string body = Pattern(c.size);
    server_.SetRoute(target, Route{body, c.fault, 1000, 0});
    std::string file = "limited" + std::to_string(n);
    // With a file already at the path, a failed download must remove it; otherwise a caller could
    // take the old content for the new.
    Write(file, "an older file at the path");
    log_.lines.clear();
    sum_ = 0;
    testing::internal::CaptureStdout();
    bool result = downloader_.Download((server_.BaseUrl() + target).c_str(), At(file).c_str(), limit);
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, c.result);
    // How much is reported before a failure depends on how the body was sent, so only the upper
    // bound is fixed. A passing case must reach the limit exactly.
    EXPECT_LE(sum_, limit);
    EXPECT_EQ(printed, "");
    if (c.result) {
      EXPECT_EQ(Read(file), body);
      EXPECT_EQ(sum_, limit);
    } else {
      EXPECT_FALSE(Exists(file));
      EXPECT_EQ(log_.LevelOf("<error>The file[-" + At(file) + "] is larger than 65536 bytes."), 1);
    }
  }
  EXPECT_EQ(server_.MismatchCount(), 0u);
}

TEST_F(HttpDownloaderTest, AddressProblemsFailWithTheirTexts) {
  // A port bound but not listening refuses connections.
  int holder = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so bind picks a free one and getsockname below reads it back. Holding the
  // socket until after the download keeps another process from listening there.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  std::string refused = std::to_string(ntohs(address.sin_port));

  EXPECT_FALSE(downloader_.Download(("http://127.0.0.1:" + refused + "/a.zip").c_str(), At("a").c_str(), kAmple));
  EXPECT_EQ(log_.LevelOf("<error>Connect server[-127.0.0.1][" + refused + "] fail!"), 1);
  EXPECT_FALSE(Exists("a"));
  close(holder);

  std::vector<std::string> looked;
  // This resolver records the host it is asked for and reports failure. The single entry expected
  // below shows one lookup, with the host already lowered and without its port.
  downloader_.SetResolver([&](const std::string& host, std::string&) {
    looked.push_back(host);
    return false;
  });
  std::string port = std::to_string(server_.Port());
  EXPECT_FALSE(downloader_.Download(("http://No.Such.Host:" + port + "/a.zip").c_str(), At("b").c_str(), kAmple));
  EXPECT_EQ(log_.LevelOf("gethostbyname[-no.such.host] is not Host!"), 3);
  EXPECT_EQ(looked, std::vector<std::string>{"no.such.host"});
  // Neither the refused address nor the failed lookup may have reached the scripted server.
  EXPECT_EQ(server_.ConnectionCount(), 0u);

  // Host and port come from before the first "/": a ":" in the query is not a port.
  downloader_.SetResolver(&HttpDownloader::ResolveIpv4);
  server_.SetRoute("/x?a=b:c", Route{"body"});
  EXPECT_TRUE(downloader_.Download(("http://localhost:" + port + "/x?a=b:c").c_str(), At("c").c_str(), kAmple));
  EXPECT_EQ(Read("c"), "body");
}

TEST_F(HttpDownloaderTest, BadUrlsAreRefusedBeforeAnyConnection) {
  struct {
    const char* url;
    const char* first;
  } cases[] = {
      {"HTTP:/", "<error> The url(http:/) is short."},
      {"FTP://127.0.0.1/a.zip", "<error> The url(ftp://127.0.0.1/a.zip) is not HTTP protocol."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.url);
    log_.lines.clear();
    EXPECT_FALSE(downloader_.Download(c.url, At("x").c_str(), kAmple));
    ASSERT_EQ(log_.lines.size(), 2u);
    EXPECT_EQ(log_.lines[0], std::make_pair(1, std::string(c.first)));
    std::string lowered = c.url;
    for (char& ch : lowered) ch = static_cast<char>(tolower(ch));
    EXPECT_EQ(log_.lines[1], std::make_pair(1, "Source url(" + lowered + ") is invalid."));
  }
  EXPECT_EQ(server_.ConnectionCount(), 0u);
}

TEST_F(HttpDownloaderTest, UnwritableFileFailsWithItsText) {
  server_.SetRoute("/a.zip", Route{"abc"});
  // The folders in this path were not created by the test, so opening the file fails and no byte
  // may be reported.
  std::string path = At("missing/folder/a.zip");
  EXPECT_FALSE(downloader_.Download((server_.BaseUrl() + "/a.zip").c_str(), path.c_str(), kAmple));
  EXPECT_EQ(log_.LevelOf("<error>Open file[-" + path + "] fail."), 1);
  EXPECT_EQ(sum_, 0);
}

TEST_F(HttpDownloaderTest, StopEndsAStalledDownloadQuickly) {
  // With the stall limit at 30 seconds, a return within 200 ms can only come from the stop
  // request.
  downloader_.SetStallSeconds(30);
  server_.SetRoute("/stall.zip", Route{"x", Fault::StallBeforeHeader});
  // Starts as true so that the check below proves the worker stored a failure.
  bool result = true;
  std::chrono::steady_clock::time_point returned;
  std::thread worker([&] {
    result = downloader_.Download((server_.BaseUrl() + "/stall.zip").c_str(), At("s").c_str(), kAmple);
    returned = std::chrono::steady_clock::now();
  });
  // The stop must hit a download under way. Without this wait it could come before the connection
  // and test only the refusal at the start.
  ASSERT_TRUE(server_.WaitForConnections(1));
  auto asked = std::chrono::steady_clock::now();
  downloader_.RequestStop();
  // The worker writes result and returned, so both may be read only after the join.
  worker.join();
  EXPECT_FALSE(result);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(returned - asked).count(), 200);

  // The stop holds until cleared.
  server_.SetRoute("/a.zip", Route{"abc"});
  EXPECT_FALSE(downloader_.Download((server_.BaseUrl() + "/a.zip").c_str(), At("a").c_str(), kAmple));
  downloader_.ClearStop();
  EXPECT_TRUE(downloader_.Download((server_.BaseUrl() + "/a.zip").c_str(), At("a").c_str(), kAmple));
}

TEST_F(HttpDownloaderTest, NoDownloadWhileTheNetworkIsNotStarted) {
  server_.SetRoute("/a.zip", Route{"abc"});
  HttpDownloader::StopNetwork();
  EXPECT_FALSE(downloader_.Download((server_.BaseUrl() + "/a.zip").c_str(), At("a").c_str(), kAmple));
  EXPECT_EQ(server_.ConnectionCount(), 0u);
  // Starts the network again so that the stop in TearDown has its matching start.
  ASSERT_TRUE(HttpDownloader::StartNetwork());
}

// The program serves a folder: the two description requests by broker id,
// other paths as files.
TEST_F(HttpDownloaderTest, TheServerProgramServesAFolder) {
  Write("site/abc/product.ini", "[files]\r\nversion=2\r\n");
  Write("site/abc/selfupdate.ini", "[files]\r\nversion=0\r\n");
  Write("site/pkg/a.zip", "zipbytes");
  // Carries the child's standard output, from which the test learns the port.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(UPDATESERVER_PROGRAM, UPDATESERVER_PROGRAM, "--endless", "/pkg/endless.zip", "--folder", At("site").c_str(),
          static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit ends the child without running the test program's exit
    // handlers or flushing its copied buffers.
    _exit(127);
  }
  // With the parent's write end closed, fgets sees the end of the pipe if the child dies early,
  // instead of waiting for ever.
  close(out[1]);
  FILE* lines = fdopen(out[0], "r");
  char line[128] = {};
  // The program prints this line after it has begun to listen, so the requests below cannot come
  // too soon.
  ASSERT_NE(fgets(line, sizeof line, lines), nullptr);
  unsigned port = 0;
  ASSERT_EQ(sscanf(line, "updateserver listening on 127.0.0.1:%u", &port), 1) << line;
  std::string base = "http://127.0.0.1:" + std::to_string(port);

  std::string product = base + "/upd/default.aspx?Brokenid=ABC&&type=0";
  EXPECT_TRUE(downloader_.Download(product.c_str(), At("p").c_str(), kAmple));
  EXPECT_EQ(Read("p"), "[files]\r\nversion=2\r\n");
  std::string self = base + "/default.aspx?Brokenid=ABC&&type=1";
  EXPECT_TRUE(downloader_.Download(self.c_str(), At("s").c_str(), kAmple));
  EXPECT_EQ(Read("s"), "[files]\r\nversion=0\r\n");
  // The downloader lowers the target, so "A.zip" finds the file a.zip, and "Endless.zip" below
  // matches the lower case target given on the command line.
  EXPECT_TRUE(downloader_.Download((base + "/pkg/A.zip").c_str(), At("z").c_str(), kAmple));
  EXPECT_EQ(Read("z"), "zipbytes");
  // The file exists, but the program refuses a target containing "..", so the download fails.
  EXPECT_FALSE(downloader_.Download((base + "/../site/pkg/a.zip").c_str(), At("e").c_str(), kAmple));
  EXPECT_FALSE(downloader_.Download((base + "/pkg/Endless.zip").c_str(), At("n").c_str(), 100000));
  EXPECT_FALSE(Exists("n"));

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  fclose(lines);
  // The program must leave its wait loop and return 0 from main. A child killed by the signal
  // itself would fail WIFEXITED.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
