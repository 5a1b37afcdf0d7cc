/*
 * Drives the report grid without a screen, in both of its modes. In record mode the grid builds
 * rows from its own records on Populate, sorts them on header clicks and drops rows when their
 * records are removed. In virtual mode a single record answers for each row by looking into a
 * ReportTable, and the owner sorts that table. Further tests cover the drag and drop rules, the
 * building of columns from stored or fixed lists, and the scroll message posted to a notify
 * window.
 */
#include "CKelvoReportControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CKelvoReportSelectedRows.h"
#include "CScrollReportControl.h"
#include "ColorRef.h"
#include "ReportColumnTable.h"
#include "ReportCell.h"
#include "ReportRecord.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistry.h"
#include "WndSystem.h"

namespace {

// Makes one item per caption, so a caption's place is its column's item index. The same sort
// priority goes to each item, which lets a test pin the whole record whichever column is sorted.
CKelvoReportRecord* MakeRecord(const std::vector<const char*>& captions, int priority = -1) {
  auto* record = new CKelvoReportRecord();
  for (const char* caption : captions) record->AddItem(new CKelvoReportRecordItem(caption))->SetSortPriority(priority);
  return record;
}

// Lists a column as displayed, with one ">" per tree level, so a child "c1" below a top row reads
// ">c1". On the way it checks that each row's stored index equals its place.
std::vector<std::string> ShownCaptions(CKelvoReportControl& grid, int column) {
  std::vector<std::string> out;
  for (int i = 0; i < grid.GetRows()->GetCount(); ++i) {
    CKelvoReportRow* row = grid.GetRows()->GetAt(i);
    EXPECT_EQ(row->GetIndex(), i);
    out.push_back(std::string(row->GetTreeDepth(), '>') + row->GetRecord()->GetItem(column)->GetCaption());
  }
  return out;
}

TEST(CKelvoReportControl, RecordModeSortsByHeaderClicksAscendingThenDescendingWithTreeChildren) {
  CKelvoReportControl grid;
  std::vector<ReportNotify> seen;
  grid.SetNotifyHandler([&](const ReportNotify& n) { seen.push_back(n); });
  CKelvoReportColumn* name = grid.AddColumn(new CKelvoReportColumn(0, "名称", 80));
  CKelvoReportColumn* fixed = grid.AddColumn(new CKelvoReportColumn(1, "固定", 40, true, -1, false));
  name->SetTreeColumn(true);
  grid.AddRecord(MakeRecord({"b", "x"}));
  CKelvoReportRecord* parent = grid.AddRecord(MakeRecord({"c", "y"}));
  grid.AddRecord(MakeRecord({"a", "z"}));
  grid.AddRecord(MakeRecord({"zz", "pinned"}, -5));  // a lower sort priority comes first
  parent->GetChilds()->Add(MakeRecord({"c2", "-"}));
  parent->GetChilds()->Add(MakeRecord({"c1", "-"}));
  // Populate would otherwise focus the first row, and the check for no focus below would fail.
  grid.InitialSelectionEnable(false);
  grid.Populate();
  // Before a click the rows stand in the order they were added; the sort priority has no effect
  // yet, and children of a collapsed record have no rows.
  EXPECT_EQ(ShownCaptions(grid, 0), (std::vector<std::string>{"b", "c", "a", "zz"}));
  EXPECT_EQ(grid.GetFocusedRow(), nullptr);

  grid.OnHeaderClick(name);
  EXPECT_TRUE(name->IsSorted());
  EXPECT_FALSE(name->IsSortedDecreasing());
  EXPECT_EQ(ShownCaptions(grid, 0), (std::vector<std::string>{"zz", "a", "b", "c"}));
  // Sorting has moved "c" to index 3. Its children were added as c2, c1 and appear as c1, c2, so
  // the sort reaches them even while they are hidden.
  grid.GetRows()->GetAt(3)->SetExpanded(true);
  EXPECT_EQ(ShownCaptions(grid, 0), (std::vector<std::string>{"zz", "a", "b", "c", ">c1", ">c2"}));

  grid.OnHeaderClick(name);
  EXPECT_TRUE(name->IsSortedDecreasing());
  // Descending reverses the priority as well, so "zz" goes from first to last. Children are
  // reversed among themselves but stay below their parent, which is still expanded after the sort.
  EXPECT_EQ(ShownCaptions(grid, 0), (std::vector<std::string>{"c", ">c2", ">c1", "b", "a", "zz"}));
  grid.GetRows()->GetAt(0)->SetExpanded(false);
  EXPECT_EQ(grid.GetRows()->GetCount(), 4);

  // Not sortable, or header sorting switched off: the order stays, the click is still told.
  grid.OnHeaderClick(fixed);
  EXPECT_FALSE(fixed->IsSorted());
  grid.GetReportHeader()->AllowColumnSort(false);
  grid.OnHeaderClick(name);
  EXPECT_TRUE(name->IsSortedDecreasing());
  // Two clicks that sorted and two that did not: the handler hears of a click whether or not the
  // order changes. A null pRow marks it as a click on a header.
  ASSERT_EQ(seen.size(), 4u);
  for (const ReportNotify& n : seen) {
    EXPECT_EQ(n.code, NM_CLICK);
    EXPECT_EQ(n.pRow, nullptr);
  }
  EXPECT_EQ(seen[2].pColumn, fixed);

  grid.ReleaseSorted();
  EXPECT_FALSE(name->IsSorted());
}

TEST(CKelvoReportControl, RemovedRecordsTakeTheirRowsFocusAndSelectionWithThem) {
  CKelvoReportControl grid;
  grid.AddColumn(new CKelvoReportColumn(0, "a", 40));
  CKelvoReportRecord* first = grid.AddRecord(MakeRecord({"1"}));
  CKelvoReportRecord* second = grid.AddRecord(MakeRecord({"2"}));
  second->GetChilds()->Add(MakeRecord({"2.1"}));
  second->SetExpanded(true);
  grid.Populate();
  ASSERT_EQ(grid.GetRows()->GetCount(), 3);
  EXPECT_EQ(grid.GetFocusedRow(), grid.GetRows()->GetAt(0));  // initial selection
  // Row 2 is the child 2.1. Focusing it replaces the initial selection, so one row is selected and
  // not two.
  grid.SetFocusedRow(grid.GetRows()->GetAt(2));
  EXPECT_EQ(grid.GetSelectedRows()->GetCount(), 1);
  grid.GetRecords()->RemoveRecord(second);  // the child's row goes too
  EXPECT_EQ(grid.GetRows()->GetCount(), 1);
  // The focus is dropped with its row and does not move to the remaining one.
  EXPECT_EQ(grid.GetFocusedRow(), nullptr);
  EXPECT_EQ(grid.GetSelectedRows()->GetCount(), 0);
  EXPECT_EQ(grid.GetRows()->GetAt(0)->GetRecord(), first);
  grid.GetRecords()->RemoveAll();
  EXPECT_EQ(grid.GetRows()->GetCount(), 0);

  grid.GetFooterRecords()->Add(MakeRecord({"合计"}));
  grid.ShowFooterRows(true);
  grid.Populate();
  ASSERT_EQ(grid.GetFooterRows()->GetCount(), 1);
  EXPECT_EQ(grid.GetFooterRows()->GetAt(0)->GetType(), CKelvoReportRow::kFooterRow);
  // Footer rows have a list of their own, and removing a footer record takes its row away at once,
  // without another Populate.
  grid.GetFooterRecords()->RemoveAt(0);
  EXPECT_EQ(grid.GetFooterRows()->GetCount(), 0);
}

TEST(CKelvoReportControl, RemovalsKeepTheOtherRowsInOrderAndARecordIsAddedOnce) {
  CKelvoReportControl grid;
  grid.AddColumn(new CKelvoReportColumn(0, "a", 40));
  std::vector<CKelvoReportRecord*> records;
  for (const char* text : {"r0", "r1", "r2", "r3", "r4"}) records.push_back(grid.AddRecord(MakeRecord({text})));
  // Adding a record that is already in the list hands back the same record and leaves the count at
  // 5.
  EXPECT_EQ(grid.AddRecord(records[1]), records[1]);
  EXPECT_EQ(grid.GetRecords()->GetCount(), 5);
  records[3]->GetChilds()->Add(MakeRecord({"r3.0"}));
  records[3]->SetExpanded(true);
  grid.Populate();
  // Five records and the expanded child of r3 make six rows, so removing r3 below has to take two
  // rows away.
  ASSERT_EQ(grid.GetRows()->GetCount(), 6);
  grid.GetRecords()->RemoveRecord(records[1]);
  grid.GetRecords()->RemoveRecord(records[3]);
  EXPECT_EQ(ShownCaptions(grid, 0), (std::vector<std::string>{"r0", "r2", "r4"}));
  // Positions must close up after removals: r4 moves from position 4 to 2.
  for (int i = 0; i < grid.GetTopRowCount(); ++i) EXPECT_EQ(grid.GetTopRow(i)->GetPositionInParent(), i);
  grid.GetRecords()->RemoveAll();
  EXPECT_EQ(grid.GetRows()->GetCount(), 0);
  EXPECT_EQ(grid.GetTopRowCount(), 0);
}

TEST(CKelvoReportControl, RemovingRecordsAtOnceTakesOnlyThoseOfTheListAndKeepsTheOthersFocus) {
  CKelvoReportControl grid;
  CKelvoReportControl other;
  grid.AddColumn(new CKelvoReportColumn(0, "a", 40));
  std::vector<CKelvoReportRecord*> records;
  for (const char* text : {"r0", "r1", "r2", "r3", "r4"}) records.push_back(grid.AddRecord(MakeRecord({text})));
  records[3]->GetChilds()->Add(MakeRecord({"r3.0"}));
  records[3]->SetExpanded(true);
  CKelvoReportRecord* foreign = other.AddRecord(MakeRecord({"x"}));
  grid.Populate();
  // The child of r3 takes index 4, which puts r4 at index 5.
  grid.SetFocusedRow(grid.GetRows()->GetAt(5));  // r4
  // A record named twice goes once; one of another list stays there.
  EXPECT_EQ(grid.GetRecords()->RemoveRecords({records[3], foreign, records[1], records[3]}), 2);
  EXPECT_EQ(ShownCaptions(grid, 0), (std::vector<std::string>{"r0", "r2", "r4"}));
  for (int i = 0; i < grid.GetTopRowCount(); ++i) EXPECT_EQ(grid.GetTopRow(i)->GetPositionInParent(), i);
  ASSERT_NE(grid.GetFocusedRow(), nullptr);
  // The focus stays with the record and not with the index, as r4 has moved from row 5 to row 2.
  EXPECT_EQ(grid.GetFocusedRow()->GetRecord(), records[4]);
  EXPECT_EQ(grid.GetSelectedRows()->GetCount(), 1);
  EXPECT_EQ(other.GetRecords()->GetAt(0), foreign);
  EXPECT_EQ(grid.GetRecords()->RemoveRecords({records[4]}), 1);
  EXPECT_EQ(grid.GetFocusedRow(), nullptr);
  EXPECT_EQ(grid.GetSelectedRows()->GetCount(), 0);
  EXPECT_EQ(grid.GetRecords()->RemoveRecords({}), 0);
  EXPECT_EQ(ShownCaptions(grid, 0), (std::vector<std::string>{"r0", "r2"}));
}

// A grid of three rows and three columns over a table that counts two columns. The columns must
// exist before the table is filled, because cells are stored under their column pointer.
class VirtualGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) columns.push_back(grid.AddColumn(new CKelvoReportColumn(i, "c", 40)));
    table.SetColumnCount(2);  // the third column is beyond the table
    for (const char* text : {"first", "middle", "last"}) {
      auto* row = new ReportRow();
      for (int c = 0; c < 3; ++c) {
        auto* cell = new ReportCell();
        cell->SetText(text);
        // The third column gets a cell with text too, so an empty result for it can only come from
        // the table's column count.
        row->SetCell(columns[c], cell);
      }
      table.AddRow(row);
    }
    grid.GetPaintManager()->m_clrWindowText.SetCustomValue(MakeColorRef(1, 2, 3));
    grid.GetPaintManager()->m_clrControlBack.SetCustomValue(MakeColorRef(4, 5, 6));
    // The second pair of colours equals the first, so a cell without colours must show the same
    // values whichever pair the grid picks for its row.
    grid.GetPaintManager()->m_clrSecondText.SetCustomValue(MakeColorRef(1, 2, 3));
    grid.GetPaintManager()->m_clrSecondBack.SetCustomValue(MakeColorRef(4, 5, 6));
    grid.SetVirtualMode(new ReportRecord(&table, 3), table.GetRowCount(), 0);
    grid.Populate();
  }
  // Asks the grid how a cell would be drawn. The row is a display index, while the column is an
  // index into columns, the order in which they were added.
  KELVO_REPORTRECORDITEM_METRICS Metrics(int row, int column) {
    KELVO_REPORTRECORDITEM_METRICS m;
    grid.GetItemMetrics(grid.GetRows()->GetAt(row), columns[column], m);
    return m;
  }
  CKelvoReportControl grid;
  std::vector<CKelvoReportColumn*> columns;
  ReportTable table;
};

TEST_F(VirtualGrid, ItemsComeFromTheTableRowAtTheDisplayIndex) {
  EXPECT_EQ(grid.GetRows()->GetCount(), 3);
  EXPECT_EQ(Metrics(0, 0).strText, "first");
  EXPECT_EQ(Metrics(2, 1).strText, "last");
  EXPECT_EQ(Metrics(0, 2).strText, "");  // item index not below the table's column count

  // Only this cell is changed; its left neighbour in the same row is read afterwards to show that
  // nothing spills over.
  ReportCell* cell = table.GetRow(1)->GetCell(columns[1]);
  cell->SetForeColor(MakeColorRef(255, 0, 0));
  cell->SetBackColor(MakeColorRef(0, 0, 255));
  cell->SetDrawStyle(4);
  cell->SetIcon(3);
  cell->SetBold(true);
  const KELVO_REPORTRECORDITEM_METRICS set = Metrics(1, 1);
  EXPECT_EQ(set.clrForeground, MakeColorRef(255, 0, 0));
  EXPECT_EQ(set.clrBackground, MakeColorRef(0, 0, 255));
  EXPECT_EQ(set.nItemDrawStyle, 4);
  EXPECT_EQ(set.nItemIcon, 3);
  ASSERT_NE(set.pFont, nullptr);
  // 700 is the usual font weight for bold and 400 the one for normal text.
  EXPECT_EQ(set.pFont->weight, 700);
  const KELVO_REPORTRECORDITEM_METRICS unset = Metrics(1, 0);  // -1 keeps the grid's own
  EXPECT_EQ(unset.clrForeground, MakeColorRef(1, 2, 3));
  EXPECT_EQ(unset.clrBackground, MakeColorRef(4, 5, 6));
  EXPECT_EQ(unset.nItemDrawStyle, -1);
  EXPECT_EQ(unset.nItemIcon, -1);
  EXPECT_EQ(unset.pFont->weight, 400);
}

TEST_F(VirtualGrid, AHeaderClickLetsTheOwnerSortTheTableAndTheGridReadsTheDirection) {
  int sorts = 0;
  // In virtual mode the grid only reports the header click, told apart by a column without a row.
  // The handler passes no direction to Sort, so a second sort by the same column has to turn it
  // round by itself.
  grid.SetNotifyHandler([&](const ReportNotify& n) {
    if (n.code == NM_CLICK && n.pRow == nullptr && n.pColumn != nullptr) {
      table.Sort(n.pColumn);
      ++sorts;
    }
  });
  grid.OnHeaderClick(columns[0]);  // ascending: "first" < "last" < "middle"
  EXPECT_EQ(Metrics(0, 0).strText, "first");
  EXPECT_EQ(Metrics(2, 0).strText, "middle");
  grid.OnHeaderClick(columns[0]);  // descending: display row 0 is the table's last row
  // The ascending order is first, last, middle; read from the back, display row 0 shows "middle".
  EXPECT_EQ(Metrics(0, 0).strText, "middle");
  EXPECT_FALSE(table.IsAscending());
  EXPECT_EQ(sorts, 2);
  EXPECT_EQ(grid.GetRows()->GetCount(), 3);  // the grid itself reorders nothing
}

TEST_F(VirtualGrid, ANewVirtualRecordReplacesAndFreesTheOldOneAndKeepsTheFocusedIndex) {
  grid.SetFocusedRow(grid.GetRows()->GetAt(2));
  // Two rows remain, so the focused index 2 no longer exists when the new record is set.
  table.RemoveAt(0);
  grid.SetVirtualMode(new ReportRecord(&table, 3), table.GetRowCount());
  grid.Populate();
  EXPECT_EQ(grid.GetRows()->GetCount(), 2);
  ASSERT_NE(grid.GetFocusedRow(), nullptr);  // index 2 is gone: the initial selection takes row 0
  EXPECT_EQ(grid.GetFocusedRow()->GetIndex(), 0);
  // With the initial selection off, the focus found after the next SetVirtualMode can only be the
  // kept index 1, which is still below the row count of 2.
  grid.InitialSelectionEnable(false);
  grid.SetFocusedRow(grid.GetRows()->GetAt(1));
  grid.SetVirtualMode(new ReportRecord(&table, 3), table.GetRowCount());
  ASSERT_NE(grid.GetFocusedRow(), nullptr);
  EXPECT_EQ(grid.GetFocusedRow()->GetIndex(), 1);
  // An index past the last row gives null, so callers can probe without checking the count first.
  EXPECT_EQ(grid.GetRows()->GetAt(5), nullptr);
}

TEST(CKelvoReportControl, DragAndDropNeedsTheSameKeyAndTheRightFlags) {
  struct Case {
    const char* sourceKey;
    int sourceFlags;
    const char* targetKey;
    int targetFlags;
    bool accepted;
  };
  // Besides equal keys, a drop between two grids needs kReportDragOut at the source and
  // kReportDropIn at the target. The fourth case lacks the first and the fifth lacks the second.
  // Two empty keys are equal but still refused, so a grid without a key takes no part.
  for (const Case& c : std::vector<Case>{{"RealList", 7, "RealList", 7, true},
                                         {"RealList", kReportDragOut, "RealList", kReportDropIn, true},
                                         {"RealList", 7, "RealBatch", 7, false},
                                         {"RealList", kReportDragWithin, "RealList", 7, false},
                                         {"RealList", 7, "RealList", kReportDragWithin | kReportDragOut, false},
                                         {"", 7, "", 7, false}}) {
    CKelvoReportControl source, target;
    source.EnableDragDrop(c.sourceKey, c.sourceFlags);
    target.EnableDragDrop(c.targetKey, c.targetFlags);
    EXPECT_EQ(target.CanDropFrom(&source), c.accepted) << c.sourceKey << c.sourceFlags << c.targetKey << c.targetFlags;
  }
  CKelvoReportControl grid;
  grid.EnableDragDrop("RealList", kReportDragWithin);  // rows move within the grid only
  EXPECT_TRUE(grid.CanDropFrom(&grid));
  // Within one grid only kReportDragWithin counts; the right to drag out and the right to drop in
  // do not add up to it.
  grid.EnableDragDrop("RealList", kReportDragOut | kReportDropIn);
  EXPECT_FALSE(grid.CanDropFrom(&grid));
}

TEST(ReportColumnTable, StoredColumnsAreFoundByCaptionWhereverTheUserPutThem) {
  CKelvoReportControl grid;
  // Stored after the user dragged 账号 to the third place and hid 备注.
  AddStoredColumns(grid, {{0, "名称", 90, true}, {1, "动态权益", 110, true}, {2, "账号", 80, true}, {3, "备注", 60, false}});
  // Code that looks up a column by caption keeps working after the user reorders the columns,
  // which a fixed index would not.
  CKelvoReportColumn* account = grid.GetColumns()->Find("账号");
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->GetIndex(), 2);
  EXPECT_EQ(account->GetItemIndex(), 2);
  EXPECT_EQ(account->GetWidth(), 80);
  EXPECT_TRUE(account->IsSortable());
  // Find also returns hidden columns, so a caller that needs a shown one has to ask IsVisible.
  EXPECT_FALSE(grid.GetColumns()->Find("备注")->IsVisible());
  EXPECT_EQ(grid.GetColumns()->Find("账户"), nullptr);  // exact bytes only
  // Moving the column to the front pushes the one that stood there from index 0 to 1.
  grid.GetColumns()->ChangeColumnOrder(0, account);
  EXPECT_EQ(grid.GetColumns()->GetAt(0), account);
  EXPECT_EQ(grid.GetColumns()->Find("名称")->GetIndex(), 1);

  CKelvoReportControl fixed;
  const std::vector<CKelvoReportColumn*> columns =
      AddColumns(fixed, {{"合约", 100}, {"持仓", 60, kAlignRight | kAlignVCenter, kAlignRight, false}});
  ASSERT_EQ(columns.size(), 2u);
  // AddColumns numbers the item indexes in list order, so the second entry reads item 1.
  EXPECT_EQ(columns[1]->GetItemIndex(), 1);
  EXPECT_EQ(columns[1]->GetAlignment(), kAlignRight | kAlignVCenter);
  EXPECT_FALSE(columns[1]->IsSortable());
}

// Notes the id of each message delivered to it, in order of arrival, so a test can compare the
// whole sequence.
class Counter : public WndReceiver {
 public:
  void OnWndMessage(WndMessage& m) override { messages.push_back(m.message); }
  std::vector<uint32_t> messages;
};

TEST(CScrollReportControl, PostsGridScrolledToItsNotifyWindowOnly) {
  Counter owner;
  const WndHandle wnd = WndSystem::Registry().Register(&owner);
  CScrollReportControl grid;
  int told = 0;
  grid.SetNotifyHandler([&](const ReportNotify& n) { told += n.code == KELVO_NM_REPORT_VSCROLL; });
  grid.OnVScroll();  // no notify window: nothing posted
  grid.OnShownRowsChanged();
  // Only the two calls after this line can post, which makes the two messages expected below.
  grid.SetNotifyWnd(wnd);
  grid.OnVScroll();
  grid.OnShownRowsChanged();  // resized, shown or new rows: the same question to the window
  // The messages are posted and not sent, so the owner receives them when the queue is pumped and
  // has none before.
  WndSystem::Queue().Pump();
  EXPECT_EQ(owner.messages, (std::vector<uint32_t>{UM_GridScrolled, UM_GridScrolled}));
  EXPECT_EQ(told, 2);
  // The registry was given a pointer to the local owner and outlives this test, so the handle must
  // go before owner does.
  WndSystem::Registry().Unregister(wnd);
}

}  // namespace
