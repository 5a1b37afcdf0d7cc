// The updater's dialog over the real engine and the scripted update server:
// the command line, the settings, every message's texts and buttons, the
// client stop and restart.
#include "UpdateDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "HelperProcessTestSupport.h"
#include "Md5File.h"
#include "OsFiles.h"
#include "PostWndMessage.h"
#include "ScriptedUpdateServer.h"
#include "TempFolderTestSupport.h"
#include "WndPumpTestSupport.h"
#include "ZipTestSupport.h"

namespace {

using updatepeer::DescriptionEntry;
using updatepeer::Route;

// Keeps the log lines in order with their levels. The mutex guards the list, so a worker may log
// while the test searches.
struct RecordingLogger : HttpLogger {
  std::mutex lock;
  std::vector<std::pair<int, std::string>> lines;
  void LogText(int level, const char* text) override {
    std::lock_guard<std::mutex> guard(lock);
    lines.emplace_back(level, text);
  }
  // Level and whole text must both match; a piece of a line is not enough.
  bool Has(int level, const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    return std::find(lines.begin(), lines.end(), std::make_pair(level, text)) != lines.end();
  }
  // Counts a text at whatever level it was logged, so a count of 0 rules the line out altogether.
  int Count(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](auto& line) { return line.second == text; }));
  }
};

// Records the prompts; a hook runs inside one (the dialog's state as the user sees it then).
struct HookedPrompt : ScriptedPrompt {
  std::function<void(const std::string&)> hook;
  int Information(const char* text, const char* caption) override {
    // The hook runs before the prompt is passed on, while the dialog is still waiting for the
    // answer, so it can check status and buttons at that moment.
    if (hook) hook(text);
    return ScriptedPrompt::Information(text, caption);
  }
};

// One call of the start service: what would have been launched, with which arguments and in which
// folder.
struct Start {
  std::string path;
  std::vector<std::string> args;
  std::string cwd;
};

// Lays out an installation in root_ with the program folder prog below it: update.ini and the
// updater belong in prog, while product.ini, trader.cfg and the installed files belong in root_.
// Processes, timers, prompts and sleeping are replaced through Services; the engine and the HTTP
// traffic are real. Posted messages take effect when the pump runs, so a test calls Open, then
// waits with Until or Drain before it looks at the dialog.
class UpdateDialogTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directories(At("prog"));
    OsLayer::SetProgramFolder(At("prog").c_str());
    // The server must be up before WriteIni below, which puts its base URL into the settings.
    ASSERT_TRUE(server_.Start());
    services_.prompt = &prompt_;
    services_.processes = &processes_;
    services_.timers = &timers_;
    services_.logger = &log_;
    services_.ownPath = At("prog/KelvoUpdate");
    // Reports success without launching anything; the tests read the calls from starts_.
    services_.start = [this](const std::string& path, const std::vector<std::string>& args, const std::string& cwd) {
      starts_.push_back({path, args, cwd});
      return true;
    };
    // An empty answer means the look-up failed, so the host in the configured address is kept and
    // BaseUrl can be compared with what was written.
    services_.resolve = [](const std::string&) { return std::string(); };
    // Adds up the requested milliseconds instead of waiting, so a test can check the total at no
    // cost in time.
    services_.sleep = [this](int ms) { slept_ += ms; };
    services_.prepareEngine = [](UpdateEngine& engine) { engine.SetSleeper([](int) {}); };
    WriteIni(server_.BaseUrl() + "/UPD", "ABC");
  }
  // The dialog goes first, because it works with the services, the pump and the server that are
  // taken down after it. The program folder is a setting of the whole process and is reset so that
  // it does not reach the next test.
  void TearDown() override {
    dialog_.reset();
    pump_.Drain();
    server_.Stop();
    OsLayer::SetProgramFolder(nullptr);
    TempFolderTest::TearDown();
  }
  // An empty name leaves the client unconfigured, and the dialog then falls back to
  // KelvoServerRiskControl.
  void WriteIni(const std::string& addr, const std::string& id, const std::string& name = "") {
    Write("prog/update.ini", "[process]\nname=" + name + "\n[url]\naddr=" + addr + "\nid=" + id + "\n");
  }
  // Packs one file into a zip, publishes it and returns the matching description entry with the
  // archive's real MD5. The size defaults to the archive's real length; a test can declare another
  // one, such as "1000" for a two-byte file, to get round numbers for the progress.
  DescriptionEntry Serve(const std::string& name, const std::string& data, const std::string& size = "") {
    const std::string path = At("site_" + name + ".zip");
    MakeZip(path, {{name, data}});
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    server_.SetRoute("/pkg/" + name + ".zip", Route{bytes});
    return {name, server_.BaseUrl() + "/pkg/" + name + ".zip", Md5File(path.c_str()),
            size.empty() ? std::to_string(bytes.size()) : size, ".", "0", "2"};
  }
  // Type 0 answers for the product and type 1 for the updater itself. The updater's description is
  // version 0 without entries, so these tests do not run into a hand-over.
  void Describe(const std::string& version, const std::vector<DescriptionEntry>& entries) {
    server_.SetRoute("/upd/default.aspx?brokenid=abc&&type=0", Route{updatepeer::BuildDescription(version, entries)});
    server_.SetRoute("/upd/default.aspx?brokenid=abc&&type=1", Route{updatepeer::BuildDescription("0", {})});
  }
  // The installed and the served description both say version 1 and list no files.
  void NothingToUpdate() {
    Write("product.ini", updatepeer::BuildDescription("1", {}));
    Describe("1", {});
  }
  // Takes the arguments without the program name, which is put in front here, and returns what
  // OnInitDialog returns.
  bool Open(std::vector<std::string> args) {
    args.insert(args.begin(), "KelvoUpdate");
    // The new dialog is built before the assignment destroys the old one. Tests that open several
    // therefore reset dialog_ first, so that two dialogs do not share the services.
    dialog_ = std::make_unique<UpdateDialog>(services_);
    dialog_->SetOnChanged([this] {
      // Repeats in a row are dropped, so the lists hold the changes as a user would see them. They
      // carry over from one Open to the next unless a test clears them.
      if (statuses_.empty() || statuses_.back() != dialog_->Status()) statuses_.push_back(dialog_->Status());
      if (headings_.empty() || headings_.back() != dialog_->Heading()) headings_.push_back(dialog_->Heading());
    });
    return dialog_->OnInitDialog(args);
  }
  // D and a second installation B whose programs are links to one file: the
  // terminals of both run the same executable, each in its own folder.
  void ShareOneProgramFileWithB() {
    ShareHelperThrough(At("bin/KelvoServerRiskControl"),
                       {At("KelvoServerRiskControl"), At("B/KelvoServerRiskControl")});
  }
  bool Seen(const std::vector<std::string>& texts, const std::string& text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // The texts of the prompts so far, in order, so a comparison also proves that no other prompt
  // came up.
  std::vector<std::string> Asked() const {
    std::vector<std::string> texts;
    for (auto& asked : prompt_.GetAsked()) texts.push_back(asked.text);
    return texts;
  }

  updatepeer::ScriptedUpdateServer server_;
  RecordingLogger log_;
  HookedPrompt prompt_;
  RecordingProcessControl processes_;
  ManualWndTimers timers_;
  UpdateDialog::Services services_;
  std::vector<Start> starts_;
  int slept_ = 0;
  WndPump pump_;
  std::unique_ptr<UpdateDialog> dialog_;
  // Declared after dialog_ and so destroyed before it; the reset in TearDown ends the dialog while
  // the lists its callback writes to still exist.
  std::vector<std::string> statuses_, headings_;
};

// Without arguments the result is type 0 with force 1, but once a type is given a missing force
// means 0. Numbers are read up to the first other character: "12x" gives 12, "3y" gives 3 and "x"
// gives 0.
TEST(UpdateDialogHelpers, CommandLineParse) {
  struct Case {
    std::vector<std::string> argv;
    int type, force;
  };
  for (const Case& c : std::vector<Case>{{{"KelvoUpdate"}, 0, 1},
                                         {{"KelvoUpdate", "2", "0"}, 2, 0},
                                         {{"KelvoUpdate", "2", "1"}, 2, 1},
                                         {{"KelvoUpdate", "2"}, 2, 0},
                                         {{"KelvoUpdate", "3"}, 3, 0},
                                         {{"KelvoUpdate", "7"}, 7, 0},
                                         {{"KelvoUpdate", "12x", "3y"}, 12, 3},
                                         {{"KelvoUpdate", "x", "1"}, 0, 1}}) {
    // The table holds no -1, so a value left unwritten would fail the comparison.
    int type = -1, force = -1;
    UpdateDialog::ParseCommandLine(c.argv, type, force);
    EXPECT_EQ(type, c.type) << c.argv.size();
    EXPECT_EQ(force, c.force) << c.argv.size();
  }
}

TEST(UpdateDialogHelpers, NormalizeUpdateUrlWithAStubResolver) {
  const UpdateDialog::Resolver resolve = [](const std::string& host) {
    return host == "update.example" ? std::string("10.1.2.3") : std::string();
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"http://update.example:8080/path", "http://10.1.2.3:8080/path"},
      {"update.example:80", "http://10.1.2.3:80"},
      {"update.example", "http://10.1.2.3"},
      // The look-up of the name together with its path fails: the name stays.
      {"http://update.example/path", "http://update.example/path"},
      {"unknown.example:81", "http://unknown.example:81"},
      {"http://192.168.1.5:8080/x", "http://192.168.1.5:8080/x"},
      {"192.168.1.5:8080", "192.168.1.5:8080"},
  };
  for (const auto& [url, normal] : cases) EXPECT_EQ(UpdateDialog::NormalizeUpdateUrl(url, resolve), normal) << url;
  // This goes through the system's own look-up and expects the IPv4 form of the address.
  EXPECT_EQ(UpdateDialog::ResolveHostAddress("localhost"), "127.0.0.1");
}

// One ending is removed, in small or capital letters: a.exe.exe keeps its first .exe. The dot
// belongs to the ending, so plain exe is left alone, while .exe leaves an empty name.
TEST(UpdateDialogHelpers, ConfiguredClientNameLosesItsExeEnding) {
  for (const auto& [configured, name] : std::vector<std::pair<std::string, std::string>>{
           {"KVClient.exe", "KVClient"}, {"KVClient.EXE", "KVClient"}, {"KVClient", "KVClient"},
           {"a.exe.exe", "a.exe"}, {".exe", ""}, {"exe", "exe"}}) {
    EXPECT_EQ(UpdateDialog::ClientNameOf(configured), name);
  }
}

// Runs one dialog for each command line. Force 1 picks ForceUpdate, type 3 picks UpdateThread and
// the others pick CheckUpate. With nothing to update, the dialog closes by itself except for type
// 0, which stays open on its final status.
TEST_F(UpdateDialogTest, CommandLinesChooseTheWorkerAndTheCourse) {
  NothingToUpdate();
  struct Case {
    std::vector<std::string> args;
    int type, force;
    const char* worker;
    bool closes;
  };
  for (const Case& c : std::vector<Case>{{{}, 0, 1, "ForceUpdate", false},
                                         {{"2", "0"}, 2, 0, "CheckUpate", true},
                                         {{"2", "1"}, 2, 1, "ForceUpdate", true},
                                         {{"2"}, 2, 0, "CheckUpate", true},
                                         {{"3"}, 3, 0, "UpdateThread", true},
                                         {{"7"}, 7, 0, "CheckUpate", true}}) {
    SCOPED_TRACE(c.worker + std::to_string(c.type));
    // Written anew for each case, because the case before may have removed the copy or overwritten
    // the updater.
    Write("prog/KelvoUpdate", "old updater");
    Write("prog/KelvoUpdate.copy", "new updater");
    // Type 3 is the start made by a hand-over, where the running program is the copy itself.
    if (c.type == 3) services_.ownPath = At("prog/KelvoUpdate.copy");
    Open(c.args);
    EXPECT_EQ(dialog_->UpdateType(), c.type);
    EXPECT_EQ(dialog_->ForceUpdate(), c.force);
    EXPECT_EQ(dialog_->WorkerName(), c.worker);
    EXPECT_EQ(dialog_->Title(), "期货交易终端升级");
    // Type 0 does not close, so its end is recognised by the final status together with an enabled
    // Close button.
    ASSERT_TRUE(pump_.Until([&] { return dialog_->Closed() || (dialog_->CloseEnabled() && !statuses_.empty() &&
                                                               statuses_.back() == "已最新"); }));
    EXPECT_EQ(dialog_->Closed(), c.closes);
    EXPECT_EQ(dialog_->Heading(), "没有要更新的文件");
    EXPECT_EQ(dialog_->Status(), "已最新");
    // Only the copy left by a hand-over replaces the updater; every other start removes it.
    EXPECT_EQ(Read("prog/KelvoUpdate"), c.type == 3 ? "new updater" : "old updater");
    EXPECT_EQ(std::filesystem::exists(At("prog/KelvoUpdate.copy")), c.type == 3);
    EXPECT_TRUE(starts_.empty());
    dialog_.reset();
    pump_.Drain();
    services_.ownPath = At("prog/KelvoUpdate");
    // Otherwise the final status of this case could end the next case's wait too early.
    statuses_.clear();
  }
  EXPECT_TRUE(log_.Has(3, "update version: [1.0.3.32]"));
  EXPECT_TRUE(log_.Has(3, "command:[KelvoUpdate 2 0]"));
  // Type 2 occurs with force 0 and force 1; this line belongs to the case with the arguments 2 and
  // 1.
  EXPECT_TRUE(log_.Has(3, "KelvoUpdate init UpdateType[2] ForceUpdate[1]"));
  EXPECT_TRUE(log_.Has(3, "KelvoUpdate Go"));
  EXPECT_TRUE(log_.Has(1, "<dbg>Copy " + At("prog/KelvoUpdate.copy") + " to " + At("prog/KelvoUpdate") + " success."));
}

// update.ini counts when it holds both the address and the id. If either is missing, both are
// looked for in trader.cfg: with the address INI and no id, the result is CFG with B2, not INI
// with B2. Where trader.cfg has no url element, the id B1 from update.ini remains but the address
// stays empty, and the dialog does not open.
TEST_F(UpdateDialogTest, SettingsPrecedenceAndItsLogLines) {
  // The two addresses differ in their path, which shows the file a result came from.
  const std::string ini = server_.BaseUrl() + "/INI";
  const std::string cfg = server_.BaseUrl() + "/CFG";
  const std::string cfgBroker = "<update><url>" + cfg + "</url><broker>B2</broker></update>";
  struct Case {
    const char* what;
    std::string addr, id;
    std::string traderCfg;  // empty: no file
    std::string url, broker;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      {"both in update.ini", ini, "B1", cfgBroker, ini, "B1", {}},
      {"id missing", ini, "", cfgBroker, cfg, "B2", {"<error> no find id from ini"}},
      {"addr missing", "", "B1", cfgBroker, cfg, "B2", {"<error> no find addr from ini"}},
      {"brokenid without broker", "", "",
       "<update><url>" + cfg + "</url><broker></broker></update><brokenid>B3</brokenid>", cfg, "B3",
       {"<error> no find addr from ini", "<error> no find id from ini"}},
      {"no update element", "", "", "<brokenid>B3</brokenid>", "", "",
       {"<error> no find addr from ini", "<error> no find id from ini", "<error> no find update info from trader.cfg"}},
      {"no url element: reading ends", "", "B1", "<update><broker>B2</broker></update>", "", "B1",
       {"<error> no find addr from ini", "<error> no find update info from trader.cfg"}},
      {"no trader.cfg", "", "", "", "", "",
       {"<error> no find addr from ini", "<error> no find id from ini", "<error>Load config file fail.",
        "<error> no find update info from trader.cfg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteIni(c.addr, c.id);
    // Removes the file of the case before, so that a case without trader.cfg really has none.
    std::filesystem::remove(At("trader.cfg"));
    if (!c.traderCfg.empty()) Write("trader.cfg", "<?xml version=\"1.0\"?>\n" + c.traderCfg + "\n");
    // The counts below must cover this case alone.
    log_.lines.clear();
    const bool open = Open({"0", "0"});
    // Without an address OnInitDialog returns false and the dialog is closed already.
    EXPECT_EQ(open, !c.url.empty());
    EXPECT_EQ(dialog_->Closed(), c.url.empty());
    EXPECT_EQ(dialog_->BaseUrl(), c.url);
    EXPECT_EQ(dialog_->BrokerId(), c.broker);
    for (const std::string& error : c.errors) EXPECT_TRUE(log_.Has(1, error)) << error;
    // Each of the four known errors that the case does not list must be absent, so an additional
    // error fails the test too.
    for (const char* error : {"<error> no find id from ini", "<error> no find addr from ini",
                              "<error> no find update info from trader.cfg", "<error>Load config file fail."}) {
      if (std::find(c.errors.begin(), c.errors.end(), error) == c.errors.end()) {
        EXPECT_EQ(log_.Count(error), 0) << error;
      }
    }
    dialog_.reset();
    pump_.Drain();
  }
  // Shows that the ending is also removed from a name read out of update.ini; the second start has
  // no name and gets the default.
  WriteIni(ini, "B1", "KVClient.EXE");
  Open({"0", "0"});
  EXPECT_EQ(dialog_->ClientName(), "KVClient");
  dialog_.reset();
  WriteIni(ini, "B1");
  Open({"0", "0"});
  EXPECT_EQ(dialog_->ClientName(), "KelvoServerRiskControl");
}

// Follows a check through to the finished upgrade: list the files, wait for the client to exit,
// download, install, report, start the client. The wait is driven by firing the timer by hand, so
// each step can be looked at.
TEST_F(UpdateDialogTest, CheckShowsTheSortedListThenTheUpgradeInstallsAndRestartsTheClientInD) {
  Write("product.ini", updatepeer::BuildDescription("1", {}));
  // Served in the order z, a, m, so the sorted list below cannot come about by chance.
  Describe("2", {Serve("z.dat", "zz"), Serve("a.dat", "aa"), Serve("m.dat", "mm")});
  Open({"2", "0"});
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Files().size() == 3; }));
  EXPECT_EQ(dialog_->Files(), (std::vector<std::string>{"a.dat", "m.dat", "z.dat"}));
  EXPECT_EQ(dialog_->Heading(), "检测到以下文件需要更新");
  EXPECT_EQ(dialog_->Status(), "完成: 0%");
  EXPECT_TRUE(dialog_->UpgradeEnabled());
  EXPECT_TRUE(Seen(headings_, "正在连接升级服务器..."));
  EXPECT_FALSE(dialog_->Closed());

  processes_.SetFound({4242});
  dialog_->OnUpgrade();
  // A client still running keeps the upgrade waiting (checked by the wait timer).
  EXPECT_EQ(dialog_->Status(), "等待客户端程序退出...");
  EXPECT_FALSE(dialog_->UpgradeEnabled());
  EXPECT_TRUE(timers_.IsTimerSet(dialog_->Handle(), UpdateDialog::kWaitTimer));
  // The client is still found, so the timer stays set and the worker is still the one of the
  // check.
  ASSERT_TRUE(timers_.Fire(dialog_->Handle(), UpdateDialog::kWaitTimer));
  pump_.Drain();
  EXPECT_EQ(dialog_->WorkerName(), "CheckUpate");
  processes_.SetFound({});
  // With no client left, this tick clears the timer and starts the upgrade.
  ASSERT_TRUE(timers_.Fire(dialog_->Handle(), UpdateDialog::kWaitTimer));
  pump_.Drain();
  EXPECT_FALSE(timers_.IsTimerSet(dialog_->Handle(), UpdateDialog::kWaitTimer));
  EXPECT_EQ(dialog_->WorkerName(), "UpdateThread");
  // One look by OnUpgrade and one for each of the two timer ticks make three.
  EXPECT_EQ(log_.Count("CheckRun[" + root_ + "]"), 3);

  // The success status must be showing already while the prompt is up, not after it is answered.
  prompt_.hook = [&](const std::string& text) {
    if (text == "升级成功!") {
      EXPECT_EQ(dialog_->Status(), "升级成功");
    }
  };
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Closed(); }));
  for (const char* status : {"正在下载: 0%", "下载完成", "开始安装升级文件", "升级成功"})
    EXPECT_TRUE(Seen(statuses_, status)) << status;
  EXPECT_EQ(Asked(), std::vector<std::string>{"升级成功!"});
  EXPECT_EQ(Read("a.dat"), "aa");
  EXPECT_EQ(Read("z.dat"), "zz");
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].path, root_ + "/KelvoServerRiskControl");
  // The client is started again with the single argument -1 and with the installation as its
  // working folder.
  EXPECT_EQ(starts_[0].args, std::vector<std::string>{"-1"});
  EXPECT_EQ(starts_[0].cwd, root_);
}

// Force 1 does not wait for the clients to exit but stops them. Both must be handed over in a
// single stop call, and each gets its own log line.
TEST_F(UpdateDialogTest, ARunStopsEveryClientOfDBeforeInstalling) {
  Write("product.ini", updatepeer::BuildDescription("1", {}));
  Describe("2", {Serve("a.dat", "aa")});
  processes_.SetFound({31, 32});
  Open({"2", "1"});
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Closed(); }));
  ASSERT_EQ(processes_.Stopped().size(), 1u);
  EXPECT_EQ(processes_.Stopped()[0], (std::vector<pid_t>{31, 32}));
  // The search is limited to the installation's folder, which keeps clients of the same name
  // elsewhere out of it.
  EXPECT_EQ(processes_.Searches()[0].folder, root_);
  EXPECT_EQ(processes_.Searches()[0].name, "KelvoServerRiskControl");
  EXPECT_TRUE(log_.Has(3, "Stop client [31][" + root_ + "/KelvoServerRiskControl]"));
  EXPECT_TRUE(log_.Has(3, "Stop client [32][" + root_ + "/KelvoServerRiskControl]"));
  EXPECT_EQ(Read("a.dat"), "aa");
  EXPECT_EQ(starts_.size(), 1u);
}

// Uses real processes instead of the recording ones. Two helpers carry the client's file name in
// different folders, and the one in root_ alone may receive SIGTERM.
TEST_F(UpdateDialogTest, TheRealClientOfDIsStoppedAndStartedAgainWithMinusOne) {
  Write("product.ini", updatepeer::BuildDescription("1", {}));
  Describe("2", {Serve("a.dat", "aa")});
  CopyHelperTo(At("KelvoServerRiskControl"));
  std::filesystem::create_directories(At("other"));
  CopyHelperTo(At("other/KelvoServerRiskControl"));
  HelperProcess client(At("KelvoServerRiskControl"));
  HelperProcess elsewhere(At("other/KelvoServerRiskControl"));
  ASSERT_TRUE(client.Running() && elsewhere.Running());
  ProcessControl processes;
  services_.processes = &processes;
  services_.start = nullptr;  // the real start
  HelperRecord record(At("started.fifo"));
  // Set before Open because the restarted client inherits it and reports its folder and arguments
  // there; a normal start gives root_, a bar and -1. It is removed once the dialog has closed, so
  // later helpers do not inherit it.
  setenv("KVHELPER_RECORD", record.Path().c_str(), 1);
  Open({"2", "1"});
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Closed(); }));
  unsetenv("KVHELPER_RECORD");
  EXPECT_EQ(record.Read(), root_ + "|-1");
  EXPECT_EQ(client.EndSignal(), SIGTERM);
  EXPECT_TRUE(elsewhere.Running()) << "another installation's client";
  EXPECT_EQ(Read("a.dat"), "aa");
}

// Both terminals run the same executable file, so that file cannot tell them apart. The one
// started in root_ must be stopped, the one started in B must live on.
TEST_F(UpdateDialogTest, OfTwoInstallationsOfOneProgramFileARunStopsOnlyTheTerminalOfD) {
  Write("product.ini", updatepeer::BuildDescription("1", {}));
  Describe("2", {Serve("a.dat", "aa")});
  ShareOneProgramFileWithB();
  HelperProcess client(At("KelvoServerRiskControl"), HelperProcess::InFolder(root_));
  HelperProcess otherDesk(At("B/KelvoServerRiskControl"), HelperProcess::InFolder(At("B")));
  ASSERT_TRUE(client.Running() && otherDesk.Running());
  ProcessControl processes;
  services_.processes = &processes;
  Open({"2", "1"});
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Closed(); }));
  // The log line is built from the pid and the path in root_, so B's pid appearing with that same
  // path would reveal a mix-up.
  EXPECT_TRUE(log_.Has(3, "Stop client [" + std::to_string(client.Pid()) + "][" + root_ + "/KelvoServerRiskControl]"));
  EXPECT_FALSE(log_.Has(3, "Stop client [" + std::to_string(otherDesk.Pid()) + "][" + root_ +
                               "/KelvoServerRiskControl]"));
  EXPECT_EQ(client.EndSignal(), SIGTERM);
  EXPECT_TRUE(otherDesk.Running()) << "B's terminal";
  EXPECT_EQ(Read("a.dat"), "aa");
  EXPECT_EQ(starts_.size(), 1u);
}

// The counterpart for the check: if B's terminal counted as a client of root_, OnUpgrade would set
// the wait timer and the run would hang until that terminal exits.
TEST_F(UpdateDialogTest, TheUpgradeDoesNotWaitForTheTerminalOfAnotherInstallationOfTheSameProgramFile) {
  Write("product.ini", updatepeer::BuildDescription("1", {}));
  Describe("2", {Serve("a.dat", "aa")});
  ShareOneProgramFileWithB();
  HelperProcess otherDesk(At("B/KelvoServerRiskControl"), HelperProcess::InFolder(At("B")));
  ASSERT_TRUE(otherDesk.Running());
  ProcessControl processes;
  services_.processes = &processes;
  Open({"2", "0"});
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Files().size() == 1; }));
  dialog_->OnUpgrade();
  EXPECT_NE(dialog_->Status(), "等待客户端程序退出...");
  EXPECT_FALSE(timers_.IsTimerSet(dialog_->Handle(), UpdateDialog::kWaitTimer));
  ASSERT_EQ(dialog_->WorkerName(), "UpdateThread") << "the run started at once";
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Closed(); }));
  EXPECT_EQ(Read("a.dat"), "aa");
  EXPECT_TRUE(otherDesk.Running()) << "B's terminal";
}

// The stop error ends the run before a file is touched, so a.dat keeps its old content and no
// client is started.
TEST_F(UpdateDialogTest, AFailedStopInstallsNothingAndClosesOnceTheWorkerEnded) {
  Write("product.ini", updatepeer::BuildDescription("1", {}));
  Write("a.dat", "old");
  Describe("2", {Serve("a.dat", "new")});
  processes_.SetFound({77});
  // The recording processes now fail their stop with this error, whose number must show up in the
  // log line checked below.
  processes_.SetStopError(EPERM);
  bool refused = false;
  prompt_.hook = [&](const std::string& text) {
    if (text != "升级失败") return;
    EXPECT_EQ(dialog_->Status(), "失败");
    EXPECT_TRUE(dialog_->UpgradeEnabled());
    EXPECT_TRUE(dialog_->CloseEnabled());
    // The Close button is already enabled here, yet the request is refused while the prompt is
    // open; the dialog closes afterwards, once the worker has ended.
    refused = !dialog_->RequestClose();
  };
  Open({"2", "1"});
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Closed(); }));
  EXPECT_TRUE(refused) << "no close while the run is in its install";
  EXPECT_EQ(Asked(), std::vector<std::string>{"升级失败"});
  EXPECT_TRUE(log_.Has(3, "Kill Process fail. Error code:[" + std::to_string(EPERM) + "]"));
  EXPECT_TRUE(log_.Has(1, "<error>The client program did not stop."));
  EXPECT_EQ(Read("a.dat"), "old");
  EXPECT_TRUE(starts_.empty());
}

// The installed files are in place but the description is not: the dialog
// shows a failed upgrade and neither claims success nor restarts the client.
TEST_F(UpdateDialogTest, ADescriptionThatCannotBePutInPlaceShowsAFailedUpgrade) {
  // Writing keep below it makes product.ini a folder, so the new description cannot take its
  // place.
  Write("product.ini/keep", "a folder where the description belongs");
  Describe("2", {Serve("a.dat", "aa")});
  Open({"2", "1"});
  // Closing also ends the wait, so a wrong outcome fails at the checks below instead of running
  // into the time limit.
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Status() == "升级失败" || dialog_->Closed(); }));
  pump_.Drain();
  EXPECT_EQ(dialog_->Status(), "升级失败");
  EXPECT_FALSE(Seen(statuses_, "升级成功"));
  EXPECT_FALSE(dialog_->Closed());
  EXPECT_TRUE(dialog_->UpgradeEnabled());
  // The first prompt announces the return to the earlier state, the second says that no file was
  // found to restore; a.dat did not exist before this run.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"升级失败，将版本回退到升级前!", "没有找到可恢复的文件!"}));
  EXPECT_TRUE(starts_.empty());
}

// No description is set on the server, so the request brings no usable answer. Type 2 then closes
// by itself, while type 0 stays open with its message.
TEST_F(UpdateDialogTest, NoAnswerFromTheServerClosesUnlessTypeZero) {
  for (const std::string type : {"2", "0"}) {
    Open({type, "0"});
    ASSERT_TRUE(pump_.Until([&] { return dialog_->Closed() || dialog_->Heading() == "无法获得升级服务器信息"; }));
    pump_.Drain();
    EXPECT_EQ(dialog_->Heading(), "无法获得升级服务器信息");
    EXPECT_EQ(dialog_->Closed(), type == "2") << type;
    EXPECT_TRUE(log_.Has(1, "<error>Fail to get the server info."));
    // For type 0 the request must be accepted, because no run is under way any more; for type 2
    // the dialog is closed already and the result does not matter.
    EXPECT_TRUE(dialog_->RequestClose() || type == "2");
    dialog_.reset();
  }
}

// Type 7 takes the same course as a check, but the file list stays empty although there is a file
// to update.
TEST_F(UpdateDialogTest, TypeSevenListsNothingButOffersTheUpgrade) {
  Write("product.ini", updatepeer::BuildDescription("1", {}));
  Describe("2", {Serve("a.dat", "aa")});
  Open({"7"});
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Heading() == "检测到以下文件需要更新"; }));
  pump_.Drain();
  EXPECT_TRUE(dialog_->Files().empty());
  EXPECT_TRUE(dialog_->UpgradeEnabled());
  EXPECT_FALSE(dialog_->Closed());
}

// The messages are posted by hand, so the amounts are exact. Of a total of 1000, four times 50
// make 5, 10, 15 and 20 percent, and of these 10 and 20 are shown. With a total of 0 there is no
// percentage to work out, and the status stays at 0%.
TEST_F(UpdateDialogTest, ProgressMovesInStepsOfTenAndNotWithoutATotal) {
  for (const std::string total : {"1000", "0"}) {
    SCOPED_TRACE(total);
    Write("product.ini", updatepeer::BuildDescription("1", {}));
    Describe("2", {Serve("a.dat", "aa", total)});
    Open({"2", "0"});
    ASSERT_TRUE(pump_.Until([&] { return dialog_->Files().size() == 1; }));
    ASSERT_EQ(dialog_->Engine()->TotalSize(), std::stoi(total));
    // Open and the check have added entries of their own, and so did the round before; the
    // comparisons below expect the messages from here on.
    statuses_.clear();
    const WndHandle wnd = dialog_->Handle();
    // If this 500 were counted, the first step shown would be 55% instead of 10%.
    PostWndMessage(wnd, UM_DownloadProgress, 500, 0);  // no download under way: nothing
    PostWndMessage(wnd, UM_DownloadStarted, 0, 0);
    for (int i = 0; i < 4; ++i) PostWndMessage(wnd, UM_DownloadProgress, 50, 0);
    pump_.Drain();
    if (total == "1000") {
      EXPECT_EQ(statuses_, (std::vector<std::string>{"完成: 0%", "正在下载: 0%", "正在下载: 10%", "正在下载: 20%"}));
      // 200 and 90 make 290 of 1000, which is 29 percent and nine points above the 20 shown last.
      PostWndMessage(wnd, UM_DownloadProgress, 90, 0);  // 29: nothing
      pump_.Drain();
      EXPECT_EQ(dialog_->Status(), "正在下载: 20%");
      // Each step is at least ten points from the last one shown: 34, 44 ... 94, then 99 is too close.
      for (int i = 0; i < 14; ++i) PostWndMessage(wnd, UM_DownloadProgress, 50, 0);
      pump_.Drain();
      EXPECT_EQ(dialog_->Status(), "正在下载: 94%");
      EXPECT_EQ(dialog_->Progress(), 94);
    } else {
      EXPECT_EQ(statuses_, (std::vector<std::string>{"完成: 0%", "正在下载: 0%"}));
      EXPECT_EQ(dialog_->Progress(), 0);
    }
    PostWndMessage(wnd, UM_DownloadFinished, 0, 0);
    pump_.Drain();
    EXPECT_EQ(dialog_->Status(), "下载完成");
    // Finishing sets the bar to 100 whatever was counted, even where no percentage could be shown.
    EXPECT_EQ(dialog_->Progress(), 100);
    dialog_.reset();
  }
}

// The step is measured from the last value shown. 100 of 1000 is exactly ten points above 0 and is
// shown; 90 more make 19, nine points further, and are not.
TEST_F(UpdateDialogTest, ProgressShowsNothingForNineteenAfterTen) {
  Write("product.ini", updatepeer::BuildDescription("1", {}));
  Describe("2", {Serve("a.dat", "aa", "1000")});
  Open({"2", "0"});
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Files().size() == 1; }));
  const WndHandle wnd = dialog_->Handle();
  PostWndMessage(wnd, UM_DownloadStarted, 0, 0);
  PostWndMessage(wnd, UM_DownloadProgress, 100, 0);
  PostWndMessage(wnd, UM_DownloadProgress, 90, 0);
  pump_.Drain();
  EXPECT_EQ(dialog_->Status(), "正在下载: 10%");
  EXPECT_EQ(dialog_->Progress(), 10);
}

// The close message ends the dialog without the restart that follows a finished upgrade, so the
// client is not started.
TEST_F(UpdateDialogTest, AHandOverClosesWithoutStartingTheClient) {
  NothingToUpdate();
  Open({"0", "0"});
  ASSERT_TRUE(pump_.Until([&] { return dialog_->Heading() == "没有要更新的文件"; }));
  PostWndMessage(dialog_->Handle(), UpdateDialog::kWmClose, 0, 0);
  pump_.Drain();
  EXPECT_TRUE(dialog_->Closed());
  EXPECT_TRUE(starts_.empty());
}

// The folder prog/missing does not exist, so each attempt to copy the program from there fails.
// Ten attempts with a pause of 1000 ms each make the 10000 ms counted by the sleep stub. The user
// is then told, and no worker is started.
TEST_F(UpdateDialogTest, ReplaceOwnExecutableThatNeverSucceedsTellsTheUserAndStaysIdle) {
  NothingToUpdate();
  services_.ownPath = At("prog/missing/KelvoUpdate.copy");
  Open({"3"});
  // Checked without running the pump: the attempts are all made inside OnInitDialog, before Open
  // returns.
  EXPECT_EQ(slept_, 10 * 1000);
  EXPECT_EQ(log_.Count("<dbg>Module file name:[" + At("prog/missing/KelvoUpdate.copy") + "]"), 10);
  EXPECT_EQ(Asked(), std::vector<std::string>{
                         "升级出错，请打开: 我在电脑(计算机)->右键“管理”->“服务与应用程序”->服务,将 “Application "
                         "Experience” 服务设置为自动启动，然后重启软件"});
  EXPECT_FALSE(dialog_->Closed());
  EXPECT_TRUE(dialog_->UpgradeEnabled());
  // An empty name means that no update was begun, so the failed replacement is not followed by a
  // run of the old program.
  EXPECT_TRUE(dialog_->WorkerName().empty());
}

}  // namespace
