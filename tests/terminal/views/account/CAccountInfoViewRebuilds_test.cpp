// The rows of the positions pane made anew: an operation account's from the
// risk engine's snapshot (another account's freed), a fund account's from the
// store revalued from the market view (an unknown instrument midway), a
// group's summed over its members, the hedge-only filter, the remembered sort,
// ResetData; and the click that picks a row with its suggested close volume.
#include "CAccountInfoViewTestSupport.h"
#include "CKelvoReportPaintManager.h"

namespace infotest {
namespace {

using AccountInfoRebuildsTest = AccountInfoViewTest;

TEST_F(AccountInfoRebuildsTest, AnOperationAccountsRowsComeFromItsOwnSnapshotOnly) {
  VirtualAccount* account = AddOperation("8001");
  MakeView();
  Show(account);
  EXPECT_EQ(RowCount(), 0);
  // Another account's snapshot (a message posted before the subject changed) goes with its copies.
  Snapshot("8002", {{.instrument = "rb2405", .speculation = 2}});
  EXPECT_EQ(m_view->GetSnapshot(), nullptr);
  EXPECT_EQ(RowCount(), 0);

  Quote("rb2405", 3600, 1000);
  Snapshot("8001", {{.instrument = "rb2405", .direction = '1', .speculation = 2, .hedge = 1, .openPrice = 3700},
                    {.instrument = "cu2406", .speculation = 1},
                    {.instrument = "rb2405", .speculation = 5}});
  ASSERT_NE(m_view->GetSnapshot(), nullptr);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 卖", "cu2406 买", "rb2405 买"}));
  // Each row keeps its own copy, found by instrument and direction; the hedge part is valued from the quote.
  const PositionInfo* shortCopy = View::PositionOf(m_view->FindPositionRow("rb2405", '1'));
  ASSERT_NE(shortCopy, nullptr);
  EXPECT_NE(shortCopy, m_view->GetSnapshot()->Positions[0].get());
  EXPECT_EQ(shortCopy->Volume, 3);
  EXPECT_DOUBLE_EQ(shortCopy->HedgeFloatProfit, (3700 - 3600) * 10 * 1);
  EXPECT_DOUBLE_EQ(shortCopy->HedgeMarketValue, 3600 * 10 * 1);
  EXPECT_EQ(Text(0, Cols::Volume), "3");
  EXPECT_EQ(Text(2, Cols::Volume), "5");
  EXPECT_TRUE(m_view->IsRedrawPending());

  // A new snapshot of the account replaces the rows.
  Snapshot("8001", {{.instrument = "IF2406", .speculation = 1}});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"IF2406 买"}));
  EXPECT_EQ(m_view->FindPositionRow("rb2405", '1'), nullptr);
  // Showing a fund account drops the snapshot.
  Show(AddFund("9001"));
  EXPECT_EQ(m_view->GetSnapshot(), nullptr);
}

TEST_F(AccountInfoRebuildsTest, AnOperationAccountWithAStoredRowHeightGivesItToThePositions) {
  ASSERT_EQ(m_db->Execute("update lists set RowHeight=26 where listid=7"), 0);
  VirtualAccount* account = AddOperation("8001");
  MakeView();
  m_view->GetPositionsGrid()->GetPaintManager()->SetRowHeight(40);
  Show(account);
  EXPECT_EQ(m_view->GetPositionsGrid()->GetPaintManager()->GetRowHeight(), 26);
  m_view->GetPositionsGrid()->GetPaintManager()->SetRowHeight(40);
  Snapshot("8001", {{.instrument = "rb2405", .speculation = 1}});
  EXPECT_EQ(m_view->GetPositionsGrid()->GetPaintManager()->GetRowHeight(), 26);
}

TEST_F(AccountInfoRebuildsTest, AFundAccountsStoreIsRevaluedAndAnUnknownInstrumentDoesNotStopTheRows) {
  RealAccount* account = AddFund("9001");
  account->dinamicProfit = 100000;
  Hold(account, {.instrument = "IF2406", .speculation = 1, .positionPrice = 3500, .openPrice = 3400});
  Hold(account, {.instrument = "nosuch01", .speculation = 4});
  Hold(account, {.instrument = "rb2405", .speculation = 2, .positionPrice = 3500, .openPrice = 3450});
  Quote("IF2406", 3510, 20000);
  Quote("rb2405", 3600, 1000);
  MakeView();
  Show(account);
  // In the store's key order; the unknown instrument's row shows its 合约ID alone.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"IF2406 买", "nosuch01 <none>", "rb2405 买"}));
  EXPECT_EQ(Text(1, Cols::Volume), "<none>");
  EXPECT_EQ(Text(2, Cols::Volume), "2");
  EXPECT_EQ(Text(2, Cols::PositionProfit), "2000.00");
  EXPECT_EQ(Text(2, Cols::FloatProfit), "3000.00");
  EXPECT_EQ(Text(2, Cols::OpenInterest), "1000");
  // The store's own positions carry the new values, so the fund pane sees them too.
  const PositionInfo* held = account->GetPosition("rb2405", '0');
  EXPECT_DOUBLE_EQ(held->PositionProfit, 2000);
  EXPECT_DOUBLE_EQ(held->FloatProfit, 3000);
  EXPECT_DOUBLE_EQ(held->MarketValue, 3600 * 2 * 10);
  EXPECT_DOUBLE_EQ(held->MarketOpenInterest, 1000);
  EXPECT_DOUBLE_EQ(account->GetPosition("IF2406", '0')->FloatProfit, (3510 - 3400) * 300);
  // The rows show copies, not the store's positions.
  EXPECT_NE(View::PositionOf(m_view->FindPositionRow("rb2405", '0')), held);
  // Without a quote the open interest goes to 0, logged.
  m_market.erase("rb2405");
  Show(account);
  EXPECT_DOUBLE_EQ(held->MarketOpenInterest, 0);
  EXPECT_EQ(Text(2, Cols::OpenInterest), "");
  EXPECT_GE(LogCount("<Warn> no hava Market"), 1);
}

TEST_F(AccountInfoRebuildsTest, AGroupSumsItsMembersPerInstrumentAndDirection) {
  RealAccount* first = AddFund("9001");
  RealAccount* second = AddFund("9002");
  RealAccount* third = AddFund("9003");
  first->dinamicProfit = 30000;
  second->dinamicProfit = 50000;
  Hold(first, {.instrument = "rb2405", .speculation = 2, .positionPrice = 100, .openPrice = 100, .margin = 300});
  Hold(second, {.instrument = "rb2405", .speculation = 2, .positionPrice = 110, .openPrice = 110, .margin = 500});
  Hold(second, {.instrument = "rb2405", .direction = '1', .speculation = 1});
  Hold(third, {.instrument = "nosuch01", .speculation = 1});
  Hold(third, {.instrument = "cu2406", .speculation = 1});
  MakeView();
  Show(AddGroup("产品A", {first, second, third}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买", "rb2405 卖", "cu2406 买", "nosuch01 <none>"}));
  // 4 lots at 105, the margins and the costs summed.
  EXPECT_EQ(Text(0, Cols::Volume), "4");
  EXPECT_EQ(Text(0, Cols::PositionPrice), "105.0000");
  EXPECT_EQ(Text(0, Cols::OpenPrice), "105.0000");
  EXPECT_EQ(Text(0, Cols::Margin), "800.00");
  EXPECT_EQ(Text(0, Cols::Cost), "4200.00");
  // 800 of the members' 80000 of dynamic equity.
  EXPECT_EQ(Text(0, Cols::MarginRatio), "1.0000%");
  // A group's rows have no expiry or open-interest cells.
  EXPECT_EQ(Text(0, Cols::ExpireDate), "<none>");
  EXPECT_EQ(Text(0, Cols::OpenInterest), "<none>");
  // The row keeps the whole aggregate, which the total row sums.
  const PositionInfo* kept = View::PositionOf(m_view->FindPositionRow("rb2405", '0'));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->Volume, 4);
  EXPECT_DOUBLE_EQ(kept->Margin, 800);
  // No row is picked while a group is shown.
  ClickRow(0);
  EXPECT_EQ(m_view->GetCloseRow(), nullptr);
  EXPECT_EQ(ControlText(View::IdInstrumentBox), "");
}

TEST_F(AccountInfoRebuildsTest, HedgeOnlyRowsLeaveOutPositionsWithoutAHedgePart) {
  RealAccount* fund = AddFund("9001");
  Hold(fund, {.instrument = "rb2405", .speculation = 3});
  Hold(fund, {.instrument = "cu2406", .speculation = 1, .hedge = 2});
  VirtualAccount* operation = AddOperation("8001");
  RealAccount* other = AddFund("9002");
  Hold(other, {.instrument = "rb2405", .hedge = 1});
  MakeView();
  m_view->SetHedgeOnly(true);
  Show(fund);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"cu2406 买"}));
  EXPECT_EQ(Text(0, Cols::SpecVolume), "-");
  EXPECT_EQ(Text(0, Cols::Volume), "2");
  Show(operation);
  Snapshot("8001", {{.instrument = "rb2405", .speculation = 3}, {.instrument = "IF2406", .hedge = 1}});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"IF2406 买"}));
  Show(AddGroup("产品A", {fund, other}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"cu2406 买", "rb2405 买"}));
  EXPECT_EQ(Text(1, Cols::Volume), "1");
  m_view->SetHedgeOnly(false);
  m_view->RebuildGroupPositions();
  EXPECT_EQ(Text(1, Cols::Volume), "4");
}

TEST_F(AccountInfoRebuildsTest, TheSortColumnLastClickedIsReappliedAfterEachRebuild) {
  RealAccount* account = AddFund("9001");
  Hold(account, {.instrument = "IF2406", .speculation = 5});
  Hold(account, {.instrument = "cu2406", .speculation = 1});
  Hold(account, {.instrument = "rb2405", .speculation = 3});
  MakeView();
  Show(account);
  ASSERT_EQ(Rows(), (std::vector<std::string>{"IF2406 买", "cu2406 买", "rb2405 买"}));
  ClickHeader(Cols::Volume);
  EXPECT_EQ(m_view->GetSortColumn(), m_view->GetColumns()[Cols::Volume]);
  const bool ascending = m_view->GetPositionsTable()->IsAscending();
  const std::vector<std::string> sorted = ascending ? std::vector<std::string>{"1", "3", "5"}
                                                    : std::vector<std::string>{"5", "3", "1"};
  const auto volumes = [this] {
    std::vector<std::string> out;
    for (int i = 0; i < RowCount(); ++i) out.push_back(Text(i, Cols::Volume));
    return out;
  };
  EXPECT_EQ(volumes(), sorted);
  // A new subject, and a rebuild of the same one, keep the order of that column.
  Hold(account, {.instrument = "rb2405", .direction = '1', .speculation = 4});
  Show(account);
  EXPECT_EQ(volumes(), ascending ? (std::vector<std::string>{"1", "3", "4", "5"})
                                 : (std::vector<std::string>{"5", "4", "3", "1"}));
}

TEST_F(AccountInfoRebuildsTest, ResetDataDropsTheRowsAndKeepsTheSubject) {
  RealAccount* account = AddFund("9001");
  Hold(account, {.instrument = "rb2405", .speculation = 2});
  MakeView();
  Show(account);
  ClickRow(0);
  ASSERT_NE(m_view->GetCloseRow(), nullptr);
  m_view->ResetData();
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(m_view->GetPositionsGrid()->GetRows()->GetCount(), 0);
  EXPECT_EQ(m_view->FindPositionRow("rb2405", '0'), nullptr);
  EXPECT_EQ(m_view->GetCloseRow(), nullptr);
  EXPECT_EQ(m_view->GetShownRealAccount(), account);
}

// ---- the click and the suggested close volume ----

struct CloseCase {
  const char* name;
  double margin;
  double available;
  float riskValue;
  double forceClose;
  const char* suggested;
};

class SuggestedCloseVolumeTest : public AccountInfoViewTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SuggestedCloseVolumeTest, ClickingAnOperationAccountsRowSuggestsAVolume) {
  const CloseCase& c = GetParam();
  VirtualAccount* account = AddOperation("8001");
  account->margin = c.margin;
  account->avalible = c.available;
  account->riskValue = c.riskValue;
  account->forceClose = c.forceClose;
  MakeView();
  Show(account);
  Snapshot("8001", {{.instrument = "cu2406", .speculation = 1, .margin = 50}, {.instrument = "rb2405", .speculation = 4, .margin = 400}});
  ClickRow(1);
  EXPECT_EQ(m_view->GetCloseRow(), m_view->FindPositionRow("rb2405", '0'));
  EXPECT_EQ(m_view->GetSelectedRow(), 1);
  EXPECT_EQ(ControlText(View::IdInstrumentBox), "rb2405");
  EXPECT_EQ(ControlText(View::IdVolumeEdit), c.suggested);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestedCloseVolumeTest,
    ::testing::Values(
        // Closing 1, 2 or 3 of the 4 lots leaves 900, 800, 700: a ratio of 1.11, 1.25, 1.43, none over 1.5.
        CloseCase{"WholePosition", 1000, 0, 1.0f, 1.5, "4"},
        // With 300 available, 2 lots give 1300 / 800 = 1.625.
        CloseCase{"TwoLots", 1000, 300, 1.0f, 1.5, "2"},
        CloseCase{"NoMargin", 0.01, 300, 1.0f, 1.5, ""},
        CloseCase{"AtTheLine", 1000, 300, 1.5f, 1.5, ""},
        CloseCase{"OverTheLine", 1000, 300, 2.0f, 1.5, ""}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(AccountInfoRebuildsTest, AFundAccountsRowIsPickedWithoutASuggestionAndTheTotalRowNotAtAll) {
  RealAccount* account = AddFund("9001");
  Hold(account, {.instrument = "rb2405", .speculation = 4, .margin = 400});
  MakeView();
  Show(account);
  m_view->SetVolumeText("2");
  ClickRow(0);
  EXPECT_EQ(m_view->GetCloseRow(), m_view->FindPositionRow("rb2405", '0'));
  EXPECT_EQ(ControlText(View::IdInstrumentBox), "rb2405");
  EXPECT_EQ(ControlText(View::IdVolumeEdit), "");

  // The total row and the space below the rows pick nothing.
  Hold(account, {.instrument = "cu2406", .speculation = 1});
  Show(account);
  CKelvoReportControl* grid = m_view->GetPositionsGrid();
  ASSERT_GT(grid->GetFooterRows()->GetCount(), 0);
  grid->OnRowClick(NM_CLICK, grid->GetFooterRows()->GetAt(0), nullptr, 5, 5);
  grid->OnRowClick(NM_CLICK, nullptr, nullptr, 5, 500);
  EXPECT_EQ(m_view->GetCloseRow(), nullptr);
}

}  // namespace
}  // namespace infotest
