// Start-up of the operation-account pane: what it queues and posts, the
// settings it reads and inserts, the grids over list 5, the query button and
// the timers.
#include <gtest/gtest.h>

#include "OperationViewTestSupport.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

TEST_F(OperationViewTest, InitialUpdateQueuesCopiesInMapOrderAndReportsReadyOnce) {
  ASSERT_EQ(m_db->Execute("update riskconfig set value=11 where riskID=0;update riskconfig set value=12 where riskID=1;"
                          "update riskconfig set value=13 where riskID=3;update riskconfig set value=14 where riskID=4"),
            0);
  // 8002 goes in first, so the expected 8001 before 8002 shows ordering by id and not by
  // insertion.
  AddAccount("8002")->BeginBalance = 5;
  AddAccount("8001");
  MakeView();
  // riskID 0 and 1 (11, 12) end up in SetRiskConfig, riskID 3 and 4 (13, 14) in SetGlConfig. Both
  // settings calls come before the first account.
  const std::vector<std::string> expected = {"SetVirAccWnd",          "SetGlConfig 13 14", "SetRiskConfig 11 12",
                                             "VirAcc 8001",           "VirAcc 8002"};
  EXPECT_EQ(m_queue.calls, expected);
  // The copies are the data manager's own, filled from the accounts.
  ASSERT_EQ(m_queue.copies.size(), 2u);
  // Index 1 is 8002, the second account in map order.
  EXPECT_NE(m_queue.copies[1].get(), m_accounts->GetVirtualAccount("8002"));
  EXPECT_EQ(m_queue.copies[1]->BeginBalance, 5);
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_main.messages, std::vector<uint32_t>{UM_ViewReady});
}

TEST_F(OperationViewTest, MissingPagingSettingIsInsertedAsZero) {
  MakeView();
  EXPECT_FALSE(m_view->IsPagingMode());
  // The value is read from the table itself, so the zero is a stored row and not just the view's
  // default.
  EXPECT_EQ(Int("select value from systemconfig where id=13"), 0);
}

TEST_F(OperationViewTest, BatchGroupsWaitSoTheAccountGridShowsWhateverSetting8Says) {
  // Written before MakeView; a 1 here still leaves both batch answers false.
  SetSetting(8, 1);
  MakeView();
  EXPECT_FALSE(m_view->IsBatchEnabled());
  EXPECT_FALSE(m_view->IsShowBatch());
}

TEST_F(OperationViewTest, RiskConfigPercentagesAsShippedAndSetLater) {
  MakeView();
  EXPECT_EQ(m_view->GetAddMarginRiskTip(), 50);
  EXPECT_EQ(m_view->GetForceCloseRiskTip(), 50);
  EXPECT_EQ(m_view->GetProductVolumeTip(), 100);
  m_queue.calls.clear();
  // Seven distinct values show which argument goes where: 1 and 2 to SetRiskConfig, 3 to the
  // cancel-times tip, 4 and 5 to SetGlConfig, with 5 also the total-margin tip.
  m_view->SetRiskConfig(1, 2, 3, 4, 5, 6, 7);
  EXPECT_EQ(m_view->GetCancelTimesTip(), 3);
  EXPECT_EQ(m_view->GetTotalMarginTip(), 5);
  EXPECT_EQ(m_queue.calls, (std::vector<std::string>{"SetGlConfig 4 5", "SetRiskConfig 1 2"}));
}

TEST_F(OperationViewTest, GridHasListFiveColumnsOneRowPerAccountAndTheTotalRow) {
  AddAccount("8001");
  AddAccount("8002");
  MakeView();
  EXPECT_NE(m_view->GetColumn(C::RiskDegree), nullptr);
  EXPECT_NE(m_view->GetColumn(C::Profit), nullptr);
  EXPECT_EQ(m_view->GetAccountTable()->GetRowCount(), 2);
  EXPECT_EQ(Total(C::AccountId), "合 计:");
  EXPECT_TRUE(m_view->GetAccountGrid()->IsFooterRowsVisible());
  EXPECT_EQ(m_view->GetAccountGrid()->GetDragDropKey(), "VirtaulList");
}

TEST_F(OperationViewTest, PinnedAccountTurnsColumnSortingOff) {
  AddAccount("8001");
  MakeView();
  EXPECT_TRUE(m_view->GetAccountGrid()->GetReportHeader()->IsAllowColumnSort());
  // The first start saved the list; a pin in AccountSort places the account first.
  m_view.reset();
  // Inserted while no view exists, so only the next start-up can pick it up.
  ASSERT_EQ(m_db->Execute("insert into AccountSort(panelid,accountid,number) values(5,'8001',0)"), 0);
  MakeView();
  EXPECT_FALSE(m_view->GetAccountGrid()->GetReportHeader()->IsAllowColumnSort());
  EXPECT_EQ(m_view->GetPinnedCount(), 1);
  EXPECT_EQ(Cell(m_accounts->GetVirtualAccount("8001"), C::Pinned)->GetIcon(), 10);
}

TEST_F(OperationViewTest, QueryButtonFindsByIdBeforeName) {
  // Account 8001 is named "8002", so that text matches one account by name and the other by id.
  // The id has to win.
  AddAccount("8001", "8002");
  AddAccount("8002", "张三");
  MakeView();
  struct Case {
    const char* text;
    bool found;
    const char* focused;
  } cases[] = {{"8002", true, "8002"}, {"张三", true, "8002"}, {"8001", true, "8001"}, {"无此人", false, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(m_view->OnQueryButton(c.text), c.found) << c.text;
    if (!c.found) continue;
    CKelvoReportRow* focused = m_view->GetAccountGrid()->GetFocusedRow();
    ASSERT_NE(focused, nullptr) << c.text;
    // viewRow gives the account's row in the table, and the row's index gives the grid row that
    // should have the focus.
    const int index = static_cast<ReportRow*>(m_accounts->GetVirtualAccount(c.focused)->viewRow)->GetIndex();
    EXPECT_EQ(focused, m_view->GetAccountGrid()->GetTopRow(index)) << c.text;
  }
}

TEST_F(OperationViewTest, TimerOneFiresOnceAndPostsTheRefresh) {
  MakeView();
  ASSERT_EQ(m_timers, (std::vector<std::pair<uint32_t, uint32_t>>{{5000, 1}}));
  EXPECT_FALSE(m_view->IsLoaded());
  // The timer thread's callback only posts 1116; the pump runs the rest.
  m_view->OnTimer(1, 1, 1, 0, 0, nullptr);
  WndSystem::Queue().Pump();
  WndSystem::Queue().Pump();
  EXPECT_TRUE(m_view->IsLoaded());
  // Still the one timer from start-up: handling the refresh has not started another.
  EXPECT_EQ(m_timers.size(), 1u);
}

TEST_F(OperationViewTest, TimerNineAsksForTheData) {
  MakeView();
  m_queue.calls.clear();
  // Hands the timer message for id 9 straight to the view, without going through OnTimer.
  Deliver(UM_AccountTimer, WndPayload(), 9);
  EXPECT_EQ(m_queue.calls, std::vector<std::string>{"ReqVirAccData"});
}
