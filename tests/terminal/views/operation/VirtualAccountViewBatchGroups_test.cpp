// The batch-group grid's footer, expanding and collapsing groups, the switch
// between the two grids (setting 8), rebuilding and reloading the batch view,
// and its menu, over config.dat as the upgrader makes it.
#include <gtest/gtest.h>

#include "BatchGroupTestSupport.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "LayoutWriter.h"
#include "ReportNotify.h"
#include "../market/ScrolledGridView.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {

class BatchGroupsTest : public BatchGroupTest {
 protected:
  // Two groups sharing 8002: 甲组 {8001, 8002}, 乙组 {8002, 8003}.
  void MakeGroups() {
    a = AddAccount("8001");
    b = AddAccount("8002");
    c = AddAccount("8003");
    a->DanimicProfit = 3000000, b->DanimicProfit = 1000000, c->DanimicProfit = 500000;
    a->BeginBalance = 2000000, b->BeginBalance = 1000000, c->BeginBalance = 1000000;
    a->HistoryMaxP = 4000000, b->HistoryMaxP = 1000000, c->HistoryMaxP = 1000000;
    a->shares = 30000, b->shares = 20000, c->shares = 0;
    AddGroup("甲组", {a, b});
    AddGroup("乙组", {b, c});
  }
  VirtualAccount* a = nullptr;
  VirtualAccount* b = nullptr;
  VirtualAccount* c = nullptr;
};

}  // namespace

TEST_F(BatchGroupsTest, GroupRowsAndTheFooterInEachMoneyUnit) {
  struct Case {
    int setting;  // system setting 7; -1 none
    const char* groupEquity;
    const char* groupShares;
    const char* footerEquity;
    const char* footerBegin;
  };
  // The footer counts 8002 once per group: 3e6 + 1e6 + 1e6 + 0.5e6.
  const Case cases[] = {
      {-1, "4,000,000.00", "50,000.00", "5,500,000.00", "5,000,000.00"},
      {1, "4,000.00千", "50.00千", "5,500.00千", "5,000.00千"},
      {2, "400.00万", "5.00万", "550.00万", "500.00万"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.setting);
    TearDown();
    SetUp();
    if (k.setting >= 0) SetSetting(7, k.setting);
    MakeGroups();
    MakeView();
    m_view->RefreshBatchRows();
    m_view->UpdateBatchFooter();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"G 甲组", "G 乙组"}));
    EXPECT_EQ(BatchText(0, C::Equity), k.groupEquity);
    EXPECT_EQ(BatchText(0, C::Shares), k.groupShares);
    EXPECT_EQ(Footer(C::AccountId), "合 计:");
    EXPECT_EQ(Footer(C::Equity), k.footerEquity);
    EXPECT_EQ(Footer(C::BeginBalance), k.footerBegin);
    // Ratios of the sums, never divided nor suffixed: (5.5e6 - 7e6) / 7e6 and (5.5e6 - 5e6) / 5e6.
    EXPECT_EQ(Footer(C::MaxDrawdown), "-0.21");
    EXPECT_EQ(Footer(C::DrawdownFromBegin), "0.10");
  }
}

TEST_F(BatchGroupsTest, APagingFooterSumsTheShownGroupOnly) {
  SetSetting(13, 1);
  MakeGroups();
  MakeView();
  ASSERT_TRUE(m_view->IsPagingMode());
  // 乙组 (D2 D2) sorts after 甲组 (BC D7): the first page is 甲组.
  ASSERT_EQ(Rows(), (std::vector<std::string>{"A 8001", "A 8002"}));
  m_view->UpdateBatchFooter();
  EXPECT_EQ(Footer(C::Equity), "4,000,000.00");
  EXPECT_EQ(Footer(C::MaxDrawdown), "-0.20");
  // Nothing to expand in pages.
  Focus(0);
  m_view->OnExpand();
  m_view->OnExpandAll();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A 8001", "A 8002"}));
  const PaneMenuItems items = m_view->OnBatchContextMenu(true, false);
  for (const PaneMenuItem& item : items)
    EXPECT_EQ(item.enabled, item.command != 32859 && item.command != 32860) << item.command;
}

TEST_F(BatchGroupsTest, ExpandingShowsMembersOnceFilledAndTheTicksFollow) {
  MakeGroups();
  AddGroup("空组", {});
  MakeView();
  ASSERT_EQ(Rows(), (std::vector<std::string>{"G 甲组", "G 空组", "G 乙组"}));
  auto ticks = [&] {
    std::string out;
    for (const PaneMenuItem& item : m_view->OnBatchContextMenu(true, false))
      if (item.command == 32859 || item.command == 32860) out += item.checked ? "1" : "0";
    return out;
  };
  EXPECT_EQ(ticks(), "00");  // no focused row: both left alone
  Focus(2);
  m_view->OnExpand();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"G 甲组", "G 空组", "G 乙组", "A 8002", "A 8003"}));
  EXPECT_EQ(BatchText(4, C::Equity), "500,000.00");
  EXPECT_TRUE(NoBatchMarks(b) && NoBatchMarks(c));
  EXPECT_EQ(ticks(), "10");
  // A double click on a group row does what 展开 does; the empty group expands to nothing.
  ReportNotify notify;
  notify.code = NM_DBLCLK;
  notify.pRow = m_view->GetBatchGrid()->GetTopRow(0);
  m_view->OnGridNotify(notify, true);
  notify.pRow = m_view->GetBatchGrid()->GetTopRow(3);
  m_view->OnGridNotify(notify, true);
  // 8002 is in both expanded groups: two rows.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"G 甲组", "A 8001", "A 8002", "G 空组", "G 乙组", "A 8002", "A 8003"}));
  EXPECT_EQ(m_view->GetBatchGrid()->GetTopRowCount(), 7);
  EXPECT_EQ(ticks(), "01");  // the focus kept its place, now 8002: every group row is expanded
  // On an account row, double click and 展开 do nothing.
  notify.pRow = m_view->GetBatchGrid()->GetTopRow(1);
  m_view->OnGridNotify(notify, true);
  Focus(1);
  m_view->OnExpand();
  EXPECT_EQ(RowCount(), 7);
  Focus(3);  // the empty group, its flag set: every group row is expanded
  EXPECT_EQ(ticks(), "11");
  // Both members' rows change with a money push.
  b->DanimicProfit = 1500000;
  m_view->RefreshBatchRowsOf(b);
  EXPECT_EQ(BatchText(2, C::Equity), "1,500,000.00");
  EXPECT_EQ(BatchText(5, C::Equity), "1,500,000.00");
  // All expanded: 展开所有 collapses every group; then expands them all.
  m_view->OnExpandAll();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"G 甲组", "G 空组", "G 乙组"}));
  EXPECT_EQ(Group("甲组")->expanded, 0);
  Focus(0);
  m_view->OnExpand();
  m_view->OnExpandAll();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"G 甲组", "A 8001", "A 8002", "G 空组", "G 乙组", "A 8002", "A 8003"}));
}

TEST_F(BatchGroupsTest, ACollapseEndsADragOfARemovedRow) {
  constexpr int kRowHeight = 20;
  MakeGroups();
  MakeView();
  CKelvoReportControl* grid = m_view->GetBatchGrid();
  grid->GetPaintManager()->SetRowHeight(kRowHeight);
  ScrolledGridView shown(grid, kRowHeight);
  Focus(0);
  m_view->OnExpand();
  // The header is one row high: row 1 (8001) is under y = 50.
  grid->OnBeginDrag({}, 5, kRowHeight * 2 + kRowHeight / 2);
  ASSERT_TRUE(m_view->IsDragging(true));
  Focus(0);
  m_view->OnExpand();
  EXPECT_FALSE(m_view->IsDragging(true));
}

TEST_F(BatchGroupsTest, TheCheckBoxSwitchesGridsAndStoresSettingEight) {
  MakeGroups();
  MakeView();
  EXPECT_TRUE(m_view->IsBatchEnabled());
  EXPECT_FALSE(m_view->IsBatchChecked());
  int shown = 0;
  m_view->SetShownChangedHandler([&] { ++shown; });
  // Ticked: the batch grid, its ratios asked for, sums and footer written.
  m_queue.calls.clear();
  m_view->OnShowBatch();
  EXPECT_TRUE(m_view->IsBatchChecked());
  EXPECT_TRUE(m_view->IsBatchGridVisible());
  EXPECT_FALSE(m_view->IsAccountGridVisible());
  EXPECT_EQ(m_queue.Count("ReqVirAccRatios"), 1);
  EXPECT_EQ(BatchText(0, C::Equity), "4,000,000.00");
  EXPECT_EQ(Footer(C::Equity), "5,500,000.00");
  EXPECT_EQ(Stored(8), 1);
  EXPECT_FALSE(m_view->GetBatchGrid()->GetReportHeader()->IsAllowColumnSort());
  EXPECT_EQ(m_view->GetBatchGrid()->GetDragDropFlags(), 1);
  EXPECT_GT(shown, 0);
  // Unticked with 单边风险度 hidden: no ratio request.
  CKelvoReportColumn* oneSide = m_view->GetColumn(C::OneSideRisk);
  ASSERT_NE(oneSide, nullptr);
  oneSide->SetVisible(false);
  m_queue.calls.clear();
  m_view->OnShowBatch();
  EXPECT_FALSE(m_view->IsBatchChecked());
  EXPECT_TRUE(m_view->IsAccountGridVisible());
  EXPECT_EQ(m_queue.Count("ReqVirAccRatios"), 0);
  EXPECT_EQ(Stored(8), 0);
  // With the column shown, unticking asks.
  oneSide->SetVisible(true);
  m_view->OnShowBatch();
  m_queue.calls.clear();
  m_view->OnShowBatch();
  EXPECT_EQ(m_queue.Count("ReqVirAccRatios"), 1);
  // The layout stores the state too.
  m_view->OnShowBatch();
  DeleteSetting(8);
  m_system->GetConfig(8)->value = 1;
  LayoutWriter writer(m_db.get(), m_log.get());
  m_view->SaveLayout(writer);
  EXPECT_EQ(Stored(8), 1);
  m_view->SetShownChangedHandler(nullptr);
}

TEST_F(BatchGroupsTest, TheStoredChoiceIsAppliedWhenAllViewsAreReady) {
  struct Case {
    bool groups;
    bool paging;
    bool batchShown;
    int dragFlags;
  };
  for (const Case& k : {Case{true, false, true, 1}, Case{true, true, true, 7}, Case{false, false, false, 1}}) {
    SCOPED_TRACE(std::to_string(k.groups) + std::to_string(k.paging));
    TearDown();
    SetUp();
    SetSetting(8, 1);
    if (k.paging) SetSetting(13, 1);
    if (k.groups) {
      MakeGroups();
    } else {
      AddAccount("8001");
    }
    MakeView();
    // Without groups the check box is off and disabled, whatever setting 8 says.
    EXPECT_EQ(m_view->IsBatchEnabled(), k.groups);
    EXPECT_EQ(m_view->IsShowBatch(), k.groups);
    EXPECT_FALSE(m_view->IsBatchGridVisible());
    Deliver(UM_AllViewsReady);
    EXPECT_EQ(m_view->IsBatchGridVisible(), k.batchShown);
    EXPECT_EQ(m_view->IsBatchChecked(), k.batchShown);
    EXPECT_EQ(m_view->GetBatchGrid()->GetDragDropFlags(), k.dragFlags);
    EXPECT_EQ(m_view->GetBatchGrid()->GetReportHeader()->IsAllowColumnSort(), k.paging);
    EXPECT_FALSE(m_view->IsBatchLayoutDone());
    EXPECT_EQ(m_view->GetGroupButtons().size(), k.paging ? 3u : 0u);
  }
}

TEST_F(BatchGroupsTest, MoneyAndRefreshWriteTheFooter) {
  MakeGroups();
  MakeView();
  m_view->OnShowBatch();
  InvestorMoneyField money = Money("8003");
  money.PreBalance = 700000;
  Push({money});
  EXPECT_EQ(Footer(C::BeginBalance), "4,700,000.00");
  Deliver(UM_RefreshAccounts);
  money.PreBalance = 900000;
  Answer(money);
  EXPECT_EQ(Footer(C::BeginBalance), "4,900,000.00");
  EXPECT_EQ(BatchText(1, C::BeginBalance), "1,900,000.00");
}

TEST_F(BatchGroupsTest, RebuildAfterTheLastGroupWentShowsTheAccountGrid) {
  MakeGroups();
  MakeView();
  m_view->OnShowBatch();
  ASSERT_TRUE(m_view->IsBatchGridVisible());
  m_accounts->DeleteAllGroups();
  m_view->RebuildBatchView();
  EXPECT_FALSE(m_view->IsBatchEnabled());
  EXPECT_FALSE(m_view->IsBatchChecked());
  EXPECT_FALSE(m_view->IsShowBatch());
  EXPECT_TRUE(m_view->IsAccountGridVisible());
  EXPECT_EQ(RowCount(), 0);
  // New groups: a rebuild lists them, in name order, with their sums.
  AddGroup("丙组", {a});
  AddGroup("丁组", {c});
  m_view->RebuildBatchView();
  EXPECT_TRUE(m_view->IsBatchEnabled());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"G 丙组", "G 丁组"}));
  EXPECT_EQ(BatchText(0, C::Equity), "3,000,000.00");
  EXPECT_EQ(Footer(C::Equity), "3,500,000.00");
}

TEST_F(BatchGroupsTest, ReloadRowsRebuildsTheBatchViewInEitherLayout) {
  MakeGroups();
  MakeView();
  Focus(1);
  m_view->OnExpand();
  ASSERT_EQ(RowCount(), 4);
  m_view->ReloadRows();
  // A group still marked expanded comes back with its members.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"G 甲组", "G 乙组", "A 8002", "A 8003"}));
  EXPECT_FALSE(m_view->IsBatchLayoutDone());
  EXPECT_EQ(m_view->GetBatchGrid()->GetDragDropFlags(), 1);
  EXPECT_TRUE(m_view->GetBatchGrid()->IsFooterRowsVisible());
  EXPECT_FALSE(m_view->GetBatchGrid()->IsFooterRowsPinned());
  EXPECT_EQ(m_view->GetBatchGrid()->GetPaintManager()->GetFooterRowsDividerStyle(), 1);

  TearDown();
  SetUp();
  SetSetting(13, 1);
  MakeGroups();
  MakeView();
  m_view->OnShowBatch();
  m_view->OnGroupButton(1002);  // 乙组
  ASSERT_EQ(Rows(), (std::vector<std::string>{"A 8002", "A 8003"}));
  m_view->ReloadRows();
  // The first group's page again, its button raised, the layout done with the bar.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A 8001", "A 8002"}));
  EXPECT_EQ(m_view->GetCurrentPageGroup(), Group("甲组"));
  ASSERT_EQ(m_view->GetGroupButtons().size(), 3u);
  EXPECT_EQ(m_view->GetGroupButtons()[1].state, 1);
  EXPECT_EQ(m_view->GetGroupButtons()[2].state, 0);
  EXPECT_TRUE(m_view->IsBatchLayoutDone());
  EXPECT_EQ(m_view->GetBatchGrid()->GetDragDropFlags(), 7);
  EXPECT_TRUE(m_view->GetBatchGrid()->GetReportHeader()->IsAllowColumnSort());
}

TEST_F(BatchGroupsTest, AGroupPlatformHidesTheNetValueProfitDrawdownAndExposureColumns) {
  m_publicData.SetPlatformType(1);
  MakeGroups();
  MakeView();
  for (int column : {C::UnitNetValue, C::TotalNetValue, C::Profit, C::ProfitRate, C::MaxDrawdown,
                     C::DrawdownFromBegin, C::Exposure, C::Pinned}) {
    CKelvoReportColumn* bound = m_view->GetBatchColumn(column);
    if (bound != nullptr) {
      EXPECT_FALSE(bound->IsVisible()) << AccountGridColumns::Caption(column);
    }
  }
  ASSERT_NE(m_view->GetBatchColumn(C::Equity), nullptr);
  EXPECT_TRUE(m_view->GetBatchColumn(C::Equity)->IsVisible());
}

TEST_F(BatchGroupsTest, BothSettingsItemsRunTheFramesDialogForOperationAccounts) {
  MakeGroups();
  MakeView();
  const PaneMenuItems items = m_view->OnBatchContextMenu(true, false);
  std::vector<int> commands;
  for (const PaneMenuItem& item : items) commands.push_back(item.command);
  EXPECT_EQ(commands, (std::vector<int>{32858, 32859, 32860, 0, 32861, 32862, 32863}));
  m_view->RunBatchGroupSettingsDialog();
  EXPECT_EQ(m_frame.CountCalls("RunBatchGroupSettingsDlg 0"), 1);
}
