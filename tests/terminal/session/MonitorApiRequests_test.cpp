/*
 * Checks how requests made on MonitorApi reach the client library, with a recording client in its
 * place. Queued operations copy the caller's record and wait until the login is accepted, after
 * which a dispatcher timer sends them in order; direct operations go to the client within the call
 * and are refused before login. Two tables hold one row per operation with a lambda that makes the
 * call, so the tests can loop over all of them. Position queries have a fixture of their own,
 * because besides being queued they leave request ids, a window message and sometimes a data
 * manager call.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MonitorApiTestSupport.h"
#include "PositionQueryTexts.h"
#include "RecordingDataManagerQueue.h"
#include "WndMessageIds.h"

namespace sessiontest {
namespace {

// A record whose every byte is set (no terminating zeros anywhere), different per seed.
template <class T>
T Filled(int seed) {
  T record;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
  // Writes capital letters only, shifted by the seed: seed 1 starts with B. The pattern repeats
  // after 26 seeds, so kind 28 is filled like kind 2, and the test also compares the operation's
  // name and id.
  for (size_t i = 0; i < sizeof record; ++i) bytes[i] = static_cast<unsigned char>('A' + (i + seed) % 26);
  return record;
}

std::string Hex(int requestId) {
  char text[16];
  // Eight digits with leading zeros, as the log writes ids: 50 becomes 0x00000032.
  std::snprintf(text, sizeof text, "0x%08x", requestId);
  return text;
}

std::string Format(const char* line, int requestId) {
  char text[200];
  // The line itself is the format, so it must hold exactly one conversion and that one must take
  // an int.
  std::snprintf(text, sizeof text, line, requestId);
  return text;
}

// One queued operation: it is given a filled record of its own; the client
// must be called with those bytes (zero-padded to the client's record).
struct QueuedCase {
  // Serves as the seed of the record and gives the request id, 100 + kind. The tests treat 27,
  // which takes no record, and 30, whose result is not looked at, separately.
  int kind;
  const char* clientOperation;
  const char* dispatchLine;
  // 0 marks an operation that takes no record; its row is queued with null and left out of the
  // missing-record test.
  size_t recordSize;  // what the caller's record holds
  size_t sentSize;    // what the client's record holds
  // Queues record (null for none); returns the operation's result.
  int (*queue)(MonitorApi& api, void* record, int requestId);
};

// Builds a row for operations that have the same name on both sides, send the record type they are
// given and return an int. The operation's name becomes the expected client call, and the lambda
// captures nothing so that it converts to the plain function pointer. Rows that differ in one of
// these points are written out by hand.
#define QUEUED(kind, Operation, Record, line)                                                                   \
  QueuedCase {                                                                                                   \
    kind, #Operation, line, sizeof(Record), sizeof(Record),                                                     \
        [](MonitorApi& api, void* record, int id) { return api.Operation(static_cast<Record*>(record), id); } \
  }

// The order of the rows is the order in which the test queues them and expects them at the client.
// The dispatch lines are looked up in the log as written here, so they must match to the
// character, spaces included.
std::vector<QueuedCase> QueuedCases() {
  return {
      {0, "ReqQryInstrument", "<App> [0x%08x] Call API ReqQryInstrument", sizeof(InstrumentField),
       sizeof(QryInstrumentField),
       [](MonitorApi& api, void* record, int id) { return api.ReqQryInstrument(static_cast<InstrumentField*>(record), id); }},
      QUEUED(1, ReqQryInvestor, QryInvestorField, "<App>[0x%08x] Call API ReqQryInvestor"),
      QUEUED(2, ReqQryInvestorPosition, QryInvestorInstrumentField, "<App>[0x%08x] Call API ReqQryInvestorPosition"),
      QUEUED(3, ReqQryInvestorMoney, QryInvestorField, "<App>[0x%08x] Call API ReqQryInvestorMoney"),
      QUEUED(4, ReqQryAccountGlobleConfig, QryInvestorField, "<App>[0x%08x] Call API ReqQryAccountGlobleConfig"),
      QUEUED(5, ReqQryPositionLimit, QryInvestorInstrumentField, "<App>[0x%08x] Call API ReqQryPositionLimit"),
      QUEUED(6, ReqQryCancelLimit, QryInvestorInstrumentField, "<App>[0x%08x] Call API ReqQryCancelLimit"),
      QUEUED(7, ReqQryMonitorAccounts, QryUserField, "<App>[0x%08x] Call API ReqQryMonitorAccounts"),
      QUEUED(8, ReqQryCancelTimes, QryInvestorInstrumentField, "<App>[0x%08x] Call API ReqQryCancelTimes"),
      QUEUED(9, ReqQryOrder, QryOrderField, "<App>[0x%08x] Call API ReqQryOrder"),
      QUEUED(10, ReqQryInvestorPositionDetail, QryInvestorPositionDetailField,
             "<App>[0x%08x] Call API ReqQryInvestorPositionDetail"),
      QUEUED(11, ReqQryMonitorMsg, QryUserField, "<App>[0x%08x] Call API ReqQryMonitorMsg"),
      QUEUED(12, ReqQryTrade, QryTradeField, "<App>[0x%08x] Call API ReqQryTrade"),
      QUEUED(13, ReqQryAccountGroup, QryUserField, "<App>[0x%08x] Call API ReqQryAccountGroup"),
      QUEUED(14, ReqQryAccountStatus, QryUserField, "<App>[0x%08x] Call API ReqQryAccountStatus"),
      QUEUED(15, ReqQryAccountAmount, QryUserField, "<App>[0x%08x] Call API ReqQryAccountAmount"),
      QUEUED(16, ReqQryCheckOrder, QryInvestorField, "<App>[0x%08x] Call API ReqQryCheckOrder"),
      QUEUED(17, ReqQryRiskValue, QryRiskValueField, "<App>[0x%08x] Call API ReqQryRiskValue"),
      QUEUED(18, ReqQryNetValue2RiskPlan, QryNetValue2RiskPlanField, "<App>[0x%08x] Call API ReqQryNetValue2RiskPlan"),
      QUEUED(19, ReqQryAllRiskPlan, QryNetValue2RiskPlanField, "<App>[0x%08x] Call API ReqQryAllRiskPlan"),
      QUEUED(20, ReqQryRiskPlan, RiskPlanUpdateField, "<App>[0x%08x] Call API ReqQryRiskPlan"),
      QUEUED(21, ReqQryCurrentRiskPlan, QryNetValue2RiskPlanField, "<App>[0x%08x] Call API ReqQryCurrentRiskPlan"),
      QUEUED(22, ReqSubPushInfo, SubPushInfoField, "<App>[0x%08x] Call API ReqSubPushInfo"),
      QUEUED(23, ReqQryPoolInfo, RiskPlanUpdateField, "<App>[0x%08x] Call API ReqQryPoolInfo"),
      QUEUED(24, ReqQryUnTradeOrder, QryOrderField, "<App>[0x%08x] Call API ReqQryUnTradeOrder"),
      QUEUED(25, ReqQryRealBrokerInfo, QryInvestorField, "<App>[0x%08x] Call API ReqQryRealBrokerInfo"),
      QUEUED(26, ReqQryExecOrder, QryExecOrderField, "<App>[0x%08x] Call API OnReqQryExecOrder"),
      // Takes no record and its own id; the client is sent an all-zero record.
      {27, "ReqQryOptvaluationmodel", "<App>[0x%08x] Call API QryOptvaluationmodel", 0,
       sizeof(QryOptvaluationmodelField), [](MonitorApi& api, void*, int) { return api.ReqQryOptvaluationmodel(); }},
      QUEUED(28, ReqQryProductLimitForbid, QryUserField, "<App>[0x%08x] Call API ReqQryProductLimitForbid"),
      QUEUED(29, ReqQryCheckConditionOrder, QryInvestorField, "<App>[0x%08x] Call API ReqQryCheckCinditionOrder"),
      {30, "ReqQrySelfTrade", "<App> [0x%08x]Call API ReqQrySelfTrade", sizeof(QryUserField), sizeof(QryUserField),
       [](MonitorApi& api, void* record, int id) {
         // The call's own result is not used; the 0 only satisfies the pointer's return type.
         api.ReqQrySelfTrade(static_cast<QryUserField*>(record), id);
         return 0;
       }},
  };
}
#undef QUEUED

using Requests = MonitorApiTest;

TEST_F(Requests, EveryKindIsSentAsQueuedWithItsIdAndDispatchLine) {
  m_api->Connect();
  const std::vector<QueuedCase> cases = QueuedCases();
  ASSERT_EQ(cases.size(), 31u);
  std::vector<std::string> records;
  std::vector<int> ids;
  for (const QueuedCase& c : cases) {
    // The largest record is filled once and cut to the size of the case, so no case may have a
    // recordSize above that of InvestorField.
    const InvestorField filled = Filled<InvestorField>(c.kind);  // the largest record queued
    const std::string record(reinterpret_cast<const char*>(&filled), c.recordSize);
    std::string stack = record;  // the caller's record, changed once the call returns
    // Kind 27 draws its own id, so the one passed here is never compared.
    const int id = c.kind == 27 ? 0 : 100 + c.kind;
    EXPECT_EQ(c.queue(*m_api, c.recordSize ? stack.data() : nullptr, id), 0) << c.clientOperation;
    // Overwriting the buffer right after the call shows that the queue holds a copy: a kept
    // pointer would send 0x7f bytes, which the letters of the fill never contain.
    stack.assign(stack.size(), '\x7f');
    records.push_back(record);
    ids.push_back(id);
  }
  // Connected but not logged in, so nothing may have left the queue yet.
  EXPECT_EQ(m_api->GetQueuedRequestCount(), 31u);

  AcceptLogin();
  // The 31 queued operations plus the ReqQryServerInfo that the login itself sends.
  ASSERT_TRUE(Client().WaitForCalls(32, 20000));
  const std::vector<ClientCall> calls = Client().Calls();
  EXPECT_EQ(calls[0].name, "ReqQryServerInfo");  // at once, at the login
  for (size_t k = 0; k < cases.size(); ++k) {
    const QueuedCase& c = cases[k];
    SCOPED_TRACE(c.clientOperation);
    // Shifted by one because call 0 is the server info query.
    const ClientCall& call = calls[k + 1];
    EXPECT_EQ(call.name, c.clientOperation);
    std::string expected = records[k];
    // Brings the expected bytes to the size of the client's record. For kind 27 the text is empty,
    // so the result is sentSize zero bytes.
    expected.resize(c.sentSize, '\0');
    EXPECT_EQ(call.record, expected);
    if (c.kind != 27) {
      EXPECT_EQ(call.requestId, ids[k]);
    }
    // Uses the id the client saw, so the line of kind 27 is checked too, with the id the operation
    // drew for itself.
    EXPECT_TRUE(WaitForLog(Format(c.dispatchLine, call.requestId)));
  }
  EXPECT_EQ(m_api->GetQueuedRequestCount(), 0u);
}

// There is no login here, so an entry queued by mistake would stay in the queue and show in the
// count.
TEST_F(Requests, AnOperationGivenNoRecordQueuesNothing) {
  for (const QueuedCase& c : QueuedCases()) {
    if (c.recordSize == 0) continue;
    SCOPED_TRACE(c.clientOperation);
    const int result = c.queue(*m_api, nullptr, 9);
    // The lambda of kind 30 returns 0 whatever happens, so for it only the queue count can tell.
    if (c.kind != 30) {
      EXPECT_EQ(result, -1);
    }
    EXPECT_EQ(m_api->GetQueuedRequestCount(), 0u);
  }
}

TEST_F(Requests, IdsStartAt2AndStayUniqueAcrossThreads) {
  EXPECT_EQ(m_api->GetRequestID(), 2);
  EXPECT_EQ(m_api->GetRequestID(), 3);
  // Each thread fills a vector of its own, and both are read only after the joins, so the counter
  // in the api is the only thing shared.
  std::vector<int> a, b;
  std::thread first([&] {
    for (int i = 0; i < 2000; ++i) a.push_back(m_api->GetRequestID());
  });
  std::thread second([&] {
    for (int i = 0; i < 2000; ++i) b.push_back(m_api->GetRequestID());
  });
  first.join();
  second.join();
  std::set<int> all(a.begin(), a.end());
  all.insert(b.begin(), b.end());
  // 4000 different ids between 4 and 4003 leave no room for a gap or a repeat: 2 and 3 were drawn
  // above, and each thread drew 2000.
  EXPECT_EQ(all.size(), 4000u);
  EXPECT_EQ(*all.begin(), 4);
  EXPECT_EQ(*all.rbegin(), 4003);
}

TEST_F(Requests, RegisterWndIgnoresSlotsOutsideTheTable) {
  m_api->RegisterWnd(m_loginDlg.Handle(), SlotLoginDlg);
  // Uses another window than the valid registration, so a handle stored under a wrong index would
  // show up in the loop below.
  m_api->RegisterWnd(m_queryDlg.Handle(), 20);
  m_api->RegisterWnd(m_queryDlg.Handle(), -1);
  for (int slot = 0; slot < MonitorWndSlotCount; ++slot)
    EXPECT_EQ(m_api->GetWnd(slot), slot == SlotLoginDlg ? m_loginDlg.Handle() : 0u) << slot;
  // Registering 0 is how a slot is emptied again.
  m_api->RegisterWnd(0, SlotLoginDlg);
  EXPECT_EQ(m_api->GetWnd(SlotLoginDlg), 0u);
}

// One direct operation and what the client is asked.
struct DirectCase {
  // Also the start of the log line written when the operation is refused before login.
  const char* name;
  const char* clientOperation;
  // False for operations that return 0 even when the client's call failed.
  bool returnsClientResult;
  int (*send)(MonitorApi& api);
};

std::vector<DirectCase> DirectCases() {
  return {
      {"ReqClosePosition", "ReqOffsetOrder", true,
       [](MonitorApi& api) { auto r = Filled<ClosePositionField>(1); return api.ReqClosePosition(&r, 40); }},
      {"ReqOrderInsert", "ReqOrderInsert", true,
       [](MonitorApi& api) {
         // Zeroed rather than filled, because the test looks for the user id in an error line and
         // the text needs its terminating zero.
         InputOrderField r{};
         std::strcpy(r.UserID, "risk01");
         return api.ReqOrderInsert(&r, 41);
       }},
      {"ReqOrderAction", "ReqOrderAction", true,
       [](MonitorApi& api) { auto r = Filled<InputOrderActionField>(2); return api.ReqOrderAction(&r, 42); }},
      {"ReqUpdAccountStatus", "ReqUpdAccountStatus", true,
       [](MonitorApi& api) { auto r = Filled<AccountStatusField>(3); return api.ReqUpdAccountStatus(&r, 43); }},
      {"ReqTradingAccountPasswordUpdate", "ReqTradingAccountPasswordUpdate", true,
       [](MonitorApi& api) {
         auto r = Filled<TradingAccountPasswordUpdateField>(4);
         return api.ReqTradingAccountPasswordUpdate(&r, 44);
       }},
      {"RspCheckOrder", "RspCheckOrder", true,
       [](MonitorApi& api) { auto r = Filled<CheckOrderField>(5); return api.RspCheckOrder(&r); }},
      {"RspCheckConditionOrder", "RspCheckConditionOrder", true,
       [](MonitorApi& api) { auto r = Filled<CheckConditionOrderRspField>(6); return api.RspCheckConditionOrder(&r); }},
      {"ReqSubInvestorPosLimit", "ReqSubInvestorPosLimit", true, [](MonitorApi& api) { return api.ReqSubInvestorPosLimit(); }},
      {"ReqSubInvestorTradeLimit", "ReqSubInvestorTradeLimit", true,
       [](MonitorApi& api) { return api.ReqSubInvestorTradeLimit(); }},
      {"ReqSubOrderFee", "ReqSubOrderFee", false,
       [](MonitorApi& api) {
         api.ReqSubOrderFee();
         return 0;
       }},
      {"ReqQryServerInfo", "ReqQryServerInfo", true, [](MonitorApi& api) { return api.ReqQryServerInfo(); }},
      {"ReqTryRiskReset", "ReqTryRiskReset", false,
       [](MonitorApi& api) { auto r = Filled<TryRiskAccountField>(7); return api.ReqTryRiskReset(&r, 45); }},
      {"ReqTryRiskAccounts", "ReqTryRiskAccounts", false,
       [](MonitorApi& api) { auto r = Filled<TryRiskAccountField>(8); return api.ReqTryRiskAccounts(&r, 46); }},
      {"ReqTryRiskMarginRate", "ReqTryRiskMarginRate", false,
       [](MonitorApi& api) { auto r = Filled<TryRiskMarginRateField>(9); return api.ReqTryRiskMarginRate(&r, 47); }},
      {"ReqTryRiskPrice", "ReqTryRiskPrice", false,
       [](MonitorApi& api) { auto r = Filled<TryRiskPriceField>(10); return api.ReqTryRiskPrice(&r, 48); }},
      {"ReqBeginTryRisk", "ReqBeginTryRisk", false,
       [](MonitorApi& api) { auto r = Filled<TryRiskAccountField>(11); return api.ReqBeginTryRisk(&r, 49); }},
  };
}

TEST_F(Requests, DirectOperationsSendNothingUntilLoggedInThenPassTheClientsResultOn) {
  m_api->Connect();
  ReqUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  // The login request is exempt from the check. Having sent it is not enough for the others: they
  // are still refused below, as no answer has been accepted yet.
  EXPECT_EQ(m_api->ReqUserLogin(&login, 3), 0);  // the login itself goes out
  EXPECT_EQ(Client().Named("ReqUserLogin").size(), 1u);

  const std::vector<DirectCase> cases = DirectCases();
  for (const DirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The ReqSubOrderFee row returns a fixed 0, so its refusal shows only in the missing client
    // call and the log line.
    EXPECT_EQ(c.send(*m_api), std::string(c.name) == "ReqSubOrderFee" ? 0 : -1);
    EXPECT_TRUE(Client().Named(c.clientOperation).empty());
    EXPECT_EQ(LogCount(std::string(c.name) + " not sent: not logged in"), 1);
  }

  AcceptLogin();
  // Taken after the login, which makes a client call of its own that must not count towards the
  // cases.
  const size_t before = Client().Calls().size();
  for (const DirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes the next client call return 9, a value no operation returns by itself here, so a 9
    // coming back must be the client's.
    Client().FailNext(1, 9);
    const int result = c.send(*m_api);
    EXPECT_EQ(result, c.returnsClientResult ? 9 : 0);
  }
  // One call per case although each of them failed: direct operations are not repeated, unlike
  // queued ones.
  EXPECT_EQ(Client().Calls().size(), before + cases.size());
  EXPECT_EQ(LogCount("<Error> ReqOrderInsert [risk01]"), 1);
}

TEST_F(Requests, AFailedCallStaysFirstAndGoesAgainOnTheNextTick) {
  m_api->Connect();
  QryInvestorField money{};
  std::strcpy(money.InvestorID, "A");
  QryInvestorField investor{};
  ASSERT_EQ(m_api->ReqQryInvestorMoney(&money, 50), 0);
  ASSERT_EQ(m_api->ReqQryInvestor(&investor, 51), 0);
  // Bound to the name, because the server info query sent at login comes first and would otherwise
  // take the failure.
  Client().FailNext(1, 5, "ReqQryInvestorMoney");
  AcceptLogin();
  // Server info, the failed money query, the same query again, and then the investor query. Had
  // the failed entry been dropped or moved to the back, the investor query would come before any
  // second money query.
  ASSERT_TRUE(Client().WaitForCalls(4));
  const std::vector<ClientCall> calls = Client().Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].name, "ReqQryServerInfo");
  EXPECT_EQ(calls[1].name, "ReqQryInvestorMoney");
  EXPECT_EQ(calls[2].name, "ReqQryInvestorMoney");
  EXPECT_EQ(calls[2].requestId, 50);
  EXPECT_EQ(calls[2].record, calls[1].record);
  EXPECT_EQ(calls[3].name, "ReqQryInvestor");
  // The gap shows that the retry waited for a later tick instead of following at once within the
  // same one.
  EXPECT_GE(calls[2].at - calls[1].at, std::chrono::milliseconds(90));
  EXPECT_EQ(LogCount("[" + Hex(50) + "] <Warn> Call API failed,ret=[5],will try again next time"), 1);
}

// The dispatcher's ticks with the time each took on the timer thread.
class TimedDispatchApi : public MonitorApi {
 public:
  using MonitorApi::MonitorApi;
  // The timers must stop before this class's members go. The base destructor runs only after they
  // are destroyed, and a tick arriving in between would use a dead lock and vector.
  ~TimedDispatchApi() override { StopTimers(); }
  void OnTimer(uint32_t id, uint32_t fireCount, uint32_t owner, uint32_t attr, uint32_t seq,
               const char* data) override {
    const auto start = std::chrono::steady_clock::now();
    MonitorApi::OnTimer(id, fireCount, owner, attr, seq, data);
    // Read before the lock is taken, so waiting for the test thread does not count as part of the
    // tick.
    const auto took = std::chrono::steady_clock::now() - start;
    // Other timers are still handled by the base class; only the dispatcher's ticks are recorded.
    if (owner != DispatchTimer) return;
    std::lock_guard<std::mutex> hold(m_lock);
    m_ticks.push_back(took);
    m_ticked.notify_all();
  }
  // The shortest of the first count ticks; false when they did not come.
  bool ShortestTick(size_t count, std::chrono::steady_clock::duration& shortest) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (!m_ticked.wait_for(hold, std::chrono::seconds(30), [&] { return m_ticks.size() >= count; })) return false;
    // The shortest tick is used because a busy machine can stretch some of them, while waiting for
    // an item would lengthen every one. A count of 0 is not allowed, as the result is
    // dereferenced.
    shortest = *std::min_element(m_ticks.begin(), m_ticks.begin() + static_cast<ptrdiff_t>(count));
    return true;
  }

 private:
  // Guards m_ticks, which the timer thread fills while the test thread waits and reads.
  std::mutex m_lock;
  std::condition_variable m_ticked;
  std::vector<std::chrono::steady_clock::duration> m_ticks;
};

// Every timer of the process shares one thread: a tick with nothing queued
// does not hold it waiting for an item.
TEST_F(Requests, ATickWithNothingQueuedDoesNotWaitOnTheSharedTimerThread) {
  // Declared before the api so that it is destroyed after it: the factory hands out its address,
  // and ticks may use it until the api has stopped its timers.
  RecordingClient client;
  TimedDispatchApi api(m_log.get(), "127.0.0.1", 1);
  api.SetClientFactory([&client] { return &client; });
  api.Connect();
  RspUserLoginField login = LoginAnswer();
  RspInfoField ok{};
  // The answer is passed in directly, without a login request, so that the ticks measured are
  // those of a logged-in dispatcher with an empty queue.
  api.OnRspUserLogin(&login, &ok, 2);
  std::chrono::steady_clock::duration shortest{};
  ASSERT_TRUE(api.ShortestTick(5, shortest));
  EXPECT_LT(shortest, std::chrono::milliseconds(10));
}

// What one position query leaves behind.
struct PositionCase {
  const char* account;
  const char* broker;
  int requestId;
  // The key is the account directly followed by the broker: A and B give AB, and A without a
  // broker gives A.
  const char* accountKey;   // the id is kept under this key; null: an all-accounts id
  bool allFundAccounts;     // the all-fund-accounts id and the running flag
  bool dropsSelected;       // type 69 with the account
};

class PositionQueries : public MonitorApiTest {
 protected:
  void SetUp() override {
    MonitorApiTest::SetUp();
    m_api->RegisterWnd(m_accountView.Handle(), SlotAccountInfoView);
    SetAppDataManagerQueue(&m_dataManager);
  }
  void TearDown() override {
    // The application-wide pointer refers to a member of this fixture, so it is cleared before the
    // fixture is destroyed.
    SetAppDataManagerQueue(nullptr);
    MonitorApiTest::TearDown();
  }
  int Query(const char* account, const char* broker, int requestId) {
    // Zeroed first, so that texts shorter than their field still end in a zero after the plain
    // byte copies below.
    QryInvestorInstrumentField query{};
    // Full fields keep no terminating zero.
    std::memcpy(query.InvestorID, account, std::min(std::strlen(account), sizeof query.InvestorID));
    std::memcpy(query.BrokerID, broker, std::min(std::strlen(broker), sizeof query.BrokerID));
    std::strcpy(query.InstrumentID, "IF2601");
    return m_api->ReqQryInvestorPosition(&query, requestId);
  }

  TestWindow m_accountView;
  RecordingDataManagerQueue m_dataManager;
};

TEST_F(PositionQueries, EachQueryKeepsItsIdTellsTheAccountPaneAndTheDataManager) {
  // An empty account asks for all accounts: broker 1111 sets the all-real id and the running flag,
  // 0088 the all-virtual id only. A named account is stored under its key, whether or not a broker
  // is given.
  const PositionCase cases[] = {
      {"", "1111", 10, nullptr, true, false},
      {"", "0088", 11, nullptr, false, false},
      {"A", "B", 12, "AB", false, true},
      {"A", "", 13, "A", false, true},
      {"A", "B", 14, "AB", false, true},  // a later query of A with B replaces the id
      {"1234567890123", "BROKER12345", 15, "1234567890123BROKER12345", false, true},  // full fields, no zeros
  };
  size_t dataManagerCalls = 0;
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(std::string(c.account) + "/" + c.broker);
    // A query for all fund accounts sets this and nothing in the loop clears it, so the first case
    // would otherwise spoil the check in the later ones.
    m_publicData.FundPositionQueryRunning = false;
    // Remembered so that each case can also show that the ids it is not about stayed as they were.
    const int allVirtual = m_api->GetAllVirtualPositionRequestId();
    const int allReal = m_api->GetAllRealPositionRequestId();
    EXPECT_EQ(Query(c.account, c.broker, c.requestId), 0);

    if (c.accountKey != nullptr) {
      EXPECT_EQ(m_api->GetAccountPositionRequestId(c.accountKey), c.requestId);
      EXPECT_EQ(m_api->GetAllVirtualPositionRequestId(), allVirtual);
      EXPECT_EQ(m_api->GetAllRealPositionRequestId(), allReal);
    } else if (c.allFundAccounts) {
      EXPECT_EQ(m_api->GetAllRealPositionRequestId(), c.requestId);
      EXPECT_EQ(m_api->GetAllVirtualPositionRequestId(), allVirtual);
    } else {
      EXPECT_EQ(m_api->GetAllVirtualPositionRequestId(), c.requestId);
      EXPECT_EQ(m_api->GetAllRealPositionRequestId(), allReal);
    }
    EXPECT_EQ(m_publicData.FundPositionQueryRunning.load(), c.allFundAccounts);

    // The distance from the start of the array gives the case's index, so the third case waits for
    // 3 messages. Each query posts one, those for all accounts included; c must stay a reference
    // for this to work.
    ASSERT_TRUE(PumpUntil([&] { return m_accountView.Count(UM_ReqQryInvestorPosition) == size_t(&c - cases + 1); }));
    const Received texts = m_accountView.Messages(UM_ReqQryInvestorPosition).back();
    ASSERT_TRUE(texts.hasRecord);
    const auto* record = reinterpret_cast<const PositionQueryTexts*>(texts.record.data());
    // The posted texts are terminated even where the query's fields are full: the 13 characters of
    // the last account must arrive without running on into the broker.
    EXPECT_STREQ(record->AccountID, std::string(c.account).substr(0, 13).c_str());
    EXPECT_STREQ(record->BrokerID, std::string(c.broker).substr(0, 11).c_str());

    const std::vector<DataManagerCall> calls = m_dataManager.Calls();
    if (c.dropsSelected) {
      // The expected total grows only for cases that name an account; the macro evaluates its
      // argument once, so the increment is made once.
      ASSERT_EQ(calls.size(), ++dataManagerCalls);
      EXPECT_EQ(calls.back().type, 69);
      // The call carries the account alone, without the broker that is part of the key.
      EXPECT_EQ(calls.back().text, c.account);
    } else {
      EXPECT_EQ(calls.size(), dataManagerCalls);
    }
  }
  // This test never logs in, so all six queries are still waiting.
  EXPECT_EQ(m_api->GetQueuedRequestCount(), std::size(cases));
  EXPECT_EQ(LogCount("<App> [0x0000000c]<Req> QryInvestorPosition [A][B][IF2601]"), 1);
}

TEST_F(PositionQueries, WithoutADataManagerNothingIsHandedOver) {
  SetAppDataManagerQueue(nullptr);
  EXPECT_EQ(Query("A", "B", 20), 0);
  EXPECT_TRUE(m_dataManager.Calls().empty());
  EXPECT_EQ(m_api->GetQueuedRequestCount(), 1u);
}

TEST_F(PositionQueries, NoCallReachesTheDataManagerOnceItsHandleIsCleared) {
  // Read by both producers and set by the test thread, hence atomic. The lambda holds it by
  // reference, so the threads must be joined before it goes out of scope.
  std::atomic<bool> running{true};
  auto producer = [&](const char* account) {
    int id = 100;
    while (running) Query(account, "B", ++id);
  };
  std::thread first(producer, "A");
  std::thread second(producer, "C");
  // Waits until the calls are really flowing, so that the clear falls among queries in progress.
  ASSERT_TRUE(Eventually([&] { return m_dataManager.Calls().size() >= 50; }));
  SetAppDataManagerQueue(nullptr);
  // Expected to be 0 as soon as the clear returns: the clear has to wait for calls already inside
  // the queue, otherwise the data manager could be destroyed under them.
  EXPECT_EQ(m_dataManager.Active(), 0);
  const size_t atClear = m_dataManager.Calls().size();
  // The producers go on queuing for a while after the clear.
  const unsigned long queued = m_api->GetQueuedRequestCount();
  // Nobody is logged in, so the queue only grows. Another 50 entries show that the producers ran
  // on after the clear, without which an unchanged call count would prove nothing.
  ASSERT_TRUE(Eventually([&] { return m_api->GetQueuedRequestCount() >= queued + 50; }));
  running = false;
  first.join();
  second.join();
  EXPECT_EQ(m_dataManager.Calls().size(), atClear);
}

}  // namespace
}  // namespace sessiontest
