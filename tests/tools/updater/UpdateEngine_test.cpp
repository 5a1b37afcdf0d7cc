/*
 * Drives an UpdateEngine through checks, downloads, installs and restores, using a scripted server
 * and a temporary folder as the installation. A test sets routes and local files, calls the
 * engine, then compares the files on disk with what the sink, logger and prompt recorded. The
 * engine holds pointers to those three recorders, and the sink points back at the engine to answer
 * the install start. A fixed clock makes the work folder name predictable, so tests can plant
 * files in it before a run. An engine remembers its product check until a run succeeds, so a test
 * that changes the product description makes a new engine.
 */
#include "UpdateEngine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "InstallPath.h"
#include "Md5File.h"
#include "OutsideFolderTestSupport.h"
#include "PrivateProfile.h"
#include "ScriptedUpdateServer.h"
#include "TempFolderTestSupport.h"
#include "ZipTestSupport.h"

namespace {

using updatepeer::DescriptionEntry;
using updatepeer::Route;

// Has matches the level and the whole text, not a part of it, so a change in the wording of a log
// line breaks the tests that look for it. Lines pile up for the length of one test, even when the
// engine is replaced.
struct RecordingLogger : HttpLogger {
  std::vector<std::pair<int, std::string>> lines;
  void LogText(int level, const char* text) override { lines.emplace_back(level, text); }
  bool Has(int level, const std::string& text) const {
    for (auto& line : lines)
      if (line.first == level && line.second == text) return true;
    return false;
  }
};

// Records the posts; answers the install start with the client stop result.
struct RecordingSink : UpdateNotifySink {
  // MakeEngine points this at the current engine. While it is null, an install start gets no
  // answer.
  UpdateEngine* engine = nullptr;
  bool clientStops = true;
  std::vector<std::pair<uint32_t, intptr_t>> posts;
  int handOvers = 0;
  void Post(uint32_t message, intptr_t wParam) override {
    posts.emplace_back(message, wParam);
    // The answer is given from inside Post, so the engine must accept ClientStopped on the same
    // thread before its own Post call has returned.
    if (message == UM_InstallStarted && engine != nullptr) engine->ClientStopped(clientStops);
  }
  void HandOver() override { ++handOvers; }
  // The messages, progress posts folded into one.
  std::vector<uint32_t> Messages() const {
    // Neighbouring progress posts collapse, so started, progress, progress, finished comes out as
    // three entries and the result does not depend on how a body was split into reads. Progress
    // posts with another message between them stay separate. The empty test must come first
    // because it guards back().
    std::vector<uint32_t> out;
    for (auto& [message, wParam] : posts)
      if (out.empty() || message != UM_DownloadProgress || out.back() != UM_DownloadProgress) out.push_back(message);
    return out;
  }
  // Progress posts carry increments, not running totals, so their sum is the number of bytes
  // reported.
  intptr_t ProgressSum() const {
    intptr_t sum = 0;
    for (auto& [message, wParam] : posts)
      if (message == UM_DownloadProgress) sum += wParam;
    return sum;
  }
};

// In struct tm the year counts from 1900 and the month from 0, so 11 is December. The hour has one
// digit on purpose: the work folder name joins 2026, 12, 19, 9, 05 and 07 into 2026121990507,
// without a leading zero for the hour.
struct tm NineOFive() {
  struct tm t {};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 19;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

// The server starts before the engine is made because its base URL goes into Init. The log, the
// posts, the prompt and the slept time outlive a call of MakeEngine, so tests that loop over cases
// clear what they compare.
class UpdateEngineTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(server_.Start());
    MakeEngine(0);
  }
  void TearDown() override {
    // The engine goes first, while the server, sink, logger and prompt it was given still exist.
    engine_.reset();
    server_.Stop();
    TempFolderTest::TearDown();
  }
  // Replaces the engine, which also forgets the remembered product check. The clock is the same
  // each time, so a new engine gets the same work folder as the one before. A failed assertion
  // here leaves this helper but does not by itself end the calling test.
  void MakeEngine(int type) {
    engine_ = std::make_unique<UpdateEngine>(type);
    engine_->SetClock(&NineOFive);
    // Adds up the pauses instead of waiting, so retries cost no time and their total can be
    // checked.
    engine_->SetSleeper([this](int ms) { slept_ += ms; });
    sink_.engine = engine_.get();
    // The product and the path are given in upper case, but the requests arrive as /upd/ and
    // brokenid=abc. Routes therefore have to be set in lower case.
    ASSERT_EQ(engine_->Init("ABC", (server_.BaseUrl() + "/UPD").c_str(), &sink_, &log_, &prompt_), 0);
  }
  // An archive served at /pkg/<archive> holding items; its entry for a description.
  DescriptionEntry Serve(const std::string& archive, const std::vector<ZipItem>& items, const std::string& name,
                         const std::string& installpath, int method, const std::string& version = "2") {
    // The archive is written to disk first so that the digest and the size in the entry come from
    // the very bytes that are served. DownloadsStopAtTheirBound reads it again under this site_
    // name.
    std::string path = At("site_" + archive);
    MakeZip(path, items);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    server_.SetRoute("/pkg/" + archive, Route{bytes});
    // The order is name, url, MD5, size, install path, method and version, all as text. Tests that
    // write entries by hand rely on the same order.
    return {name, server_.BaseUrl() + "/pkg/" + archive, Md5File(path.c_str()), std::to_string(bytes.size()),
            installpath, std::to_string(method), version};
  }
  // Sets both descriptions, type 0 for the product and type 1 for the updater itself. The default
  // self version "0" counts as no self update whatever is installed, which keeps that path out of
  // the product tests.
  void Describe(const std::string& version, const std::vector<DescriptionEntry>& entries,
                const std::string& selfVersion = "0", const std::vector<DescriptionEntry>& selfEntries = {}) {
    server_.SetRoute("/upd/default.aspx?brokenid=abc&&type=0", Route{updatepeer::BuildDescription(version, entries)});
    server_.SetRoute("/upd/default.aspx?brokenid=abc&&type=1",
                     Route{updatepeer::BuildDescription(selfVersion, selfEntries)});
  }
  std::vector<std::string> Asked() const {
    std::vector<std::string> texts;
    for (auto& asked : prompt_.GetAsked()) texts.push_back(asked.text);
    return texts;
  }
  std::string W() const { return engine_->WorkFolder(); }

  updatepeer::ScriptedUpdateServer server_;
  RecordingLogger log_;
  RecordingSink sink_;
  ScriptedPrompt prompt_;
  int slept_ = 0;
  // Declared last, so it is destroyed before the recorders and the server it points to, even if
  // TearDown did not reset it.
  std::unique_ptr<UpdateEngine> engine_;
};

// Three entries cover the cases: app.dat goes from version 1 to 2, same.dat stays at 1, and
// libx.so is unknown locally. That makes two files to update.
TEST_F(UpdateEngineTest, ARunInstallsTheChangedFilesAndReportsEachStep) {
  EXPECT_EQ(W(), root_ + "/2026121990507");  // five digits of time at 09:05:07
  Write("product.ini", updatepeer::BuildDescription("1", {{"app.dat", "", "", "0", ".", "0", "1"},
                                                          {"same.dat", "", "", "0", ".", "0", "1"}}));
  Write("app.dat", "old app");
  Write("same.dat", "kept");
  std::string big(300000, 'b');
  // Nothing creates bin beforehand, so the install has to make the folder and turn the backslash
  // path into bin/libx.so.
  Describe("2", {Serve("app.zip", {{"app.dat", "new app"}}, "app.dat", ".", 0),
                 Serve("same.zip", {{"same.dat", "other"}}, "same.dat", ".", 0, "1"),
                 Serve("lib.zip", {{"libx.so", big, 0100755}}, "libx.so", ".\\bin", 0)});

  ASSERT_EQ(engine_->RunUpdate(), 0);

  // There is one check result although two descriptions are fetched. Comparing the whole list also
  // proves that no failure was posted on the way.
  EXPECT_EQ(sink_.Messages(), (std::vector<uint32_t>{UM_UpdateStarted, UM_UpdateConnecting, UM_UpdateCheckResult,
                                                     UM_UpdateListReady, UM_DownloadStarted, UM_DownloadProgress,
                                                     UM_DownloadFinished, UM_InstallStarted, UM_UpdateSucceeded,
                                                     UM_UpdateIdle}));
  // Indexing the raw posts works here because no progress post comes before the check result, so
  // the folded and raw positions agree.
  EXPECT_EQ(sink_.posts[2], std::make_pair(UM_UpdateCheckResult, intptr_t{1}));
  EXPECT_EQ(sink_.ProgressSum(), engine_->TotalSize());
  auto requests = server_.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/upd/default.aspx?brokenid=abc&&type=0");
  EXPECT_EQ(requests[1].target, "/upd/default.aspx?brokenid=abc&&type=1");
  // Two descriptions plus app.zip and lib.zip make four.
  EXPECT_EQ(requests.size(), 4u);  // same.dat has the local version
  EXPECT_EQ(Read("app.dat"), "new app");
  EXPECT_EQ(Read("same.dat"), "kept");
  EXPECT_EQ(Read("bin/libx.so"), big);
  // The replaced file is kept, moved aside into BackupTmp inside the work folder.
  EXPECT_EQ(Read("2026121990507/BackupTmp/app.dat"), "old app");
  char version[16] = {};
  // The server's description has become the installed product.ini, and the next check compares
  // against it.
  PrivateProfile::GetString("files", "version", "", version, sizeof version, At("product.ini").c_str());
  EXPECT_STREQ(version, "2");
  EXPECT_TRUE(log_.Has(3, "[2] files need to update."));

  // After a successful run the next check asks the server again.
  size_t before = server_.Requests().size();
  // The result is 0 because the installed version is now "2", the same as the server's. A
  // remembered result would still have been 1.
  EXPECT_EQ(engine_->CheckProductVersion(), 0);
  EXPECT_EQ(server_.Requests().size(), before + 1);
}

TEST_F(UpdateEngineTest, ASecondCheckBeforeARunNeitherRequestsNorPosts) {
  Describe("2", {});
  EXPECT_EQ(engine_->CheckProductVersion(), 1);
  size_t posts = sink_.posts.size();
  EXPECT_EQ(engine_->CheckProductVersion(), 1);
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(sink_.posts.size(), posts);
}

// Versions are not read as numbers: "1.0" and "1.00" differ, and so do "A" and "a". A missing
// local file counts as different. For the self update a server version of "0" means none, even
// when "5" is installed.
TEST_F(UpdateEngineTest, VersionsAreComparedAsExactTexts) {
  struct {
    const char* server;
    const char* local;  // null: no local file
    int product;
  } cases[] = {{"1.0", "1.00", 1}, {"1.0", nullptr, 1}, {"1.0", "1.0", 0}, {"A", "a", 1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.server);
    std::filesystem::remove(At("product.ini"));
    if (c.local != nullptr) Write("product.ini", updatepeer::BuildDescription(c.local, {}));
    Describe(c.server, {});
    // Without a new engine, the second case would get the remembered result of the first.
    MakeEngine(0);
    EXPECT_EQ(engine_->CheckProductVersion(), c.product);
  }
  struct {
    const char* server;
    const char* local;
    int self;
  } selfCases[] = {{"0", "5", 0}, {"0", nullptr, 0}, {"6", "5", 1}, {"5", "5", 0}};
  for (auto& c : selfCases) {
    SCOPED_TRACE(c.server);
    std::filesystem::remove(At("selfupdate.ini"));
    if (c.local != nullptr) Write("selfupdate.ini", updatepeer::BuildDescription(c.local, {}));
    Describe("1", {}, c.server);
    // One engine serves all these cases, and the results go 0, 0, 1, 0, so this check has to ask
    // the server again on each call, unlike the product check.
    EXPECT_EQ(engine_->CheckSelfUpdate(), c.self);
  }
  // A description that cannot be fetched gives -1, which is distinct from 0 for nothing to update.
  server_.SetRoute("/upd/default.aspx?brokenid=abc&&type=1", Route{"", updatepeer::Fault::NotFound});
  EXPECT_EQ(engine_->CheckSelfUpdate(), -1);
  EXPECT_TRUE(log_.Has(1, "<error>Get version info fail."));
}

// a.dat is left out although its size changed from 5 to 10, because the name and version decide.
// b.dat does not match the local B.dat, and c.dat has no local entry. local.only, which the server
// does not list, is not reported.
TEST_F(UpdateEngineTest, ListsAreComparedByExactNameAndVersion) {
  Write("product.ini", updatepeer::BuildDescription("1", {{"a.dat", "", "", "5", ".", "0", "1"},
                                                          {"B.dat", "", "", "5", ".", "0", "1"},
                                                          {"local.only", "", "", "5", ".", "0", "1"}}));
  Describe("2", {{"a.dat", "u", "m", "10", ".", "0", "1"},
                 {"b.dat", "u", "m", "20", ".", "0", "1"},
                 {"c.dat", "u", "m", "x", ".", "0", "1"}});
  ASSERT_EQ(engine_->CheckProductVersion(), 1);
  engine_->GetUpdateFiles();
  ASSERT_EQ(engine_->UpdateList().size(), 2u);
  EXPECT_EQ(engine_->UpdateList()[0]->name, "b.dat");  // names match by case
  EXPECT_EQ(engine_->UpdateList()[1]->name, "c.dat");
  EXPECT_EQ(engine_->TotalSize(), 20);  // "x" reads as 0

  // No count: an empty list; a count of 3 with two sections: a third empty entry.
  server_.SetRoute("/upd/default.aspx?brokenid=abc&&type=0", Route{"[files]\r\nversion=3\r\n"});
  MakeEngine(0);
  engine_->CheckProductVersion();
  engine_->GetUpdateFiles();
  EXPECT_TRUE(engine_->UpdateList().empty());
  std::string three = updatepeer::BuildDescription("3", {{"x", "u", "", "1", ".", "0", "1"},
                                                         {"y", "u", "", "1", ".", "0", "1"}});
  // Relies on BuildDescription writing the text count=2. If that text were absent, find would give
  // npos and replace would throw. Both texts are 7 characters long, so nothing else shifts.
  three.replace(three.find("count=2"), 7, "count=3");
  server_.SetRoute("/upd/default.aspx?brokenid=abc&&type=0", Route{three});
  MakeEngine(0);
  engine_->CheckProductVersion();
  engine_->GetUpdateFiles();
  // The stated count sets the length of the list, not the sections that are present, so later
  // steps can meet an entry with no name and no url.
  ASSERT_EQ(engine_->UpdateList().size(), 3u);
  EXPECT_EQ(engine_->UpdateList()[2]->name, "");
  EXPECT_EQ(engine_->UpdateList()[2]->url, "");
}

TEST(InstallPathRule, TargetsStayInTheInstallationFolder) {
  struct {
    const char* installpath;
    bool ok;
    const char* folder;
  } cases[] = {
      {".", true, "/d"},           {"", true, "/d"},           {".\\bin", true, "/d/bin"},
      {"./bin", true, "/d/bin"},   {"bin", true, "/d/bin"},    {"bin\\.\\x\\", true, "/d/bin/x"},
      {"..", false, ""},           {"bin\\..\\..", false, ""}, {"c:\\x", false, ""},
      {"\\abs", false, ""},        {"/abs", false, ""},        {".\\..\\x", false, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.installpath);
    std::string folder;
    EXPECT_EQ(InstallPath("/d", c.installpath, folder), c.ok);
    // On a refusal the output text is not checked, so callers should go by the returned bool.
    if (c.ok) {
      EXPECT_EQ(folder, c.folder);
    }
  }
  struct {
    const char* name;
    bool ok;
    const char* relative;
  } names[] = {{"a.dat", true, "a.dat"}, {"sub\\a.dat", true, "sub/a.dat"}, {"", false, ""},
               {"..", false, ""},        {"a/../b", false, ""},             {"/a", false, ""},
               {"a//b", false, ""},      {"c:a", false, ""},                {"./a", false, ""}};
  for (auto& c : names) {
    SCOPED_TRACE(c.name);
    std::string relative;
    EXPECT_EQ(SafeEntryName(c.name, relative), c.ok);
    if (c.ok) {
      EXPECT_EQ(relative, c.relative);
    }
  }
}

// Each case changes one field of a good entry. A missing digest fails just like a wrong one, while
// the case of its hex letters does not matter. Paths that lead out are refused before the install
// starts, so the client is not asked to stop for them.
TEST_F(UpdateEngineTest, RefusedEntriesAndBadDigestsFailTheDownload) {
  DescriptionEntry good = Serve("a.zip", {{"a.dat", "a"}}, "a.dat", ".", 0);
  DescriptionEntry badMd5 = good;
  badMd5.MD5 = "00000000000000000000000000000000";
  DescriptionEntry noMd5 = good;
  noMd5.MD5 = "";
  DescriptionEntry upper = good;
  for (char& c : upper.MD5) c = static_cast<char>(toupper(c));
  DescriptionEntry escape = good;
  escape.installpath = "..\\..";
  DescriptionEntry escapeName = good;
  escapeName.name = "..\\a.dat";
  struct {
    const char* what;
    DescriptionEntry entry;
    bool ok;
  } cases[] = {{"wrong md5", badMd5, false},     {"no md5", noMd5, false},
               {"upper-case md5", upper, true},  {"install path out", escape, false},
               {"name out", escapeName, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Describe("2", {c.entry});
    // The upper-case round succeeds and installs version "2". If that file stayed, the next round
    // would find nothing to update instead of being refused.
    std::filesystem::remove(At("product.ini"));
    sink_.posts.clear();
    MakeEngine(0);
    int result = engine_->RunUpdate();
    auto messages = sink_.Messages();
    bool installStarted = std::find(messages.begin(), messages.end(), UM_InstallStarted) != messages.end();
    bool failed = std::find(messages.begin(), messages.end(), UM_UpdateFailed) != messages.end();
    EXPECT_EQ(result, c.ok ? 0 : -1);
    EXPECT_EQ(installStarted, c.ok);
    EXPECT_EQ(failed, !c.ok);
  }
  EXPECT_TRUE(log_.Has(1, "<error>Download files fail."));
}

// Method 7 unpacks the file into unzipTmp but does not put it in place. Method 3 replaces the
// whole folder, so a file that was only in the old one disappears.
TEST_F(UpdateEngineTest, MethodsSevenAndThreeAndZipTargets) {
  Write("tools/old.txt", "gone");
  Describe("2", {Serve("skip.zip", {{"skip.dat", "s"}}, "skip.dat", ".", 7),
                 Serve("dir.zip", {{"tools/", "", 040755}, {"tools/t.sh", "#!/bin/sh\n", 0100755}}, "tools", ".", 3),
                 Serve("inner.zip", {{"pack.zip", ""}}, "pack.zip", ".", 0)});
  // pack.zip itself is an archive: once in place it is extracted into D and deleted.
  MakeZip(At("pack_inner.zip"), {{"from_pack.txt", "packed"}});
  // The inner archive is read back as raw bytes because it becomes the content of a member of
  // inner.zip, giving an archive inside an archive.
  std::ifstream in(At("pack_inner.zip"), std::ios::binary);
  std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Describe("2", {Serve("skip.zip", {{"skip.dat", "s"}}, "skip.dat", ".", 7),
                 Serve("dir.zip", {{"tools/", "", 040755}, {"tools/t.sh", "#!/bin/sh\n", 0100755}}, "tools", ".", 3),
                 Serve("inner.zip", {{"pack.zip", packed}}, "pack.zip", ".", 0)});
  ASSERT_EQ(engine_->RunUpdate(), 0);
  EXPECT_FALSE(Exists("skip.dat"));
  EXPECT_TRUE(Exists("2026121990507/unzipTmp/skip.dat"));
  EXPECT_FALSE(Exists("tools/old.txt"));
  EXPECT_EQ(Read("tools/t.sh"), "#!/bin/sh\n");
  struct stat st {};
  stat(At("tools/t.sh").c_str(), &st);
  // The mask drops the file type bits. The execute permission stored in the archive has to survive
  // the unpacking and the copy.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(Read("from_pack.txt"), "packed");
  EXPECT_FALSE(Exists("pack.zip"));
}

// The program runs with the installation folder as its working directory, which ran.txt shows.
// Exit code 0 lets the run succeed, while 3 fails it and brings back the folder named in back.ini.
TEST_F(UpdateEngineTest, MethodOneRunsTheProgramAndItsExitCodeCounts) {
  Write("back.ini", "[Back]\r\nName=1BAK\r\n");
  Write("back/1BAK/app.dat", "backed up");
  // 0 has to come first: the log is kept between rounds, so the failure line written for 3 would
  // otherwise be found in the round for 0.
  for (int code : {0, 3}) {
    SCOPED_TRACE(code);
    std::string script = "#!/bin/sh\npwd > ran.txt\nexit " + std::to_string(code) + "\n";
    // Mode 0644 has no execute bit, so the engine itself must make the script runnable.
    Describe("2", {Serve("run.zip", {{"run.sh", script, 0100644}}, "run.sh", ".", 1)});
    // app.dat is not in the description, so its content changes only if the restore ran.
    Write("app.dat", "new");
    std::filesystem::remove(At("product.ini"));
    MakeEngine(0);
    int result = engine_->RunUpdate();
    EXPECT_EQ(Read("ran.txt"), root_ + "\n");
    EXPECT_EQ(result, code == 0 ? 0 : -1);
    EXPECT_EQ(log_.Has(1, "<error> runcmd fail."), code != 0);
    EXPECT_EQ(Read("app.dat"), code == 0 ? "new" : "backed up");
  }
}

// The new updater is started as KelvoUpdate.copy with the argument 3 in the installation folder.
// The hand-over takes the place of the succeeded and idle posts. The product also counts as new
// here, since no product.ini exists, yet the run takes the self update.
TEST_F(UpdateEngineTest, MethodTwoStartsTheNewUpdaterAndHandsOver) {
  // Opening a fifo blocks until both ends are open. The script therefore cannot finish before the
  // test reads, which also shows that RunUpdate returns without waiting for it, and the read below
  // needs no polling.
  ASSERT_EQ(mkfifo(At("seen").c_str(), 0600), 0);
  std::string script = "#!/bin/sh\necho \"$0 $1 $(pwd)\" > seen\n";
  Describe("1", {}, "7", {Serve("self.zip", {{"KelvoUpdate", script, 0100755}}, "KelvoUpdate", ".", 2)});
  ASSERT_EQ(engine_->RunUpdate(), 0);
  std::ifstream in(At("seen"));
  std::string program, argument, folder;
  in >> program >> argument >> folder;
  EXPECT_EQ(program, root_ + "/KelvoUpdate.copy");
  EXPECT_EQ(argument, "3");
  EXPECT_EQ(folder, root_);
  EXPECT_EQ(sink_.handOvers, 1);
  auto messages = sink_.Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), UM_UpdateSucceeded), 0);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), UM_UpdateIdle), 0);
  EXPECT_TRUE(engine_->SelfUpdate());
  char version[16] = {};
  PrivateProfile::GetString("files", "version", "", version, sizeof version, At("selfupdate.ini").c_str());
  EXPECT_STREQ(version, "7");
}

TEST_F(UpdateEngineTest, AStopDuringADownloadEndsTheRunBeforeTheInstall) {
  DescriptionEntry stalled = Serve("app.zip", {{"app.dat", "new"}}, "app.dat", ".", 0);
  // Replaces the route set by Serve but keeps the entry, so the run hangs inside the download of a
  // valid file until it is stopped.
  server_.SetRoute("/pkg/app.zip", Route{"", updatepeer::Fault::StallBeforeHeader});
  Describe("2", {stalled});
  int result = 0;
  std::thread run([&] { result = engine_->RunUpdate(); });
  // Waiting for the third connection makes sure that the stop arrives during the archive download
  // and not during a check.
  ASSERT_TRUE(server_.WaitForConnections(3));  // both descriptions, then the archive
  engine_->RequestStop();
  // The run thread writes result, so it may be read only after the join.
  run.join();
  EXPECT_EQ(result, -1);
  auto messages = sink_.Messages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), UM_InstallStarted), 0);
  EXPECT_FALSE(Exists("app.dat"));
}

// The sink answers the install start with false. The empty unzipTmp shows that this answer is
// awaited before anything is unpacked.
TEST_F(UpdateEngineTest, AFailedClientStopInstallsNothing) {
  Write("app.dat", "old");
  Describe("2", {Serve("app.zip", {{"app.dat", "new"}}, "app.dat", ".", 0)});
  sink_.clientStops = false;
  EXPECT_EQ(engine_->RunUpdate(), -1);
  EXPECT_EQ(Read("app.dat"), "old");
  EXPECT_FALSE(Exists("2026121990507/unzipTmp/app.dat"));
  EXPECT_EQ(sink_.Messages().back(), UM_UpdateFailed);
}

// The restore copies subfolders and file modes, but leaves out KelvoUpdate and LIBSCRIBA.SO, the
// latter even though the installation has no such file.
TEST_F(UpdateEngineTest, RestorePromptsAndCopiesTheBackUpBack) {
  Write("back.ini", "[Back]\r\nName=9BAK\r\n");
  Write("back/9BAK/app.dat", "backed up");
  Write("back/9BAK/bin/lib.so", "lib backed up");
  Write("back/9BAK/KelvoUpdate", "updater backed up");
  Write("back/9BAK/LIBSCRIBA.SO", "scriba backed up");
  Write("bin/lib.so", "lib new");
  Write("KelvoUpdate", "running updater");
  // An unusual mode, so a match cannot come from default permissions.
  chmod(At("back/9BAK/app.dat").c_str(), 0751);
  EXPECT_EQ(engine_->RestoreBackup(), 0);
  // The first prompt says that the upgrade failed and the version will be rolled back; the second
  // says that the restore succeeded. The other endings used below say that no recoverable files
  // were found, or that the restore failed.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"升级失败，将版本回退到升级前!", "恢复升级前成功!"}));
  EXPECT_EQ(Read("app.dat"), "backed up");
  EXPECT_EQ(Read("bin/lib.so"), "lib backed up");
  EXPECT_EQ(Read("KelvoUpdate"), "running updater");
  EXPECT_FALSE(Exists("LIBSCRIBA.SO"));
  struct stat st {};
  stat(At("app.dat").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0751u);
}

TEST_F(UpdateEngineTest, RestoreRefusesNamesOutsideTheBackFolder) {
  MakeFolder("back/ok");
  // This folder exists, so ../elsewhere is refused because of its name and not because it is
  // absent. The empty name, "." and "ok/.." would lead to the back folder itself.
  MakeFolder("elsewhere");
  for (const char* name : {"", ".", "..", "../elsewhere", "ok/..", "missing"}) {
    SCOPED_TRACE(name);
    Write("back.ini", std::string("[Back]\r\nName=") + name + "\r\n");
    ScriptedPrompt fresh;
    // Assigns into the same object because the engine keeps the pointer it got in Init.
    prompt_ = fresh;
    EXPECT_EQ(engine_->RestoreBackup(), -1);
    EXPECT_EQ(Asked(), (std::vector<std::string>{"升级失败，将版本回退到升级前!", "没有找到可恢复的文件!"}));
  }
  std::filesystem::remove(At("back.ini"));
  prompt_ = ScriptedPrompt();
  EXPECT_EQ(engine_->RestoreBackup(), -1);
  EXPECT_EQ(Asked().back(), "没有找到可恢复的文件!");
}

// The restore does not create a folder that the installation lacks: gone/x.dat has nowhere to go,
// so the whole restore reports failure.
TEST_F(UpdateEngineTest, RestoreStopsAtAFileWhoseFolderIsGone) {
  Write("back.ini", "[Back]\r\nName=2BAK\r\n");
  Write("back/2BAK/gone/x.dat", "x");
  EXPECT_EQ(engine_->RestoreBackup(), -1);
  EXPECT_EQ(Asked().back(), "恢复升级前失败!");
  EXPECT_FALSE(Exists("gone"));
}

TEST_F(UpdateEngineTest, ATargetThatCannotBeMovedAsideFailsAfterTenTries) {
  Describe("2", {Serve("app.zip", {{"app.dat", "new"}}, "app.dat", ".", 0)});
  // A folder at the back-up path: the existing target cannot be renamed onto it.
  MakeFolder("app.dat/inner");
  // Both folders hold something, since a rename can replace an empty folder but not a filled one.
  // The path is known before the run thanks to the fixed clock.
  MakeFolder("2026121990507/BackupTmp/app.dat/inner");
  EXPECT_EQ(engine_->RunUpdate(), -1);
  // Ten pauses of 1000 ms, counted by the sleeper rather than waited for.
  EXPECT_EQ(slept_, 10 * 1000);
  EXPECT_TRUE(log_.Has(1, "<error> copy file fail."));
  EXPECT_TRUE(log_.Has(1, "<error>Install files fail."));
}

// Removing the old folder must remove the link itself. Following it would delete keep.wav outside
// the installation.
TEST_F(UpdateEngineTest, AFolderTargetThatIsALinkIsReplacedAndWhatItNamesIsLeftAlone) {
  OutsideFolder outside;
  outside.Write("keep.wav", "theirs");
  ASSERT_EQ(symlink(outside.Path().c_str(), At("Sound").c_str()), 0);
  Describe("2", {Serve("sound.zip", {{"Sound/", "", 040755}, {"Sound/new.wav", "ours"}}, "Sound", ".", 3)});

  ASSERT_EQ(engine_->RunUpdate(), 0);

  EXPECT_EQ(outside.Contents(), (std::set<std::string>{"keep.wav=theirs"}));
  struct stat st {};
  // lstat does not follow links, so a link left in place would show up here as a link and not as a
  // folder.
  ASSERT_EQ(lstat(At("Sound").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(Read("Sound/new.wav"), "ours");
}

// bin leads out of the installation and lib leads back into it, so the rule depends on where a
// link ends and not on its being a link. Methods 0, 1 and 3 are all refused through bin, and so is
// a subfolder beneath it.
TEST_F(UpdateEngineTest, AnInstallPathThroughALinkOutsideIsRefusedAndTheBackUpRestored) {
  OutsideFolder outside;
  outside.Write("keep.dat", "theirs");
  outside.Write("a.so", "theirs too");  // would be moved aside into the back-up through the link
  ASSERT_EQ(symlink(outside.Path().c_str(), At("bin").c_str()), 0);
  MakeFolder("shared");
  ASSERT_EQ(symlink(At("shared").c_str(), At("lib").c_str()), 0);  // leads back into the installation
  Write("back.ini", "[Back]\r\nName=1BAK\r\n");
  Write("back/1BAK/app.dat", "backed up");
  const std::string program = "#!/bin/sh\nexit 0\n";
  struct {
    const char* installpath;
    const char* name;
    int method;
    bool ok;
  } cases[] = {
      {"bin", "a.so", 0, false},          {".\\bin", "b.sh", 1, false},       {"bin", "c", 3, false},
      {"bin\\plugins", "d.so", 0, false}, {"lib", "e.so", 0, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.installpath) + " " + c.name);
    std::string name = c.name;
    std::vector<ZipItem> items = {{name, program, 0100755}};
    // Method 3 installs a folder, so its archive needs a folder of that name with a file inside.
    if (c.method == 3) items = {{name + "/", "", 040755}, {name + "/x.dat", "ours"}};
    Describe("2", {Serve(name + ".zip", items, name, c.installpath, c.method)});
    // A refused round restores app.dat to the backed up text, so it is reset here to make the next
    // round prove its own restore.
    Write("app.dat", "current");
    std::filesystem::remove(At("product.ini"));
    sink_.posts.clear();
    prompt_ = ScriptedPrompt();
    MakeEngine(0);

    EXPECT_EQ(engine_->RunUpdate(), c.ok ? 0 : -1);

    EXPECT_EQ(outside.Contents(), (std::set<std::string>{"a.so=theirs too", "keep.dat=theirs"}));
    auto messages = sink_.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), UM_UpdateFailed), c.ok ? 0 : 1);
    if (c.ok) {
      EXPECT_EQ(Read("shared/" + name), program);
    } else {
      EXPECT_EQ(Asked(), (std::vector<std::string>{"升级失败，将版本回退到升级前!", "恢复升级前成功!"}));
      EXPECT_EQ(Read("app.dat"), "backed up");
    }
  }
}

TEST_F(UpdateEngineTest, LinksOnTheWayIntoOrOutOfTheBackUpAreNotFollowed) {
  OutsideFolder outside;
  outside.Write("keep.dat", "theirs");
  // The holding place of replaced files is a link out of the installation.
  Write("app.dat", "old");
  // The work folder already exists after SetUp, so the link can be laid before the run needs
  // BackupTmp.
  ASSERT_EQ(symlink(outside.Path().c_str(), At("2026121990507/BackupTmp").c_str()), 0);
  Describe("2", {Serve("app.zip", {{"app.dat", "new"}}, "app.dat", ".", 0)});
  // There is no back.ini yet, so the restore after this failure finds nothing, and "old" below is
  // the original file left untouched.
  EXPECT_EQ(engine_->RunUpdate(), -1);
  EXPECT_EQ(outside.Contents(), (std::set<std::string>{"keep.dat=theirs"}));
  EXPECT_EQ(Read("app.dat"), "old");
  EXPECT_TRUE(log_.Has(1, "<error> copy file fail."));

  // The restore: a folder of the back-up whose place in the installation is a
  // link out of it, and a link inside the back-up itself.
  Write("back.ini", "[Back]\r\nName=3BAK\r\n");
  Write("back/3BAK/Sound/a.wav", "backed up");
  ASSERT_EQ(symlink((outside.Path() + "/keep.dat").c_str(), At("back/3BAK/cfg.ini").c_str()), 0);
  ASSERT_EQ(symlink(outside.Path().c_str(), At("Sound").c_str()), 0);
  prompt_ = ScriptedPrompt();
  EXPECT_EQ(engine_->RestoreBackup(), -1);
  EXPECT_EQ(Asked().back(), "恢复升级前失败!");
  EXPECT_EQ(outside.Contents(), (std::set<std::string>{"keep.dat=theirs"}));
  EXPECT_FALSE(Exists("cfg.ini"));
}

// The folder has to be emptied before the new one is copied. One file that stays makes the removal
// fail, and then nothing is copied in, so old and new content are not mixed.
TEST_F(UpdateEngineTest, AFolderTargetThatCannotBeRemovedFailsTheStepAndRestores) {
  // A name GBK cannot hold: the updater cannot name it, so the folder is not emptied.
  Write("Sound/old.wav", "old");
  Write("Sound/\xF0\x9F\x94\x94.wav", "bell");
  Write("back.ini", "[Back]\r\nName=4BAK\r\n");
  Write("back/4BAK/app.dat", "backed up");
  Describe("2", {Serve("sound.zip", {{"Sound/", "", 040755}, {"Sound/new.wav", "ours"}}, "Sound", ".", 3)});

  EXPECT_EQ(engine_->RunUpdate(), -1);

  EXPECT_FALSE(Exists("Sound/new.wav"));
  // 39 is ENOTEMPTY on Linux: the folder still holds the file that was not deleted.
  EXPECT_TRUE(log_.Has(1, "<error>Delete the directory fail. Error code: 39"));
  EXPECT_TRUE(log_.Has(1, "<error> copy dir fail."));
  EXPECT_EQ(Asked(), (std::vector<std::string>{"升级失败，将版本回退到升级前!", "恢复升级前成功!"}));
  EXPECT_EQ(Read("app.dat"), "backed up");
  auto messages = sink_.Messages();
  EXPECT_EQ(messages.back(), UM_UpdateFailed);
}

// A description or an archive that goes on past its bound fails its download
// and leaves no file: a description at 1 MiB, an archive a little past its
// stated size.
TEST_F(UpdateEngineTest, DownloadsStopAtTheirBound) {
  const std::string product = "/upd/default.aspx?brokenid=abc&&type=0";
  const std::string self = "/upd/default.aspx?brokenid=abc&&type=1";
  Describe("2", {});
  server_.SetRoute(product, Route{"", updatepeer::Fault::Endless});
  EXPECT_EQ(engine_->CheckProductVersion(), -1);
  EXPECT_FALSE(Exists("2026121990507/product.ini"));
  EXPECT_TRUE(log_.Has(1, "<error>The file[-" + W() + "/product.ini] is larger than 1048576 bytes."));
  server_.SetRoute(self, Route{"", updatepeer::Fault::Endless});
  EXPECT_EQ(engine_->CheckSelfUpdate(), -1);
  EXPECT_FALSE(Exists("2026121990507/selfupdate.ini"));
  // A description of exactly the bound is taken.
  std::string full = updatepeer::BuildDescription("2", {});
  // Pads the text to exactly the limit, which shows that the bound is inclusive.
  full += std::string(HttpDownloader::kDescriptionLimit - full.size(), ';');
  server_.SetRoute(product, Route{full});
  MakeEngine(0);
  EXPECT_EQ(engine_->CheckProductVersion(), 1);

  DescriptionEntry archive = Serve("app.zip", {{"app.dat", std::string(1000, 'a')}}, "app.dat", ".", 0);
  const std::string stated = archive.size;
  const struct {
    const char* what;
    updatepeer::Fault fault;
    // The margin is 64 * 1024 = 65536 bytes over the stated size: 65536 extra bytes pass and 65537
    // fail.
    int64_t extra;  // bytes served beyond the archive
    bool ok;
  } cases[] = {
      {"endless", updatepeer::Fault::Endless, 0, false},
      {"beyond size and margin", updatepeer::Fault::None, 64 * 1024 + 1, false},
      {"within the margin", updatepeer::Fault::None, 64 * 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Route route{Read("site_app.zip") + std::string(static_cast<size_t>(c.extra), '\0'), c.fault};
    server_.SetRoute("/pkg/app.zip", route);
    Write("served.zip", route.body);
    DescriptionEntry served = archive;
    // The digest is taken from the bytes served, while the size stays that of the original
    // archive. The extra bytes therefore do not fail the digest, and it is the size bound that
    // decides.
    served.MD5 = Md5File(At("served.zip").c_str());
    Describe("2", {served});
    MakeEngine(0);
    sink_.posts.clear();
    // These steps depend on this order: the check fetches the description, GetUpdateFiles builds
    // the list from it, and DownloadFiles works through that list. No install follows, so the
    // version stays new in every round.
    ASSERT_EQ(engine_->CheckProductVersion(), 1);
    engine_->GetUpdateFiles();
    EXPECT_EQ(engine_->DownloadFiles(), c.ok ? 0 : -1);
    EXPECT_EQ(Exists("2026121990507/app.zip"), c.ok);
    // Even a body that does not end must not report more progress than the stated size plus the
    // margin.
    EXPECT_LE(sink_.ProgressSum(), std::stoll(stated) + 64 * 1024);
  }
}

// A description that cannot be put in place fails the run, as any failed
// install step: the back-up comes back and the dialog hears of a failure.
TEST_F(UpdateEngineTest, AFailedDescriptionMoveFailsTheRunAndRestores) {
  Write("back.ini", "[Back]\r\nName=3BAK\r\n");
  Write("back/3BAK/app.dat", "backed up");
  Write("app.dat", "old");
  // A folder where the installed description belongs: the move cannot replace it.
  Write("product.ini/keep", "x");
  Describe("2", {Serve("app.zip", {{"app.dat", "new"}}, "app.dat", ".", 0)});
  EXPECT_EQ(engine_->RunUpdate(), -1);
  auto messages = sink_.Messages();
  EXPECT_EQ(messages.back(), UM_UpdateFailed);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), UM_UpdateSucceeded), 0);
  EXPECT_TRUE(log_.Has(1, "<error>Move file from " + W() + "/product.ini to " + root_ + "/product.ini fail."));
  EXPECT_TRUE(log_.Has(1, "<error>Install files fail."));
  EXPECT_EQ(Asked(), (std::vector<std::string>{"升级失败，将版本回退到升级前!", "恢复升级前成功!"}));
  EXPECT_EQ(Read("app.dat"), "backed up");
}

}  // namespace
