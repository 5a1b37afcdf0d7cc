// Building the pane over list 6 as the upgrader ships it and as users change
// it: the slots, alignments and hidden columns of both grids, the footers,
// the rows and the copies for the risk engine; the style and the layout.
#include "FundViewTestSupport.h"
#include "LayoutWriter.h"
#include "ReportAlignment.h"

namespace fundtest {
namespace {

using GridTest = FundViewTest;

// Builds the pane over the unchanged list and checks what creation alone sets up: slots by
// caption, alignments, one row per account, the footers and the accounts handed to the engine.
TEST_F(GridTest, ShippedListGivesSlotsAlignmentsAndFooters) {
  AddAccount("8001");
  AddAccount("8002");
  MakeView();
  CRealAccountView& view = *m_view;
  // Every caption the shipped list has gets its slot in both grids, except
  // the two the batch-group grid has none for.
  for (int column : {Account, Margin, DynamicEquity, RiskDegree, Name, Phone, DayProfit, Pin}) {
    ASSERT_NE(view.GetSlot(column), nullptr) << FundGridColumns::InfoOf(column).caption;
    EXPECT_EQ(view.GetSlot(column)->GetCaption(), FundGridColumns::InfoOf(column).caption);
  }
  EXPECT_EQ(view.GetBatchSlot(DayProfit), nullptr);
  EXPECT_EQ(view.GetBatchSlot(Pin), nullptr);
  ASSERT_NE(view.GetBatchSlot(Margin), nullptr);

  // Cell alignment carries the vertical flag as well, while header alignment is the horizontal
  // part alone. Text columns go left and figures go right.
  EXPECT_EQ(view.GetSlot(Account)->GetAlignment(), kAlignVCenter | kAlignLeft);
  EXPECT_EQ(view.GetSlot(Margin)->GetAlignment(), kAlignVCenter | kAlignRight);
  EXPECT_EQ(view.GetSlot(Margin)->GetHeaderAlignment(), kAlignRight);
  EXPECT_EQ(view.GetSlot(Pin)->GetHeaderAlignment(), kAlignLeft);

  EXPECT_EQ(view.GetAccountTable()->GetRowCount(), 2);
  // The engine receives the accounts in the order in which they were added.
  EXPECT_EQ(m_engine, (std::vector<std::string>{"8001", "8002"}));
  EXPECT_EQ(FooterText(view.GetAccountGrid(), view.GetSlot(Account)), "合 计:");
  EXPECT_EQ(FooterText(view.GetBatchGrid(), view.GetBatchSlot(Account)), "合 计:");
  EXPECT_TRUE(view.GetAccountGrid()->IsFooterRowsVisible());
  EXPECT_EQ(view.GetAccountGrid()->GetControlId(), 6);
  EXPECT_EQ(view.GetBatchGrid()->GetControlId(), 25);
  EXPECT_EQ(view.GetAccountGrid()->GetDragDropKey(), "RealList");
  EXPECT_EQ(view.GetAccountLayout().GetColumnCount(), static_cast<int>(StoredColumns(6).size()));
}

// One stored list feeds both grids, yet a column can start out visible in one and hidden in the
// other. ShareCount and UnitNetValue show only in the batch-group grid, DeliveryMargin and Remark
// only in the account grid, and Margin in both.
TEST_F(GridTest, ColumnsHiddenAtCreationDifferPerGrid) {
  ShowAllCaptions();
  MakeView();
  struct Case {
    int column;
    bool account, batch;
  };
  for (const Case& c : {Case{ShareCount, false, true}, Case{UnitNetValue, false, true},
                        Case{DeliveryMargin, true, false}, Case{Remark, true, false}, Case{Margin, true, true}}) {
    EXPECT_EQ(m_view->GetSlot(c.column)->IsVisible(), c.account) << InfoOf(c.column).caption;
    EXPECT_EQ(m_view->GetBatchSlot(c.column)->IsVisible(), c.batch) << InfoOf(c.column).caption;
  }
  // The pin column exists in the batch-group grid, hidden and without a slot.
  EXPECT_FALSE(m_view->GetBatchLayout().FindColumn("置顶")->IsVisible());
  EXPECT_TRUE(m_view->GetSlot(Pin)->IsVisible());
  EXPECT_EQ(m_view->GetSlot(Status)->GetIconIndex(), 3);
}

// Both drawdown columns show on platform type 0 and are hidden on type 1.
TEST_F(GridTest, GroupPlatformHidesBothDrawdownsInBothGrids) {
  // Every stored column is made visible first, and the two drawdown rows are inserted as visible,
  // so a hidden column below can only come from the platform type.
  ASSERT_EQ(m_db->Execute("update listscolumns set isvisible=1 where listid=6"), 0);
  ASSERT_EQ(m_db->Execute("insert into listscolumns(listid,ExtenName,columnindex,width,isvisible) "
                          "values(6,'最大回撤',60,50,1)"),
            0);
  ASSERT_EQ(m_db->Execute("insert into listscolumns(listid,ExtenName,columnindex,width,isvisible) "
                          "values(6,'最大回撤(相对昨日)',61,50,1)"),
            0);
  for (int platform : {0, 1}) {
    m_public.SetPlatformType(platform);
    // The pane is built anew on each pass, after the platform type is set, so that creation sees
    // the new type.
    MakeView();
    for (int column : {MaxDrawdown, MaxDrawdownYesterday}) {
      ASSERT_NE(m_view->GetSlot(column), nullptr);
      EXPECT_EQ(m_view->GetSlot(column)->IsVisible(), platform == 0) << platform;
      EXPECT_EQ(m_view->GetBatchSlot(column)->IsVisible(), platform == 0) << platform;
    }
  }
}

// A user's list may lack captions the code has slots for. Such slots stay null in both grids, and
// code that uses GetSlot or GetBatchSlot has to allow for that.
TEST_F(GridTest, AbsentCaptionsLeaveNullSlotsAndRowsWithoutThem) {
  ASSERT_EQ(m_db->Execute("delete from listscolumns where listid=6 and ExtenName in ('置顶','保证金','风险度')"), 0);
  // Emptying AccountSort first makes 8002 the only pinned account. It was added second, so its
  // display index of 0 comes from the pin.
  ASSERT_EQ(m_db->Execute("delete from AccountSort"), 0);
  ASSERT_EQ(m_db->Execute("insert into AccountSort(panelid,accountid,number) values(6,'8002',0)"), 0);
  AddAccount("8001");
  AddAccount("8002");
  MakeView();
  EXPECT_EQ(m_view->GetSlot(Pin), nullptr);
  EXPECT_EQ(m_view->GetSlot(Margin), nullptr);
  EXPECT_EQ(m_view->GetBatchSlot(RiskDegree), nullptr);
  // Without the pin column no marks are counted, but a pinned account still
  // switches the header's sorting off.
  EXPECT_EQ(m_view->GetPinnedCount(), 0);
  EXPECT_FALSE(m_view->GetAccountGrid()->GetReportHeader()->IsAllowColumnSort());
  const RealAccount* pinned = m_accounts->FindRealAccount("8002");
  EXPECT_EQ(pinned->displayIndex, 0);
  // A row has one cell for each column in the layout, so an absent caption leaves no empty cell
  // behind.
  EXPECT_EQ(RowOf(pinned)->GetCellCount(), m_view->GetAccountLayout().GetColumnCount());
}

// Dropping the table makes the column read fail. The grid then has no columns, rows or footer, but
// handing the accounts to the engine must not depend on the grid, so both still arrive there.
TEST_F(GridTest, FailedColumnReadStillHandsEveryAccountToTheEngine) {
  ASSERT_EQ(m_db->Execute("drop table listscolumns"), 0);
  AddAccount("8001");
  AddAccount("8002");
  MakeView();
  EXPECT_EQ(m_engine, (std::vector<std::string>{"8001", "8002"}));
  EXPECT_EQ(m_view->GetAccountTable()->GetRowCount(), 0);
  EXPECT_EQ(m_view->GetAccountGrid()->GetColumns()->GetCount(), 0);
  EXPECT_EQ(m_view->GetColumnCount(), 0);
  EXPECT_EQ(m_view->GetAccountGrid()->GetFooterRecords()->GetCount(), 0);
  EXPECT_NE(LogText().find("<Error> Read Real report columns Fail"), std::string::npos);
  LayoutWriter writer(m_db.get(), m_log.get());
  // With no columns loaded there is nothing to store, and saving reports success even though the
  // table is gone.
  EXPECT_TRUE(m_view->SaveLayout(writer));
}

// When row 13 of systemconfig is absent, building the pane inserts it with the value 0, and group
// page mode is off.
TEST_F(GridTest, MissingGroupPageSettingIsInsertedOff) {
  ASSERT_EQ(m_db->Execute("delete from systemconfig where id=13"), 0);
  MakeView();
  EXPECT_FALSE(m_view->IsGroupPageMode());
  EXPECT_EQ(Int("select value from systemconfig where id=13"), 0);
  // The settings are written before the second MakeView because the pane picks them up when it is
  // built. Row 13 turns on group page mode, and the risk formula takes the value 2 from row 5.
  SetSystemValue(13, 1);
  SetSystemValue(4, 1);
  SetSystemValue(5, 2);
  MakeView(1);
  EXPECT_TRUE(m_view->IsGroupPageMode());
  EXPECT_TRUE(m_view->IsExcludeFrozen());
  EXPECT_EQ(m_view->GetRiskFormula(), 2);
  EXPECT_FALSE(m_view->IsServerProfit());
}

// A row height of 0 means that the height is derived from the font; any other height tested here
// is used as it stands.
TEST_F(GridTest, StyleRowHeightFollowsTheFontOrIsTakenAsGiven) {
  MakeView();
  ListStyle style = m_view->GetAccountLayout().GetStyle();
  style.font.height = -18;
  style.rowHeight = 0;
  m_view->ApplyStyle(style);
  m_view->ApplyBatchStyle(style);
  const int base = m_view->GetAccountLayout().GetDefaultRowHeight();
  // For a font height of -18 the rows are 11 higher than the layout's default, in both grids
  // alike.
  EXPECT_EQ(m_view->GetAccountGrid()->GetPaintManager()->GetRowHeight(), base + 11);
  EXPECT_EQ(m_view->GetBatchGrid()->GetPaintManager()->GetRowHeight(), base + 11);
  // The stored value remains 0 and not the derived height, so the rows can go on following the
  // font.
  EXPECT_EQ(ListValue(6, "RowHeight"), "0");

  // The font is still -18 here, but an explicit 24 wins over the height derived from it.
  style.rowHeight = 24;
  style.riskColor = 0x123456;
  m_view->ApplyStyle(style);
  m_view->ApplyBatchStyle(style);
  EXPECT_EQ(m_view->GetAccountGrid()->GetPaintManager()->GetRowHeight(), 24);
  // The batch style is stored at once, not only when the frame closes.
  EXPECT_EQ(ListValue(6, "RowHeight"), "24");
  // The colour is stored as a decimal number, so 0x123456 is read back as 1193046.
  EXPECT_EQ(ListValue(6, "riskcolor"), std::to_string(0x123456));
  // Applying a style must not bring the batch-group grid's hidden pin column into view.
  EXPECT_FALSE(m_view->GetBatchLayout().FindColumn("置顶")->IsVisible());
}

// A width and a visibility changed on the live column must survive a save and a rebuild of the
// pane.
TEST_F(GridTest, LayoutRoundTrip) {
  MakeView();
  CKelvoReportColumn* margin = m_view->GetSlot(Margin);
  margin->SetWidth(123);
  margin->SetVisible(false);
  LayoutWriter writer(m_db.get(), m_log.get());
  ASSERT_TRUE(m_view->SaveLayout(writer));
  const std::vector<Stored> stored = StoredColumns(6);
  MakeView();
  EXPECT_EQ(m_view->GetSlot(Margin)->GetWidth(), 123);
  EXPECT_FALSE(m_view->GetSlot(Margin)->IsVisible());
  // Saving the rebuilt pane without touching it has to give the same stored rows. A difference
  // would mean that the layout drifts a little with every load and save.
  LayoutWriter again(m_db.get(), m_log.get());
  ASSERT_TRUE(m_view->SaveLayout(again));
  EXPECT_EQ(StoredColumns(6), stored);
}

}  // namespace
}  // namespace fundtest
