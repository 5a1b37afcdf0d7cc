// Forced cancels: the bytes of the action the client library is given, with
// a request id of its own; which orders a double click, 强撤 and 全撤 cancel,
// what each asks and says; nothing while disconnected or without the right;
// and the copies the local-orders pane finds a cancelled order by.
#include "AccountOrderViewTestSupport.h"
#include "CKelvoReportControl.h"
#include "ReportNotify.h"

namespace ordertest {
namespace {

using namespace AccountOrderColumns;

class AccountOrderCancelTest : public AccountOrderViewTest {
 protected:
  void Start(bool right = true, bool login = true) {
    MakeView(right);
    if (login) Login();
    Select("8001");
  }
  void Click(int code, int row) {
    CKelvoReportControl* grid = m_view->GetOrdersGrid();
    grid->OnRowClick(code, row >= 0 ? grid->GetTopRow(row) : nullptr, nullptr, 5, 5);
  }
  void DoubleClick(int row = 0) { Click(NM_DBLCLK, row); }
  void ForceCancel(int row = 0) {
    if (row >= 0) Click(NM_CLICK, row);
    m_view->OnForceCancel();
  }
  std::vector<ClientCall> Actions() { return SentActions(); }
  // The action a cancel of the order sends.
  static InputOrderActionField ExpectedAction(const OrderField& order) {
    InputOrderActionField action;
    std::memset(&action, 0, sizeof action);
    std::strcpy(action.BrokerID, order.BrokerID);
    std::strcpy(action.InvestorID, order.InvestorID);
    std::strcpy(action.OrderRef, order.OrderRef);
    action.RequestID = order.RequestID;
    action.FrontID = order.FrontID;
    action.SessionID = order.SessionID;
    std::strcpy(action.ExchangeID, order.ExchangeID);
    std::strcpy(action.OrderSysID, order.OrderSysID);
    action.ActionFlag = 'F';
    std::strcpy(action.UserID, order.UserID);
    std::strcpy(action.InstrumentID, order.InstrumentID);
    return action;
  }
};

// A partly filled order still queued, double-clicked by a user with the
// right and confirmed: exactly the action record, its request id the
// order's, the call's a new one.
TEST_F(AccountOrderCancelTest, AConfirmedDoubleClickSendsTheOrdersActionWithANewRequestId) {
  Start();
  OrderField order = Order("  1234567", '1');
  std::strcpy(order.BrokerID, "0001");
  m_view->OnRefresh();
  AnswerOrders({order});
  const int queryId = m_view->GetOrdersRequestId();
  DoubleClick();
  EXPECT_EQ(Asked(), (std::vector<std::string>{CAccountOrderView::kCancelQuestion}));
  const std::vector<ClientCall> sent = Actions();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].record.size(), 456u);
  EXPECT_EQ(sent[0].record, Bytes(ExpectedAction(order)));
  EXPECT_GT(sent[0].requestId, queryId);
  EXPECT_NE(sent[0].requestId, order.RequestID);
}

// Texts that fill their fields to the last byte are cut to the action's.
TEST_F(AccountOrderCancelTest, TheActionCutsEachTextToItsField) {
  Start();
  OrderField order = Order("1", '3', "123456789012");
  std::memset(order.BrokerID, 'B', sizeof order.BrokerID);
  std::memset(order.OrderRef, 'R', sizeof order.OrderRef);
  std::memset(order.ExchangeID, 'E', sizeof order.ExchangeID);
  std::memset(order.OrderSysID, 'S', sizeof order.OrderSysID);
  std::memset(order.UserID, 'U', sizeof order.UserID);
  std::memset(order.InstrumentID, 'I', sizeof order.InstrumentID);
  Select("123456789012");
  m_view->OnRefresh();
  AnswerOrders({order});
  // Its instrument is unknown, so it has no row; 全撤 cancels what is queued.
  ASSERT_EQ(m_view->GetOrderCount(), 1u);
  m_view->OnAllCancel();
  const std::vector<ClientCall> sent = Actions();
  ASSERT_EQ(sent.size(), 1u);
  InputOrderActionField action;
  std::memcpy(&action, sent[0].record.data(), sizeof action);
  EXPECT_EQ(std::string(action.BrokerID), std::string(10, 'B'));
  EXPECT_EQ(std::string(action.InvestorID), "123456789012");
  EXPECT_EQ(std::string(action.OrderRef), std::string(12, 'R'));
  EXPECT_EQ(std::string(action.ExchangeID), std::string(8, 'E'));
  EXPECT_EQ(std::string(action.OrderSysID), std::string(20, 'S'));
  EXPECT_EQ(std::string(action.UserID), std::string(15, 'U'));
  EXPECT_EQ(std::string(action.InstrumentID), std::string(30, 'I'));
  EXPECT_EQ(action.OrderActionRef, 0);
  EXPECT_EQ(action.LimitPrice, 0);
  EXPECT_EQ(action.VolumeChange, 0);
}

TEST_F(AccountOrderCancelTest, WhatEachWayOfCancellingSendsAsksAndCopies) {
  Start();
  enum Way { Double, Button, All };
  const char* const question = CAccountOrderView::kCancelQuestion;
  const char* const refused = CAccountOrderView::kNotCancellableText;
  const struct {
    const char* name;
    std::vector<char> statuses;  // one order each, listed in this order
    Way way;
    int row;  // -1: outside the rows, or no row selected
    int answer;
    std::vector<std::string> asked;
    size_t sent;
    size_t copies;
  } cases[] = {
      {"double click, yes", {'1'}, Double, 0, KelvoPrompt::kYes, {question}, 1, 1},
      {"double click, no", {'3'}, Double, 0, KelvoPrompt::kNo, {question}, 0, 1},
      {"double click, filled", {'0'}, Double, 0, KelvoPrompt::kYes, {refused}, 0, 1},
      {"double click, cancelled", {'5'}, Double, 0, KelvoPrompt::kYes, {refused}, 0, 1},
      {"double click, submitted", {'d'}, Double, 0, KelvoPrompt::kYes, {question}, 1, 1},
      {"double click, not triggered", {'b'}, Double, 0, KelvoPrompt::kYes, {question}, 1, 1},
      {"double click, triggered", {'c'}, Double, 0, KelvoPrompt::kYes, {question}, 1, 1},
      {"double click, unknown", {'a'}, Double, 0, KelvoPrompt::kYes, {question}, 1, 1},
      {"double click outside the rows", {'3'}, Double, -1, KelvoPrompt::kYes, {}, 0, 0},
      {"button, queued", {'3'}, Button, 0, KelvoPrompt::kYes, {question}, 1, 1},
      {"button, partly filled, no", {'1'}, Button, 0, KelvoPrompt::kNo, {question}, 0, 1},
      {"button, submitted", {'d'}, Button, 0, KelvoPrompt::kYes, {refused}, 0, 1},
      {"button, unknown", {'a'}, Button, 0, KelvoPrompt::kYes, {refused}, 0, 1},
      {"button without a selected row", {'3'}, Button, -1, KelvoPrompt::kYes, {}, 0, 0},
      // Asks nothing; every queued order of the queue, in its order.
      {"all", {'3', '5', 'a'}, All, 0, KelvoPrompt::kNo, {}, 2, 2},
      {"all, none queued", {'0', '2', '4', 'd'}, All, 0, KelvoPrompt::kNo, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OrderField> orders;
    for (size_t i = 0; i < c.statuses.size(); ++i) {
      const std::string time = "09:00:0" + std::to_string(9 - i);
      orders.push_back(Order(std::to_string(i + 1).c_str(), c.statuses[i], "8001", time.c_str()));
    }
    m_view->OnRefresh();
    AnswerOrders(orders);
    ScriptedPrompt prompt;
    prompt.AddAnswer(c.answer);
    m_view->SetPrompt(&prompt);
    const size_t sentBefore = Actions().size();
    const size_t copiesBefore = m_view->GetCancelCopyCount();
    if (c.way == Double)
      DoubleClick(c.row);
    else if (c.way == Button)
      ForceCancel(c.row);
    else
      m_view->OnAllCancel();
    std::vector<std::string> asked;
    for (const auto& a : prompt.GetAsked()) asked.push_back(a.text);
    EXPECT_EQ(asked, c.asked);
    if (!c.asked.empty() && c.asked[0] == refused) EXPECT_EQ(prompt.GetAsked()[0].caption, "提示");
    const std::vector<ClientCall> sent = Actions();
    ASSERT_EQ(sent.size() - sentBefore, c.sent);
    EXPECT_EQ(m_view->GetCancelCopyCount() - copiesBefore, c.copies);
    if (c.way == All && c.sent == 2) {
      EXPECT_EQ(sent[sentBefore].record, Bytes(ExpectedAction(orders[0])));
      EXPECT_EQ(sent[sentBefore + 1].record, Bytes(ExpectedAction(orders[2])));
      EXPECT_NE(sent[sentBefore].requestId, sent[sentBefore + 1].requestId);
    }
    m_view->SetPrompt(&m_prompt);
  }
}

TEST_F(AccountOrderCancelTest, DisconnectedNoWayOfCancellingSendsAnything) {
  Start(true, false);
  m_view->OnRefresh();
  AnswerOrders({Order("1", '3')});
  DoubleClick();
  ForceCancel();
  m_view->OnAllCancel();
  // Connected once, then the front went.
  Login();
  m_api->OnFrontDisconnected(0);
  DoubleClick();
  const char* const text = CAccountOrderView::kDisconnectedText;
  EXPECT_EQ(Asked(), (std::vector<std::string>{text, text, text, text}));
  EXPECT_TRUE(Actions().empty());
  EXPECT_EQ(m_view->GetCancelCopyCount(), 0u);
}

TEST_F(AccountOrderCancelTest, WithoutTheRightADoubleClickIsRefusedAndTheButtonsCancelNothing) {
  Start(false);
  EXPECT_FALSE(m_view->HasForceCloseRight());
  m_view->OnRefresh();
  AnswerOrders({Order("1", '3')});
  DoubleClick();
  ForceCancel();
  m_view->OnAllCancel();
  EXPECT_EQ(Asked(), (std::vector<std::string>{CAccountOrderView::kNoRightText}));
  EXPECT_TRUE(Actions().empty());
  // The double click copied the order before it was refused.
  EXPECT_NE(m_view->FindOrder("1", "SHFE"), nullptr);
}

// The copy of both ids exactly, as it was when the cancel began.
TEST_F(AccountOrderCancelTest, FindOrderGivesTheCopyOfBothIdsExactly) {
  Start();
  OrderField shfe = Order("100", '0', "8001", "09:00:02");
  OrderField dce = Order("100", '1', "8001", "09:00:01");
  std::strcpy(dce.ExchangeID, "DCE");
  m_view->OnRefresh();
  AnswerOrders({shfe, dce});
  m_prompt.AddAnswer(KelvoPrompt::kNo);
  DoubleClick(0);  // filled: refused, copied all the same
  DoubleClick(1);  // asked, answered no
  m_view->OnRtnOrder(Order("100", '5'));
  const struct {
    const char* orderSysId;
    const char* exchangeId;
    char status;  // 0: none found
  } cases[] = {
      {"100", "SHFE", '0'}, {"100", "DCE", '1'}, {"100", "CZCE", 0},
      {"10", "SHFE", 0},    {"100 ", "SHFE", 0}, {"", "", 0},
  };
  for (const auto& c : cases) {
    const OrderField* found = m_view->FindOrder(c.orderSysId, c.exchangeId);
    if (c.status == 0) {
      EXPECT_EQ(found, nullptr) << c.orderSysId << "/" << c.exchangeId;
    } else {
      ASSERT_NE(found, nullptr) << c.orderSysId << "/" << c.exchangeId;
      EXPECT_EQ(found->OrderStatus, c.status);
    }
  }
}

}  // namespace
}  // namespace ordertest
