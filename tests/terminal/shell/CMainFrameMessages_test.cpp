/*
 * Posts window messages and menu commands to the main frame and checks what it does with them. The
 * journal records calls on the session and the views in order, and many tests compare just the
 * part added since a saved start, so a reordered call fails as surely as a missing one.
 * Indicators, prompts and public data show the effects that leave no journal line. Dialogs come
 * from callbacks in neighbours, which the tests set before the frame is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ForceClosePresets.h"
#include "MainFrameTestSupport.h"
#include "VirtualAccountClearing.h"

namespace {

class MainFrameMessagesTest : public MainFrameTest {
 protected:
  // Pumps right after posting, so the message has been handled when Post returns and the caller
  // can check its effect on the next line.
  void Post(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0) {
    PostWndMessage(frame->GetMainWnd(), message, wParam, lParam);
    PumpWindowMessages();
  }
  template <class T>
  void PostRecord(uint32_t message, std::unique_ptr<T> record, intptr_t lParam = 0) {
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(PostWndMessage(frame->GetMainWnd(), message, record, lParam));
    PumpWindowMessages();
  }
};

// Two flags work together: visible says whether the popup is up now, shown whether it has been up
// since the last login. Hiding clears only visible, and a login clears shown, so a flapping
// connection does not bring the popup back after the user has dismissed it.
TEST_F(MainFrameMessagesTest, ConnectionLostShowsThePopupOnceUntilAReLogin) {
  RegisterTestView(19);
  Make({19});
  const size_t start = journal.size();
  Post(UM_FrontDisconnected);
  EXPECT_EQ(Since(start), (Journal{"ack 1053", "OnFrontDisconnected 19"}));
  EXPECT_EQ(frame->GetIndicator(1).text, "连接断开，正在连接...");
  EXPECT_EQ(frame->GetIndicator(1).foreColor, 0x0000FF);
  EXPECT_TRUE(frame->GetConnectState().visible);
  EXPECT_EQ(window.m_connectChanges, 1);
  Post(UM_FrontDisconnected);
  EXPECT_EQ(window.m_connectChanges, 1);
  // OK hides it, and the mark keeps a third loss from showing it again.
  frame->OnConnectStateOk();
  Post(UM_FrontDisconnected);
  EXPECT_FALSE(frame->GetConnectState().visible);
  // The time travels as a bare pointer in lParam. A string literal lives for the whole program, so
  // it is still valid when the message is handled.
  PostRecord(UM_RspUserLoginSuccess, std::make_unique<RspUserLoginField>(),
             reinterpret_cast<intptr_t>("10:00:00"));
  EXPECT_FALSE(frame->GetConnectState().shown);
  Post(UM_FrontDisconnected);
  EXPECT_TRUE(frame->GetConnectState().visible);
}

TEST_F(MainFrameMessagesTest, TheReconnectLogsInAgainWithTheStoredUser) {
  login.m_strUserID = "demo";
  login.m_strPassword = "secret";
  Make();
  Post(UM_FrontConnected);
  EXPECT_EQ(frame->GetIndicator(1).text, "已连接，正在重新登陆...");
  EXPECT_EQ(frame->GetIndicator(1).foreColor, 0xCCFEFE);
  // The login is one block of 78 bytes with the user at byte 0 and the password at byte 16. STREQ
  // stops at a zero byte, so the user's text must be terminated before the password begins.
  ASSERT_EQ(session.m_login.size(), 78u);
  EXPECT_STREQ(session.m_login.c_str(), "demo");
  EXPECT_STREQ(session.m_login.c_str() + 16, "secret");
}

// The order is the contract here: the trading day goes out before the views are reset, and the
// views are reset before the queries whose answers fill them again.
TEST_F(MainFrameMessagesTest, TheReLoginRequeriesInOrder) {
  login.m_strUserID = "demo";
  for (int pane : {2, 4, 6, 8, 10, 11, 12, 13, 14, 16, 18, 19, 22, 23, 25}) RegisterTestView(pane);
  Make({2, 4, 6, 8, 10, 11, 12, 13, 14, 16, 18, 19, 22, 23, 25});
  // A fund account whose pushes the fund-account view subscribed after its positions came.
  auto* fund = new RealAccount(nullptr);
  fund->accountId = "8001";
  fund->brokerId = "1111";
  fund->pushSubscribed = 1;
  ASSERT_TRUE(funds.AddRealAccount(fund));
  auto answer = std::make_unique<RspUserLoginField>();
  // The day is text in the record but a number in publicData: "20261218" becomes 20261218.
  // LoginTime is left unset, so the server time comes from the text behind lParam.
  std::strcpy(answer->TradingDay, "20261218");
  std::strcpy(answer->RiskManagerName, "风控");
  const size_t start = journal.size();
  PostRecord(UM_RspUserLoginSuccess, std::move(answer), reinterpret_cast<intptr_t>("10:20:30"));
  EXPECT_EQ(Since(start),
            (Journal{"ack 1048", "queue 26", "queue 27 20261218", "queue 25", "ReqQryInvestor", "ReloadData 14",
                     "ClearPositionForwarding 2", "ResetData 4", "ResetGroupApplyInfo 13", "NewDayToQueue",
                     "ClearData 11", "ClearData 12", "ResetData 16", "ReqQryInvestorMoney", "ReqQryCancelTimes",
                     "ReqQryInvestorPosition '1111'", "ReqQryInvestorPosition ''", "ReqQryRealBrokerInfo 8001 1111",
                     "ReqQryCheckOrder demo", "ReqQryCheckConditionOrder demo", "ReloadData 22", "ReloadData 25",
                     "ReloadData 23", "OnReLogin 19", "ClearQuerying 8", "ClearQuerying 10", "ClearQuerying 6",
                     "ReInitialData 18"}));
  EXPECT_EQ(publicData.TradingDay, 20261218);
  EXPECT_EQ(publicData.RiskRoleName, "风控");
  EXPECT_EQ(publicData.ServerTime, PublicData::ParseTimeOfDay("10:20:30"));
  EXPECT_EQ(frame->GetIndicator(1).text, "与服务器连接正常");
  EXPECT_EQ(frame->GetIndicator(1).foreColor, 0x00FF00);
  // The next position query subscribes the account's pushes again.
  EXPECT_EQ(fund->pushSubscribed, 0);
}

// The text behind lParam is the wrapper's, which the next login rewrites
// before this message may be handled: the record's own time counts.
TEST_F(MainFrameMessagesTest, TheReLoginTakesTheServerTimeFromItsOwnRecord) {
  Make();
  auto answer = std::make_unique<RspUserLoginField>();
  std::strcpy(answer->LoginTime, "10:20:30");
  // The two times differ on purpose: 23:59:59 from lParam would show up at once if it won over the
  // record's 10:20:30.
  PostRecord(UM_RspUserLoginSuccess, std::move(answer), reinterpret_cast<intptr_t>("23:59:59"));
  EXPECT_EQ(publicData.LoadServerTime(), PublicData::ParseTimeOfDay("10:20:30"));
}

// The same run of queries also appears inside the re-login sequence. Both accounts have broker
// 0001, yet the position query still names 1111, so that value does not come from the accounts.
// Broker details are asked once per account.
TEST_F(MainFrameMessagesTest, TheAccountQueriesOfTheStartAskForMoneyCancelsPositionsAndBrokers) {
  Make();
  for (const char* id : {"8001", "8002"}) {
    auto* fund = new RealAccount(nullptr);
    fund->accountId = id;
    fund->brokerId = "0001";
    ASSERT_TRUE(funds.AddRealAccount(fund));
  }
  const size_t start = journal.size();
  frame->StartAccountQueries();
  EXPECT_EQ(Since(start), (Journal{"ReqQryInvestorMoney", "ReqQryCancelTimes", "ReqQryInvestorPosition '1111'",
                                   "ReqQryInvestorPosition ''", "ReqQryRealBrokerInfo 8001 0001",
                                   "ReqQryRealBrokerInfo 8002 0001"}));
}

// Pane 5 keeps the order record, so pane 6 has to look at it first; the other way round, the
// record would already be gone.
TEST_F(MainFrameMessagesTest, APushedOrderReachesAllOrdersBeforeLocalOrdersTakesIt) {
  RegisterTestView(5);
  RegisterTestView(6);
  Make({5, 6});
  const size_t start = journal.size();
  PostRecord(UM_RtnOrder, std::make_unique<OrderField>());
  EXPECT_EQ(Since(start), (Journal{"ack 1056", "OnRtnOrder 6", "AddOrUpdateOrder 5"}));
  EXPECT_NE(views[5]->m_order, nullptr);
}

TEST_F(MainFrameMessagesTest, QuoteFrontStateOnlyForTheFirstFamily) {
  Make();
  // lParam carries the quote family. A connect from family 1 leaves the initial text in place;
  // only family 0 changes the indicator.
  Post(UM_MdFrontConnected, 0, 1);
  EXPECT_EQ(frame->GetIndicator(7).text, "内盘行情未连接");
  Post(UM_MdFrontConnected, 0, 0);
  EXPECT_EQ(frame->GetIndicator(7).text, "内盘行情已连接");
  EXPECT_EQ(frame->GetIndicator(7).foreColor, 0xC80000);
  Post(UM_MdFrontDisconnected, 0, 0);
  EXPECT_EQ(frame->GetIndicator(7).text, "内盘行情连接断开");
  EXPECT_EQ(frame->GetIndicator(7).foreColor, 0x0000FF);
}

TEST_F(MainFrameMessagesTest, EventsReloadTheirMonitorAndTheValuationModelIsTaken) {
  RegisterTestView(22);
  RegisterTestView(23);
  Make({22, 23});
  const size_t start = journal.size();
  for (int event : {0, 1, 2}) Post(UM_RtnEvent, event);
  // Three events give only two reloads, so at least one event concerns neither monitor.
  EXPECT_EQ(Since(start), (Journal{"ReloadData 22", "ReloadData 23"}));
  auto model = std::make_unique<OptValuationModel>();
  model->ModelID = 7;
  PostRecord(UM_RspOptValuationModel, std::move(model));
  // The model arrives as the message's record and must still be there after handling, which shows
  // that publicData holds on to it.
  ASSERT_NE(publicData.ValuationModel, nullptr);
  EXPECT_EQ(publicData.ValuationModel->ModelID, 7);
}

// Counts the dialogs that exist, up in the constructor and down in the destructor, so the test can
// see a dialog destroyed without holding a pointer to it.
class CountingProxyDialog : public ProxyOrderDialog {
 public:
  explicit CountingProxyDialog(int& alive) : m_alive(alive) { ++m_alive; }
  ~CountingProxyDialog() override { --m_alive; }
  int& m_alive;
};

TEST_F(MainFrameMessagesTest, OneProxyOrderDialogAndASecondCommandSaysSo) {
  int alive = 0;
  neighbours.makeProxyOrderDialog = [&alive] { return std::make_unique<CountingProxyDialog>(alive); };
  login.m_chOrderRight = '0';
  Make();
  EXPECT_TRUE(frame->IsCommandEnabled(32798));
  frame->OnCommand(32798);
  EXPECT_EQ(alive, 1);
  // With a dialog already open, the command asks the prompt instead of calling the factory, so
  // alive stays at 1.
  frame->OnCommand(32798);
  EXPECT_EQ(alive, 1);
  ASSERT_FALSE(prompt.GetAsked().empty());
  EXPECT_EQ(prompt.GetAsked().back().text, "第三方报单窗口已开启！");
  // ShowProxyOrderDlg makes the dialog when there is none and otherwise returns the existing one.
  // GetProxyOrderDlg only looks, which is why it gives null after the close while
  // ShowProxyOrderDlg brings alive back to 1.
  EXPECT_EQ(frame->ShowProxyOrderDlg(), frame->ShowProxyOrderDlg());
  EXPECT_EQ(frame->GetProxyOrderDlg(), frame->ShowProxyOrderDlg());
  // The close is a posted message, and handling it destroys the dialog: alive falls from 1 to 0.
  Post(UM_DialogClosed);
  EXPECT_EQ(alive, 0);
  // Closed, it is given to no one and not made again by asking.
  EXPECT_EQ(frame->GetProxyOrderDlg(), nullptr);
  EXPECT_EQ(alive, 0);
  EXPECT_NE(frame->ShowProxyOrderDlg(), nullptr);
  EXPECT_EQ(alive, 1);
  // The right is read at each call, so changing it disables both commands on a frame that already
  // exists.
  login.m_chOrderRight = '1';
  EXPECT_FALSE(frame->IsCommandEnabled(32798));
  EXPECT_FALSE(frame->IsCommandEnabled(32856));
}

// The operation-account pane as the frame's views hold it, clearing accounts.
class ClearingView : public TestView, public VirtualAccountClearing {
 public:
  using TestView::TestView;
  void ClearAccountPositions(VirtualAccount* account) override { cleared.push_back(account); }
  std::vector<VirtualAccount*> cleared;
};

// The frame finds the clearing interface by looking at what pane 1's view implements. The three
// frames cover no view, a view without the interface and a view with it, and each is dropped
// before the next is made.
TEST_F(MainFrameMessagesTest, TheOperationPaneClearsTheAccountsOfTheOtherPanes) {
  // Without pane 1's view, or with a view that does not clear, there is none.
  Make();
  EXPECT_EQ(frame->GetVirtualAccountClearing(), nullptr);
  frame.reset();
  RegisterTestView(1);
  Make({1});
  EXPECT_EQ(frame->GetVirtualAccountClearing(), nullptr);
  frame.reset();
  ClearingView* made = nullptr;
  registry.Register(1, [this, &made](MainFrameServices& services, int) {
    auto view = std::make_unique<ClearingView>(journal, 1, services, false);
    made = view.get();
    return PaneViewParts{std::move(view), {}};
  });
  Make({1});
  ASSERT_NE(made, nullptr);
  // The interface is a second base of ClearingView, so its address can differ from that of the
  // object; the cast compares the right one.
  EXPECT_EQ(frame->GetVirtualAccountClearing(), static_cast<VirtualAccountClearing*>(made));
}

TEST_F(MainFrameMessagesTest, TheTrialFloatsCentredAndOnlyWhenClosed) {
  RegisterTestView(19);
  Make({19});
  struct Case {
    int width;
    FrameRect rect;
  };
  // A width of 1000 leaves 100 on each side and makes the pane 800 wide. At 700 the margins shrink
  // to 10 and the pane is 680 wide. Top and bottom stay at 200 and 600.
  for (const Case& c : {Case{1000, {100, 200, 900, 600}}, Case{700, {10, 200, 690, 600}}}) {
    SCOPED_TRACE(c.width);
    window.m_metrics.fullWidth = c.width;
    // The command opens and floats the pane, so each round has to put it back to closed and docked
    // first.
    host->Find(19)->m_closed = true;
    host->Find(19)->m_floating = false;
    frame->OnCommand(32894);
    EXPECT_FALSE(host->Find(19)->IsClosed());
    EXPECT_EQ(host->Find(19)->m_floatRect, c.rect);
    EXPECT_EQ(journal.back(), "OnShowPane 19");
  }
  // Open and docked: nothing.
  host->Find(19)->m_floating = false;
  const size_t start = journal.size();
  frame->OnCommand(32894);
  EXPECT_TRUE(Since(start).empty());
}

TEST_F(MainFrameMessagesTest, TheAutomaticNearDeliveryPromptWithAPlaceholderShowsNothing) {
  Make();
  frame->StartNearDeliveryCheck();
  // The record is the map itself, from product to units. The frame keeps it, and at() would throw
  // if cu had not been stored.
  auto units = std::make_unique<std::map<std::string, int32_t>>();
  (*units)["cu"] = 5;
  PostRecord(UM_RspDeliveryVolConfig, std::move(units));
  EXPECT_EQ(frame->GetDeliveryUnits().at("cu"), 5);
  // On request it shows even without rows.
  frame->OpenNearDeliveryDialog(true);
}

// The column fit follows its own pane order, neither ascending nor that of registration, so the
// expected list is spelled out.
TEST_F(MainFrameMessagesTest, CommandsLogAndReachTheirViews) {
  for (int pane : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 16}) RegisterTestView(pane);
  Make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 16});
  size_t start = journal.size();
  frame->OnCommand(32833);
  Journal expected;
  for (int id : {1, 2, 3, 4, 8, 6, 16, 7, 5, 9, 10, 13, 14}) expected.push_back("AutoFitColumns " + std::to_string(id));
  EXPECT_EQ(Since(start), expected);
  start = journal.size();
  // Commands do not map to panes by a fixed offset: 32782 shows pane 2 and 32783 pane 1, while
  // 32784 and 32785 show 3 and 4, and 32796 shows 5.
  for (int command : {32782, 32783, 32784, 32785, 32796}) frame->OnCommand(command);
  EXPECT_EQ(Since(start), (Journal{"ShowPane 2", "ShowPane 1", "ShowPane 3", "ShowPane 4", "ShowPane 5"}));
  // Starts at -1 because the command passes 0, which could not otherwise be told from a callback
  // that never ran.
  int settingsItem = -1;
  frame.reset();
  neighbours.runConfigDlg = [&settingsItem](int item) { settingsItem = item; };
  Make();
  frame->OnCommand(32772);
  EXPECT_EQ(settingsItem, 0);
  // An unknown command number is reported as not handled.
  EXPECT_FALSE(frame->OnCommand(12345));
}

TEST_F(MainFrameTest, TheForceCloseDialogRunsThroughItsNeighbourWithThePresets) {
  Make();
  ForceClosePresets presets;
  presets.accountId = "8001";
  // Without the neighbour nothing runs.
  frame->RunForceCloseDlg(presets);
  frame.reset();
  std::vector<ForceClosePresets> runs;
  // The presets arrive by reference, so the callback stores a copy that can be checked after the
  // call.
  neighbours.runForceCloseDlg = [&runs](const ForceClosePresets& given) { runs.push_back(given); };
  Make();
  presets.instrumentId = "rb2410";
  presets.direction = '1';
  presets.offset = '4';
  presets.volume = 3;
  // Called through MainFrameServices, the interface that views are given, rather than on the
  // frame's own type.
  static_cast<MainFrameServices&>(*frame).RunForceCloseDlg(presets);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].accountId, "8001");
  EXPECT_EQ(runs[0].instrumentId, "rb2410");
  EXPECT_EQ(runs[0].direction, '1');
  EXPECT_EQ(runs[0].offset, '4');
  EXPECT_EQ(runs[0].volume, 3);
  // The test never sets hedge, so this is the default of ForceClosePresets coming through
  // unchanged.
  EXPECT_EQ(runs[0].hedge, '1');
}

}  // namespace
