/*
 * Runs the application object through whole starts and exits in a temporary folder, with fake
 * windows and a scripted prompt in place of the user. Start() performs one InitInstance() and
 * ExitInstance() pair and keeps the results in the fixture; the tests then judge the run by the
 * calls the windows recorded, the questions asked and the program log. The order of the release
 * lines in that log shows which objects existed and in what order they went. Tests that need the
 * live application hook into the moment the main frame is created.
 */
#include "CKelvoServerRiskControlApp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationObjects.h"
#include "ConfigDB.h"
#include "InstanceLock.h"
#include "KelvoDBLoader.h"
#include "KelvoPrompt.h"
#include "KelvoVersion.h"
#include "Kelvo_Base.h"
#include "MonitorApi.h"
#include "OsFiles.h"
#include "PeriodTimer.h"
#include "RecordingClient.h"
#include "SessionObjects.h"
#include "RunningCopyTestSupport.h"
#include "ShellTestSupport.h"
#include "ShellWindows.h"
#include "TempFolderTestSupport.h"

namespace {

// The timer is shut down while the base library is still up.
class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { kvbase_init(); }
  void TearDown() override {
    PeriodTimer::Shutdown();
    kvbase_fini();
  }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

// The dialogs and the frame, answering as told and recording what they were asked.
class FakeWindows : public ShellWindows {
 public:
  int RunLoginDlg(LoginSharedFields& fields, std::string& styleName) override {
    calls.push_back("login");
    // The fields and style are filled only on OK, so a cancelled login leaves the caller's values
    // untouched. A test later searches the log for this password.
    if (loginAnswer == kIdOk) {
      fields.m_strUserID = "demo";
      fields.m_strPassword = "secret";
      styleName = style;
    }
    return loginAnswer;
  }
  int RunQryInfoDlg() override {
    calls.push_back("query");
    return queryAnswer;
  }
  bool CreateMainFrame() override {
    calls.push_back("frame");
    // The hook runs in the middle of InitInstance(), after login and query, when the monitor
    // wrapper can be reached through GetAppMonitorApi(). It runs even if frameMade then reports a
    // failure.
    if (onFrame) onFrame();
    return frameMade;
  }
  void ShowMainFrame(const char* text) override { title = text; }
  void DeleteMainFrame() override { calls.push_back("delete frame"); }
  void ShowAbout(const char* text) override { about = text; }
  void CloseMainWindow() override { calls.push_back("close"); }
  void ShowFindPopup() override { calls.push_back("find"); }
  // Answers Cancel whatever the model holds. An unexpected prompt shows up in calls and breaks the
  // tests that compare the whole list.
  int RunUpdateInfoDlg(UpdateInfoDlgModel&) override {
    calls.push_back("update prompt");
    return kIdCancel;
  }

  std::function<void()> onFrame;
  int loginAnswer = kIdOk;
  int queryAnswer = kIdOk;
  bool frameMade = true;
  std::string style = "默认风格";
  std::string title;
  std::string about;
  std::vector<std::string> calls;
};

class StartUpTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    OsLayer::SetProgramFolder(root_.c_str());
    // Each test gets its own copy of the database, so Sql() can change it freely. The changes last
    // for all later starts of the same test.
    std::filesystem::copy_file(SHIPPED_CONFIG_DATABASE, At("config.dat"));
  }
  void TearDown() override {
    OsLayer::SetProgramFolder(nullptr);
    TempFolderTest::TearDown();
  }

  // One start and its exit; InitInstance's result.
  int Start(const std::vector<std::string>& arguments = {}) {
    // Tests call this several times; dropping the old log means LogLines() shows the latest start
    // alone.
    std::filesystem::remove_all(At("log_files"));
    CKelvoServerRiskControlApp app(windows, prompt);
    app.SetDBLibraryPath(library);
    // Only the arguments go in, with no program name in front: {"-1"} arrives as argv[0] with a
    // count of 1. The pointers borrow from arguments, which outlives their use here.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    app.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    const int started = app.InitInstance();
    // Copied out now because app is gone once this function returns.
    styleFile = app.m_strStyleFile;
    sawLoginFields = GetAppLoginSharedFields() == &app.m_loginFields;
    // The exit runs even when InitInstance() returned 0, which is how the failure tests get to see
    // what a broken-off start releases.
    exitCode = app.ExitInstance();
    return started;
  }

  // The lines of the program log, without their time stamps.
  std::vector<std::string> LogLines() const { return ProgramLogLines(root_); }
  // Compares whole lines, so a longer line that merely contains the text does not count.
  bool Logged(const std::string& line) const {
    const auto lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The lines of wanted that were logged, in the log's order.
  std::vector<std::string> LoggedOf(const std::vector<std::string>& wanted) const {
    // Repeats are kept, so comparing the result with wanted checks presence, order and single
    // occurrence together: for wanted A, B a log of B, x, A gives B, A and fails.
    std::vector<std::string> found;
    for (const auto& line : LogLines())
      if (std::find(wanted.begin(), wanted.end(), line) != wanted.end()) found.push_back(line);
    return found;
  }
  bool Asked(const std::string& text) const {
    for (const auto& asked : prompt.GetAsked())
      if (asked.text == text) return true;
    return false;
  }
  // Runs statements on the folder's config.dat through the engine.
  void Sql(const std::string& statements) const { RunConfigSql(library, At("config.dat"), statements); }

  // The full release in its expected order. Starts that fail early are compared with the tail of
  // this list.
  const std::vector<std::string> releaseLines = {
      "Release MonitorApi",      "Release Md",          "Release RiskAccountManager", "Release RealAccountManager",
      "Release VirtualAccountManager", "Release InstrumentManager", "Release PublicData", "Release ConfigDB!",
      "Release Log!"};
  std::string library = KELVODB_TEST_LIBRARY;
  FakeWindows windows;
  ScriptedPrompt prompt;
  std::string styleFile;
  bool sawLoginFields = false;
  int exitCode = 0;
};

TEST_F(StartUpTest, AFullStartRunsEveryStepInOrderAndReleasesInOrder) {
  // Setting 1 must be 1 for the update thread to start, and the expected lines below include that
  // thread's.
  Sql("delete from systemconfig where id=1; insert into systemconfig values(1,1,' ');");
  ASSERT_EQ(Start(), 1);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"login", "query", "frame", "delete frame"}));
  EXPECT_EQ(windows.title, "用户: demo");
  EXPECT_EQ(styleFile, "style.dat");
  EXPECT_TRUE(sawLoginFields);
  // During the run the global pointed at the application's own fields; it must not be left
  // pointing at them after the exit.
  EXPECT_EQ(GetAppLoginSharedFields(), nullptr);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(prompt.GetAsked().empty());
  std::vector<std::string> order = {std::string("version:[") + KelvoVersionString() + "]", "<Error> Log level is Error",
                                    "Init update.", "<Debug> will start update thread", "<Debug> thread resume"};
  order.insert(order.end(), releaseLines.begin(), releaseLines.end());
  EXPECT_EQ(LoggedOf(order), order);
  for (const auto& line : LogLines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

// The wrapper's push batch (timer thread) and its group-money callback
// (socket thread) read the configuration until the wrapper is released.
TEST_F(StartUpTest, TheConfigurationOutlivesTheWrapper) {
  // The flag starts as false, so the test also fails if Release() is never called.
  class ReleaseWatchingClient : public sessiontest::RecordingClient {
   public:
    void Release() override {
      configurationAtRelease = GetAppConfigObject() != nullptr;
      RecordingClient::Release();
    }
    bool configurationAtRelease = false;
  };
  ReleaseWatchingClient client;
  // A failed ASSERT in here leaves only the lambda, not the test; the Released() check after the
  // start catches that case.
  windows.onFrame = [&client] {
    MonitorApi* api = GetAppMonitorApi();
    ASSERT_NE(api, nullptr);
    // The client lives on the test's stack, so it must outlive Start() and nothing may delete it.
    api->SetClientFactory([&client] { return &client; });
    api->Connect();
  };
  ASSERT_EQ(Start(), 1);
  EXPECT_TRUE(client.Released());
  EXPECT_TRUE(client.configurationAtRelease);
}

TEST_F(StartUpTest, TheStyleChosenAtLoginNamesTheLayoutFile) {
  const struct {
    // The default style maps to style.dat in the program folder; another name becomes a file below
    // style, joined with a single backslash.
    const char* style;
    const char* file;
  } cases[] = {{"默认风格", "style.dat"}, {"A", "style\\A.dat"}};
  for (const auto& c : cases) {
    windows.style = c.style;
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(styleFile, c.file);
  }
}

TEST_F(StartUpTest, TheUpdateThreadStartsOnlyWhenSettingOneIsOne) {
  const struct {
    const char* statements;
    bool started;
  } cases[] = {
      {"delete from systemconfig where id=1;", false},
      {"delete from systemconfig where id=1; insert into systemconfig values(1,0,' ');", false},
      {"delete from systemconfig where id=1; insert into systemconfig values(1,2,' ');", false},
      {"delete from systemconfig where id=1; insert into systemconfig values(1,1,' ');", true},
  };
  for (const auto& c : cases) {
    Sql(c.statements);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Logged("Init update."), c.started) << c.statements;
    EXPECT_EQ(Logged("<Debug> thread resume"), c.started) << c.statements;
  }
}

TEST_F(StartUpTest, EachFailureEndsTheStartAndReleasesOnlyWhatExists) {
  // From the login onwards every store exists, so even a cancelled login expects the complete
  // list.
  const std::vector<std::string> fromMonitorApi = releaseLines;
  // A cancelled login and a failed query dialog or frame release every store.
  windows.loginAnswer = ShellWindows::kIdCancel;
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(LoggedOf(releaseLines), fromMonitorApi);
  EXPECT_EQ(exitCode, 0);
  windows.loginAnswer = ShellWindows::kIdOk;
  windows.queryAnswer = ShellWindows::kIdCancel;
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(LoggedOf(releaseLines), fromMonitorApi);
  windows.queryAnswer = ShellWindows::kIdOk;
  windows.frameMade = false;
  // The fake keeps its calls across starts. The missing "delete frame" in the next list shows that
  // a frame which was never made is not deleted.
  windows.calls.clear();
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"login", "query", "frame"}));
  windows.frameMade = true;

  // An empty address table is a failed query: the stores of step 11 exist, no later one.
  Sql("delete from address;");
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(Logged("<Error> Read serveraddress fail"));
  EXPECT_EQ(LoggedOf(releaseLines), (std::vector<std::string>{"Release PublicData", "Release ConfigDB!", "Release Log!"}));

  // No engine: its message and the loader's reason; only the log to release.
  library = At("no/libkelvodb.so");
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(Asked("无法找到kelvodb.dll"));
  EXPECT_TRUE(Logged("<Error>Cannot find kelvodb.dll"));
  EXPECT_EQ(LoggedOf(releaseLines), std::vector<std::string>{"Release Log!"});
  EXPECT_EQ(exitCode, 0);
}

TEST_F(StartUpTest, OneStartPerFolderAndNoneWhileTheUpdaterRuns) {
  {
    // The block frees the folder lock before the updater part, so the later refusals come from the
    // running updater and not from this lock.
    InstanceLock other;
    ASSERT_TRUE(other.Acquire(root_.c_str()));
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(Asked("同一程序仅允许登录一个账号\n请拷贝到其他地方再登录其他账号"));
    // The refusal comes before anything is logged and before any window is shown.
    EXPECT_TRUE(LogLines().empty());
    EXPECT_TRUE(windows.calls.empty());
  }
  RunningCopy updater(At("KelvoUpdate"));
  ASSERT_GT(updater.Pid(), 0);
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(Asked("请等待升级完成,\r\n如果升级异常，强制结束KelvoUpdate.exe进程"));
  EXPECT_TRUE(windows.calls.empty());
  // The updater is still running here; the argument alone makes the difference.
  EXPECT_EQ(Start({"-1"}), 1);
  EXPECT_EQ(Start({"1"}), 0);  // only "-1" marks a start by the updater
}

// The paths under prefix that this process has open.
std::vector<std::string> OpenFilesUnder(const std::string& prefix) {
  // Each entry in /proc/self/fd links to what that descriptor has open. An entry that vanishes
  // before it is read is skipped through the error code.
  std::vector<std::string> open;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.rfind(prefix, 0) == 0) open.push_back(target);
  }
  return open;
}

// A second copy started while the first shuts down waits until the first has
// closed config.dat and its log: the lock of the folder goes last.
TEST_F(StartUpTest, TheOneCopyLockIsHeldUntilEverythingElseIsReleased) {
  class ReleaseWatchingClient : public sessiontest::RecordingClient {
   public:
    explicit ReleaseWatchingClient(std::string folder) : m_folder(std::move(folder)) {}
    void Release() override {
      // Tries the lock from inside the wrapper's release, when the first copy must still hold it.
      // The result starts as true, so a release that never happens fails the test too.
      InstanceLock second;
      secondStartedAtRelease = second.Acquire(m_folder.c_str());
      RecordingClient::Release();
    }
    bool secondStartedAtRelease = true;

   private:
    std::string m_folder;
  };
  ReleaseWatchingClient client(root_);
  std::thread secondCopy;
  // The placeholder makes the final comparison fail if the thread returns early without getting
  // the lock.
  std::vector<std::string> openWhenLocked = {"not locked"};
  windows.onFrame = [&] {
    MonitorApi* api = GetAppMonitorApi();
    ASSERT_NE(api, nullptr);
    api->SetClientFactory([&client] { return &client; });
    api->Connect();
    // The second copy blocks on the lock; once it has it, it sees what the first still holds.
    secondCopy = std::thread([&] {
      // A separate open() has its own lock ownership under flock, so this thread is shut out like
      // another process although it shares this one. LOCK_EX without LOCK_NB waits until the first
      // holder lets go.
      const int fd = open(At(InstanceLock::LockFileName).c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) return;
      openWhenLocked = OpenFilesUnder(root_ + "/");
      // The thread's own descriptor on the lock file is left out; anything else still open in the
      // folder was closed too late.
      std::erase(openWhenLocked, At(InstanceLock::LockFileName));
      close(fd);
    });
  };
  ASSERT_EQ(Start(), 1);
  // If the hook gave up before creating the thread, join() would throw, so this is checked first.
  ASSERT_TRUE(secondCopy.joinable());
  secondCopy.join();
  EXPECT_TRUE(client.Released());
  EXPECT_FALSE(client.secondStartedAtRelease);
  EXPECT_EQ(openWhenLocked, std::vector<std::string>{});
}

TEST_F(StartUpTest, AMissingOrEmptyConfigDatIsCreatedOwnerOnly) {
  for (bool emptyFile : {false, true}) {
    std::filesystem::remove(At("config.dat"));
    // An empty file must be treated like a missing one. Its mode is not checked below, because
    // this stream created it with the default permissions.
    if (emptyFile) std::ofstream(At("config.dat")).flush();
    ASSERT_EQ(Start(), 1);
    struct stat info;
    ASSERT_EQ(stat(At("config.dat").c_str(), &info), 0);
    if (!emptyFile) {
      EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_TRUE(prompt.GetAsked().empty());
    const auto lines = LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("<Warn> config.dat was created", 0) == 0; }));
  }
  // A file with tables is opened as it is.
  ASSERT_EQ(Start(), 1);
  const auto lines = LogLines();
  EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("<Warn> config.dat was created", 0) == 0; }));
}

TEST_F(StartUpTest, AnotherSchemaVersionAsksWhetherToEnd) {
  const char* question = "配置文件版本不匹配,可能导致软件运行不匹配,点击 是 退出 ?";
  // The program expects 134, as the error line shows, so 133 triggers the question. No continues
  // the start without logging the mismatch; Yes ends it with exit code -1 before any window opens
  // and with only the database and log to release.
  Sql("update VERINFO set DBVERSION=133;");
  prompt.AddAnswer(KelvoPrompt::kNo);
  EXPECT_EQ(Start(), 1);
  EXPECT_TRUE(Asked(question));
  EXPECT_FALSE(Logged("<Error> db version is not right [std:134][133]"));

  prompt.AddAnswer(KelvoPrompt::kYes);
  windows.calls.clear();
  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(Logged("<Error> db version is not right [std:134][133]"));
  EXPECT_EQ(exitCode, -1);
  EXPECT_TRUE(windows.calls.empty());
  EXPECT_EQ(LoggedOf(releaseLines), (std::vector<std::string>{"Release ConfigDB!", "Release Log!"}));
}

TEST_F(StartUpTest, ALogLevelBelowOneKeepsEveryLine) {
  Sql("delete from systemconfig where id=1; insert into systemconfig values(1,1,' ');");
  const struct {
    const char* ini;
    // The level does not simply cut off from one end: 0 keeps both kinds of line, 3 drops both,
    // and 4 keeps the debug line but not the error line. The last release line appears at each of
    // the three levels.
    bool errorLine;
    bool debugLines;
  } cases[] = {{"[LOG]\nLevel=0\n", true, true}, {"[LOG]\nLevel=3\n", false, false}, {"[LOG]\nLevel=4\n", false, true}};
  for (const auto& c : cases) {
    Write("config.ini", c.ini);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Logged("<Error> Log level is Error"), c.errorLine) << c.ini;
    EXPECT_EQ(Logged("<Debug> will start update thread"), c.debugLines) << c.ini;
    EXPECT_TRUE(Logged("Release Log!"));
  }
}

TEST_F(StartUpTest, TheApplicationsCommands) {
  FakeWindows& w = windows;
  // No InitInstance() is needed, as these commands only pass through to the windows.
  CKelvoServerRiskControlApp app(w, prompt);
  EXPECT_TRUE(app.OnCommand(CKelvoServerRiskControlApp::kCommandAbout));
  EXPECT_EQ(w.about, std::string("Kelvo风控终端 ") + KelvoVersionString());
  EXPECT_TRUE(app.OnCommand(CKelvoServerRiskControlApp::kCommandExit));
  EXPECT_TRUE(app.OnCommand(CKelvoServerRiskControlApp::kCommandFindAccount));
  // The about box goes to its own field and not into calls, so only the other two commands appear
  // here.
  EXPECT_EQ(w.calls, (std::vector<std::string>{"close", "find"}));
  // False means the application did not handle the command.
  for (int framework : {57600, 57601, 57606}) EXPECT_FALSE(app.OnCommand(framework));
}

}  // namespace
