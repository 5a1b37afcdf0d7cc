// The update check against the scripted update server on loopback: the offer,
// the prompt on the user-interface thread, the back-up and the updater's start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CKelvoServerRiskControlApp.h"
#include "ConfigDB.h"
#include "HttpDownloader.h"
#include "KelvoDBLoader.h"
#include "KelvoPrompt.h"
#include "OsFiles.h"
#include "ScriptedUpdateServer.h"
#include "ShellTestSupport.h"
#include "ShellWindows.h"
#include "TempFolderTestSupport.h"
#include "UpdateInfoDlgModel.h"

namespace {

// The id in update.ini is written AbC8, but the request carries it in lower case.
constexpr char kRoute[] = "/default.aspx?brokenid=abc8&&type=0";
constexpr char kFailureLine[] = "<Error>Fail to get the update server info.";

// The calls handed to the user-interface thread, run when the test says.
class UiCalls {
 public:
  // May be called from the check's own thread, so the queue is locked.
  void Post(std::function<void()> call) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(std::move(call));
  }
  size_t RunAll() {
    std::vector<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // The queue is emptied under the lock and the calls run without it. A call may therefore
      // post another one without blocking itself; that one waits for the next RunAll.
      calls.swap(m_calls);
    }
    for (auto& call : calls) call();
    return calls.size();
  }

 private:
  std::mutex m_lock;
  std::vector<std::function<void()>> m_calls;
};

// Start tries the update and may fail, which leaves the prompt open for the next press. Skip and
// Close both end it with cancel, but Skip also demands that skipping is allowed.
enum class Press { Start, Skip, Close };

struct PromptSeen {
  std::string notes;
  bool canSkip;
  // The login's closed flag as it stood while the prompt was open, held as an int so that it
  // compares with 0 and 1.
  int flagWhileOpen;
};

// The login dialog lets the check end and then pumps, so the prompt opens
// above it, as in the program; the prompt presses the buttons it is given.
class UpdateWindows : public ShellWindows {
 public:
  int RunLoginDlg(LoginSharedFields& fields, std::string&) override {
    // Returns before any waiting, so posted calls are not run and both recorded flags keep their
    // -1.
    if (leaveEarly && leaveEarly()) return loginAnswer;
    // The wait comes before RunAll, because the check posts its prompt from its own thread.
    // Running the queue sooner could find it empty.
    app->WaitForUpdateCheck();
    flagBeforePrompt = fields.m_bUpdateDlgClosed.load();
    calls.RunAll();
    flagAfterPrompt = fields.m_bUpdateDlgClosed.load();
    return loginAnswer;
  }
  int RunQryInfoDlg() override { return kIdOk; }
  bool CreateMainFrame() override { return true; }
  void ShowMainFrame(const char*) override {}
  void DeleteMainFrame() override {}
  void ShowAbout(const char*) override {}
  void CloseMainWindow() override {}
  void ShowFindPopup() override {}
  int RunUpdateInfoDlg(UpdateInfoDlgModel& model) override {
    seen.push_back({model.GetUpdateInfo(), model.CanSkip(), app->m_loginFields.m_bUpdateDlgClosed.load()});
    for (Press press : presses) {
      if (press == Press::Skip) {
        EXPECT_TRUE(model.CanSkip()) << "pressed a disabled button";
      }
      if (press != Press::Start) return kIdCancel;
      // True means that the updater takes over and the prompt ends with OK. False, as after a
      // failed back-up, goes on to the next press.
      if (model.OnStartUpdate()) return kIdOk;
    }
    // Also reached when the presses run out with every attempt failed.
    return kIdCancel;
  }

  // Points to the application on the stack of Start, so it is valid only during that call.
  CKelvoServerRiskControlApp* app = nullptr;
  UiCalls calls;
  // True: the login ends at once, the check still under way.
  std::function<bool()> leaveEarly;
  int loginAnswer = kIdOk;
  std::vector<Press> presses = {Press::Close};
  std::vector<PromptSeen> seen;
  // -1 means that the login never got as far as recording the flag, which keeps this apart from a
  // flag of 0.
  int flagBeforePrompt = -1;
  int flagAfterPrompt = -1;
};

class UpdateCheckTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    OsLayer::SetProgramFolder(root_.c_str());
    // The tests change rows, so they work on a copy of the shipped database.
    std::filesystem::copy_file(SHIPPED_CONFIG_DATABASE, At("config.dat"));
    Sql("delete from systemconfig where id=1; insert into systemconfig values(1,1,' ');");
    // The server has to run before update.ini is written, since its address goes into that file.
    ASSERT_TRUE(server.Start());
    Write("update.ini", "[url]\r\naddr=" + server.BaseUrl() + "\r\nid=AbC8\r\n");
    // The installed version is 1.0; an offer is measured against it.
    Write("product.ini", "[files]\r\nversion=1.0\r\n");
  }
  void TearDown() override {
    server.Stop();
    // The program folder is set for the whole process, so it is taken back before the temporary
    // folder goes.
    OsLayer::SetProgramFolder(nullptr);
    TempFolderTest::TearDown();
  }

  void Offer(const std::string& body, updatepeer::Fault fault = updatepeer::Fault::None) {
    updatepeer::Route route;
    route.body = body;
    route.fault = fault;
    server.SetRoute(kRoute, route);
  }

  // One start and its exit; InitInstance's result.
  int Start() {
    // Old logs are removed, so that the log lines belong to this start alone. What windows and
    // prompt have recorded is kept from start to start, and tests with several rounds clear it
    // themselves.
    std::filesystem::remove_all(At("log_files"));
    CKelvoServerRiskControlApp app(windows, prompt);
    app.SetDBLibraryPath(KELVODB_TEST_LIBRARY);
    // Calls meant for the user-interface thread are queued and not run on the check's thread;
    // RunLoginDlg runs them later.
    app.SetUiThreadCall([this](std::function<void()> call) { windows.calls.Post(std::move(call)); });
    // Set before InitInstance, which opens the login that uses it.
    windows.app = &app;
    const int started = app.InitInstance();
    // Called after a refused start too, as the exit code is wanted in both cases.
    exitCode = app.ExitInstance();
    windows.app = nullptr;
    return started;
  }

  std::vector<std::string> LogLines() const { return ProgramLogLines(root_); }
  // Matches a whole line without its time stamp, while LoggedStart below is for lines whose end
  // varies.
  bool Logged(const std::string& line) const {
    const auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool LoggedStart(const std::string& start) const {
    const auto lines = LogLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
  }
  bool Asked(const std::string& text) const {
    for (const auto& asked : prompt.GetAsked())
      if (asked.text == text) return true;
    return false;
  }
  void Sql(const std::string& statements) const { RunConfigSql(KELVODB_TEST_LIBRARY, At("config.dat"), statements); }
  std::string FirstRequestLine() {
    const auto requests = server.Requests();
    if (requests.empty()) return std::string();
    return requests.front().raw.substr(0, requests.front().raw.find("\r\n"));
  }

  updatepeer::ScriptedUpdateServer server;
  UpdateWindows windows;
  ScriptedPrompt prompt;
  int exitCode = 0;
};

// The escaped bytes are 修复 in UTF-8, as the server sends them. The notes are the last section, so
// they reach to the end of the text.
const std::string kNewer = "[files]\r\nversion=1.0.1\r\n[updateinfo]\r\n\xE4\xBF\xAE\xE5\xA4\x8D 1\r\n";

// Each round offers a description, closes the prompt if one opens, and checks the flag, the notes
// and how the start ended. The same version as installed, or none at all, opens no prompt.
TEST_F(UpdateCheckTest, ThePromptOpensOnlyForAnotherOfferedVersion) {
  const struct {
    const char* name;
    std::string body;
    bool offered;
    const char* notes;
    bool canSkip;
  } cases[] = {
      {"equal versions", "[files]\r\nversion=1.0\r\n[updateinfo]\r\nx\r\n", false, "", true},
      {"no version offered", "[updateinfo]\r\nx\r\n", false, "", true},
      {"newer, notes last", kNewer, true, "\r\n修复 1\r\n", true},
      {"newer, with a byte-order mark", "\xEF\xBB\xBF" + kNewer, true, "\r\n修复 1\r\n", true},
      {"notes, then may not be skipped", "[files]\r\nversion=1.0.1\r\n[updateinfo]\r\nfix\r\n[couldignore]\r\n0",
       true, "\r\nfix\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Offer(c.body);
    windows.seen.clear();
    const int started = Start();
    // The downloaded description is a temporary file and must be gone whatever the result.
    EXPECT_FALSE(Exists("product.ini.tmp"));
    EXPECT_EQ(FirstRequestLine(), std::string("GET ") + kRoute + " HTTP/1.1");
    EXPECT_EQ(server.MismatchCount(), 0u);
    EXPECT_FALSE(Logged(kFailureLine));
    // The flag is down from the offer until the prompt closes.
    EXPECT_EQ(windows.flagBeforePrompt, c.offered ? 0 : 1);
    EXPECT_EQ(windows.flagAfterPrompt, 1);
    ASSERT_EQ(windows.seen.size(), c.offered ? 1u : 0u);
    if (c.offered) {
      EXPECT_EQ(windows.seen[0].notes, c.notes);
      EXPECT_EQ(windows.seen[0].canSkip, c.canSkip);
      EXPECT_EQ(windows.seen[0].flagWhileOpen, 0);
    }
    // Closing goes on, unless the update may not be skipped: then the terminal ends.
    const bool ended = c.offered && !c.canSkip;
    // A forced update that is closed gives 0 from InitInstance and -1 as the exit code; the other
    // cases give 1 and 0.
    EXPECT_EQ(started, ended ? 0 : 1);
    EXPECT_EQ(exitCode, ended ? -1 : 0);
    EXPECT_FALSE(LoggedStart("<App> updater started"));
    // Closing the prompt must not start a back-up, which belongs to the start button.
    EXPECT_FALSE(Exists("back.ini"));
  }
}

TEST_F(UpdateCheckTest, WithoutAServerOrUpdateIniTheTerminalGoesOn) {
  // The address is taken while the server runs and used after it has stopped, so nothing answers
  // at that port.
  const std::string closedPort = server.BaseUrl();
  server.Stop();
  // The empty string stands for no update.ini at all; the file is removed in that round.
  for (const std::string& ini : {"[url]\r\naddr=" + closedPort + "\r\nid=AbC8\r\n", std::string()}) {
    SCOPED_TRACE(ini);
    if (ini.empty()) {
      std::filesystem::remove(At("update.ini"));
    } else {
      Write("update.ini", ini);
    }
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(Logged(kFailureLine));
    EXPECT_TRUE(windows.seen.empty());
    // With no offer the flag stays up, so nothing waits for a prompt that will not come.
    EXPECT_EQ(windows.flagBeforePrompt, 1);
  }
}

// An answer that goes on past the description bound is no answer: no file is
// left, nothing is offered and the terminal goes on.
TEST_F(UpdateCheckTest, ADescriptionBeyondItsBoundOffersNothing) {
  // Padded to the bound plus one byte, the smallest size to be refused. Its start alone would be a
  // proper offer of 1.0.1.
  const std::string over = kNewer + std::string(HttpDownloader::kDescriptionLimit + 1 - kNewer.size(), ';');
  const struct {
    const char* name;
    std::string body;
    // One answer never ends and the other just passes the bound, so both an open-ended and a
    // complete body are covered.
    updatepeer::Fault fault;
  } cases[] = {{"endless", kNewer, updatepeer::Fault::Endless}, {"one byte over", over, updatepeer::Fault::None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Offer(c.body, c.fault);
    EXPECT_EQ(Start(), 1);
    EXPECT_EQ(exitCode, 0);
    // What had arrived before the download broke off must not stay behind.
    EXPECT_FALSE(Exists("product.ini.tmp"));
    EXPECT_TRUE(Logged("<error>The file[-product.ini.tmp] is larger than 1048576 bytes."));
    EXPECT_TRUE(Logged(kFailureLine));
    EXPECT_TRUE(windows.seen.empty());
    EXPECT_EQ(windows.flagBeforePrompt, 1);
  }
}

TEST_F(UpdateCheckTest, ShutdownStopsACheckUnderWay) {
  // The server takes the connection but sends no header, so the check is still waiting when the
  // login ends.
  Offer(kNewer, updatepeer::Fault::StallBeforeHeader);
  windows.loginAnswer = ShellWindows::kIdCancel;
  // Holds the login until the server has the connection; otherwise the exit might come before the
  // download had begun.
  windows.leaveEarly = [this] { return server.WaitForConnections(1); };
  // The cancelled login gives 0. That Start returns at all shows that the exit does not wait for
  // the silent server.
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(Logged("<error>Download is stopped."));
  EXPECT_TRUE(Logged(kFailureLine));
  EXPECT_TRUE(windows.seen.empty());
}

// A stand-in updater: it writes its arguments, its working folder and whether
// the back-up was there when it started into a pipe.
class UpdaterStandIn {
 public:
  explicit UpdaterStandIn(const std::string& path) {
    // mkdtemp writes the final name into this array, so it cannot be a constant.
    char pattern[] = "/tmp/kelvo_updater_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    m_folder = pattern;
    m_fifo = m_folder + "/record";
    // A named pipe and not a file: the script's write waits until Record opens the other end, so
    // the test needs no sleeping or polling.
    mkfifo(m_fifo.c_str(), 0600);
    // The script prints its two arguments, its working folder and "saved", parted by bars. The
    // last field stays empty if back.ini is not in the working folder when it starts.
    std::ofstream(path) << "#!/bin/sh\n[ -f back.ini ] && saved=saved\n"
                        << "printf '%s %s|%s|%s' \"$1\" \"$2\" \"$(pwd)\" \"$saved\" > " << m_fifo << "\n";
    chmod(path.c_str(), 0755);
  }
  ~UpdaterStandIn() {
    // The form with an error code does not throw, as a destructor must not.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  // Blocks until the stand-in has run and closed the pipe.
  std::string Record() const {
    // Call it only when the updater was started: without a writer, opening the pipe waits forever.
    std::ifstream in(m_fifo);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string m_folder;
  std::string m_fifo;
};

TEST_F(UpdateCheckTest, StartingTheUpdateSavesTheBackUpAndHandsOverToTheUpdater) {
  for (bool forced : {false, true}) {
    SCOPED_TRACE(forced);
    Offer(kNewer + (forced ? "[couldignore]\r\n0" : ""));
    // Each round makes its own back-up from a clean state.
    std::filesystem::remove_all(At("back"));
    UpdaterStandIn updater(At("KelvoUpdate"));
    windows.presses = {Press::Start};
    // Start gives 0 and the exit code is -1, because the terminal must end for the updater to take
    // over.
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(exitCode, -1);
    // A forced update passes "2 1" and an ordinary one "2 0". "saved" at the end shows that the
    // back-up was finished before the updater ran.
    EXPECT_EQ(updater.Record(), std::string(forced ? "2 1|" : "2 0|") + root_ + "|saved");
    EXPECT_TRUE(Logged("<App>SaveBackFile start!"));
    EXPECT_TRUE(Logged("<App>SaveBackFile end!"));
    EXPECT_NE(Read("back.ini").find("[Version]\r\nversion="), std::string::npos);
    EXPECT_TRUE(prompt.GetAsked().empty());
  }
}

TEST_F(UpdateCheckTest, WithoutTheUpdaterTheMessageShowsAndTheTerminalRunsOn) {
  // No KelvoUpdate is written in this test, so the back-up succeeds and the start after it fails.
  Offer(kNewer);
  windows.presses = {Press::Start};
  EXPECT_EQ(Start(), 1);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(Asked("升级程序启动失败!"));
  // The back-up comes before the updater's start, so it is there even though the start failed.
  EXPECT_TRUE(Exists("back.ini"));
  // A failed start must raise the flag again as well, since the terminal runs on.
  EXPECT_EQ(windows.flagAfterPrompt, 1);
}

TEST_F(UpdateCheckTest, AFailedBackUpKeepsThePromptOpenAndStartsNoUpdater) {
  const struct {
    const char* name;
    const char* couldIgnore;
    std::vector<Press> presses;
    int started;
    int exitCode;
  } cases[] = {
      {"tried twice, then skipped", "", {Press::Start, Press::Start, Press::Skip}, 1, 0},
      {"forced, tried, then closed", "[couldignore]\r\n0", {Press::Start, Press::Close}, 0, -1},
  };
  // A plain file in place of the back folder makes each back-up fail.
  Write("back", "a file where the folder belongs");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Offer(kNewer + c.couldIgnore);
    // The updater is in place, so the failed back-up is the one thing that holds it back. Record
    // is not called here, as it would wait for a script that never runs.
    UpdaterStandIn updater(At("KelvoUpdate"));
    windows.presses = c.presses;
    // A fresh prompt, so that the messages counted below belong to this case.
    prompt = ScriptedPrompt();
    EXPECT_EQ(Start(), c.started);
    EXPECT_EQ(exitCode, c.exitCode);
    // Each press of Start tries the back-up again and shows one message: two in the first case,
    // one in the second.
    const size_t tries = static_cast<size_t>(std::count(c.presses.begin(), c.presses.end(), Press::Start));
    EXPECT_EQ(prompt.GetAsked().size(), tries);
    for (const auto& asked : prompt.GetAsked()) EXPECT_EQ(asked.text, "升级前客户端备份失败!");
    EXPECT_FALSE(Exists("back.ini"));
    EXPECT_FALSE(LoggedStart("<App> updater started"));
  }
}

}  // namespace
