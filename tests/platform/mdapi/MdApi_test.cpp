// Both market-data interfaces against the scripted quote front on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "CKelvoMdApi.h"
#include "CThostFtdcMdApi.h"
#include "ScriptedQuoteFront.h"

namespace {

using quotepeer::ScriptedQuoteFront;

// A wait returns as soon as its condition holds, so this limit is used up only when an expected
// event stays away.
constexpr int WaitMs = 5000;

// What a callback object saw, one line per callback.
class EventLog {
 public:
  void Add(std::string line) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.push_back(std::move(line));
    m_changed.notify_all();
  }
  // Waits until n lines begin with prefix.
  bool WaitCount(const std::string& prefix, size_t n) {
    // n is the total since the log began, not the number of new lines: the first reconnect is
    // waited for with n = 2. The condition is tested before sleeping, so an event that came
    // earlier is not missed. The result is false when the time runs out.
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::milliseconds(WaitMs), [&] { return CountLocked(prefix) >= n; });
  }
  size_t Count(const std::string& prefix) {
    std::lock_guard<std::mutex> hold(m_lock);
    return CountLocked(prefix);
  }
  // Hands out a copy made under the lock, so a test can index it while callbacks go on adding
  // lines.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lines;
  }

 private:
  // The caller must hold m_lock. Taking it here would lock a std::mutex twice on one thread, since
  // the public methods already hold it.
  size_t CountLocked(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& line : m_lines)
      if (line.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::string> m_lines;
};

// Writes user, error number, request id and last flag as one line, such as "login u1 0 7 last". A
// missing record shows as "-" and a missing error record as -1. Being a template, it serves the
// records of both families.
template <class Login, class Info>
std::string LoginLine(Login* login, Info* error, int requestId, bool isLast) {
  return "login " + std::string(login ? login->UserID : "-") + " " + std::to_string(error ? error->ErrorID : -1) +
         " " + std::to_string(requestId) + " " + (isLast ? "last" : "more");
}

class CtpSpi : public CThostMdSpi {
 public:
  void OnFrontConnected() override { events.Add("connected"); }
  void OnFrontDisconnected(int reason) override { events.Add("lost " + std::to_string(reason)); }
  void OnRspUserLogin(MdRspUserLoginField* login, MdRspInfoField* error, int requestId, bool isLast) override {
    events.Add(LoginLine(login, error, requestId, isLast));
  }
  void OnRspSubMarketData(MdSpecificInstrumentField* instrument, MdRspInfoField*, int, bool isLast) override {
    events.Add("sub " + std::string(instrument ? instrument->InstrumentID : "-") + (isLast ? " last" : ""));
  }
  void OnRtnDepthMarketData(MdDepthMarketDataField* quote) override {
    std::lock_guard<std::mutex> hold(lock);
    // The quote is copied before its line is added, so a test that has waited for the line finds
    // the data in last. This lock is taken before the log's own; code that needs both must keep
    // that order.
    last = *quote;
    events.Add("quote " + std::string(quote->Quote.InstrumentID));
  }
  EventLog events;
  std::mutex lock;
  MdDepthMarketDataField last{};
};

// Writes the same lines as CtpSpi for the other family's records, which lets one test body expect
// the same text from both.
class KvSpi : public CKelvoMdSpi {
 public:
  void OnFrontConnected() override { events.Add("connected"); }
  void OnFrontDisconnected(int reason) override { events.Add("lost " + std::to_string(reason)); }
  void OnRspUserLogin(KvMdRspUserLoginField* login, KvMdRspInfoField* error, int requestId, bool isLast) override {
    events.Add(LoginLine(login, error, requestId, isLast));
  }
  void OnRspSubMarketData(KvMdInstrumentField* instrument, KvMdRspInfoField*, int, bool isLast) override {
    events.Add("sub " + std::string(instrument ? instrument->InstrumentID : "-") + (isLast ? " last" : ""));
  }
  void OnRtnDepthMarketData(KvMdDepthMarketDataField* quote) override {
    std::lock_guard<std::mutex> hold(lock);
    last = *quote;
    events.Add("quote " + std::string(quote->Quote.InstrumentID));
  }
  EventLog events;
  std::mutex lock;
  KvMdDepthMarketDataField last{};
};

// An interface of either family over its callback object.
template <class Api, class Spi, class LoginRequest>
struct Family {
  using ApiType = Api;
  using SpiType = Spi;
  using LoginRequestType = LoginRequest;
};
using CtpKind = Family<CThostFtdcMdApi, CtpSpi, MdReqUserLoginField>;
using KvKind = Family<CKelvoMdApi, KvSpi, KvMdReqUserLoginField>;

template <class Kind>
class MdApiTest : public ::testing::Test {
 protected:
  using Api = typename Kind::ApiType;
  void SetUp() override { ASSERT_TRUE(front.Start()); }
  void TearDown() override {
    // The interface holds a pointer to spi, so it must be released before the fixture and its
    // members are destroyed.
    if (api != nullptr) api->Release();
    front.Stop();
  }
  void Connect() {
    api = Api::CreateFtdcMdApi("./flow/");
    ASSERT_NE(api, nullptr);
    // The callback object and the address are set before Init, so that even the first connected
    // event has somewhere to go. An ASSERT that fails in here ends only Connect, not the test.
    api->RegisterSpi(&spi);
    api->RegisterFront(front.Address().c_str());
    api->Init();
    ASSERT_TRUE(spi.events.WaitCount("connected", 1));
  }
  int Login(const char* user, int requestId) {
    typename Kind::LoginRequestType request{};
    std::strcpy(request.BrokerID, "1002");
    std::strcpy(request.UserID, user);
    return api->ReqUserLogin(&request, requestId);
  }
  // Takes the ids by value because the interface wants pointers to writable characters. The copies
  // live until the call returns.
  int Subscribe(std::vector<std::string> ids) {
    std::vector<char*> pointers;
    for (auto& id : ids) pointers.push_back(id.data());
    return api->SubscribeMarketData(pointers.data(), static_cast<int>(pointers.size()));
  }

  ScriptedQuoteFront front;
  typename Kind::SpiType spi;
  Api* api = nullptr;
};

using Kinds = ::testing::Types<CtpKind, KvKind>;
TYPED_TEST_SUITE(MdApiTest, Kinds);

TYPED_TEST(MdApiTest, LogsInWithItsFamilysRecordAndGetsTheScriptedAnswers) {
  // A typed test body is a template derived from the fixture, so the fixture's members have to be
  // reached through this->.
  this->Connect();
  ASSERT_EQ(this->Login("u1", 7), 0);
  ASSERT_TRUE(this->spi.events.WaitCount("login", 1));
  quotepeer::Request request;
  ASSERT_TRUE(this->front.WaitFor(MdWire::Login, 1, WaitMs, &request));
  // The body has the size of this family's own login record, which shows that the interface did
  // not send the other family's.
  EXPECT_EQ(request.body.size(), sizeof(typename TypeParam::LoginRequestType));
  EXPECT_EQ(request.requestId, 7);
  // The broker id starts at byte 9 of the record. The length 5 is given so that the expected text
  // includes the terminating zero after the four digits.
  EXPECT_EQ(request.body.substr(9, 5), std::string("1002\0", 5));

  struct Case {
    ScriptedQuoteFront::LoginReply reply;
    const char* seen;
  };
  // The expected lines read as user, error, request id and flag: a refusal has no login record and
  // error 3, and all three answers carry request id 8.
  const Case cases[] = {
      {ScriptedQuoteFront::LoginReply::Refuse, "login - 3 8 last"},
      {ScriptedQuoteFront::LoginReply::WithoutIsLast, "login u1 0 8 more"},
      {ScriptedQuoteFront::LoginReply::WithoutRecord, "login - 0 8 last"},
  };
  for (const Case& c : cases) {
    this->front.SetLoginReply(c.reply);
    // The count is taken before the request, so the wait below ends on the new answer and not on
    // an older one.
    const size_t before = this->spi.events.Count("login");
    ASSERT_EQ(this->Login("u1", 8), 0);
    ASSERT_TRUE(this->spi.events.WaitCount("login", before + 1));
    EXPECT_EQ(this->spi.events.Lines().back(), c.seen);
  }
  EXPECT_EQ(this->spi.events.Lines()[1], "login u1 0 7 last");
}

TYPED_TEST(MdApiTest, SubscriptionsAreAnsweredPerInstrumentAndOnlySubscribedQuotesArrive) {
  this->Connect();
  ASSERT_EQ(this->Subscribe({"rb2405", "SH 000300"}), 0);
  ASSERT_TRUE(this->spi.events.WaitCount("sub", 2));
  const auto lines = this->spi.events.Lines();
  EXPECT_EQ(lines[1], "sub rb2405");
  // Answers come in the order asked, and only the final one carries the last flag. The id with a
  // blank in it must come through whole.
  EXPECT_EQ(lines[2], "sub SH 000300 last");
  ASSERT_EQ(this->front.Subscriptions().size(), 1u);
  EXPECT_EQ(this->front.Subscriptions()[0], (std::vector<std::string>{"rb2405", "SH 000300"}));

  // The front is given this one record type for both families, and the client must still read the
  // price in its own record.
  MdDepthMarketDataField quote{};
  std::strcpy(quote.Quote.InstrumentID, "cu2403");
  EXPECT_EQ(this->front.SendQuote(quote), 0);
  std::strcpy(quote.Quote.InstrumentID, "rb2405");
  quote.Quote.LastPrice = 3651;
  EXPECT_EQ(this->front.SendQuote(quote), 1);
  ASSERT_TRUE(this->spi.events.WaitCount("quote", 1));
  std::lock_guard<std::mutex> hold(this->spi.lock);
  EXPECT_EQ(this->spi.last.Quote.LastPrice, 3651);
  // The quote for cu2403 was sent first, so if it had been delivered it would be in the log by the
  // time rb2405 arrived.
  EXPECT_EQ(this->spi.events.Count("quote cu2403"), 0u);
}

TYPED_TEST(MdApiTest, ReconnectsAfterTheFrontClosesAndAfterAMalformedFrame) {
  this->Connect();
  // Connected on the client's side may come before the front has accepted.
  ASSERT_TRUE(this->front.WaitForConnections(1, WaitMs));
  this->front.CloseClients();
  ASSERT_TRUE(this->spi.events.WaitCount("lost", 1));
  ASSERT_TRUE(this->spi.events.WaitCount("connected", 2));
  EXPECT_EQ(this->spi.events.Lines()[1], "lost " + std::to_string(MdDisconnectClosed));

  // The family byte matches the client's own, so the frames below are turned down for their body
  // size alone: 10 bytes is too short for a quote, and MaxBody + 1 is one byte over the limit.
  const uint8_t family = std::is_same_v<TypeParam, KvKind> ? MdWire::FamilyKv : MdWire::FamilyCtp;
  const std::string bad[] = {
      quotepeer::EncodeFrame(MdWire::Depth, family, 0, 0, std::string(10, 'x')),  // short
      quotepeer::EncodeFrame(MdWire::Depth, family, 0, 0, std::string(MdWire::MaxBody + 1, 'x')),
  };
  // Two connections were made so far, the first and the one after CloseClients. The loop raises
  // the total to 3 and then 4.
  size_t connects = 2;
  for (const std::string& bytes : bad) {
    // The newest connection accepted and the one before gone from the front.
    ASSERT_TRUE(this->front.WaitForAccepted(static_cast<int>(connects), WaitMs));
    ASSERT_TRUE(this->front.WaitForConnections(1, WaitMs));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(this->front.SendRaw(bytes));
    ASSERT_TRUE(this->spi.events.WaitCount("connected", ++connects));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("malformed frame"), std::string::npos) << said;
  }
  EXPECT_EQ(this->spi.events.Count("lost " + std::to_string(MdDisconnectMalformed)), 2u);
}

TYPED_TEST(MdApiTest, ReleaseEndsTheCallbacksAndAnUnusableFrontNeverConnects) {
  this->Connect();
  ASSERT_EQ(this->Subscribe({"rb2405"}), 0);
  ASSERT_TRUE(this->front.WaitSubscribed("rb2405", WaitMs));
  this->front.StartStream({"rb2405"}, 0);
  // Waiting for ten quotes makes sure that the stream is in full flow when Release is called.
  ASSERT_TRUE(this->spi.events.WaitCount("quote", 10));
  this->api->Release();
  this->api = nullptr;
  // The front is still streaming here. The number of lines must not grow after this point, so no
  // callback may come once Release has returned.
  const size_t seen = this->spi.events.Lines().size();
  this->front.StopStream();
  EXPECT_EQ(this->spi.events.Lines().size(), seen);

  // A front that is not tcp://host:port is skipped; with no other the interface waits.
  auto* idle = TypeParam::ApiType::CreateFtdcMdApi("");
  testing::internal::CaptureStderr();
  idle->RegisterFront("udp://127.0.0.1:1");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("skipped"), std::string::npos);
  typename TypeParam::SpiType idleSpi;
  idle->RegisterSpi(&idleSpi);
  idle->Init();
  typename TypeParam::LoginRequestType request{};
  EXPECT_EQ(idle->ReqUserLogin(&request, 1), -1);  // not connected: nothing sent
  // This interface is not connected either, yet the code is -3 and not -1, so the null request is
  // checked before the connection.
  EXPECT_EQ(idle->ReqUserLogin(nullptr, 1), -3);
  idle->Release();
  EXPECT_EQ(idleSpi.events.Lines().size(), 0u);
}

TEST(MdApiTextTest, TextsWithoutTerminatingZeroAreCutWithinTheirFields) {
  ScriptedQuoteFront front;
  ASSERT_TRUE(front.Start());
  KvSpi spi;
  CKelvoMdApi* api = CKelvoMdApi::CreateFtdcMdApi("");
  api->RegisterSpi(&spi);
  api->RegisterFront(front.Address().c_str());
  api->Init();
  ASSERT_TRUE(spi.events.WaitCount("connected", 1));
  // One character more than the 30 that the interface lets through, so the front must see the id
  // shortened by one.
  const std::string longId(31, 'A');
  char* ids[] = {const_cast<char*>(longId.c_str())};
  ASSERT_EQ(api->SubscribeMarketData(ids, 1), 0);
  // The interface cut the request's id to 30 characters.
  ASSERT_TRUE(front.WaitSubscribed(std::string(30, 'A'), WaitMs));

  KvMdDepthMarketDataField quote{};
  // These 30 characters equal the shortened id, so the front finds one subscriber. The id keeps a
  // zero from quote{}, while TradingDay is filled to its last byte and has none.
  std::memset(quote.Quote.InstrumentID, 'A', 30);
  std::memset(quote.Quote.TradingDay, '2', sizeof quote.Quote.TradingDay);
  testing::internal::CaptureStderr();
  ASSERT_EQ(front.SendKvQuote(quote), 1);
  ASSERT_TRUE(spi.events.WaitCount("quote", 1));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("quote.TradingDay had no terminating zero; cut to 8 characters"), std::string::npos) << said;
  {
    std::lock_guard<std::mutex> hold(spi.lock);
    // The last byte gave way to the terminating zero, which leaves eight of the digits.
    EXPECT_STREQ(spi.last.Quote.TradingDay, "22222222");
    EXPECT_EQ(std::string(spi.last.Quote.InstrumentID), std::string(30, 'A'));
  }
  api->Release();
}

}  // namespace
