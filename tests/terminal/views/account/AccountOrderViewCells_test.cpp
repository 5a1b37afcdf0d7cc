// What a row of the orders grid and of the exercise grid shows: status,
// offset, hedge and direction texts and colours, amounts in the instrument's
// price format, the sort keys, the order of the queue by its time keys, and
// no row for an instrument the store does not know.
#include "AccountOrderViewTestSupport.h"
#include "CKelvoReportHeader.h"

namespace ordertest {
namespace {

using namespace AccountOrderColumns;

// Shared path of these tests: an order record is built, given to the pane as the answer to a
// refresh, and the resulting row is read back cell by cell as text, colour, draw style and sort
// key. The tests check both the known codes and what an unlisted code falls back to.
class AccountOrderCellsTest : public AccountOrderViewTest {
 protected:
  void SetUp() override {
    AccountOrderViewTest::SetUp();
    // An order whose instrument is not in the store gets no row, so IF2406 has to be there before
    // an order of it is answered. The 300 is the multiplier that the order amount is checked with.
    m_instruments->AddInstrument(MakeFutures("IF2406", "IF", "CFFEX", 0.2, 300));
    MakeView();
    Select("8001");
  }
  // The one row of an order shown alone.
  void ShowOne(const OrderField& order) {
    // The refresh comes first because the answer is given to the query it starts. The function
    // returns void since ASSERT_EQ can only be used in such a function.
    m_view->OnRefresh();
    AnswerOrders({order});
    ASSERT_EQ(m_view->GetOrdersTable()->GetRowCount(), 1);
  }
};

// An unlisted status such as x has a text of its own, 非法状态, and does not borrow 未知 from status a,
// though both share one colour.
TEST_F(AccountOrderCellsTest, EachStatusHasItsTextAndColour) {
  const struct {
    char status;
    const char* text;
    int32_t color;
  } cases[] = {
      {'0', "全部成交", 0x008000},         {'1', "部分成交还在队列中", 0x808000},
      {'2', "部分成交不在队列中", 0x408040}, {'3', "未成交还在队列中", 0xFF0000},
      {'4', "未成交不在队列中", 0x804040},   {'5', "撤单", 0x008080},
      {'a', "未知", 0x0000FF},             {'b', "尚未触发", 0x0000FF},
      {'c', "已触发", 0x0000FF},           {'d', "已提交", 0x0000FF},
      {'x', "非法状态", 0x0000FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    ShowOne(Order("100", c.status));
    EXPECT_EQ(Text(0, Status), c.text);
    EXPECT_EQ(Cell(0, Status)->GetForeColor(), c.color);
  }
}

// Direction and hedge have catch-all branches: direction 7 reads as 卖 like 1, and hedge 9 as 套保
// like 3. An unlisted offset, here 9, is named 未知 instead.
TEST_F(AccountOrderCellsTest, OffsetHedgeAndDirectionTextsAndColours) {
  const struct {
    const char* offsets;
    int swap;
    // For a swap the colour goes by the first leg: 01 gives 开平 in the colour of 开仓, 10 gives 平开 in
    // the colour of 平仓.
    char hedge;
    char direction;
    const char* offsetText;
    int32_t offsetColor;
    const char* hedgeText;
    const char* directionText;
    int32_t directionColor;
    int32_t drawStyle;
  } cases[] = {
      {"0", 0, '1', '0', "开仓", 0x0000FF, "投机", "买", 0x0000FF, 4},
      {"1", 0, '2', '1', "平仓", 0x008000, "套利", "卖", 0x008000, 6},
      {"2", 0, '3', '1', "强平", 0x008000, "套保", "卖", 0x008000, 6},
      {"3", 0, '9', '0', "平今", 0x008000, "套保", "买", 0x0000FF, 4},
      {"4", 0, '1', '0', "平昨", 0x008000, "投机", "买", 0x0000FF, 4},
      {"5", 0, '1', '0', "强减", 0x008000, "投机", "买", 0x0000FF, 4},
      {"6", 0, '1', '0', "本地强平", 0x008000, "投机", "买", 0x0000FF, 4},
      {"9", 0, '1', '7', "未知", 0x008000, "投机", "卖", 0x008000, 6},
      // The grid names one leg of a two-leg order; a swap both.
      {"01", 0, '1', '0', "开仓", 0x0000FF, "投机", "买", 0x0000FF, 4},
      {"01", 1, '1', '0', "开平", 0x0000FF, "投机", "买", 0x0000FF, 4},
      {"10", 1, '1', '0', "平开", 0x008000, "投机", "买", 0x0000FF, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.offsets) + " swap " + std::to_string(c.swap));
    OrderField order = Order("100", '3');
    std::strcpy(order.CombOffsetFlag, c.offsets);
    order.IsSwapOrder = c.swap;
    order.CombHedgeFlag[0] = c.hedge;
    order.Direction = c.direction;
    ShowOne(order);
    EXPECT_EQ(Text(0, Offset), c.offsetText);
    EXPECT_EQ(Cell(0, Offset)->GetForeColor(), c.offsetColor);
    EXPECT_EQ(Text(0, Hedge), c.hedgeText);
    EXPECT_EQ(Text(0, Direction), c.directionText);
    EXPECT_EQ(Cell(0, Direction)->GetForeColor(), c.directionColor);
    EXPECT_EQ(Cell(0, Direction)->GetDrawStyle(), c.drawStyle);
  }
}

TEST_F(AccountOrderCellsTest, NumbersFollowThePriceFormatAndSortByTheirKeys) {
  OrderField order = Order("  000123", '1', "8001", "21:05:00", "IF2406");
  order.LimitPrice = 3512.4;
  order.VolumeTotalOriginal = 5;
  order.VolumeTraded = 2;
  order.VolumeTotal = 3;
  std::strcpy(order.ExchangeID, "CFFEX");
  ShowOne(order);
  EXPECT_EQ(Text(0, Instrument), "IF2406");
  EXPECT_EQ(Text(0, Price), "3512.4");
  // The price key is the price times 100 as an integer: 3512.4 gives 351240.
  EXPECT_EQ(Cell(0, Price)->GetIntKey(), 351240);
  EXPECT_EQ(Text(0, VolumeTraded), "2手");
  EXPECT_EQ(Cell(0, VolumeTraded)->GetIntKey(), 2);
  EXPECT_EQ(Text(0, OrderSysId), "  000123");
  // The text keeps the padding as received, while the key is the number in it, so the column sorts
  // by value and not by leading blanks or zeros.
  EXPECT_EQ(Cell(0, OrderSysId)->GetIntKey(), 123);
  EXPECT_EQ(Text(0, VolumeTotal), "3手");
  // Unlike the traded and original volumes, whose keys are the plain lots, this key is the lots
  // times 100: 3 gives 300.
  EXPECT_EQ(Cell(0, VolumeTotal)->GetIntKey(), 300);
  EXPECT_EQ(Text(0, VolumeOriginal), "5手");
  EXPECT_EQ(Cell(0, VolumeOriginal)->GetIntKey(), 5);
  EXPECT_EQ(Text(0, InsertTime), "21:05:00");
  // The key is the time read as HHMMSS, less 240000 for a night session: 210500 - 240000 = -29500.
  EXPECT_EQ(Cell(0, InsertTime)->GetIntKey(), -29500);
  // Without an update time the insert time stands in, with its key.
  EXPECT_EQ(Text(0, UpdateTime), "21:05:00");
  EXPECT_EQ(Cell(0, UpdateTime)->GetIntKey(), -29500);
  EXPECT_EQ(Text(0, Exchange), "中国金融交易所");
  EXPECT_EQ(Text(0, InstrumentName), "IF2406");
  // 300 × 5 × 3512.4; no trades: no average price and no traded amount.
  EXPECT_EQ(Text(0, OrderAmount), "5,268,600.00");
  EXPECT_DOUBLE_EQ(Cell(0, OrderAmount)->GetDoubleKey(), 5268600.0);
  // The order itself says 2 lots were traded, yet both figures stay zero: they do not come from
  // VolumeTraded.
  EXPECT_EQ(Text(0, AveragePrice), "0.0");
  EXPECT_EQ(Text(0, TradeAmount), "0.00");
  EXPECT_EQ(LogCount("wrong num"), 0);

  std::strcpy(order.UpdateTime, "09:01:02");
  ShowOne(order);
  EXPECT_EQ(Text(0, UpdateTime), "09:01:02");
  // A day time is not shifted: 9 × 10000 + 1 × 100 + 2 = 90102.
  EXPECT_EQ(Cell(0, UpdateTime)->GetIntKey(), 90102);
}

// The queue runs latest first by the row key, in which a night session
// comes before the day; the time column sorts by the same key, a time
// without three parts keeping no key.
TEST_F(AccountOrderCellsTest, NightOrdersComeAfterTheDayInTheQueueAndBeforeItInTheTimeSort) {
  const struct {
    const char* sysId;
    const char* time;
    // No valid time can yield -1: the latest night time, 23:59:59, gives 235959 - 240000 = -4041.
    int cellKey;  // -1: none
  } orders[] = {
      {"1", "09:00:00", 90000}, {"2", "21:05:00", -29500}, {"3", "23:30:00", -7000}, {"4", "02:00:00", 20000},
      {"5", "14:59:59", 145959}, {"6", "", -1},            {"7", "20:00:00", -40000}, {"8", "9:30", -1},
  };
  std::vector<OrderField> answer;
  for (const auto& o : orders) answer.push_back(Order(o.sysId, '3', "8001", o.time));
  m_view->OnRefresh();
  AnswerOrders(answer);
  // Row keys 145959, 90000, 20000, then the two without a time (1), then the night.
  const std::vector<std::string> queued = ShownOrders();
  // Orders 6 and 8 share one row key, so positions 3 and 4 are left unchecked; only the three on
  // either side have a fixed order.
  ASSERT_EQ(queued.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(queued.begin(), queued.begin() + 3), (std::vector<std::string>{"5", "1", "4"}));
  EXPECT_EQ(std::vector<std::string>(queued.begin() + 5, queued.end()), (std::vector<std::string>{"3", "2", "7"}));
  // Rows are matched to the table by order number, since the queue does not keep the order of the
  // answer.
  for (int i = 0; i < 8; ++i)
    for (const auto& o : orders)
      if (Text(i, OrderSysId) == o.sysId) EXPECT_EQ(Cell(i, InsertTime)->GetIntKey(), o.cellKey) << o.time;

  CKelvoReportColumn* time = m_view->GetSlot(InsertTime);
  // One click sorts ascending by cell key. The two cells with -1 fall between the night's -7000
  // and the 20000 of 02:00:00, so the middle pair is again left out.
  m_view->GetOrdersGrid()->OnHeaderClick(time);
  const std::vector<std::string> sorted = ShownOrders();
  EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.begin() + 3), (std::vector<std::string>{"7", "2", "3"}));
  EXPECT_EQ(std::vector<std::string>(sorted.begin() + 5, sorted.end()), (std::vector<std::string>{"4", "1", "5"}));
}

// The order without a row still counts in the queue, which is why 全撤 can reach it. The total of 3
// is the volume of order 2 alone.
TEST_F(AccountOrderCellsTest, AnOrderOfAnUnknownInstrumentGetsNoRowNorAShareOfTheTotal) {
  m_view->OnRefresh();
  AnswerOrders({Order("1", '3', "8001", "09:00:00", "zz9999"), Order("2", '3')});
  EXPECT_EQ(ShownOrders(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(m_view->GetOrderCount(), 2u);
  EXPECT_EQ(Total(m_view->GetSlot(VolumeOriginal)), "3");
}

TEST_F(AccountOrderCellsTest, AnExerciseOrderShowsItsCodesAsTexts) {
  // The pane is switched to exercise orders before the refresh, so that the query answered below
  // is theirs.
  m_view->OnExecCheck();
  m_view->OnRefresh();
  ExecOrderField sell = Exec("e1");
  sell.OffsetFlag = '0';
  sell.HedgeFlag = '2';
  sell.PosiDirection = '1';
  sell.ActionType = '2';
  sell.ExecResult = '7';
  std::strcpy(sell.CancelTime, "10:30:00");
  std::strcpy(sell.StatusMsg, "已撤");
  ExecOrderField other = Exec("e2", "8001", "09:00:00");
  other.ActionType = '9';
  // Unlisted codes fall back differently here: action type 9 shows 未知, while result x leaves its
  // cell empty.
  other.ExecResult = 'x';
  AnswerExec({sell, other});
  ASSERT_EQ(m_view->GetExecTable()->GetRowCount(), 2);
  const std::vector<std::string> first = {"e1", "rb2405C3600", "开仓", "套利", "卖", "2", "放弃", "10:00:00", "10:30:00",
                                          "没有执行权限", "已撤"};
  const std::vector<std::string> second = {"e2", "rb2405C3600", "平仓", "投机", "买", "2", "未知", "09:00:00", "",
                                           "", ""};
  // Both lists must hold exactly ExecCount texts in slot order; a column added to the grid needs
  // an entry in each, or the index runs past their end.
  for (int column = 0; column < ExecCount; ++column) {
    EXPECT_EQ(ExecText(0, column), first[column]) << column;
    EXPECT_EQ(ExecText(1, column), second[column]) << column;
  }
  // 卖 and 开仓 have the same colours here as in the orders grid.
  EXPECT_EQ(m_view->GetExecTable()->GetRow(0)->FindCell(m_view->GetExecSlot(ExecDirection))->GetForeColor(), 0x008000);
  EXPECT_EQ(m_view->GetExecTable()->GetRow(0)->FindCell(m_view->GetExecSlot(ExecOffset))->GetForeColor(), 0x0000FF);
  EXPECT_EQ(m_view->GetExecTotalRecord()->GetItem(0)->GetCaption(), "查询结束");
}

}  // namespace
}  // namespace ordertest
