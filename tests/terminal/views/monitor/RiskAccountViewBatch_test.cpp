// The accounts-at-risk pane's batches: what an account pane hands over
// between BeginBatch and EndBatch is shown with one repopulation of the grid,
// and leaves the rows, texts, posts, sounds and flashes that handing every
// event over on its own leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountRiskKind.h"
#include "AccountRiskState.h"
#include "CKelvoReportColumn.h"
#include "RiskAccountViewTestSupport.h"

namespace risktest {
namespace {

namespace K = AccountRiskKind;

class RiskAccountViewBatchTest : public RiskAccountViewTest {
 protected:
  struct Outcome {
    std::vector<std::string> rows;
    std::vector<std::string> texts;  // each state's last rebuilt text, in list order
    std::vector<std::string> posts;  // "message account" to the fund and the operation view
    size_t sounds = 0;
    int flashes = 0;
    int perTradeRows = 0;
  };

  // A desk's mix: new rows of both kinds of account, a product and a
  // per-trade alert, rebuilt texts, rows going from the middle, an
  // instrument-wide clear, an account that comes back, and an account whose
  // risks go one by one.
  void RunScript() {
    RealAccount* fund = Fund("880001");
    std::vector<VirtualAccount*> op;
    for (const char* id : {"op0", "op1", "op2", "op3", "op4", "op5", "op6"}) op.push_back(Operation(id));
    Raise(fund, K::FundMarginCall);
    for (int i = 0; i < 6; ++i) {
      Raise(op[i], K::MarginCall);
      Raise(op[i], K::TotalMarginLimit);
    }
    m_view->SetProductRuleRisk("产品A", 18, 2);
    PostAlert(UM_ProfitRatioRisk, "op1", "m2409", '0');
    Raise(op[2], K::LowerLimitPrice, "m2409");
    Raise(op[4], K::LowerLimitPrice, "m2409");
    Raise(op[6], K::LowerLimitPrice, "m2409");
    for (VirtualAccount* account : {op[1], op[3]}) {
      Clear(account, K::MarginCall);
      Clear(account, K::TotalMarginLimit);
    }
    m_view->OnReciveRiskCancel(Event(nullptr, 2, K::LowerLimitPrice, "m2409"));
    Raise(op[1], K::ForceCloseNear);
    m_view->OnReciveRiskCancel(Event(fund, 1, K::FundMarginCall));
    PostAlert(UM_ProfitRatioRiskCancel, "op1", "m2409", '0');
    m_view->SetProductRuleRisk("产品A", 44, 2);
    Clear(op[5], K::MarginCall);
    Clear(op[5], K::TotalMarginLimit);
  }

  Outcome Capture(size_t soundsBefore, int flashesBefore) {
    WndSystem::Queue().Pump();
    Outcome out;
    for (int i = 0; i < Rows(); ++i) out.rows.push_back(Row(i));
    for (int i = 0; i < m_states.GetCount(); ++i) out.texts.push_back(m_states.GetAt(i)->detailText);
    for (const RecordingWindow* window : {&m_realView, &m_virtualView})
      for (const auto& p : window->posted)
        out.posts.push_back(std::to_string(p.message) + " " + std::to_string(p.wParam));
    out.sounds = m_sounds->GetQueuedCount() - soundsBefore;
    out.flashes = m_frame.CountCalls("RequestFlash") - flashesBefore;
    out.perTradeRows = m_view->GetPerTradeRowCount();
    return out;
  }

  // A new view over an empty list, as after a restart; the accounts stay.
  void Restart(bool detailShown) {
    m_view.reset();
    m_states.Clear();
    WndSystem::Queue().Pump();
    for (RecordingWindow* window : {&m_realView, &m_virtualView}) window->posted.clear();
    MakeView();
    m_view->GetLayout().FindColumn("详细信息")->SetVisible(detailShown);
  }

  std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    for (int i = 0; i < Rows(); ++i) ids.push_back(m_view->CellText(i, "账户ID"));
    return ids;
  }
};

TEST_F(RiskAccountViewBatchTest, OneBatchRepopulatesOnceAndLeavesWhatEventByEventLeaves) {
  // A hidden detail column keeps the first texts; the batch must too.
  for (bool detailShown : {true, false}) {
    SCOPED_TRACE(detailShown);
    Restart(detailShown);
    size_t sounds = m_sounds->GetQueuedCount();
    int flashes = m_frame.CountCalls("RequestFlash");
    int before = m_view->GetRepopulateCount();
    RunScript();
    const Outcome alone = Capture(sounds, flashes);
    EXPECT_GT(m_view->GetRepopulateCount() - before, 10);

    Restart(detailShown);
    sounds = m_sounds->GetQueuedCount();
    flashes = m_frame.CountCalls("RequestFlash");
    before = m_view->GetRepopulateCount();
    m_view->BeginBatch();
    RunScript();
    EXPECT_EQ(m_view->GetRepopulateCount(), before);
    m_view->EndBatch();
    EXPECT_EQ(m_view->GetRepopulateCount(), before + 1);
    const Outcome batched = Capture(sounds, flashes);

    EXPECT_EQ(batched.rows, alone.rows);
    EXPECT_EQ(batched.texts, alone.texts);
    EXPECT_EQ(batched.posts, alone.posts);
    EXPECT_EQ(batched.sounds, alone.sounds);
    EXPECT_EQ(batched.flashes, alone.flashes);
    EXPECT_EQ(batched.perTradeRows, alone.perTradeRows);
    // The script's own outcome, so that both runs cannot agree on nothing.
    const std::string kept = detailShown
                                 ? "资金不足，需要追保;\r\n持仓保证金总和达到限制 账户持仓保证金总限制为 0.00\r\n"
                                 : "资金不足，需要追保\r\n";
    const std::vector<std::string> rows = {
        "操作账户|op0|" + kept,
        "操作账户|op2|" + kept,
        "操作账户|op4|" + kept,
        detailShown ? "产品|产品A|持仓数量;\r\n净值;\r\n" : "产品|产品A|持仓数量\r\n",
        "操作账户|op1|接近强平限制;\r\n",  // back at the end
    };
    EXPECT_EQ(alone.rows, rows);
    EXPECT_EQ(alone.posts.size(), 5u);  // fund, op1, op3, op6 (the price limit), op5
  }
}

TEST_F(RiskAccountViewBatchTest, RowsThatGoFromTheMiddleOfABatchLeaveTheOthersInOrder) {
  struct Case {
    bool ascending;
    std::vector<std::string> ids;
  } cases[] = {
      {true, {"op0", "op1", "op4", "op6", "op7", "op8"}},
      {false, {"op8", "op7", "op6", "op4", "op1", "op0"}},  // sorted the other way: shown from the back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ascending);
    Restart(true);
    std::vector<VirtualAccount*> accounts;
    for (const char* id : {"op0", "op1", "op2", "op3", "op4", "op5", "op6", "op7"}) {
      accounts.push_back(Operation(id));
      Raise(accounts.back(), K::MarginCall);
    }
    m_view->GetTable()->SetAscending(c.ascending);
    const int before = m_view->GetRepopulateCount();
    m_view->BeginBatch();
    for (int i : {2, 5, 3}) Clear(accounts[i], K::MarginCall);
    Raise(accounts[7], K::ForceCloseNear);
    Raise(Operation("op8"), K::MarginCall);
    m_view->EndBatch();
    EXPECT_EQ(m_view->GetRepopulateCount(), before + 1);
    EXPECT_EQ(Ids(), c.ids);
    EXPECT_EQ(m_states.GetCount(), 6);
    WndSystem::Queue().Pump();
    ASSERT_EQ(m_virtualView.posted.size(), 3u);
    EXPECT_EQ(m_virtualView.posted[0].wParam, reinterpret_cast<intptr_t>(accounts[2]));
    EXPECT_EQ(m_virtualView.posted[1].wParam, reinterpret_cast<intptr_t>(accounts[5]));
    EXPECT_EQ(m_virtualView.posted[2].wParam, reinterpret_cast<intptr_t>(accounts[3]));
    // A click reaches the row shown there, not a dropped one.
    m_view->OnRowClicked(c.ascending ? 2 : 3);
    WndSystem::Queue().Pump();
    ASSERT_FALSE(m_accountInfo.posted.empty());
    EXPECT_EQ(m_accountInfo.posted.back().wParam, reinterpret_cast<intptr_t>(accounts[4]));
  }
}

TEST_F(RiskAccountViewBatchTest, AnAccountClearedAndRaisedAgainInOneBatchComesBackAsANewRowAtTheEnd) {
  MakeView();
  for (const char* id : {"a", "b", "c"}) Raise(Operation(id), K::MarginCall);
  VirtualAccount* a = Operation("a");
  VirtualAccount* b = Operation("b");
  Raise(a, K::TotalMarginLimit);
  const size_t sounds = m_sounds->GetQueuedCount();
  const int flashes = m_frame.CountCalls("RequestFlash");
  const int before = m_view->GetRepopulateCount();

  m_view->BeginBatch();
  Clear(a, K::MarginCall);
  Clear(a, K::TotalMarginLimit);
  Raise(a, K::ForceClose);
  Raise(b, K::ForceCloseNear);
  m_view->EndBatch();

  EXPECT_EQ(m_view->GetRepopulateCount(), before + 1);
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Row(0), "操作账户|b|资金不足，需要追保;\r\n接近强平限制;\r\n");
  EXPECT_EQ(Row(1), "操作账户|c|资金不足，需要追保\r\n");
  // A new state: its first text, only the kind raised since.
  EXPECT_EQ(Row(2), "操作账户|a|资金不足，需要强平\r\n");
  const AccountRiskState* now = m_states.FindByVirtualAccount(a);
  ASSERT_NE(now, nullptr);
  EXPECT_TRUE(now->HasKind(K::ForceClose, nullptr));
  EXPECT_FALSE(now->HasKind(K::MarginCall, nullptr));
  EXPECT_EQ(now->detailText, "");
  EXPECT_EQ(m_states.GetCount(), 3);
  // The old row's end was told, and the new row sounds and flashes like any new row.
  WndSystem::Queue().Pump();
  EXPECT_EQ(Cleared(m_virtualView, a), 1);
  EXPECT_EQ(m_sounds->GetQueuedCount(), sounds + 1);
  EXPECT_EQ(m_frame.CountCalls("RequestFlash"), flashes + 2);
}

TEST_F(RiskAccountViewBatchTest, BatchesNestAndOnlyRowsComingOrGoingRepopulate) {
  MakeView();
  VirtualAccount* a = Operation("a");
  Raise(a, K::MarginCall);
  const int before = m_view->GetRepopulateCount();
  m_view->BeginBatch();
  m_view->BeginBatch();
  Raise(Operation("b"), K::MarginCall);
  m_view->EndBatch();
  EXPECT_EQ(m_view->GetRepopulateCount(), before);
  m_view->EndBatch();
  EXPECT_EQ(m_view->GetRepopulateCount(), before + 1);
  EXPECT_EQ(Row(1), "操作账户|b|资金不足，需要追保\r\n");

  // Texts only: redrawn, not repopulated.
  m_view->BeginBatch();
  Raise(a, K::TotalMarginLimit);
  Clear(a, K::MarginCallNear);
  m_view->EndBatch();
  EXPECT_EQ(m_view->GetRepopulateCount(), before + 1);
  EXPECT_EQ(Row(0), "操作账户|a|资金不足，需要追保;\r\n持仓保证金总和达到限制 账户持仓保证金总限制为 0.00\r\n");

  // An end without a batch changes nothing; a call without one is a batch of its own.
  m_view->EndBatch();
  EXPECT_EQ(m_view->GetRepopulateCount(), before + 1);
  Clear(Operation("b"), K::MarginCall);
  EXPECT_EQ(m_view->GetRepopulateCount(), before + 2);
  EXPECT_EQ(Rows(), 1);
}

}  // namespace
}  // namespace risktest
