// The fund-account pane end to end: the scripted risk server answers the
// money of three fund accounts (one below its margin) and later pushes the
// money that lifts it, through the real client library, the risk-monitor
// wrapper with its 500 ms batch and the cache centre, into the pane and the
// real accounts-at-risk pane.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CRiskAccountView.h"
#include "ConfigObject.h"
#include "CTradeCacheCenter.h"
#include "FundViewTestSupport.h"
#include "FastMonitorClient.h"
#include "KVMoniterClient.h"
#include "MonitorApiTestSupport.h"
#include "MonitorTimings.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "WiredMonitorApiTestSupport.h"

namespace fundtest {
namespace {

constexpr uint32_t MsgUserLogin = 0x40009;
constexpr uint32_t MsgQryInvestorMoney = 0x40001;
constexpr uint32_t MsgRtnInvestorMoney = 0x40040002;
constexpr uint32_t MsgRequest = 0x40049;

InvestorMoneyField ServerMoney(const char* account, double preBalance, double margin) {
  InvestorMoneyField money{};
  std::strcpy(money.BrokerID, "9999");
  std::strcpy(money.AccountID, account);
  money.PreBalance = preBalance;
  money.CurrMargin = margin;
  money.Available = preBalance - margin;
  return money;
}

class FundServerTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
    ASSERT_TRUE(m_server.Start());
    m_server.OnRequest(MsgUserLogin, [](const riskpeer::Frame& request) {
      riskpeer::Frame answer;
      answer.header.version = KelvoPdu::VersionMonitor;
      answer.header.messageId = MsgUserLogin | KelvoPdu::AnswerBit;
      answer.header.requestId = request.header.requestId;
      answer.header.isLast = 1;
      answer.body = riskpeer::Bytes(sessiontest::LoginAnswer()) + riskpeer::ErrorBlock(0, "");
      return std::vector<riskpeer::Frame>{answer};
    });
    std::vector<std::string> answers;
    for (const InvestorMoneyField& money :
         {ServerMoney("80001", 1000000, 200000), ServerMoney("80002", 250000, 300000),
          ServerMoney("80003", 2000000, 600000)})
      answers.push_back(riskpeer::Bytes(money) + riskpeer::ErrorBlock(0, ""));
    m_server.AnswerRecords(MsgQryInvestorMoney, answers, sizeof(InvestorMoneyField));

    m_config = std::make_unique<ConfigObject>(nullptr, nullptr);
    SetAppConfigObject(m_config.get());
    m_center = std::make_unique<CTradeCacheCenter>();
    m_center->Start(m_log.get());
    SetAppCacheCenter(m_center.get());
    m_api = std::make_unique<sessiontest::BatchingMonitorApi>(m_log.get(), "127.0.0.1", m_server.Port());
    m_api->SetClientFactory(MakeFastMonitorClient);
    // Money answers go out only while the operation-account pane is there too.
    m_api->RegisterWnd(m_operation.Handle(), SlotVirtualAccountView);
    m_api->RegisterWnd(m_loginDlg.Handle(), SlotLoginDlg);
    m_api->RegisterWnd(m_mainFrame.Handle(), SlotMainFrame);

    for (const char* id : {"80001", "80002", "80003"}) AddAccount(id, "9999");
    RiskAccountViewContext risk;
    risk.frame = &m_frame;
    risk.db = m_db.get();
    risk.log = m_log.get();
    risk.states = &m_riskStates;
    risk.realAccounts = m_accounts.get();
    m_riskView = std::make_unique<CRiskAccountView>(risk);
    m_riskView->OnInitialUpdate();
    m_monitorApi = m_api.get();
    m_cacheCenter = m_center.get();
    MakeView();
    m_frame.riskReceiver = m_riskView.get();
    m_frame.realAccountWnd = m_view->GetWnd();
    SetAllWindowsReady();
  }
  void TearDown() override {
    m_view.reset();
    m_frame.riskReceiver = nullptr;
    m_riskView.reset();
    m_api.reset();
    SetAppCacheCenter(nullptr);
    m_center.reset();
    SetAppConfigObject(nullptr);
    m_server.Stop();
    FundViewTest::TearDown();
  }
  int32_t Back(const char* id) const { return Cell(m_accounts->FindRealAccount(id), Account)->GetBackColor(); }

  riskpeer::ScriptedRiskServer m_server;
  std::unique_ptr<ConfigObject> m_config;
  std::unique_ptr<CTradeCacheCenter> m_center;
  std::unique_ptr<sessiontest::BatchingMonitorApi> m_api;
  sessiontest::TestWindow m_operation;
  sessiontest::TestWindow m_loginDlg;
  sessiontest::TestWindow m_mainFrame;
  std::unique_ptr<CRiskAccountView> m_riskView;
};

TEST_F(FundServerTest, AnswersColourTheAccountBelowItsMarginAndAPushLiftsIt) {
  m_api->Connect();
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_loginDlg.Count(UM_FrontConnected) >= 1; }));
  ReqUserLoginField login{};
  std::strcpy(login.UserID, "demo");
  std::strcpy(login.Password, "demo");
  ASSERT_EQ(m_api->ReqUserLogin(&login, 5), 0);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_loginDlg.Count(UM_RspUserLoginSuccess) == 1; }));
  QryInvestorField all{};
  ASSERT_EQ(m_api->ReqQryInvestorMoney(&all, m_api->GetRequestID()), 0);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_view->GetMoneyAnswers() == 3; }));

  const int32_t risk = m_view->GetRiskColor();
  EXPECT_EQ(Text(m_accounts->FindRealAccount("80001"), Margin), "200,000.00");
  EXPECT_EQ(Back("80002"), risk);
  EXPECT_NE(Back("80001"), risk);
  EXPECT_NE(Back("80003"), risk);
  ASSERT_EQ(m_riskView->GetTable()->GetRowCount(), 1);
  EXPECT_EQ(m_riskView->CellText(0, "账户类别"), "资金账户");
  EXPECT_EQ(m_riskView->CellText(0, "账户ID"), "80002");
  EXPECT_NE(m_riskView->CellText(0, "详细信息").find("资金不足，需要追保"), std::string::npos);
  EXPECT_EQ(FooterText(m_view->GetAccountGrid(), m_view->GetSlot(Margin)), "1,100,000.00");
  EXPECT_EQ(m_engine, (std::vector<std::string>{"80001", "80002", "80003"}));

  // The push lifts 80002 above its margin; the wrapper's batch hands it on.
  // A generic answer sent behind it marks when the wrapper has stored it.
  ASSERT_TRUE(m_server.SendRaw(riskpeer::Encode(MsgRtnInvestorMoney, riskpeer::Bytes(ServerMoney("80002", 400000, 300000)))));
  ASSERT_TRUE(m_server.Send(MsgRequest, R"({"fun":30,"Data":[]})" + std::string(1, '\0')));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_mainFrame.Count(UM_RspDeliveryVolConfig) == 1; }));
  m_api->PushBatch();
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_accounts->FindRealAccount("80002")->beginBalance == 400000; }));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_riskView->GetTable()->GetRowCount() == 0; }));
  EXPECT_EQ(m_riskStates.FindByRealAccount(m_accounts->FindRealAccount("80002")), nullptr);
  EXPECT_EQ(Back("80002"), m_view->GetBackColor());
  EXPECT_EQ(FooterText(m_view->GetAccountGrid(), m_view->GetSlot(Margin)), "1,100,000.00");
}

}  // namespace
}  // namespace fundtest
