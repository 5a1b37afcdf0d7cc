// Pushed orders and average fill prices: a push of a listed order leaves the
// untraded copies, moves to the end of the queue and lists the whole queue;
// any other push changes nothing. When the table lists that queue already,
// a push makes only its own row, and the table is still what a rebuild of
// every row makes. The trade-detail pane's trades give each order its
// average price, again whenever that pane's query of the shown account is
// shown.
#include <algorithm>

#include "AccountOrderViewTestSupport.h"
#include "CKelvoReportControl.h"

namespace ordertest {
namespace {

using namespace AccountOrderColumns;
using Strings = std::vector<std::string>;

class AccountOrderPushesTest : public AccountOrderViewTest {
 protected:
  void SetUp() override {
    AccountOrderViewTest::SetUp();
    MakeView();
    Select("8001");
  }
  // Each row of the orders table, top first: every column's cell with its
  // text, keys, colour and style.
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> rows;
    for (int i = 0; i < m_view->GetOrdersTable()->GetRowCount(); ++i) {
      std::string row;
      for (int column = 0; column < AccountOrderColumns::Count; ++column) {
        const ReportCell* cell = Cell(i, column);
        if (cell == nullptr) {
          row += "<none>;";
          continue;
        }
        row += cell->GetText() + "/" + std::to_string(cell->GetIntKey()) + "/" + std::to_string(cell->GetDoubleKey()) +
               "/" + std::to_string(cell->GetForeColor()) + "/" + std::to_string(cell->GetDrawStyle()) + ";";
      }
      rows.push_back(row);
    }
    return rows;
  }
  // Queued latest first: A (untraded), B (filled), C (partly filled), D (no order number).
  static std::vector<OrderField> Book() {
    return {Order("A", '3', "8001", "10:00:00"), Order("B", '0', "8001", "09:00:00"),
            Order("C", '1', "8001", "08:00:00"), Order("", 'a', "8001", "07:00:00")};
  }
};

TEST_F(AccountOrderPushesTest, APushOfAQueuedOrderOrAnyOtherChangesWhatTheTableSays) {
  OrderField cancelled = Order("A", '5');
  OrderField otherAccount = Order("Z", '5', "8002");
  OrderField unknown = Order("Q", '0');
  OrderField noNumber = Order("", '5');
  const struct {
    const char* name;
    int filter;
    const OrderField* push;
    Strings shown;
    unsigned long untraded;
    const char* statusOfLast;  // of the last row, null: not checked
  } cases[] = {
      // The push goes to the tail of the queue and every order is listed.
      {"filled filter", CAccountOrderView::FilterFilled, &cancelled, {"B", "C", "", "A"}, 2, "撤单"},
      {"all", CAccountOrderView::FilterAll, &cancelled, {"B", "C", "", "A"}, 2, "撤单"},
      {"untraded", CAccountOrderView::FilterUntraded, &cancelled, {"C"}, 1, nullptr},
      // Nothing it matches: the filter stays, nothing moves.
      {"another account", CAccountOrderView::FilterFilled, &otherAccount, {"B"}, 3, nullptr},
      {"not listed", CAccountOrderView::FilterFilled, &unknown, {"B"}, 3, nullptr},
      {"no order number", CAccountOrderView::FilterAll, &noNumber, {"A", "B", "C", ""}, 3, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_view->SetStatusFilter(CAccountOrderView::FilterAll);
    m_view->OnRefresh();
    AnswerOrders(Book());
    if (c.filter == CAccountOrderView::FilterUntraded) {
      m_view->SetStatusFilter(c.filter);
      m_view->OnRefresh();
      AnswerUntraded({Order("A", '3', "8001", "10:00:00"), Order("C", '1', "8001", "08:00:00")});
    } else {
      m_view->SetStatusFilter(c.filter);
      m_view->OnRefresh();
      AnswerOrders(Book());
    }
    m_view->OnRtnOrder(*c.push);
    EXPECT_EQ(ShownOrders(), c.shown);
    EXPECT_EQ(m_view->GetUntradedCount(), c.untraded);
    EXPECT_EQ(m_view->GetOrderCount(), 4u);
    if (c.statusOfLast != nullptr) EXPECT_EQ(Text(static_cast<int>(c.shown.size()) - 1, Status), c.statusOfLast);
    EXPECT_EQ(Total(nullptr), "合计:");
  }
}

// Pushes one after another under each filter and after what makes the rows
// differ from a rebuild (a header sort, new trades, an instrument learnt):
// the rows end as a rebuild of the queue the push lists makes them, cell by
// cell, and the total row sums them.
TEST_F(AccountOrderPushesTest, PushedRowsEndAsARebuildOfTheListedQueueMakesThem) {
  const auto book = [] {
    std::vector<OrderField> orders = {
        Order("A", '3', "8001", "10:00:00"), Order("B", '0', "8001", "09:00:00"),
        Order("C", '1', "8001", "08:00:00"), Order("D", '3', "8001", "07:30:00", "zz9999"),
        Order("E", '1', "8001", "07:00:00"), Order("E", '3', "8001", "06:00:00"),
        Order("F", '5', "8001", "05:00:00"), Order("G", '3', "8001", "04:00:00"),
        Order("H", '3', "8001", "03:00:00", "zz9999")};
    // One number at two exchanges: a push finds the first in queue order.
    std::strcpy(orders[5].ExchangeID, "DCE");
    return orders;
  };
  const auto pushed = [](const char* sysId, char status, int traded) {
    OrderField order = Order(sysId, status);
    order.VolumeTraded = traded;
    order.VolumeTotal = 3 - traded;
    std::strcpy(order.UpdateTime, "11:00:00");
    return order;
  };
  const std::vector<OrderField> pushes = {pushed("A", '0', 3), pushed("E", '5', 1), pushed("C", '0', 3),
                                          pushed("A", '5', 3), pushed("D", '5', 0), pushed("E", '0', 3)};
  enum Before { Nothing, HeaderSort, NewTrades, InstrumentLearnt };
  const struct {
    const char* name;
    int filter;
    Before before;
  } cases[] = {
      {"all", CAccountOrderView::FilterAll, Nothing},
      {"filled: the first push drops the filter", CAccountOrderView::FilterFilled, Nothing},
      {"untraded", CAccountOrderView::FilterUntraded, Nothing},
      {"sorted by a header", CAccountOrderView::FilterAll, HeaderSort},
      {"new trades of a queued order", CAccountOrderView::FilterAll, NewTrades},
      // Last: the instrument stays learnt.
      {"an instrument learnt", CAccountOrderView::FilterAll, InstrumentLearnt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_trades.trades.clear();
    MakeView();
    Select("8001");
    m_trades.Add("A", '0', 100, 1);
    m_trades.Add("B", '0', 101, 1);
    m_trades.Add("C", '0', 102, 1);
    m_view->SetStatusFilter(c.filter);
    m_view->OnRefresh();
    if (c.filter == CAccountOrderView::FilterUntraded) {
      std::vector<OrderField> queued;
      for (const OrderField& order : book())
        if (order.OrderStatus == '1' || order.OrderStatus == '3') queued.push_back(order);
      AnswerUntraded(queued);
    } else {
      AnswerOrders(book());
    }
    switch (c.before) {
      case HeaderSort:
        // Earliest first, unlike the queue.
        m_view->GetOrdersGrid()->OnHeaderClick(m_view->GetSlot(InsertTime));
        ASSERT_EQ(ShownOrders().front(), "G");
        break;
      case NewTrades: {
        // A queued row keeps its price: only a rebuild shows G's new trade.
        m_trades.Add("G", '0', 110, 1);
        m_view->RefreshAveragePrices("8001", "");
        const Strings ids = ShownOrders();
        const int g = static_cast<int>(std::find(ids.begin(), ids.end(), "G") - ids.begin());
        ASSERT_EQ(Text(g, AveragePrice), "0");
        break;
      }
      case InstrumentLearnt:
        m_instruments->AddInstrument(MakeFutures("zz9999", "zz", "SHFE", 1, 10));
        break;
      case Nothing:
        break;
    }
    for (const OrderField& order : pushes) m_view->OnRtnOrder(order);
    const std::vector<std::string> shown = Snapshot();
    long long traded = 0, original = 0, untraded = 0;
    for (int i = 0; i < m_view->GetOrdersTable()->GetRowCount(); ++i) {
      const OrderField* order = CAccountOrderView::OrderOf(m_view->GetOrdersTable()->GetRow(i));
      traded += order->VolumeTraded;
      original += order->VolumeTotalOriginal;
      untraded += order->VolumeTotal;
    }
    EXPECT_EQ(Total(m_view->GetSlot(VolumeTraded)), std::to_string(traded));
    EXPECT_EQ(Total(m_view->GetSlot(VolumeOriginal)), std::to_string(original));
    EXPECT_EQ(Total(m_view->GetSlot(VolumeTotal)), std::to_string(untraded));
    if (c.filter != CAccountOrderView::FilterUntraded) m_view->SetStatusFilter(CAccountOrderView::FilterAll);
    m_view->RebuildByFilter();
    EXPECT_EQ(shown, Snapshot());
  }
}

TEST_F(AccountOrderPushesTest, ThePushedOrdersVolumesReachTheTotalRow) {
  m_view->OnRefresh();
  AnswerOrders(Book());
  ASSERT_EQ(Total(m_view->GetSlot(VolumeTraded)), "4");
  OrderField filled = Order("A", '0');
  filled.VolumeTraded = 3;
  filled.VolumeTotal = 0;
  m_view->OnRtnOrder(filled);
  EXPECT_EQ(Total(m_view->GetSlot(VolumeTraded)), "6");
  EXPECT_EQ(Total(m_view->GetSlot(VolumeTotal)), "6");
}

// 10 lots at 100 and 20 at 103 bought: 102. Sells of a buy order take their
// amount off without counting; sells only give 0, logged; no trades 0.
TEST_F(AccountOrderPushesTest, AnOrdersAveragePriceComesFromItsTradesOfTheTradePane) {
  m_trades.Add("A", '0', 100, 10);
  m_trades.Add("A", '0', 103, 20);
  m_trades.Add("B", '0', 100, 10);
  m_trades.Add("B", '1', 50, 4);
  m_trades.Add("C", '1', 100, 1);
  std::vector<OrderField> book = Book();
  book[0].VolumeTraded = 30;
  m_view->OnRefresh();
  AnswerOrders(book);
  ASSERT_EQ(ShownOrders(), (Strings{"A", "B", "C", ""}));
  const struct {
    int row;
    const char* average;
    double key;
    const char* amount;
  } cases[] = {
      {0, "102", 102, "30,600.00"},  // 10 × 102 × 30
      {1, "80", 80, "800.00"},       // (1000 - 200) / 10
      {2, "0", 0, "0.00"},
      {3, "0", 0, "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.row, AveragePrice), c.average) << c.row;
    EXPECT_DOUBLE_EQ(Cell(c.row, AveragePrice)->GetDoubleKey(), c.key) << c.row;
    EXPECT_EQ(Text(c.row, TradeAmount), c.amount) << c.row;
  }
  // C's trades are all sells; the order without trades says nothing.
  EXPECT_EQ(LogCount("<error> wrong num ,is 0"), 1);
}

// The trade pane's call after each shown trade query rewrites the prices of
// the filled and partly filled rows, only for the pair on show, with the
// orders listed as 全部 or 全部成交.
TEST_F(AccountOrderPushesTest, RefreshAveragePricesRewritesOnlyForTheShownAccountAndItsLists) {
  const struct {
    const char* name;
    const char* account;
    const char* broker;
    int filter;
    bool exec;
    bool rewritten;
  } cases[] = {
      {"the pair", "8002", "0001", CAccountOrderView::FilterAll, false, true},
      {"filled", "8002", "0001", CAccountOrderView::FilterFilled, false, true},
      {"no broker", "8002", "", CAccountOrderView::FilterAll, false, false},
      {"another broker", "8002", "0002", CAccountOrderView::FilterAll, false, false},
      {"another account", "8001", "0001", CAccountOrderView::FilterAll, false, false},
      {"cancelled", "8002", "0001", CAccountOrderView::FilterCancelled, false, false},
      {"exercise shown", "8002", "0001", CAccountOrderView::FilterAll, true, false},
  };
  Select("8002", "0001", 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_trades.trades.clear();
    m_view->SetStatusFilter(CAccountOrderView::FilterAll);
    if (m_view->IsExecChecked()) m_view->OnExecCheck();
    m_view->OnRefresh();
    AnswerOrders({Order("A", '1', "8002"), Order("B", '3', "8002", "08:00:00")});
    ASSERT_EQ(Text(0, AveragePrice), "0");
    m_trades.Add("A", '0', 104, 2);
    m_trades.Add("B", '0', 104, 2);
    m_view->SetStatusFilter(c.filter);
    if (c.exec) m_view->OnExecCheck();
    m_view->RefreshAveragePrices(c.account, c.broker);
    EXPECT_EQ(Text(0, AveragePrice), c.rewritten ? "104" : "0");
    EXPECT_EQ(Text(0, TradeAmount), c.rewritten ? "1,040.00" : "0.00");
    // A row still queued and untraded keeps its price.
    EXPECT_EQ(Text(1, AveragePrice), "0");
  }
}

}  // namespace
}  // namespace ordertest
