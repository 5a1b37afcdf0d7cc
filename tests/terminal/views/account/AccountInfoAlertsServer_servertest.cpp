// The risk engine's per-trade loss alert of an operation account, end to
// end: the scripted risk server answers the query of the operation accounts'
// positions through the real client library and the risk-monitor wrapper,
// the data manager takes the threshold the positions pane queues at its
// start, checks the position on a quote and posts its alert, which the pane
// lists; a quote that brings the position back ends it.
#include <memory>
#include <string>

#include "CAccountInfoViewTestSupport.h"
#include "DataManager.h"
#include "DataManagerAccountInfoQueue.h"
#include "MarketInfo.h"
#include "ProfitRatioRiskCheck.h"
#include "RiskServerSessionSupport.h"

namespace infotest {
namespace {

// 91001 long 10 lots of rb2405 opened at 3,600.
const char kBook[] =
    "user demo demo priority=0 OrderRight=0\n"
    "position InvestorID=91001 ProductID=rb InstrumentID=rb2405 HedgeFlag=1 Direction=0 Volume=10 Margin=36000 "
    "priceByVol=3600 price=3600 todayvol=0\n";

class AccountInfoAlertsServerTest : public AccountInfoViewTest {
 protected:
  void SetUp() override {
    AccountInfoViewTest::SetUp();
    std::string error;
    ASSERT_TRUE(m_session.StartWithDataManager(m_log.get(), kBook, &m_public, m_instruments.get(), m_dm, &error))
        << error;
    m_infoQueue = std::make_unique<DataManagerAccountInfoQueue>(m_dm.get());
  }
  void TearDown() override {
    m_view.reset();
    m_infoQueue.reset();
    m_dm.reset();
    m_session.Stop();
    AccountInfoViewTest::TearDown();
  }
  template <class Done>
  bool RunUntil(Done done) {
    return m_session.RunUntil(*m_dm, done);
  }
  void QuoteToEngine(double price) {
    MarketInfo quote;
    CopyText(quote.m_DepthMarketData.InstrumentID, "rb2405");
    CopyText(quote.m_DepthMarketData.UpdateTime, "10:00:00");
    quote.m_DepthMarketData.LastPrice = price;
    m_dm->RtnMarketToQueue(&quote);
  }

  riskserversession::RiskServerSession m_session;
  std::unique_ptr<DataManager> m_dm;
  std::unique_ptr<DataManagerAccountInfoQueue> m_infoQueue;
};

TEST_F(AccountInfoAlertsServerTest, AnEngineAlertOfAnOperationAccountReachesThePanesList) {
  // The global threshold of 5 % the pane sends the engine as it starts.
  SetSetting(View::kGlobalProfitRatioSetting, 0, "5");
  // The operation-account pane's account with its equity, handed to the engine.
  auto copy = std::make_unique<VirtualAccount>(m_instruments.get(), m_log.get());
  copy->accountId = "91001";
  copy->DanimicProfit = 100000;
  m_dm->VirAccToQueue(std::move(copy));
  MakeView([this](AccountInfoViewContext& context) {
    context.queue = m_infoQueue.get();
    context.monitorApi = m_session.Api();
    context.cacheCenter = GetAppCacheCenter();
  });
  ASSERT_TRUE(RunUntil([&] { return m_dm->GetProfitRatioCheck()->GetGlobalProfitRatio() == 5; }));
  QryInvestorInstrumentField all{};
  ASSERT_EQ(m_session.Api()->ReqQryInvestorPosition(&all, m_session.Api()->GetRequestID()), 0);
  // The engine holds the position and has it among the quoted instrument's.
  ASSERT_TRUE(RunUntil([&] {
    const VirtualAccount* account = m_dm->GetVirAccounts()->GetVirtualAccount("91001");
    return account != nullptr && account->FindPosition("rb2405", '0') != nullptr &&
           m_dm->GetPositionsByInstrument().count("rb2405") != 0;
  }));

  // 10 lots lose 20,000 at 3,400: 20 % of the equity.
  QuoteToEngine(3400);
  ASSERT_TRUE(RunUntil([&] { return !m_view->GetProfitRatioAlerts().empty(); }));
  const ProfitRatioRiskItem& alert = *m_view->GetProfitRatioAlerts().front();
  EXPECT_STREQ(alert.AccountID.c_str(), "91001");
  EXPECT_STREQ(alert.BrokerID.c_str(), "");
  EXPECT_STREQ(alert.InstrumentID.c_str(), "rb2405");
  EXPECT_EQ(alert.Direction, '0');
  EXPECT_EQ(alert.Threshold, 5);
  EXPECT_DOUBLE_EQ(alert.Ratio, -0.2);
  // The engine's alert sets no new-alert mark: no dialog.
  EXPECT_EQ(m_view->GetNewProfitRatioAlert(), 0);
  EXPECT_EQ(m_view->GetProfitRatioAlertDlg(), nullptr);

  // Back at the open price: the engine ends it, and the pane's list is empty.
  QuoteToEngine(3600);
  ASSERT_TRUE(RunUntil([&] { return m_view->GetProfitRatioAlerts().empty(); }));
  EXPECT_TRUE(m_dm->GetProfitRatioCheck()->GetAlerts().empty());
}

}  // namespace
}  // namespace infotest
