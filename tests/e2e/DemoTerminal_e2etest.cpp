// The demo end to end: the scripted risk server and quote front serve the
// demo book made for today, the terminal starts in a temporary installation
// folder as its program does, logs in through the login dialog's model, runs
// the start-up chain, and shows its main frame. Then either the panes must
// hold every account of the book, accounts must reach the warning and the
// force-close level as the stream runs (faster than the demo's two quotes a
// second), and the market view must show every instrument with a last price,
// with the main frame's screenshot saved at the end; or the account-detail
// panes must show one account's day of the book as a user asks for it, and
// the forced cancels they send must reach the risk server's record; or the
// operation-account pane must show the risk engine's figures of the account
// whose SHFE position holds lots of today, and clearing that account through
// the clear dialog must reach the record as closes of yesterday's and then
// today's lots; or the fund account whose largest position the book placed
// to lose over the demo's per-trade threshold must show its alert in the
// accounts-at-risk pane and in the positions pane's alert dialog.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>
#include <QFileDialog>
#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AccountGridColumns.h"
#include "CAccountInfoView.h"
#include "AccountKey.h"
#include "AccountRiskState.h"
#include "AccountRiskStateList.h"
#include "CAccountOrderView.h"
#include "CClearPosConfirmDlg.h"
#include "CGradientButton.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRows.h"
#include "CKelvoServerRiskControlApp.h"
#include "CLoginDlg.h"
#include "CNameInputDlg.h"
#include "CBatchGroupSetDlg.h"
#include "CKelvoReportRow.h"
#include "CNearDeliveryPosDlg.h"
#include "CVirtualAccountSelectDlg.h"
#include "CLoginDlgWidget.h"
#include "CMainFrame.h"
#include "CMarketInfoView.h"
#include "CMessageView.h"
#include "CMessageViewWidget.h"
#include "CPosDetailView.h"
#include "CRealAccountView.h"
#include "CRealGroupView.h"
#include "CRemarkEditDlgWidget.h"
#include "CRiskAccountView.h"
#include "CTradeDetailView.h"
#include "CVirtualAccountView.h"
#include "VirtualBatchAccountGroup.h"
#include "BatchAccountGroup.h"
#include "FundGridColumns.h"
#include "VirtualBatchRow.h"
#include "CProfitRatioAlertDlg.h"
#include "CommandRegistry.h"
#include "CommonHelpers.h"
#include "DemoBook.h"
#include "DemoDeskBook.h"
#include "DemoMoneyFeed.h"
#include "DemoSettings.h"
#include "DialogShellWindows.h"
#include "ExportAllTracker.h"
#include "ExternalOrderRecord.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorClientLibrary.h"
#include "GbkText.h"
#include "KelvoApplication.h"
#include "ConfigDB.h"
#include "KelvoDB.h"
#include "KelvoDBLoader.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "MonitorMessageRows.h"
#include "Kelvo_Base.h"
#include "LoginSharedFields.h"
#include "DockingPane.h"
#include "MainFrameWindow.h"
#include "MonitorApi.h"
#include "PaneLayout.h"
#include "OsFiles.h"
#include "PeriodTimer.h"
#include "PostWndMessage.h"
#include "QtPrompt.h"
#include "QtWndTimers.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RealGroup.h"
#include "ReportCell.h"
#include "ReportGridWidget.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigManager.h"
#include "SessionObjects.h"
#include "ShellMainFrame.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

namespace fs = std::filesystem;

// The demo's rate is 2 quotes a second per instrument; ten times that runs
// the book's first two minutes in twelve seconds. KELVO_DEMO_RATE sets
// another, and KELVO_DEMO_HOLD_SECONDS keeps the frame running that long
// after it was shown (for the demo's figures at its own rate).
constexpr double kRate = 20;
// How long the whole run may take before the test gives up, beyond the hold.
constexpr int kDeadlineMs = 150000;

// Gives the fallback when the variable is unset or empty. A set value goes through atof, so text
// that does not start with a number reads as 0 and not as the fallback: KELVO_DEMO_RATE=5 gives 5,
// an empty KELVO_DEMO_RATE gives the caller's default.
double EnvNumber(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atof(text) : fallback;
}

// The folder is fixed at build time by a macro. ExecProgram appends a slash and the program's
// name, so the value must be the bare folder.
const std::string kBin = KELVO_BIN_DIR;

// In a child: becomes the program of bin.
[[noreturn]] void ExecProgram(const std::string& name, const std::vector<std::string>& args) {
  // The pointers refer into path and args, which both live until execv replaces the process. execv
  // takes pointers to non-const characters, hence the casts, and finds the end of the list by the
  // null pointer pushed last.
  std::vector<char*> argv;
  const std::string path = kBin + "/" + name;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  // Reached only when execv failed. _exit leaves the forked child without running the test
  // program's exit handlers or flushing its copied output buffers a second time. RunProgram
  // returns the 127 like any other exit code, so a comparison with 0 fails.
  _exit(127);
}

// A program of bin run to its end with KELVO_HOME set; its exit code.
int RunProgram(const std::string& name, const std::vector<std::string>& args, const std::string& home) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Set after the fork, so KELVO_HOME changes in the child alone and the test process keeps its
    // own environment.
    setenv("KELVO_HOME", home.c_str(), 1);
    // Drops the tool's standard output and leaves its error output visible. When /dev/null cannot
    // be opened the output simply stays where the test's own goes.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    ExecProgram(name, args);
  }
  int status = 0;
  // A failed fork, a failed wait and a child ended by a signal all give -1, so a caller that
  // compares with 0 accepts only a program that exited by itself with code 0.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A peer program on a free loopback port, stopped (by its id) when done.
class Peer {
 public:
  // Stop may already have run through DemoDesk. It sets m_pid and m_out back to -1, so the second
  // call finds nothing to stop and nothing to close.
  ~Peer() { Stop(); }
  // Reads the "<name> listening on HOST:PORT" line it prints once it listens.
  bool Start(const std::string& name, const std::vector<std::string>& args) {
    // out[0] is the read end kept by the test, out[1] the write end that becomes the child's
    // standard output.
    int out[2];
    if (pipe(out) != 0) return false;
    m_pid = fork();
    if (m_pid == 0) {
      // The child needs the write end only as its standard output. Both original descriptors are
      // closed before the program starts, so it inherits no further copies of this pipe.
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      ExecProgram(name, args);
    }
    // The parent must let go of its write end. A read reports end of file only when no process
    // holds that end any more; kept open here, it would leave the line loop below and the drain in
    // Stop waiting for good once the child has exited.
    close(out[1]);
    if (m_pid < 0) {
      close(out[0]);
      return false;
    }
    // Stored before the first line is read, so that a start that fails further down still leaves
    // both the process and the pipe to Stop, at the latest through the destructor.
    m_out = out[0];
    // Read byte by byte, so nothing after the newline is taken out of the pipe; later output stays
    // there for Stop to collect. A program that exits early gives end of file, the line stays
    // short and the marker test below fails.
    std::string line;
    char c = 0;
    while (read(m_out, &c, 1) == 1 && c != '\n') line += c;
    // For the name riskserver the line "riskserver listening on HOST:40123" leaves "HOST:40123",
    // which is cut into the host and the port "40123". The port has to be read back because the
    // peers are started with port 0 and the system picks one.
    const std::string marker = name + " listening on ";
    if (line.rfind(marker, 0) != 0) return false;
    const std::string address = line.substr(marker.size());
    // The last colon is the one before the port, so a host that itself contains colons stays
    // whole.
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos) return false;
    m_host = address.substr(0, colon);
    m_port = address.substr(colon + 1);
    return true;
  }
  // What it printed after its first line is kept.
  void Stop() {
    // The order is signal, read to the end, wait. Were the wait first, a child still writing on
    // its way out could block on a full pipe, and waitpid would never return.
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      char buffer[256];
      for (ssize_t n; m_out >= 0 && (n = read(m_out, buffer, sizeof buffer)) > 0;) m_rest.append(buffer, static_cast<size_t>(n));
      waitpid(m_pid, nullptr, 0);
      m_pid = -1;
    }
    if (m_out >= 0) close(m_out);
    m_out = -1;
  }
  // Filled by Stop, which reads the pipe to its end; before that it is empty even when the program
  // has printed more.
  const std::string& Rest() const { return m_rest; }
  // Host and port are set by a Start that returned true and are empty before that. DemoDesk writes
  // them into config.dat.
  const std::string& Host() const { return m_host; }
  const std::string& Port() const { return m_port; }

 private:
  // -1 in either field means there is nothing to stop or close. A failed fork also returns -1, so
  // that case needs no special treatment in Stop.
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_rest;
  std::string m_host;
  std::string m_port;
};

// What the run saw.
struct Seen {
  // Both flags are set by DemoWindows: the first just before the login handler is called, the
  // second once the main frame has been shown. A false value after the run tells how far the
  // start-up came.
  bool loginDriven = false;
  bool frameShown = false;
  // These four flags are latched. Once true they stay true, even when a later look finds an
  // account back inside its line, because the test asks whether the level was reached and not
  // whether it lasted.
  bool panesFilled = false;
  bool warning = false;     // an operation account at warning level
  bool forceClose = false;  // an operation account at force-close level
  bool fundAtRisk = false;  // a fund account below its margin
  std::string missing;      // what the panes still lacked at the end
  // Milliseconds from the start of the run, on the test's steady clock. 0 means the event was not
  // seen.
  double panesFilledMs = 0;
  double warningMs = 0;
  double forceCloseMs = 0;
  // Overwritten as the looks go on, so after the run these hold the counts of the last look that
  // took them and not a maximum.
  size_t marketRows = 0;
  int fundAccounts = 0;
  int operationAccounts = 0;
  std::vector<std::string> warningAccounts;
  std::vector<std::string> forceCloseAccounts;
  // At the last look.
  int atWarning = 0;
  // Unlike the latched flags, these counts start from 0 at each look and can fall again when the
  // quotes turn.
  int atForceClose = 0;
  int fundsAtRisk = 0;
  // Both on the same clock as the times above. The hold is measured from shownMs, and the summary
  // prints the difference of the two in seconds.
  double shownMs = 0;
  double endMs = 0;
  // True only if the grabbed picture was written to its file, so it also stays false when there
  // was no frame to grab.
  bool saved = false;
};

// The program's windows, with the login driven through its model and the
// main frame kept at hand for the checks.
class DemoWindows : public DialogShellWindows {
 public:
  DemoWindows(KelvoPrompt& prompt, Seen& seen) : DialogShellWindows(prompt), m_prompt(prompt), m_seen(seen) {}
  // The application is built with a reference to these windows, so its pointer can be handed in
  // only afterwards. CreateMainFrame dereferences it; SetApp must therefore come before the
  // application starts up.
  void SetApp(CKelvoServerRiskControlApp* app) {
    m_app = app;
    SetApplication(app);
  }

  // Runs the real dialog widget over the model. A zero timer is queued before exec and fires
  // inside the dialog's own event loop, where it fills the model and calls the login handler
  // directly. The user id, password and style name go back to the caller only when the dialog
  // ended with OK; after a cancel the caller's fields keep what they had.
  int RunLoginDlg(LoginSharedFields& fields, std::string& styleName) override {
    QtWndTimers timers;
    CLoginDlg model(LoginServices(), fields, m_prompt, timers);
    int result = CLoginDlg::kIdCancel;
    {
      // The widget works on the model, so it gets an inner scope and is gone before the model's
      // results are read below.
      CLoginDlgWidget dialog(model);
      // Once the dialog runs: the demo login typed into the model and its button pressed.
      QTimer::singleShot(0, &dialog, [this, &model] {
        model.m_strUserID = "demo";
        model.m_strPassword = "demo";
        m_seen.loginDriven = true;
        model.OnBnClickedLogin();
      });
      result = dialog.exec();
    }
    if (result != CLoginDlg::kIdOk) return kIdCancel;
    fields.m_strUserID = model.m_strUserID;
    fields.m_strPassword = model.m_strPassword;
    styleName = model.m_strStyleName;
    return kIdOk;
  }
  // A frame whose Create failed is dropped at once, so Frame() returns null and a tick is not
  // given a half-made frame.
  bool CreateMainFrame() override {
    m_frame = std::make_unique<ShellMainFrame>(*m_app);
    if (m_frame->Create()) return true;
    m_frame.reset();
    return false;
  }
  // The callback runs after the frame is on screen. RunTerminal starts its watch there, so without
  // this call no tick happens and no step of a test begins.
  void ShowMainFrame(const char* title) override {
    if (!m_frame) return;
    m_frame->Show(title);
    m_seen.frameShown = true;
    if (m_onShown) m_onShown();
  }
  // From here on Frame() is null, and the next tick passes that null on in its Terminal.
  void DeleteMainFrame() override { m_frame.reset(); }
  void CloseMainWindow() override {
    if (m_frame) m_frame->Close();
  }
  // The frame stays owned by this object. The pointer is good until DeleteMainFrame, which is why
  // RunTerminal asks for it again at each tick.
  ShellMainFrame* Frame() const { return m_frame.get(); }
  void OnShown(std::function<void()> shown) { m_onShown = std::move(shown); }

 private:
  // Both refer to objects of the callers, the prompt in RunTerminal and the Seen of the test, and
  // must outlive these windows.
  KelvoPrompt& m_prompt;
  Seen& m_seen;
  CKelvoServerRiskControlApp* m_app = nullptr;
  std::unique_ptr<ShellMainFrame> m_frame;
  // Empty until OnShown is called; ShowMainFrame tests it before the call, since calling an empty
  // std::function throws.
  std::function<void()> m_onShown;
};

// Looks a pane's view up by its number and casts it to the type the caller expects. The result is
// null without a frame, and null for a view that is of another type, so a step that tests the
// pointer goes on waiting and does not touch a wrong object.
template <class View>
View* ViewOf(ShellMainFrame* frame, int pane) {
  return frame != nullptr ? dynamic_cast<View*>(frame->GetFrame().GetView(pane)) : nullptr;
}

// The book's instrument ids.
std::vector<std::string> BookInstruments(const std::string& path) {
  // Returns the ids in the order of the file, one for each line that begins with "instrument ". A
  // file that cannot be opened gives an empty list, which the first test turns down by demanding
  // at least 28.
  std::vector<std::string> ids;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("instrument ", 0) != 0) continue;
    // "InstrumentID=" has 13 characters, so the id starts 13 past the match and runs to the next
    // space. In "instrument InstrumentID=cu2501 ExchangeID=SHFE" that gives "cu2501". With the id
    // at the end of the line there is no space to find, and the oversized length is cut off at the
    // line's end. The field must be present in each instrument line.
    const size_t at = line.find("InstrumentID=");
    ids.push_back(line.substr(at + 13, line.find(' ', at) - at - 13));
  }
  return ids;
}

// rfind with position 0 can match only at the start of the line, which makes it a prefix test. The
// prefixes may be nested: "investor InvestorID=" also counts the lines that "investor
// InvestorID=91" counts, and the first test subtracts one from the other. An unreadable file
// counts as 0.
int CountLines(const std::string& path, const std::string& prefix) {
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

// A temporary installation folder with config.dat holding the demo's
// settings (DemoSettings.h) and today's demo book,
// both peers serving the book on free loopback ports as scripts/run starts
// them, and their addresses in config.dat. With a record file the risk
// server writes every trading request it receives there. The folder goes
// at the end; KELVO_DEMO_KEEP keeps it (its logs) for a look.
class DemoDesk {
 public:
  // The peers are stopped before the folder is removed, because the risk server may still be
  // writing its record there. An empty home means no folder was made, and nothing is removed then.
  ~DemoDesk() {
    Stop();
    if (home.empty()) return;
    // With an error code remove_all reports a failure instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    if (std::getenv("KELVO_DEMO_KEEP") == nullptr) {
      fs::remove_all(home, ignored);
    } else {
      std::printf("demo run: kept %s\n", home.c_str());
    }
  }
  // A failed step fails the test fatally.
  void Start(const std::string& rate, bool recording) {
    // mkdtemp replaces the six X in place, so the template has to be a writable array and not a
    // string literal.
    char folder[] = "/tmp/kelvo-demo-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    home = folder;
    book = home + "/demo.book";
    // Runs before demobook, which is then given the path of config.dat in the same folder.
    // KELVO_HOME, set by RunProgram, tells the tools which installation they work on.
    ASSERT_EQ(RunProgram("ConfigDbUpgrade", {}, home), 0);
    // The book and the demo's settings, as scripts/run makes them.
    orders = home + "/batch-orders.csv";
    ASSERT_EQ(RunProgram("demobook", {"--out", book, "--config", home + "/config.dat", "--orders", orders}, home), 0);
    // Unix time in seconds with three decimals. Both peers get this one text, so risk server and
    // quote front are given the same start of the stream and not the moment each happened to be
    // launched.
    char start[32];
    std::snprintf(start, sizeof start, "%.3f",
                  std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    // Port 0 lets the system choose a free port, so two runs at the same time do not collide.
    std::vector<std::string> riskArgs = {"--host", "127.0.0.1", "--port", "0", "--book", book, "--rate", rate,
                                         "--start", start};
    // record stays empty without recording. A test that looks for requests through
    // RecordedRequests has to pass true, or it would wait for lines that nobody writes.
    if (recording) {
      record = home + "/record.jsonl";
      riskArgs.insert(riskArgs.end(), {"--record", record});
    }
    // An ASSERT leaves only this function, not the test that called it. The tests therefore wrap
    // Start in ASSERT_NO_FATAL_FAILURE, so that they do not go on with half a desk.
    ASSERT_TRUE(risk.Start("riskserver", riskArgs));
    ASSERT_TRUE(quotes.Start("quotefront", {"--host", "127.0.0.1", "--port", "0", "--book", book, "--rate", rate,
                                            "--start", start}));
    // The ports are known only once both peers are listening, so the addresses are written last,
    // and before the terminal opens config.dat.
    ASSERT_EQ(RunProgram("ConfigDbAddress", {risk.Host(), risk.Port()}, home), 0);
    ASSERT_EQ(RunProgram("ConfigDbAddress", {"--market", quotes.Host(), quotes.Port()}, home), 0);
  }
  // May be called more than once. The first test calls it before it prints quotes.Rest(), which is
  // filled only when that peer has been stopped.
  void Stop() {
    quotes.Stop();
    risk.Stop();
  }

  std::string home;
  std::string book;
  std::string orders;  // the batch proxy-order file beside the book
  std::string record;
  Peer risk;
  Peer quotes;
};

// What a watch of the running terminal is given.
struct Terminal {
  CKelvoServerRiskControlApp& app;
  ShellMainFrame* frame;  // null before the frame is made and after it went
  // A tick that has seen enough stops this timer before it ends the loop or schedules more work;
  // otherwise the next tick, 100 ms later, would do the same again.
  QTimer& watch;
};

// Runs the terminal in home as the program's main does, the login driven
// through the dialog's model. Once the frame is shown, shown is called and
// then tick between the frame's events every 100 ms; tick ends the event
// loop when it has seen what it waits for.
void RunTerminal(const std::string& home, Seen& seen, const std::function<void()>& shown,
                 const std::function<void(Terminal&)>& tick) {
  // The old working folder is kept because chdir acts on the whole test process, and the next test
  // must start from where this one did. If chdir fails, the ASSERT returns before anything has
  // been initialised that would need cleaning up.
  const fs::path before = fs::current_path();
  ASSERT_EQ(chdir(home.c_str()), 0);
  OsLayer::SetProgramFolder(home.c_str());
  // Comes before the block and has its counterpart after it. Each object made between the braces,
  // the Qt application included, is destroyed before the cleanup calls run.
  kvbase_init();
  {
    // Qt's application object works with the caller's argc and argv for as long as it lives, so
    // both are locals declared before it.
    int argc = 1;
    char name[] = "KelvoServerRiskControl";
    char* argv[] = {name, nullptr};
    KelvoApplication application(argc, argv);
    // The declaration order follows the dependencies: windows refers to prompt, and app to both.
    // Destruction runs the other way round, so none of them outlives what it refers to.
    QtPrompt prompt;
    DemoWindows windows(prompt, seen);
    CKelvoServerRiskControlApp app(windows, prompt);
    windows.SetApp(&app);
    // A count of 0 with argv moved past the program name: the terminal is started without options.
    app.ParseCommandLine(0, argv + 1);
    // These hooks and the library path are in place before InitInstance, so they are there when
    // the start-up reaches for them.
    app.SetClientLibraryStartup([] { KVMonitorClientStartup(); });
    app.SetDBLibraryPath(KELVODB_LIBRARY);
    app.SetLoopExit([] { QCoreApplication::exit(); });
    // The call is queued to the application object and so runs in the thread of the event loop,
    // between other events and not in the middle of one. The captured reference is to a local of
    // this block, which outlives app.
    app.SetUiThreadCall([&application](std::function<void()> call) {
      QMetaObject::invokeMethod(&application, std::move(call), Qt::QueuedConnection);
    });
    // The watch ticks in the UI thread. A tick can thus read the models between two events, but as
    // long as it runs the frame handles none; waiting in place would hold up the very thing waited
    // for. A modal dialog must not be opened directly from a tick for the same reason: the tick
    // would not return until it closed.
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      // Built anew at each tick, because the frame can go away between two of them.
      Terminal terminal{app, windows.Frame(), watch};
      tick(terminal);
    });
    // The watch starts here and not before InitInstance, so a tick does not run while the login
    // dialog's own event loop is turning.
    windows.OnShown([&] {
      shown();
      watch.start();
    });
    // The event loop is entered only after a successful start-up, while ExitInstance runs in both
    // cases. A failed start is not reported here; the callers see it in the flags of Seen that
    // stayed false.
    if (app.InitInstance()) application.exec();
    app.ExitInstance();
  }
  // These follow the end of the block because the destructors in it may still use the libraries.
  // kvbase_fini undoes the very first call and so comes last.
  KVMonitorClientCleanup();
  PeriodTimer::Shutdown();
  kvbase_fini();
  fs::current_path(before);
}

// Only watches and sends nothing. Each tick counts rows, prices and risk states, latches what it
// has seen, and ends the run when everything was seen and the hold is over, or at the deadline.
// Before the end it arranges the frame for the screenshot. The expectations are checked after the
// event loop has ended, from what the ticks left in seen.
TEST(DemoTerminal, FillsItsPanesAndAccountsCrossTheirLinesAsTheStreamRuns) {
  const std::string rate = std::to_string(EnvNumber("KELVO_DEMO_RATE", kRate));
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(rate, false));
  const std::string& book = desk.book;
  const std::vector<std::string> instruments = BookInstruments(book);
  // Ids that start with 91 are the operation accounts and the rest are fund accounts. With 60
  // investor lines, 20 of them starting with 91, the panes must show 40 fund and 20 operation
  // rows.
  const int bookFund = CountLines(book, "investor InvestorID=") - CountLines(book, "investor InvestorID=91");
  const int bookOperation = CountLines(book, "investor InvestorID=91");
  // The price check compares with this list, so an empty or short list would let it pass with next
  // to nothing priced.
  ASSERT_GE(instruments.size(), 28u);
  // From seconds to milliseconds. The default of 0 lets the run end as soon as everything has been
  // seen.
  const double holdMs = EnvNumber("KELVO_DEMO_HOLD_SECONDS", 0) * 1000;

  Seen seen;
  // A steady clock, so a change of the system time during the run moves neither the deadline nor
  // the times printed.
  const auto began = std::chrono::steady_clock::now();
  auto elapsedMs = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  };
  // Looks at the models between the frame's events until everything was
  // seen or the deadline passed, then saves the frame and ends the loop.
  RunTerminal(desk.home, seen, [&] { seen.shownMs = elapsedMs(); }, [&](Terminal& terminal) {
    ShellMainFrame* frame = terminal.frame;
    CKelvoServerRiskControlApp& app = terminal.app;
    // Null until the pane is there; that is noted as missing below and not dereferenced.
    const auto* market = ViewOf<CMarketInfoView>(frame, 7);
    std::ostringstream missing;
    int shownFund = 0;
    // An account counts once it has a row in its pane. One that the store already knows but the
    // pane does not show yet is left out, so the count compares the pane with the book.
    for (const auto& [id, account] : app.m_pRealAccountManager->GetAccounts())
      shownFund += account->viewRow != nullptr ? 1 : 0;
    int shownOperation = 0;
    for (const auto& [id, account] : app.m_pVirtualAccountManager->GetAccounts())
      shownOperation += account->viewRow != nullptr ? 1 : 0;
    seen.fundAccounts = shownFund;
    seen.operationAccounts = shownOperation;
    // The text gathers the gaps of this look, for example "fund rows 38/40; ". When it stays empty
    // the panes are complete; otherwise the last one becomes the message of the failed
    // expectation.
    if (shownFund != bookFund) missing << "fund rows " << shownFund << "/" << bookFund << "; ";
    if (shownOperation != bookOperation) missing << "operation rows " << shownOperation << "/" << bookOperation << "; ";
    if (market == nullptr) {
      missing << "no market view; ";
    } else {
      seen.marketRows = market->GetRowCount();
      int priced = 0;
      for (const std::string& id : instruments) {
        // A last price must be above 0, so an instrument that has its row but no quote yet does
        // not count as priced.
        double last = 0;
        priced += market->GetLastPrice(id.c_str(), last) && last > 0 ? 1 : 0;
      }
      if (priced != static_cast<int>(instruments.size()))
        missing << "priced instruments " << priced << "/" << instruments.size() << "; ";
    }
    const AccountRiskStateList& states = *app.m_pRiskAccountManager;
    seen.atWarning = 0;
    seen.atForceClose = 0;
    seen.fundsAtRisk = 0;
    for (int k = 0; k < states.GetCount(); ++k) {
      const AccountRiskState* state = states.GetAt(k);
      // A state points to an operation account through virtualAccount or to a fund account through
      // realAccount, and the null tests tell which. For an operation account kind 1 is the warning
      // and kind 2 the force close; for a fund account kind 0 means it is at risk.
      if (state->virtualAccount != nullptr) seen.atWarning += state->HasKind1() ? 1 : 0;
      if (state->virtualAccount != nullptr) seen.atForceClose += state->HasKind2() ? 1 : 0;
      if (state->realAccount != nullptr) seen.fundsAtRisk += state->HasKind0() ? 1 : 0;
      // The first account found sets the flag, the time and the name. Accounts that cross later
      // are still counted above but not listed, so each of the two lists holds one name at most.
      if (state->virtualAccount != nullptr && state->HasKind1() && !seen.warning) {
        seen.warning = true;
        seen.warningMs = elapsedMs();
        seen.warningAccounts.push_back(state->virtualAccount->accountId.c_str());
      }
      if (state->virtualAccount != nullptr && state->HasKind2() && !seen.forceClose) {
        seen.forceClose = true;
        seen.forceCloseMs = elapsedMs();
        seen.forceCloseAccounts.push_back(state->virtualAccount->accountId.c_str());
      }
      if (state->realAccount != nullptr && state->HasKind0()) seen.fundAtRisk = true;
    }
    // The panes have to be complete within a single look. After that the flag and its time stay,
    // although the missing text is still rewritten at each look.
    if (missing.str().empty() && !seen.panesFilled) {
      seen.panesFilled = true;
      seen.panesFilledMs = elapsedMs();
    }
    seen.missing = missing.str();
    const bool done = seen.panesFilled && seen.warning && seen.forceClose && seen.fundAtRisk;
    const bool held = elapsedMs() - seen.shownMs >= holdMs;
    // The run goes on until everything was seen and the hold is over. At the deadline it falls
    // through with things still unseen, so the picture is taken all the same and the expectations
    // name what lacked. The hold is added to the limit: with 60 seconds of hold the 150 seconds
    // become 210.
    if (!(done && held) && elapsedMs() < kDeadlineMs + holdMs) return;
    // Stopped first, because the picture is taken 1.5 seconds later from the event loop, and
    // further ticks in that time would arrange the frame and schedule the picture again.
    terminal.watch.stop();
    seen.endMs = elapsedMs();
    // Without a frame there is nothing to arrange or grab. The loop ends here, saved stays false
    // and its expectation reports it.
    if (frame == nullptr) {
      QCoreApplication::exit(0);
      return;
    }
    // The picture shows the demo's panes: the others are closed, as their
    // buttons would, and without a window manager nothing maximises the
    // frame, so it is given a screen's size and the panes their heights.
    MainFrameWindow& window = frame->GetWindow();
    // Panes 1, 2, 3 and 7 stay open: operation accounts, fund accounts, accounts at risk and the
    // market.
    for (int pane = 1; pane <= 30; ++pane)
      if (pane != 1 && pane != 2 && pane != 3 && pane != 7) window.GetPaneLayout()->ClosePane(pane);
    window.setGeometry(0, 0, 1440, 900);
    QList<QDockWidget*> docks;
    QList<int> heights;
    // resizeDocks matches the two lists by position, so a dock and its height are appended
    // together, and a pane without a dock adds to neither list. The heights add up to 840 of the
    // window's 900 pixels, which leaves room for what is not a pane.
    for (auto [pane, height] : {std::pair{1, 250}, {2, 250}, {3, 150}, {7, 190}}) {
      for (DockingPane* dock : window.findChildren<DockingPane*>()) {
        if (dock->GetID() != pane) continue;
        docks.append(dock);
        heights.append(height);
      }
    }
    window.resizeDocks(docks, heights, Qt::Vertical);
    // The grids repaint their visible rows on their own timers before the picture.
    QTimer::singleShot(1500, &window, [&seen, &window] {
      // Runs after the tick has returned, so it refers only to seen and the window, which both
      // live on, and to none of the tick's locals. With the window as context the shot is dropped
      // if the window goes first.
      seen.saved = window.grab().save(QString::fromUtf8(KELVO_SCREENSHOT));
      QCoreApplication::exit(0);
    });
  });
  desk.Stop();

  std::printf("demo run: %d fund and %d operation accounts shown, %zu market rows, %zu instruments\n",
              seen.fundAccounts, seen.operationAccounts, seen.marketRows, instruments.size());
  std::printf("demo run at %s quotes a second: frame shown after %.0f ms, panes filled after %.0f ms, warning (%s) "
              "after %.0f ms, force close (%s) after %.0f ms\n",
              rate.c_str(), seen.shownMs, seen.panesFilledMs,
              seen.warningAccounts.empty() ? "-" : seen.warningAccounts[0].c_str(), seen.warningMs,
              seen.forceCloseAccounts.empty() ? "-" : seen.forceCloseAccounts[0].c_str(), seen.forceCloseMs);
  std::printf("demo run: at the end (%.0f s after the frame was shown) %d operation accounts at warning, %d at force "
              "close, %d fund accounts at risk; %s",
              (seen.endMs - seen.shownMs) / 1000, seen.atWarning, seen.atForceClose, seen.fundsAtRisk,
              desk.quotes.Rest().c_str());
  // EXPECT and not ASSERT, so one run reports each gap and does not stop at the first.
  EXPECT_TRUE(seen.loginDriven);
  EXPECT_TRUE(seen.frameShown);
  EXPECT_TRUE(seen.panesFilled) << seen.missing;
  EXPECT_TRUE(seen.warning);
  EXPECT_TRUE(seen.forceClose);
  EXPECT_TRUE(seen.fundAtRisk);
  EXPECT_TRUE(seen.saved) << KELVO_SCREENSHOT;
}

// ---- the account-detail panes over the book's day ----

// The field=value pairs of the book's lines of a kind ("trade", "order", ...).
using BookLine = std::map<std::string, std::string>;
// Splits the line at white space and demands that the first word equals the kind, so "order" does
// not take in lines of a longer word. From "trade TradeID=7 Price=3500" come TradeID with "7" and
// Price with "3500". Lines keep the order of the file, which some checks rely on. An unreadable
// file gives an empty list.
std::vector<BookLine> BookLines(const std::string& path, const std::string& kind) {
  std::vector<BookLine> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != kind) continue;
    BookLine fields;
    while (words >> word) {
      const size_t equals = word.find('=');
      // Split at the first equals sign, so the value may hold others. A word without one is
      // skipped, and a field that is repeated keeps its last value.
      if (equals != std::string::npos) fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    lines.push_back(fields);
  }
  return lines;
}

// A field of a record line as written: a text without its quotes, a number as it stands.
std::string JsonField(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  const size_t at = line.find(key);
  if (at == std::string::npos) return "<none>";
  size_t begin = at + key.size();
  // A text ends at the next quote, so the values looked up must not contain escaped quotes. A
  // number ends at the next comma or closing brace.
  if (line.compare(begin, 1, "\"") == 0) {
    ++begin;
    return line.substr(begin, line.find('"', begin) - begin);
  }
  return line.substr(begin, line.find_first_of(",}", begin) - begin);
}

// The requests of one kind (as the record names them) of an account in the
// risk server's record, in the order received; the record's field of that
// name holds the account.
std::vector<std::string> RecordedRequests(const std::string& path, const std::string& request,
                                          const std::string& accountField, const std::string& account) {
  // The whole record is read again at each call, so a step can ask repeatedly while the server
  // goes on writing. A file that does not exist yet gives an empty list, which reads as nothing
  // received so far.
  std::vector<std::string> requests;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (JsonField(line, "request") == request && JsonField(line, accountField) == account) requests.push_back(line);
  return requests;
}

// The order actions of a fund account in the risk server's record.
std::vector<std::string> RecordedActions(const std::string& path, const std::string& account) {
  return RecordedRequests(path, "ReqOrderAction", "InvestorID", account);
}

// A row, column or cell that is not there gives an empty text, so the comparison that follows
// fails or waits and null is not dereferenced.
std::string CellText(ReportTable* table, int row, const CKelvoReportColumn* column) {
  const ReportRow* shown = table->GetRow(row);
  const ReportCell* cell = shown != nullptr && column != nullptr ? shown->FindCell(column) : nullptr;
  return cell != nullptr ? cell->GetText() : std::string();
}
// The text of a grid's last row under its first column: a pane's end row.
std::string LastRowText(CKelvoReportControl* grid, ReportTable* table) {
  // An empty table gives an empty text; without the test the last row would be row -1.
  const int rows = table->GetRowCount();
  return rows > 0 ? CellText(table, rows - 1, grid->GetColumns()->GetAt(0)) : std::string();
}

// The distinct values of some fields over the book's records, joined by "|".
std::set<std::string> Distinct(const std::vector<BookLine>& lines, const std::vector<std::string>& fields) {
  // For InstrumentID and Direction a buy gives a key such as "cu2501|0|". Equal keys fall together
  // in the set, so its size is the number of rows a summary grouped by these fields must have. The
  // bar after each value keeps neighbouring values from running into each other. A line that lacks
  // a field makes at() throw.
  std::set<std::string> keys;
  for (const BookLine& line : lines) {
    std::string key;
    for (const std::string& field : fields) key += line.at(field) + "|";
    keys.insert(key);
  }
  return keys;
}

// One step of a user's session: what it does, then what shows it done
// (which also checks what it shows).
struct SessionStep {
  // Appears in the failure message when the run ends while this step is still waited for.
  const char* name;
  // May be null for a step that only waits; RunSteps then goes straight to done.
  std::function<void()> start;
  // Called again at each tick until it returns true. Its expectations must therefore come after
  // the early returns of false, or a state that is merely on its way would be reported as a
  // failure, once per tick.
  std::function<bool()> done;
};

// Runs the terminal over the desk and takes the steps one after the other
// between the frame's events: each started once, then looked at until it is
// done or the deadline passed. The steps reach the application and the frame
// through the two pointers, set at every look.
void RunSteps(DemoDesk& desk, const std::vector<SessionStep>& steps, CKelvoServerRiskControlApp*& application,
              ShellMainFrame*& shellFrame) {
  // Index of the step being worked on. It reaches steps.size() only when the last step is done,
  // and the final expectation tests exactly that.
  size_t next = 0;
  bool started = false;
  std::string stuck;
  Seen seen;
  const auto began = std::chrono::steady_clock::now();
  RunTerminal(
      desk.home, seen, [] {},
      [&](Terminal& terminal) {
        // Both are references to pointers in the test, which the steps' lambdas captured. They are
        // null until the first tick writes them here, and the frame is looked up afresh each time.
        application = &terminal.app;
        shellFrame = terminal.frame;
        const bool over = std::chrono::steady_clock::now() - began > std::chrono::milliseconds(kDeadlineMs);
        // As long as there is a frame and time is left, the current step is worked on. Otherwise
        // the other branch notes the name of the step that was not finished, and the run ends.
        if (shellFrame != nullptr && !over) {
          // start and the first call of done happen in the same tick. started is also set for a
          // step without a start, and goes back to false when the step is done, so a start runs
          // once.
          if (!started && steps[next].start) steps[next].start();
          started = true;
          if (!steps[next].done()) return;
          started = false;
          // The next step begins at the following tick, after the frame has handled the events in
          // between. After the last step there is no return, and the code falls through to end the
          // loop.
          if (++next < steps.size()) return;
        } else if (next < steps.size()) {
          stuck = steps[next].name;
        }
        terminal.watch.stop();
        QCoreApplication::exit(0);
      });
  desk.Stop();
  EXPECT_TRUE(seen.loginDriven);
  EXPECT_TRUE(seen.frameShown);
  // next is too small when the deadline passed, when the frame went away, and also when the frame
  // was not shown. In the last case no tick ran, so the name after the colon is empty.
  EXPECT_EQ(next, steps.size()) << "still waiting for: " << stuck;
}

// Works out from the book what one fund account and one operation account must show, and then
// compares the panes with it step by step. The order matters: the selection gives the account to
// the trade and order panes, the orders are checked with the statuses of the book, and only then
// are the queued ones cancelled, which changes those statuses.
TEST(DemoTerminal, TheAccountDetailPanesShowAnAccountsDayOfTheBook) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), true));

  // A fund account with orders still queued, its day in the book; an
  // operation account with position details.
  const std::vector<BookLine> allOrders = BookLines(desk.book, "order");
  std::string fundId;
  std::string brokerId;
  for (const BookLine& order : allOrders) {
    // Order lines without a BrokerID belong to operation accounts and are passed over. Status 1 is
    // partly filled and 3 unfilled, both still queued, so the account chosen has something for the
    // cancel step to act on.
    if (order.count("BrokerID") == 0 || (order.at("OrderStatus") != "1" && order.at("OrderStatus") != "3")) continue;
    fundId = order.at("InvestorID");
    brokerId = order.at("BrokerID");
    break;
  }
  ASSERT_FALSE(fundId.empty());
  // The investor and the broker must both match. count is asked before at(), which would throw for
  // a line without a BrokerID.
  const auto ofFund = [&](const BookLine& line) {
    return line.at("InvestorID") == fundId && line.count("BrokerID") != 0 && line.at("BrokerID") == brokerId;
  };
  std::vector<BookLine> trades;
  for (const BookLine& trade : BookLines(desk.book, "trade"))
    if (ofFund(trade)) trades.push_back(trade);
  std::vector<BookLine> orders;
  std::map<std::string, BookLine> queued;  // by OrderSysID
  for (const BookLine& order : allOrders) {
    if (!ofFund(order)) continue;
    orders.push_back(order);
    const std::string& status = order.at("OrderStatus");
    // Keyed by the order's system id, by which both the rows of the pane and the cancels in the
    // record are matched later.
    if (status == "1" || status == "3") queued[order.at("OrderSysID")] = order;
  }
  // A filled order and the average of its trades' prices.
  std::string filledId;
  double filledAverage = 0;
  // The average is weighted by volume: 2 lots at 100 and 1 lot at 103 make 303 over 3, which is
  // 101. The first filled order that has trades is taken. One without trades has volume 0 and is
  // passed over, which also keeps the division from being by zero.
  for (const BookLine& order : orders) {
    if (order.at("OrderStatus") != "0") continue;
    double amount = 0;
    int volume = 0;
    for (const BookLine& trade : trades) {
      if (trade.at("OrderSysID") != order.at("OrderSysID")) continue;
      amount += std::atof(trade.at("Price").c_str()) * std::atoi(trade.at("Volume").c_str());
      volume += std::atoi(trade.at("Volume").c_str());
    }
    if (volume == 0) continue;
    filledId = order.at("OrderSysID");
    filledAverage = amount / volume;
    break;
  }
  ASSERT_FALSE(trades.empty());
  ASSERT_FALSE(filledId.empty());
  std::string operationId;
  std::vector<std::string> detailIds;
  std::map<std::string, std::string> openDates;  // by TradeID
  // Details without a BrokerID belong to operation accounts. The first such line decides the
  // account, and its further lines are gathered in the order of the file, because the last step
  // compares the order too.
  for (const BookLine& detail : BookLines(desk.book, "posdetail")) {
    if (detail.count("BrokerID") != 0) continue;
    if (operationId.empty()) operationId = detail.at("InvestorID");
    if (detail.at("InvestorID") != operationId) continue;
    detailIds.push_back(detail.at("TradeID"));
    openDates[detail.at("TradeID")] = detail.at("OpenDate");
  }
  ASSERT_FALSE(detailIds.empty());
  // The day is that of the account's first trade. The last step counts a lot opened on it as one
  // of today.
  const std::string tradingDay = trades.front().at("TradingDay");
  // When each trade of the book happened, as "yyyymmdd hh:mm:ss".
  std::map<std::string, std::string> tradeMoments;
  // Texts of this fixed width sort in the order of time, so the steps can check the sorting of the
  // rows by comparing strings.
  for (const BookLine& trade : trades)
    tradeMoments[trade.at("TradeID")] = trade.at("TradeDate") + " " + trade.at("TradeTime");
  std::map<std::string, BookLine> ordersById;
  for (const BookLine& order : orders) ordersById[order.at("OrderSysID")] = order;
  // Read with at(), so an order of the book with a status other than these four would throw and
  // fail the test and not be compared with an empty text.
  const std::map<std::string, std::string> statusTexts = {
      {"0", "全部成交"}, {"1", "部分成交还在队列中"}, {"3", "未成交还在队列中"}, {"5", "撤单"}};

  CRealAccountView* fundPane = nullptr;
  CTradeDetailView* tradePane = nullptr;
  CAccountOrderView* orderPane = nullptr;
  CPosDetailView* detailPane = nullptr;
  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  // Searches the row by its order id at each call and keeps no row number from one look to the
  // next. "<no row>" matches none of the status texts, so an order missing from the pane keeps the
  // cancel step waiting.
  const auto orderStatus = [&](const std::string& orderSysId) {
    ReportTable* table = orderPane->GetOrdersTable();
    for (int i = 0; i < table->GetRowCount(); ++i) {
      const OrderField* order = CAccountOrderView::OrderOf(table->GetRow(i));
      if (order != nullptr && orderSysId == order->OrderSysID)
        return CellText(table, i, orderPane->GetSlot(AccountOrderColumns::Status));
    }
    return std::string("<no row>");
  };
  // Empty while there is no total record or no first item in it. The orders step takes the caption
  // 合计: as the sign that the pane has finished its query.
  const auto totalCaption = [&] {
    CKelvoReportRecord* total = orderPane->GetTotalRecord();
    return total != nullptr && total->GetItem(0) != nullptr ? total->GetItem(0)->GetCaption() : std::string();
  };

  const std::vector<SessionStep> steps = {
      {"the frame with its panes, logged in, the fund account shown", nullptr,
       [&] {
         // The later steps use these pointers without testing them. They may do so because this
         // step returns true only once none of the four is null.
         fundPane = ViewOf<CRealAccountView>(shellFrame, 2);
         tradePane = ViewOf<CTradeDetailView>(shellFrame, 10);
         orderPane = ViewOf<CAccountOrderView>(shellFrame, 6);
         detailPane = ViewOf<CPosDetailView>(shellFrame, 8);
         RealAccount* account = application->m_pRealAccountManager->FindRealAccount(fundId.c_str());
         return fundPane != nullptr && tradePane != nullptr && orderPane != nullptr && detailPane != nullptr &&
                application->m_pMonitorApi != nullptr && application->m_pMonitorApi->IsLoggedIn() &&
                account != nullptr && account->viewRow != nullptr;
       }},
      {"the fund account selected in its pane",
       [&] { fundPane->SelectAccount(application->m_pRealAccountManager->FindRealAccount(fundId.c_str())); },
       [&] {
         // The selection is made in the fund pane alone; that the two other panes take the account
         // over is part of what is checked.
         return tradePane->GetAccountId() == fundId && tradePane->GetBrokerId() == brokerId &&
                orderPane->GetAccountId() == fundId;
       }},
      {"刷新 in the trade-detail pane", [&] { tradePane->OnRefresh(); },
       [&] {
         CKelvoReportControl* grid = tradePane->GetGrid(CTradeDetailView::kDetailGridId);
         ReportTable* table = tradePane->GetTable(CTradeDetailView::kDetailGridId);
         // The comparison begins when the query is over and the end row stands last, so a
         // half-filled table is not taken for the result.
         if (tradePane->IsQuerying() || LastRowText(grid, table) != CTradeDetailView::kEndText) return false;
         // Every trade of the book, latest first, the end row last.
         EXPECT_EQ(table->GetRowCount(), static_cast<int>(trades.size()) + 1);
         std::set<std::string> shown;
         std::vector<std::string> moments;
         // i + 1 leaves out the last row, which holds the end text and no trade.
         for (int i = 0; i + 1 < table->GetRowCount(); ++i) {
           const std::string id = CellText(table, i, tradePane->GetDetailColumn(CTradeDetailView::TradeId));
           shown.insert(id);
           // An id that the book does not have gets a marker text and no exception; the comparison
           // of the two sets below then reports it.
           moments.push_back(tradeMoments.count(id) != 0 ? tradeMoments.at(id) : "<not in the book>");
         }
         std::set<std::string> booked;
         for (const BookLine& trade : trades) booked.insert(trade.at("TradeID"));
         EXPECT_EQ(shown, booked);
         // With greater the rows must go from late to early. Trades of the same second may stand
         // in either order.
         EXPECT_TRUE(std::is_sorted(moments.begin(), moments.end(), std::greater<>()))
             << ::testing::PrintToString(moments);
         // The summaries: a line per instrument, direction, offset and hedge,
         // per order, and per instrument, direction and price.
         EXPECT_EQ(tradePane->GetTable(CTradeDetailView::kTotalsGridId)->GetRowCount(),
                   static_cast<int>(Distinct(trades, {"InstrumentID", "Direction", "OffsetFlag", "HedgeFlag"}).size()));
         EXPECT_EQ(tradePane->GetTable(CTradeDetailView::kOrderGridId)->GetRowCount(),
                   static_cast<int>(Distinct(trades, {"OrderSysID"}).size()));
         EXPECT_EQ(tradePane->GetTable(CTradeDetailView::kPriceGridId)->GetRowCount(),
                   static_cast<int>(Distinct(trades, {"InstrumentID", "Direction", "Price"}).size()));
         return true;
       }},
      {"刷新 in the account-orders pane", [&] { orderPane->OnRefresh(); },
       [&] {
         // Waits for the trade pane as well, since the average price checked below comes from the
         // trades it holds.
         if (tradePane->IsQuerying() || totalCaption() != "合计:") return false;
         ReportTable* table = orderPane->GetOrdersTable();
         EXPECT_EQ(table->GetRowCount(), static_cast<int>(orders.size()));
         std::vector<std::string> moments;
         for (int i = 0; i < table->GetRowCount(); ++i) {
           const OrderField* order = CAccountOrderView::OrderOf(table->GetRow(i));
           // A row without an order of the book is reported and skipped, so that the lookup after
           // it cannot throw and cut the remaining rows off.
           if (order == nullptr || ordersById.count(order->OrderSysID) == 0) {
             ADD_FAILURE() << "row " << i << " shows no order of the book";
             continue;
           }
           const BookLine& booked = ordersById.at(order->OrderSysID);
           moments.push_back(booked.at("InsertDate") + " " + booked.at("InsertTime"));
           EXPECT_EQ(CellText(table, i, orderPane->GetSlot(AccountOrderColumns::Status)),
                     statusTexts.at(booked.at("OrderStatus")))
               << order->OrderSysID;
           if (filledId != order->OrderSysID) continue;
           // The filled order's 成交均价, from the trade-detail pane's trades.
           const ReportCell* average =
               table->GetRow(i)->FindCell(orderPane->GetSlot(AccountOrderColumns::AveragePrice));
           EXPECT_NE(average, nullptr);
           if (average == nullptr) continue;
           // The cell's key is compared to a millionth. Its text only has to come within half a
           // unit, which leaves room for the rounding of the display.
           EXPECT_NEAR(average->GetDoubleKey(), filledAverage, 1e-6);
           EXPECT_NEAR(std::atof(average->GetText().c_str()), filledAverage, 0.5) << average->GetText();
         }
         EXPECT_TRUE(std::is_sorted(moments.begin(), moments.end(), std::greater<>()))
             << ::testing::PrintToString(moments);
         return true;
       }},
      {"全撤: the queued orders cancelled and pushed back", [&] { orderPane->OnAllCancel(); },
       [&] {
         // Two things are awaited: at least as many cancels in the record as there were queued
         // orders, and the status 撤单 on each of those orders in the pane. The second needs the
         // answer to have travelled back from the server.
         if (RecordedActions(desk.record, fundId).size() < queued.size()) return false;
         for (const auto& [id, order] : queued)
           if (orderStatus(id) != "撤单") return false;
         // One forced cancel per queued order, with the order's own request id.
         std::map<std::string, int> actions;
         // Counted by order id, so a cancel that was sent twice and a cancel of some other order
         // are told apart in the report.
         for (const std::string& line : RecordedActions(desk.record, fundId)) {
           const std::string id = JsonField(line, "OrderSysID");
           ++actions[id];
           EXPECT_EQ(JsonField(line, "ActionFlag"), "F") << line;
           const auto order = queued.find(id);
           if (order == queued.end()) {
             ADD_FAILURE() << "a cancel of an order not queued: " << line;
             continue;
           }
           EXPECT_EQ(JsonField(line, "RequestID"), order->second.at("RequestID")) << line;
         }
         // As many ids as queued orders, each counted once: with the lookup above this means one
         // cancel for each queued order and none besides.
         EXPECT_EQ(actions.size(), queued.size());
         for (const auto& [id, count] : actions) EXPECT_EQ(count, 1) << id;
         return true;
       }},
      {"an operation account's key posted to the position-detail pane",
       [&] {
         // The message is posted, not sent, and is handled later from the event loop, so done
         // waits until the pane has changed to the account. The second part of the key stays empty
         // for an operation account.
         auto key = std::make_unique<AccountKey>(operationId.c_str(), "");
         EXPECT_TRUE(PostWndMessage(shellFrame->GetFrame().GetPosDetailWnd(), UM_SelectAccount, key,
                                    CPosDetailView::kOperationAccountKind));
       },
       [&] { return detailPane->GetAccountId() == operationId && detailPane->IsRefreshEnabled(); }},
      {"刷新 in the position-detail pane", [&] { detailPane->OnClickRefresh(); },
       [&] {
         ReportTable* table = detailPane->GetTable();
         if (detailPane->IsQuerying() || LastRowText(detailPane->GetGrid(), table) != CPosDetailView::kEndText)
           return false;
         // The book's details in the order they came, those opened before today as yesterday's.
         std::vector<std::string> ids;
         for (int i = 0; i + 1 < table->GetRowCount(); ++i) {
           ids.push_back(CellText(table, i, detailPane->GetColumn(PosDetailColumns::TradeId)));
           // A lot opened on the trading day must read 今仓, an older one 昨仓. An id unknown to the
           // book would also be expected as 昨仓 here, but it is caught by the comparison of the id
           // lists below.
           const bool today = openDates.count(ids.back()) != 0 && openDates.at(ids.back()) == tradingDay;
           EXPECT_EQ(CellText(table, i, detailPane->GetColumn(PosDetailColumns::PositionType)),
                     today ? "今仓" : "昨仓")
               << ids.back();
         }
         // Compared as lists and not as sets, so the order of the rows counts as well.
         EXPECT_EQ(ids, detailIds);
         return true;
       }},
  };

  RunSteps(desk, steps, application, shellFrame);
}

// ---- clearing an operation account ----

// The close requests of an account in the risk server's record, in the order received.
std::vector<std::string> RecordedCloses(const std::string& path, const std::string& account) {
  return RecordedRequests(path, "ReqOffsetOrder", "AccountID", account);
}

// A close request as the record shows it: instrument, direction, volume, offset, hedge and price.
std::string CloseOf(const std::string& line) {
  // Gives a text such as "cu2501 1 3 4 1 0": sell, 3 lots, offset 4 for lots of yesterday,
  // speculative, price 0. The test builds the closes it expects in the same form, so the two can
  // be compared as strings.
  return JsonField(line, "InstrumentID") + " " + JsonField(line, "Direction") + " " + JsonField(line, "Volume") + " " +
         JsonField(line, "CombOffsetFlag") + " " + JsonField(line, "HedgeFlag") + " " + JsonField(line, "Price");
}

// An operation account's cell of a column in the operation pane; null without a row.
const ReportCell* AccountCell(CVirtualAccountView* pane, VirtualAccount* account, int column) {
  // Null also for a column that the pane does not have, so callers test the result before they
  // read the cell.
  auto* row = static_cast<ReportRow*>(account->viewRow);
  return row != nullptr && pane->GetColumn(column) != nullptr ? row->FindCell(pane->GetColumn(column)) : nullptr;
}

// Works out from the book what the risk engine must answer and which closes a clear must send. It
// then waits for the figures in the account's row, runs the clear dialog's model over the live
// pane, and reads the closes from the record. The figures come first, because the clear sets out
// to remove the positions they are made of.
TEST(DemoTerminal, TheOperationPaneShowsTheEnginesFiguresAndAClearClosesYesterdaysThenTodaysLots) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), true));

  // The book's position with lots opened today, of an operation account on SHFE.
  std::string accountId;
  std::string instrumentId;
  for (const BookLine& position : BookLines(desk.book, "position")) {
    // Positions with a BrokerID belong to fund accounts. The loop does not stop at a match, so if
    // several positions had lots of today the last one would be used.
    if (position.at("todayvol") == "0" || position.count("BrokerID") != 0) continue;
    accountId = position.at("InvestorID");
    instrumentId = position.at("InstrumentID");
  }
  ASSERT_FALSE(accountId.empty()) << "no lots of today in the book";
  std::map<std::string, BookLine> instruments;
  for (const BookLine& instrument : BookLines(desk.book, "instrument"))
    instruments[instrument.at("InstrumentID")] = instrument;
  // The test rests on the split into two closes, which is made for SHFE and INE, so another
  // exchange ends it here.
  ASSERT_EQ(instruments[instrumentId].at("ExchangeID"), "SHFE");
  // What the engine makes of the account's positions: their net cost (long
  // less short, at the open price) and the margin of its long less its short
  // positions; and the closes a clear sends, a split into yesterday's and
  // today's lots on SHFE and INE, one close elsewhere.
  double netCost = 0;
  double marginDifference = 0;
  std::multiset<std::string> clears;
  std::string yesterdayClose;
  std::string todayClose;
  for (const BookLine& position : BookLines(desk.book, "position")) {
    if (position.at("InvestorID") != accountId) continue;
    const BookLine& instrument = instruments[position.at("InstrumentID")];
    const bool isLong = position.at("Direction") == "0";
    const int volume = std::atoi(position.at("Volume").c_str());
    const int today = std::atoi(position.at("todayvol").c_str());
    // Volume times open price times contract multiplier, added for a long and taken off for a
    // short. A long of 3 lots at 70000 with multiplier 5 adds 1,050,000 and a short of 2 lots
    // takes off 700,000, which leaves 350,000.
    netCost += (isLong ? 1 : -1) * volume * std::atof(position.at("priceByVol").c_str()) *
               std::atof(instrument.at("VolumeMultiple").c_str());
    marginDifference += (isLong ? 1 : -1) * std::atof(position.at("Margin").c_str());
    const std::string exchange = instrument.at("ExchangeID");
    // A close goes the other way: a long, direction 0, is closed by a sell, 1, and a short by a
    // buy. The text starts in the form that CloseOf produces.
    const std::string close = position.at("InstrumentID") + " " + (isLong ? "1" : "0") + " ";
    // Outside SHFE and INE one close with offset 1 covers the whole position. On these two, 5 lots
    // with 2 of today become a close of 3 with offset 4 and a close of 2 with offset 3; a part of
    // 0 lots sends nothing.
    if (exchange != "SHFE" && exchange != "INE") {
      clears.insert(close + std::to_string(volume) + " 1 1 0");
      continue;
    }
    if (volume - today > 0) clears.insert(close + std::to_string(volume - today) + " 4 1 0");
    if (today > 0) clears.insert(close + std::to_string(today) + " 3 1 0");
    if (position.at("InstrumentID") != instrumentId) continue;
    // The two closes of the chosen instrument are also kept by name, because their order is
    // checked, whereas the multiset compares all closes without regard to order. Both parts must
    // hold lots, or there would be no order to check.
    yesterdayClose = close + std::to_string(volume - today) + " 4 1 0";
    todayClose = close + std::to_string(today) + " 3 1 0";
    ASSERT_GT(volume - today, 0);
  }
  // The step that reads the figures takes a 0 in the pane as not answered yet. An expected value
  // of 0 would therefore keep it waiting until the deadline.
  ASSERT_NE(netCost, 0);
  ASSERT_NE(marginDifference, 0);

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CVirtualAccountView* pane = nullptr;
  VirtualAccount* account = nullptr;
  // Answers the clear's two questions and would show any box of the pane.
  ScriptedPrompt prompt;
  const auto cell = [&](int column) { return AccountCell(pane, account, column); };

  const std::vector<SessionStep> steps = {
      {"the frame with its panes, logged in, the account shown", nullptr,
       [&] {
         pane = ViewOf<CVirtualAccountView>(shellFrame, 1);
         account = application->m_pVirtualAccountManager->GetVirtualAccount(accountId.c_str());
         return pane != nullptr && application->m_pMonitorApi != nullptr &&
                application->m_pMonitorApi->IsLoggedIn() && account != nullptr && account->viewRow != nullptr;
       }},
      {"the engine's 净持仓成本 and 单边风险度 in the account's row", nullptr,
       [&] {
         const ReportCell* cost = cell(AccountGridColumns::NetPositionCost);
         const ReportCell* ratio = cell(AccountGridColumns::OneSideRisk);
         EXPECT_NE(cost, nullptr);
         EXPECT_NE(ratio, nullptr);
         // A cell that is not there has already been reported, and waiting would not bring it. The
         // step ends, so the clear is still tried.
         if (cost == nullptr || ratio == nullptr) return true;
         // Both cells read 0 until the engine has answered, so such a look only waits.
         if (std::atof(cost->GetText().c_str()) == 0 || std::atof(ratio->GetText().c_str()) == 0) return false;
         // The key may differ by a millionth of the cost, the shown text by a cent.
         EXPECT_NEAR(cost->GetDoubleKey(), netCost, 1e-6 * std::fabs(netCost)) << cost->GetText();
         EXPECT_NEAR(std::atof(cost->GetText().c_str()), netCost, 0.01) << cost->GetText();
         // Over the dynamic equity the engine had when it answered; the quotes have moved the pane's a little since.
         const double expected = std::fabs(marginDifference) / account->DanimicProfit;
         std::printf("demo run: %s net position cost %s (book %.2f), one-sided ratio %s (book margins over the pane's "
                     "equity %.4f%%)\n",
                     accountId.c_str(), cost->GetText().c_str(), netCost, ratio->GetText().c_str(), expected * 100);
         // The key is the ratio times 100000 and the text is the percentage: a ratio of 0.1234 has
         // the key 12340 and reads 12.34. The tolerance of 2 percent covers the movement of the
         // equity since the answer; the text is checked against the key itself, which does not
         // move in between.
         EXPECT_NEAR(ratio->GetDoubleKey() / 100000, expected, 0.02 * expected) << ratio->GetText();
         EXPECT_NEAR(std::atof(ratio->GetText().c_str()), ratio->GetDoubleKey() / 1000, 0.005) << ratio->GetText();
         return true;
       }},
      {"批量清仓 of the account: ticked, confirmed twice, its closes in the record",
       [&] {
         // Replaces the pane's prompt before the dialog runs, so that neither the questions nor a
         // box of the pane opens a modal window inside the tick.
         pane->SetPrompt(&prompt);
         CClearPosConfirmDlg dialog(*application->m_pVirtualAccountManager, *pane, prompt);
         dialog.OnInitDialog();
         CKelvoReportRecords* records = dialog.GetGrid().GetRecords();
         // Ticks the records of the chosen account and leaves the others as they are, so the clear
         // is confirmed for this account.
         for (int i = 0; i < records->GetCount(); ++i)
           if (CClearPosConfirmDlg::AccountOf(records->GetAt(i)) == account)
             records->GetAt(i)->GetItem(0)->SetChecked(true);
         dialog.OnOK();
         EXPECT_TRUE(dialog.IsEnded());
       },
       [&] {
         const std::vector<std::string> lines = RecordedCloses(desk.record, accountId);
         // The closes reach the record one after the other, so the step waits for as many as
         // expected. Should there be more, the multisets differ and the comparison fails.
         if (lines.size() < clears.size()) return false;
         std::multiset<std::string> sent;
         std::vector<std::string> ofInstrument;
         for (const std::string& line : lines) {
           sent.insert(CloseOf(line));
           if (JsonField(line, "InstrumentID") == instrumentId) ofInstrument.push_back(CloseOf(line));
         }
         // A multiset counts equal closes, where a set would hide one that was sent twice.
         EXPECT_EQ(sent, clears);
         // Yesterday's lots first, then today's.
         EXPECT_EQ(ofInstrument, (std::vector<std::string>{yesterdayClose, todayClose}));
         EXPECT_EQ(JsonField(lines.front(), "SecondAccountID"), "");
         return true;
       }},
  };

  RunSteps(desk, steps, application, shellFrame);
  // The two questions of the clear, and no box.
  std::vector<std::string> asked;
  // The script keeps what it was asked in order. A box shown by the pane would stand here as a
  // further entry, so the comparison with the two questions also proves that there was none.
  for (const ScriptedPrompt::Asked& question : prompt.GetAsked()) asked.push_back(question.text);
  EXPECT_EQ(asked,
            (std::vector<std::string>{CClearPosConfirmDlg::kFirstQuestion, CClearPosConfirmDlg::kSecondQuestion}));
}

// ---- the positions pane ----

// An account's positions in the book as the positions pane shows them, a
// row per instrument and direction: "合约ID|买卖|持仓量|今仓|昨仓|套保".
std::set<std::string> BookPositionRows(const std::string& book, const std::string& account) {
  // Hedged and speculative lines of the same instrument and direction are added into one row. A
  // line of 5 lots with 2 of today and a hedge line, flag 3, of 3 older lots give
  // "cu2501|买|8|2|6|3": 8 in all, 2 of today, 6 of yesterday, 3 hedged.
  struct Lots {
    int volume = 0;
    int today = 0;
    int hedge = 0;
  };
  std::map<std::pair<std::string, std::string>, Lots> positions;
  for (const BookLine& position : BookLines(book, "position")) {
    if (position.at("InvestorID") != account) continue;
    // The entry is made with zeros at the first line of its key. The direction is part of the key,
    // so a long and a short in one instrument stay two rows.
    Lots& lots = positions[{position.at("InstrumentID"), position.at("Direction")}];
    const int volume = std::atoi(position.at("Volume").c_str());
    lots.volume += volume;
    lots.today += std::atoi(position.at("todayvol").c_str());
    if (position.at("HedgeFlag") == "3") lots.hedge += volume;
  }
  std::set<std::string> rows;
  for (const auto& [key, lots] : positions)
    rows.insert(key.first + "|" + (key.second == "0" ? "买" : "卖") + "|" + std::to_string(lots.volume) + "|" +
                std::to_string(lots.today) + "|" + std::to_string(lots.volume - lots.today) + "|" +
                std::to_string(lots.hedge));
  return rows;
}

// An account's cancel counts in the book: "合约ID|当前撤单次数".
std::set<std::string> BookCancelRows(const std::string& book, const std::string& account) {
  // An account without counts gives an empty set. That is a valid expectation too: the check then
  // demands an empty table.
  std::set<std::string> rows;
  for (const BookLine& count : BookLines(book, "canceltimes"))
    if (count.at("InvestorID") == account) rows.insert(count.at("InstrumentID") + "|" + count.at("Times"));
  return rows;
}

// Builds a row's text just as BookPositionRows does, so the two sets can be compared directly; the
// order of the columns listed here must stay that of the text there. A set swallows repeated rows,
// which is why the check of the next test compares the number of rows as well.
std::set<std::string> ShownPositionRows(CAccountInfoView* pane) {
  using C = PositionColumns;
  ReportTable* table = pane->GetPositionsTable();
  std::set<std::string> rows;
  for (int i = 0; i < table->GetRowCount(); ++i) {
    std::string row;
    for (int column : {C::Instrument, C::Direction, C::Volume, C::TodayVolume, C::YesterdayVolume, C::HedgeVolume})
      row += (row.empty() ? std::string() : "|") + CellText(table, i, pane->GetColumns()[column]);
    rows.insert(row);
  }
  return rows;
}

// Counterpart of BookCancelRows, with the instrument first and the count after it.
std::set<std::string> ShownCancelRows(CAccountInfoView* pane) {
  ReportTable* table = pane->GetCancelTable();
  std::set<std::string> rows;
  for (int i = 0; i < table->GetRowCount(); ++i)
    rows.insert(CellText(table, i, pane->GetCancelInstrumentColumn()) + "|" +
                CellText(table, i, pane->GetCancelCountColumn()));
  return rows;
}

// The display index of an operation account's row in 出现风险账户, -1 when it has none.
int RiskRowOf(CRiskAccountView* pane, const std::set<std::string>& accounts, std::string* found) {
  // Takes the first row whose state belongs to one of the accounts given; rows of fund accounts
  // have no virtualAccount and are passed over. found receives the id, so a caller can ask for the
  // same account again later, when its row may stand elsewhere.
  ReportTable* table = pane->GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    const auto* state = static_cast<const AccountRiskState*>(table->GetRow(i)->GetBookmark());
    if (state == nullptr || state->virtualAccount == nullptr) continue;
    if (accounts.count(state->virtualAccount->accountId.c_str()) == 0) continue;
    if (found != nullptr) *found = state->virtualAccount->accountId.c_str();
    return i;
  }
  return -1;
}

// Reaches the positions pane by two ways, a selection in the fund pane and a click on a row of the
// accounts at risk, and compares rows and cancel counts with the book after each. The operation
// account is not fixed beforehand: it is the first one with cancel counts that turns up in the
// risk pane while the stream runs.
TEST(DemoTerminal, ThePositionsPaneShowsTheBooksPositionsAndCancelCountsOfTheAccountsChosen) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), false));

  // The fund account whose position holds lots of today; the operation
  // accounts with cancel counts, one of which the risk pane will show.
  std::string fundId;
  // The first position with a BrokerID and lots of today decides; the test for an empty id keeps
  // later ones from replacing it.
  for (const BookLine& position : BookLines(desk.book, "position"))
    if (fundId.empty() && position.count("BrokerID") != 0 && position.at("todayvol") != "0")
      fundId = position.at("InvestorID");
  ASSERT_FALSE(fundId.empty()) << "no fund account with lots of today in the book";
  const std::set<std::string> fundRows = BookPositionRows(desk.book, fundId);
  const std::set<std::string> fundCancels = BookCancelRows(desk.book, fundId);
  std::set<std::string> counted;
  // Counts without a BrokerID belong to operation accounts, the ones the risk pane is searched
  // for.
  for (const BookLine& count : BookLines(desk.book, "canceltimes"))
    if (count.count("BrokerID") == 0) counted.insert(count.at("InvestorID"));
  ASSERT_FALSE(counted.empty());
  // Written by the third step through RiskRowOf and read by the fourth.
  std::string operationId;

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CRealAccountView* fundPane = nullptr;
  CRiskAccountView* riskPane = nullptr;
  CAccountInfoView* pane = nullptr;
  // The pane shows the account's rows and counts; checked once it has as many of each as the book.
  std::string lastSeen;  // what the pane showed at the last look, for a step that never ends
  const auto shows = [&](const std::string& account, const std::set<std::string>& rows,
                         const std::set<std::string>& cancels) {
    // Noted before the early returns, so a step that runs into the deadline can still tell what
    // the pane showed.
    lastSeen = pane->GetTitle() + " " + ::testing::PrintToString(ShownPositionRows(pane)) + " " +
               ::testing::PrintToString(ShownCancelRows(pane));
    // Title and number of rows decide whether to go on waiting; the contents are compared only
    // when these fit. A pane that is still filling is thus no failure, while a full one with wrong
    // rows is.
    if (pane->GetTitle() != CAccountInfoView::kAccountTitle + account) return false;
    if (pane->GetPositionsTable()->GetRowCount() != static_cast<int>(rows.size())) return false;
    if (pane->GetCancelTable()->GetRowCount() != static_cast<int>(cancels.size())) return false;
    EXPECT_EQ(ShownPositionRows(pane), rows) << account;
    EXPECT_EQ(ShownCancelRows(pane), cancels) << account;
    return true;
  };

  const std::vector<SessionStep> steps = {
      {"the frame with its panes, logged in, the fund account shown", nullptr,
       [&] {
         fundPane = ViewOf<CRealAccountView>(shellFrame, 2);
         riskPane = ViewOf<CRiskAccountView>(shellFrame, 3);
         pane = ViewOf<CAccountInfoView>(shellFrame, CAccountInfoView::kPaneId);
         RealAccount* account = application->m_pRealAccountManager->FindRealAccount(fundId.c_str());
         // The pane shows what the store holds when it is told: the positions are in first.
         return fundPane != nullptr && riskPane != nullptr && pane != nullptr &&
                application->m_pMonitorApi != nullptr && application->m_pMonitorApi->IsLoggedIn() &&
                account != nullptr && account->viewRow != nullptr && account->GetPositions().size() == fundRows.size();
       }},
      {"the fund account selected in its pane: its positions, a hedge part and lots of today among them",
       [&] { fundPane->SelectAccount(application->m_pRealAccountManager->FindRealAccount(fundId.c_str())); },
       [&] { return shows(fundId, fundRows, fundCancels); }},
      {"an operation account with cancel counts in 出现风险账户", nullptr,
       [&] { return RiskRowOf(riskPane, counted, &operationId) >= 0; }},
      {"its row clicked: its positions and the book's cancel counts",
       [&] { riskPane->OnRowClicked(RiskRowOf(riskPane, {operationId}, nullptr)); },
       [&] {
         // operationId is captured by reference and read when the step runs, so the book is
         // searched for the account that the step before has found.
         return shows(operationId, BookPositionRows(desk.book, operationId), BookCancelRows(desk.book, operationId));
       }},
  };

  RunSteps(desk, steps, application, shellFrame);
  if (::testing::Test::HasFailure()) std::printf("demo run: the positions pane showed %s\n", lastSeen.c_str());
  std::printf("demo run: positions pane showed fund account %s (%zu rows) and operation account %s\n",
              fundId.c_str(), fundRows.size(), operationId.c_str());
}

// ---- the positions pane kept current, and its share of the export of all panes ----

// A cell's or a total's figure without its thousands separators.
double Figure(std::string text) {
  // "-1,234.50" becomes -1234.5. With the commas left in, atof would stop at the first and give
  // -1.
  std::erase(text, ',');
  return std::atof(text.c_str());
}

// The position lines of an export-all positions file as the pane's rows read:
// "合约ID|买卖|持仓量|今仓|昨仓|套保"; the header and the cancel-count section left out.
std::set<std::string> ExportedPositionRows(const std::string& text) {
  std::set<std::string> rows;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    // getline takes off the line feed but leaves the carriage return of a CR LF ending, which
    // would otherwise stick to the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The header of the cancel counts begins with the same column name and ends the positions. The
    // file's first header was read before the loop and so does not end it at once.
    if (line.rfind("合约ID,", 0) == 0) break;  // the cancel counts' header
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    // A line with another number of fields is put into the result as a marked text and not
    // dropped, so the comparison with the book fails and shows the line.
    if (fields.size() != 17) {
      rows.insert("<line of " + std::to_string(fields.size()) + " fields: " + line + ">");
      continue;
    }
    // Fields 0, 1, 7, 4, 6 and 15 are instrument, side, volume, today, yesterday and hedge. They
    // are put into the order that BookPositionRows uses.
    rows.insert(fields[0] + "|" + fields[1] + "|" + fields[7] + "|" + fields[4] + "|" + fields[6] + "|" + fields[15]);
  }
  return rows;
}

// Answers the next folder dialog with folder, as a user choosing it and pressing the dialog's button.
void AnswerNextFolderDialog(const std::string& folder) {
  // Has to be called before the dialog is opened. Zero timers go on firing inside a modal dialog's
  // event loop, so the function queues itself again until a file dialog is the active modal
  // window, and answers it there while the code that opened it is still waiting.
  QTimer::singleShot(0, [folder] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return AnswerNextFolderDialog(folder);  // not shown yet
    dialog->setDirectory(QString::fromStdString(folder));  // an ASCII path
    // QFileDialog declares accept as protected, so it is called through the base class; being
    // virtual, it still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
  });
}

// Ties the shown rows to the book first, then waits for the quotes to move 逐笔浮盈, for the total row
// to catch up, and for the export of all panes to end. The exported files are read after the
// terminal has closed, and each must hold the positions that the book gives for its account.
TEST(DemoTerminal, ThePositionsPaneFollowsTheQuotesAndTheExportOfAllPanesWritesEveryAccountsPositions) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), false));

  // The fund account with the most rows; every account of the book.
  std::string fundId;
  std::set<std::string> fundRows;
  std::set<std::string> accounts;
  for (const BookLine& investor : BookLines(desk.book, "investor")) accounts.insert(investor.at("InvestorID"));
  // An id that appears at two brokers falls together in the set, the two sizes differ, and the
  // test stops here, because the files are told apart by the account id alone.
  ASSERT_EQ(accounts.size(), BookLines(desk.book, "investor").size()) << "an id at two brokers would share a file";
  for (const BookLine& position : BookLines(desk.book, "position")) {
    if (position.count("BrokerID") == 0) continue;
    const std::set<std::string> rows = BookPositionRows(desk.book, position.at("InvestorID"));
    // A later account has to have more rows to take over, so among equals the first one stays.
    if (rows.size() <= fundRows.size()) continue;
    fundId = position.at("InvestorID");
    fundRows = rows;
  }
  // With a single row the total would be that row's own figure, and adding up would not be tested.
  ASSERT_GE(fundRows.size(), 2u);
  const std::string folder = desk.home + "/exports";
  ASSERT_TRUE(fs::create_directory(folder));

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CRealAccountView* fundPane = nullptr;
  CAccountInfoView* pane = nullptr;
  using C = PositionColumns;
  // Keyed by instrument and side, so two looks can be compared although the rows may have changed
  // places in between.
  const auto rowCells = [&](int column) {
    std::map<std::string, std::string> cells;  // by 合约ID and 买卖
    ReportTable* table = pane->GetPositionsTable();
    for (int i = 0; i < table->GetRowCount(); ++i)
      cells[CellText(table, i, pane->GetColumns()[C::Instrument]) + " " +
            CellText(table, i, pane->GetColumns()[C::Direction])] = CellText(table, i, pane->GetColumns()[column]);
    return cells;
  };
  const auto total = [&](int column) {
    CKelvoReportRecord* record = pane->GetTotalRecord();
    CKelvoReportRecordItem* item = record != nullptr ? record->GetItem(pane->GetColumns()[column]) : nullptr;
    return item != nullptr ? item->GetCaption() : std::string("<none>");
  };
  std::map<std::string, std::string> firstProfits;  // 逐笔浮盈 of each row when the account was shown
  double firstProfit = 0;                           // their sum
  std::string lastSeen;                             // for a step that never ends
  std::string totalsSeen;
  std::string finalMessage;

  const std::vector<SessionStep> steps = {
      {"the frame with its panes, logged in, the fund account's positions in", nullptr,
       [&] {
         fundPane = ViewOf<CRealAccountView>(shellFrame, 2);
         pane = ViewOf<CAccountInfoView>(shellFrame, CAccountInfoView::kPaneId);
         RealAccount* account = application->m_pRealAccountManager->FindRealAccount(fundId.c_str());
         return fundPane != nullptr && pane != nullptr && application->m_pMonitorApi != nullptr &&
                application->m_pMonitorApi->IsLoggedIn() && account != nullptr && account->viewRow != nullptr &&
                account->GetPositions().size() == fundRows.size();
       }},
      {"the fund account selected in its pane",
       [&] { fundPane->SelectAccount(application->m_pRealAccountManager->FindRealAccount(fundId.c_str())); },
       [&] {
         if (pane->GetTitle() != CAccountInfoView::kAccountTitle + fundId) return false;
         if (ShownPositionRows(pane) != fundRows) return false;
         // Taken in the same look in which the rows matched the book. These figures are the base
         // for the next two steps, which wait for a change against them.
         firstProfits = rowCells(C::FloatProfit);
         for (const auto& [row, text] : firstProfits) firstProfit += Figure(text);
         return true;
       }},
      {"its 逐笔浮盈 moved by the quotes", nullptr,
       [&] {
         lastSeen = ::testing::PrintToString(rowCells(C::FloatProfit));
         // A change in one row is enough, so the step ends with the first quote that moves a shown
         // figure of the account.
         return rowCells(C::FloatProfit) != firstProfits;
       }},
      {"the total row: 持仓量 the rows' sum, 逐笔浮盈 the rows' sum within a cent a row", nullptr,
       [&] {
         int volume = 0;
         double profit = 0;
         for (const auto& [row, text] : rowCells(C::Volume)) volume += std::atoi(text.c_str());
         for (const auto& [row, text] : rowCells(C::FloatProfit)) profit += Figure(text);
         lastSeen = "rows " + std::to_string(volume) + " " + std::to_string(profit) + ", total " + total(C::Volume) +
                    " " + total(C::FloatProfit);
         // The quotes go on: the total is recomputed 500 ms after a row
         // changed, and must have left the sum the account was shown with.
         const double slack = 0.01 * static_cast<double>(fundRows.size()) + 1e-6;
         // The total has to meet both conditions: it lies within the slack of the rows' present
         // sum, and further than the slack from the sum at the start. With two rows the slack is
         // about 0.02, a cent for the rounding of each row. The volume has no rounding and must
         // match exactly.
         const double shown = Figure(total(C::FloatProfit));
         if (total(C::Volume) != std::to_string(volume) || std::fabs(shown - profit) > slack) return false;
         if (std::fabs(shown - firstProfit) <= slack) return false;
         totalsSeen = lastSeen;
         return true;
       }},
      {"导出全部数据 into the folder, to its end",
       [&] {
         // Triggered from a timer and not from the step itself: the command opens a folder dialog,
         // and a start that waited for the dialog would not return to the watch. The answer is
         // queued before the trigger, because the trigger may come back only when the dialog has
         // closed.
         QTimer::singleShot(0, shellFrame->GetWindow().GetCommands(), [&] {
           AnswerNextFolderDialog(folder);
           shellFrame->GetWindow().GetCommands()->Find(CMainFrame::kCommandExportAll)->trigger();
         });
       },
       [&] {
         const ExportAllTracker& tracker = shellFrame->GetFrame().GetExportTracker();
         lastSeen = "exporting into \"" + tracker.GetExportDir() + "\": " +
                    ::testing::PrintToString(tracker.GetProgressLines());
         // The tracker is not exporting before the command has begun either, so the folder must be
         // the chosen one too before the export is taken as finished.
         if (tracker.GetExportDir() != folder || tracker.IsExportingAll()) return false;
         // The end's message, answered as a user would.
         auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
         // The closing message can come up a little after the export's end. The box runs an event
         // loop of its own, in which the watch goes on ticking, so this step can find it and press
         // its button.
         if (box == nullptr) return false;
         finalMessage = box->text().toStdString();
         box->accept();
         return true;
       }},
  };

  RunSteps(desk, steps, application, shellFrame);
  if (::testing::Test::HasFailure()) std::printf("demo run: at the last look %s\n", lastSeen.c_str());
  // The box's text was taken from Qt as UTF-8, whereas narrow Chinese literals of this file go
  // through FromGbk when they are meant for Qt. The expected text is therefore made from a UTF-16
  // literal and brought into the same form.
  EXPECT_EQ(finalMessage, QString::fromUtf16(u"完成导出").toStdString());

  // A file per account of the book, named by the account and the export's time, with its positions.
  std::map<std::string, std::string> files;  // by account
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name;
    // The name on disk is converted first, so that the marker text, a narrow literal of this
    // program, can be found in it.
    ASSERT_TRUE(OsLayer::FromSystemName(entry.path().filename().c_str(), name));
    // The files of account 1001 begin "1001当前持仓 ", so what stands before the marker is the
    // account. Files of other panes lack the marker and are passed over.
    const size_t stamp = name.find("当前持仓 ");
    if (stamp == std::string::npos || name.size() < 4 || name.compare(name.size() - 4, 4, ".csv") != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[name.substr(0, stamp)] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::set<std::string> written;
  for (const auto& [account, text] : files) written.insert(account);
  // Fails both for an account without a file and for a file of an account that the book does not
  // have.
  EXPECT_EQ(written, accounts);
  for (const auto& [account, text] : files)
    EXPECT_EQ(ExportedPositionRows(text), BookPositionRows(desk.book, account)) << account;
  std::printf("demo run: fund account %s (%zu rows) shown, 持仓量 and 逐笔浮盈 of the %s; %zu positions files written\n",
              fundId.c_str(), fundRows.size(), totalsSeen.c_str(), files.size());
}

// ---- a force close from the positions pane ----

TEST(DemoTerminal, AForceCloseOfOneLotFromThePositionsPaneReachesTheRecordWithItsFields) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), true));

  // An operation account's speculative lots, those of an SHFE or INE
  // position with lots from yesterday first; and the close of one lot the
  // pane must send: the other side, yesterday's lot there, a plain close elsewhere.
  std::map<std::string, std::string> exchanges;
  for (const BookLine& instrument : BookLines(desk.book, "instrument"))
    exchanges[instrument.at("InstrumentID")] = instrument.at("ExchangeID");
  std::string accountId;
  std::string instrumentId;
  char direction = 0;
  char offset = 0;
  for (const BookLine& position : BookLines(desk.book, "position")) {
    // Leaves out fund accounts, positions that are not speculative and positions without lots.
    if (position.count("BrokerID") != 0 || position.at("HedgeFlag") != "1" || position.at("Volume") == "0") continue;
    const std::string& exchange = exchanges[position.at("InstrumentID")];
    const bool split = exchange == "SHFE" || exchange == "INE";
    const bool yesterday = std::atoi(position.at("Volume").c_str()) > std::atoi(position.at("todayvol").c_str());
    // On SHFE and INE 4 closes lots of yesterday and 3 lots of today; elsewhere 1 is the plain
    // close. With 5 lots of which 2 are from today the position has older lots and gets 4, with 3
    // of 3 from today it gets 3.
    const char close = split ? (yesterday ? '4' : '3') : '1';
    // The first usable position is taken and can be replaced only by one that closes with 4. After
    // such a one nothing replaces it, so the case with the split is preferred and the others serve
    // when there is none.
    if (!accountId.empty() && (offset == '4' || close != '4')) continue;
    accountId = position.at("InvestorID");
    instrumentId = position.at("InstrumentID");
    direction = position.at("Direction")[0];
    offset = close;
  }
  ASSERT_FALSE(accountId.empty()) << "no speculative lots of an operation account in the book";
  const std::set<std::string> rows = BookPositionRows(desk.book, accountId);
  // The whole record as the server writes it, with the side opposite to the position's, one lot
  // and price 0. Compared as one string, it checks the order of the fields as well as their
  // values.
  const std::string expected = std::string("{\"AccountID\":\"") + accountId + "\",\"SecondAccountID\":\"\"," +
                               "\"InstrumentID\":\"" + instrumentId + "\",\"Direction\":\"" +
                               (direction == '0' ? '1' : '0') + "\",\"Volume\":1,\"Price\":0,\"CombOffsetFlag\":\"" +
                               offset + "\",\"HedgeFlag\":\"1\"}";

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CAccountInfoView* pane = nullptr;
  VirtualAccount* account = nullptr;
  // Confirms the close, and would show any box of the pane.
  ScriptedPrompt prompt;
  const std::vector<SessionStep> steps = {
      {"the frame with its panes, logged in, the account's positions answered", nullptr,
       [&] {
         pane = ViewOf<CAccountInfoView>(shellFrame, CAccountInfoView::kPaneId);
         auto* operationPane = ViewOf<CVirtualAccountView>(shellFrame, 1);
         account = application->m_pVirtualAccountManager->GetVirtualAccount(accountId.c_str());
         // The engine has the positions once the query of every operation account has ended.
         return pane != nullptr && operationPane != nullptr && application->m_pMonitorApi != nullptr &&
                application->m_pMonitorApi->IsLoggedIn() && account != nullptr &&
                operationPane->IsPositionQueryFinished();
       }},
      {"the account shown: the engine's rows of its positions",
       [&] {
         // The account travels as a bare pointer in the posted message, so it must still be in the
         // store when the message is handled. The kind sent along marks it as an operation
         // account.
         PostWndMessage(pane->GetWnd(), UM_ShowAccountInfo, reinterpret_cast<intptr_t>(account),
                        CAccountInfoView::kOperationAccountKind);
       },
       [&] {
         return pane->GetTitle() == CAccountInfoView::kAccountTitle + accountId &&
                pane->GetPositionsTable()->GetRowCount() == static_cast<int>(rows.size());
       }},
      {"its row clicked, 1 in 数量:, 强平 confirmed: the close in the record",
       [&] {
         ReportRow* row = pane->FindPositionRow(instrumentId.c_str(), direction);
         // The ASSERT leaves only this lambda, not the test. No close is sent then, and the step
         // ends at the deadline with its name in the message.
         ASSERT_NE(row, nullptr);
         CKelvoReportControl* grid = pane->GetPositionsGrid();
         // Clicks the row through the grid's handler with its present display index. No column is
         // given, so it counts as a click on the row and not on a certain cell.
         grid->OnRowClick(NM_CLICK, grid->GetRows()->GetAt(row->GetIndex()), nullptr, 5, 5);
         // The click must have put the instrument into the box, since the close that follows is
         // expected for this very instrument.
         EXPECT_EQ(pane->GetControl(CAccountInfoView::IdInstrumentBox)->text, instrumentId);
         pane->SetVolumeText("1");
         // Set before the button's handler runs, so the question goes to the script and no modal
         // box stops the tick.
         pane->SetPrompt(&prompt);
         pane->OnClickForceClose();
       },
       [&] {
         const std::vector<std::string> lines = RecordedCloses(desk.record, accountId);
         // An empty list is the one reason to wait. As soon as there is a line the checks run, and
         // more than one line is an error.
         if (lines.empty()) return false;
         EXPECT_EQ(lines.size(), 1u);
         const std::string& line = lines.front();
         EXPECT_EQ(JsonField(line, "messageId"), "0x00040008");
         EXPECT_GT(std::atoi(JsonField(line, "requestId").c_str()), 0);
         const size_t record = line.find("\"record\":");
         EXPECT_NE(record, std::string::npos);
         if (record != std::string::npos) {
           // The key "record": takes 9 characters with its quotes and colon. The text begins right
           // after it, and the length, 10 less than what remains from the key on, leaves out the
           // closing brace of the outer object.
           EXPECT_EQ(line.substr(record + 9, line.size() - record - 10), expected);
         }
         return true;
       }},
  };

  RunSteps(desk, steps, application, shellFrame);
  std::vector<std::string> asked;
  for (const ScriptedPrompt::Asked& question : prompt.GetAsked()) asked.push_back(question.text);
  EXPECT_EQ(asked, std::vector<std::string>{CAccountInfoView::kConfirmText});
  std::printf("demo run: 强平 of one lot of %s %s sent %s\n", accountId.c_str(), instrumentId.c_str(), expected.c_str());
}

// ---- the per-trade floating-loss alerts ----

// The day the book was made for, from its first line.
std::string BookDate(const std::string& path) {
  // Returns the eight characters that follow "book for " in the first line, the date as yyyymmdd.
  // Without the marker the result is empty.
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  const std::string marker = "book for ";
  const size_t at = line.find(marker);
  return at == std::string::npos ? std::string() : line.substr(at + marker.size(), 8);
}

// Makes the book's summary again to learn which position was placed to lose, and then waits until
// the alert for it stands in the accounts-at-risk pane and in the positions pane's dialog. The
// test sends nothing; the quotes alone have to bring the loss over the threshold.
TEST(DemoTerminal, ThePlacedFundAccountsPerTradeLossAlertShowsInTheRiskPaneAndTheAlertDialog) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), false));
  // The fund account the book placed, made again for the book's day.
  demodesk::DemoDeskSummary summary;
  // Only the summary is used, the book returned is dropped. The date and the seed must be those of
  // the book on disk, or the summary would name a position that the servers do not have.
  demodesk::MakeDemoDeskBook(BookDate(desk.book), demodesk::kDemoSeed, &summary);
  const demodesk::DemoDeskPosition placed = summary.profitRatioLoss;
  ASSERT_FALSE(placed.account.empty());
  // Printed with six decimals, as the alert shows it: a setting of 5 reads 5.000000.
  const std::string threshold = PrintedDouble("%lf", std::atof(demodesk::kDemoProfitRatioPercent));
  // The text expected ends with the minus sign. That the figure is a loss is checked this way,
  // while its size stays open because it moves with the quotes.
  const std::string text = "合约:" + placed.instrument + "|" + (placed.direction == '0' ? "买" : "卖") +
                           " 超过设置的逐笔浮盈权益占比:" + threshold + " 当前逐笔浮盈权益占比为:-";

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CRiskAccountView* riskPane = nullptr;
  CAccountInfoView* pane = nullptr;
  std::string shownText;
  const std::vector<SessionStep> steps = {
      {"the frame with the accounts-at-risk pane and the positions pane", nullptr,
       [&] {
         riskPane = ViewOf<CRiskAccountView>(shellFrame, 3);
         pane = ViewOf<CAccountInfoView>(shellFrame, CAccountInfoView::kPaneId);
         return riskPane != nullptr && pane != nullptr;
       }},
      {"the placed account's alert in 出现风险账户: its instrument, the threshold and the loss in percent", nullptr,
       [&] {
         ReportTable* table = riskPane->GetTable();
         for (int i = 0; i < table->GetRowCount(); ++i) {
           const auto* state = static_cast<const AccountRiskState*>(table->GetRow(i)->GetBookmark());
           // Rows of operation accounts have no realAccount, and the null test must come before
           // the id is read.
           if (state == nullptr || state->realAccount == nullptr || placed.account != state->realAccount->accountId.c_str())
             continue;
           const std::string detail = riskPane->CellText(i, "详细信息");
           // The account can have rows for other alerts too; the step goes on looking until one
           // begins with the expected text.
           if (detail.rfind(text, 0) != 0) continue;
           shownText = detail;
           EXPECT_EQ(riskPane->CellText(i, "账户类别"), "资金账户");
           return true;
         }
         return false;
       }},
      {"the alert dialog, made and shown, lists it", nullptr,
       [&] {
         const CProfitRatioAlertDlg* dialog = pane->GetProfitRatioAlertDlg();
         // The dialog is made when there is something to list, so null means to wait.
         if (dialog == nullptr) return false;
         EXPECT_TRUE(dialog->IsVisible());
         EXPECT_EQ(dialog->GetTitle(), CAccountInfoView::kProfitRatioDialogTitle);
         for (const CProfitRatioAlertDlg::Row& row : dialog->GetRows()) {
           if (row.account != placed.account || row.instrument != placed.instrument) continue;
           EXPECT_EQ(row.kind, CProfitRatioAlertDlg::kFundKind);
           EXPECT_EQ(row.direction, placed.direction == '0' ? "买" : "卖");
           EXPECT_EQ(row.threshold, threshold);
           // A match at position 0 means that the ratio begins with the minus sign.
           EXPECT_EQ(row.ratio.rfind('-', 0), 0u) << row.ratio;
           return true;
         }
         return false;
       }},
  };
  RunSteps(desk, steps, application, shellFrame);
  std::printf("demo run: %s's alert: %s\n", placed.account.c_str(), shownText.c_str());
}

// ---- the operation pane's batch groups ----

TEST(DemoTerminal, TheOperationPanesBatchGroupsSumTheirMembersAndFollowTheMoney) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), false));
  // demobook --config wrote a group per account group of the operation accounts, and the watched one.
  std::set<std::string> bookGroups = {demodesk::kWatchedGroup};
  // Group lines without a BrokerID are those of operation accounts. The watched group is put in by
  // its name above and is not looked for in these lines.
  for (const BookLine& line : BookLines(desk.book, "accountgroup"))
    if (line.count("BrokerID") == 0) bookGroups.insert(line.at("GroupName"));
  ASSERT_GE(bookGroups.size(), 2u);

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CVirtualAccountView* pane = nullptr;
  std::string watchedEquity;
  // A group row's name and 动态权益 as shown.
  const auto groupRows = [&] {
    std::map<std::string, std::string> rows;
    ReportTable* table = pane->GetBatchTable();
    for (int i = 0; i < table->GetRowCount(); ++i) {
      const auto* row = static_cast<const VirtualBatchRow*>(table->GetRow(i));
      // Group rows and member rows share the table. Only a group row's bookmark may be cast to a
      // group, so the level is tested before the cast.
      if (row->GetLevel() != VirtualBatchRow::GroupLevel) continue;
      const ReportCell* cell = row->FindCell(pane->GetBatchColumn(AccountGridColumns::Equity));
      rows[static_cast<const VirtualBatchAccountGroup*>(row->GetBookmark())->name.c_str()] =
          cell != nullptr ? cell->GetText() : "";
    }
    return rows;
  };
  // The expected sums go through FormatAmount, so they are compared as the text that a cell shows
  // and need no tolerance.
  const auto amount = [](double value) {
    std::string text;
    return FormatAmount(value, text);
  };

  const std::vector<SessionStep> steps = {
      {"the frame with its panes, logged in, the money loaded", nullptr,
       [&] {
         pane = ViewOf<CVirtualAccountView>(shellFrame, 1);
         return pane != nullptr && application->m_pMonitorApi != nullptr &&
                application->m_pMonitorApi->IsLoggedIn() && pane->IsLoaded() && pane->IsBatchEnabled();
       }},
      {"显示分组监控 ticked: a group row per group, each the sum of its members, and the footer",
       [&] { pane->OnShowBatch(); },
       [&] {
         EXPECT_TRUE(pane->IsBatchGridShown());
         // The amounts expected are in units of 1; with another unit the cells would show scaled
         // figures and the texts would not match.
         EXPECT_EQ(pane->GetMoneyUnit(), 1.0f);
         // Written again here, so the rows and the members are read at one moment.
         pane->RefreshBatchRows();
         pane->UpdateBatchFooter();
         const std::map<std::string, std::string> rows = groupRows();
         for (const std::string& name : bookGroups) EXPECT_EQ(rows.count(name), 1u) << name;
         double all = 0;
         // Adds up the members' equity from the store and compares it with the group's cell. The
         // grand total is the sum over the groups, so an account that is in two groups counts
         // twice, and the footer is expected to do the same.
         for (const auto& [name, group] : application->m_pVirtualAccountManager->GetBatchGroups()) {
           double sum = 0;
           for (const VirtualAccount* member : group->members) sum += member->DanimicProfit;
           all += sum;
           EXPECT_EQ(rows.at(name), amount(sum)) << name;
           if (name == demodesk::kWatchedGroup) {
             EXPECT_FALSE(group->members.empty());
           }
         }
         const CKelvoReportRecordItem* footer =
             pane->GetBatchGrid()->GetFooterRecords()->GetAt(0)->GetItem(pane->GetBatchColumn(AccountGridColumns::Equity));
         EXPECT_EQ(footer->GetCaption(), amount(all));
         // Kept as the base of the next step, which waits until a later batch of money has changed
         // this text.
         watchedEquity = rows.at(demodesk::kWatchedGroup);
         std::printf("demo run: %zu batch groups, 重点关注 at %s, all groups at %s\n", rows.size(),
                     watchedEquity.c_str(), footer->GetCaption().c_str());
         return true;
       }},
      {"a later money batch changes the watched accounts' group row", nullptr,
       [&] { return groupRows().at(demodesk::kWatchedGroup) != watchedEquity; }},
  };
  RunSteps(desk, steps, application, shellFrame);
}

// ---- the operation pane's open-permission switch and remark ----

TEST(DemoTerminal, TheOpenPermissionSwitchReachesTheRecordAndARemarkIsShownAndStored) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), true));
  // The book's first operation account: allowed to open.
  std::string accountId;
  // Lines without a BrokerID are those of operation accounts. Status 0 allows opening; the first
  // click must turn it into 1 and the second back into 0.
  for (const BookLine& status : BookLines(desk.book, "accountstatus")) {
    if (status.count("BrokerID") != 0 || status.at("Status") != "0") continue;
    accountId = status.at("InvestorID");
    break;
  }
  ASSERT_FALSE(accountId.empty()) << "no operation account allowed to open in the book";
  // Expected with CR LF between the lines, although the editor below is given a bare line feed:
  // the change of the line ending is part of the check.
  const std::string remark = "重点关注\r\n第二行";

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CVirtualAccountView* pane = nullptr;
  VirtualAccount* account = nullptr;
  ScriptedPrompt prompt;
  const auto cell = [&](int column) { return AccountCell(pane, account, column); };
  // A click on the account's 开仓状态 cell, answered Yes.
  const auto clickOpenStatus = [&] {
    // The Yes is added just before the click, because the question is asked while OnRowClick runs.
    // The row's index is read at the click too, and not kept from an earlier look.
    pane->SetPrompt(&prompt);
    prompt.AddAnswer(KelvoPrompt::kYes);
    CKelvoReportControl* grid = pane->GetAccountGrid();
    const int index = static_cast<ReportRow*>(account->viewRow)->GetIndex();
    grid->OnRowClick(NM_CLICK, grid->GetRows()->GetAt(index), pane->GetColumn(AccountGridColumns::OpenStatus), 5, 5);
  };
  // The account's status changes in the record, in the order received.
  const auto recordedStatuses = [&] {
    // Joins the statuses of the requests in the order received: "1" after the first click and "10"
    // after the second. One string thus shows the number, the values and the order of the
    // requests.
    std::string statuses;
    for (const std::string& line : RecordedRequests(desk.record, "ReqUpdAccountStatus", "InvestorID", accountId)) {
      EXPECT_EQ(JsonField(line, "BrokerID"), "");
      statuses += JsonField(line, "Status");
    }
    return statuses;
  };
  // The icon is looked for in the status cell but the colour in the account cell, so the check
  // sees that the change reaches beyond the cell that was clicked.
  const auto shows = [&](int icon, int32_t colour) {
    const ReportCell* status = cell(AccountGridColumns::OpenStatus);
    const ReportCell* id = cell(AccountGridColumns::AccountId);
    return status != nullptr && id != nullptr && status->GetIcon() == icon && id->GetForeColor() == colour;
  };
  const auto storedRemark = [&] {
    // Asks the application's open database itself, which shows that the remark was stored and not
    // merely displayed.
    KelvoRecordSet* rows = nullptr;
    std::string value = "<none>";
    const int result = application->m_pConfigDB->QueryBound(
        "select remark from VirtualAccountremark where accountid = ?", {KelvoDBParam::MakeText(accountId.c_str())}, &rows);
    EXPECT_EQ(result, 0);
    if (rows == nullptr) return value;
    if (!rows->IsEOF() && rows->GetText(0) != nullptr) value = rows->GetText(0);
    rows->Release();
    return value;
  };

  // The remark editor runs modally: typed into once it is shown, outside the watch.
  std::function<void()> typeRemark = [&] {
    // Tries again every 10 ms until the editor is the active modal window. The function is held in
    // a std::function so that it can hand itself to the timer; it captures by reference and so has
    // to stay alive until the run is over.
    auto* editor = dynamic_cast<CRemarkEditDlgWidget*>(QApplication::activeModalWidget());
    if (editor == nullptr) {
      QTimer::singleShot(10, typeRemark);
      return;
    }
    editor->Edit()->setPlainText(FromGbk("重点关注\n第二行"));
    editor->accept();
  };

  const std::vector<SessionStep> steps = {
      {"the frame with the operation pane, logged in, the account shown allowed to open", nullptr,
       [&] {
         pane = ViewOf<CVirtualAccountView>(shellFrame, 1);
         account = application->m_pVirtualAccountManager->GetVirtualAccount(accountId.c_str());
         return pane != nullptr && application->m_pMonitorApi != nullptr &&
                application->m_pMonitorApi->IsLoggedIn() && account != nullptr && account->viewRow != nullptr &&
                shows(3, -1);
       }},
      {"开仓状态 clicked, Yes: '1' in the record, the row grey with icon 4", clickOpenStatus,
       [&] { return recordedStatuses() == "1" && shows(4, CVirtualAccountView::kGrey); }},
      {"开仓状态 clicked again, Yes: '0' in the record, the row as before", clickOpenStatus,
       [&] { return recordedStatuses() == "10" && shows(3, -1); }},
      {"备注编辑 on the focused account, typed in the editor and 编辑完成: 备注 and config.dat hold it",
       [&] {
         CKelvoReportControl* grid = pane->GetAccountGrid();
         grid->SetFocusedRow(grid->GetRows()->GetAt(static_cast<ReportRow*>(account->viewRow)->GetIndex()));
         // Two timers, one inside the other. The outer one takes the command out of the tick,
         // since the editor blocks until it is closed. The inner one is queued before the editor
         // opens and so fires inside the editor's own event loop, where typeRemark finds it.
         QTimer::singleShot(0, [&] {
           QTimer::singleShot(0, typeRemark);
           ScriptedFilePicker picker;
           pane->OnCommand(CVirtualAccountView::CmdEditRemark, picker, prompt);
         });
       },
       [&] {
         const ReportCell* shown = cell(AccountGridColumns::Remark);
         // Waits for the text in the cell. When it is there, the account in the store and the row
         // in config.dat are expected to hold it already, and are checked without further waiting.
         if (shown == nullptr || shown->GetText() != remark) return false;
         EXPECT_EQ(std::string(account->remark.c_str()), remark);
         EXPECT_EQ(storedRemark(), remark);
         return true;
       }},
  };
  RunSteps(desk, steps, application, shellFrame);
  std::vector<std::string> asked;
  for (const ScriptedPrompt::Asked& question : prompt.GetAsked()) asked.push_back(question.text);
  // One question for each click, with the state it would change to. The remark must have asked
  // nothing, or there would be a third entry.
  EXPECT_EQ(asked, (std::vector<std::string>{"确定将操作账户" + accountId + " 修改为 不允许开仓？",
                                             "确定将操作账户" + accountId + " 修改为 允许开仓？"}));
}

// Checks two dialogs. The first is opened by the terminal itself and is only looked at. The second
// is made here over the application's stores and not shown; its model is filled and read to see
// which accounts it offers.
TEST(DemoTerminal, TheNearDeliveryDialogOpensByItselfWithTheZincPartsAndThePickerListsTheFundGroupsAccounts) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), false));
  demodesk::DemoDeskSummary summary;
  demodesk::MakeDemoDeskBook(BookDate(desk.book), demodesk::kDemoSeed, &summary);
  ASSERT_EQ(summary.nearDelivery.size(), 3u);
  // The parts that are not whole units: 7 and 3 lots (10 is two units).
  std::map<std::string, int> expected;
  // With a unit of 5, 10 lots leave no rest and are left out, while 7 and 3 leave 2 and 3 and stay
  // in. The map gives the number of lots that the dialog must show for each account.
  for (const demodesk::DemoDeskPosition& held : summary.nearDelivery)
    if (held.volume % summary.deliveryUnit != 0) expected[held.account] = held.volume;
  ASSERT_EQ(expected.size(), 2u);
  const std::string instrument = summary.nearDelivery[0].instrument;

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  std::vector<std::string> listed;
  const std::vector<SessionStep> steps = {
      {"the near-delivery dialog, opened by itself, with its two rows", nullptr,
       [&] {
         // Null until the terminal has opened the dialog. Nothing in this test asks for it, and
         // the expectation on IsOpenedOnRequest checks that it came by itself.
         auto* dialog = dynamic_cast<CNearDeliveryPosDlg*>(shellFrame->GetFrame().GetNearDeliveryDialog());
         if (dialog == nullptr || !dialog->IsVisible()) return false;
         CKelvoReportRecords* records = dialog->GetGrid().GetRecords();
         if (records->GetCount() != 2) return false;
         EXPECT_FALSE(dialog->IsOpenedOnRequest());
         EXPECT_TRUE(dialog->IsCheckBoxVisible());
         for (int i = 0; i < records->GetCount(); ++i) {
           const CKelvoReportRecord* row = records->GetAt(i);
           // The two rows may come in either order, so the account in the row is looked up in the
           // map and the lots are compared with that entry.
           const std::string account = row->GetItem(0)->GetCaption();
           EXPECT_EQ(expected.count(account), 1u) << account;
           EXPECT_EQ(row->GetItem(1)->GetCaption(), instrument);
           EXPECT_EQ(row->GetItem(2)->GetCaption(), "投机");
           EXPECT_EQ(row->GetItem(3)->GetCaption(), "上海期货交易所");
           EXPECT_EQ(row->GetItem(4)->GetCaption(), "买");
           EXPECT_EQ(row->GetItem(5)->GetCaption(), std::to_string(expected[account]));
           EXPECT_EQ(row->GetItem(6)->GetCaption(), std::to_string(summary.nearDeliveryWeekdays));
           EXPECT_EQ(row->GetItem(7)->GetCaption(), std::to_string(summary.deliveryUnit));
         }
         return true;
       }},
      {"dialog 224 over the app's stores, preset with a zinc holder, lists the five operation accounts of its group",
       nullptr,
       [&] {
         // The dialog and its prompt are locals of this look. A look that comes too early destroys
         // them again, and the next one starts with a fresh dialog.
         ScriptedPrompt prompt;
         CVirtualAccountSelectDlg dialog({application->m_pVirtualAccountManager, application->m_pRealAccountManager},
                                         prompt);
         RealAccount* fund = application->m_pRealAccountManager->FindRealAccount(summary.nearDelivery[0].account.c_str());
         // Without the account or without its link to a group there is nothing yet that could
         // select operation accounts, so the step waits.
         if (fund == nullptr || fund->GetGroupLinks().empty()) return false;
         // The fund account is set before OnInitDialog, so that the dialog starts with this
         // account and its box locked, as the checks below expect.
         dialog.SetRealAccount(fund);
         dialog.OnInitDialog();
         listed = dialog.m_operationList.Entries();
         // The list can be short while accounts are still being loaded. With five in it, each is
         // checked to be of the fund account's group.
         if (listed.size() != 5) return false;
         for (const VirtualAccount* account : dialog.GetOfferedAccounts())
           EXPECT_EQ(account->groupId, fund->GetGroupLinks()[0]->groupId) << account->accountId.c_str();
         EXPECT_EQ(dialog.GetFundText(), summary.nearDelivery[0].account);
         EXPECT_FALSE(dialog.IsFundBoxEnabled());
         return true;
       }},
  };
  RunSteps(desk, steps, application, shellFrame);
  std::string joined;
  for (const std::string& id : listed) joined += id + " ";
  std::printf("demo run: dialog 224 for %s lists %s\n", summary.nearDelivery[0].account.c_str(), joined.c_str());
}

// ---- batch proxy orders ----

// 批量第三方报单 of the demo's batch-orders.csv through the operation pane's
// model: line 6's bad side is listed in dialog 237, and after 继续报单 the
// record holds the other five lines as order inserts with their fields.
TEST(DemoTerminal, TheDemosBatchOrderFileListsItsBadLineAndSendsTheOtherFive) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), true));
  std::vector<std::vector<std::string>> lines;
  {
    // Opened in binary, so the line ends arrive as written and the carriage return is taken off by
    // hand below.
    std::ifstream in(desk.orders, std::ios::binary);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> fields;
      std::stringstream split(line);
      for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
      // getline gives no field after a final comma, so an empty last column is added here: "a,b,"
      // splits into "a" and "b" and gets "" as its third field. Without that, the columns at the
      // end could not be indexed.
      if (line.back() == ',') fields.push_back("");
      lines.push_back(fields);
    }
  }
  ASSERT_EQ(lines.size(), 6u);
  std::map<std::string, std::string> exchanges;
  for (const BookLine& instrument : BookLines(desk.book, "instrument"))
    exchanges[instrument.at("InstrumentID")] = instrument.at("ExchangeID");

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CVirtualAccountView* pane = nullptr;
  ScriptedPrompt prompt;
  ScriptedFilePicker picker;
  std::vector<std::string> inserts;
  const std::vector<SessionStep> steps = {
      {"the frame with the operation pane, logged in, the file's accounts in the store", nullptr,
       [&] {
         pane = ViewOf<CVirtualAccountView>(shellFrame, 1);
         if (pane == nullptr || application->m_pMonitorApi == nullptr || !application->m_pMonitorApi->IsLoggedIn())
           return false;
         // Column 9 holds the order's account. The step waits until the store knows each of them,
         // so that an account not loaded yet is not mistaken for an error in the file.
         for (const auto& fields : lines)
           if (application->m_pVirtualAccountManager->GetVirtualAccount(fields[9].c_str()) == nullptr) return false;
         return true;
       }},
      {"批量第三方报单 of batch-orders.csv: dialog 237 lists line 6",
       [&] {
         pane->SetPrompt(&prompt);
         pane->SetFilePicker(&picker);
         // The scripted picker hands out this path where a user would choose the file in a dialog,
         // so nothing modal opens.
         picker.AddPath(desk.orders);
         pane->OnBatchThirdOrder();
       },
       [&] {
         CBatchOrderErrorDlg* dialog = pane->GetBatchErrorDlg();
         EXPECT_NE(dialog, nullptr);
         // start and the first look happen in the same tick, so the dialog must be there at once.
         // If it is not, that is reported and the step ends.
         if (dialog == nullptr) return true;
         EXPECT_TRUE(dialog->IsShown());
         EXPECT_EQ(dialog->GetRowCount(), 1);
         // Counts the orders without the header line, so 6 is the last of the six lines read
         // above.
         EXPECT_EQ(dialog->GetLineText(0), "6");
         EXPECT_EQ(dialog->GetErrorText(0), "买卖填写错误,");
         EXPECT_TRUE(prompt.GetAsked().empty());
         return true;
       }},
      {"继续报单: the other five lines in the record as order inserts",
       [&] { pane->GetBatchErrorDlg()->OnContinue(); },
       [&] {
         inserts = RecordedRequests(desk.record, "ReqOrderInsert", "BusinessUnit", "Kelvo");
         // Also waits for the closing box, since the orders may be in the record before it is
         // shown and its text is checked after the run.
         return inserts.size() >= 5 && !prompt.GetAsked().empty();
       }},
  };
  RunSteps(desk, steps, application, shellFrame);
  // An ASSERT, because the loop below reads five entries and would go past the end of a shorter
  // list.
  ASSERT_EQ(inserts.size(), 5u);
  char today[16];
  const time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  // The record keeps the order of receipt, and the line turned down is the last of the file, so
  // the same index means the same order in both lists.
  for (size_t i = 0; i < 5; ++i) {
    const std::vector<std::string>& f = lines[i];
    const std::string& line = inserts[i];
    SCOPED_TRACE(line);
    const bool shfeOrIne = exchanges[f[0]] == "SHFE" || exchanges[f[0]] == "INE";
    // Opening gives 0. A close gives 1 outside SHFE and INE; on these two 平今 gives 3 and any other
    // close 4, the same codes that the force close uses.
    const std::string offset = f[2] == "开仓" ? "0" : !shfeOrIne ? "1" : f[2] == "平今" ? "3" : "4";
    EXPECT_EQ(JsonField(line, "messageId"), "0x0004000E");
    EXPECT_EQ(JsonField(line, "InvestorID"), f[9]);
    EXPECT_EQ(JsonField(line, "InstrumentID"), f[0]);
    EXPECT_EQ(JsonField(line, "OrderRef"), today);
    EXPECT_EQ(JsonField(line, "BrokerID"), "");
    EXPECT_EQ(JsonField(line, "UserID"), "");
    EXPECT_EQ(JsonField(line, "OrderPriceType"), "2");
    EXPECT_EQ(JsonField(line, "Direction"), f[1] == "买" ? "0" : "1");
    EXPECT_EQ(JsonField(line, "CombOffsetFlag"), offset);
    EXPECT_EQ(JsonField(line, "CombHedgeFlag"), f[5] == "套保" ? "3" : "1");
    // Compared as numbers, because file and record may write one price in two ways, such as 3500
    // and 3500.0.
    EXPECT_DOUBLE_EQ(std::atof(JsonField(line, "LimitPrice").c_str()), std::atof(f[4].c_str()));
    EXPECT_EQ(JsonField(line, "VolumeTotalOriginal"), f[3]);
    EXPECT_EQ(JsonField(line, "TimeCondition"), "3");
    EXPECT_EQ(JsonField(line, "VolumeCondition"), "1");
    EXPECT_EQ(JsonField(line, "MinVolume"), "1");
    EXPECT_EQ(JsonField(line, "ContingentCondition"), "1");
    EXPECT_EQ(JsonField(line, "ForceCloseReason"), "0");
    // Two settings in one number: 是 in column 6 adds 1 and 是 in column 8 adds 2, so both together
    // give 3 and neither gives 0.
    EXPECT_EQ(JsonField(line, "IsAutoSuspend"), std::to_string((f[6] == "是" ? 1 : 0) + (f[8] == "是" ? 2 : 0)));
    EXPECT_EQ(JsonField(line, "UserForceClose"), "5");
    // The text of column 7 goes out only when column 6 says 是. Otherwise the field must be empty,
    // even if the file holds a text there.
    EXPECT_EQ(JsonField(line, "FeeText"), f[6] == "是" ? f[7] : "");
  }
  std::vector<std::string> boxes;
  for (const ScriptedPrompt::Asked& asked : prompt.GetAsked()) boxes.push_back(asked.text);
  EXPECT_EQ(boxes, std::vector<std::string>{"报单已提交"});
}

// ---- the batch-group settings dialog ----

// The rows of a batch-group table for one group: "account broker", in the order stored.
std::vector<std::string> StoredMembers(ConfigDB* db, const char* table, const std::string& group) {
  std::vector<std::string> out;
  KelvoRecordSet* rows = nullptr;
  // A bound parameter cannot stand for a table's name, so that is put into the statement as text;
  // it comes from the literals in this test. The group's name is a value and is bound.
  const std::string sql = std::string("select account,broker from ") + table + " where groupname=? order by rowid";
  // A missing database, a failed query and a missing record set all give an empty list, which the
  // caller's comparison with two members then reports.
  if (db == nullptr || db->QueryBound(sql.c_str(), {KelvoDBParam::MakeText(group.c_str())}, &rows) != 0 || rows == nullptr)
    return out;
  for (; !rows->IsEOF(); rows->Next()) out.push_back(std::string(rows->GetText(0)) + " " + rows->GetText(1));
  rows->Release();
  return out;
}

// Makes one group in each of the dialog's two modes and checks after each that the store in memory
// and the table in config.dat hold it. The last step also reads the operation group again, so a
// commit in fund mode that removed it would be noticed.
TEST(DemoTerminal, BatchGroupsOfTwoDemoAccountsMadeInTheSettingsDialogAreStoredInBothModes) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), false));
  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  ScriptedPrompt prompt;
  // Through the dialog's model over the running frame: a new group, the first
  // two accounts of the grid double-clicked into it, then 确定.
  const auto makeGroup = [&](int mode, const char* name) {
    CBatchGroupSetDlg dialog(mode, &shellFrame->GetFrame(), prompt);
    // The dialog for the name is not shown. The runner fills its model and calls OnOK; a name
    // turned down there comes back as a cancel, as if the user had given up.
    dialog.SetNameInputRunner([name](CNameInputDlg& input) {
      input.OnInitDialog();
      input.SetEditText(name);
      return input.OnOK() ? CNameInputDlg::kIdOk : CNameInputDlg::kIdCancel;
    });
    dialog.OnInitDialog();
    dialog.OnAddGroup();
    std::vector<std::string> members;
    for (int i = 0; i < 2; ++i) {
      CKelvoReportRow* row = dialog.GetAccountsGrid().GetRows()->GetAt(i);
      // With fewer than two rows it returns what it has without confirming, so nothing is stored
      // and the size checks after the run fail.
      if (row == nullptr) return members;
      members.push_back(row->GetRecord()->GetItem(0)->GetCaption());
      // In fund mode the broker is added, which gives "account broker", the form of StoredMembers.
      // For an operation account the table holds "-" in the broker's place, and the check below
      // adds that itself.
      if (mode == CBatchGroupSetDlg::kFundMode) members.back() += " " + row->GetRecord()->GetItem(1)->GetCaption();
      dialog.OnAccountDblClick(row);
    }
    dialog.OnConfirm();
    return members;
  };
  std::vector<std::string> operationMembers;
  std::vector<std::string> fundMembers;
  const std::vector<SessionStep> steps = {
      {"the frame with both account stores holding two accounts or more", nullptr,
       [&] {
         return application->m_pVirtualAccountManager != nullptr && application->m_pRealAccountManager != nullptr &&
                application->m_pVirtualAccountManager->GetAccounts().size() >= 2 &&
                application->m_pRealAccountManager->GetAccounts().size() >= 2 &&
                ViewOf<CVirtualAccountView>(shellFrame, 1) != nullptr;
       }},
      {"an operation-account group committed: in the store and in BatchAccount",
       [&] { operationMembers = makeGroup(CBatchGroupSetDlg::kOperationMode, "演示操作组"); },
       [&] {
         const auto& groups = application->m_pVirtualAccountManager->GetBatchGroups();
         const auto found = groups.find("演示操作组");
         EXPECT_NE(found, groups.end());
         // The group was committed in this step's start, so waiting longer would not bring it. The
         // step ends in any case, and a wrong number of members is reported after the run.
         if (found == groups.end() || operationMembers.size() != 2) return true;
         EXPECT_EQ(found->second->members.size(), 2u);
         EXPECT_EQ(StoredMembers(application->m_pConfigDB, "BatchAccount", "演示操作组"),
                   (std::vector<std::string>{operationMembers[0] + " -", operationMembers[1] + " -"}));
         return true;
       }},
      {"a fund-account group committed: in the store and in BatchRealAccount",
       [&] { fundMembers = makeGroup(CBatchGroupSetDlg::kFundMode, "演示资金组"); },
       [&] {
         const auto& groups = application->m_pRealAccountManager->GetBatchGroups();
         const auto found = groups.find("演示资金组");
         EXPECT_NE(found, groups.end());
         if (found == groups.end() || fundMembers.size() != 2) return true;
         EXPECT_EQ(found->second->members.size(), 2u);
         EXPECT_EQ(StoredMembers(application->m_pConfigDB, "BatchRealAccount", "演示资金组"), fundMembers);
         // The operation-account group is still stored beside it.
         EXPECT_EQ(StoredMembers(application->m_pConfigDB, "BatchAccount", "演示操作组").size(), 2u);
         return true;
       }},
  };
  RunSteps(desk, steps, application, shellFrame);
  // The steps end without a complaint when makeGroup found fewer than two accounts, so the numbers
  // are tested here once more.
  EXPECT_EQ(operationMembers.size(), 2u);
  EXPECT_EQ(fundMembers.size(), 2u);
  // An entry here would be a question or a box from one of the two dialogs; none may have come up.
  EXPECT_TRUE(prompt.GetAsked().empty());
}

// ---- the exception-message pane ----

// A double-click of the left button as the mouse gives it: press, release,
// then the double-click and its release.
void DoubleClickAt(QWidget* target, const QPoint& at) {
  const QPoint global = target->mapToGlobal(at);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    // The buttons held after the event, as Qt reports them: the left one for a press and a
    // double-click, none for a release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
    // Delivered at once and not queued, so the widget's handlers have run by the time this
    // returns. The event can therefore be a local object.
    QCoreApplication::sendEvent(target, &event);
  }
}

// The column of the pane's Qt grid under a caption, -1 without one.
int ModelColumn(const QAbstractItemModel* model, const char* caption) {
  // The model gives its captions as QString and the code has them in GBK, so the caption is
  // converted before the comparison.
  for (int i = 0; i < model->columnCount(); ++i)
    if (model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() == FromGbk(caption)) return i;
  return -1;
}

// Pane 9 over the demo book: the three notices the money feed pushes are
// bold in the pane's grid; then 查询 from the pane's button shows exactly the
// book's eight messages, the external order with its bookmark, and a
// double-click on that row opens the frame's proxy-order dialog.
TEST(DemoTerminal, PushedNoticesAreBoldInTheMessagePaneAndTheQuerysExternalOrderOpensTheProxyOrderDialog) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", kRate)), false));
  // A row as "time account message param"; a pushed notice's time is the push's.
  const auto rowKey = [](const std::string& time, const std::string& account, const std::string& message,
                         const std::string& param) { return time + " " + account + " " + message + " " + param; };
  // Turns a book line into texts with the same MonitorMessageRows functions that the program has,
  // so the expected key has the form of a shown row. The message's first field is its time, which
  // is left out for a notice. A line without an AccountID is expected under 系统.
  const auto bookKey = [&](const BookLine& line, bool withTime) {
    const std::string text = line.at("Message");
    const std::vector<std::string> fields = MonitorMessageRows::SplitFields(text, '|');
    std::string message;
    std::string param;
    MonitorMessageRows::MessageTexts(line.at("Kind")[0], fields, message, param);
    const auto account = line.find("AccountID");
    return rowKey(withTime ? fields[0] : "", account != line.end() ? account->second : "系统", message, param);
  };
  // A multiset, so two equal messages in the book must also be shown twice.
  std::multiset<std::string> expectedMessages;
  std::string externalInstrument;
  for (const BookLine& line : BookLines(desk.book, "monitormsg")) {
    expectedMessages.insert(bookKey(line, true));
    const std::vector<std::string> fields = MonitorMessageRows::SplitFields(line.at("Message"), '|');
    // The external order is the message of kind A whose second field is A as well, and its third
    // field is the instrument. The number of fields is tested first, so the indexes are valid.
    if (line.at("Kind") == "A" && fields.size() > 2 && fields[1] == "A") externalInstrument = fields[2];
  }
  ASSERT_EQ(expectedMessages.size(), 8u);
  ASSERT_FALSE(externalInstrument.empty());
  std::set<std::string> expectedNotices;
  for (const BookLine& line : BookLines(desk.book, "notice")) expectedNotices.insert(bookKey(line, false));
  ASSERT_EQ(expectedNotices.size(), 3u);

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CMessageView* view = nullptr;
  CMessageViewWidget* widget = nullptr;
  QTreeView* tree = nullptr;
  // Reads the cells by the captions of their columns and builds the same key as bookKey.
  const auto shownKey = [&](int row, bool withTime) {
    ReportTable* table = view->GetTable();
    ReportPaneLayout& layout = view->GetLayout();
    return rowKey(withTime ? CellText(table, row, layout.FindColumn("时间")) : "",
                  CellText(table, row, layout.FindColumn("账户")), CellText(table, row, layout.FindColumn("消息")),
                  CellText(table, row, layout.FindColumn("参数")));
  };
  int externalRow = -1;
  const std::vector<SessionStep> steps = {
      {"pane 9 with its widget, shown", nullptr,
       [&] {
         view = ViewOf<CMessageView>(shellFrame, 9);
         if (view == nullptr) return false;
         // The widget class has no meta-object of its own: found by its C++ type.
         for (QWidget* child : shellFrame->GetWindow().findChildren<QWidget*>())
           if (auto* found = dynamic_cast<CMessageViewWidget*>(child)) widget = found;
         if (widget == nullptr) return false;
         tree = widget->GetGridWidget()->GetTreeView();
         // Shown now, so that the tree has its place on the screen when the double-click of the
         // last step needs the position of a row.
         shellFrame->GetWindow().GetPaneLayout()->ShowPane(CMessageView::kPaneId, true);
         return true;
       }},
      {"the book's three pushed notices bold in the pane's grid", nullptr,
       [&] {
         ReportTable* table = view->GetTable();
         // Table, report grid and Qt model must agree in their number of rows. A look at which one
         // of them lags behind is not evaluated, since the row numbers used below have to mean the
         // same in all three.
         if (view->GetGrid()->GetRows()->GetCount() != table->GetRowCount()) return false;
         if (tree->model()->rowCount() != table->GetRowCount()) return false;
         const int message = ModelColumn(tree->model(), "消息");
         std::set<std::string> bold;
         for (int row = 0; row < table->GetRowCount(); ++row) {
           const std::string key = shownKey(row, false);
           // The table may hold other rows besides the notices; these are passed over.
           if (expectedNotices.count(key) == 0) continue;
           const QModelIndex index = tree->model()->index(row, message);
           EXPECT_EQ(index.data(Qt::DisplayRole).toString(),
                     FromGbk(CellText(table, row, view->GetLayout().FindColumn("消息"))));
           // The font is read from the model, where the tree gets it for painting. The step ends
           // when all three notices have been found in bold.
           if (index.data(Qt::FontRole).value<QFont>().bold()) bold.insert(key);
         }
         return bold == expectedNotices;
       }},
      {"查询 from the pane's button: exactly the book's eight messages, one an external order",
       [&] { widget->GetQueryButton()->click(); },
       [&] {
         ReportTable* table = view->GetTable();
         // Eight rows in each of the three layers: the notices seen before have to be gone, as the
         // query's result replaces them.
         if (table->GetRowCount() != 8 || view->GetGrid()->GetRows()->GetCount() != 8 ||
             tree->model()->rowCount() != 8)
           return false;
         std::multiset<std::string> shown;
         for (int row = 0; row < 8; ++row) {
           shown.insert(shownKey(row, true));
           const ReportRow* shownRow = table->GetRow(row);
           // Only the row of the external order may carry a bookmark. Its number is kept for the
           // double-click, and a second bookmark is reported.
           if (shownRow->GetBookmark() == nullptr) continue;
           EXPECT_EQ(externalRow, -1) << "a second bookmark at row " << row;
           externalRow = row;
           const auto* entry = static_cast<const ExternalOrderRecord*>(shownRow->GetBookmark());
           EXPECT_EQ(std::string(entry->InstrumentID), externalInstrument);
           EXPECT_EQ(entry->Processed, 0);
         }
         EXPECT_EQ(shown, expectedMessages);
         EXPECT_NE(externalRow, -1);
         EXPECT_TRUE(view->GetRows().GetNewRows().empty());
         // There must be no dialog yet, so that the one found in the next step can only have come
         // from the double-click.
         EXPECT_EQ(shellFrame->GetFrame().GetProxyOrderDlg(), nullptr);
         return true;
       }},
      {"a double-click on the external order's row opens the proxy-order dialog",
       [&] {
         // The missing row has been reported by the step before. start and done both give up at
         // once here, so the run does not wait for the deadline.
         if (externalRow < 0) return;
         const QModelIndex index = tree->model()->index(externalRow, 0);
         // The row is scrolled into sight before its rectangle is taken, so that the centre lies
         // inside the viewport, the widget that receives the mouse events.
         tree->scrollTo(index);
         DoubleClickAt(tree->viewport(), tree->visualRect(index).center());
       },
       [&] {
         if (externalRow < 0) return true;
         // The cast leads to the Qt side of the dialog, which can tell whether it is visible on
         // the screen.
         auto* dialog = dynamic_cast<QWidget*>(shellFrame->GetFrame().GetProxyOrderDlg());
         return dialog != nullptr && dialog->isVisible();
       }},
  };
  RunSteps(desk, steps, application, shellFrame);
  EXPECT_NE(externalRow, -1);
}

// ---- the fund pane's batch groups and open-permission switch ----

// The shipped list 6 has no 状态 column; a user's stored layout may hold one,
// as the installation's config.dat in home then does (shown, at the end).
void AddFundStatusColumn(const std::string& home) {
  // Changes config.dat through the database library that the terminal is given as well. result
  // stays -1 when the library could not be loaded, and error then keeps the loader's text; once a
  // database was made, its own last error takes that place.
  KelvoDBLoader loader;
  KelvoDB* db = loader.Load(KELVODB_LIBRARY) == KelvoDBLoader::LoadOk ? loader.Create() : nullptr;
  int result = -1;
  std::string error = loader.ErrorText();
  if (db != nullptr) {
    result = db->Open((home + "/config.dat").c_str(), KelvoDB::FileEngine, KelvoDB::OpenReadWrite);
    // Only after the file was opened. The statement takes the highest column index of list 6 and
    // adds 1, so the new column comes last: with indexes up to 20 it gets 21.
    if (result == 0)
      result = db->Execute("insert into listscolumns(listid,columnname,columnindex,width,isvisible,ExtenName) "
                           "select 6,'状态',max(columnindex)+1,60,1,'状态' from listscolumns where listid=6");
    error = db->GetLastErrorText();
    // Released before the assertion, which may leave the function, so the file is not still held
    // open when the terminal starts.
    db->Release();
  }
  ASSERT_EQ(result, 0) << error;
}

// The column is added after the desk has made config.dat and before the terminal reads it. The
// steps then turn on the batch grid and compare it with the members in the store, and last click
// the status cell and look for the change in the record and in the row.
TEST(DemoTerminal, TheFundPanesBatchGroupsShowWithTheirTotalAndTheOpenPermissionSwitchReachesTheRecord) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), true));
  ASSERT_NO_FATAL_FAILURE(AddFundStatusColumn(desk.home));
  // demobook --config wrote the book's first fund group and the watched fund accounts.
  std::string firstGroup;
  // A group line with a BrokerID is one of fund accounts. The first such group and the watched one
  // are the two groups that the pane must show.
  for (const BookLine& line : BookLines(desk.book, "accountgroup")) {
    if (line.count("BrokerID") == 0) continue;
    firstGroup = line.at("GroupName");
    break;
  }
  ASSERT_FALSE(firstGroup.empty()) << "no fund-account group in the book";
  // The book's first fund account allowed to open.
  std::string accountId;
  std::string brokerId;
  // Lines with a BrokerID are those of fund accounts. The first with Status 0 is taken, as the
  // click must then ask to forbid the opening; the broker is kept because the request has to carry
  // it.
  for (const BookLine& status : BookLines(desk.book, "accountstatus")) {
    if (status.count("BrokerID") == 0 || status.at("Status") != "0") continue;
    accountId = status.at("InvestorID");
    brokerId = status.at("BrokerID");
    break;
  }
  ASSERT_FALSE(accountId.empty()) << "no fund account allowed to open in the book";

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CRealAccountView* pane = nullptr;
  RealAccount* account = nullptr;
  ScriptedPrompt prompt;
  const auto amount = [](double value) {
    std::string text;
    return FormatAmount(value, text);
  };
  // The group rows' names and 动态权益 as shown.
  const auto groupRows = [&] {
    std::map<std::string, std::string> rows;
    ReportTable* table = pane->GetBatchTable();
    for (int i = 0; i < table->GetRowCount(); ++i) {
      const ReportRow* row = table->GetRow(i);
      // The kind is tested before the cast, since only a group row's bookmark is a
      // BatchAccountGroup.
      if (CRealAccountView::KindOf(row) != CRealAccountView::GroupRow) continue;
      const ReportCell* cell = row->FindCell(pane->GetBatchSlot(FundGridColumns::DynamicEquity));
      rows[static_cast<const BatchAccountGroup*>(row->GetBookmark())->name.c_str()] =
          cell != nullptr ? cell->GetText() : "<none>";
    }
    return rows;
  };
  // The last comparison sets one truth value against the other: shows(3, false) wants icon 3 and
  // an account cell that is not grey, shows(4, true) icon 4 and a grey one. The account's row is
  // used untested, so callers have to be sure that there is one.
  const auto shows = [&](int icon, bool grey) {
    const ReportRow* row = static_cast<const ReportRow*>(account->viewRow);
    const ReportCell* status = row->FindCell(pane->GetSlot(FundGridColumns::Status));
    const ReportCell* id = row->FindCell(pane->GetSlot(FundGridColumns::Account));
    return status != nullptr && id != nullptr && status->GetIcon() == icon &&
           (id->GetForeColor() == CRealAccountView::kGrey) == grey;
  };

  // Every member's money answered (the demo's fund accounts all hold equity).
  const auto moneyLoaded = [&] {
    for (const auto& [name, group] : application->m_pRealAccountManager->GetBatchGroups())
      for (const RealAccount* member : group->members)
        if (member->dinamicProfit == 0) return false;
    return true;
  };

  const std::vector<SessionStep> steps = {
      {"the frame with the fund pane, logged in, its groups loaded and the account shown allowed to open", nullptr,
       [&] {
         pane = ViewOf<CRealAccountView>(shellFrame, 2);
         // The manager is tested for null before the search, so a look that comes before it exists
         // only waits.
         account = application->m_pRealAccountManager != nullptr
                       ? application->m_pRealAccountManager->FindRealAccount(accountId.c_str())
                       : nullptr;
         return pane != nullptr && application->m_pMonitorApi != nullptr &&
                application->m_pMonitorApi->IsLoggedIn() && account != nullptr && account->viewRow != nullptr &&
                pane->IsCheckButtonEnabled() && application->m_pRealAccountManager->GetBatchGroups().size() == 2 &&
                shows(3, false) && moneyLoaded();
       }},
      {"the check button turned on: the two group rows, each the sum of its members, and the total",
       [&] { pane->OnCheckButton(); },
       [&] {
         EXPECT_TRUE(pane->IsBatchShown());
         // Written again here, so the rows and the members are read at one moment.
         pane->RefreshBatchGrid();
         pane->UpdateBatchTotals();
         const std::map<std::string, std::string> rows = groupRows();
         std::set<std::string> names;
         for (const auto& [name, equity] : rows) names.insert(name);
         // Compared as sets, so a group too many fails just as a missing one does.
         EXPECT_EQ(names, (std::set<std::string>{firstGroup, demodesk::kWatchedGroup}));
         double all = 0;
         for (const auto& [name, group] : application->m_pRealAccountManager->GetBatchGroups()) {
           double sum = 0;
           for (const RealAccount* member : group->members) sum += member->dinamicProfit;
           all += sum;
           EXPECT_FALSE(group->members.empty()) << name;
           EXPECT_EQ(rows.count(name) != 0 ? rows.at(name) : "<no row>", amount(sum)) << name;
         }
         const CKelvoReportRecordItem* footer =
             pane->GetBatchGrid()->GetFooterRecords()->GetAt(0)->GetItem(pane->GetBatchSlot(FundGridColumns::DynamicEquity));
         EXPECT_NE(footer, nullptr);
         // Without money the members' sums and the cells would agree at zero and prove nothing.
         EXPECT_GT(all, 0);
         if (footer != nullptr) EXPECT_EQ(footer->GetCaption(), amount(all));
         std::printf("demo run: %zu fund batch groups, all at %s\n", rows.size(),
                     footer != nullptr ? footer->GetCaption().c_str() : "?");
         return true;
       }},
      {"状态 clicked, Yes: '1' in the record with the account and broker, the row grey with icon 4",
       [&] {
         pane->SetPrompt(&prompt);
         prompt.AddAnswer(KelvoPrompt::kYes);
         CKelvoReportControl* grid = pane->GetAccountGrid();
         const int index = static_cast<ReportRow*>(account->viewRow)->GetIndex();
         grid->OnRowClick(NM_CLICK, grid->GetRows()->GetAt(index), pane->GetSlot(FundGridColumns::Status), 5, 5);
       },
       [&] {
         const std::vector<std::string> recorded =
             RecordedRequests(desk.record, "ReqUpdAccountStatus", "InvestorID", accountId);
         // Both are awaited, the request in the record and the row's new look. The fields of the
         // request are checked after that.
         if (recorded.empty() || !shows(4, true)) return false;
         EXPECT_EQ(recorded.size(), 1u);
         EXPECT_EQ(JsonField(recorded[0], "BrokerID"), brokerId);
         EXPECT_EQ(JsonField(recorded[0], "Status"), "1");
         return true;
       }},
  };
  RunSteps(desk, steps, application, shellFrame);
  std::vector<std::string> asked;
  for (const ScriptedPrompt::Asked& question : prompt.GetAsked()) asked.push_back(question.text);
  EXPECT_EQ(asked, (std::vector<std::string>{"确定将资金账户" + accountId + " 修改为 不允许开仓？"}));
}


// ---- the product-group pane ----

TEST(DemoTerminal, TheProductPaneShowsTheFourGroupsWithTheirMembersEquityAndThePushedUnitNetValue) {
  DemoDesk desk;
  ASSERT_NO_FATAL_FAILURE(desk.Start(std::to_string(EnvNumber("KELVO_DEMO_RATE", 2)), false));
  // The book's product groups: the fund accounts' links, each member's shares from its amount line.
  std::map<std::string, double> accountShares;
  // These lines name the account AccountID, while the group lines below call it InvestorID; the
  // shares are found by joining the two.
  for (const BookLine& line : BookLines(desk.book, "accountamount"))
    if (line.count("BrokerID") != 0) accountShares[line.at("AccountID")] = std::atof(line.at("shar").c_str());
  std::map<std::string, std::set<std::string>> bookGroups;
  for (const BookLine& line : BookLines(desk.book, "accountgroup"))
    if (line.count("BrokerID") != 0) bookGroups[line.at("GroupName")].insert(line.at("InvestorID"));
  ASSERT_EQ(bookGroups.size(), 4u);
  std::map<std::string, double> bookShares;
  // A member without an amount line makes at() throw, so no group's sum can silently leave one
  // out.
  for (const auto& [name, members] : bookGroups)
    for (const std::string& id : members) bookShares[name] += accountShares.at(id);
  // The money feed as the risk server runs it over the book: its group records step by step.
  std::ifstream bookFile(desk.book);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function and not a string.
  const std::string bookText((std::istreambuf_iterator<char>(bookFile)), std::istreambuf_iterator<char>());
  riskpeer::DemoBook served;
  riskpeer::DemoMoneyFeed feed;
  std::string error;
  ASSERT_TRUE(served.Parse(bookText, &error)) << error;
  // The book is parsed first, because the feed is loaded from the parsed book along with its text.
  // The seed must be the one the demo uses, or the records would differ from those the pane
  // receives.
  ASSERT_TRUE(feed.Load(served, bookText, demodesk::kDemoSeed, &error)) << error;
  std::vector<std::map<std::string, AccountGroupMoneyField>> pushedAt;
  // The record of the group the feed pushes with this total net value at some step of the run.
  const auto pushedWith = [&](const std::string& name, double totalNet) -> const AccountGroupMoneyField* {
    // Goes through steps 0 to 599 and looks for a record of the group with just this total. The
    // records of a step are made the first time the search gets there and kept in pushedAt, so
    // step == pushedAt.size() means the next one is due. Comparing doubles with == is right here,
    // as the pane must hold the very value that was pushed.
    for (size_t step = 0; step < 600; ++step) {
      if (step == pushedAt.size()) {
        std::map<std::string, AccountGroupMoneyField> byName;
        // GroupKey is a field of fixed size that may be filled without a closing zero, so its
        // length is taken with strnlen up to the field's size.
        for (const AccountGroupMoneyField& record : feed.GroupMoneyAt(step))
          byName[std::string(record.GroupKey, strnlen(record.GroupKey, sizeof record.GroupKey))] = record;
        pushedAt.push_back(byName);
      }
      const auto found = pushedAt[step].find(name);
      if (found != pushedAt[step].end() && found->second.totalnet == totalNet) return &found->second;
    }
    return nullptr;
  };

  CKelvoServerRiskControlApp* application = nullptr;
  ShellMainFrame* shellFrame = nullptr;
  CRealGroupView* pane = nullptr;
  const auto amount = [](double value) {
    std::string text;
    return FormatAmount(value, text);
  };
  const auto text = [&](const RealGroup* group, int column) {
    const ReportRow* row = CRealGroupView::RowOf(group);
    const ReportCell* cell = row != nullptr && pane->GetSlot(column) != nullptr ? row->FindCell(pane->GetSlot(column)) : nullptr;
    return cell != nullptr ? cell->GetText() : std::string("<none>");
  };
  // Every member of every group has its money and every group a push.
  const auto loaded = [&] {
    // A total of 0 means that no push has come for the group, an equity of 0 that a member's money
    // is still missing. The last line is needed because the loop finds nothing wrong with a pane
    // that has no groups.
    for (const auto& [name, group] : pane->GetGroups()) {
      if (group->m_dTotalNetValue == 0) return false;
      for (const RealAccount* member : group->m_vecMembers)
        if (member->dinamicProfit == 0) return false;
    }
    return !pane->GetGroups().empty();
  };
  // The unit net value shown for each group when the second step looked. The third step waits
  // until one of them has changed.
  std::map<std::string, std::string> firstNet;

  const std::vector<SessionStep> steps = {
      {"the frame with the 产品 pane, logged in, every group pushed and its members' money in", nullptr,
       [&] {
         pane = ViewOf<CRealGroupView>(shellFrame, 13);
         return pane != nullptr && application->m_pMonitorApi != nullptr &&
                application->m_pMonitorApi->IsLoggedIn() && loaded();
       }},
      {"a row per book group, 动态权益 its members' sum, 份额 theirs, 单位净值 the pushed Net", nullptr,
       [&] {
         std::vector<std::string> rows;
         ReportTable* table = pane->GetTable();
         for (int i = 0; i < table->GetRowCount(); ++i)
           rows.push_back(CRealGroupView::GroupOf(table->GetRow(i))->m_strGroupName.c_str());
         std::vector<std::string> names;
         for (const auto& [name, members] : bookGroups) names.push_back(name);
         // The sets show that the names are the right ones; the count after it rules out a group
         // that is shown twice.
         EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), std::set<std::string>(names.begin(), names.end()));
         EXPECT_EQ(rows.size(), 4u);
         // The members' money moves with the stream: looked at again until a
         // moment where the rows caught up with the last money of each member.
         bool caughtUp = true;
         for (const auto& [name, group] : pane->GetGroups()) {
           std::set<std::string> members;
           double equity = 0;
           for (const RealAccount* member : group->m_vecMembers) {
             members.insert(member->accountId.c_str());
             equity += member->dinamicProfit;
           }
           EXPECT_EQ(members, bookGroups[name]) << name;
           // One group whose cell lags behind is enough to look again at the next tick. The other
           // expectations in this loop still run at each look, so they may state only what holds
           // at every moment.
           caughtUp = caughtUp && text(group.get(), CRealGroupView::Equity) == amount(equity);
           EXPECT_EQ(group->m_dShares, bookShares[name]) << name;
           EXPECT_EQ(text(group.get(), CRealGroupView::Shares), amount(bookShares[name])) << name;
           // The row shows one record of the feed: its total, its Net and its position value.
           const AccountGroupMoneyField* record = pushedWith(name, group->m_dTotalNetValue);
           EXPECT_NE(record, nullptr) << name << ": a total net value the feed never pushed";
           if (record == nullptr) continue;
           // Total, position value and unit net value are all compared with the one record found
           // by its total, so a row that mixes two pushes does not pass.
           EXPECT_EQ(text(group.get(), CRealGroupView::TotalNet), amount(record->totalnet)) << name;
           EXPECT_EQ(text(group.get(), CRealGroupView::PositionValue), amount(record->totalVa)) << name;
           char net[32];
           // Four decimals, as in the pane: 1.23456 reads 1.2346.
           std::snprintf(net, sizeof net, "%.4f", record->Net);
           EXPECT_EQ(text(group.get(), CRealGroupView::UnitNet), net) << name;
           firstNet[name] = net;
         }
         if (caughtUp)
           std::printf("demo run: %zu product groups, %s at 单位净值 %s\n", rows.size(), rows.front().c_str(),
                       firstNet[rows.front()].c_str());
         return caughtUp;
       }},
      {"a later group push moves some group's 单位净值", nullptr,
       [&] {
         for (const auto& [name, group] : pane->GetGroups())
           if (text(group.get(), CRealGroupView::UnitNet) != firstNet[name]) return true;
         return false;
       }},
  };
  RunSteps(desk, steps, application, shellFrame);
}

}  // namespace
