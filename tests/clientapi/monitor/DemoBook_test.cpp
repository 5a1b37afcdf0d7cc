// The scripted server's demo book, served to the client library.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ConnectedClient.h"
#include "DemoBook.h"

using namespace monitortest;

namespace {

// The record of a call, as its type.
template <class T>
T As(const Call& call) {
  // The record starts zeroed and the copy is bounded by the smaller size: a short call leaves the
  // trailing fields zero, a long one is cut at sizeof T, and an empty one gives an all-zero
  // record.
  T record{};
  std::memcpy(&record, call.record.data(), std::min(call.record.size(), sizeof record));
  return record;
}

TEST(DemoBookParse, RejectsWhatItCannotRead) {
  const char* bad[] = {
      "unknown InvestorID=1",          // kind
      "money AccountID",               // no value
      "money Nothing=1",               // field
      "position Volume=ten",           // integer
      "money Balance=1,5",             // number
      "position Direction=01",         // character
      "investor InvestorID=12345678901234",  // longer than the field
      "user onlyname",
  };
  for (const char* line : bad) {
    riskpeer::DemoBook book;
    std::string error;
    EXPECT_FALSE(book.Parse(std::string("# first\n") + line + "\n", &error)) << line;
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test; the rest of the message is left free.
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

// The expected counts and the first money record are those of the file at DEMO_BOOK_PATH. Adding a
// user, account, band, plan or pool there means changing the numbers here.
TEST(DemoBookParse, TheShippedBookLoads) {
  riskpeer::DemoBook book;
  std::string error;
  ASSERT_TRUE(book.Load(DEMO_BOOK_PATH, &error)) << error;
  EXPECT_EQ(book.Users().size(), 1u);
  EXPECT_EQ(book.Records("monitoraccount").size(), 4u);
  // An assertion that stops the test, because the first record is read right after it.
  ASSERT_FALSE(book.Records("money").empty());
  InvestorMoneyField money;
  std::memcpy(&money, book.Records("money")[0].data(), sizeof money);
  EXPECT_STREQ(money.AccountID, "80001");
  EXPECT_DOUBLE_EQ(money.Balance, 1012500);
  EXPECT_EQ(book.Records("band").size(), 3u);
  EXPECT_EQ(book.Records("plan").size(), 3u);
  EXPECT_EQ(book.Records("pool").size(), 1u);
}

// Reads the record by raw offsets instead of field names: account id at 0, account type at 13, the
// two doubles at 32 and 40. A value parsed into the wrong field, or a moved one, shows up here.
// The doubles are compared exactly, so the parser must arrive at the same double as the literal
// 0.8.
TEST(DemoBookParse, RiskValueLinesAreTheRecordsOfTheRiskValueQuery) {
  riskpeer::DemoBook book;
  std::string error;
  ASSERT_TRUE(book.Parse("riskvalue InvestorID=8001 AccountType=0 WarningLine=0.8 ForceCloseLine=1.25\n", &error))
      << error;
  ASSERT_EQ(book.Records("riskvalue").size(), 1u);
  const std::string bytes = book.Records("riskvalue")[0];
  ASSERT_EQ(bytes.size(), sizeof(RiskValueField));
  EXPECT_STREQ(bytes.c_str(), "8001");
  EXPECT_EQ(bytes[13], '0');
  double warning = 0;
  double force = 0;
  std::memcpy(&warning, bytes.data() + 32, sizeof warning);
  std::memcpy(&force, bytes.data() + 40, sizeof force);
  EXPECT_EQ(warning, 0.8);
  EXPECT_EQ(force, 1.25);
}

// Serves a small book with one user, two money accounts, two positions of 80001 and cancel counts
// under two accounts. The tests' expected rows follow from these lines, so a line added here can
// change the answers they count.
class DemoBookServed : public ConnectedClient {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_book.Parse("user risk01 pw\n"
                             "money BrokerID=9999 AccountID=80001 Balance=100.5\n"
                             "money BrokerID=9999 AccountID=80002 Balance=200\n"
                             "position InvestorID=80001 BrokerID=9999 InstrumentID=rb2405 Volume=3\n"
                             "position InvestorID=80001 BrokerID=9999 InstrumentID=cu2403 Volume=4\n"
                             "canceltimes InvestorID=80001 BrokerID=9999 InstrumentID=rb2405 Times=7\n"
                             "canceltimes InvestorID=90001 InstrumentID=m2505 Times=2\n"
                             "canceltimes InvestorID=90001 InstrumentID=rb2405 Times=3\n",
                             &error))
        << error;
    // The book is attached before the base SetUp starts the server and connects, so no request can
    // arrive ahead of the answers.
    m_book.Serve(m_server);
    ConnectedClient::SetUp();
  }
  riskpeer::DemoBook m_book;
};

// Both logins are sent without waiting in between, so the checks rely on the answers arriving in
// request order: the wrong password first, with error 3 and no record, then the right one with a
// record and error 0.
TEST_F(DemoBookServed, LoginAndQueriesAreAnswered) {
  ReqUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  std::strcpy(login.Password, "wrong");
  m_client->ReqUserLogin(&login, 1);
  std::strcpy(login.Password, "pw");
  m_client->ReqUserLogin(&login, 2);
  ASSERT_TRUE(m_spi.WaitFor("OnRspUserLogin", 2));
  const std::vector<Call> logins = m_spi.Named("OnRspUserLogin");
  EXPECT_FALSE(logins[0].hasRecord);
  EXPECT_EQ(logins[0].errorId, 3);
  EXPECT_TRUE(logins[1].hasRecord);
  EXPECT_EQ(logins[1].errorId, 0);

  QryInvestorField query{};
  // The account id is written through the raw bytes, at offset 0 of the query structure. Zero
  // initialisation leaves the remaining fields empty.
  std::strcpy(reinterpret_cast<char*>(&query), "80001");
  m_client->ReqQryInvestorMoney(&query, 3);
  QryInvestorInstrumentField positions{};
  std::strcpy(reinterpret_cast<char*>(&positions), "80001");
  m_client->ReqQryInvestorPosition(&positions, 4);
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInvestorPosition", 2));
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInvestorMoney", 1));
  // The book holds money for 80001 and 80002, but the query names 80001. One row is expected, and
  // being the whole answer it carries the last flag; a second row would mean the account was
  // ignored.
  const std::vector<Call> money = m_spi.Named("OnRspQryInvestorMoney");
  ASSERT_EQ(money.size(), 1u);
  EXPECT_TRUE(money[0].isLast);
  EXPECT_EQ(money[0].requestId, 3);
  const std::vector<Call> rows = m_spi.Named("OnRspQryInvestorPosition");
  // Two positions match, so the flag is false on the first and true on the second. A client that
  // collects rows until the flag is set depends on this.
  EXPECT_FALSE(rows[0].isLast);
  EXPECT_TRUE(rows[1].isLast);
}

// An empty account selects all three records in book order, and a named one narrows them. An
// unknown account still gets one answer, a zeroed record flagged last, which the loop below
// formats as ":0": no instrument and a count of 0.
TEST_F(DemoBookServed, CancelCountsAreAnsweredByTheAccountTheQueryNames) {
  struct Case {
    const char* account;
    const char* broker;
    std::vector<std::string> counts;  // instrument:times, "" for the empty record of an empty answer
  };
  const std::vector<Case> cases = {
      {"", "", {"rb2405:7", "m2505:2", "rb2405:3"}},
      {"90001", "", {"m2505:2", "rb2405:3"}},
      {"80001", "9999", {"rb2405:7"}},
      {"80001", "8888", {"rb2405:7"}},  // the broker id does not narrow it
      {"nobody", "", {":0"}},
  };
  int requestId = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + "/" + c.broker);
    QryInvestorInstrumentField query{};
    std::strcpy(query.InvestorID, c.account);
    std::strcpy(query.BrokerID, c.broker);
    m_client->ReqQryCancelTimes(&query, ++requestId);
    // The number of rows differs from case to case, so the wait looks for the last flag on this
    // request id instead of a row count. Matching the id matters because rows of earlier cases
    // stay in the recorder and one of them already has the flag.
    ASSERT_TRUE(Eventually([&] {
      const std::vector<Call> calls = m_spi.Named("OnRspQryCancelTimes");
      return std::any_of(calls.begin(), calls.end(),
                         [&](const Call& call) { return call.requestId == requestId && call.isLast; });
    }));
    std::vector<std::string> counts;
    for (const Call& call : m_spi.Named("OnRspQryCancelTimes")) {
      if (call.requestId != requestId) continue;
      const CancelTimesField times = As<CancelTimesField>(call);
      counts.push_back(std::string(times.InstrumentID) + ":" + std::to_string(times.Times));
    }
    EXPECT_EQ(counts, c.counts);
  }
}

// Account 90001 has two bands, with plans 7 and -2, and 90002 has one. Plan 7 and pool 3 have two
// lines each. The answer counts in the tests below are these rows plus one closing record per
// query.
class DemoBookPlans : public ConnectedClient {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_book.Parse("band InvestorID=90001 AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=7 DayType=0\n"
                             "band InvestorID=90001 AccountType=0 IsToAll=2 Low=0.8 High=0.8 RiskPlanId=-2\n"
                             "band InvestorID=90002 AccountType=0 IsToAll=2 Low=0 High=2 RiskPlanId=9\n"
                             "plan RiskPlanId=7 RiskPlanName=p7 RiskRuleType=1 InstrumentID=3 RiskObjType=3\n"
                             "plan RiskPlanId=7 RiskPlanName=p7 RiskRuleType=2 InstrumentID=rb2405 RiskObjType=1\n"
                             "pool PoolId=3 PoolName=a Instrument=rb IsProduct=1 Ins1=hc Kind1=1\n"
                             "pool PoolId=3 PoolName=a Instrument=cu IsProduct=1\n",
                             &error))
        << error;
    m_book.Serve(m_server);
    ConnectedClient::SetUp();
  }
  void AskBands(const char* account, int requestId) {
    QryNetValue2RiskPlanField query{};
    std::strcpy(query.InvestorID, account);
    // The character '0', which is how the book's AccountType=0 is stored and what the closing
    // record is expected to carry back.
    query.AccountType = '0';
    m_client->ReqQryNetValue2RiskPlan(&query, requestId);
  }
  // Plan and pool queries share one request structure holding just an id, so a flag is enough to
  // pick the call.
  void Ask(bool pool, int32_t id, int requestId) {
    RiskPlanUpdateField query{};
    query.ID = id;
    pool ? m_client->ReqQryPoolInfo(&query, requestId) : m_client->ReqQryRiskPlan(&query, requestId);
  }
  riskpeer::DemoBook m_book;
};

TEST_F(DemoBookPlans, BandQueriesGetTheAccountsRowsThenAnEndNamingIt) {
  AskBands("90001", 1);
  AskBands("none", 2);
  // Four answers in all: two rows and an end for 90001, then a lone end for "none". That puts the
  // two ends at indexes 2 and 3.
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryNetValue2RiskPlan", 4));
  const std::vector<Call> rows = m_spi.Named("OnRspQryNetValue2RiskPlan");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(As<NetValue2RiskPlanField>(rows[0]).RiskPlanId, 7);
  EXPECT_EQ(As<NetValue2RiskPlanField>(rows[1]).RiskPlanId, -2);
  for (size_t k : {2u, 3u}) {
    EXPECT_TRUE(rows[k].isLast);
    EXPECT_EQ(As<NetValue2RiskPlanField>(rows[k]).AccountType, '0');
  }
  EXPECT_FALSE(rows[0].isLast);
  EXPECT_STREQ(As<NetValue2RiskPlanField>(rows[2]).InvestorID, "90001");
  EXPECT_STREQ(As<NetValue2RiskPlanField>(rows[3]).InvestorID, "none");
}

// An id with rows gets them unflagged and then an end; an unknown id gets the end alone. Plan 7
// has two lines and gives {false, false, true}. Pool 3 has two lines as well but gives {false,
// true}, so its lines come back as a single record. The end carries the queried id too, which
// tells the caller which query is finished.
TEST_F(DemoBookPlans, PlanAndPoolQueriesEndWithTheirId) {
  struct Case {
    bool pool;
    int32_t id;
    std::vector<bool> lasts;
  };
  const std::vector<Case> cases = {
      {false, 7, {false, false, true}}, {false, -3, {true}}, {false, 8, {true}}, {true, 3, {false, true}},
      {true, 4, {true}},
  };
  int requestId = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const char* name = c.pool ? "OnRspQryPoolInfo" : "OnRspQryRiskPlan";
    // The cases share two callbacks, so this case's answers start after those already recorded.
    // For plan 8, for example, the earlier plan cases left 3 + 1 = 4 answers, and its own is at
    // index 4.
    const size_t before = m_spi.Named(name).size();
    Ask(c.pool, c.id, ++requestId);
    ASSERT_TRUE(m_spi.WaitFor(name, before + c.lasts.size()));
    const std::vector<Call> calls = m_spi.Named(name);
    for (size_t k = 0; k < c.lasts.size(); ++k) {
      const Call& call = calls[before + k];
      EXPECT_EQ(call.isLast, c.lasts[k]);
      EXPECT_EQ(call.requestId, requestId);
      EXPECT_EQ(c.pool ? As<PoolInfoField>(call).PoolId : As<RiskPlanField>(call).RiskPlanId, c.id);
    }
  }
}

TEST_F(DemoBookPlans, HeldAnswersWaitForTheReleaseAndPushesArrive) {
  // The filter looks at the start of the request body, where the account id stands. The first
  // query is held back while the second, for 90002, passes.
  m_server.HoldAnswers(0x4001B, [](const riskpeer::Frame& request) { return request.body.rfind("90001", 0) == 0; });
  AskBands("90001", 1);
  AskBands("90002", 2);
  // One row and one end for 90002. Once the held answer is released, the two rows and the end of
  // 90001 bring the total to five.
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryNetValue2RiskPlan", 2));
  EXPECT_STREQ(As<NetValue2RiskPlanField>(m_spi.Named("OnRspQryNetValue2RiskPlan")[0]).InvestorID, "90002");
  EXPECT_EQ(m_server.HeldCount(), 1u);
  EXPECT_EQ(m_server.ReleaseHeld(), 1u);
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryNetValue2RiskPlan", 5));

  ASSERT_TRUE(m_server.PushRiskPlanUpdate(7, "p7"));
  ASSERT_TRUE(m_server.PushNetValue2RiskPlanUpdate("90001"));
  ASSERT_TRUE(m_spi.WaitFor("OnRtnNetValue2RiskPlanUpdate", 1));
  ASSERT_TRUE(m_spi.WaitFor("OnRtnRiskPlanUpdate", 1));
  EXPECT_EQ(As<RiskPlanUpdateField>(m_spi.Named("OnRtnRiskPlanUpdate")[0]).ID, 7);
  const auto band = As<QryNetValue2RiskPlanField>(m_spi.Named("OnRtnNetValue2RiskPlanUpdate")[0]);
  EXPECT_STREQ(band.InvestorID, "90001");
  // The push carries the number 1 here, not the character '1', unlike the character '0' that the
  // band query sends.
  EXPECT_EQ(band.AccountType, 1);
}

// An account's day served from a book: trades, orders, exercise orders and
// position details of three fund-account records (two brokers, one account
// id under both) and an operation account, and the run's order list changed
// by order actions.
constexpr const char* kDayBook =
    "trade BrokerID=9999 InvestorID=80001 TradeID=t1 OrderSysID=11 InstrumentID=cu2505 ExchangeID=SHFE Volume=2\n"
    "trade BrokerID=8888 InvestorID=80001 TradeID=t2 OrderSysID=13 InstrumentID=rb2505 ExchangeID=SHFE\n"
    "trade BrokerID=9999 InvestorID=80002 TradeID=t3\n"
    "trade InvestorID=90001 TradeID=t4\n"
    "order BrokerID=9999 InvestorID=80001 OrderSysID=11 ExchangeID=SHFE OrderStatus=0 VolumeTraded=2\n"
    "order BrokerID=9999 InvestorID=80001 OrderSysID=12 ExchangeID=SHFE OrderStatus=3 RequestID=5 VolumeTotal=4\n"
    "order BrokerID=8888 InvestorID=80001 OrderSysID=13 ExchangeID=SHFE OrderStatus=1\n"
    "order InvestorID=90001 OrderSysID=14 ExchangeID=DCE OrderStatus=a\n"
    "order InvestorID=90001 OrderSysID=15 ExchangeID=DCE OrderStatus=5\n"
    "order InvestorID=90001 OrderSysID=16 ExchangeID=DCE OrderStatus=d\n"
    "order InvestorID=90001 OrderSysID=17 ExchangeID=DCE OrderStatus=4\n"
    "execorder InvestorID=90001 ExecOrderRef=e1 InstrumentID=m2505-C-3000 Volume=2 ActionType=1\n"
    "execorder InvestorID=90002 ExecOrderRef=e2\n"
    "posdetail InvestorID=90001 TradeID=d1 InstrumentID=m2505 Volume=3 OpenPrice=3012.5 ExchangeID=DCE Margin=2400.5 "
    "LastSettlementPrice=3001\n"
    "posdetail BrokerID=9999 InvestorID=80001 TradeID=d2\n";

// Lets the five queries share one table of cases. A new value needs an entry in Callback and in
// both switches of Ask; without a callback name the wait in Ask has nothing to look for.
enum class DayQuery { Trade, Order, UntradedOrder, ExecOrder, PositionDetail };

class DemoBookDay : public ConnectedClient {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_book.Parse(kDayBook, &error)) << error;
    // Serve hands back the order list that the server answers from. Keeping it lets a test read
    // the list after a cancel and add orders while the client is connected.
    m_orders = m_book.Serve(m_server);
    ConnectedClient::SetUp();
  }
  static const char* Callback(DayQuery query) {
    switch (query) {
      case DayQuery::Trade: return "OnRspQryTrade";
      case DayQuery::Order: return "OnRspQryOrder";
      case DayQuery::UntradedOrder: return "OnRspQryUnTradeOrder";
      case DayQuery::ExecOrder: return "OnRspQryExecOrder";
      case DayQuery::PositionDetail: return "OnRspQryInvestorPositionDetail";
    }
    return "";
  }
  // The query's answer: each record's id (TradeID, OrderSysID, ExecOrderRef,
  // TradeID), "" for the empty record of an empty answer; is-last on the last.
  std::vector<std::string> Ask(DayQuery query, const char* broker, const char* investor) {
    // A fresh id per call separates this answer from earlier ones to the same callback, which
    // remain in the recorder.
    const int requestId = ++m_requestId;
    // Every query of the day names the broker id at 0 and the account at 11.
    char body[144] = {};
    // The zeroed buffer serves for all five query structures. The broker id has to fit in 10
    // characters and a NUL, since the account is written at 11. An empty broker id leaves its
    // field zero, which asks for the account under all brokers.
    std::strcpy(body, broker);
    std::strcpy(body + 11, investor);
    switch (query) {
      case DayQuery::Trade: m_client->ReqQryTrade(reinterpret_cast<QryTradeField*>(body), requestId); break;
      case DayQuery::Order: m_client->ReqQryOrder(reinterpret_cast<QryOrderField*>(body), requestId); break;
      case DayQuery::UntradedOrder:
        m_client->ReqQryUnTradeOrder(reinterpret_cast<QryOrderField*>(body), requestId);
        break;
      case DayQuery::ExecOrder: m_client->ReqQryExecOrder(reinterpret_cast<QryExecOrderField*>(body), requestId); break;
      case DayQuery::PositionDetail:
        m_client->ReqQryInvestorPositionDetail(reinterpret_cast<QryInvestorPositionDetailField*>(body), requestId);
        break;
    }
    std::vector<std::string> ids;
    const char* name = Callback(query);
    // EXPECT and not ASSERT, because this function returns a value and ASSERT needs a void one.
    // After a timeout the ids that did arrive are still returned, so the caller's comparison shows
    // them.
    EXPECT_TRUE(Eventually([&] {
      const std::vector<Call> calls = m_spi.Named(name);
      return std::any_of(calls.begin(), calls.end(),
                         [&](const Call& c) { return c.requestId == requestId && c.isLast; });
    }));
    for (const Call& call : m_spi.Named(name)) {
      if (call.requestId != requestId) continue;
      // The ids are read at their offsets in the raw record and end at the first NUL. The zeroed
      // record of an empty answer therefore yields "", which is what the tables below expect for
      // no match.
      const char* r = call.record.data();
      switch (query) {
        case DayQuery::Trade: ids.push_back(r + offsetof(TradeField, TradeID)); break;
        case DayQuery::Order:
        case DayQuery::UntradedOrder: ids.push_back(r + offsetof(OrderField, OrderSysID)); break;
        case DayQuery::ExecOrder: ids.push_back(r + offsetof(ExecOrderField, ExecOrderRef)); break;
        case DayQuery::PositionDetail: ids.push_back(r + offsetof(InvestorPositionDetailField, TradeID)); break;
      }
    }
    return ids;
  }
  // Fills in account 80001 under broker 9999, whatever order is named. The tests also use it for
  // orders of 90001, such as 15, 16 and 17, and these are still found: what has to match is the
  // order id together with its exchange.
  static InputOrderActionField Action(const char* orderSysId, const char* exchangeId) {
    InputOrderActionField action{};
    std::strcpy(action.BrokerID, "9999");
    std::strcpy(action.InvestorID, "80001");
    action.RequestID = 5;
    std::strcpy(action.ExchangeID, exchangeId);
    std::strcpy(action.OrderSysID, orderSysId);
    action.ActionFlag = 'F';
    return action;
  }
  riskpeer::DemoBook m_book;
  std::shared_ptr<riskpeer::DemoOrders> m_orders;
  int m_requestId = 0;
};

TEST_F(DemoBookDay, QueriesGetTheRecordsOfTheAccountAtElevenAndOfTheBrokerIdAtZeroWhenGiven) {
  using Ids = std::vector<std::string>;
  struct Case {
    DayQuery query;
    const char* broker;
    const char* investor;
    Ids ids;
  };
  const std::vector<Case> cases = {
      {DayQuery::Trade, "", "80001", {"t1", "t2"}},
      {DayQuery::Trade, "9999", "80001", {"t1"}},
      {DayQuery::Trade, "8888", "80001", {"t2"}},
      {DayQuery::Trade, "9999", "80002", {"t3"}},
      {DayQuery::Trade, "", "90001", {"t4"}},
      {DayQuery::Trade, "9999", "90001", {""}},  // an operation account under a broker id: none
      {DayQuery::Trade, "", "nobody", {""}},
      {DayQuery::Order, "9999", "80001", {"11", "12"}},
      {DayQuery::Order, "", "90001", {"14", "15", "16", "17"}},
      {DayQuery::UntradedOrder, "", "80001", {"12", "13"}},
      {DayQuery::UntradedOrder, "", "90001", {"14"}},  // not '5', 'd' or '4'
      {DayQuery::UntradedOrder, "9999", "80002", {""}},
      {DayQuery::ExecOrder, "", "90001", {"e1"}},
      {DayQuery::ExecOrder, "", "90003", {""}},
      {DayQuery::PositionDetail, "", "90001", {"d1"}},
      {DayQuery::PositionDetail, "9999", "80001", {"d2"}},
      {DayQuery::PositionDetail, "8888", "80001", {""}},
  };
  // For 80001 without a broker, the untraded query returns 12 and 13, with statuses 3 and 1, and
  // leaves out 11 with status 0. For 90001 status a stays in. The plain order query filters by
  // account and broker but not by status.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Callback(c.query)) + " " + c.broker + "/" + c.investor);
    EXPECT_EQ(Ask(c.query, c.broker, c.investor), c.ids);
  }
  // The records carry the book's fields, also past a detail's volume.
  const auto detail = As<InvestorPositionDetailField>(m_spi.Named(Callback(DayQuery::PositionDetail))[0]);
  // Index 0 is the first record the callback received over the whole table, so these checks depend
  // on the order of the cases: the detail is d1, the exercise order e1 and the trade t1. Moving
  // another case with rows ahead of them changes what is compared.
  EXPECT_STREQ(detail.InstrumentID, "m2505");
  EXPECT_EQ(detail.Volume, 3);
  const char* bytes = reinterpret_cast<const char*>(&detail);
  double openPrice = 0, margin = 0, settlement = 0;
  // Offsets instead of field names, so that the position of each value on the wire is checked as
  // well: open price at 96, exchange at 152, margin at 200 and last settlement price at 232.
  std::memcpy(&openPrice, bytes + 96, 8);
  std::memcpy(&margin, bytes + 200, 8);
  std::memcpy(&settlement, bytes + 232, 8);
  EXPECT_EQ(openPrice, 3012.5);
  EXPECT_STREQ(bytes + 152, "DCE");
  EXPECT_EQ(margin, 2400.5);
  EXPECT_EQ(settlement, 3001);
  const ExecOrderField exercise = As<ExecOrderField>(m_spi.Named(Callback(DayQuery::ExecOrder))[0]);
  EXPECT_EQ(exercise.Volume, 2);
  EXPECT_EQ(exercise.ActionType, '1');
  const TradeField trade = As<TradeField>(m_spi.Named(Callback(DayQuery::Trade))[0]);
  EXPECT_STREQ(trade.OrderSysID, "11");
  EXPECT_EQ(trade.Volume, 2);
}

TEST_F(DemoBookDay, AnActionCancelsAQueuedOrderPushesItAndTheQueriesAnswerFromTheChangedList) {
  // Order 12 is queued with status 3 and 4 lots left. The cancel changes the status to '5' but
  // keeps the remaining volume at 4.
  InputOrderActionField action = Action("12", "SHFE");
  m_client->ReqOrderAction(&action, 40);
  ASSERT_TRUE(m_spi.WaitFor("OnRtnOrder", 1));
  const OrderField pushed = As<OrderField>(m_spi.Named("OnRtnOrder")[0]);
  EXPECT_STREQ(pushed.OrderSysID, "12");
  EXPECT_STREQ(pushed.InvestorID, "80001");
  EXPECT_EQ(pushed.OrderStatus, '5');
  EXPECT_EQ(pushed.UserForceClose, 7);
  EXPECT_EQ(pushed.VolumeTotal, 4);
  // Just the length is compared, eight characters as in 09:30:00, since the book gives no cancel
  // time to compare with.
  EXPECT_EQ(std::strlen(pushed.CancelTime), 8u) << pushed.CancelTime;
  // An accepted cancel is reported through the order push alone. OnRspOrderAction is kept for
  // refusals, as the next test shows.
  EXPECT_EQ(m_spi.Count("OnRspOrderAction"), 0u);

  // The server received the request as sent, and keeps the change for the run.
  riskpeer::Frame received;
  ASSERT_TRUE(m_server.WaitFor(0x4000F, 1, 5000, &received));
  EXPECT_EQ(received.header.requestId, 40u);
  EXPECT_EQ(received.body, riskpeer::Bytes(action));
  // Order 12 was the one open order of this account under 9999, as 11 is filled, so the untraded
  // query now gets the empty answer. The plain query still returns both, in unchanged order.
  EXPECT_EQ(Ask(DayQuery::UntradedOrder, "9999", "80001"), std::vector<std::string>{""});
  EXPECT_EQ(Ask(DayQuery::Order, "9999", "80001"), (std::vector<std::string>{"11", "12"}));
  const std::vector<Call> orders = m_spi.Named("OnRspQryOrder");
  // The last recorded order is 12, because the answer just checked ends with it.
  EXPECT_EQ(As<OrderField>(orders.back()).OrderStatus, '5');
  const std::vector<OrderField> listed = m_orders->List();
  // The book has seven order lines, and a cancel changes its entry in place without adding or
  // removing one. Index 1 is therefore still order 12, and its neighbour 11 keeps status 0.
  ASSERT_EQ(listed.size(), 7u);
  EXPECT_EQ(listed[1].OrderStatus, '5');
  EXPECT_EQ(listed[0].OrderStatus, '0');

  // An order that joins the list is answered and can be cancelled.
  OrderField inserted = listed[3];
  // The copy comes from index 3, order 14 of account 90001 on DCE. With a new id and the open
  // status 3 it must appear in that account's untraded answer, behind 14 because it was added at
  // the end.
  std::strcpy(inserted.OrderSysID, "18");
  inserted.OrderStatus = '3';
  m_orders->Add(inserted);
  EXPECT_EQ(Ask(DayQuery::UntradedOrder, "", "90001"), (std::vector<std::string>{"14", "18"}));
}

// Two errors are told apart. 32 means the order was found but is no longer in the market; 31 means
// no order has this id on this exchange. Order 12 exists on SHFE, so asking for it on DCE gives
// 31, as do an unknown and an empty id.
TEST_F(DemoBookDay, AnActionOnNoOrderStillInTheMarketIsAnsweredWithItsRequestAndAnError) {
  struct Case {
    const char* orderSysId;
    const char* exchangeId;
    int32_t errorId;
  };
  const Case cases[] = {
      {"11", "SHFE", 32},  // filled
      {"15", "DCE", 32},   // cancelled
      {"17", "DCE", 32},   // out of the queue
      {"12", "DCE", 31},   // another exchange's
      {"99", "SHFE", 31},
      {"", "", 31},
  };
  int requestId = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.orderSysId) + "/" + c.exchangeId);
    InputOrderActionField action = Action(c.orderSysId, c.exchangeId);
    m_client->ReqOrderAction(&action, ++requestId);
    // Ids start at 101, so the difference is the number of answers due by now: the third case
    // sends 103 and waits for 3. Waiting before the next request also makes back() this case's
    // answer.
    ASSERT_TRUE(m_spi.WaitFor("OnRspOrderAction", static_cast<size_t>(requestId - 100)));
    const Call answer = m_spi.Named("OnRspOrderAction").back();
    EXPECT_EQ(answer.requestId, requestId);
    EXPECT_TRUE(answer.isLast);
    // The refused request comes back byte for byte, so a caller can tell which action failed
    // without keeping a copy.
    EXPECT_EQ(answer.record, riskpeer::Bytes(action));
    ASSERT_TRUE(answer.hasInfo);
    EXPECT_EQ(answer.errorId, c.errorId);
    EXPECT_FALSE(answer.errorMsg.empty());
  }
  // A cancel after them is the only push: none of them pushed anything, and
  // none changed the list.
  InputOrderActionField action = Action("16", "DCE");
  // Order 16 has status d. The untraded query leaves that status out, yet the order can still be
  // cancelled, so the two rules are not the same.
  m_client->ReqOrderAction(&action, 200);
  ASSERT_TRUE(m_spi.WaitFor("OnRtnOrder", 1));
  EXPECT_EQ(m_spi.Count("OnRtnOrder"), 1u);
  EXPECT_STREQ(As<OrderField>(m_spi.Named("OnRtnOrder")[0]).OrderSysID, "16");
  // One status character per order, in list order. The book starts as 031a5d4; cancelling 16 turns
  // the d into 5 and gives 031a554. Order 12 still shows its 3 after the attempt under the wrong
  // exchange.
  std::string statuses;
  for (const OrderField& order : m_orders->List()) statuses += order.OrderStatus;
  EXPECT_EQ(statuses, "031a554");
}

// A status change is echoed and kept: later status queries answer with it,
// and an account the book gave no status gets one.
TEST(DemoBookAccountStatus, AChangeIsEchoedAndLaterQueriesAnswerTheNewStatus) {
  // Both records have the id 8001, one without a broker and one under 9999. A change matched on
  // the id alone would alter both, which the last comparison would show.
  riskpeer::DemoBook book;
  std::string error;
  ASSERT_TRUE(book.Parse("accountstatus InvestorID=8001 Status=0\n"
                         "accountstatus InvestorID=8001 BrokerID=9999 Status=0\n",
                         &error))
      << error;
  riskpeer::ScriptedRiskServer server;
  book.Serve(server);
  ASSERT_TRUE(server.Start());
  RecordingSpi spi;
  KVMoniterClient* client = new KVMoniterClient(FastTimings());
  client->RegisterSpi(&spi);
  client->Connect("127.0.0.1", server.Port());
  ASSERT_TRUE(spi.WaitFor("OnFrontConnected", 1));

  auto status = [](const char* account, const char* broker, char value) {
    AccountStatusField record{};
    std::strcpy(record.InvestorID, account);
    std::strcpy(record.BrokerID, broker);
    record.Status = value;
    return record;
  };
  AccountStatusField change = status("8001", "", '1');
  client->ReqUpdAccountStatus(&change, 7);
  // The book has no status for 8002. The change is expected to create a record, not to fail.
  AccountStatusField added = status("8002", "", '1');
  client->ReqUpdAccountStatus(&added, 8);
  ASSERT_TRUE(spi.WaitFor("OnRspUpdAccountStatus", 2));
  const std::vector<Call> echoes = spi.Named("OnRspUpdAccountStatus");
  EXPECT_EQ(echoes[0].requestId, 7);
  EXPECT_EQ(echoes[0].record, riskpeer::Bytes(change));
  EXPECT_EQ(echoes[0].errorId, 0);
  EXPECT_EQ(echoes[1].record, riskpeer::Bytes(added));

  QryUserField user{};
  client->ReqQryAccountStatus(&user, 9);
  // Two records from the book and the one added for 8002 make three. The blank query names no
  // account and gets them all.
  ASSERT_TRUE(spi.WaitFor("OnRspQryAccountStatus", 3));
  std::vector<std::string> answered;
  for (const Call& call : spi.Named("OnRspQryAccountStatus")) {
    const auto record = As<AccountStatusField>(call);
    // Writes id, broker and status as one text, so an empty broker leaves nothing between the
    // slash and the equals sign: "8001/=1".
    answered.push_back(std::string(record.InvestorID) + "/" + record.BrokerID + "=" + record.Status);
  }
  // The fund account of the same id keeps its own status.
  EXPECT_EQ(answered, (std::vector<std::string>{"8001/=1", "8001/9999=0", "8002/=1"}));
  // The client is released while spi, the object it calls back, is still in scope.
  client->Release();
  server.Stop();
}

// The refusal as it goes over the wire, read from a plain socket.
TEST(DemoBookOrderAction, TheRefusalIsTheRequestAndAnErrorBlockInOneLastAnswer) {
  // The single order already has status 5, so cancelling it must be refused. The raw socket shows
  // the exact bytes, which the client library would otherwise have split into record and error.
  riskpeer::DemoBook book;
  std::string error;
  ASSERT_TRUE(book.Parse("order InvestorID=90001 OrderSysID=15 ExchangeID=DCE OrderStatus=5\n", &error)) << error;
  riskpeer::ScriptedRiskServer server;
  book.Serve(server);
  ASSERT_TRUE(server.Start());
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sock, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.Port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  timeval wait{5, 0};  // a deadline for a lost answer
  setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

  InputOrderActionField action{};
  std::strcpy(action.InvestorID, "90001");
  std::strcpy(action.OrderSysID, "15");
  std::strcpy(action.ExchangeID, "DCE");
  action.ActionFlag = 'F';
  action.RequestID = 9;
  // The header carries request id 77 while the action's own RequestID is 9. Different values make
  // it visible if the answer mixes them up: 77 must return in the header and 9 inside the echoed
  // record.
  const std::string request = riskpeer::Encode(0x4000F, riskpeer::Bytes(action), 77);
  ASSERT_EQ(send(sock, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::string answer;
  // Header, echoed action and an 88-byte error block, sent as one message and not as two.
  const size_t expected = sizeof(KelvoPduHeader) + sizeof action + 88;
  char buffer[4096];
  // TCP may deliver the answer in pieces, so reading goes on until all of it is there. A closed
  // connection gives 0 and an expired deadline gives -1; either stops the test at the assertion
  // below.
  while (answer.size() < expected) {
    const ssize_t n = recv(sock, buffer, sizeof buffer, 0);
    ASSERT_GT(n, 0) << "the answer ended after " << answer.size() << " bytes";
    answer.append(buffer, static_cast<size_t>(n));
  }
  close(sock);
  // The loop guarantees at least this many bytes. The equality also catches surplus bytes that
  // arrived with the last read.
  ASSERT_EQ(answer.size(), expected);
  KelvoPduHeader header{};
  std::memcpy(&header, answer.data(), sizeof header);
  // The id of the request, 0x4000F, with 0x20000000 added.
  EXPECT_EQ(header.messageId, 0x2004000Fu);
  EXPECT_EQ(header.requestId, 77u);
  EXPECT_EQ(header.isLast, 1);
  EXPECT_EQ(header.bodyLength, sizeof action + 88);
  EXPECT_EQ(answer.substr(sizeof header, sizeof action), riskpeer::Bytes(action));
  int32_t errorId = 0;
  // The error block opens with a 4-byte error id and the text follows directly, ended by a NUL;
  // hence the further 4 in the offset of the text.
  std::memcpy(&errorId, answer.data() + sizeof header + sizeof action, 4);
  EXPECT_EQ(errorId, 32);
  const std::string text = answer.substr(sizeof header + sizeof action + 4);
  EXPECT_STREQ(text.c_str(), "报单已成交或已撤单，不能撤单");
}

}  // namespace
