// The pane's queries the program's way: 刷新 through the wrapper to the
// client library, the answers back through the cache centre, each
// acknowledged (the centre's clock stands still, so an answer left
// unacknowledged holds back every message after it). Choosing an account,
// the operation-account view's query, trades of another account, the
// account-orders view's average prices and the trades it collects by order.
#include "CTradeDetailViewTestSupport.h"
#include "KVMonitorQueryRecords.h"

namespace tradetest {
namespace {

using View = CTradeDetailView;

template <typename T>
std::string Bytes(const T& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

class TradeDetailQueriesTest : public TradeRoadTest {
 protected:
  void SetUp() override {
    TradeRoadTest::SetUp();
    MakeRoadView();
  }
  // 刷新 and the whole answer of its query; false when the road stopped.
  bool RefreshAnswered(const std::vector<ServerTrade>& trades, size_t queriesSoFar) {
    m_view->OnRefresh();
    TradeQueries(queriesSoFar + 1);
    Answer(LastTradeQueryId(), trades);
    return Settle();
  }
  VirtualAccount* OperationAccount(const char* id) {
    AddOperationAccount(id);
    return m_accounts->GetAccounts().find(id)->second.get();
  }
};

class TradeDetailStartTest : public TradeRoadTest {};

TEST_F(TradeDetailStartTest, TheStartTitlesThePaneTakesSlot11AndTellsTheFrame) {
  sessiontest::TestWindow mainWindow(false);
  m_frame.mainWnd = mainWindow.Handle();
  MakeRoadView();
  EXPECT_EQ(m_api->GetWnd(SlotTradeDetailView), m_view->GetWnd());
  EXPECT_EQ(m_frame.pane.title, View::kTitle);
  EXPECT_FALSE(m_view->IsRefreshEnabled());
  EXPECT_FALSE(m_view->IsQuerying());
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return mainWindow.Count(UM_ViewReady) == 1; }));
  const std::string log = LogText();
  const size_t begin = log.find("[UI] [TradeDet View Init]");
  ASSERT_NE(begin, std::string::npos);
  EXPECT_NE(log.find("[UI] [TradeDet View Init end]", begin), std::string::npos);
}

TEST_F(TradeDetailQueriesTest, RefreshSendsTheShownAccountsQuery) {
  const struct {
    const char* name;
    const char* account;
    const char* broker;
    const char* sentAccount;  // at most 12 characters
    const char* sentBroker;   // at most 10 characters, none for an operation account
  } cases[] = {
      {"fund account", "8001", "0001", "8001", "0001"},
      {"operation account", "v1", "", "v1", ""},
      {"long ids are cut", "1234567890123", "12345678901", "123456789012", "1234567890"},
  };
  size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Select(c.account, c.broker);
    m_view->OnRefresh();
    ++sent;
    const std::vector<sessiontest::ClientCall> queries = TradeQueries(sent);
    ASSERT_EQ(queries.size(), sent);
    QryTradeField expected;
    std::memset(&expected, 0, sizeof expected);
    std::strcpy(expected.InvestorID, c.sentAccount);
    std::strcpy(expected.BrokerID, c.sentBroker);
    EXPECT_EQ(queries.back().record, Bytes(expected));
    EXPECT_TRUE(m_view->IsQuerying());
    Answer(queries.back().requestId, {});
    ASSERT_TRUE(Settle());
  }
}

TEST_F(TradeDetailQueriesTest, RefreshWhileQueryingSendsNothingUntilTheEndOrAReLogin) {
  Select("8001");
  m_view->OnRefresh();
  m_view->OnRefresh();
  ASSERT_EQ(TradeQueries(1).size(), 1u);
  // The query shows its progress row until the first trade comes.
  EXPECT_EQ(DetailColumnTexts(View::Instrument), (std::vector<std::string>{"正在查询 8001"}));
  EXPECT_TRUE(m_view->IsQuerying());
  // After a new login the cut-off query no longer blocks 刷新.
  m_view->ClearQuerying();
  m_view->OnRefresh();
  EXPECT_EQ(TradeQueries(2).size(), 2u);
}

TEST_F(TradeDetailQueriesTest, TheSameAccountKeepsItsRowsAnotherEmptiesThemAndTheTrades) {
  Select("8001");
  ASSERT_TRUE(RefreshAnswered({{.orderSysId = "7", .time = "09:00:00"}, {.orderSysId = "8", .time = "10:00:00"}}, 0));
  ASSERT_EQ(m_view->GetTable(View::kDetailGridId)->GetRowCount(), 3);
  EXPECT_EQ(m_frame.pane.title, "成交明细 账户: 8001");

  Select("8001");
  EXPECT_EQ(m_view->GetTable(View::kDetailGridId)->GetRowCount(), 3);
  EXPECT_EQ(m_view->GetTradeCount(), 2u);

  // Another account while a query runs: the pane empties and 刷新 is free.
  m_view->OnRefresh();
  TradeQueries(2);
  Select("v1", "");
  EXPECT_EQ(m_frame.pane.title, "成交明细 账户: v1");
  EXPECT_EQ(m_view->GetBrokerId(), "");
  EXPECT_FALSE(m_view->IsQuerying());
  for (int grid : {View::kDetailGridId, View::kTotalsGridId, View::kOrderGridId, View::kPriceGridId})
    EXPECT_EQ(m_view->GetTable(grid)->GetRowCount(), 0) << grid;
  EXPECT_EQ(m_view->GetTradeCount(), 0u);
  TradesByOrder byOrder{{"stale", {}}};
  m_view->CollectTradesByOrder(byOrder);
  EXPECT_TRUE(byOrder.empty());
}

TEST_F(TradeDetailQueriesTest, TradesOfAnotherAccountAreDroppedAndAcknowledged) {
  Select("8001");
  m_view->OnRefresh();
  const int requestId = TradeQueries(1).back().requestId;
  // The old account's query still answering after a change of account.
  Answer(requestId, {{.account = "8002", .orderSysId = "1"}, {.account = "8001", .orderSysId = "2"}});
  ASSERT_TRUE(Settle());
  EXPECT_EQ(DetailColumnTexts(View::OrderSysId), (std::vector<std::string>{"2", ""}));
  EXPECT_EQ(LogCount("<Warn> TradeDetail trade of [8002] dropped: the pane shows [8001]"), 1);

  // Before any account is chosen nothing is shown.
  m_view.reset();
  MakeRoadView();
  Answer(requestId, {{.account = "8001"}});
  ASSERT_TRUE(Settle());
  EXPECT_EQ(m_view->GetTradeCount(), 0u);
}

TEST_F(TradeDetailQueriesTest, AnAnswerWithoutTradesLeavesTheEndRowAlone) {
  Select("8001");
  ASSERT_TRUE(RefreshAnswered({{.time = "09:00:00"}}, 0));
  ASSERT_TRUE(RefreshAnswered({}, 1));
  EXPECT_EQ(DetailColumnTexts(View::Instrument), (std::vector<std::string>{View::kEndText}));
  for (int grid : {View::kTotalsGridId, View::kOrderGridId, View::kPriceGridId})
    EXPECT_EQ(m_view->GetTable(grid)->GetRowCount(), 0) << grid;
  EXPECT_FALSE(m_view->IsQuerying());
  EXPECT_FALSE(m_view->IsFirstAnswerPending());
}

TEST_F(TradeDetailQueriesTest, TheOperationAccountViewsQueryIsShownForItsAccount) {
  Select("8001", "0001");
  VirtualAccount* account = OperationAccount("v1");
  Deliver(UM_BeginQryTrade, WndPayload(), reinterpret_cast<intptr_t>(account));
  EXPECT_EQ(m_view->GetAccountId(), "v1");
  // An operation account has no broker id, whatever was shown before.
  EXPECT_EQ(m_view->GetBrokerId(), "");
  EXPECT_EQ(m_frame.pane.title, "成交明细 账户: v1");
  EXPECT_EQ(DetailColumnTexts(View::Instrument), (std::vector<std::string>{"正在查询 v1"}));
  EXPECT_TRUE(m_view->IsQuerying());
  EXPECT_TRUE(m_view->IsFirstAnswerPending());
  // While it runs a second one is ignored.
  VirtualAccount* other = OperationAccount("v2");
  Deliver(UM_BeginQryTrade, WndPayload(), reinterpret_cast<intptr_t>(other));
  EXPECT_EQ(m_view->GetAccountId(), "v1");

  // The operation-account view sent the query itself; its answer is shown here.
  Answer(77, {{.account = "v1"}});
  ASSERT_TRUE(Settle());
  EXPECT_EQ(DetailColumnTexts(View::Instrument), (std::vector<std::string>{"rb2405", View::kEndText}));
  EXPECT_EQ(m_averagePrices.calls, (std::vector<std::string>{"v1|"}));
  EXPECT_EQ(m_clients.back()->Named("ReqQryTrade").size(), 0u);
}

TEST_F(TradeDetailQueriesTest, EachShownQueryRefreshesTheOrdersAveragePrices) {
  Select("8001", "0001");
  ASSERT_TRUE(RefreshAnswered({{.time = "09:00:00"}}, 0));
  ASSERT_TRUE(RefreshAnswered({}, 1));
  EXPECT_EQ(m_averagePrices.calls, (std::vector<std::string>{"8001|0001", "8001|0001"}));
}

TEST_F(TradeDetailQueriesTest, TradesByOrderAreGroupedLatestFirstIntoAnEmptiedMap) {
  Select("8001");
  ASSERT_TRUE(RefreshAnswered({{.tradeId = "t1", .orderSysId = "  9", .time = "09:00:00"},
                               {.tradeId = "t2", .orderSysId = "5", .time = "21:30:00"},
                               {.tradeId = "t3", .orderSysId = "  9", .time = "10:00:00"},
                               {.tradeId = "t4", .orderSysId = "5", .time = "00:10:00"}},
                              0));
  TradesByOrder byOrder{{"old", {}}};
  m_view->CollectTradesByOrder(byOrder);
  ASSERT_EQ(byOrder.size(), 2u);
  std::vector<std::string> grouped;
  for (const auto& [order, trades] : byOrder) {
    std::string ids = "[" + order + "]";
    for (const TradeField& trade : trades) ids += std::string(" ") + trade.TradeID;
    grouped.push_back(ids);
  }
  // Keyed untrimmed, as received; each order's trades latest first.
  EXPECT_EQ(grouped, (std::vector<std::string>{"[  9] t3 t1", "[5] t4 t2"}));
}

}  // namespace
}  // namespace tradetest
