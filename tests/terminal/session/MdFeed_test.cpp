// The feeds and the market-data manager against the scripted quote front on
// loopback, with the configuration's switches and server lists.
#include <algorithm>
#include <filesystem>
#include <set>

#include "ConfigObject.h"
#include "CtpMdFeed.h"
#include "KvFamilyMdFeed.h"
#include "MarketCache.h"
#include "Md.h"
#include "MdServerGroup.h"
#include "MdTestSupport.h"
#include "ScriptedQuoteFront.h"
#include "ServerEntry.h"
#include "SessionObjects.h"
#include "StockMdFeed.h"
#include "WndMessageIds.h"

namespace mdtest {
namespace {

using quotepeer::ScriptedQuoteFront;
constexpr int WaitMs = 10000;

// The caller owns the entry. AddGroup gives it up with release() because AddServer is handed a raw
// pointer, while AddGlobalServer moves it into the configuration's list.
std::unique_ptr<ServerEntry> Server(const char* protocol, const char* address, int port) {
  auto entry = std::make_unique<ServerEntry>();
  entry->m_strProtocol = protocol;
  entry->m_strAddress = address;
  entry->m_nPort = port;
  return entry;
}

// The tests share one scripted front, one configuration and two windows. A test first fills the
// configuration through AddGroup and AddGlobalServer, then calls StartMd. The configuration's
// switches also have to be set before that, since Init acts on them.
class MdFeedTest : public MdFolderTest {
 protected:
  void SetUp() override {
    MdFolderTest::SetUp();
    // The front has to be running before a server list is built, because AddGroup and
    // AddGlobalServer read its port.
    ASSERT_TRUE(m_front.Start());
    SetAppDataManagerQueue(&m_queue);
    m_config = std::make_unique<ConfigObject>(nullptr, nullptr);
  }
  void TearDown() override {
    // The manager goes first: it was built on the raw configuration pointer and its feeds may
    // still be connected, so the queue, the front and the configuration have to outlive it.
    m_md.reset();
    SetAppDataManagerQueue(nullptr);
    m_front.Stop();
    m_config.reset();
    MdFolderTest::TearDown();
  }
  // A default group with the front as its one server (or none).
  void AddGroup(bool withServer = true) {
    auto group = std::make_unique<MdServerGroup>();
    group->m_bDefault = 1;
    // ExpectLoginRequest looks for this same broker id in the login, so the two have to change
    // together.
    group->m_strBrokerId = "1002";
    if (withServer) group->AddServer(Server("tcp", "127.0.0.1", m_front.Port()).release());
    m_config->m_MdServerGroups.push_back(std::move(group));
  }
  void AddGlobalServer() { m_config->m_GLServers.push_back(Server("tcp", "127.0.0.1", m_front.Port())); }
  // Md as the application makes it, with the windows set as the market view sets them.
  void StartMd(int mdType) {
    // Group, type and windows are all set before Init, because a feed may connect and notify the
    // windows from then on. In these tests type 0 gives the CTP feed as the main feed and type 1
    // the kv feed.
    m_md = std::make_unique<Md>(m_log.get(), m_config.get());
    m_md->SelectMdServerGroup();
    m_md->SetMdType(mdType);
    m_md->SetMainWnd(m_main.Handle());
    m_md->SetMarketWnd(m_market.Handle());
    m_md->Init();
  }
  // The count runs over all that the window has received, not from the time of the call. A test
  // waiting for a second round therefore passes the sum, such as 4 for two connections and two
  // reconnections.
  bool PumpFor(MdTestWindow& window, uint32_t message, size_t n) {
    return PumpUntil([&] { return window.Count(message) >= n; }, WaitMs);
  }
  // The ids are taken by value because the call wants writable char pointers. Those pointers lead
  // into this function's own strings and end with it.
  int Subscribe(std::vector<std::string> ids, int kind = Md::SubscribeMain) {
    std::vector<char*> pointers;
    for (auto& id : ids) pointers.push_back(id.data());
    return m_md->SubscribeMarketData(pointers.data(), static_cast<int>(pointers.size()), kind);
  }

  ScriptedQuoteFront m_front;
  RecordingDataManagerQueue m_queue;
  std::unique_ptr<ConfigObject> m_config;
  MdTestWindow m_main;
  MdTestWindow m_market;
  std::unique_ptr<Md> m_md;
};

// The login request as the front received it: its size, "1002" at byte 9, zeros elsewhere.
void ExpectLoginRequest(const quotepeer::Request& request, size_t size) {
  // A wrong size leaves only this helper; the calling test records the failure and carries on.
  ASSERT_EQ(request.body.size(), size);
  // The whole body is compared, so a field filled in by mistake shows up too. For 228 bytes, bytes
  // 0 to 8 are zero, 9 to 12 hold the broker id and 13 to 227 are zero.
  std::string expected(size, '\0');
  expected.replace(9, 4, "1002");
  EXPECT_EQ(request.body, expected);
}

TEST_F(MdFeedTest, TheCtpFeedLogsInSubscribesAndPassesQuotesUnchanged) {
  AddGroup();
  StartMd(0);
  ASSERT_TRUE(PumpFor(m_market, UM_MdLoginSuccess, 1));
  quotepeer::Request login;
  ASSERT_TRUE(m_front.WaitFor(MdWire::Login, 1, WaitMs, &login));
  EXPECT_EQ(login.family, MdWire::FamilyCtp);
  // Login ids count up from 0 for each manager, so the first login carries 0; the reconnection
  // tests below build on this.
  EXPECT_EQ(login.requestId, 0);
  ExpectLoginRequest(login, 228);
  EXPECT_EQ(m_main.Messages(UM_MdFrontConnected).at(0).lParam, Md::MainFeed);
  EXPECT_TRUE(m_md->IsMainFeedConnected());
  EXPECT_FALSE(m_md->IsGlobalFeedConnected());

  ASSERT_EQ(Subscribe({"rb2405", "cu2403"}), 0);
  ASSERT_TRUE(PumpFor(m_market, UM_MdRspSubMarketData, 2));
  // Both instruments travel in one request, in the order given, although the window gets a
  // separate answer for each of them.
  EXPECT_EQ(m_front.Subscriptions().at(0), (std::vector<std::string>{"rb2405", "cu2403"}));

  MdDepthMarketDataField quote{};
  std::strcpy(quote.Quote.InstrumentID, "rb2405");
  std::strcpy(quote.ActionDay, "20240311");
  quote.Quote.LastPrice = 3650;
  // The fifth and deepest level is filled so that a copy that stops short of it is noticed.
  quote.Quote.Levels[4].AskVolume = 9;
  ASSERT_EQ(m_front.SendQuote(quote), 1);
  ASSERT_TRUE(PumpFor(m_market, UM_RtnMarketData, 1));
  const DepthMarketData shown = m_market.Messages(UM_RtnMarketData)[0].quote;
  // Two different types are compared as raw bytes, which works only while their layouts agree. A
  // field moved in one of them fails here even if both still compile.
  EXPECT_EQ(std::memcmp(&shown, &quote, sizeof shown), 0);
  ASSERT_TRUE(m_queue.WaitCount(66, 1));
  ASSERT_TRUE(m_queue.WaitCount(0, 1));
  EXPECT_EQ(LogCount("<App>Market CTP MD ReqUserLogin"), 1);
  EXPECT_EQ(LogCount("<debug>Market CTP [tcp://127.0.0.1:" + std::to_string(m_front.Port()) + "]"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(At("TmpCon")));
  EXPECT_TRUE(std::filesystem::is_empty(At("TmpCon")));
}

TEST_F(MdFeedTest, TheKvFeedSendsTheMakersLoginAndCutsTheMakersQuoteToTheLimits) {
  AddGroup();
  StartMd(1);
  ASSERT_TRUE(PumpFor(m_market, UM_MdLoginSuccess, 1));
  quotepeer::Request login;
  ASSERT_TRUE(m_front.WaitFor(MdWire::Login, 1, WaitMs, &login));
  EXPECT_EQ(login.family, MdWire::FamilyKv);
  ExpectLoginRequest(login, 452);
  const MdRspUserLoginField answer = m_market.Messages(UM_MdLoginSuccess)[0].login;
  EXPECT_STREQ(answer.BrokerID, "1002");
  EXPECT_STREQ(answer.SystemName, "quotefront");
  EXPECT_STREQ(answer.INETime, "");
  ASSERT_EQ(Subscribe({"rb2405"}), 0);
  ASSERT_TRUE(PumpFor(m_market, UM_MdRspSubMarketData, 1));
  EXPECT_EQ(LogCount("<App>Market kv MD SubscribeMarketData. [rb2405]"), 1);
  EXPECT_EQ(LogCount("<App>Market kv OnRspSubMarketData [rb2405]"), 1);

  // Every text as long as its field, no terminating zero; padding not zero.
  KvMdDepthMarketDataField quote;
  // Whatever the test does not set afterwards keeps 0xEE, so padding copied from the wire would
  // differ from the expected zeros in the final comparison.
  std::memset(&quote, 0xEE, sizeof quote);
  MdQuoteBody& body = quote.Quote;
  std::memset(body.TradingDay, '2', sizeof body.TradingDay);
  std::memset(body.InstrumentID, 0, sizeof body.InstrumentID);
  std::strcpy(body.InstrumentID, "rb2405");
  std::memset(body.ExchangeID, 'E', sizeof body.ExchangeID);
  std::memset(body.ExchangeInstID, 'X', sizeof body.ExchangeInstID);
  std::memset(body.UpdateTime, '1', sizeof body.UpdateTime);
  const double prices[] = {3650, 3640, 3630, 1e5, 3600, 3700, 3500};
  // One copy fills seven consecutive doubles starting at LastPrice. The expected quote is filled
  // the same way, so both types must keep these fields adjacent and in the same order.
  std::memcpy(&body.LastPrice, prices, sizeof prices);
  body.Volume = 12;
  body.Turnover = 5e6;
  body.CurrDelta = 0.5;
  body.UpdateMillisec = 500;
  for (int level = 0; level < 5; ++level) {
    body.Levels[level].BidPrice = 3649 - level;
    body.Levels[level].BidVolume = 10 + level;
    body.Levels[level].AskPrice = 3651 + level;
    body.Levels[level].AskVolume = 20 + level;
  }
  body.AveragePrice = 3655.5;
  ASSERT_EQ(m_front.SendKvQuote(quote), 1);
  ASSERT_TRUE(PumpFor(m_market, UM_RtnMarketData, 1));
  const DepthMarketData got = m_market.Messages(UM_RtnMarketData)[0].quote;

  DepthMarketData expected{};
  // The sent texts filled their fields to the last byte. The cut keeps 8 characters here and in
  // ExchangeID and UpdateTime, and 30 in ExchangeInstID, leaving a zero after each.
  std::memset(expected.TradingDay, '2', 8);
  std::strcpy(expected.InstrumentID, "rb2405");
  std::memset(expected.ExchangeID, 'E', 8);
  std::memset(expected.ExchangeInstID, 'X', 30);
  std::memcpy(&expected.LastPrice, prices, sizeof prices);
  expected.Volume = 12;
  // These 64 bytes are taken from the sent body itself. Values in that range that the test did not
  // set still hold the 0xEE pattern and must come through as they are.
  std::memcpy(&expected.Turnover, &body.Turnover, 64);
  std::memset(expected.UpdateTime, '1', 8);
  expected.UpdateMillisec = 500;
  double* bids[] = {&expected.BidPrice1, &expected.BidPrice2, &expected.BidPrice3, &expected.BidPrice4,
                    &expected.BidPrice5};
  // A level is addressed as four 8-byte slots: bid price, bid volume, ask price, ask volume. A
  // volume takes only the first four bytes of its slot. For level 2 the slots hold 3647, 12, 3653
  // and 22.
  for (int level = 0; level < 5; ++level) {
    bids[level][0] = 3649 - level;
    reinterpret_cast<int32_t*>(bids[level] + 1)[0] = 10 + level;
    bids[level][2] = 3651 + level;
    reinterpret_cast<int32_t*>(bids[level] + 3)[0] = 20 + level;
  }
  expected.AveragePrice = 3655.5;
  EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
  // A kv quote ends up with an empty ActionDay, whereas the CTP feed passed its date through.
  EXPECT_STREQ(got.ActionDay, "");
  // The kv feed keeps its flow folder under a name of its own, and the CTP folder must not appear
  // when only the kv feed was started.
  EXPECT_TRUE(std::filesystem::is_directory(At("TmpConKV")));
  EXPECT_FALSE(std::filesystem::exists(At("TmpCon")));
}

TEST_F(MdFeedTest, SwitchesOffGiveFeedsThatNeverConnectOrAreNeverStarted) {
  AddGroup();
  AddGlobalServer();
  struct Case {
    int ctp;
    int gl;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 0}}) {
    SCOPED_TRACE(c.ctp);
    m_config->m_nMarketCtp = c.ctp;
    m_config->m_nMarketGl = c.gl;
    // The front's totals run on across both rounds: this is 0 in the first and 1 in the second, so
    // the waits below ask for one more connection and one more login each time.
    const int before = m_front.AcceptedTotal();
    StartMd(0);
    // The feed that may connect does; the other never registered a front.
    ASSERT_TRUE(m_front.WaitForAccepted(before + 1, WaitMs));
    ASSERT_TRUE(m_front.WaitFor(MdWire::Login, static_cast<size_t>(before + 1), WaitMs));
    // A feed that is switched off still exists; it just never reaches the front.
    EXPECT_EQ(m_md->HasMainFeed(), true);
    EXPECT_EQ(m_md->HasGlobalFeed(), true);
    m_md.reset();
    // Checked once the manager is gone, when no feed is left that could still connect late.
    EXPECT_EQ(m_front.AcceptedTotal(), before + 1);
  }
  // The completed line comes in both rounds, even with the CTP switch off. The two searches below
  // include the newline so that the longer completed line does not match, and find only the round
  // whose switch was on.
  EXPECT_EQ(LogCount("<App>Market CTP MD Init completed!"), 2);
  EXPECT_EQ(LogCount("<App>Market CTP MD Init\n"), 1);
  EXPECT_EQ(LogCount("<App> Global MD Init\n"), 1);
}

TEST_F(MdFeedTest, BothConnectedFeedsLogInWithTheSameIdOnEveryConnection) {
  AddGroup();
  AddGlobalServer();
  m_config->m_nMarketGl = 1;
  StartMd(1);
  ASSERT_TRUE(m_front.WaitForConnections(2, WaitMs));
  // Each connection asks every connected feed: 2 or 3 requests in all, the
  // second connection's two with the same id.
  ASSERT_TRUE(m_front.WaitFor(MdWire::Login, 2, WaitMs));
  ASSERT_TRUE(PumpUntil([&] { return m_md->IsMainFeedConnected() && m_md->IsGlobalFeedConnected(); }));
  // Taken before the clients are closed, so that the wait for two more logins is measured from
  // here.
  const size_t before = m_front.Count(MdWire::Login);
  m_front.CloseClients();
  ASSERT_TRUE(PumpFor(m_main, UM_MdFrontDisconnected, 2));
  ASSERT_TRUE(m_front.WaitFor(MdWire::Login, before + 2, WaitMs));
  ASSERT_TRUE(PumpFor(m_main, UM_MdFrontConnected, 4));
  std::vector<intptr_t> kinds;
  for (const auto& delivered : m_main.Messages(UM_MdFrontConnected)) kinds.push_back(delivered.lParam);
  // Of the four connected notices two belong to the global feed, its first connection and its
  // reconnection; the other two are the main feed's.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Md::GlobalFeed), 2);
  // The counter went on: the second reconnection (id 3) finds both feeds
  // connected, and each of them sends a login with that id.
  std::set<int> clients;
  EXPECT_TRUE(m_front.WaitUntil(
      [&](const std::vector<quotepeer::Request>& received) {
        // The predicate may run many times and sees the complete list of requests each time, so
        // the set starts afresh. Being a set of clients, it counts two logins from one connection
        // once.
        clients.clear();
        for (const auto& request : received)
          if (request.type == MdWire::Login && request.requestId == 3) clients.insert(request.client);
        return clients.size() == 2;
      },
      WaitMs));
  // Only a lower bound holds: how many logins a feed sends depends on which feeds were already
  // connected when each connection came up.
  EXPECT_GE(LogCount("[Global] MD ReqUserLogin"), 2);
  EXPECT_GE(LogCount("[kv]Market MD ReqUserLogin"), 2);
}

TEST_F(MdFeedTest, ClosedClientsAndAMalformedFrameGiveALossThenANewConnectionAndLogin) {
  AddGroup();
  StartMd(0);
  ASSERT_TRUE(m_front.WaitFor(MdWire::Login, 1, WaitMs));
  m_front.CloseClients();
  ASSERT_TRUE(m_front.WaitFor(MdWire::Login, 2, WaitMs));
  // The raw frame below needs a connected client to go to, so the reconnection has to be in place
  // first.
  ASSERT_TRUE(m_front.WaitForConnections(1, WaitMs));
  testing::internal::CaptureStderr();
  // The frame itself is well formed, but its five-byte body cannot be a quote. The client reports
  // it on stderr and drops the connection, which leads to the third login.
  ASSERT_TRUE(m_front.SendRaw(quotepeer::EncodeFrame(MdWire::Depth, MdWire::FamilyCtp, 0, 0, "short")));
  quotepeer::Request third;
  ASSERT_TRUE(m_front.WaitFor(MdWire::Login, 3, WaitMs, &third));
  // The capture is read only after the third login has arrived, by which time the message that
  // went with the loss has been written.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("malformed frame"), std::string::npos);
  EXPECT_EQ(third.requestId, 2);
  ASSERT_TRUE(PumpFor(m_market, UM_MdFrontConnected, 3));
  std::vector<uint32_t> order;
  for (const auto& delivered : m_market.Messages())
    if (delivered.message == UM_MdFrontConnected || delivered.message == UM_MdFrontDisconnected)
      order.push_back(delivered.message);
  // Three connections and two losses have to alternate strictly, so a loss reported twice or after
  // the reconnection fails here.
  EXPECT_EQ(order, (std::vector<uint32_t>{UM_MdFrontConnected, UM_MdFrontDisconnected, UM_MdFrontConnected,
                                          UM_MdFrontDisconnected, UM_MdFrontConnected}));
  EXPECT_EQ(LogCount("<Warn>Market CTP On MDFrontDisconnected"), 2);
}

TEST_F(MdFeedTest, AGroupWithoutServersAndAFlowFolderThatCannotBeMade) {
  Md md(m_log.get(), m_config.get());
  MdServerGroupCopy empty;
  CtpMdFeed ctp(m_log.get(), &md, m_config.get());
  // With an empty server list the CTP feed creates no interface, while the kv feed below logs an
  // error and still creates and starts one.
  ctp.Init(empty);
  EXPECT_FALSE(ctp.HasApi());
  KvMdFeed kv(m_log.get(), &md, m_config.get());
  kv.Init(empty);
  EXPECT_TRUE(kv.HasApi());
  EXPECT_EQ(LogCount("<error>Market kvmd servergrp addr is 0"), 1);
  // Started without a front: it waits and never connects.
  EXPECT_EQ(LogCount("<App>Market kv MD Init\n"), 1);
  EXPECT_FALSE(kv.IsConnected());
  kv.Release();
  EXPECT_FALSE(kv.HasApi());
  EXPECT_EQ(LogCount("<App>Market kv MDRelease"), 1);

  // A current folder that has gone: no flow folder, no interface.
  MakeFolder("gone");
  // The flow folder's path is relative, so removing the current folder makes its creation fail.
  std::filesystem::current_path(At("gone"));
  std::filesystem::remove(At("gone"));
  GlobalMdFeed global(m_log.get(), &md, m_config.get());
  global.Init();
  EXPECT_FALSE(global.HasApi());
  // Return to a folder that exists before anything else uses a relative path.
  std::filesystem::current_path(root_);
  EXPECT_EQ(LogCount("<Error> Global directory create fail.[]"), 1);
}

// Every feed's lines for the callbacks and the release, as the table of texts gives them.
TEST_F(MdFeedTest, EveryFeedWritesItsOwnLogTexts) {
  Md md(m_log.get(), m_config.get());
  CtpMdFeed ctp(m_log.get(), &md, m_config.get());
  KvMdFeed kv(m_log.get(), &md, m_config.get());
  GlobalMdFeed global(m_log.get(), &md, m_config.get());
  StockMdFeed stock(m_log.get(), &md, m_config.get());
  MdRspInfoField ctpError{};
  ctpError.ErrorID = 5;
  std::strcpy(ctpError.ErrorMsg, "bad");
  MdSpecificInstrumentField ctpInstrument{};
  std::strcpy(ctpInstrument.InstrumentID, "IF2403");
  // The callbacks are called directly on feeds that were never started, so no front is involved.
  // The login answers pass null records, which the feeds have to accept.
  ctp.OnFrontConnected();
  ctp.OnFrontDisconnected(0);
  ctp.OnRspUserLogin(nullptr, nullptr, 0, true);
  // An answer with both an instrument and an error gives three lines: the bare one, one with
  // [IF2403] and one with [5][bad].
  ctp.OnRspSubMarketData(&ctpInstrument, &ctpError, 0, true);
  ctp.OnRspUnSubMarketData(&ctpInstrument, nullptr, 0, true);
  ctp.OnRspError(&ctpError, 0, true);
  KvMdRspInfoField kvError{};
  kvError.ErrorID = 5;
  std::strcpy(kvError.ErrorMsg, "bad");
  KvMdInstrumentField kvInstrument{};
  std::strcpy(kvInstrument.InstrumentID, "IF2403");
  // The casts give the three pointers one type; a braced list of different types cannot be
  // iterated over.
  for (KvFamilyMdFeed* feed : {static_cast<KvFamilyMdFeed*>(&kv), static_cast<KvFamilyMdFeed*>(&global),
                               static_cast<KvFamilyMdFeed*>(&stock)}) {
    feed->OnFrontConnected();
    feed->OnFrontDisconnected(0);
    feed->OnRspUserLogin(nullptr, nullptr, 0, true);
    feed->OnRspSubMarketData(&kvInstrument, &kvError, 0, true);
    feed->OnRspUnSubMarketData(&kvInstrument, nullptr, 0, true);
    feed->OnRspError(&kvError, 0, true);
  }
  // Spacing, capitals and level tags differ between the feeds and are part of the expected text,
  // so they should not be evened out.
  const char* const lines[] = {
      "<App>Market CTP On MDFrontConnected", "<Warn>Market CTP On MDFrontDisconnected",
      "<App>Market CTP On MDRspUserLogin()", "<Debug>Market  CTP OnRspSubMarketData",
      "<Debug>Market CTP OnRspSubMarketData [IF2403]", "<Debug>Market CTP OnRspSubMarketData. [5][bad]",
      "<Debug>Market CTP  OnRspUnSubMarketData", "<Error>Market CTP MD OnRspError",
      "<App>Market kv On MDFrontConnected", "<Warn>Market kv On MDFrontDisconnected",
      "<App>Market kv On MDRspUserLogin()", "<App>Market kv OnRspSubMarketData",
      "<App>Market kv OnRspSubMarketData [IF2403]", "<App>Market kv OnRspSubMarketData. [5][bad]",
      "<App>Market kv OnRspUnSubMarketData", "<Error>Market kv MD OnRspError",
      "<App> Global On MDFrontConnected", "<Warn> Global On MDFrontDisconnected",
      "<App> Global On MDRspUserLogin()", "<App> Global OnRspSubMarketData",
      "<App> Global OnRspSubMarketData [IF2403]", "<App> Global OnRspSubMarketData. [5][bad]",
      "<App> Global OnRspUnSubMarketData", "<Error> Global MD OnRspError",
      "<App>[Stock]On MDFrontConnected", "<App>[Stock] MD ReqUserLogin", "<Warn>[Stock]On MDFrontDisconnected",
      "<App>[Stock]On MDRspUserLogin()", "<App>[Stock] OnRspSubMarketData",
      "<App>[Stock] OnRspSubMarketData [IF2403]", "<App>[Stock] OnRspSubMarketData. [5][bad]",
      "<App>[Stock] OnRspUnSubMarketData", "<Warn>[Stock] MD OnRspError",
  };
  const std::string log = LogText();
  // The added newline makes the text end its line. Otherwise the bare OnRspSubMarketData entry
  // would be satisfied by the line that goes on with [IF2403].
  for (const char* line : lines) EXPECT_NE(log.find(std::string(line) + "\n"), std::string::npos) << line;
  // Start-up and release lines of each feed.
  MdServerGroupCopy group;
  group.servers.push_back({"tcp", "127.0.0.1", m_front.Port()});
  ctp.Init(group);
  // Called a second time without a release, to bring out the line saying that the api already
  // exists.
  ctp.Init(group);
  ctp.Release();
  kv.Init(group);
  kv.Release();
  const MdServerAddress server{"tcp", "127.0.0.1", m_front.Port()};
  stock.Init(&server);
  stock.Release();
  const std::string front = "[tcp://127.0.0.1:" + std::to_string(m_front.Port()) + "]";
  const char* const startLines[] = {
      "<App>Market CTP CreateFtdcMdApi", "<App>Market CTP MDRegisterSpi",
      "<App>Market CTP The MD api has already created, release it first.", "<App>Market CTP MD Init",
      "<App>Market CTP MD Init completed!", "<App>Market CTP MDRelease", "<App>Market kv CreateFtdcMdApi",
      "<App>Market kv MDRegisterSpi", "<App>Market kv MD Init", "<App>Market kv MD Init completed!",
      "<App>Market kv MDRelease", "<App>[Stock]CreateFtdcMdApi", "<App> [Stock]MDRegisterSpi",
      "<App>[Stock]MD Init", "<App>[Stock]MD Init completed!", "<App>[Stock] MDRelease",
  };
  const std::string after = LogText();
  for (const char* line : startLines) EXPECT_NE(after.find(std::string(line) + "\n"), std::string::npos) << line;
  EXPECT_NE(after.find("<debug>Market CTP " + front), std::string::npos);
  EXPECT_NE(after.find("<debug>Market kv " + front), std::string::npos);
  EXPECT_NE(after.find("<Debug>[Stock]" + front), std::string::npos);
}

TEST_F(MdFeedTest, InitAndReleaseWhileFrontsConnectAndLogIn) {
  AddGroup();
  AddGlobalServer();
  m_config->m_nMarketGl = 1;
  m_md = std::make_unique<Md>(m_log.get(), m_config.get());
  m_md->SelectMdServerGroup();
  m_md->SetMarketWnd(m_market.Handle());
  for (int round = 0; round < 20; ++round) {
    // Even rounds run the CTP feed and odd ones the kv feed, on the same manager, so each Init has
    // to work after the Release before it.
    m_md->SetMdType(round % 2);
    const int before = m_front.AcceptedTotal();
    m_md->Init();
    // Every third round waits for a connection, so releases meet logins in progress.
    if (round % 3 == 0) {
      // This happens in rounds 0, 3, 6 and so on up to 18. The other rounds release straight away,
      // possibly before a connection exists.
      ASSERT_TRUE(m_front.WaitForAccepted(before + 1, WaitMs));
    }
    m_md->Release();
  }
  // The type is still 1 from round 19, so the kv feed is the main feed here. Both feeds must still
  // be able to connect after twenty releases.
  m_md->Init();
  ASSERT_TRUE(PumpUntil([&] { return m_md->IsMainFeedConnected() && m_md->IsGlobalFeedConnected(); }));
  m_md.reset();
  // One line for each Release in the loop: the last start is ended by the destructor, which does
  // not add another.
  EXPECT_EQ(LogCount("<App>Market MDRelease"), 20);
}

}  // namespace
}  // namespace mdtest
