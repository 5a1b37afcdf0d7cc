// What the account-orders pane asks the risk server, with the bytes the
// client library is given, and which answers it keeps: the shown account's
// rows of the query it sent last, nothing of another account, of an older
// query or of an empty answer's zeroed end.
#include "AccountOrderViewTestSupport.h"

namespace ordertest {
namespace {

using namespace AccountOrderColumns;

// One call the client library should have received. The record is compared as raw bytes, so a
// stray byte in padding or after a string's end fails the test as well as a wrong field.
struct Expected {
  const char* name;
  std::string record;
  int requestId;
};

// The view exists, with no account chosen, before each test body runs. A test that needs other
// account managers or no forced-close right has to use the base fixture and call MakeView itself.
class AccountOrderQueriesTest : public AccountOrderViewTest {
 protected:
  void SetUp() override {
    AccountOrderViewTest::SetUp();
    MakeView();
  }
  // SentQueries logs in and lets the queue run, so this goes after the last refresh whose query is
  // expected. The sizes are asserted first because the loop indexes expected; a failed assert
  // leaves only this helper, and the calling test goes on.
  void ExpectSent(const std::vector<Expected>& expected) {
    const std::vector<ClientCall> sent = SentQueries();
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].name, expected[i].name) << i;
      EXPECT_EQ(sent[i].record, expected[i].record) << i;
      EXPECT_EQ(sent[i].requestId, expected[i].requestId) << i;
    }
  }
};

TEST_F(AccountOrderQueriesTest, EachQueryAsksForTheShownAccountAndAFundAccountsBrokerToo) {
  std::vector<Expected> expected;
  m_view->OnRefresh();  // no account yet: nothing
  Select("8001");
  m_view->OnRefresh();
  // The id is read right after the refresh, because the next query of the same kind replaces it.
  expected.push_back({"ReqQryOrder", Bytes(OrderQuery("8001")), m_view->GetOrdersRequestId()});
  m_view->SetStatusFilter(CAccountOrderView::FilterUntraded);
  m_view->OnRefresh();
  expected.push_back({"ReqQryUnTradeOrder", Bytes(OrderQuery("8001")), m_view->GetUntradedRequestId()});
  // The untraded filter set under 8001 still holds after this choice, and kind 4 brings the broker
  // id into the query.
  Select("8002", "0001", 4);
  m_view->OnRefresh();
  expected.push_back({"ReqQryUnTradeOrder", Bytes(OrderQuery("8002", "0001")), m_view->GetUntradedRequestId()});
  // This filter has no query of its own: the pane asks for the orders just as it does without a
  // filter.
  m_view->SetStatusFilter(CAccountOrderView::FilterCancelled);
  m_view->OnRefresh();
  expected.push_back({"ReqQryOrder", Bytes(OrderQuery("8002", "0001")), m_view->GetOrdersRequestId()});
  // 所有行权: the exercise orders, then the orders as well.
  Select("8003");
  m_view->OnExecCheck();
  m_view->OnRefresh();
  expected.push_back({"ReqQryExecOrder", Bytes(ExecQuery("8003")), m_view->GetExecRequestId()});
  expected.push_back({"ReqQryOrder", Bytes(OrderQuery("8003")), m_view->GetOrdersRequestId()});
  // One for each OnRefresh, the first without an account included. That first call sends no query
  // and the last sends two, which is why six queries are expected as well.
  EXPECT_EQ(m_trades.refreshes, 6);
  ExpectSent(expected);
  EXPECT_TRUE(m_prompt.GetAsked().empty());
}

TEST_F(AccountOrderQueriesTest, AFundAccountsExerciseOrdersAreRefusedAndNothingIsAsked) {
  Select("8001");
  m_view->OnExecCheck();
  m_view->OnRefresh();
  // Puts a row in the exercise grid, so that the empty grid checked below proves it was cleared.
  AnswerExec({Exec("e1")});
  ASSERT_EQ(m_view->GetExecTable()->GetRowCount(), 1);
  // Both ids are taken before the fund account is chosen, so they belong to 8001's queries.
  const int execId = m_view->GetExecRequestId();
  const int ordersId = m_view->GetOrdersRequestId();
  Select("8002", "0001", 4);
  // The exercise check is still on from 8001, so this refresh brings up the prompt and holds back
  // the orders query too.
  m_view->OnRefresh();
  EXPECT_EQ(Asked(), (std::vector<std::string>{CAccountOrderView::kFundExecText}));
  EXPECT_EQ(m_view->GetExecTable()->GetRowCount(), 0);
  // The trade pane was refreshed all the same; of this pane only the first two went.
  EXPECT_EQ(m_trades.refreshes, 2);
  ExpectSent({{"ReqQryExecOrder", Bytes(ExecQuery("8001")), execId},
              {"ReqQryOrder", Bytes(OrderQuery("8001")), ordersId}});
}

TEST_F(AccountOrderQueriesTest, TwoRefreshesSendTwoQueriesAndOnlyTheSecondsAnswerIsKept) {
  Select("8001");
  m_view->OnRefresh();
  const int first = m_view->GetOrdersRequestId();
  m_view->OnRefresh();
  const int second = m_view->GetOrdersRequestId();
  EXPECT_NE(first, second);
  // Sends one row and one end under the first id. The row logs the first warning below and the end
  // the second, so each is counted once.
  AnswerOrders({Order("1", '3')}, first);
  EXPECT_EQ(m_view->GetOrderCount(), 0u);
  EXPECT_EQ(LogCount("<Warn> CAccountOrderView:Requestid no Different"), 1);
  EXPECT_EQ(LogCount("<Warn> RequestID different"), 1);
  AnswerOrders({Order("2", '3')}, second);
  EXPECT_EQ(ShownOrders(), (std::vector<std::string>{"2"}));
  ExpectSent({{"ReqQryOrder", Bytes(OrderQuery("8001")), first}, {"ReqQryOrder", Bytes(OrderQuery("8001")), second}});
}

// An answer of an older query of each kind is freed with its own warning and
// changes nothing on show.
TEST_F(AccountOrderQueriesTest, StaleAnswersOfEachKindAreDroppedWithTheirWarning) {
  Select("8001");
  m_view->OnExecCheck();
  m_view->OnRefresh();
  AnswerExec({Exec("e1")});
  AnswerOrders({Order("1", '3')});
  // The texts are matched as the view logs them, spelling included. The untraded row's warning
  // differs from its end's only by a second space after <Warn>.
  const struct {
    uint32_t message;
    bool exec;
    const char* warning;
  } cases[] = {
      {UM_RspQryOrder, false, "<Warn> CAccountOrderView:Requestid no Different"},
      {UM_RspQryOrderFinish, false, "<Warn> RequestID different"},
      {UM_RspQryUnTradeOrder, false, "<Warn>  RequestID is Deffirent"},
      {UM_RspQryUnTradeOrderFinish, false, "<Warn> RequestID is Deffirent"},
      {UM_RspQryExecOrder, true, "<Warn> CAccountOrderView RequestID Different"},
      {UM_RspQryExecOrderFinish, true, "<Warn> RequestID different"},
  };
  // One id serves all six messages, so it must differ from the current orders, untraded and
  // exercise ids alike.
  const int stale = m_view->GetOrdersRequestId() + 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Counted afresh for each case because the ends of the orders and exercise queries log the
    // same text: a fixed count of 1 would fail at the last case.
    const int before = LogCount(c.warning);
    // The payload's type has to fit the message: an exercise row carries an ExecOrderField, the
    // other rows an OrderField, and an end carries nothing.
    if (c.message == UM_RspQryExecOrder)
      Deliver(c.message, WndPayload(std::make_unique<ExecOrderField>(Exec("e9"))), stale);
    else if (c.message == UM_RspQryOrder || c.message == UM_RspQryUnTradeOrder)
      Row(c.message, Order("9", '3'), stale);
    else
      Deliver(c.message, WndPayload(), stale);
    EXPECT_EQ(LogCount(c.warning), before + 1);
    EXPECT_EQ(ShownOrders(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(m_view->GetOrderCount(), 1u);
    // Order "1" came with the orders query, but its status '3' puts it among the untraded orders
    // too, so both counts are 1.
    EXPECT_EQ(m_view->GetUntradedCount(), 1u);
    EXPECT_EQ(m_view->GetExecCount(), 1u);
    EXPECT_EQ(m_view->GetExecTable()->GetRowCount(), 1);
  }
}

TEST_F(AccountOrderQueriesTest, RowsOfAnotherAccountAndTheZeroedEndOfAnEmptyAnswerAreFreed) {
  Select("8001");
  m_view->OnExecCheck();
  m_view->OnRefresh();
  ExecOrderField emptyExec;
  std::memset(&emptyExec, 0, sizeof emptyExec);
  // The zeroed record has an empty InvestorID, which is not 8001, and e1 belongs to 8002, so one
  // row of three stays.
  AnswerExec({Exec("e1", "8002"), emptyExec, Exec("e2")});
  EXPECT_EQ(m_view->GetExecCount(), 1u);
  EXPECT_EQ(ExecText(0, ExecOrderRef), "e2");
  OrderField empty;
  std::memset(&empty, 0, sizeof empty);
  // Account 80012 begins with 8001, so order "3" is dropped only if the whole id is compared and
  // not just its start.
  AnswerOrders({Order("1", '3', "8002"), empty, Order("2", '3'), Order("3", '3', "80012")});
  EXPECT_EQ(m_view->GetOrderCount(), 1u);
  EXPECT_EQ(ShownOrders(), (std::vector<std::string>{"2"}));
}

// The operation-account pane's 查询报单: the query goes at once, for the
// account without a broker id; the pane's own 1074 then marks it querying,
// so 刷新 asks nothing more until the answer has ended.
TEST_F(AccountOrderQueriesTest, ShowAccountOrdersAsksAtOnceAndQueriesUntilTheAnswerEnds) {
  // Starts from a fund account so that the broker id has something to lose when 8001 is shown.
  Select("8002", "0001", 4);
  m_view->ShowAccountOrders("8001");
  const int asked = m_view->GetOrdersRequestId();
  EXPECT_EQ(m_view->GetAccountId(), "8001");
  EXPECT_EQ(m_view->GetBrokerId(), "");
  // The mark travels through the message queue, so it is not set until the queue is pumped.
  EXPECT_FALSE(m_view->IsQuerying());
  WndSystem::Queue().Pump();
  EXPECT_TRUE(m_view->IsQuerying());
  m_view->OnRefresh();
  m_view->ShowAccountOrders("8001");
  WndSystem::Queue().Pump();
  // Neither the refresh nor the second ShowAccountOrders took a new id, though both still
  // refreshed the trade pane: two shows and one refresh make three.
  EXPECT_EQ(m_view->GetOrdersRequestId(), asked);
  EXPECT_EQ(m_trades.refreshes, 3);
  AnswerOrders({Order("1", '3')});
  EXPECT_FALSE(m_view->IsQuerying());
  EXPECT_EQ(ShownOrders(), (std::vector<std::string>{"1"}));
  // The answer's end has cleared the mark, so this refresh sends the second of the two queries
  // expected below.
  m_view->OnRefresh();
  ExpectSent({{"ReqQryOrder", Bytes(OrderQuery("8001")), asked},
              {"ReqQryOrder", Bytes(OrderQuery("8001")), m_view->GetOrdersRequestId()}});
  m_view->ClearQuerying();
  EXPECT_FALSE(m_view->IsQuerying());
}

TEST_F(AccountOrderQueriesTest, ChoosingAnotherAccountEmptiesThePaneAndEndsItsQueryTheSameKeepsIt) {
  Select("8001");
  m_view->OnRefresh();
  AnswerOrders({Order("1", '3')});
  EXPECT_EQ(m_frame.pane.GetTitle(), "所有报单 账户: 8001");
  m_view->ShowAccountOrders("8001");
  WndSystem::Queue().Pump();
  ASSERT_TRUE(m_view->IsQuerying());
  // Choosing the account already shown must not end a running query, or a second one could go out
  // beside it.
  Select("8001");
  EXPECT_TRUE(m_view->IsQuerying());
  EXPECT_EQ(m_view->GetOrderCount(), 0u);  // emptied by 查询报单, not by the choice
  // Ends the query and fills the grid again, so the next choice of 8001 can show that rows survive
  // it as well.
  AnswerOrders({Order("1", '3')});
  Select("8001");
  EXPECT_EQ(ShownOrders(), (std::vector<std::string>{"1"}));
  m_view->ShowAccountOrders("8001");
  WndSystem::Queue().Pump();
  // The query begun above is still unanswered here, so the mark can only have been cleared by the
  // change of account.
  Select("8002", "0001", 4);
  EXPECT_FALSE(m_view->IsQuerying());
  EXPECT_EQ(m_view->GetOrdersTable()->GetRowCount(), 0);
  EXPECT_EQ(m_view->GetOrderCount(), 0u);
  EXPECT_EQ(m_view->GetUntradedCount(), 0u);
  EXPECT_EQ(m_view->GetBrokerId(), "0001");
  EXPECT_EQ(m_frame.pane.GetTitle(), "所有报单 账户: 8002");
}

}  // namespace
}  // namespace ordertest
