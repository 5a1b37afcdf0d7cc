// The accounts-at-risk pane behind the real risk engine and session: a
// position pushed by the scripted risk server goes through the client
// library, the wrapper's push batch and the data manager's volume-limit
// alert to a row of the pane, and the push that brings the position back
// under the limit removes the row again. Queried positions raise a product's
// limit alerts and, with quotes, per-trade loss alerts, before and after a
// reconnection and a new login.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ApplicationObjects.h"
#include "DataManager.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "MarketInfo.h"
#include "PositionLimitState.h"
#include "ProfitRatioRiskCheck.h"
#include "PublicData.h"
#include "RiskAccountViewTestSupport.h"
#include "RiskServerSessionSupport.h"

namespace risktest {
namespace {

using riskserversession::OperationPosition;
using riskserversession::RiskServerSession;

class RiskAccountViewEndToEndTest : public RiskAccountViewTest {
 protected:
  void SetUp() override {
    RiskAccountViewTest::SetUp();
    m_instruments = std::make_unique<InstrumentManager>(nullptr, m_log.get(), &m_publicData);
    m_instruments->AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
    SetApplicationObjects(m_instruments.get(), &m_publicData, nullptr);
    std::string error;
    ASSERT_TRUE(m_session.StartWithDataManager(m_log.get(), "user risk01 secret\n", &m_publicData,
                                               m_instruments.get(), m_dm, &error))
        << error;
  }
  void TearDown() override {
    m_dm.reset();
    m_session.Stop();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    m_instruments.reset();
    RiskAccountViewTest::TearDown();
  }

  template <class Done>
  bool RunUntil(Done done) {
    return m_session.RunUntil(*m_dm, done);
  }
  // The engine's copy of the operation-account pane's account, as that pane
  // hands it over when it starts.
  void HandOver(const VirtualAccount& account) {
    auto copy = std::make_unique<VirtualAccount>(m_instruments.get(), m_log.get());
    copy->CopyFrom(account);
    m_dm->VirAccToQueue(std::move(copy));
  }
  VirtualAccount* EngineAccount(const char* id) const { return m_dm->GetVirAccounts()->GetVirtualAccount(id); }
  // The server's answer to the query of every operation account's positions
  // is v1's long rb2410 of that many lots opened at 3,600; the query goes out
  // and the engine takes the answer.
  void QueryPositions(int lots) {
    const InvestorPositionField held = OperationPosition("v1", "rb", "rb2410", '0', lots, lots * 3600.0, 3600, 3600);
    m_session.Server().AnswerRecords(kQryPositions, {riskpeer::Bytes(held)}, sizeof held);
    QryInvestorInstrumentField all{};
    ASSERT_EQ(m_session.Api()->ReqQryInvestorPosition(&all, m_session.Api()->GetRequestID()), 0);
    ASSERT_TRUE(RunUntil([&] {
      const PositionInfo* position = EngineAccount("v1")->FindPosition("rb2410", '0');
      return position != nullptr && position->Volume == lots && m_dm->GetPositionsByInstrument().count("rb2410") != 0;
    }));
  }
  // The link drops and the wrapper logs in again; the main frame's new login
  // drops the positions of its store and queues the server time, the trading
  // day and the login to the engine.
  void Relogin() {
    ASSERT_TRUE(m_session.Reconnect(*m_dm));
    m_virtuals->ClearAllPositions();
    m_dm->ReqCuurrTm(static_cast<long>(m_publicData.ServerTime));
    m_dm->ReqSetTradingDay(m_publicData.TradingDay);
    m_dm->RspLoginToQueu();
    ASSERT_TRUE(RunUntil([&] { return EngineAccount("v1")->positions.empty(); }));
  }
  void Quote(double price) {
    MarketInfo quote;
    CopyText(quote.m_DepthMarketData.InstrumentID, "rb2410");
    CopyText(quote.m_DepthMarketData.UpdateTime, "10:00:00");
    quote.m_DepthMarketData.LastPrice = price;
    m_dm->RtnMarketToQueue(&quote);
  }
  size_t AccountInfoPosts(uint32_t message) const {
    size_t n = 0;
    for (const auto& p : m_accountInfo.posted) n += p.message == message ? 1 : 0;
    return n;
  }

  static constexpr uint32_t kQryPositions = 0x40002;

  PublicData m_publicData;
  std::unique_ptr<InstrumentManager> m_instruments;
  RiskServerSession m_session;
  std::unique_ptr<DataManager> m_dm;
};

TEST_F(RiskAccountViewEndToEndTest, APushOverTheTotalVolumeLimitShowsARowAndOneBackUnderItRemovesIt) {
  // The operation-account pane's account, limited to 10 lots in all; its
  // engine copy and notice percentages queued as that pane queues them.
  VirtualAccount* account = Operation("v1");
  account->positionVolume = 10;
  auto copy = std::make_unique<VirtualAccount>(m_instruments.get(), m_log.get());
  copy->CopyFrom(*account);
  m_dm->VirAccToQueue(std::move(copy));
  m_dm->SetGlConfigToQueue(80, 80);
  // The pane names its window to the engine (type 34) as it starts.
  MakeView([this](WndHandle wnd) { m_dm->SetRiskWndToQueue(wnd); });
  ASSERT_TRUE(RunUntil([&] { return m_dm->GetRiskWnd() == m_view->GetWnd(); }));

  ASSERT_TRUE(m_session.PushPosition(OperationPosition("v1", "rb", "rb2410", '0', 12, 43200, 3600, 3600)));
  ASSERT_TRUE(RunUntil([&] { return Rows() == 1; }));
  EXPECT_EQ(Row(0), "操作账户|v1|持仓总量达到限制: 账户持仓总量限制为10手\r\n");
  EXPECT_EQ(Cleared(m_virtualView, account), 0);

  ASSERT_TRUE(m_session.PushPosition(OperationPosition("v1", "rb", "rb2410", '0', 5, 18000, 3600, 3600)));
  ASSERT_TRUE(RunUntil([&] { return Rows() == 0; }));
  ASSERT_TRUE(RunUntil([&] { return Cleared(m_virtualView, account) == 1; }));
  EXPECT_EQ(m_dm->GetVirAccounts()->GetVirtualAccount("v1")->FindPosition("rb2410", '0')->Volume, 5);
}

TEST_F(RiskAccountViewEndToEndTest, AProductLimitOfTheHandedOverAccountWarnsAndIsReachedAlsoAfterANewLogin) {
  // The start-up chain's limit of the pane's account: 10 lots of rb; the
  // engine warns from 80 % on.
  VirtualAccount* account = Operation("v1");
  auto* limit = new PositionLimitState;
  CopyText(limit->ProductID, "rb");
  limit->VolumeLimit = 10;
  account->AddPositionLimit(limit);
  HandOver(*account);
  m_dm->SetRiskConfigToQueue(80, 80);
  MakeView([this](WndHandle wnd) { m_dm->SetRiskWndToQueue(wnd); });
  ASSERT_TRUE(RunUntil([&] { return m_dm->GetRiskWnd() == m_view->GetWnd(); }));

  QueryPositions(8);
  ASSERT_TRUE(RunUntil([&] { return Rows() == 1; })) << "no warning at 8 of 10 lots";
  EXPECT_EQ(Row(0), "操作账户|v1|持仓量接近限制: rb  \r\n");

  // Nothing asks for the limits again: the new login keeps them in both
  // stores and drops only the figures.
  Relogin();
  for (VirtualAccount* held : {account, EngineAccount("v1")}) {
    const PositionLimitState* kept = held->FindPositionLimit("rb");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->VolumeLimit, 10);
    EXPECT_EQ(kept->GetVolume(), 0);
    EXPECT_FALSE(kept->IsVolumeWarnSent());
  }

  QueryPositions(10);
  ASSERT_TRUE(RunUntil([&] { return Row(0).find("持仓量达到限制: rb") != std::string::npos; })) << Row(0);
  EXPECT_EQ(Rows(), 1);
}

TEST_F(RiskAccountViewEndToEndTest, APerTradeLossAlertEndsAtANewLoginAndStartsOnceAgain) {
  // A threshold of 5 % of v1's equity of 100,000.
  VirtualAccount* account = Operation("v1");
  account->DanimicProfit = 100000;
  HandOver(*account);
  m_dm->SetGlobalProfitRatioToQueue(5);
  m_dm->SetAccInfoWndToQueue(m_accountInfo.Handle());
  MakeView([this](WndHandle wnd) { m_dm->SetRiskWndToQueue(wnd); });
  ASSERT_TRUE(RunUntil([&] { return m_dm->GetRiskWnd() == m_view->GetWnd(); }));

  // 10 lots opened at 3,600 lose 20,000 at 3,400.
  QueryPositions(10);
  Quote(3400);
  ASSERT_TRUE(RunUntil([&] { return Rows() == 1; }));
  EXPECT_EQ(AccountInfoPosts(UM_ProfitRatioAlert), 1u);

  // The new login drops the position its alert belonged to: the alert ends.
  Relogin();
  EXPECT_TRUE(RunUntil([&] { return Rows() == 0; })) << "the alert outlived its position";
  EXPECT_EQ(AccountInfoPosts(UM_ProfitRatioAlertEnd), 1u);
  EXPECT_TRUE(m_dm->GetProfitRatioCheck()->GetAlerts().empty());

  // The position the new login's answers bring back still loses: one alert.
  QueryPositions(10);
  Quote(3390);
  ASSERT_TRUE(RunUntil([&] { return AccountInfoPosts(UM_ProfitRatioAlert) == 2; }));
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(m_dm->GetProfitRatioCheck()->GetAlerts().size(), 1u);
}

}  // namespace
}  // namespace risktest
