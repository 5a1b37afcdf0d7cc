// List 15 read at the start and written at close: the detail grid's columns
// and their alignments, one style for all four grids, what WriteLayout
// stores, and a pane whose columns cannot be read.
#include "CKelvoReportPaintManager.h"
#include "CTradeDetailViewTestSupport.h"
#include "LayoutWriter.h"
#include "ReportAlignment.h"

namespace tradetest {
namespace {

using View = CTradeDetailView;

const int kGrids[] = {View::kDetailGridId, View::kTotalsGridId, View::kOrderGridId, View::kPriceGridId};

class TradeDetailLayoutTest : public TradeDetailViewTest {
 protected:
  // The pane's writes go between Begin and Commit, so what a test reads from the database after
  // Save is the committed layout.
  void Save() {
    LayoutWriter writer(m_db.get(), m_log.get());
    writer.Begin();
    EXPECT_TRUE(m_view->SaveLayout(writer));
    EXPECT_TRUE(writer.Commit());
  }
};

// The numeric columns lie right and the text columns left; a cell adds vertical centring to that
// flag, a header does not. 成交金额 is hidden but still exists, which is why the count is 11.
TEST_F(TradeDetailLayoutTest, TheStoredColumnsWithTheirAlignmentsAndOneStyleForAllGrids) {
  MakeView();
  ASSERT_TRUE(m_view->HasGrids());
  const struct {
    int column;
    int alignment;
    int headerAlignment;
  } columns[] = {
      {View::Instrument, kAlignVCenter | kAlignLeft, kAlignLeft},
      {View::Price, kAlignVCenter | kAlignRight, kAlignRight},
      {View::Volume, kAlignVCenter | kAlignRight, kAlignRight},
      {View::TradeTime, kAlignVCenter | kAlignLeft, kAlignLeft},
      {View::Amount, kAlignVCenter | kAlignRight, kAlignRight},
  };
  for (const auto& c : columns) {
    CKelvoReportColumn* column = m_view->GetDetailColumn(c.column);
    ASSERT_NE(column, nullptr) << View::DetailCaption(c.column);
    EXPECT_EQ(column->GetAlignment(), c.alignment) << column->GetCaption();
    EXPECT_EQ(column->GetHeaderAlignment(), c.headerAlignment) << column->GetCaption();
  }
  EXPECT_FALSE(m_view->GetDetailColumn(View::Amount)->IsVisible());
  EXPECT_EQ(m_view->GetColumnCount(), 11);
  // List 15 as shipped: Arial -14 bold, black on white, the row height from the font.
  const int rowHeight = m_view->GetGrid(View::kDetailGridId)->GetPaintManager()->GetRowHeight();
  for (int grid : kGrids) {
    SCOPED_TRACE(grid);
    CKelvoReportPaintManager* paint = m_view->GetGrid(grid)->GetPaintManager();
    EXPECT_STREQ(paint->GetTextFont().faceName, "Arial");
    EXPECT_EQ(paint->GetTextFont().height, -14);
    EXPECT_EQ(paint->GetTextFont().weight, 700);
    EXPECT_EQ(static_cast<int32_t>(paint->m_clrControlBack), 16777215);
    EXPECT_EQ(paint->GetRowHeight(), rowHeight);
  }
}

// The style is a local copy, so nothing changes until ApplyStyle hands it to all four grids.
// Columns are moved, resized and hidden on the detail grid alone, the one whose columns are
// stored.
TEST_F(TradeDetailLayoutTest, WriteLayoutStoresTheDetailColumnsAndTheStyleWithoutFlashing) {
  MakeView();
  ListStyle style = m_view->GetDetailLayout().GetStyle();
  style.font.SetFaceName("Tahoma");
  style.font.height = -16;
  style.font.weight = 400;
  // Colours are stored as decimal numbers: 0x112233 is 17 × 65536 + 34 × 256 + 51 = 1122867.
  style.foreColor = 0x112233;
  style.backColor = 0xFFEEDD;
  style.rowHeight = 30;
  style.flick = false;
  style.flickColor = 0x00FFFF;
  m_view->ApplyStyle(style);
  for (int grid : kGrids) EXPECT_EQ(m_view->GetGrid(grid)->GetPaintManager()->GetRowHeight(), 30) << grid;
  CKelvoReportControl* detail = m_view->GetGrid(View::kDetailGridId);
  // Moving 合约 from place 0 to 2 shifts 买卖 and 开平 to 0 and 1; the places from 3 on stay. 成交数量 takes
  // the new width, and the hidden 投保 keeps its place and width with a 0 at the end.
  detail->OnColumnMovedFromView(m_view->GetDetailColumn(View::Instrument), 2);
  detail->OnColumnResizedFromView(m_view->GetDetailColumn(View::Volume), 123);
  m_view->GetDetailColumn(View::Hedge)->SetVisible(false);
  Save();
  const std::vector<Stored> stored = StoredColumns(15);
  EXPECT_EQ(stored, (std::vector<Stored>{{"买卖", 0, 100, 1},
                                         {"开平", 1, 100, 1},
                                         {"合约", 2, 100, 1},
                                         {"成交价格", 3, 100, 1},
                                         {"成交数量", 4, 123, 1},
                                         {"投保", 5, 100, 0},
                                         {"成交编号", 6, 100, 1},
                                         {"委托编号", 7, 100, 1},
                                         {"成交时间", 8, 100, 1},
                                         {"合约名", 9, 72, 1},
                                         {"成交金额", 10, 100, 0}}));
  EXPECT_EQ(ListValue(15, "facename"), "Tahoma");
  EXPECT_EQ(ListValue(15, "fontsize"), "-16");
  EXPECT_EQ(ListValue(15, "weight"), "400");
  EXPECT_EQ(ListValue(15, "forecolor"), std::to_string(0x112233));
  EXPECT_EQ(ListValue(15, "backgroundcolor"), std::to_string(0xFFEEDD));
  EXPECT_EQ(ListValue(15, "RowHeight"), "30");
  // The pane does not flash: colour 0 with the flag on, whatever was stored or chosen.
  EXPECT_EQ(ListValue(15, "flickcolor"), "0");
  EXPECT_EQ(ListValue(15, "isflick"), "1");
  // A style that follows the font is stored as 0.
  style.rowHeight = 0;
  // The first save left 30 in the list, so a save that skipped the zero would show.
  m_view->ApplyStyle(style);
  Save();
  EXPECT_EQ(ListValue(15, "RowHeight"), "0");
}

TEST_F(TradeDetailLayoutTest, WithoutItsStoredColumnsThePaneHasNoGridsButKeepsItsTrades) {
  // Renaming the table before the pane is made lets the read of the columns fail while the list's
  // own style can still be read. The grid objects exist without columns, so calls on them stay
  // valid and give no rows. The trades are kept apart from the rows, so grouping, average prices
  // and emptying on another account still work.
  ASSERT_EQ(m_db->Execute("alter table listscolumns rename to listscolumns_gone"), 0);
  MakeView();
  EXPECT_EQ(LogCount("<Error> Read TradeDetail report columns Fail"), 1);
  EXPECT_FALSE(m_view->HasGrids());
  for (int grid : kGrids) EXPECT_EQ(m_view->GetGrid(grid)->GetColumns()->GetCount(), 0) << grid;

  Select("8001");
  Query({{.orderSysId = "1", .time = "09:00:00"}, {.orderSysId = "2", .time = "10:00:00"}});
  for (int grid : kGrids) EXPECT_EQ(m_view->GetTable(grid)->GetRowCount(), 0) << grid;
  EXPECT_EQ(m_view->GetTradeCount(), 2u);
  TradesByOrder byOrder;
  m_view->CollectTradesByOrder(byOrder);
  EXPECT_EQ(byOrder.size(), 2u);
  EXPECT_EQ(m_averagePrices.calls, (std::vector<std::string>{"8001|0001"}));
  Select("8002");
  EXPECT_EQ(m_view->GetTradeCount(), 0u);

  // Its list stays as stored.
  ListStyle style = m_view->GetDetailLayout().GetStyle();
  style.font.height = -20;
  m_view->ApplyStyle(style);
  // Save expects success even here: the pane skips its list without reporting an error, so the new
  // font height is not written and -14 stays stored.
  Save();
  EXPECT_EQ(ListValue(15, "fontsize"), "-14");
}

}  // namespace
}  // namespace tradetest
