// A money push or a market risk of many operation accounts reaches the real
// accounts-at-risk pane as one batch: that pane's grid is repopulated once,
// to the rows, texts and posts that handing each event over on its own gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AccountRiskStateList.h"
#include "CRiskAccountView.h"
#include "OperationViewTestSupport.h"
#include "PositionInfo.h"
#include "SessionTestSupport.h"

using namespace operationtest;

namespace {

constexpr int kAccounts = 300;

// Hands every event over on its own and no batch: the accounts-at-risk pane
// as an account pane without batches drives it.
class EventByEventReceiver : public AccountRiskReceiver {
 public:
  explicit EventByEventReceiver(AccountRiskReceiver& pane) : m_pane(pane) {}
  void OnReciveRisk(std::unique_ptr<AccountRiskEvent> event) override { m_pane.OnReciveRisk(std::move(event)); }
  void OnReciveRiskCancel(std::unique_ptr<AccountRiskEvent> event) override {
    m_pane.OnReciveRiskCancel(std::move(event));
  }

 private:
  AccountRiskReceiver& m_pane;
};

// The margin of account i in push p over equity 1000, lines W 0.8 and F 1.0
// (pre-lines 0.72 and 0.9): each band raises another kind, 500 clears them.
double MarginOf(int push, int i) {
  static const double bands[] = {500, 750, 850, 950, 1000};
  switch (push) {
    case 0:
      return bands[i % 5];
    case 1:  // the middle third clears, the rest moves a band
      return i >= kAccounts / 3 && i < 2 * kAccounts / 3 ? 500 : bands[(i + 1) % 5];
    case 2:  // the middle third comes back, every seventh account clears
      return i % 7 == 0 ? 500 : bands[(i + 2) % 5];
    default:
      return 500;
  }
}

class RiskBatchTest : public OperationViewTest {
 protected:
  struct Outcome {
    std::vector<std::string> rows;  // 账户类别|账户ID|详细信息
    std::vector<std::string> texts;
    std::vector<intptr_t> cleared;  // the accounts whose last risk went, as posted
    int repopulations = 0;
  };

  void SetUp() override {
    OperationViewTest::SetUp();
    m_publicData.VirtualRiskKind = '3';
    char id[16];
    for (int i = 0; i < kAccounts; ++i) {
      std::snprintf(id, sizeof id, "v%03d", i);
      VirtualAccount* account = AddAccount(id);
      account->append = 0.8;
      account->forceClose = 1.0;
      // Every third account has a margin limit: kinds 11 and 13 with their sums.
      if (i % 3 == 0) account->positionBalance = 900;
      m_ids.push_back(id);
    }
    MakeView();
    m_view->SetRiskConfig(100, 100, 80, 100, 90, 90, 90);
    m_frame.virtualAccountWnd = m_cleared.Handle();
  }
  void TearDown() override {
    m_riskView.reset();
    OperationViewTest::TearDown();
  }

  // A new accounts-at-risk pane registered with the frame, over an empty list.
  void MakeRiskView() {
    m_riskView.reset();
    m_states.Clear();
    const RiskAccountViewContext context{.frame = &m_frame,
                                         .db = m_db.get(),
                                         .log = m_log.get(),
                                         .states = &m_states,
                                         .virtualAccounts = m_accounts.get(),
                                         .registerRiskWnd = nullptr};
    m_riskView = std::make_unique<CRiskAccountView>(context);
    m_riskView->OnInitialUpdate();
    WndSystem::Queue().Pump();
    m_seen = m_cleared.Messages(UM_AccountRiskCleared).size();
  }

  void PushAll(int push) {
    std::vector<InvestorMoneyField> records;
    for (int i = 0; i < kAccounts; ++i) {
      InvestorMoneyField money = Money(m_ids[i].c_str());
      money.PreBalance = 1000;
      money.CurrMargin = MarginOf(push, i);
      records.push_back(money);
    }
    Push(records);
  }

  // What the pane shows and posted since the last look.
  Outcome Look(int repopulationsBefore) {
    Outcome out;
    out.repopulations = m_riskView->GetRepopulateCount() - repopulationsBefore;
    WndSystem::Queue().Pump();
    for (int i = 0; i < m_riskView->GetTable()->GetRowCount(); ++i)
      out.rows.push_back(m_riskView->CellText(i, "账户类别") + "|" + m_riskView->CellText(i, "账户ID") + "|" +
                         m_riskView->CellText(i, "详细信息"));
    for (int i = 0; i < m_states.GetCount(); ++i) out.texts.push_back(m_states.GetAt(i)->detailText);
    const auto posted = m_cleared.Messages(UM_AccountRiskCleared);
    for (size_t i = m_seen; i < posted.size(); ++i) out.cleared.push_back(posted[i].wParam);
    m_seen = posted.size();
    return out;
  }

  // The pushes of MarginOf, each looked at once it is handled.
  std::vector<Outcome> RunPushes() {
    std::vector<Outcome> outcomes;
    for (int push = 0; push < 4; ++push) {
      const int before = m_riskView->GetRepopulateCount();
      PushAll(push);
      outcomes.push_back(Look(before));
    }
    return outcomes;
  }

  std::vector<std::string> m_ids;
  AccountRiskStateList m_states;
  std::unique_ptr<CRiskAccountView> m_riskView;
  sessiontest::TestWindow m_cleared{false};  // the operation view's window as the risk pane knows it
  size_t m_seen = 0;
};

TEST_F(RiskBatchTest, EveryMoneyPushRepopulatesTheRiskPaneOnceToTheRowsOfEventByEvent) {
  MakeRiskView();
  EventByEventReceiver eventByEvent(*m_riskView);
  m_frame.riskReceiver = &eventByEvent;
  const std::vector<Outcome> alone = RunPushes();

  MakeRiskView();  // registers itself with the frame: the pane's batches reach it
  ASSERT_EQ(m_frame.riskReceiver, m_riskView.get());
  const std::vector<Outcome> batched = RunPushes();

  ASSERT_EQ(batched.size(), alone.size());
  for (size_t push = 0; push < alone.size(); ++push) {
    SCOPED_TRACE(push);
    EXPECT_EQ(batched[push].repopulations, 1);
    EXPECT_GT(alone[push].repopulations, 50);
    EXPECT_EQ(batched[push].rows, alone[push].rows);
    EXPECT_EQ(batched[push].texts, alone[push].texts);
    EXPECT_EQ(batched[push].cleared, alone[push].cleared);
  }
  // The pushes did what they are for: rows came, went from the middle, came
  // back at the end, and all went.
  EXPECT_EQ(alone[0].rows.size(), static_cast<size_t>(kAccounts * 4 / 5));
  EXPECT_EQ(alone[0].rows[0].substr(alone[0].rows[0].find('|')), "|v001|接近追保限制;\r\n");
  EXPECT_FALSE(alone[1].cleared.empty());
  auto at = [](const std::vector<std::string>& rows, const std::string& id) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].find("|" + id + "|") != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(at(alone[1].rows, "v101"), -1);
  EXPECT_LT(at(alone[2].rows, "v250"), at(alone[2].rows, "v101"));  // kept, then back
  EXPECT_TRUE(alone[3].rows.empty());
  EXPECT_EQ(m_states.GetCount(), 0);
}

TEST_F(RiskBatchTest, AMarketRiskOverManyAccountsRepopulatesTheRiskPaneOnce) {
  MakeRiskView();
  for (int i = 0; i < kAccounts; i += 2) {
    auto* position = new PositionInfo();
    std::strcpy(position->InstrumentID, "rb2501");
    position->Direction = '1';
    m_accounts->GetVirtualAccount(m_ids[i].c_str())->AddPosition(position);
  }
  auto deliver = [this](char type) {
    auto risk = std::make_unique<MarketRiskField>();
    std::memset(risk.get(), 0, sizeof(MarketRiskField));
    std::strcpy(risk->InstrumentID, "rb2501");
    risk->MarketRiskType = type;
    Deliver(UM_RtnMarketRisk, WndPayload(std::move(risk)));
  };
  int before = m_riskView->GetRepopulateCount();
  deliver('0');  // limit up: every short position
  EXPECT_EQ(m_riskView->GetRepopulateCount(), before + 1);
  ASSERT_EQ(m_riskView->GetTable()->GetRowCount(), kAccounts / 2);
  EXPECT_EQ(m_riskView->CellText(1, "账户ID"), "v002");
  EXPECT_EQ(m_riskView->CellText(1, "详细信息"), "行情价格涨停: rb2501  \r\n");
  before = m_riskView->GetRepopulateCount();
  deliver('3');
  EXPECT_EQ(m_riskView->GetRepopulateCount(), before + 1);
  EXPECT_EQ(m_riskView->GetTable()->GetRowCount(), 0);
  EXPECT_EQ(Look(before).cleared.size(), static_cast<size_t>(kAccounts / 2));
}

}  // namespace
