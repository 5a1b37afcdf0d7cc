// The hot path end to end: the demo book's position and money answers and a
// pushed batch travel from the scripted risk server through the real client
// library, the wrapper and its push batch into the data manager, and a
// queued quote then revalues what the server sent, which the account-detail
// view learns through 1203.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PositionValueUpdate.h"
#include "RiskServerSessionTest.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

using riskserversession::OperationPosition;

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DataManagerSessionEndToEndTest : public RiskServerSessionTest {
 protected:
  // The book's operation account holds rb2405; the push adds m2405.
  void SetUp() override {
    RiskServerSessionTest::SetUp();
    StartSession(ReadFile(RISK_DEMO_BOOK));
  }
  VirtualAccount* Account() const { return m_dm->GetVirAccounts()->GetVirtualAccount("90001"); }
  PositionInfo* Held(const char* instrumentId, char direction) const {
    VirtualAccount* account = Account();
    return account != nullptr ? account->FindPosition(instrumentId, direction) : nullptr;
  }
  bool Indexed(const char* instrumentId) const {
    const auto found = m_dm->GetPositionsByInstrument().find(instrumentId);
    return found != m_dm->GetPositionsByInstrument().end() && !found->second.empty();
  }
  // The position-value updates the detail view has received, in order.
  std::vector<PositionValueUpdate*> ValueUpdates() {
    std::vector<PositionValueUpdate*> updates;
    for (size_t i = 0; i < m_detail.received.size(); ++i)
      if (m_detail.received[i].message == UM_PositionValueUpdate) updates.push_back(m_detail.Record<PositionValueUpdate>(i));
    return updates;
  }

  RecordingWindow m_detail;
};

TEST_F(DataManagerSessionEndToEndTest, AnswersAndAPushReachTheEngineAndAQuotePostsTheNewValues) {
  // The operation-account view's copy of the book's account, and the detail view showing it.
  AddOperationAccount("90001");
  m_dm->SetAccInfoWndToQueue(m_detail.Handle());
  m_dm->ChangeAccInfo(0, "90001");
  RunQueued();

  // The start-up queries: the book's answers (10 lots of rb2405 at 3,610; money).
  ASSERT_TRUE(m_session.QueryOperationAccounts());
  ASSERT_TRUE(RunUntil([&] { return Account()->totalDeposit == 301000 && Indexed("rb2405"); }));
  PositionInfo* rb = Held("rb2405", '0');
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->Volume, 10);
  EXPECT_DOUBLE_EQ(rb->Margin, 36000);
  EXPECT_DOUBLE_EQ(rb->OpenPrice, 3610);
  EXPECT_DOUBLE_EQ(Account()->BeginBalance, 300000);
  EXPECT_DOUBLE_EQ(Account()->margin, 50000);
  EXPECT_EQ(Held("m2405", '1'), nullptr) << "fund accounts' positions stay out of the operation store";
  ASSERT_NE(m_dm->FindRisk("90001"), nullptr);

  // One pushed batch: rb2405 grows to 12 lots opened at 3,620 on average, a
  // new short m2405 position, and new money.
  ASSERT_TRUE(m_session.PushPosition(OperationPosition("90001", "rb", "rb2405", '0', 12, 43200, 3620, 3610)));
  ASSERT_TRUE(m_session.PushPosition(OperationPosition("90001", "m", "m2405", '1', 3, 9000, 3300, 3300)));
  InvestorMoneyField money{};
  CopyText(money.AccountID, "90001");
  money.PreBalance = 300000;
  money.Balance = 305000;
  money.CurrMargin = 52200;
  ASSERT_TRUE(m_session.PushMoney(money));
  ASSERT_TRUE(RunUntil([&] {
    return rb->Volume == 12 && Held("m2405", '1') != nullptr && Indexed("m2405") && Account()->totalDeposit == 305000;
  }));
  EXPECT_DOUBLE_EQ(rb->OpenPrice, 3620);
  EXPECT_DOUBLE_EQ(Account()->margin, 52200);

  // A released quote revalues the pushed figures and tells the detail view.
  m_detail.received.clear();
  m_dm->RtnMarketToQueue(Quote("rb2405", 3650).get());
  ASSERT_TRUE(RunUntil([&] { return ValueUpdates().size() == 1; }));
  PositionValueUpdate* first = ValueUpdates()[0];
  EXPECT_STREQ(first->AccountID.c_str(), "90001");
  EXPECT_STREQ(first->InstrumentID.c_str(), "rb2405");
  EXPECT_EQ(first->Direction, '0');
  EXPECT_DOUBLE_EQ(first->MarketValue, 3650.0 * 12 * 10);
  EXPECT_DOUBLE_EQ(first->FloatProfit, (3650.0 - 3620) * 12 * 10);
  EXPECT_DOUBLE_EQ(first->PositionProfit, (3650.0 - 3610) * 12 * 10);

  // The next price changes what is posted; the same price again posts nothing.
  m_dm->RtnMarketToQueue(Quote("rb2405", 3640).get());
  m_dm->RtnMarketToQueue(Quote("rb2405", 3640).get());
  m_dm->RtnMarketToQueue(Quote("m2405", 3280).get());
  ASSERT_TRUE(RunUntil([&] { return ValueUpdates().size() == 3; }));
  const std::vector<PositionValueUpdate*> updates = ValueUpdates();
  EXPECT_DOUBLE_EQ(updates[1]->FloatProfit, (3640.0 - 3620) * 12 * 10);
  EXPECT_DOUBLE_EQ(updates[1]->MarketValue, 3640.0 * 12 * 10);
  EXPECT_STREQ(updates[2]->InstrumentID.c_str(), "m2405");
  EXPECT_DOUBLE_EQ(updates[2]->FloatProfit, (3300.0 - 3280) * 3 * 10);
  RunQueued();
  EXPECT_EQ(ValueUpdates().size(), 3u) << "the repeated price revalues nothing";
}

}  // namespace
