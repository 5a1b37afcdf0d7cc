// The main frame against the scripted risk server: the connection lost and
// regained, the frame's own login, and the re-query after it.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "FastMonitorClient.h"
#include "KVMoniterClient.h"
#include "MainFrameTestSupport.h"
#include "MonitorApiTestSupport.h"
#include "MonitorFrameSession.h"
#include "MonitorTimings.h"
#include "ScriptedRiskServer.h"

namespace {

constexpr uint32_t MsgUserLogin = 0x40009;
constexpr uint32_t MsgQryInvestorMoney = 0x40001;
constexpr uint32_t MsgQryInvestorPosition = 0x40002;
constexpr uint32_t MsgQryCancelTimes = 0x40003;
constexpr uint32_t MsgQryInvestor = 0x40007;
constexpr uint32_t MsgQryCheckOrder = 0x40019;
constexpr uint32_t MsgQryCheckConditionOrder = 0x4002E;

class MainFrameServerTest : public sessiontest::MonitorApiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.OnRequest(MsgUserLogin, [](const riskpeer::Frame& request) {
      riskpeer::Frame answer;
      answer.header.version = KelvoPdu::VersionMonitor;
      answer.header.messageId = MsgUserLogin | KelvoPdu::AnswerBit;
      answer.header.requestId = request.header.requestId;
      answer.header.isLast = 1;
      answer.body = riskpeer::Bytes(sessiontest::LoginAnswer("10:11:12")) + riskpeer::ErrorBlock(0, "");
      return std::vector<riskpeer::Frame>{answer};
    });
    MonitorApiTest::SetUp();
    m_session = std::make_unique<MonitorFrameSession>(m_api.get(), nullptr);
    login.m_strUserID = "demo";
    login.m_strPassword = "demopass";
    MainFrameContext context;
    context.log = m_log.get();
    context.publicData = &m_publicData;
    context.login = &login;
    context.prompt = &prompt;
    context.session = m_session.get();
    context.dataManager = &data;
    context.usePeriodTimer = false;
    frame = std::make_unique<CMainFrame>(context, MainFrameNeighbours());
    frame->SetWindow(&window);
    frame->SetPaneHost(&host);
    ASSERT_EQ(frame->OnCreate(96), 0);
    // The views are ready: from now on the wrapper tells the frame.
    if (ViewsReadyAtStart()) SetAllWindowsReady();
  }
  virtual bool ViewsReadyAtStart() const { return true; }
  void TearDown() override {
    frame.reset();
    MonitorApiTest::TearDown();
  }
  CKVMonitorClientApi* MakeInnerClient() override { return MakeFastMonitorClient(); }
  int Port() override { return m_server.Port(); }
  std::vector<uint32_t> QueriesReceived() {
    std::vector<uint32_t> ids;
    for (const riskpeer::Frame& frame : m_server.Received())
      for (uint32_t id : {MsgQryInvestor, MsgQryInvestorMoney, MsgQryCancelTimes, MsgQryInvestorPosition,
                          MsgQryCheckOrder, MsgQryCheckConditionOrder})
        if (frame.header.messageId == id) ids.push_back(id);
    return ids;
  }

  riskpeer::ScriptedRiskServer m_server;
  std::unique_ptr<MonitorFrameSession> m_session;
  Journal journal;
  FakeFrameWindow window{journal};
  FakePaneHost host{journal, {}};
  RecordingDataManager data{journal};
  ScriptedPrompt prompt;
  LoginSharedFields login;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameServerTest, ReconnectLogsInAgainAndRequeriesAndADisconnectShowsThePopupOnce) {
  m_api->Connect();
  // The frame hears of the connection and logs in itself.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_server.Count(MsgUserLogin) >= 1; }));
  riskpeer::Frame request;
  ASSERT_TRUE(m_server.WaitFor(MsgUserLogin, 1, 10000, &request));
  ASSERT_GE(request.body.size(), sizeof(ReqUserLoginField));
  EXPECT_STREQ(request.body.c_str(), "demo");
  EXPECT_STREQ(request.body.c_str() + 16, "demopass");

  ASSERT_TRUE(sessiontest::PumpUntil([&] { return frame->GetIndicator(1).text == "与服务器连接正常"; }));
  EXPECT_EQ(frame->GetIndicator(1).foreColor, 0x00FF00);
  EXPECT_FALSE(frame->GetConnectState().visible);
  // The wrapper's dispatcher sends them from its own timer.
  ASSERT_TRUE(m_server.WaitFor(MsgQryCheckConditionOrder, 1, 10000));
  EXPECT_EQ(QueriesReceived(), (std::vector<uint32_t>{MsgQryInvestor, MsgQryInvestorMoney, MsgQryCancelTimes,
                                                      MsgQryInvestorPosition, MsgQryInvestorPosition,
                                                      MsgQryCheckOrder, MsgQryCheckConditionOrder}));
  Journal queued;
  for (const std::string& line : journal)
    if (line.rfind("queue ", 0) == 0) queued.push_back(line);
  EXPECT_EQ(queued, (Journal{"queue 26", "queue 27 20261219", "queue 25"}));

  m_server.CloseClients();
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return frame->GetIndicator(1).foreColor == 0x0000FF; }));
  EXPECT_EQ(frame->GetIndicator(1).text, "连接断开，正在连接...");
  EXPECT_TRUE(frame->GetConnectState().visible);
  // The regained state's text, the popup hidden at the re-login, then shown.
  EXPECT_EQ(window.m_connectChanges, 3);
}

// The views are not all ready yet when the connection comes back.
class MainFrameReadinessTest : public MainFrameServerTest {
 protected:
  bool ViewsReadyAtStart() const override { return false; }
};

// The link drops and returns after the start-up dialogs have gone and
// before every view is ready: no window hears of the connection, so the
// frame logs in when the views are ready, and what was queued goes out.
TEST_F(MainFrameReadinessTest, AConnectionNoWindowHeardOfIsLoggedInAtReadiness) {
  m_api->RegisterWnd(m_loginDlg.Handle(), SlotLoginDlg);
  m_api->Connect();
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_loginDlg.Count(UM_FrontConnected) == 1; }));
  ReqUserLoginField dialogLogin{};
  std::strcpy(dialogLogin.UserID, "demo");
  ASSERT_EQ(m_api->ReqUserLogin(&dialogLogin, m_api->GetRequestID()), 0);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_loginDlg.Count(UM_RspUserLoginSuccess) == 1; }));
  m_api->RegisterWnd(0, SlotLoginDlg);  // the dialog has gone

  m_server.CloseClients();
  ASSERT_TRUE(m_server.WaitForAccepted(2, 10000));
  // The wrapper has the second connection ("connect fail" is the loss's line).
  ASSERT_TRUE(sessiontest::Eventually(
      [&] { return LogCount("<App> Monitor front connect") - LogCount("<App> Monitor front connect fail") == 2; }));
  QryInvestorField money{};
  std::strcpy(money.InvestorID, "8001");
  const int queued = m_api->GetRequestID();
  ASSERT_EQ(m_api->ReqQryInvestorMoney(&money, queued), 0);
  EXPECT_EQ(m_server.Count(MsgUserLogin), 1u);

  for (int view = 0; view < CMainFrame::kViewsForReady; ++view)
    PostWndMessage(frame->GetMainWnd(), UM_ViewReady, 0, 0);
  riskpeer::Frame login;
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_server.Count(MsgUserLogin) == 2; }));
  ASSERT_TRUE(m_server.WaitFor(MsgUserLogin, 2, 10000, &login));
  EXPECT_STREQ(login.body.c_str(), "demo");
  EXPECT_STREQ(login.body.c_str() + 16, "demopass");
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return frame->GetIndicator(1).text == "与服务器连接正常"; }));
  riskpeer::Frame sent;
  ASSERT_TRUE(m_server.WaitFor(MsgQryInvestorMoney, 1, 10000, &sent));
  EXPECT_EQ(sent.header.requestId, static_cast<uint32_t>(queued));
}

TEST_F(MainFrameServerTest, TheConfirmedExitMarksTheWrapperClosing) {
  EXPECT_FALSE(m_api->IsClosing());
  m_session->SetClosing();
  EXPECT_TRUE(m_api->IsClosing());
}

}  // namespace
