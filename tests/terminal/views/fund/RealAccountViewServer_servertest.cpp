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
#include "FundServerSession.h"
#include "FundViewTestSupport.h"

namespace fundtest {
namespace {

using fundserver::ServerMoney;

constexpr uint32_t MsgRtnInvestorMoney = 0x40040002;

class FundServerTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
    ASSERT_NO_FATAL_FAILURE(m_session.Start(m_log.get(), {ServerMoney("80001", "9999", 1000000, 200000),
                                                         ServerMoney("80002", "9999", 250000, 300000),
                                                         ServerMoney("80003", "9999", 2000000, 600000)}));
    m_api = m_session.api.get();
    for (const char* id : {"80001", "80002", "80003"}) AddAccount(id, "9999");
    RiskAccountViewContext risk;
    risk.frame = &m_frame;
    risk.db = m_db.get();
    risk.log = m_log.get();
    risk.states = &m_riskStates;
    risk.realAccounts = m_accounts.get();
    m_riskView = std::make_unique<CRiskAccountView>(risk);
    m_riskView->OnInitialUpdate();
    m_monitorApi = m_api;
    m_cacheCenter = m_session.center.get();
    MakeView();
    m_frame.riskReceiver = m_riskView.get();
    m_frame.realAccountWnd = m_view->GetWnd();
    SetAllWindowsReady();
  }
  void TearDown() override {
    m_view.reset();
    m_frame.riskReceiver = nullptr;
    m_riskView.reset();
    m_session.Stop();
    FundViewTest::TearDown();
  }
  int32_t Back(const char* id) const { return Cell(m_accounts->FindRealAccount(id), Account)->GetBackColor(); }

  fundserver::FundServerSession m_session;
  sessiontest::BatchingMonitorApi* m_api = nullptr;
  std::unique_ptr<CRiskAccountView> m_riskView;
};

TEST_F(FundServerTest, AnswersColourTheAccountBelowItsMarginAndAPushLiftsIt) {
  ASSERT_NO_FATAL_FAILURE(m_session.LogIn());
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
  ASSERT_TRUE(m_session.server.SendRaw(
      riskpeer::Encode(MsgRtnInvestorMoney, riskpeer::Bytes(ServerMoney("80002", "9999", 400000, 300000)))));
  ASSERT_NO_FATAL_FAILURE(m_session.Settle());
  m_api->PushBatch();
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_accounts->FindRealAccount("80002")->beginBalance == 400000; }));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_riskView->GetTable()->GetRowCount() == 0; }));
  EXPECT_EQ(m_riskStates.FindByRealAccount(m_accounts->FindRealAccount("80002")), nullptr);
  EXPECT_EQ(Back("80002"), m_view->GetBackColor());
  EXPECT_EQ(FooterText(m_view->GetAccountGrid(), m_view->GetSlot(Margin)), "1,100,000.00");
}

}  // namespace
}  // namespace fundtest
