// The three summaries of a finished query: their fixed columns, how trades
// add up per instrument, direction, offset and hedge (totals), per order and
// per direction and price, and the order of their lines.
#include "CTradeDetailViewTestSupport.h"
#include "ReportAlignment.h"

namespace tradetest {
namespace {

using View = CTradeDetailView;
using Lines = std::vector<std::string>;

class TradeDetailTotalsTest : public TradeDetailViewTest {};

// Each expected string lists the captions with their widths in grid order, so a single comparison
// covers the captions, the widths and the order.
TEST_F(TradeDetailTotalsTest, TheThreeGridsHaveTheirFixedColumns) {
  MakeView();
  const struct {
    int gridId;
    const char* columns;
  } grids[] = {
      {View::kTotalsGridId, "合约 60,买卖 50,开平 50,均价 70,总量 50,投保 50"},
      {View::kOrderGridId, "合约 60,买卖 50,开平 50,均价 70,总量 50,投保 50,报单编号 100"},
      {View::kPriceGridId, "合约 60,买卖 50,均价 70,总量 50"},
  };
  for (const auto& grid : grids) {
    SCOPED_TRACE(grid.gridId);
    std::string columns;
    CKelvoReportColumns* added = m_view->GetGrid(grid.gridId)->GetColumns();
    for (int i = 0; i < added->GetCount(); ++i) {
      CKelvoReportColumn* column = added->GetAt(i);
      // Builds "合约 60,买卖 50" and so on, with a comma before every column but the first.
      columns += (i > 0 ? "," : "") + column->GetCaption() + " " + std::to_string(column->GetWidth());
      EXPECT_EQ(column->GetAlignment(), kAlignLeft | kAlignVCenter);
      EXPECT_TRUE(column->IsSortable());
    }
    EXPECT_EQ(columns, grid.columns);
    // Checks that the table behind the grid has as many columns as the grid shows, since the rows
    // live in the table and RowText reads them through the grid's columns.
    EXPECT_EQ(m_view->GetTable(grid.gridId)->GetColumnCount(), added->GetCount());
  }
}

// The first case averages by volume: (100 × 10 + 103 × 20) / 30 = 102. The price summary keeps
// those two trades apart. It leaves out offset and hedge, so the five closing trades of the second
// case make five totals lines but one price line of volume 5.
TEST_F(TradeDetailTotalsTest, TradesAddUpInEachSummary) {
  const struct {
    const char* name;
    // Given in the order the server answers them. The time of each trade is set because the totals
    // lines are ordered by it, the latest first.
    std::vector<ServerTrade> trades;
    Lines totals;
    Lines orders;
    Lines prices;
  } cases[] = {
      {"two trades of one order average to 102",
       {{.orderSysId = "A1", .price = 100, .volume = 10, .time = "09:01:00"},
        {.orderSysId = "A1", .price = 103, .volume = 20, .time = "09:02:00"}},
       {"rb2405|买|开仓|102.0000|30|投机"},
       {"rb2405|买|开仓|102.0000|30|投机|A1"},
       {"rb2405|买|100.0000|10", "rb2405|买|103.0000|20"}},
      {"close and close today apart, 2, 5 and 6 apart but shown as close",
       {{.orderSysId = "1", .offset = '1', .time = "09:05:00"},
        {.orderSysId = "2", .offset = '3', .time = "09:04:00"},
        {.orderSysId = "3", .offset = '2', .time = "09:03:00"},
        {.orderSysId = "4", .offset = '5', .time = "09:02:00"},
        {.orderSysId = "5", .offset = '6', .time = "09:01:00"}},
       {"rb2405|买|平仓|3500.0000|1|投机", "rb2405|买|平今|3500.0000|1|投机", "rb2405|买|平仓|3500.0000|1|投机",
        "rb2405|买|平仓|3500.0000|1|投机", "rb2405|买|平仓|3500.0000|1|投机"},
       {"rb2405|买|平仓|3500.0000|1|投机|1", "rb2405|买|平今|3500.0000|1|投机|2", "rb2405|买|平仓|3500.0000|1|投机|3",
        "rb2405|买|平仓|3500.0000|1|投机|4", "rb2405|买|平仓|3500.0000|1|投机|5"},
       {"rb2405|买|3500.0000|5"}},
      {"buys and a sell at one price make two price lines, the buy first",
       {{.orderSysId = "1", .direction = '1', .volume = 1, .time = "09:03:00"},
        {.orderSysId = "2", .volume = 2, .time = "09:02:00"},
        {.orderSysId = "3", .volume = 3, .time = "09:01:00"}},
       {"rb2405|卖|开仓|3500.0000|1|投机", "rb2405|买|开仓|3500.0000|5|投机"},
       {"rb2405|卖|开仓|3500.0000|1|投机|1", "rb2405|买|开仓|3500.0000|2|投机|2",
        "rb2405|买|开仓|3500.0000|3|投机|3"},
       {"rb2405|买|3500.0000|5", "rb2405|卖|3500.0000|1"}},
      {"price keys compare as text: 10 before 9.5",
       {{.orderSysId = "1", .price = 9.5, .time = "09:02:00"}, {.orderSysId = "2", .price = 10, .time = "09:01:00"}},
       {"rb2405|买|开仓|9.7500|2|投机"},
       {"rb2405|买|开仓|9.5000|1|投机|1", "rb2405|买|开仓|10.0000|1|投机|2"},
       {"rb2405|买|10.0000|1", "rb2405|买|9.5000|1"}},
      {"an unknown instrument counts in all three",
       {{.instrument = "zz9999"}},
       {"zz9999|买|开仓|3500.0000|1|投机"},
       {"zz9999|买|开仓|3500.0000|1|投机|100"},
       {"zz9999|买|3500.0000|1"}},
      {"an unknown direction shows a sell, an unknown hedge a dash",
       {{.direction = '9', .hedge = '4'}},
       {"rb2405|卖|开仓|3500.0000|1|-"},
       {"rb2405|卖|开仓|3500.0000|1|-|100"},
       {"rb2405|卖|3500.0000|1"}},
      {"totals lines follow their latest trade; order lines their keys",
       {{.instrument = "IF2406", .orderSysId = "B", .time = "09:00:00"},
        {.orderSysId = "A", .time = "10:00:00"},
        {.orderSysId = "C", .time = "08:00:00"}},
       {"rb2405|买|开仓|3500.0000|2|投机", "IF2406|买|开仓|3500.0000|1|投机"},
       {"rb2405|买|开仓|3500.0000|1|投机|A", "IF2406|买|开仓|3500.0000|1|投机|B", "rb2405|买|开仓|3500.0000|1|投机|C"},
       {"IF2406|买|3500.0000|1", "rb2405|买|3500.0000|2"}},
      {"a line that comes to no volume keeps its price",
       {{.orderSysId = "1", .price = 100, .volume = 5, .time = "09:02:00"},
        {.orderSysId = "1", .price = 200, .volume = -5, .time = "09:01:00"}},
       {"rb2405|买|开仓|100.0000|0|投机"},
       {"rb2405|买|开仓|100.0000|0|投机|1"},
       {"rb2405|买|100.0000|5", "rb2405|买|200.0000|-5"}},
  };
  // One view serves all the cases, so each exact comparison also shows that the lines of the case
  // before are gone.
  MakeView();
  // Selects the account that ServerTrade names by default.
  Select("8001");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs a whole round: refresh, one message per trade, then the finish message. The summaries
    // are read only after that last message.
    Query(c.trades);
    // Whole lists are compared, so a missing, extra or misplaced line fails as well as a wrong
    // cell. In the case that comes to no volume, 5 - 5 = 0 leaves nothing to divide by, and the
    // line shows 100.0000, the price of the first trade answered.
    EXPECT_EQ(Rows(View::kTotalsGridId), c.totals);
    EXPECT_EQ(Rows(View::kOrderGridId), c.orders);
    EXPECT_EQ(Rows(View::kPriceGridId), c.prices);
  }
}

TEST_F(TradeDetailTotalsTest, BuysAndOpensAreRedSellsAndClosesGreen) {
  MakeView();
  Select("8001");
  // The sell is at 10:00:00 and the second trade has the default 09:30:00, so the sell is row 0 of
  // the totals and the buy row 1. The look-ups below rely on that order.
  Query({{.orderSysId = "1", .direction = '1', .offset = '3', .time = "10:00:00"}, {.orderSysId = "2"}});
  ReportTable* totals = m_view->GetTable(View::kTotalsGridId);
  CKelvoReportColumns* columns = m_view->GetGrid(View::kTotalsGridId)->GetColumns();
  ReportCell* sell = totals->GetRow(0)->FindCell(columns->Find("买卖"));
  ReportCell* closeToday = totals->GetRow(0)->FindCell(columns->Find("开平"));
  ReportCell* buy = totals->GetRow(1)->FindCell(columns->Find("买卖"));
  ReportCell* open = totals->GetRow(1)->FindCell(columns->Find("开平"));
  // The side cells are checked for colour and draw style, the offset cells for colour alone.
  EXPECT_EQ(sell->GetForeColor(), View::kGreen);
  EXPECT_EQ(sell->GetDrawStyle(), View::kSellDrawStyle);
  EXPECT_EQ(closeToday->GetForeColor(), View::kGreen);
  EXPECT_EQ(buy->GetForeColor(), View::kRed);
  EXPECT_EQ(buy->GetDrawStyle(), View::kBuyDrawStyle);
  EXPECT_EQ(open->GetForeColor(), View::kRed);
  // 均价 sorts by the price, 总量 by the volume; the rows carry no trade.
  EXPECT_EQ(totals->GetRow(0)->FindCell(columns->Find("均价"))->GetDoubleKey(), 3500);
  // The volume is the default of one lot, kept as an integer key, while the average price has a
  // double key.
  EXPECT_EQ(totals->GetRow(0)->FindCell(columns->Find("总量"))->GetIntKey(), 1);
  EXPECT_EQ(totals->GetRow(0)->GetBookmark(), nullptr);
}

// The key is plain text, which is why 10 sorts before 9.5 in the price summary: "0_10.000000" is
// less than "0_9.500000" at the third character. The direction comes first, so buys ('0') precede
// sells ('1').
TEST(TradeDetailPriceKey, DirectionAndSixDecimalsCutTo29Characters) {
  EXPECT_EQ(View::PriceKey('0', 3500), "0_3500.000000");
  EXPECT_EQ(View::PriceKey('1', 9.5), "1_9.500000");
  // 1e25 has 26 digits before the point, so the full key would take 2 + 26 + 7 = 35 characters.
  // The cut to 29 leaves the prefix, the digits and the point.
  EXPECT_EQ(View::PriceKey('0', 1e25).size(), 29u);
}

}  // namespace
}  // namespace tradetest
