#include "CMainFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <thread>

#include "ConfigObject.h"
#include "LoginSharedFields.h"
#include "MainFrameTestSupport.h"
#include "PublicData.h"

namespace {

// The ready count of 24 is made up of 23 placeholders and this one view. The later journal lines
// show that the clock tick and the closing save both reach the replacement, and that its save runs
// at transaction depth 1.
TEST_F(MainFrameTest, ATestViewForPaneNineReplacesItsPlaceholder) {
  RegisterTestView(9, true);
  Make(AllPaneIds());
  ASSERT_NE(views[9], nullptr);
  EXPECT_EQ(frame->GetView(9), views[9]);
  EXPECT_EQ(views[9]->m_pane, host->Find(9));
  EXPECT_EQ(host->m_attached, AllPaneIds());
  // 23 placeholders report (pane 21 does not, as its view), and the test view.
  PumpWindowMessages();
  EXPECT_EQ(frame->GetViewsReady(), 24);

  PostWndMessage(frame->GetMainWnd(), UM_ClockTick, 0, 0);
  PumpWindowMessages();
  EXPECT_NE(std::find(journal.begin(), journal.end(), "AgeNewRows 9"), journal.end());

  const size_t start = journal.size();
  ASSERT_TRUE(frame->OnClose());
  EXPECT_NE(std::find(journal.begin() + static_cast<ptrdiff_t>(start), journal.end(), "SaveLayout 9 depth 1"),
            journal.end());
}

// The four registered views do not report themselves, so the posted messages alone make up the
// count: 19 do nothing, the 20th runs the actions, and two more bring it to 22 without running
// them again. The reload order is 22, 25, 23, not ascending.
TEST_F(MainFrameTest, OnlyTheTwentiethViewReadyRunsTheSevenActions) {
  for (int autoLock : {0, 5}) {
    SCOPED_TRACE(autoLock);
    journal.clear();
    SetSetting(19, autoLock);
    for (int pane : {1, 22, 23, 25}) RegisterTestView(pane);
    Make({1, 22, 23, 25});
    const size_t start = journal.size();
    PostViewsReady(19);
    EXPECT_TRUE(Since(start).empty());
    PostViewsReady(1);
    PumpWindowMessages();
    EXPECT_EQ(Since(start), (Journal{"SetAllWindowsReady", "PostRealRiskNotice", "StartPushTimer", "ReloadData 22",
                                     "ReloadData 25", "ReloadData 23"}));
    EXPECT_EQ(views[1]->m_messages, std::vector<uint32_t>{UM_AllViewsReady});
    // With a setting of 0 minutes the timer is not set at all; with 5 it is set once the views are
    // ready.
    EXPECT_EQ(timers.IsTimerSet(frame->GetMainWnd(), CMainFrame::kIdleLockTimer), autoLock > 0);
    const size_t after = journal.size();
    PostViewsReady(2);
    EXPECT_EQ(journal.size(), after);
    EXPECT_EQ(frame->GetViewsReady(), 22);
    // The frame goes before the next pass, which stores another lock setting and has to start
    // counting from zero.
    frame.reset();
  }
}

// A connection no window heard of before readiness is logged in then, once,
// and only while no login has come since.
TEST_F(MainFrameTest, ReadinessLogsInForAConnectionNoWindowHeardOf) {
  // Only an unanswered connection without a login leads to a request. In the second case a login
  // has already come, in the third no connection is waiting.
  const struct {
    bool unanswered;
    bool loggedIn;
    bool logsIn;
  } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
  login.m_strUserID = "demo";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.unanswered) + std::to_string(c.loggedIn));
    journal.clear();
    session.m_unansweredConnection = c.unanswered;
    session.m_loggedIn = c.loggedIn;
    Make();
    PostViewsReady(CMainFrame::kViewsForReady);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ReqUserLogin"), c.logsIn ? 1 : 0);
    EXPECT_EQ(frame->GetIndicator(1).text, c.logsIn ? "已连接，正在重新登陆..." : "服务器连接正常");
    // The mark is cleared in all three cases, including the one where the login made a request
    // unnecessary.
    EXPECT_FALSE(session.m_unansweredConnection);
    frame.reset();
  }
}

TEST_F(MainFrameTest, TicksPostTheClockAndFlashes) {
  Make({9});
  auto ticks = [this](int n) {
    // Calling the timer handler directly makes the test independent of real time; the handler
    // posts its work, so results appear only after a pump.
    for (int i = 0; i < n; ++i) frame->OnPeriodTimer(1);
  };
  // The time is set after Make because creation itself moves the server time on.
  publicData.ServerTime = PublicData::ParseTimeOfDay("09:30:05");
  // The clock is posted on every hundredth timer call: 99 calls give nothing, and one more turns
  // 09:30:05 into 9:30:06.
  ticks(99);
  PumpWindowMessages();
  EXPECT_TRUE(data.m_serverTimes.empty());
  ticks(1);
  PumpWindowMessages();
  ASSERT_EQ(data.m_serverTimes.size(), 1u);
  EXPECT_EQ(frame->GetIndicator(5).text, "服务器时间:9:30:06");
  EXPECT_EQ(checkerRuns, 1);

  window.m_foreground = true;
  // A request is ignored while the window is in the foreground.
  frame->RequestFlash();
  EXPECT_FALSE(frame->IsFlashing());
  window.m_foreground = false;
  frame->RequestFlash();
  ASSERT_TRUE(frame->IsFlashing());
  // The first alert comes with the next timer call, later ones 70 calls apart: 60 and 9 more are
  // not enough, the 70th gives the second alert. Had the request in between restarted the period,
  // that alert would come later.
  ticks(1);
  PumpWindowMessages();
  EXPECT_EQ(window.m_alerts, 1);
  // A second request while flashing does not restart the period.
  ticks(60);
  frame->RequestFlash();
  ticks(9);
  PumpWindowMessages();
  EXPECT_EQ(window.m_alerts, 1);
  ticks(1);
  PumpWindowMessages();
  EXPECT_EQ(window.m_alerts, 2);
  frame->OnActivate();
  // 140 calls are two full periods, so an alert would have shown if activation had not ended the
  // flashing.
  ticks(140);
  PumpWindowMessages();
  EXPECT_EQ(window.m_alerts, 2);
}

// Without pane 9 the tick changes neither the indicator nor the data manager's time. With it, two
// ticks from 23:59:59 pass midnight, to 0:00:00 and then 0:00:01, and each tick hands the new time
// on.
TEST_F(MainFrameTest, TheClockWaitsForTheMessageViewAndAdvancesTheServerTime) {
  Make();
  PostWndMessage(frame->GetMainWnd(), UM_ClockTick, 0, 0);
  PumpWindowMessages();
  EXPECT_EQ(frame->GetIndicator(5).text, "当前时间:");
  EXPECT_TRUE(data.m_serverTimes.empty());
  frame.reset();
  // A placeholder counts as the message view.
  Make({9});
  publicData.ServerTime = PublicData::ParseTimeOfDay("23:59:59");
  for (int i = 0; i < 2; ++i) PostWndMessage(frame->GetMainWnd(), UM_ClockTick, 0, 0);
  PumpWindowMessages();
  EXPECT_EQ(frame->GetIndicator(5).text, "服务器时间:0:00:01");
  ASSERT_EQ(data.m_serverTimes.size(), 2u);
  EXPECT_EQ(data.m_serverTimes[1], publicData.ServerTime);
}

// The data manager's thread reads the application's server time while the
// frame sets it at its creation and at a re-login and moves it on every
// second: each of those writes is an atomic store (a race detector checks).
TEST_F(MainFrameTest, TheServerTimeIsWrittenWhileAnotherThreadReadsIt) {
  // Stored before the reader starts, so its first read already finds a valid time.
  publicData.StoreServerTime(PublicData::ParseTimeOfDay("09:29:58"));
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  // The reader runs across the frame's creation, the login answer and the ticks, so its reads can
  // overlap each kind of write.
  std::thread engine([&] {
    char text[16];
    while (!done.load()) {
      publicData.GetServerTimeText(text);
      reads.fetch_add(1);
    }
  });
  Make({9});
  auto answer = std::make_unique<RspUserLoginField>();
  std::strcpy(answer->LoginTime, "10:00:00");
  ASSERT_TRUE(PostWndMessage(frame->GetMainWnd(), UM_RspUserLoginSuccess, answer, 0));
  for (int i = 0; i < 3; ++i) PostWndMessage(frame->GetMainWnd(), UM_ClockTick, 0, 0);
  PumpWindowMessages();
  while (reads.load() == 0) std::this_thread::yield();
  // Set only after at least one read has been counted, so the test cannot pass with a reader that
  // never ran. The join has to follow it, because the reader's loop ends on this flag alone.
  done = true;
  engine.join();
  // The login answer replaces the earlier time with 10:00:00, and the three ticks add one second
  // each.
  EXPECT_EQ(publicData.LoadServerTime(), PublicData::ParseTimeOfDay("10:00:03"));
}

// The interval is settled when the frame is made: a0 to a19 are 20 accounts and give 5 seconds,
// a20 is the 21st and gives 8. That is why a new frame is needed after adding it.
TEST_F(MainFrameTest, TheMarketValueTaskRunsEveryFiveSecondsUpToTwentyAccountsElseEight) {
  for (int i = 0; i < 20; ++i) {
    auto* account = new VirtualAccount(nullptr, nullptr);
    account->accountId = ("a" + std::to_string(i)).c_str();
    ASSERT_TRUE(operations.AddVirtualAccount(account));
  }
  Make();
  EXPECT_EQ(checkerInterval, 5);
  frame.reset();
  auto* account = new VirtualAccount(nullptr, nullptr);
  account->accountId = "a20";
  ASSERT_TRUE(operations.AddVirtualAccount(account));
  Make();
  EXPECT_EQ(checkerInterval, 8);
}

TEST_F(MainFrameTest, CreationStepsAndIndicators) {
  login.m_chPositionSyncMode = 2;
  login.m_chAutoForceClose = 1;
  publicData.LoginTick = 1000;
  publicData.ServerTime = 100;
  tick = 4500;
  session.m_serverInfo = 1;
  SetSetting(0, 1);
  // Marks every row visible, yet the journal below still has pane 19 closed at creation.
  Sql("update panes set isvisible=1;");
  Make();
  // The ticks since login are 4500 - 1000 = 3500 milliseconds, which count as 3 whole seconds; one
  // more second is added on top, giving 104.
  EXPECT_EQ(publicData.ServerTime, 100 + 3 + 1);
  EXPECT_TRUE(publicData.IsGroupPlatform());
  // The whole journal is compared, so an added, missing or reordered creation step fails here.
  EXPECT_EQ(journal, (Journal{"SetNames 14:50:00-15:00:00 14:50:00-15:15:00 00:50:00-02:30:00", "DataManager Start",
                              "ClosePane 19", "RegisterWnd 6", "SetTopmost", "ReqQryDeliveryVolConfig"}));
  struct Expected {
    int id;
    const char* text;
    int32_t fore;
    int32_t back;
  };
  for (const Expected& e : {Expected{7, "内盘行情未连接", 0x0000FF, -1}, Expected{4, "操作账户与资金账户同买卖", 0xC80000, -1},
                            Expected{3, "自动强平", 0xC80000, -1}, Expected{2, "风险度: 动态权益/初始保证金", 0xC80000, 0xFFFFFF},
                            Expected{1, "服务器连接正常", 0x00FF00, 0x000000}, Expected{5, "当前时间:", -1, 0xFFFFFF}}) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(frame->GetIndicator(e.id).text, e.text);
    EXPECT_EQ(frame->GetIndicator(e.id).foreColor, e.fore);
    EXPECT_EQ(frame->GetIndicator(e.id).backColor, e.back);
  }
  // 96 * 11.3 / 72 is about 15.07; less 3 that is 12.07, and the cast cuts it to a height of 12.
  EXPECT_EQ(frame->GetCtrlFont().height, static_cast<int>(96 * 11.3 / 72.0 - 3.0));
  EXPECT_EQ(frame->GetCtrlFont().weight, 600);
}

TEST_F(MainFrameTest, TheSoundsAndTheSearchPopupComeAtCreationAndThePopupFollowsTheSize) {
  // The manager only as an address: the frame hands it on, it never reaches into it.
  CTipSoundManager* const manager = reinterpret_cast<CTipSoundManager*>(&journal);
  bool soundsOn = false;
  bool popupMade = false;
  neighbours.startSounds = [&] {
    journal.push_back("startSounds");
    soundsOn = true;
  };
  neighbours.stopSounds = [&] {
    journal.push_back("stopSounds");
    soundsOn = false;
  };
  // The manager exists only between start and stop, so the frame gets a null pointer if it asks
  // outside that span.
  neighbours.soundManager = [&] { return soundsOn ? manager : nullptr; };
  neighbours.createFindPopup = [&] {
    journal.push_back("createFindPopup");
    popupMade = true;
  };
  std::vector<FrameRect> moves;
  // Moves before the pop-up exists are dropped, so the single entry after OnSize also shows that
  // creation did not move it once made.
  neighbours.moveFindPopup = [&](const FrameRect& rect) {
    if (popupMade) moves.push_back(rect);
  };
  window.m_rect = FrameRect{100, 50, 1300, 850};
  Make();
  // Only these four lines are kept, which checks their relative order without tying the test to
  // the other creation steps.
  Journal steps;
  for (const std::string& line : journal)
    if (line == "RegisterWnd 6" || line == "startSounds" || line == "createFindPopup" || line == "ReqQryDeliveryVolConfig")
      steps.push_back(line);
  EXPECT_EQ(steps, (Journal{"RegisterWnd 6", "startSounds", "createFindPopup", "ReqQryDeliveryVolConfig"}));
  EXPECT_EQ(frame->GetSoundManager(), manager);

  frame->OnSize();
  ASSERT_EQ(moves.size(), 1u);
  // The pop-up measures 300 by 200 and sits in the lower right corner: 1300 - 300 = 1000 and 850 -
  // 200 = 650.
  EXPECT_EQ(moves[0], (FrameRect{1000, 650, 1300, 850}));
  // Smaller than the pop-up: it keeps its size and sticks out on the left and top.
  window.m_rect = FrameRect{0, 0, 200, 100};
  frame->OnSize();
  EXPECT_EQ(moves.back(), (FrameRect{-100, -100, 200, 100}));

  // The frame has to go while this test's locals still exist, since the stopSounds lambda holds
  // references to them.
  frame.reset();
  EXPECT_EQ(journal.back(), "stopSounds");
}

// The work area is 1000 by 800. Four -1.0 mean that nothing is stored, but a left of 0.0 beside
// three -1.0 counts as stored and is calculated as it stands: the top becomes -800, the width
// -1000 and the height 0. In the last case 100.5 becomes 100 and the width is 500 - 100 = 400,
// whereas cutting 399.5 would give 399.
TEST_F(MainFrameTest, PlacementFromTheStoredFractions) {
  struct Case {
    double left, top, right, bottom;
    bool stored;
    int x, y, cx, cy;
  };
  for (const Case& c : {Case{-1.0, -1.0, -1.0, -1.0, false, 0, 0, 0, 0}, Case{0.0, -1.0, -1.0, -1.0, true, 0, -800, -1000, 0},
                        Case{0.1, 0.1, 0.6, 0.6, true, 100, 80, 500, 400}, Case{0.1005, 0.0, 0.5, 0.5, true, 100, 0, 400, 400}}) {
    const CMainFrame::Placement p = CMainFrame::PlacementFromFractions(c.left, c.top, c.right, c.bottom, 1000, 800);
    EXPECT_EQ(p.stored, c.stored);
    if (!c.stored) continue;
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.cx, c.cx);
    EXPECT_EQ(p.cy, c.cy);
  }
  // The shipped file holds four -1.0: the frame stays maximised.
  Make();
  EXPECT_TRUE(frame->HasNoStoredPosition());
}

// The timer is armed when the twentieth view reports. Its firing locks the frame, and OK brings
// the window back and arms the timer again.
TEST_F(MainFrameTest, IdleLockAndItsTimer) {
  SetSetting(19, 5);
  Make();
  EXPECT_EQ(frame->GetAutoLockMinutes(), 5);
  PostViewsReady(20);
  const WndHandle wnd = frame->GetMainWnd();
  ASSERT_TRUE(timers.IsTimerSet(wnd, CMainFrame::kIdleLockTimer));
  const size_t start = journal.size();
  // Firing only starts the lock; the lock's steps are in the journal after the pump.
  ASSERT_TRUE(timers.Fire(wnd, CMainFrame::kIdleLockTimer));
  PumpWindowMessages();
  // The timer rests while the lock is up, also through mouse moves, and is armed again after OK.
  EXPECT_EQ(Since(start), (Journal{"Minimize", "LockDlg armed 0", "Maximize"}));
  EXPECT_TRUE(timers.IsTimerSet(wnd, CMainFrame::kIdleLockTimer));
  EXPECT_TRUE(frame->IsAutoLockArmed());

  // Any other answer than OK leaves the window minimised and the timer off, so no Maximize line
  // follows.
  lockAnswer = false;
  const size_t second = journal.size();
  frame->OnLock();
  EXPECT_EQ(Since(second), (Journal{"Minimize", "LockDlg armed 0"}));
  EXPECT_FALSE(timers.IsTimerSet(wnd, CMainFrame::kIdleLockTimer));
  // The next mouse move arms it again.
  frame->OnMouseMove();
  EXPECT_TRUE(timers.IsTimerSet(wnd, CMainFrame::kIdleLockTimer));
}

TEST_F(MainFrameTest, TheCheckHotkeyNeedsControl) {
  // The key names are set up before the shortcut text is parsed, and both are done before the
  // frame is made.
  config->InitKeyNames();
  config->m_strCheckShortcut = "CTRL+Q";
  config->ParseCheckShortcut();
  RegisterTestView(14);
  Make({14});
  // Neither the right key without Control nor another key with Control held submits anything; only
  // the two together do, and once.
  frame->OnKeyDown('Q', false, false);
  frame->OnKeyDown(17, false, true);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "SubmitChecks 14"), 0);
  frame->OnKeyDown('Q', false, true);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "SubmitChecks 14"), 1);
}

TEST_F(MainFrameTest, ClosingAskedNoSavesNothing) {
  Make(AllPaneIds());
  const size_t start = journal.size();
  // The answer has to be queued before OnClose asks for it.
  prompt.AddAnswer(KelvoPrompt::kNo);
  EXPECT_FALSE(frame->OnClose());
  EXPECT_TRUE(Since(start).empty());
  EXPECT_EQ(prompt.GetAsked().back().text, "是否确定要退出程序?");
}

TEST_F(MainFrameTest, ClosingSavesEveryLayoutInOneOuterTransactionAlsoWhenOneFails) {
  for (int pane : PaneIds::kCreationOrder) RegisterTestView(pane);
  Make(AllPaneIds());
  // Pane 8's save fails, yet the expected list still holds every pane in kSaveOrder, the removal
  // of the notice and the closing of the frame.
  views[8]->m_failSave = true;
  Sql("update panes set name='x' where paneid=1;");
  const size_t start = journal.size();
  ASSERT_TRUE(frame->OnClose());
  Journal expected = {"ClosePane 19", "SetClosing", "SaveLayout", "ShowSavingNotice 正在保存数据，请稍等一会儿......"};
  // Depth 1 on each line shows that the saves run inside one transaction that is already open and
  // do not nest further.
  for (int id : CMainFrame::kSaveOrder) expected.push_back("SaveLayout " + std::to_string(id) + " depth 1");
  expected.push_back("HideSavingNotice");
  expected.push_back("CloseFrame");
  EXPECT_EQ(Since(start), expected);
  // Window position as fractions of the work area.
  EXPECT_DOUBLE_EQ(Double("select left from windowposition"), 0.1);
  EXPECT_DOUBLE_EQ(Double("select bottom from windowposition"), 0.6);

  // Maximised: four -1.0.
  window.m_minMax = true;
  // Closing a second time overwrites the stored fractions, so the position saved just before does
  // not survive a maximised close.
  ASSERT_TRUE(frame->OnClose());
  EXPECT_DOUBLE_EQ(Double("select right from windowposition"), -1.0);
}

TEST_F(MainFrameTest, PanesClosedInTheTableStayClosedAndAUsersCloseIsStored) {
  // Changed before Make, which applies the table. Pane 19 is closed although it is not named here,
  // and pane 4 shows that the others are left open.
  Sql("update panes set isvisible=0 where paneid in (3,8);");
  Make(AllPaneIds());
  EXPECT_TRUE(host->Find(3)->IsClosed());
  EXPECT_TRUE(host->Find(8)->IsClosed());
  EXPECT_TRUE(host->Find(19)->IsClosed());
  EXPECT_FALSE(host->Find(4)->IsClosed());
  EXPECT_EQ(host->Find(13)->GetTitle(), "产品");
  // Notification 3 stores the pane as not visible in its row, while notification 1 takes the
  // trailing star off the title.
  frame->OnDockingPaneNotify(3, host->Find(5));
  EXPECT_EQ(Int("select isvisible from panes where paneid=5"), 0);
  host->Find(9)->SetTitle("异常提示 *");
  frame->OnDockingPaneNotify(1, host->Find(9));
  EXPECT_EQ(host->Find(9)->GetTitle(), "异常提示");
}

}  // namespace
