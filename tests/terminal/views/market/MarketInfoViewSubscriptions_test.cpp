// What the market view subscribes and when, against the scripted quote front
// through the real market-data path (Md, its feeds, their window messages).
#include <algorithm>
#include <cstdio>

#include "MarketViewTestSupport.h"

namespace markettest {
namespace {

constexpr int WaitMs = 10000;

class MarketSubscriptionTest : public MarketViewTest {
 protected:
  bool WaitLoggedIn() {
    return PumpUntil([&] { return m_view->IsLoggedIn(); }, WaitMs);
  }
  // The requests of the view's feeds, without the stock-index feed's.
  std::vector<std::vector<std::string>> Requests() {
    std::vector<std::vector<std::string>> out;
    for (const auto& request : m_front.Subscriptions())
      if (std::find(request.begin(), request.end(), "SH 000300") == request.end()) out.push_back(request);
    return out;
  }
  bool WaitRequests(size_t n) {
    return PumpUntil([&] { return Requests().size() >= n; }, WaitMs);
  }
};

TEST_F(MarketSubscriptionTest, RowsAddedBeforeTheLoginWaitWithoutGridRecordsAndTheLoginSubscribesThem) {
  AddInstrument("rb2405");
  AddInstrument("cu2405");
  MakeView(true);
  Text(UM_MarketText, "rb2405");
  ASSERT_NE(m_view->GetMarketRow("rb2405"), nullptr);
  EXPECT_FALSE(HasGridRecord("rb2405"));
  EXPECT_EQ(m_view->GetWaitingList(), std::vector<std::string>{"rb2405"});
  EXPECT_EQ(LogCount("<Debug>[market][SubNewInstrument] add waitinstrument[rb2405]"), 1);

  ASSERT_TRUE(WaitLoggedIn());
  ASSERT_TRUE(m_front.WaitSubscribed("rb2405", WaitMs));
  EXPECT_TRUE(HasGridRecord("rb2405"));
  EXPECT_TRUE(m_view->GetWaitingList().empty());
  EXPECT_EQ(m_view->GetTable()->GetRowCount(), 1);
  EXPECT_EQ(LogCount("<Debug>[market][MdLogin] add instrument [rb2405]"), 1);
  EXPECT_EQ(LogCount("<Debug>[market][Delate] [rb2405]"), 1);

  // Logged in, an instrument is subscribed on its own at once and forwarded.
  Text(UM_MarketText, "cu2405");
  ASSERT_TRUE(m_front.WaitSubscribed("cu2405", WaitMs));
  EXPECT_EQ(Requests().back(), std::vector<std::string>{"cu2405"});
  EXPECT_TRUE(HasGridRecord("cu2405"));
  EXPECT_EQ(m_view->GetForwardedList(), std::vector<std::string>{"cu2405"});
  EXPECT_EQ(LogCount("<Debug>[market][rtnPos] add instrument [cu2405]"), 1);
}

TEST_F(MarketSubscriptionTest, SixHundredKnownWaitingIdsGoInTwoRequestsAndUnknownIdsKeepWaiting) {
  char id[16];
  for (int i = 0; i < 600; ++i) {
    std::snprintf(id, sizeof id, "a%03d", i);
    AddInstrument(id);
  }
  AddInstrument("gone1");
  AddInstrument("gone2");
  MakeView(true);
  // The view learns them all before the login; then the store forgets two.
  Text(UM_MarketText, "gone1");
  for (int i = 0; i < 600; ++i) {
    std::snprintf(id, sizeof id, "a%03d", i);
    Text(UM_MarketText, id);
  }
  Text(UM_MarketText, "gone2");
  ASSERT_EQ(m_view->GetWaitingList().size(), 602u);
  ASSERT_TRUE(m_instruments->Clear());
  for (int i = 0; i < 600; ++i) {
    std::snprintf(id, sizeof id, "a%03d", i);
    AddInstrument(id);
  }

  ASSERT_TRUE(WaitLoggedIn());
  ASSERT_TRUE(WaitRequests(2));
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].size(), 500u);
  EXPECT_EQ(requests[1].size(), 100u);
  EXPECT_EQ(requests[0].front(), "a000");
  EXPECT_EQ(requests[1].back(), "a599");
  EXPECT_EQ(m_view->GetWaitingList(), (std::vector<std::string>{"gone1", "gone2"}));
  EXPECT_EQ(m_view->GetTable()->GetRowCount(), 600);
  EXPECT_FALSE(HasGridRecord("gone1"));
}

TEST_F(MarketSubscriptionTest, ALostFrontPutsEveryRowBackToWaitingAndTheNextLoginSubscribesThemAgain) {
  AddInstrument("rb2405");
  AddInstrument("cu2405");
  MakeView(true);
  ASSERT_TRUE(WaitLoggedIn());
  Text(UM_MarketText, "rb2405");
  Text(UM_MarketText, "cu2405");
  ASSERT_TRUE(m_front.WaitSubscribed("cu2405", WaitMs));

  m_front.ClearReceived();
  m_front.CloseClients();
  // The loss and the next login may come in one pump.
  ASSERT_TRUE(PumpUntil([&] { return LogCount("<Debug>[market][ConnectFail] Delete Waitinstrument") >= 1; }, WaitMs));
  EXPECT_GE(LogCount("<Debug>[market][ConnectFail] add waitinstrument [cu2405]"), 1);
  EXPECT_GE(LogCount("<Debug>[market][ConnectFail] add waitinstrument [rb2405]"), 1);
  // The feed reconnects by itself and logs in again.
  ASSERT_TRUE(PumpUntil([&] { return m_view->IsLoggedIn() && !Requests().empty(); }, WaitMs));
  EXPECT_EQ(Requests()[0], (std::vector<std::string>{"cu2405", "rb2405"}));
  EXPECT_TRUE(m_view->GetWaitingList().empty());
}

TEST_F(MarketSubscriptionTest, ListedExchangesGoToTheMainFeedAndOthersToTheGlobalFeed) {
  AddInstrument("rb2405", "SHFE");
  AddInstrument("i2405", "dce");  // letter case does not matter
  AddInstrument("CL2405", "NYMEX");
  MakeView(true, true);
  for (const char* id : {"rb2405", "i2405", "CL2405"}) Text(UM_MarketText, id);
  // Both feeds are connected before the first login answer is handled.
  ASSERT_TRUE(mdtest::Eventually([&] { return m_md->IsMainFeedConnected() && m_md->IsGlobalFeedConnected(); }));
  ASSERT_TRUE(WaitLoggedIn());
  ASSERT_TRUE(WaitRequests(2));
  // The main feed's ids in one request, the global feed's in another.
  auto requests = Requests();
  std::sort(requests.begin(), requests.end());
  EXPECT_EQ(requests, (std::vector<std::vector<std::string>>{{"CL2405"}, {"rb2405", "i2405"}}));
}

TEST_F(MarketSubscriptionTest, PushedPositionsSubscribeTheOptionItsTwinAndItsUnderlyingButNothingForVolumeZero) {
  AddInstrument("m2409");
  AddInstrument("m2409-C-3000", "DCE", '2', "m2409", '1');
  AddInstrument("m2409-P-3000", "DCE", '2', "m2409", '2');
  AddInstrument("IO2403-C-3500", "CFFEX", '2', "000300", '1');
  AddInstrument("000300", "CFFEX", '9');
  AddInstrument("rb2405");
  MakeView(true);
  ASSERT_TRUE(WaitLoggedIn());

  Position("8001", "rb2405", 0);
  EXPECT_EQ(m_view->GetRowCount(), 0u);
  Position("8001", "m2409-C-3000", 2);
  for (const char* id : {"m2409-C-3000", "m2409-P-3000", "m2409"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(m_front.WaitSubscribed(id, WaitMs));
    EXPECT_TRUE(HasGridRecord(id));
  }
  // Both options are indexed under their underlying for its greeks.
  EXPECT_EQ(m_view->GetOptionIndex().at("m2409").size(), 2u);

  Position("8001", "IO2403-C-3500", 1);
  EXPECT_EQ(LogCount("<Error> no find fut of op [IO2403-C-3500]"), 1);
  EXPECT_EQ(m_view->GetMarketRow("000300"), nullptr);
  EXPECT_TRUE(m_front.WaitSubscribed("IO2403-C-3500", WaitMs));
  EXPECT_FALSE(m_front.IsSubscribed("rb2405"));
}

TEST_F(MarketSubscriptionTest, AQuoteFromTheFrontShowsInItsRowAndTheNextFollowsTheAcknowledgement) {
  AddInstrument("rb2405");
  AddInstrument("cu2405");
  MakeView(true);
  ASSERT_TRUE(WaitLoggedIn());
  Text(UM_MarketText, "rb2405");
  Text(UM_MarketText, "cu2405");
  ASSERT_TRUE(m_front.WaitSubscribed("cu2405", WaitMs));
  // Every quote of a stream reaches its row: none is left waiting for an
  // acknowledgement that never came.
  m_front.StartStream({"rb2405", "cu2405"}, 0, 40);
  ASSERT_TRUE(m_front.WaitStreamDone(WaitMs));
  ASSERT_TRUE(PumpUntil(
      [&] {
        return m_view->GetMarketRow("rb2405")->lastVolume == 20 && m_view->GetMarketRow("cu2405")->lastVolume == 20;
      },
      WaitMs));
  EXPECT_TRUE(m_view->GetMarketRow("rb2405")->hasQuote);
  EXPECT_EQ(m_view->GetMarketRow("cu2405")->quote.Volume, 20);
}

}  // namespace
}  // namespace markettest
