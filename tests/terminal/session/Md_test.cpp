// The market-data manager without feeds: its quote table and quote path,
// its window messages, its subscriptions when no feed can take them.
#include "Md.h"

#include "MarketCache.h"
#include "MdTestSupport.h"
#include "SessionObjects.h"
#include "WndMessageIds.h"

namespace mdtest {
namespace {

// Each test gets a manager wired to a main window, a market window and a recording queue. Init is
// not called here: a test that needs the quote cache or the feeds calls it itself, the others
// check what works without it.
class MdTest : public MdFolderTest {
 protected:
  // The base goes first because it provides m_log, which the manager is built with.
  void SetUp() override {
    MdFolderTest::SetUp();
    SetAppDataManagerQueue(&m_queue);
    m_md = std::make_unique<Md>(m_log.get(), nullptr);
    m_md->SetMainWnd(m_main.Handle());
    m_md->SetMarketWnd(m_market.Handle());
  }
  // The manager goes while the queue and the log still exist. The process-wide queue pointer is
  // then cleared, since m_queue dies with the fixture and the next test must not find it.
  void TearDown() override {
    m_md.reset();
    SetAppDataManagerQueue(nullptr);
    MdFolderTest::TearDown();
  }
  // The member hides the free function of the same name, hence the qualified call. The quote is a
  // local, so its address is good only until the call returns.
  void Quote(const char* id, double price) {
    DepthMarketData quote = mdtest::Quote(id, price);
    m_md->OnRtnDepthMarketData(&quote);
  }

  RecordingDataManagerQueue m_queue;
  MdTestWindow m_main;
  MdTestWindow m_market;
  std::unique_ptr<Md> m_md;
};

// Two quotes of one instrument and one of another: the table keeps the latest price per
// instrument, while the data manager and the throttle count all three, so neither merges the
// repeated rb2405.
TEST_F(MdTest, EveryQuoteIsStoredAndGoesToTheDataManagerAndTheThrottleUntilClosing) {
  m_md->Init();
  ASSERT_NE(m_md->GetMarketCache(), nullptr);
  EXPECT_EQ(m_md->GetMarketCache()->GetMarketDelay(), 15u);  // no configuration
  Quote("rb2405", 1);
  Quote("rb2405", 2);
  Quote("cu2403", 7);
  DepthMarketData latest{};
  ASSERT_TRUE(m_md->GetLatestQuote("rb2405", &latest));
  EXPECT_EQ(latest.LastPrice, 2);
  const auto prices = m_queue.Calls(66);
  ASSERT_EQ(prices.size(), 3u);
  EXPECT_EQ(prices[1].quote.LastPrice, 2);
  EXPECT_EQ(m_md->GetMarketCache()->GetQueuedQuoteCount(), 3u);
  // Nothing acknowledges the first quote, as onQuote is not set; the window is checked when
  // exactly one has arrived.
  ASSERT_TRUE(PumpUntil([&] { return m_market.Count(UM_RtnMarketData) == 1; }));
  EXPECT_STREQ(m_market.Messages(UM_RtnMarketData)[0].quote.InstrumentID, "rb2405");

  // After closing, a known instrument keeps its old price 2 and a new one is not even entered.
  // Both counts stay at 3.
  m_md->SetClosing();
  Quote("rb2405", 9);
  Quote("m2405", 9);
  ASSERT_TRUE(m_md->GetLatestQuote("rb2405", &latest));
  EXPECT_EQ(latest.LastPrice, 2);
  EXPECT_FALSE(m_md->GetLatestQuote("m2405", &latest));
  EXPECT_EQ(m_queue.Calls(66).size(), 3u);
  EXPECT_EQ(m_md->GetMarketCache()->GetQueuedQuoteCount(), 3u);
}

// The queue is removed after the manager was built with it in place, so the quote path has to cope
// with a null pointer at the time of the quote.
TEST_F(MdTest, WithoutTheRiskEngineQuotesStillReachTheThrottle) {
  SetAppDataManagerQueue(nullptr);
  m_md->Init();
  Quote("rb2405", 1);
  EXPECT_EQ(m_md->GetMarketCache()->GetQueuedQuoteCount(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return m_market.Count(UM_RtnMarketData) == 1; }));
}

// The main window tells the feeds apart by lParam, 1 for global and 0 for main; the market window
// gets 0 for both.
TEST_F(MdTest, ConnectionEventsGoToTheMainWindowWithTheFeedKindThenToTheMarketWindow) {
  m_md->OnFrontConnected(Md::GlobalFeed);
  m_md->OnFrontDisconnected(Md::MainFeed);
  MdSpecificInstrumentField instrument{};
  std::strcpy(instrument.InstrumentID, "rb2405");
  m_md->OnRspSubMarketData(&instrument, nullptr, 0, true);
  // With handle 0 the third connection reaches the market window alone: two messages there, four
  // here. It is still logged, and a login request follows each of the two connections.
  m_md->SetMainWnd(0);
  m_md->OnFrontConnected(Md::MainFeed);
  WndSystem::Queue().Pump();
  const auto main = m_main.Messages();
  ASSERT_EQ(main.size(), 2u);
  EXPECT_EQ(main[0].message, UM_MdFrontConnected);
  EXPECT_EQ(main[0].lParam, 1);
  EXPECT_EQ(main[1].message, UM_MdFrontDisconnected);
  EXPECT_EQ(main[1].lParam, 0);
  const auto market = m_market.Messages();
  ASSERT_EQ(market.size(), 4u);
  EXPECT_EQ(market[0].message, UM_MdFrontConnected);
  EXPECT_EQ(market[1].message, UM_MdFrontDisconnected);
  EXPECT_EQ(market[2].message, UM_MdRspSubMarketData);
  EXPECT_EQ(market[3].message, UM_MdFrontConnected);
  for (const auto& delivered : market) EXPECT_EQ(delivered.lParam, 0);
  EXPECT_EQ(LogCount("<App>Market On MDFrontConnected"), 2);
  EXPECT_EQ(LogCount("<App>Market On MDFrontDisconnected"), 1);
  EXPECT_EQ(LogCount("<Debug>Market OnRspSubMarketData() -[rb2405]"), 1);
  EXPECT_EQ(LogCount("<App>Market MD ReqUserLogin"), 2);
}

// Success needs the last flag and either no error block or one with ErrorID 0.
TEST_F(MdTest, LoginAnswersBecomeSuccessOnlyWhenLastAndWithoutAnError) {
  MdRspUserLoginField login{};
  login.FrontID = 3;
  std::strcpy(login.LoginTime, "09:00:01");
  std::strcpy(login.SHFETime, "09:00:02");
  MdRspInfoField ok{};
  MdRspInfoField refused{};
  refused.ErrorID = 7;
  std::strcpy(refused.ErrorMsg, "refused");
  struct Case {
    MdRspUserLoginField* login;
    MdRspInfoField* error;
    bool isLast;
    uint32_t message;
    int frontOrError;  // FrontID of the 1081 copy, ErrorID of the 1082 copy
  };
  // The third row has no login record and still succeeds, with a zeroed copy whose FrontID is 0.
  // The fifth fails with ErrorID 0 because it is not the last answer, so a failure message does
  // not imply a non-zero error.
  const Case cases[] = {
      {&login, nullptr, true, UM_MdLoginSuccess, 3},  {&login, &ok, true, UM_MdLoginSuccess, 3},
      {nullptr, &ok, true, UM_MdLoginSuccess, 0},     {&login, &refused, true, UM_MdLoginFail, 7},
      {&login, &ok, false, UM_MdLoginFail, 0},        {nullptr, nullptr, false, UM_MdLoginFail, 0},
  };
  for (const Case& c : cases) m_md->OnRspUserLogin(c.login, c.error, 1, c.isLast);
  WndSystem::Queue().Pump();
  const auto market = m_market.Messages();
  ASSERT_EQ(market.size(), std::size(cases));
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(market[k].message, cases[k].message);
    ASSERT_TRUE(market[k].hasRecord);
    EXPECT_EQ(market[k].message == UM_MdLoginSuccess ? market[k].login.FrontID : market[k].error.ErrorID,
              cases[k].frontOrError);
  }
  EXPECT_STREQ(market[3].error.ErrorMsg, "refused");
  // Rows one and two log front 3 and row three logs the empty record; the three failures log no
  // front line.
  EXPECT_EQ(LogCount("<App>Market MD Front[3] LoginTime=09:00:01,SHFETime=09:00:02"), 2);
  EXPECT_EQ(LogCount("<App>Market MD Front[0] LoginTime=,SHFETime="), 1);
  EXPECT_EQ(LogCount("<Warn>Market MD LOGIN FAIL"), 3);
  EXPECT_EQ(LogCount("<App>Market On MDRspUserLogin()"), 6);
  EXPECT_EQ(m_main.Messages().size(), 0u);
}

// The row picks the feed: kind main follows the market-data type, kind global ignores it, and the
// unknown kind 3 logs no missing interface but still returns 0.
TEST_F(MdTest, SubscriptionsWithoutAFeedLogTheMissingInterfaceAndReturnZero) {
  m_md->Init();
  char id[] = "rb2405";
  char* ids[] = {id};
  struct Case {
    int mdType;
    int kind;
    const char* logged;
  };
  const Case cases[] = {
      {0, Md::SubscribeMain, "<Error>Market ctp md api is null"},
      {1, Md::SubscribeMain, "<error>Market kv md api is null"},
      {0, Md::SubscribeGlobal, "<error>Market global md api is null"},
      {0, 3, nullptr},
  };
  for (const Case& c : cases) {
    m_md->SetMdType(c.mdType);
    EXPECT_EQ(m_md->SubscribeMarketData(ids, 1, c.kind), 0);
    if (c.logged != nullptr) {
      EXPECT_EQ(LogCount(c.logged), 1) << c.logged;
    }
  }
  // The counts run over all four rows: type 1 occurs once and type 0 three times.
  EXPECT_EQ(LogCount("<App>Market MD SubscribeMarketData"), 4);
  EXPECT_EQ(LogCount("Market Mdtype use KV"), 1);
  EXPECT_EQ(LogCount("Market Mdtype use CTP"), 3);
  // Without a configuration the global feed is made but not started, and no group is selected.
  EXPECT_TRUE(m_md->HasGlobalFeed());
  EXPECT_FALSE(m_md->IsGlobalFeedConnected());
  EXPECT_FALSE(m_md->HasMainFeed());
  EXPECT_EQ(LogCount("<Error>Market Init No MD Address"), 0);
  m_md->Release();
  EXPECT_EQ(LogCount("<App>Market MDRelease"), 1);
}

}  // namespace
}  // namespace mdtest
