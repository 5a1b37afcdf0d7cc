/*
 * Lets the main frame's logic run without a real window, server or user. One fixture opens a copy
 * of the configuration database in a temporary folder, and the fixture derived from it fills a
 * context with the doubles and creates the frame in Make. What the frame calls then shows up as
 * journal lines or in plain public members, which tests also set to steer the answers. Posted
 * window messages wait in a queue, so a test has to pump them before it looks at their effects.
 */
#pragma once
// Doubles of what the main frame's logic works with: panes, window, session,
// data manager and views, all writing into one journal so that tests see the
// order of calls; and a folder with config.dat as the upgrader made it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "CKelvoDockingPane.h"
#include "CMainFrame.h"
#include "ConfigObject.h"
#include "LoginSharedFields.h"
#include "PublicData.h"
#include "ConfigDB.h"
#include "DockedView.h"
#include "FrameDataManager.h"
#include "FramePaneHost.h"
#include "FrameSession.h"
#include "KVMonitorQueryRecords.h"
#include "KVMonitorSessionRecords.h"
#include "KVMonitorTradingRecords.h"
#include "KelvoDBLoader.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "LayoutWriter.h"
#include "PaneIds.h"
#include "PaneViewRegistry.h"
#include "PostWndMessage.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "SystemConfigManager.h"
#include "TempFolderTestSupport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"
#include "WndTimers.h"

using Journal = std::vector<std::string>;

// Keeps a pane's state in plain members that tests can read and set directly.
class FakePane : public CKelvoDockingPane {
 public:
  explicit FakePane(int id) : m_id(id) {}
  int GetID() const override { return m_id; }
  void SetTitle(const char* title) override { m_title = title; }
  std::string GetTitle() const override { return m_title; }
  bool IsClosed() const override { return m_closed; }
  bool IsHidden() const override { return false; }
  bool IsFloating() const override { return m_floating; }
  // There are no tabs here, so a pane that is open also counts as selected.
  bool IsSelected() const override { return !m_closed; }
  void Close() override { m_closed = true; }
  int GetOptions() const override { return m_options; }
  void SetOptions(int options) override { m_options = options; }
  void SetItemColor(int32_t) override {}

  int m_id;
  std::string m_title;
  bool m_closed = false;
  // Set by FakePaneHost::FloatPane; showing or closing the pane leaves it as it is.
  bool m_floating = false;
  FrameRect m_floatRect;
  int m_options = 0;
};

// Panes exist only after Build, and only for the ids given to the constructor. For other ids
// FindPane gives null.
class FakePaneHost : public FramePaneHost {
 public:
  FakePaneHost(Journal& journal, std::vector<int> ids) : m_journal(journal), m_ids(std::move(ids)) {}
  void Build() override {
    // Building again replaces each pane by a fresh one, so pointers taken from FindPane before
    // that no longer hold.
    for (int id : m_ids) m_panes[id] = std::make_unique<FakePane>(id);
  }
  CKelvoDockingPane* FindPane(int id) const override { return Find(id); }
  // Notes the id and leaves the parts with the caller; the view isn't given its pane from here.
  void AttachView(int id, PaneViewParts&) override { m_attached.push_back(id); }
  void FinishBuild() override {}
  void ShowPane(int id, bool) override {
    if (FakePane* pane = Find(id)) pane->m_closed = false;
    // Written even when the id has no pane, so the line proves the request and not its effect. The
    // same holds for closing and floating. The flag argument is not recorded.
    m_journal.push_back("ShowPane " + std::to_string(id));
  }
  void ClosePane(int id) override {
    if (FakePane* pane = Find(id)) pane->m_closed = true;
    m_journal.push_back("ClosePane " + std::to_string(id));
  }
  void FloatPane(int id, const FrameRect& rect) override {
    if (FakePane* pane = Find(id)) {
      pane->m_floating = true;
      pane->m_floatRect = rect;
    }
    m_journal.push_back("FloatPane " + std::to_string(id));
  }
  // An id without a pane counts as closed.
  bool IsPaneClosed(int id) const override { return Find(id) == nullptr || Find(id)->m_closed; }
  bool IsPaneHidden(int) const override { return false; }
  void SaveLayout() override { m_journal.push_back("SaveLayout"); }

  FakePane* Find(int id) const {
    const auto found = m_panes.find(id);
    return found != m_panes.end() ? found->second.get() : nullptr;
  }

  Journal& m_journal;
  std::vector<int> m_ids;
  std::map<int, std::unique_ptr<FakePane>> m_panes;
  // Ids in the order their views were attached, kept apart from the journal.
  std::vector<int> m_attached;
};

// Keeps the creation order, in the form that Make and FakePaneHost take.
inline std::vector<int> AllPaneIds() { return {PaneIds::kCreationOrder.begin(), PaneIds::kCreationOrder.end()}; }

// Calls that change or close the window go to the journal without changing any state here, so the
// frame lives on after CloseFrame. Answers such as the foreground state come from members a test
// sets.
class FakeFrameWindow : public FrameWindow {
 public:
  explicit FakeFrameWindow(Journal& journal) : m_journal(journal) {}
  ScreenMetrics GetScreenMetrics() const override { return m_metrics; }
  bool IsForeground() const override { return m_foreground; }
  // Counted and not journaled, so comparisons of journal lines don't see alerts.
  void Alert() override { ++m_alerts; }
  void Minimize() override { m_journal.push_back("Minimize"); }
  void Maximize() override { m_journal.push_back("Maximize"); }
  // Independent of Minimize and Maximize above, which only write a line; a test sets m_minMax
  // itself.
  bool IsMinimizedOrMaximized() const override { return m_minMax; }
  FrameRect GetWindowRect() const override { return m_rect; }
  void SetTopmost() override { m_journal.push_back("SetTopmost"); }
  void ShowSavingNotice(const char* text) override { m_journal.push_back(std::string("ShowSavingNotice ") + text); }
  void HideSavingNotice() override { m_journal.push_back("HideSavingNotice"); }
  void CloseFrame() override { m_journal.push_back("CloseFrame"); }
  void OnIndicatorChanged(int) override {}
  void OnConnectStateChanged() override { ++m_connectChanges; }
  void ShowExportProgress() override {
    m_progressOpen = true;
    // Drops the lines of an earlier export, so m_progress holds those of the latest one.
    m_progress.clear();
  }
  void AppendExportLine(const char* text) override { m_progress.push_back(text); }
  // Leaves m_progress alone, so the lines can still be read after the window is gone.
  void DestroyExportProgress() override { m_progressOpen = false; }

  Journal& m_journal;
  ScreenMetrics m_metrics{1000, 800, 1000, 840};
  bool m_foreground = false;
  bool m_minMax = false;
  FrameRect m_rect{100, 80, 600, 480};
  int m_alerts = 0;
  int m_connectChanges = 0;
  bool m_progressOpen = false;
  std::vector<std::string> m_progress;
};

// Each request writes its line and returns 0, and no answer follows from here. Request ids passed
// in are ignored, so they don't show in the journal.
class RecordingSession : public FrameSession {
 public:
  explicit RecordingSession(Journal& journal) : m_journal(journal) {}
  void RegisterWnd(WndHandle, int slot) override { m_journal.push_back("RegisterWnd " + std::to_string(slot)); }
  int GetServerInfo() override { return m_serverInfo; }
  void SetAllWindowsReady() override { m_journal.push_back("SetAllWindowsReady"); }
  void PostRealRiskNotice() override { m_journal.push_back("PostRealRiskNotice"); }
  void StartPushTimer() override { m_journal.push_back("StartPushTimer"); }
  void ReqQryDeliveryVolConfig() override { m_journal.push_back("ReqQryDeliveryVolConfig"); }
  void SetClosing() override { m_journal.push_back("SetClosing"); }
  void SetNeedSend(uint32_t message) override { m_journal.push_back("ack " + std::to_string(message)); }
  // Counts up before returning, so the first id is 1.
  int GetRequestID() override { return ++m_requestId; }
  bool IsLoggedIn() override { return m_loggedIn; }
  // Reading clears the flag: after a test sets it, the first call gives true and the next one
  // false.
  bool TakeUnansweredConnection() override { return std::exchange(m_unansweredConnection, false); }
  int ReqUserLogin(ReqUserLoginField& login, int) override {
    // The explicit length keeps the zero bytes between the fixed-size fields, so a test can look
    // at a field by its offset.
    m_login.assign(reinterpret_cast<const char*>(&login), sizeof login);
    m_journal.push_back("ReqUserLogin");
    return 0;
  }
  int ReqQryInvestor(QryInvestorField&, int) override { return Note("ReqQryInvestor"); }
  int ReqQryInvestorMoney(QryInvestorField&, int) override { return Note("ReqQryInvestorMoney"); }
  int ReqQryCancelTimes(QryInvestorInstrumentField&, int) override { return Note("ReqQryCancelTimes"); }
  int ReqQryInvestorPosition(QryInvestorInstrumentField& query, int) override {
    // The quotes make an empty broker visible in the line, as ''.
    return Note(std::string("ReqQryInvestorPosition '") + query.BrokerID + "'");
  }
  int ReqQryRealBrokerInfo(QryInvestorField& query, int) override {
    return Note(std::string("ReqQryRealBrokerInfo ") + query.InvestorID + " " + query.BrokerID);
  }
  int ReqQryCheckOrder(QryInvestorField& query, int) override {
    return Note(std::string("ReqQryCheckOrder ") + query.InvestorID);
  }
  int ReqQryCheckConditionOrder(QryInvestorField& query, int) override {
    return Note(std::string("ReqQryCheckConditionOrder ") + query.InvestorID);
  }
  void NewDayToQueue() override { m_journal.push_back("NewDayToQueue"); }
  // Returns 0 so that a request can record itself and report success in one expression.
  int Note(const std::string& what) {
    m_journal.push_back(what);
    return 0;
  }

  Journal& m_journal;
  int m_serverInfo = -1;
  int m_requestId = 0;
  bool m_loggedIn = false;
  bool m_unansweredConnection = false;
  std::string m_login;  // the bytes of the last login request
};

// The lines starting with "queue " form a group that a test can filter out of the journal by that
// prefix.
class RecordingDataManager : public FrameDataManager {
 public:
  explicit RecordingDataManager(Journal& journal) : m_journal(journal) {}
  void SetNames(const char* shfx, const char* cffe, const char* night) override {
    m_journal.push_back(std::string("SetNames ") + shfx + " " + cffe + " " + night);
  }
  void Start() override { m_journal.push_back("DataManager Start"); }
  // Kept in a list of its own, so server times don't appear between the journal lines.
  void SetServerTimeToQueue(time_t serverTime) override { m_serverTimes.push_back(serverTime); }
  // The time passed in is left out, so the line is the same whatever the clock says.
  void ReqCuurrTm(time_t) override { m_journal.push_back("queue 26"); }
  void ReqSetTradingDay(int day) override { m_journal.push_back("queue 27 " + std::to_string(day)); }
  void RspLoginToQueu() override { m_journal.push_back("queue 25"); }
  void ReqAllAccountToQueue(WndHandle, const char* text) override {
    m_journal.push_back(std::string("ReqAllAccountToQueue '") + text + "'");
  }

  Journal& m_journal;
  std::vector<time_t> m_serverTimes;
};

// A view that records what reaches it; a registered window of its own.
class TestView : public DockedView, public WndReceiver {
 public:
  TestView(Journal& journal, int paneId, MainFrameServices& frame, bool postsReady)
      : m_journal(journal), m_paneId(paneId), m_frame(frame), m_postsReady(postsReady) {}
  // With postsReady the view reports itself ready by a posted message, which counts only once the
  // queue is pumped. Without it the test sends the ready messages, for example through
  // PostViewsReady.
  void OnInitialUpdate() override {
    if (m_postsReady) PostWndMessage(m_frame.GetMainWnd(), UM_ViewReady, 0, 0);
  }
  WndHandle GetViewWnd() const override { return m_registration.GetHandle(); }
  void SetDockingPane(CKelvoDockingPane* pane) override { m_pane = pane; }
  bool SaveLayout(LayoutWriter& writer) override {
    Note("SaveLayout", writer.GetDepth());
    // A failing statement of one view must not cost the others their rows.
    if (m_failSave) return writer.Execute("update no_such_table set x=1", {});
    // Sets the name to itself: a statement that really runs through the writer but leaves the data
    // as it was.
    return writer.Execute("update panes set name=name where paneid=?", {KelvoDBParam::MakeInt(m_paneId)});
  }
  void ReloadData() override { Note("ReloadData"); }
  void ResetData() override { Note("ResetData"); }
  void ClearData() override { Note("ClearData"); }
  void ClearQuerying() override { Note("ClearQuerying"); }
  void OnReLogin() override { Note("OnReLogin"); }
  void OnFrontDisconnected() override { Note("OnFrontDisconnected"); }
  void ReInitialData() override { Note("ReInitialData"); }
  void ResetGroupApplyInfo() override { Note("ResetGroupApplyInfo"); }
  void ClearPositionForwarding() override { Note("ClearPositionForwarding"); }
  void AutoFitColumns() override { Note("AutoFitColumns"); }
  void OnShowPane() override { Note("OnShowPane"); }
  void Refresh() override { Note("Refresh"); }
  void SendQuery() override { Note("SendQuery"); }
  void RefreshOnShow() override { Note("RefreshOnShow"); }
  void OnRtnOrder(const OrderField&) override { Note("OnRtnOrder"); }
  void AddOrUpdateOrder(std::unique_ptr<OrderField> order) override {
    Note("AddOrUpdateOrder");
    // Holds only the latest order; the one before it is destroyed.
    m_order = std::move(order);
  }
  void AgeNewRows() override { Note("AgeNewRows"); }
  void SubmitChecks() override { Note("SubmitChecks"); }
  void ExportAll(const std::string& folder) override {
    Note("ExportAll " + folder);
    // A mark of 0 means the pane has no export to report. Otherwise SetExported is called before
    // ExportAll returns, unless a test clears m_exportsAtOnce to leave the export pending.
    const int mark = PaneIds::ExportMarkOfPane(m_paneId);
    if (m_exportsAtOnce && mark != 0) m_frame.SetExported(mark);
  }
  // Keeps the message number alone, without its parameters, and outside the journal.
  void OnWndMessage(WndMessage& message) override { m_messages.push_back(message.message); }

  // Pane 9 gives "Refresh 9", or "SaveLayout 9 depth 1" when a depth of 1 is passed. The default
  // of -1 leaves the depth out, while a depth of 0 is written.
  void Note(const std::string& what, int depth = -1) {
    m_journal.push_back(what + " " + std::to_string(m_paneId) + (depth >= 0 ? " depth " + std::to_string(depth) : ""));
  }

  Journal& m_journal;
  int m_paneId;
  MainFrameServices& m_frame;
  bool m_postsReady;
  bool m_failSave = false;
  bool m_exportsAtOnce = true;
  CKelvoDockingPane* m_pane = nullptr;
  std::vector<uint32_t> m_messages;
  std::unique_ptr<OrderField> m_order;
  // Declared last, so it is constructed after the members that OnWndMessage uses and destroyed
  // before them.
  WndRegistration m_registration{this};
};

inline size_t PumpWindowMessages() { return WndSystem::Queue().Pump(); }

// A folder with config.dat as the upgrader made it, opened through the engine
// the build made, and the system settings read from it.
class MainFrameFolderTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Works on a copy, so what a test writes never reaches the shipped database or another test.
    std::filesystem::copy_file(SHIPPED_CONFIG_DATABASE, At("config.dat"));
    ASSERT_EQ(m_loader.Load(KELVODB_TEST_LIBRARY), KelvoDBLoader::LoadOk) << m_loader.ErrorText();
    m_db = std::make_unique<ConfigDB>(m_loader.Create());
    bool created = false;
    ASSERT_EQ(m_db->Open(At("config.dat").c_str(), created), 0);
  }
  void TearDown() override {
    // The queue is shared by the whole process, so messages left in it would otherwise be
    // delivered during the next test. The database is then released before the base class deals
    // with the folder.
    PumpWindowMessages();
    m_db.reset();
    TempFolderTest::TearDown();
  }
  // Takes several statements in one string. A failure leaves only this function, and the calling
  // test continues.
  void Sql(const std::string& statements) { ASSERT_EQ(m_db->Execute(statements.c_str()), 0) << statements; }
  // Column 0 of the first row; -99999 when there is none.
  template <class T>
  T Value(const std::string& sql) {
    KelvoRecordSet* rows = nullptr;
    // Also the result when the query fails, so a test that expects a real value can't pass by
    // accident on 0.
    T value = -99999;
    EXPECT_EQ(m_db->Query(sql.c_str(), &rows), 0) << sql;
    if (rows == nullptr) return value;
    // The column is read through the getter that fits T; T is int or double here.
    if (!rows->IsEOF()) value = std::is_same_v<T, int> ? rows->GetInt(0) : rows->GetDouble(0);
    // The record set has to be released by its reader, and only after the value has been taken
    // from it.
    rows->Release();
    return value;
  }
  int Int(const std::string& sql) { return Value<int>(sql); }
  double Double(const std::string& sql) { return Value<double>(sql); }
  // A setting as the store reads it at start.
  void SetSetting(int id, int value) {
    // Deleting first makes this work whether or not the id already has a row. Only the table
    // changes: a settings object that is already loaded sees the value after its next Load.
    Sql("delete from systemconfig where id=" + std::to_string(id) + ";insert into systemconfig(id,value) values(" +
        std::to_string(id) + "," + std::to_string(value) + ");");
  }

  // Declared before m_db and so destroyed after it, because the database runs on an engine this
  // loader created.
  KelvoDBLoader m_loader;
  std::unique_ptr<ConfigDB> m_db;
};

// A test first registers its views, writes its settings and adjusts the doubles, then calls Make,
// and then usually reports the views ready. Settings written after Make need another
// settings->Load.
class MainFrameTest : public MainFrameFolderTest {
 protected:
  void RegisterTestView(int pane, bool postsReady = false) {
    registry.Register(pane, [this, pane, postsReady](MainFrameServices& frame, int) {
      auto view = std::make_unique<TestView>(journal, pane, frame, postsReady);
      // A borrowed pointer; the view itself moves on with the PaneViewParts. If the pane's view is
      // created again, the newer one takes its place.
      views[pane] = view.get();
      return PaneViewParts{std::move(view), {}};
    });
  }
  // The frame over panes of these ids, created.
  void Make(std::vector<int> paneIds = {}) {
    settings = std::make_unique<SystemConfigManager>();
    settings->Load(m_db.get(), nullptr);
    // Without ids the host has no panes at all.
    host = std::make_unique<FakePaneHost>(journal, std::move(paneIds));
    MainFrameContext context;
    context.db = m_db.get();
    context.log = log;
    context.publicData = &publicData;
    context.config = config.get();
    context.systemConfig = settings.get();
    context.login = &login;
    context.prompt = &prompt;
    context.timers = &timers;
    context.session = &session;
    context.dataManager = &data;
    context.views = &registry;
    context.picker = &picker;
    context.virtualAccounts = &operations;
    context.realAccounts = &funds;
    context.riskKind = '1';
    // Reads the member at each call, so a test moves time forward by assigning tick.
    context.tick = [this] { return tick; };
    context.usePeriodTimer = false;
    // Stands in for the lock dialog and records whether auto-lock was still armed when it opened.
    // The frame is looked up when the lambda runs, so it may be set up before the frame exists.
    neighbours.runLockDlg = [this] {
      journal.push_back(std::string("LockDlg armed ") + (frame->IsAutoLockArmed() ? "1" : "0"));
      // A mouse move while the lock is up re-arms nothing.
      frame->OnMouseMove();
      return lockAnswer;
    };
    neighbours.addMarketValueTask = [this](int seconds) { checkerInterval = seconds; };
    neighbours.runMarketValueChecker = [this] { ++checkerRuns; };
    frame = std::make_unique<CMainFrame>(context, neighbours);
    // The window and the pane host are handed over before PreCreateWindow and OnCreate, so both
    // steps find them in place.
    frame->SetWindow(&window);
    frame->SetPaneHost(host.get());
    frame->PreCreateWindow();
    ASSERT_EQ(frame->OnCreate(96), 0);
  }
  void TearDown() override {
    // The frame goes first, while the doubles and the database it points to still exist. The base
    // class then pumps what is left in the queue and closes the database.
    frame.reset();
    MainFrameFolderTest::TearDown();
  }
  // Stands for count views reporting ready; fewer than CMainFrame::kViewsForReady leaves the frame
  // waiting. The messages have been delivered when this returns.
  void PostViewsReady(int count) {
    for (int i = 0; i < count; ++i) PostWndMessage(frame->GetMainWnd(), UM_ViewReady, 0, 0);
    PumpWindowMessages();
  }
  // Copies the lines from index start on. A test notes journal.size() before an action and passes
  // it here, so start must not exceed the present size.
  Journal Since(size_t start) const { return Journal(journal.begin() + static_cast<ptrdiff_t>(start), journal.end()); }

  // Declared ahead of the doubles that hold a reference to it, so it is destroyed after them.
  Journal journal;
  FakeFrameWindow window{journal};
  RecordingSession session{journal};
  RecordingDataManager data{journal};
  ScriptedPrompt prompt;
  ManualWndTimers timers;
  std::unique_ptr<SystemConfigManager> settings;
  PublicData publicData;
  LoginSharedFields login;
  std::unique_ptr<ConfigObject> config = std::make_unique<ConfigObject>(nullptr, nullptr);
  PaneViewRegistry registry;
  ScriptedFilePicker picker;
  VirtualAccountManager operations{nullptr};
  RealAccountManager funds{nullptr};
  MainFrameNeighbours neighbours;
  std::unique_ptr<FakePaneHost> host;
  std::unique_ptr<CMainFrame> frame;
  // Not owned: each pointer holds only as long as the frame keeps that view.
  std::map<int, TestView*> views;
  uint32_t tick = 0;
  Kelvo_Log* log = nullptr;  // the frame's, when a test gives one
  bool lockAnswer = true;
  // The seconds last passed to addMarketValueTask; still 0 if the frame added no such task.
  int checkerInterval = 0;
  int checkerRuns = 0;
};
