// The frame of every request, checked on the scripted server's side of a real
// loopback connection.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "ConnectedClient.h"
#include "InsUnZipCache.h"

using namespace monitortest;

namespace {

// Record bytes that tell their offset apart.
template <class T>
T Filled() {
  // Byte k holds k % 253 + 1: offset 0 gives 1, offset 252 gives 253 and offset 253 starts again
  // at 1. No byte is zero, so a field that is cleared or cut at a terminator on its way shows up.
  // The period is not a power of two, so data shifted by 256 bytes differs as well.
  T record;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
  for (size_t k = 0; k < sizeof record; ++k) bytes[k] = static_cast<unsigned char>(k % 253 + 1);
  return record;
}

// The first n bytes of the record as they lie in memory, which is what the frame's body is
// compared with. n must not exceed sizeof(T).
template <class T>
std::string Prefix(const T& record, size_t n) {
  return std::string(reinterpret_cast<const char*>(&record), n);
}

// One request and the frame it must produce. The send function both makes the call and returns the
// expected body, so the record it fills need not outlive it.
struct RequestCase {
  const char* name;
  uint32_t messageId;
  uint32_t bodyLength;
  // False for operations that take no request id; the header's id is then left unchecked.
  bool hasId;
  // Sends the request with the given id; the expected body bytes come back.
  std::function<std::string(CKVMonitorClientApi& api, int requestId)> send;
  // The login is the one case that replaces this default.
  uint32_t version = KelvoPdu::VersionMonitor;
  // The instrument query is the one case that expects 1 here.
  uint8_t isLast = 0;
};

// A row for an operation with a request id. The length serves twice, as the expected header value
// and as the number of record bytes expected in the body, so it is written as a literal rather
// than taken from sizeof: a changed record layout then fails the test.
#define KV_REQ(op, Type, id, length)                                   \
  RequestCase {                                                        \
    #op, id, length, true, [](CKVMonitorClientApi& api, int rid) {     \
      Type record = Filled<Type>();                                    \
      EXPECT_EQ(api.op(&record, rid), 0);                              \
      return Prefix(record, length);                                   \
    }                                                                  \
  }
// The same row for operations called with the record alone; the lambda ignores the id it is
// handed.
#define KV_NOID(op, Type, id, length)                                  \
  RequestCase {                                                        \
    #op, id, length, false, [](CKVMonitorClientApi& api, int) {        \
      Type record = Filled<Type>();                                    \
      EXPECT_EQ(api.op(&record), 0);                                   \
      return Prefix(record, length);                                   \
    }                                                                  \
  }
// Builds the expected frames. Rows of the common shape come from the two macros; the login, the
// instrument query and the free-text request follow separately because their version, flag or body
// differs.
std::vector<RequestCase> AllRequests() {
  std::vector<RequestCase> cases = {
      KV_REQ(ReqUserLogout, QryUserField, 0x4000B, 16),
      KV_REQ(ReqQryInvestorMoney, QryInvestorField, 0x40001, 24),
      KV_REQ(ReqQryInvestorPosition, QryInvestorInstrumentField, 0x40002, 55),
      KV_REQ(ReqQryCancelTimes, QryInvestorInstrumentField, 0x40003, 55),
      KV_REQ(ReqQryCancelLimit, QryInvestorInstrumentField, 0x40004, 55),
      KV_REQ(ReqQryPositionLimit, QryInvestorInstrumentField, 0x40005, 55),
      KV_REQ(ReqQryInvestor, QryInvestorField, 0x40007, 24),
      KV_REQ(ReqQryRealBrokerInfo, QryInvestorField, 0x40022, 24),
      KV_NOID(ReqSendMonitorMsg, RiskNoticeField, 0x40040001, 550),
      KV_REQ(ReqOffsetOrder, ClosePositionField, 0x40008, 88),
      KV_REQ(ReqQryMonitorAccounts, QryUserField, 0x4000A, 16),
      KV_REQ(ReqQryAccountGlobleConfig, QryInvestorField, 0x4000C, 24),
      KV_REQ(ReqQryOrder, QryOrderField, 0x4000D, 144),
      KV_REQ(ReqOrderInsert, InputOrderField, 0x4000E, 560),
      KV_REQ(ReqOrderAction, InputOrderActionField, 0x4000F, 456),
      KV_REQ(ReqQryInvestorPositionDetail, QryInvestorPositionDetailField, 0x40010, 81),
      KV_REQ(ReqQryMonitorMsg, QryUserField, 0x40011, 16),
      KV_REQ(ReqQryTrade, QryTradeField, 0x40012, 120),
      KV_REQ(ReqQryAccountGroup, QryUserField, 0x40013, 16),
      KV_REQ(ReqQryAccountStatus, QryUserField, 0x40014, 16),
      KV_REQ(ReqUpdAccountStatus, AccountStatusField, 0x40015, 25),
      KV_REQ(ReqQryAccountAmount, QryUserField, 0x40016, 16),
      KV_REQ(ReqSubPushInfo, SubPushInfoField, 0x40017, 32),
      KV_NOID(RspCheckOrder, CheckOrderField, 0x20040018, 144),
      KV_REQ(ReqQryCheckOrder, QryInvestorField, 0x40019, 24),
      KV_REQ(ReqQryRiskValue, QryRiskValueField, 0x4001A, 32),
      KV_REQ(ReqQryNetValue2RiskPlan, QryNetValue2RiskPlanField, 0x4001B, 76),
      KV_REQ(ReqQryAllRiskPlan, QryNetValue2RiskPlanField, 0x4001C, 76),
      KV_REQ(ReqQryCurrentRiskPlan, QryNetValue2RiskPlanField, 0x4001D, 76),
      KV_REQ(ReqQryRiskPlan, RiskPlanUpdateField, 0x4001E, 68),
      KV_REQ(ReqQryPoolInfo, RiskPlanUpdateField, 0x4001F, 68),
      KV_REQ(ReqTradingAccountPasswordUpdate, TradingAccountPasswordUpdateField, 0x40020, 110),
      KV_REQ(ReqQryUnTradeOrder, QryOrderField, 0x40021, 144),
      KV_REQ(ReqQryOptvaluationmodel, QryOptvaluationmodelField, 0x40023, 20),
      KV_REQ(ReqQryExecOrder, QryExecOrderField, 0x40024, 103),
      KV_REQ(ReqQryProductLimitForbid, QryUserField, 0x40025, 16),
      KV_REQ(ReqQryInvestorPositionStock, QryInvestorPositionStockField, 0x40026, 56),
      KV_REQ(ReqQryRateInfo, QryRateInfoField, 0x40027, 18),
      KV_REQ(ReqQryHkMiniPirice, QryHkMiniPiriceField, 0x40028, 9),
      KV_REQ(ReqQryGroupAssetUnit, QryGroupAssetUnitField, 0x40029, 4),
      KV_REQ(ReqQryMultInstrument, QryMultInstrumentField, 0x4002A, 133),
      KV_NOID(RspCheckConditionOrder, CheckConditionOrderRspField, 0x2004002D, 84),
      KV_REQ(ReqQryCheckConditionOrder, QryInvestorField, 0x4002E, 24),
      KV_NOID(SubmitCTPUserSystemInfo, CTPUserSystemInfoField, 0x198078, 372),
      KV_NOID(SubmitCFFEXUserSystemInfo, CFFEXUserSystemInfoField, 0x198079, 496),
      KV_NOID(SubmitHSUserSystemInfo, HSUserSystemInfoField, 0x19807A, 960),
      KV_NOID(SubmitKingStarUserSystemInfo, KingStarUserSystemInfoField, 0x19807C, 800),
      KV_REQ(ReqQryStockPoolInfo, RiskPlanUpdateField, 0x40030, 68),
      KV_REQ(ReqSubInvestorPosLimit, QryInvestorField, 0x40031, 24),
      KV_REQ(ReqSubInvestorTradeLimit, QryInvestorField, 0x40032, 24),
      KV_REQ(ReqTryRiskReset, TryRiskAccountField, 0x20040035, 408),
      KV_REQ(ReqTryRiskAccounts, TryRiskAccountField, 0x20040036, 408),
      KV_REQ(ReqTryRiskMarginRate, TryRiskMarginRateField, 0x20040037, 192),
      KV_REQ(ReqTryRiskPrice, TryRiskPriceField, 0x20040038, 48),
      KV_REQ(ReqBeginTryRisk, TryRiskAccountField, 0x20040039, 408),
      KV_REQ(ReqSubOrderFee, QryInvestorField, 0x4003A, 24),
      KV_REQ(ReqQrySelfTrade, QryUserField, 0x20040040, 16),
      KV_REQ(ReqQryServerInfo, QryUserField, 0x20040042, 16),
      KV_REQ(ReqQryOrderEx, QryOrderField, 0x40044, 144),
      KV_REQ(ReqQryUnTradeOrderEx, QryOrderField, 0x40045, 144),
      KV_REQ(ReqQryExecOrderEx, QryExecOrderField, 0x40046, 103),
      KV_REQ(ReqQryTradeEx, QryTradeField, 0x40047, 120),
      KV_REQ(ReqQryInvestorPositionDetailEx, QryInvestorPositionDetailField, 0x40048, 81),
  };
  // Only the version sets this apart from the common rows, so the macro builds it and the field is
  // changed before the copy goes into the list.
  RequestCase login = KV_REQ(ReqUserLogin, ReqUserLoginField, 0x40009, 78);
  login.version = KelvoPdu::VersionMonitorLogin;
  cases.push_back(login);
  // The instrument query goes through the cache: the caller's 400 bytes, then
  // the cache's date and time (0 and 0 for an empty cache).
  RequestCase instrument{"ReqQryInstrument", 0x40006, 408, true, [](CKVMonitorClientApi& api, int rid) {
                           // The path is asked of the current cache, and the file is deleted
                           // before the reset, because a reset leaves files in place. Both steps
                           // are needed for the cache to count as empty whatever ran earlier.
                           std::remove(InsUnZipCache::Instance()->CachePath().c_str());
                           ResetInstrumentCache();
                           QryInstrumentField record = Filled<QryInstrumentField>();
                           EXPECT_EQ(api.ReqQryInstrument(&record, rid), 0);
                           // Whatever the query did to the process-wide cache is dropped, so the
                           // cases after this one start from a new one.
                           ResetInstrumentCache();
                           // 400 bytes of the caller's record and 8 zero bytes for date and time
                           // make the 408 of the expected length.
                           return Prefix(record, 400) + std::string(8, '\0');
                         }};
  instrument.isLast = 1;
  cases.push_back(instrument);
  // The text has 9 characters and its terminating zero is sent too, which makes 10. The explicit
  // length keeps that zero in the expected string.
  cases.push_back(RequestCase{"ReqRequest", 0x40049, 10, true, [](CKVMonitorClientApi& api, int rid) {
                                EXPECT_EQ(api.ReqRequest("{\"k\":\"v\"}", rid), 0);
                                return std::string("{\"k\":\"v\"}", 10);
                              }});
  // An empty text still sends its terminator, so the body is 1 byte and not 0.
  cases.push_back(RequestCase{"ReqRequestEmpty", 0x40049, 1, true, [](CKVMonitorClientApi& api, int rid) {
                                EXPECT_EQ(api.ReqRequest("", rid), 0);
                                return std::string(1, '\0');
                              }});
  return cases;
}

#undef KV_REQ
#undef KV_NOID

using Requests = ConnectedClient;

// Sends the cases one after another over a single connection and compares header and body of each
// frame as the server received it.
TEST_F(Requests, EveryOperationSendsItsFrame) {
  const std::vector<RequestCase> cases = AllRequests();
  // Raised before each use, so the first case sends 1001 and no two cases share an id.
  int requestId = 1000;
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a frame from an earlier case could satisfy the wait below: both ReqRequest
    // cases use message id 0x40049, and the second would be compared with the first one's frame.
    m_server.ClearReceived();
    const std::string body = c.send(*m_client, ++requestId);
    riskpeer::Frame frame;
    // Ends the whole test when a frame does not come, as there is nothing to compare; the trace
    // above names the case. The checks after it only record a failure and let the loop go on.
    ASSERT_TRUE(m_server.WaitFor(c.messageId, 1, 5000, &frame));
    EXPECT_EQ(frame.header.version, c.version);
    EXPECT_EQ(frame.header.bodyLength, c.bodyLength);
    EXPECT_EQ(frame.body, body);
    EXPECT_EQ(frame.header.isLast, c.isLast);
    // The OR of the three bytes is zero only if each one is, so stray memory in the header's
    // padding is caught.
    EXPECT_EQ(frame.header.m_pad21[0] | frame.header.m_pad21[1] | frame.header.m_pad21[2], 0);
    if (c.hasId) {
      EXPECT_EQ(frame.header.requestId, static_cast<uint32_t>(requestId));
    }
  }
  // 63 macro rows plus the login, the instrument query and two ReqRequest cases. A new operation
  // needs its own case and a higher number here.
  EXPECT_EQ(cases.size(), 67u);  // every request operation of the interface
}

TEST_F(Requests, RequestLinesGoToTheLog) {
  QryUserField user{};
  std::strcpy(user.UserID, "risk01");
  m_client->ReqUserLogout(&user, 1);
  m_client->ReqQryMonitorAccounts(&user, 2);
  QryInvestorField investor{};
  // The record is written by offset: the first text starts at byte 0 and the second at byte 13,
  // and the log line must show them in that order.
  std::strcpy(reinterpret_cast<char*>(&investor), "8001");
  std::strcpy(reinterpret_cast<char*>(&investor) + 13, "9999");
  m_client->ReqQryInvestorMoney(&investor, 3);
  ReqUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  std::strcpy(login.Password, "secret-word");
  m_client->ReqUserLogin(&login, 4);
  // The login is the last request made, so the log is read only after its frame has reached the
  // server.
  ASSERT_TRUE(m_server.WaitFor(0x40009, 1, 5000));
  const std::string log = LogText();
  EXPECT_NE(log.find("[Monitor] - ReqUserLogout [risk01]"), std::string::npos);
  EXPECT_NE(log.find("[Monitor] - ReqQryMonitorAccounts [risk01]"), std::string::npos);
  EXPECT_NE(log.find("[Monitor] - ReqQryInvestorMoney [8001][9999]"), std::string::npos);
  EXPECT_NE(log.find("[Monitor] - ReqUserLogin [risk01][127.0.0.1]"), std::string::npos);
  // The password must not appear anywhere in the log, not just be absent from the login's line.
  EXPECT_EQ(log.find("secret-word"), std::string::npos);
  // The search text stops before the port, which differs from run to run. This line and the next
  // stem from the fixture's set-up, not from the calls above.
  EXPECT_NE(log.find("Connect to [127.0.0.1:"), std::string::npos);
  EXPECT_NE(log.find("RegisterSpi 0x"), std::string::npos);
}

// A return value of 0 therefore does not tell the caller that anything was sent. The null handler
// shows that the requests did not open a connection by themselves.
TEST(RequestsUnconnected, OperationsBeforeConnectSendNothingAndReturnZero) {
  KVMoniterClient* client = new KVMoniterClient(FastTimings());
  QryOrderField query{};
  EXPECT_EQ(client->ReqQryOrder(&query, 1), 0);
  EXPECT_EQ(client->ReqRequest("{}", 2), 0);
  ReqUserLoginField login{};
  EXPECT_EQ(client->ReqUserLogin(&login, 3), 0);
  EXPECT_EQ(client->Handler(), nullptr);
  client->Release();
}

// The .invalid domain is reserved and never resolves, so the attempts fail without reaching any
// host.
TEST(RequestsUnconnected, AFrontThatDoesNotResolveKeepsItsNameForEveryRetry) {
  RecordingSpi spi;
  KVMoniterClient* client = new KVMoniterClient(FastTimings());
  client->RegisterSpi(&spi);
  client->Connect("no-such-host.invalid", 1);
  // The second disconnect can only come from a retry, so the client has not given up after the
  // first failure. FastTimings sets the retry time to 100 ms, well inside the wait.
  ASSERT_TRUE(spi.WaitFor("OnFrontDisconnected", 2));
  EXPECT_NE(LogText().find("Connect to [no-such-host.invalid:1]"), std::string::npos);
  client->Release();
}

}  // namespace
