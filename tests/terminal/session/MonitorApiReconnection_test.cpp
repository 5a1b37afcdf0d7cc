// The wrapper across a lost link, end to end: the scripted risk server
// drops the connection in the middle of an answer, the real client library
// reconnects, the test logs in again as the main frame does, and what the
// windows and the data manager receive afterwards is what the server holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "PushTestRecords.h"
#include "ServerWiredMonitorApiTestSupport.h"

namespace sessiontest {
namespace {

// The two queries of every account's positions: the broker id the query
// carries, the broker id of its rows, and the data manager call the
// finished list is handed over with.
struct AllAccountsQuery {
  const char* name;
  const char* queryBroker;
  const char* rowBroker;
  int listCall;
};
constexpr AllAccountsQuery kAllAccountsQueries[] = {{"fund accounts", "1111", "b1", 9},
                                                    {"operation accounts", "", "", 8}};

std::vector<std::string> Keys(const std::vector<InvestorPositionField>& positions) {
  std::vector<std::string> keys;
  for (const InvestorPositionField& position : positions)
    keys.push_back(std::string(position.InvestorID) + "/" + position.InstrumentID + "/" +
                   std::to_string(position.Volume));
  return keys;
}

class ReconnectionTest : public ServerWiredMonitorApiTest {
 protected:
  int QueryAllAccounts(const AllAccountsQuery& kind) {
    QryInvestorInstrumentField query{};
    std::strcpy(query.BrokerID, kind.queryBroker);
    const int requestId = m_api->GetRequestID();
    EXPECT_EQ(m_api->ReqQryInvestorPosition(&query, requestId), 0);
    return requestId;
  }
  // The records of the last message of that number in the slot's window.
  std::vector<std::string> LastPositions(int slot, uint32_t message) {
    const std::vector<Received> received = m_windows[slot].Messages(message);
    return received.empty() ? std::vector<std::string>() : Keys(received.back().positions);
  }
  // The list the query's end handed to the data manager, once the end came.
  std::vector<std::string> HandedOver(const AllAccountsQuery& kind) {
    const int end = kind.listCall == 9 ? 24 : 23;
    EXPECT_TRUE(m_dataManager.WaitCount(end, 1)) << kind.name;
    const std::vector<DataManagerCall> lists = m_dataManager.Calls(kind.listCall);
    if (lists.empty()) return {};
    return Keys(lists.back().positions);
  }
};

TEST_F(ReconnectionTest, AnAnswerCutByALostLinkLeavesNoRowsAndNoRunningQueryBehind) {
  LogIn();
  size_t losses = 0;
  for (const AllAccountsQuery& kind : kAllAccountsQueries) {
    SCOPED_TRACE(kind.name);
    AnswerPositions({Position(kind.rowBroker, "a1", "cu2701", 2), Position(kind.rowBroker, "a2", "al2701", 1),
                     Position(kind.rowBroker, "a3", "zn2701", 4)});
    m_server.HangUpAfter(MsgQryInvestorPosition, 2);
    QueryAllAccounts(kind);
    WaitForLoss(++losses);
    LogIn(losses + 1);

    // The running query died with the link: a push after the new login goes
    // to the batches, not into the dead query's list.
    SendAndSettle({riskpeer::Encode(MsgRtnInvestorPosition, riskpeer::Bytes(Position(kind.rowBroker, "a4", "ni2701", 3)))});
    m_api->PushBatch();
    if (kind.listCall == 9) {
      EXPECT_TRUE(Arrived(m_windows[SlotRealAccountView], UM_RtnInvestorPosition));
      EXPECT_EQ(LastPositions(SlotRealAccountView, UM_RtnInvestorPosition), std::vector<std::string>{"a4/ni2701/3"});
    } else {
      EXPECT_TRUE(m_dataManager.WaitCount(5, 1));
      const std::vector<DataManagerCall> batches = m_dataManager.Calls(5);
      EXPECT_EQ(batches.empty() ? std::vector<std::string>() : Keys(batches.back().positions),
                std::vector<std::string>{"a4/ni2701/3"});
    }

    // a2 closed its position while the link was down.
    AnswerPositions({Position(kind.rowBroker, "a1", "cu2701", 2), Position(kind.rowBroker, "a3", "zn2701", 4)});
    QueryAllAccounts(kind);
    EXPECT_EQ(HandedOver(kind), (std::vector<std::string>{"a1/cu2701/2", "a3/zn2701/4"}));
    if (kind.listCall == 9) {
      EXPECT_TRUE(Arrived(m_windows[SlotRealAccountView], UM_RspQryRealPositionsFinish));
      EXPECT_EQ(LastPositions(SlotRealAccountView, UM_RspQryRealPositions),
                (std::vector<std::string>{"a1/cu2701/2", "a3/zn2701/4"}));
    }
  }
}

// Rows of a newer query of the same kind start a list of their own: what the
// older answer had sent before it was superseded stays out.
TEST_F(ReconnectionTest, RowsOfANewerQueryStartAListOfTheirOwn) {
  for (const AllAccountsQuery& kind : kAllAccountsQueries) {
    SCOPED_TRACE(kind.name);
    const uint32_t answer = MsgQryInvestorPosition | KelvoPdu::AnswerBit;
    // Not logged in: the queries stay queued, the test answers them itself.
    const int older = QueryAllAccounts(kind);
    SendAndSettle({riskpeer::Encode(answer, riskpeer::Bytes(Position(kind.rowBroker, "a1", "cu2701", 2)), older, 0)});
    const int newer = QueryAllAccounts(kind);
    SendAndSettle({riskpeer::Encode(answer, riskpeer::Bytes(Position(kind.rowBroker, "a1", "cu2701", 5)), newer, 0),
                   riskpeer::Encode(answer, riskpeer::Bytes(Position(kind.rowBroker, "a3", "zn2701", 4)), newer, 1)});
    EXPECT_EQ(HandedOver(kind), (std::vector<std::string>{"a1/cu2701/5", "a3/zn2701/4"}));
  }
}

// The queries a re-login makes again; each queues one with the given id.
struct RepeatedQuery {
  const char* name;
  uint32_t messageId;
  int (*queue)(MonitorApi& api, int requestId);
};
const RepeatedQuery kRepeatedQueries[] = {
    {"money", 0x40001, [](MonitorApi& api, int id) { QryInvestorField all{}; return api.ReqQryInvestorMoney(&all, id); }},
    {"cancel counts", 0x40003,
     [](MonitorApi& api, int id) { QryInvestorInstrumentField all{}; return api.ReqQryCancelTimes(&all, id); }},
    {"fund positions", MsgQryInvestorPosition,
     [](MonitorApi& api, int id) {
       QryInvestorInstrumentField funds{};
       std::strcpy(funds.BrokerID, "1111");
       return api.ReqQryInvestorPosition(&funds, id);
     }},
    {"broker info", 0x40022,
     [](MonitorApi& api, int id) {
       QryInvestorField fund{};
       std::strcpy(fund.InvestorID, "f1");
       std::strcpy(fund.BrokerID, "b1");
       return api.ReqQryRealBrokerInfo(&fund, id);
     }},
    {"plan", 0x4001E,
     [](MonitorApi& api, int id) {
       RiskPlanUpdateField plan{};
       plan.ID = 7;
       return api.ReqQryRiskPlan(&plan, id);
     }},
    {"bands", 0x4001B,
     [](MonitorApi& api, int id) {
       QryNetValue2RiskPlanField bands{};
       std::strcpy(bands.InvestorID, "v1");
       bands.AccountType = '0';
       return api.ReqQryNetValue2RiskPlan(&bands, id);
     }},
};
constexpr uint32_t MsgQryAccountStatus = 0x40014;

// A re-login queues again what the views and the engine asked for before it;
// what is still queued from before goes, so each goes out once, with the id
// its answer is matched by. While the link stays up nothing is merged.
TEST_F(ReconnectionTest, ARequestQueuedAgainAfterAReLoginReplacesTheOneStillQueued) {
  LogIn();
  m_server.CloseClients();
  WaitForLoss();
  for (const RepeatedQuery& query : kRepeatedQueries) ASSERT_EQ(query.queue(*m_api, m_api->GetRequestID()), 0);
  // Nothing leaves the queue until the test lets it.
  m_client->FailNext(1 << 30, -1, "", "ReqUserLogin");
  LogIn(2);
  std::vector<int> newer;
  for (const RepeatedQuery& query : kRepeatedQueries) {
    newer.push_back(m_api->GetRequestID());
    ASSERT_EQ(query.queue(*m_api, newer.back()), 0);
  }
  QryInvestorField otherFund{};
  std::strcpy(otherFund.InvestorID, "f2");
  std::strcpy(otherFund.BrokerID, "b1");
  const int other = m_api->GetRequestID();
  ASSERT_EQ(m_api->ReqQryRealBrokerInfo(&otherFund, other), 0);
  QryUserField user{};
  ASSERT_EQ(m_api->ReqQryAccountStatus(&user, m_api->GetRequestID()), 0);
  m_client->FailNext(0, 0);
  ASSERT_TRUE(m_server.WaitFor(MsgQryAccountStatus, 1, 10000));

  for (size_t k = 0; k < std::size(kRepeatedQueries); ++k) {
    SCOPED_TRACE(kRepeatedQueries[k].name);
    std::vector<uint32_t> ids;
    for (const riskpeer::Frame& frame : m_server.Received())
      if (frame.header.messageId == kRepeatedQueries[k].messageId) ids.push_back(frame.header.requestId);
    std::vector<uint32_t> expected = {static_cast<uint32_t>(newer[k])};
    if (kRepeatedQueries[k].messageId == 0x40022) expected.push_back(static_cast<uint32_t>(other));
    EXPECT_EQ(ids, expected);
  }

  // Within one login both go out: each may have its own purpose.
  const RepeatedQuery& plan = kRepeatedQueries[4];
  m_client->FailNext(1 << 30, -1, "", "ReqUserLogin");
  const int first = m_api->GetRequestID();
  const int second = m_api->GetRequestID();
  ASSERT_EQ(plan.queue(*m_api, first), 0);
  ASSERT_EQ(plan.queue(*m_api, second), 0);
  m_client->FailNext(0, 0);
  riskpeer::Frame last;
  ASSERT_TRUE(m_server.WaitFor(plan.messageId, 3, 10000, &last));
  EXPECT_EQ(last.header.requestId, static_cast<uint32_t>(second));
}

constexpr uint32_t MsgOffsetOrder = 0x40008;
constexpr uint32_t MsgOrderInsert = 0x4000E;
constexpr uint32_t MsgRtnOrder = 0x40198006;

ClosePositionField Close(const char* account) {
  ClosePositionField close{};
  std::strcpy(close.AccountID, account);
  std::strcpy(close.InstrumentID, "cu2701");
  close.Direction = '1';
  close.Volume = 3;
  close.CombOffsetFlag = '1';
  close.HedgeFlag = '1';
  return close;
}

InputOrderField Order(const char* orderRef) {
  InputOrderField order{};
  std::strcpy(order.BrokerID, "b1");
  std::strcpy(order.InvestorID, "f1");
  std::strcpy(order.InstrumentID, "al2701");
  std::strcpy(order.OrderRef, orderRef);
  order.Direction = '0';
  order.VolumeTotalOriginal = 2;
  return order;
}

// A close or an order sent at once counts as sent when the client took it;
// one that neither its answer nor its order's push followed is still open
// when the link drops, and is reported then.
TEST_F(ReconnectionTest, ClosesAndOrdersStillOpenWhenTheLinkDropsAreReported) {
  // The server answers the close of a1 and pushes the order with reference 2.
  m_server.OnRequest(MsgOffsetOrder, [](const riskpeer::Frame& request) {
    if (std::strcmp(request.body.c_str(), "a1") != 0) return std::vector<riskpeer::Frame>{};
    return riskpeer::AnswerFrames(request, {request.body + riskpeer::ErrorBlock(0, "")}, 0);
  });
  m_server.OnRequest(MsgOrderInsert, [](const riskpeer::Frame& request) {
    InputOrderField order{};
    std::memcpy(&order, request.body.data(), std::min(request.body.size(), sizeof order));
    if (std::strcmp(order.OrderRef, "2") != 0) return std::vector<riskpeer::Frame>{};
    OrderField pushed{};
    std::strcpy(pushed.BrokerID, order.BrokerID);
    std::strcpy(pushed.InvestorID, order.InvestorID);
    std::strcpy(pushed.InstrumentID, order.InstrumentID);
    std::strcpy(pushed.OrderRef, order.OrderRef);
    pushed.RequestID = static_cast<int32_t>(request.header.requestId);
    riskpeer::Frame push;
    push.header.version = KelvoPdu::VersionMonitor;
    push.header.messageId = MsgRtnOrder;
    push.body = riskpeer::Bytes(pushed);
    return std::vector<riskpeer::Frame>{push};
  });
  LogIn();
  ClosePositionField answered = Close("a1");
  ClosePositionField open = Close("a2");
  InputOrderField openOrder = Order("1");
  InputOrderField pushedOrder = Order("2");
  const int closeIds[] = {m_api->GetRequestID(), m_api->GetRequestID()};
  const int orderIds[] = {m_api->GetRequestID(), m_api->GetRequestID()};
  ASSERT_EQ(m_api->ReqClosePosition(&answered, closeIds[0]), 0);
  ASSERT_EQ(m_api->ReqClosePosition(&open, closeIds[1]), 0);
  ASSERT_EQ(m_api->ReqOrderInsert(&openOrder, orderIds[0]), 0);
  ASSERT_EQ(m_api->ReqOrderInsert(&pushedOrder, orderIds[1]), 0);
  ASSERT_TRUE(Arrived(m_windows[SlotOrderInfoView], UM_RtnOffsetOrder));
  ASSERT_TRUE(Arrived(m_windows[SlotMainFrame], UM_RtnOrder));

  // What the server received of the open ones.
  riskpeer::Frame close;
  ASSERT_TRUE(m_server.WaitFor(MsgOffsetOrder, 2, 5000, &close));
  EXPECT_EQ(close.header.requestId, static_cast<uint32_t>(closeIds[1]));
  EXPECT_EQ(close.body, riskpeer::Bytes(open));
  riskpeer::Frame order;
  ASSERT_TRUE(m_server.WaitFor(MsgOrderInsert, 1, 5000, &order));
  EXPECT_EQ(order.header.requestId, static_cast<uint32_t>(orderIds[0]));
  EXPECT_EQ(order.body, riskpeer::Bytes(openOrder).substr(0, order.body.size()));

  m_server.CloseClients();
  WaitForLoss();
  char line[200];
  std::snprintf(line, sizeof line, "[0x%08x] Close Position still open when the connection was lost [a2][instrument:cu2701]",
                closeIds[1]);
  EXPECT_EQ(LogCount(line), 1) << line;
  std::snprintf(line, sizeof line, "[0x%08x] ReqOrderInsert still open when the connection was lost [f1][al2701][1]",
                orderIds[0]);
  EXPECT_EQ(LogCount(line), 1) << line;
  EXPECT_EQ(LogCount("still open when the connection was lost"), 2);

  // Told once: the next loss has nothing open.
  LogIn(2);
  m_server.CloseClients();
  WaitForLoss(2);
  EXPECT_EQ(LogCount("still open when the connection was lost"), 2);
}

// The wrapper keeps one login-time text, which every login rewrites; each
// posted answer carries its own login's time in its record.
TEST_F(ReconnectionTest, EachLoginAnswerCarriesItsOwnLoginTime) {
  LogIn();
  m_server.CloseClients();
  WaitForLoss();
  AnswerLoginTime("");  // the local clock then
  LogIn(2);
  const std::string second = m_api->GetLoginTime();
  for (int slot : {SlotLoginDlg, SlotMainFrame}) {
    SCOPED_TRACE(slot);
    ASSERT_TRUE(Arrived(m_windows[slot], UM_RspUserLoginSuccess, 2));
    const std::vector<Received> answers = m_windows[slot].Messages(UM_RspUserLoginSuccess);
    std::vector<std::string> times;
    for (const Received& answer : answers) {
      ASSERT_EQ(answer.record.size(), sizeof(RspUserLoginField));
      times.push_back(reinterpret_cast<const RspUserLoginField*>(answer.record.data())->LoginTime);
    }
    EXPECT_EQ(times, (std::vector<std::string>{"09:30:15", second}));
  }
}

}  // namespace
}  // namespace sessiontest
