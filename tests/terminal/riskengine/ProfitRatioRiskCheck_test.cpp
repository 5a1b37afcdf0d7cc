// The per-trade floating-loss alerts of operation-account positions.
#include <gtest/gtest.h>

#include <cstring>

#include "ProfitRatioRiskCheck.h"
#include "QuoteChecksTestSupport.h"
#include "WndMessageIds.h"

namespace quotechecks {
namespace {

// Sets loss thresholds, changes floating profits by hand and checks how ProfitRatioRiskCheck
// starts, updates and ends its alerts on a quote. Thresholds arrive as a double cut into two
// 32-bit halves, which this helper produces. The ratio is the position's floating profit over the
// account's equity, and an alert runs while the loss is greater than the threshold in percent. The
// start and the end are posted to two views under different message ids, while changes in between
// only update the stored alert. The flag on the position and the check's alert list have to agree
// throughout.
void Halves(double value, int32_t& low, int32_t& high) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  low = static_cast<int32_t>(bits & 0xffffffffu);
  high = static_cast<int32_t>(bits >> 32);
}

// Two windows receive the same events in parallel: the account view as alert and alert end, the
// risk view as risk and cancel.
class ProfitRatioTest : public QuoteChecksTest {
 protected:
  void SetUp() override {
    QuoteChecksTest::SetUp();
    m_services.accInfo = m_accInfo.handle;
    m_services.risk = m_riskView.handle;
    m_check = std::make_unique<ProfitRatioRiskCheck>(m_virtual, m_services, m_log.get());
  }
  void SetGlobal(double value) {
    int32_t low, high;
    Halves(value, low, high);
    m_check->OnSetGlobalProfitRatio(low, high);
  }
  void SetProduct(const char* product, double value) {
    int32_t low, high;
    Halves(value, low, high);
    m_check->OnSetProductProfitRatio(product, low, high);
  }
  void QuoteCu() {
    // The price is the same on each call. The tests steer the ratio through FloatProfit and the
    // account's equity, and the quote merely triggers the check.
    m_check->CheckProfitRatioRisk(Quote("cu2702", 70000), *m_instruments.FindInstrument("cu2702"));
    Pump();
  }
  // The items of message in order: account, threshold, ratio.
  std::vector<ProfitRatioRiskItem> Items(const Window& window, uint32_t message) {
    std::vector<ProfitRatioRiskItem> items;
    // Copies each item by value, so the result no longer depends on the received messages.
    for (const Got& got : window.Of(message)) items.push_back(*got.As<ProfitRatioRiskItem>());
    return items;
  }

  Window m_accInfo;
  Window m_riskView;
  std::unique_ptr<ProfitRatioRiskCheck> m_check;
};

TEST_F(ProfitRatioTest, TheSmallerOfTheProductsLastAndTheGlobalThresholdCounts) {
  struct Case {
    double global;
    std::vector<std::pair<const char*, double>> products;
    double expected;
  };
  // A threshold of 0 counts as not set, so {0, cu 5} gives 5 and {3, cu 0} gives 3. In the fourth
  // case 6 has replaced 2, and the smaller of 3 and 6 is 3. The entry for al does not touch cu,
  // and with nothing set the result is 0.
  const Case cases[] = {
      {3, {{"cu", 5}}, 3}, {0, {{"cu", 5}}, 5}, {3, {{"cu", 0}}, 3},
      {3, {{"cu", 2}, {"cu", 6}}, 3},  // the last item of a product counts
      {8, {{"cu", 2}, {"al", 1}}, 2},   {4, {{"CU", 1}}, 4},  // product ids compare exactly
      {0, {}, 0},
  };
  for (const Case& c : cases) {
    // A new check for each case keeps the product thresholds of one case out of the next.
    ProfitRatioRiskCheck check(m_virtual, m_services, nullptr);
    int32_t low, high;
    Halves(c.global, low, high);
    check.OnSetGlobalProfitRatio(low, high);
    for (const auto& [product, value] : c.products) {
      Halves(value, low, high);
      check.OnSetProductProfitRatio(product, low, high);
    }
    EXPECT_EQ(check.ThresholdOf("cu"), c.expected) << c.global;
  }
  int32_t low, high;
  Halves(-12.625, low, high);
  // The value has an exact binary form, so a plain comparison is fine. Being negative, it also
  // sets the top bit of the high half, which must survive the trip through a signed integer.
  EXPECT_EQ(ProfitRatioRiskCheck::FromHalves(low, high), -12.625);
}

TEST_F(ProfitRatioTest, AnAlertStartsGoesOnAndEndsWithWhatItLastStored) {
  SetGlobal(25);
  VirtualAccount& account = OperationAccount("v1", 1000);
  PositionInfo& position = Hold(account, "cu2702", '0');

  // -300 on an equity of 1000 is a loss of 30 %, over the threshold of 25.
  position.FloatProfit = -300;
  QuoteCu();
  ASSERT_EQ(Items(m_accInfo, UM_ProfitRatioAlert).size(), 1u);
  ASSERT_EQ(Items(m_riskView, UM_ProfitRatioRisk).size(), 1u);
  const ProfitRatioRiskItem start = Items(m_accInfo, UM_ProfitRatioAlert)[0];
  EXPECT_STREQ(start.AccountID.c_str(), "v1");
  EXPECT_STREQ(start.BrokerID.c_str(), "");
  EXPECT_STREQ(start.InstrumentID.c_str(), "cu2702");
  EXPECT_EQ(start.Direction, '0');
  EXPECT_EQ(start.Threshold, 25);
  // The item mixes two scales: the threshold is in percent, 25, while the ratio is a signed
  // fraction, -0.3.
  EXPECT_DOUBLE_EQ(start.Ratio, -0.3);
  EXPECT_EQ(position.ProfitRatioAlert, 1);

  // Still over: only the stored ratio and a debug line.
  position.FloatProfit = -310;
  QuoteCu();
  // Still the one message from the start. A view that wants the current ratio does not get it from
  // a running alert.
  EXPECT_EQ(m_accInfo.received.size(), 1u);
  EXPECT_EQ(m_riskView.received.size(), 1u);
  EXPECT_EQ(Logged("<Debug> CheckProfitRatioRisk update RatioRisk:[v1][cu2702][0][25.000000][-0.310000]"), 1);
  ASSERT_EQ(m_check->GetAlerts().size(), 1u);
  EXPECT_DOUBLE_EQ(m_check->GetAlerts()[0]->Ratio, -0.31);

  // Exactly at the line is not over it: the end carries the stored figures.
  position.FloatProfit = -250;
  QuoteCu();
  const auto ended = Items(m_accInfo, UM_ProfitRatioAlertEnd);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].Threshold, 25);
  // -0.31 is the ratio of the last quote that was still over the line; the -0.25 that ended the
  // alert is not reported.
  EXPECT_DOUBLE_EQ(ended[0].Ratio, -0.31);
  EXPECT_EQ(Items(m_riskView, UM_ProfitRatioRiskCancel).size(), 1u);
  EXPECT_TRUE(m_check->GetAlerts().empty());
  EXPECT_EQ(position.ProfitRatioAlert, 0);
}

TEST_F(ProfitRatioTest, ProfitsNeverAlertAndNoEquityEndsAnAlert) {
  SetGlobal(5);
  VirtualAccount& rich = OperationAccount("v1", 1000);
  PositionInfo& winner = Hold(rich, "cu2702", '1');
  winner.FloatProfit = 900;  // +90 %
  VirtualAccount& broke = OperationAccount("v2", 1000);
  PositionInfo& loser = Hold(broke, "cu2702", '0');
  // 10 % of the equity against a threshold of 5, so this position alone raises an alert. The
  // winner's ratio is larger in size but has the other sign.
  loser.FloatProfit = -100;
  QuoteCu();
  EXPECT_EQ(Items(m_accInfo, UM_ProfitRatioAlert).size(), 1u);
  EXPECT_EQ(winner.ProfitRatioAlert, 0);

  // This is the equity the ratio is divided by. At zero no ratio can be formed, and the check
  // treats that as the end of the alert although the loss is unchanged.
  broke.DanimicProfit = 0;
  QuoteCu();
  EXPECT_EQ(Items(m_accInfo, UM_ProfitRatioAlertEnd).size(), 1u);
  EXPECT_EQ(loser.ProfitRatioAlert, 0);
  // A position whose account the store does not hold is skipped.
  m_services.index["cu2702"].push_back(NewPosition("ghost", "", "cu2702", '0', 1));
  QuoteCu();
  delete m_services.index["cu2702"].back();
  // One start and one end, both for v2; the position of the unknown account added nothing.
  EXPECT_EQ(m_accInfo.received.size(), 2u);
}

TEST_F(ProfitRatioTest, WithoutAnyThresholdAnActiveAlertStays) {
  SetGlobal(5);
  VirtualAccount& account = OperationAccount("v1", 1000);
  PositionInfo& position = Hold(account, "cu2702", '0');
  position.FloatProfit = -100;
  QuoteCu();
  SetGlobal(0);
  // With a threshold of 5 this would end the alert. With none set the check leaves running alerts
  // as they are, so the flag and the list entry remain.
  position.FloatProfit = 0;
  QuoteCu();
  EXPECT_EQ(m_accInfo.received.size(), 1u);
  EXPECT_EQ(position.ProfitRatioAlert, 1);
  EXPECT_EQ(m_check->GetAlerts().size(), 1u);
}

TEST_F(ProfitRatioTest, APositionThatIsGoneEndsItsAlertWithZeroFigures) {
  SetGlobal(5);
  VirtualAccount& account = OperationAccount("v1", 1000);
  PositionInfo& position = Hold(account, "cu2702", '0');
  position.FloatProfit = -100;
  QuoteCu();

  // Still held: nothing.
  m_check->EndProfitRatioAlerts(account, "cu2702", '0');
  Pump();
  EXPECT_EQ(m_accInfo.received.size(), 1u);

  // The index is emptied before the account gives up the position, so it does not go on pointing
  // to one that is no longer held.
  m_services.index.clear();
  account.RemovePosition(&position);
  // The same call as before now finds no such position in the account, and that is what makes it
  // end the alert.
  m_check->EndProfitRatioAlerts(account, "cu2702", '0');
  Pump();
  const auto ended = Items(m_accInfo, UM_ProfitRatioAlertEnd);
  ASSERT_EQ(ended.size(), 1u);
  // The alert was running with a threshold of 5 and a ratio of -0.1. This path sends zeros and not
  // the stored figures, unlike an end on a quote or through EndAll.
  EXPECT_EQ(ended[0].Threshold, 0);
  EXPECT_EQ(ended[0].Ratio, 0);
  EXPECT_EQ(Items(m_riskView, UM_ProfitRatioRiskCancel).size(), 1u);
  EXPECT_TRUE(m_check->GetAlerts().empty());
}

TEST_F(ProfitRatioTest, EndingAllEndsEachAlertWithWhatItLastStoredInTheOrderTheyStarted) {
  SetGlobal(5);
  VirtualAccount& first = OperationAccount("v1", 1000);
  PositionInfo& firstPosition = Hold(first, "cu2702", '0');
  firstPosition.FloatProfit = -100;
  VirtualAccount& second = OperationAccount("v2", 1000);
  PositionInfo& secondPosition = Hold(second, "cu2702", '1');
  secondPosition.FloatProfit = -200;
  QuoteCu();
  // The second quote updates the stored ratio of v2 from -0.2 to -0.25 without a message, so the
  // end below can show which of the two was kept.
  secondPosition.FloatProfit = -250;
  QuoteCu();
  ASSERT_EQ(m_check->GetAlerts().size(), 2u);

  m_check->EndAll();
  Pump();
  EXPECT_TRUE(m_check->GetAlerts().empty());
  for (const Window* window : {&m_accInfo, &m_riskView}) {
    // Both views must get the same two items in the same order, each under its own message id.
    const auto ended = Items(*window, window == &m_accInfo ? UM_ProfitRatioAlertEnd : UM_ProfitRatioRiskCancel);
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_STREQ(ended[0].AccountID.c_str(), "v1");
    EXPECT_DOUBLE_EQ(ended[0].Ratio, -0.1);
    EXPECT_STREQ(ended[1].AccountID.c_str(), "v2");
    EXPECT_EQ(ended[1].Direction, '1');
    EXPECT_EQ(ended[1].Threshold, 5);
    EXPECT_DOUBLE_EQ(ended[1].Ratio, -0.25);
  }
  m_check->EndAll();
  Pump();
  EXPECT_EQ(Items(m_accInfo, UM_ProfitRatioAlertEnd).size(), 2u) << "nothing is left to end";
}

TEST_F(ProfitRatioTest, UnregisteredOrGoneViewsGetNothingAndTheAlertStillStarts) {
  SetGlobal(5);
  // A handle of 0 means that no post is tried at all, which is different from the closed window
  // below, where the post is tried and fails.
  m_services.accInfo = 0;
  m_riskView.Close();  // registered once, now gone: the post fails and its copy is freed
  VirtualAccount& account = OperationAccount("v1", 1000);
  PositionInfo& position = Hold(account, "cu2702", '0');
  position.FloatProfit = -100;
  QuoteCu();
  EXPECT_TRUE(m_accInfo.received.empty());
  // The alert's state does not depend on delivery: flag and list entry are set though neither view
  // was told.
  EXPECT_EQ(position.ProfitRatioAlert, 1);
  EXPECT_EQ(m_check->GetAlerts().size(), 1u);
  // One failure, from the closed risk view; the unregistered account view leaves no line.
  EXPECT_EQ(Logged("<error> Msg fail [0x00000498]"), 1);
}

}  // namespace
}  // namespace quotechecks
