// The batch-group grid's rows: group rows with their members' sums, account
// rows of the paging layout, and the batch marks they read and clear.
#include <gtest/gtest.h>

#include "BatchGroupTestSupport.h"
#include "VirtualBatchAccountGroup.h"
#include "VirtualBatchRow.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {

// Reads batch cells by the same column numbers as the account grid. The tests put settings,
// accounts and groups in place first and call MakeView after, since the rows are built from them
// there.
class OperationBatchTest : public BatchGroupTest {
 protected:
  // Null when the row or the column does not exist. Tests that use the cell directly count on both
  // being there.
  ReportCell* BatchCell(int i, int column) {
    VirtualBatchRow* row = BatchRow(i);
    CKelvoReportColumn* bound = m_view->GetBatchColumn(column);
    return row != nullptr && bound != nullptr ? row->FindCell(bound) : nullptr;
  }
  std::string BatchText(int i, int column) {
    ReportCell* cell = BatchCell(i, column);
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  // Setting 13 at 1 turns on paging, which shows the members of one group in place of a row per
  // group. Called before MakeView.
  void SetPaging() { SetSetting(13, 1); }
  static bool AllBatchMarks(const VirtualAccount* a, uint8_t value) {
    for (uint8_t mark : a->batchChangedColumns)
      if (mark != value) return false;
    return true;
  }
};

}  // namespace

TEST_F(OperationBatchTest, GroupRowsInNameOrderWithSumsAndTheirLook) {
  SetSetting(7, 2);  // 万
  VirtualAccount* a = AddAccount("8001");
  VirtualAccount* b = AddAccount("8002");
  // The equities add up to 5,000,000, shown as 500.00万.
  a->DanimicProfit = 3000000, b->DanimicProfit = 2000000;
  a->margin = -5, b->margin = 0;  // a negative sum shows "0.00"
  // Unlike the margin, a negative profit keeps its sign: the sum of -20000 shows as -2.00万.
  a->positionProfit = -20000, b->positionProfit = 0;
  a->shares = 30000, b->shares = 20000;
  a->BeginBalance = 2000000, b->BeginBalance = 2000000;
  a->HistoryMaxP = 4000000, b->HistoryMaxP = 1000000;
  AddGroup("乙组", {a, b});
  AddGroup("甲组", {});
  MakeView();
  ASSERT_FALSE(m_view->IsPagingMode());
  ReportTable* table = m_view->GetBatchTable();
  ASSERT_EQ(table->GetRowCount(), 2);
  // Name order of the GBK bytes: 甲 (BC D7) before 乙 (D2 D2).
  EXPECT_EQ(BatchText(0, C::AccountId), "甲组");
  EXPECT_EQ(BatchText(1, C::AccountId), "乙组");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(BatchRow(i)->GetLevel(), VirtualBatchRow::GroupLevel);
    for (int column : {C::Name, C::Phone, C::OpenStatus}) EXPECT_EQ(BatchText(i, column), "-");
    EXPECT_EQ(BatchCell(i, C::Equity)->GetBackColor(), 0xFDC2AE);
    EXPECT_TRUE(BatchCell(i, C::Equity)->IsBold());
  }
  // The sums come with the first refresh.
  EXPECT_EQ(BatchText(1, C::Equity), "");
  m_view->RefreshBatchRows();
  EXPECT_EQ(BatchText(1, C::Equity), "500.00万");
  EXPECT_EQ(BatchText(1, C::Shares), "5.00万");
  EXPECT_EQ(BatchText(1, C::Margin), "0.00");
  EXPECT_EQ(BatchText(1, C::PositionProfit), "-2.00万");
  EXPECT_EQ(BatchText(1, C::MaxDrawdown), "0.00");  // (5e6 - 5e6) / 5e6
  // Equity 5,000,000 against a begin balance of 4,000,000: (5e6 - 4e6) / 4e6.
  EXPECT_EQ(BatchText(1, C::DrawdownFromBegin), "0.25");
  // An empty group has zero sums.
  EXPECT_EQ(BatchText(0, C::Equity), "0.00万");
  // Zero equity keeps the unit in its text, a zero begin balance does not.
  EXPECT_EQ(BatchText(0, C::BeginBalance), "0.00");
  // A begin balance of zero cannot be a divisor, so the cell shows a dash; the maximum drawdown
  // shows 0.00 for its zero divisor instead.
  EXPECT_EQ(BatchText(0, C::DrawdownFromBegin), "-");
  EXPECT_EQ(BatchText(0, C::MaxDrawdown), "0.00");
}

TEST_F(OperationBatchTest, PagingShowsTheFirstGroupsMembersWithTheirTexts) {
  SetPaging();
  VirtualAccount* a = AddAccount("8001", "张三");
  VirtualAccount* b = AddAccount("8002", "李四");
  a->groupName = "", b->groupName = "机构";
  a->append = 0.8, a->forceClose = 0.95, a->oneSideRisk = 0.1234;
  a->HistoryMaxP = 0;
  a->CloseByVol = 0.0005;
  a->Deposit = 1000;
  // b stands before a on purpose: the rows have to follow the member list and not the account ids.
  // a is in both groups, but only the first group's page is shown.
  AddGroup("A组", {b, a});
  AddGroup("B组", {a});
  MakeView();
  ASSERT_TRUE(m_view->IsPagingMode());
  ASSERT_NE(m_view->GetCurrentPageGroup(), nullptr);
  EXPECT_STREQ(m_view->GetCurrentPageGroup()->name.c_str(), "A组");
  ASSERT_EQ(m_view->GetBatchTable()->GetRowCount(), 2);
  EXPECT_EQ(BatchRow(0)->GetBookmark(), b);
  EXPECT_EQ(BatchRow(0)->GetLevel(), VirtualBatchRow::AccountLevel);
  EXPECT_EQ(BatchText(0, C::Group), "机构");
  EXPECT_EQ(BatchText(1, C::AccountId), "8001");
  EXPECT_EQ(BatchText(1, C::Name), "张三");
  EXPECT_EQ(BatchText(1, C::Group), "未分组");
  EXPECT_EQ(BatchText(1, C::WarningLine), "0.80");
  EXPECT_EQ(BatchText(1, C::ForceCloseLine), "0.95");
  EXPECT_EQ(BatchText(1, C::OneSideRisk), "12.34%");
  // The numeric key comes from the unrounded value and not from the text: 0.1234 gives 12340.
  EXPECT_DOUBLE_EQ(BatchCell(1, C::OneSideRisk)->GetDoubleKey(), 0.1234 * 100000);
  // Where the batch rows differ from the account grid's.
  EXPECT_EQ(BatchText(1, C::MaxDrawdown), "0.00");
  // The cell is fed by CloseByVol, whose 0.0005 disappears at two decimals.
  EXPECT_EQ(BatchText(1, C::CloseByTrade), "0.00");
  EXPECT_EQ(BatchText(1, C::Deposit), "1,000.00");
  EXPECT_EQ(BatchText(1, C::ConnectState), "");
  EXPECT_EQ(BatchText(1, C::Exposure), "");
  // For the same zero HistoryMaxP the account grid shows a dash.
  EXPECT_EQ(Text(a, C::MaxDrawdown), "-");
  // The members' marks were cleared after their rows were written.
  EXPECT_TRUE(AllBatchMarks(a, 0));
  EXPECT_TRUE(AllBatchMarks(b, 0));
}

// Two sets of marks let the two grids refresh at different times: the account grid uses up its own
// set at the push, while the batch grid's set waits for a batch refresh.
TEST_F(OperationBatchTest, APushMarksBothSetsAndARefreshClearsTheBatchSet) {
  SetPaging();
  VirtualAccount* a = AddAccount("8001");
  AddGroup("A组", {a});
  MakeView();
  FlashOff();
  auto money = Money("8001");
  money.CurrMargin = 500;
  money.Available = 900;
  Push({money});
  // The account grid's update cleared its marks; the batch grid's stay for it.
  EXPECT_EQ(a->changedColumns[CVirtualAccountView::MarkMargin], 0);
  EXPECT_EQ(a->batchChangedColumns[CVirtualAccountView::MarkMargin], 1);
  EXPECT_EQ(a->batchChangedColumns[CVirtualAccountView::MarkAvailable], 1);
  EXPECT_EQ(a->batchChangedColumns[CVirtualAccountView::MarkCommission], 0);
  // The push leaves the batch row's text alone; only the refresh below brings in the 500.
  EXPECT_EQ(BatchText(0, C::Margin), "0.00");
  m_view->RefreshBatchRowsOf(a);
  EXPECT_EQ(BatchText(0, C::Margin), "500.00");
  EXPECT_EQ(BatchText(0, C::Available), "900.00");
  EXPECT_TRUE(AllBatchMarks(a, 0));
  // Guarded cells keep their text without a mark; the others follow the account.
  a->margin = 700;
  a->DanimicProfit = 1000;
  m_view->RefreshBatchRows();
  EXPECT_EQ(BatchText(0, C::Margin), "500.00");
  EXPECT_EQ(BatchText(0, C::Equity), "1,000.00");
  // 700 / 1000: the ratio takes the new margin although the margin cell still shows 500.00. The
  // old margin would give 50.00%.
  EXPECT_EQ(BatchText(0, C::RiskDegree), "70.00%");
}

TEST_F(OperationBatchTest, RefreshOfOneAccountRewritesOnlyItsRowsAndItsGroups) {
  VirtualAccount* a = AddAccount("8001");
  VirtualAccount* b = AddAccount("8002");
  AddGroup("A组", {a});
  AddGroup("B组", {b});
  MakeView();
  m_view->RefreshBatchRows();
  a->DanimicProfit = 100, b->DanimicProfit = 200;
  m_view->RefreshBatchRowsOf(a);
  EXPECT_EQ(BatchText(0, C::Equity), "100.00");
  // b's equity is 200 by now, but its group's row was not rewritten and keeps the 0.00 of the
  // first refresh.
  EXPECT_EQ(BatchText(1, C::Equity), "0.00");
  // Every account's batch marks are cleared, not only this one's.
  EXPECT_TRUE(AllBatchMarks(b, 0));
}

TEST_F(OperationBatchTest, ReloadSetsTheBatchMarksOfTenColumns) {
  VirtualAccount* a = AddAccount("8001");
  MakeView();
  // Zeroed first, so that the marks found later can only come from ReloadRows.
  std::fill(std::begin(a->batchChangedColumns), std::end(a->batchChangedColumns), 0);
  m_view->ReloadRows();
  using V = CVirtualAccountView;
  for (int mark : {V::MarkEquity, V::MarkMargin, V::MarkAvailable, V::MarkPositionProfit, V::MarkCloseProfit,
                   V::MarkFrozenMargin, V::MarkTradeProfit, V::MarkProfitRatio, V::MarkCommission,
                   V::MarkFrozenCommission})
    EXPECT_EQ(a->batchChangedColumns[mark], 1) << mark;
  // A column outside the ten stays unmarked, which shows that the reload does not simply fill the
  // whole set.
  EXPECT_EQ(a->batchChangedColumns[V::MarkCloseByTrade], 0);
}

TEST_F(OperationBatchTest, FlashOfABatchRowEndsByNumberAndARemovedRowIsLeftAlone) {
  SetPaging();
  VirtualAccount* a = AddAccount("8001");
  AddGroup("A组", {a});
  MakeView();
  ASSERT_TRUE(m_view->IsFlick());
  // Timers started while the view was built are dropped, so the one counted below belongs to the
  // margin cell.
  m_timers.clear();
  a->margin = 300;
  // Margin is a guarded cell: without its mark the refresh would leave the text as it is and no
  // flash would start.
  a->batchChangedColumns[CVirtualAccountView::MarkMargin] = 1;
  m_view->RefreshBatchRows();
  ASSERT_EQ(m_timers.size(), 1u);
  const uint32_t number = m_timers[0].second;
  // The timer carries a number and no pointer, so one that comes late can be looked up and ignored
  // when its row is gone.
  EXPECT_GE(number, CVirtualAccountView::kFirstRowNumber);
  EXPECT_EQ(BatchCell(0, C::Margin)->GetForeColor(), m_view->GetFlickColor());
  Deliver(UM_AccountTimer, WndPayload(), number);
  EXPECT_EQ(BatchCell(0, C::Margin)->GetForeColor(), -1);
  // A number whose row went does nothing.
  m_view->RefreshBatchRows();
  m_view->GetBatchTable()->Clear();
  // No expectation follows. The test is that handling the number does not reach for the removed
  // row.
  Deliver(UM_AccountTimer, WndPayload(), number);
}
