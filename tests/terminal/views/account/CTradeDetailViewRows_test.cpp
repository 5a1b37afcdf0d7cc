// The detail grid's rows: the time key that orders a trading day from its
// night session, the cells of a trade's row, the rows of a finished query
// latest first with the end row last, and what a trade of an unknown
// instrument and a layout without some captions leave.
#include "CKelvoReportHeader.h"
#include "CTradeDetailViewTestSupport.h"

namespace tradetest {
namespace {

using View = CTradeDetailView;

// The key is the time read as a number HHMMSS, less 240000 from 20:00:00 on: 21:05:30 gives 210530
// - 240000 = -29470, while 19:59:59 stays 195959. The evening thus sorts before 00:30:00 (3000)
// and the day. A text without exactly three parts gives 0.
TEST(TradeDetailTimeKey, NightHoursComeBeforeTheHoursAfterMidnight) {
  const struct {
    const char* time;
    int32_t key;
  } cases[] = {
      {"20:00:00", -40000}, {"21:05:30", -29470}, {"23:59:59", -4041}, {"00:30:00", 3000},
      {"02:30:00", 23000},  {"09:00:00", 90000},  {"19:59:59", 195959}, {"09:05", 0},
      {"", 0},              {"1:2:3:4", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(View::TradeTimeKey(c.time), c.key) << c.time;
}

class TradeDetailRowsTest : public TradeDetailViewTest {};

// In the table -1 means that the cell keeps its default: no colour, no draw style or no sort key.
// Price keys are hundredths, so 3512.4 gives 351240. The order id keeps its leading space in the
// text though its key is 345. The amount's text has a thousands separator, so it sorts by the
// plain number in the double key.
TEST_F(TradeDetailRowsTest, EachCellOfATradeRow) {
  const struct {
    const char* name;
    ServerTrade trade;
    int column;
    const char* text;
    int32_t fore;
    int32_t drawStyle;
    int32_t intKey;
    double doubleKey;
  } cases[] = {
      {"buy", {.direction = '0'}, View::Direction, "买", View::kRed, View::kBuyDrawStyle, -1, -1},
      {"sell", {.direction = '1'}, View::Direction, "卖", View::kGreen, View::kSellDrawStyle, -1, -1},
      {"other direction", {.direction = '2'}, View::Direction, "", -1, -1, -1, -1},
      {"open", {.offset = '0'}, View::Offset, "开仓", View::kRed, -1, -1, -1},
      {"close", {.offset = '1'}, View::Offset, "平仓", View::kGreen, -1, -1, -1},
      {"forced", {.offset = '2'}, View::Offset, "强平", View::kGreen, -1, -1, -1},
      {"close today", {.offset = '3'}, View::Offset, "平今", View::kGreen, -1, -1, -1},
      {"close yesterday", {.offset = '4'}, View::Offset, "平昨", View::kGreen, -1, -1, -1},
      {"forced reduction", {.offset = '5'}, View::Offset, "强减", View::kGreen, -1, -1, -1},
      {"local forced", {.offset = '6'}, View::Offset, "强平", View::kGreen, -1, -1, -1},
      {"other offset", {.offset = '7'}, View::Offset, "", -1, -1, -1, -1},
      {"speculation", {.hedge = '1'}, View::Hedge, "投机", -1, -1, -1, -1},
      {"arbitrage", {.hedge = '2'}, View::Hedge, "套利", -1, -1, -1, -1},
      {"hedge", {.hedge = '3'}, View::Hedge, "套保", -1, -1, -1, -1},
      {"other hedge", {.hedge = '9'}, View::Hedge, "", -1, -1, -1, -1},
      {"trade id trimmed", {.tradeId = "  0012 "}, View::TradeId, "0012", -1, -1, 12, -1},
      {"order as received", {.orderSysId = " 345"}, View::OrderSysId, " 345", -1, -1, 345, -1},
      {"whole price", {.price = 3512}, View::Price, "3512", -1, -1, 351200, -1},
      {"price of a 0.2 tick", {.instrument = "IF2406", .price = 3512.4}, View::Price, "3512.4", -1, -1, 351240, -1},
      {"volume", {.volume = 7}, View::Volume, "7", -1, -1, 7, -1},
      {"night time", {.time = "21:05:30"}, View::TradeTime, "21:05:30", -1, -1, -29470, -1},
      {"instrument", {}, View::Instrument, "rb2405", -1, -1, -1, -1},
      {"instrument name", {}, View::InstrumentName, "螺纹钢2405", -1, -1, -1, -1},
      // Hidden as shipped, and filled all the same: multiple 10 × 7 lots × 3512.
      {"amount", {.price = 3512, .volume = 7}, View::Amount, "245,840.00", -1, -1, -1, 245840},
  };
  MakeView();
  Select("8001");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each query replaces the rows of the one before, so row 0 is this case's trade and the end
    // row follows it.
    Query({c.trade});
    ReportCell* cell = DetailCell(0, c.column);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetText(), c.text);
    EXPECT_EQ(cell->GetForeColor(), c.fore);
    EXPECT_EQ(cell->GetDrawStyle(), c.drawStyle);
    EXPECT_EQ(cell->GetIntKey(), c.intKey);
    EXPECT_EQ(cell->GetDoubleKey(), c.doubleKey);
    // The row points at the trade it shows.
    const auto* trade = static_cast<const TradeField*>(m_view->GetTable(View::kDetailGridId)->GetRow(0)->GetBookmark());
    // The bookmark leads from a row back to its trade. The end row has none, so code that reads
    // bookmarks must allow for null.
    ASSERT_NE(trade, nullptr);
    EXPECT_STREQ(trade->InstrumentID, c.trade.instrument);
  }
}

TEST_F(TradeDetailRowsTest, AQueryShowsItsTradesLatestFirstOverTheNightAndTheEndRowLast) {
  MakeView();
  Select("8001");
  // The trades arrive out of order. Their keys are -4041, 90000, -29470, 145900 and 3000, so
  // falling order gives the trades 4, 2, 5, 1, 3.
  Query({{.tradeId = "1", .time = "23:59:59"},
         {.tradeId = "2", .time = "09:00:00"},
         {.tradeId = "3", .time = "21:05:30"},
         {.tradeId = "4", .time = "14:59:00"},
         {.tradeId = "5", .time = "00:30:00"}});
  EXPECT_EQ(DetailColumnTexts(View::TradeTime),
            (std::vector<std::string>{"14:59:00", "09:00:00", "00:30:00", "23:59:59", "21:05:30", ""}));
  EXPECT_EQ(DetailColumnTexts(View::Instrument).back(), View::kEndText);
  ReportCell* end = DetailCell(5, View::TradeTime);
  ASSERT_NE(end, nullptr);
  // The end row is sorted by its key like the trades. That key must lie below -29470, the lowest
  // trade key here, or the row would land among them.
  EXPECT_EQ(end->GetIntKey(), View::kEndRowTimeKey);
  EXPECT_EQ(m_view->GetTable(View::kDetailGridId)->GetRow(5)->GetBookmark(), nullptr);

  // A header click sorts: rising puts the end row first, a second click
  // (latest first) puts it last again.
  CKelvoReportControl* grid = m_view->GetGrid(View::kDetailGridId);
  CKelvoReportColumn* time = m_view->GetDetailColumn(View::TradeTime);
  // After the query the rows stand latest first, yet the first click on this column sorts rising.
  grid->OnHeaderClick(time);
  EXPECT_EQ(DetailColumnTexts(View::Instrument).front(), View::kEndText);
  EXPECT_EQ(DetailColumnTexts(View::TradeTime)[1], "21:05:30");
  grid->OnHeaderClick(time);
  EXPECT_EQ(DetailColumnTexts(View::Instrument).back(), View::kEndText);
  EXPECT_EQ(DetailColumnTexts(View::TradeTime).front(), "14:59:00");
}

TEST_F(TradeDetailRowsTest, TheEndRowHasNoTimeKeyWhileTheTimeColumnIsHidden) {
  // Changed before MakeView because the columns are read when the pane is made.
  ASSERT_EQ(m_db->Execute("update listscolumns set isvisible=0 where listid=15 and ExtenName='成交时间'"), 0);
  MakeView();
  Select("8001");
  Query({{.time = "09:00:00"}});
  ASSERT_EQ(m_view->GetTable(View::kDetailGridId)->GetRowCount(), 2);
  // The hidden column still exists, so its cell can be fetched, but it got neither text nor key.
  // The hidden 成交金额 differs: its cell is filled.
  EXPECT_EQ(DetailCell(1, View::TradeTime)->GetIntKey(), -1);
  // A hidden column's cell stays empty.
  EXPECT_EQ(DetailCell(0, View::TradeTime)->GetText(), "");
}

TEST_F(TradeDetailRowsTest, ATradeOfAnUnknownInstrumentHasNoRowButIsKept) {
  MakeView();
  Select("8001");
  // The missing row concerns the grid alone. The trade still counts in GetTradeCount and is found
  // under its order 7, so the number of rows says nothing about the number of trades.
  Query({{.instrument = "zz9999", .orderSysId = "7", .time = "10:00:00"}, {.orderSysId = "8", .time = "09:00:00"}});
  EXPECT_EQ(DetailColumnTexts(View::Instrument), (std::vector<std::string>{"rb2405", View::kEndText}));
  EXPECT_EQ(m_view->GetTradeCount(), 2u);
  TradesByOrder byOrder;
  m_view->CollectTradesByOrder(byOrder);
  EXPECT_EQ(byOrder.size(), 2u);
  EXPECT_EQ(byOrder.count("7"), 1u);
}

TEST_F(TradeDetailRowsTest, ALayoutWithoutSomeCaptionsSkipsTheirCells) {
  // A column can be lacking in two ways. A deleted caption leaves no column, so GetDetailColumn
  // gives null and the cell is skipped; an invisible one stays in the row as an empty cell, the
  // gap between 2 and 1 in the row text below.
  ASSERT_EQ(m_db->Execute("delete from listscolumns where listid=15 and ExtenName in ('合约名','成交金额')"), 0);
  ASSERT_EQ(m_db->Execute("update listscolumns set isvisible=0 where listid=15 and ExtenName='投保'"), 0);
  MakeView();
  EXPECT_EQ(m_view->GetDetailColumn(View::InstrumentName), nullptr);
  EXPECT_EQ(m_view->GetDetailColumn(View::Amount), nullptr);
  Select("8001");
  Query({{.price = 3512, .volume = 2}});
  // Nine columns: the hidden 投保 keeps an empty cell.
  EXPECT_EQ(RowText(View::kDetailGridId, 0), "rb2405|买|开仓|3512|2||1|100|09:30:00");
}

}  // namespace
}  // namespace tradetest
