// Floating profit, the position index, the quote handler and the
// account-detail view's unthrottled prices.
#include <cstring>

#include "DataManagerTestSupport.h"
#include "MarketInfo.h"
#include "PositionValueUpdate.h"
#include "RealAccountManager.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

// Builds a quote that the caller owns. The default time lies in the hours in which the quote
// handler does a full revaluation, so tests that are not about time can leave it out.
std::unique_ptr<MarketInfo> Quote(const char* instrumentId, double price, const char* time = "10:00:00",
                                  double openInterest = 0) {
  auto quote = std::make_unique<MarketInfo>();
  CopyText(quote->m_DepthMarketData.InstrumentID, instrumentId);
  CopyText(quote->m_DepthMarketData.UpdateTime, time);
  quote->m_DepthMarketData.LastPrice = price;
  quote->m_DepthMarketData.OpenInterest = openInterest;
  return quote;
}

// One row of the profit table: the volumes for Held, the quoted price and the four expected
// results. daily and perTrade are totals that already include the hedge part, so speculation and
// hedge of 1,000 and 100 appear as 1100 and 100.
struct ProfitCase {
  const char* name;
  const char* instrumentId;
  char direction;
  int speculationVolume, speculationTas, hedgeVolume, hedgeTas;
  double price;
  double daily, perTrade, hedgeDaily, hedgePerTrade;
};

// Tests either call the calculations directly on a position or send quotes through the queue, and
// then read the position's figures or the messages in m_window. The option rb2410C3000 has rb2410
// as its underlying, so one futures quote can touch both.
class DataManagerQuotesTest : public DataManagerTest {
 protected:
  void SetUp() override {
    DataManagerTest::SetUp();
    m_instruments->AddInstrument(MakeOption("rb2410C3000", "rb_o", "SHFE", "rb2410", '1', 3000));
    // Linking comes after the option is added, since it connects options already in the store to
    // their underlyings.
    m_instruments->LinkOptionUnderlyings();
    // The last two prices are the upper and lower limit, 3,300 and 2,700, which the TAS cases
    // below use. The first one is the price from which an option's underlying value is worked out.
    m_instruments->FindInstrument("rb2410")->SetMarketPrices(3000, 3000, 3000, 3000, 3300, 2700);
  }

  // Speculation at position price 3,000 and open price 2,990; hedge at 3,005 and 2,995.
  std::unique_ptr<PositionInfo> Held(const char* accountId, const char* instrumentId, char direction,
                                     int speculationVolume, int speculationTas = 0, int hedgeVolume = 0, int hedgeTas = 0) {
    auto position = Position(accountId, {instrumentId, direction, 0, speculationVolume});
    position->SpecTasVolume = speculationTas;
    position->HedgeVolume = hedgeVolume;
    position->HedgeTasVolume = hedgeTas;
    // Volume and TasVolume cover both parts: 10 speculation and 2 hedge lots make a Volume of 12.
    position->Volume = speculationVolume + hedgeVolume;
    position->TasVolume = speculationTas + hedgeTas;
    position->PositionPrice = 3000;
    position->OpenPrice = 2990;
    position->HedgePositionPrice = 3005;
    position->HedgeOpenPrice = 2995;
    return position;
  }

  // For a known operation account this also brings a position snapshot into m_window, so the tests
  // count messages by id instead of in total.
  void Show(int kind, const char* id) {
    m_dm->SetAccInfoWndToQueue(m_window.Handle());
    m_dm->ChangeAccInfo(kind, id);
    RunQueued();
  }

  // The queue is run before the quote goes out of scope, so its effects can be checked as soon as
  // this returns.
  void SendQuote(const char* instrumentId, double price, const char* time = "10:00:00") {
    auto quote = Quote(instrumentId, price, time);
    m_dm->RtnMarketToQueue(quote.get());
    RunQueued();
  }

  // m_window is not cleared between steps, so the counts add up over a whole test and later
  // expectations include the earlier messages.
  size_t CountOf(uint32_t id) const {
    size_t n = 0;
    for (const WndMessage& message : m_window.received) n += message.message == id;
    return n;
  }

  RecordingWindow m_window;
};

TEST_F(DataManagerQuotesTest, FloatingProfitFollowsTheTableOfBothPartsAndTheTasVolume) {
  // The multiplier is 10. A plain long makes (3,010 - 3,000) x 10 x 10 = 1,000 daily and (3,010 -
  // 2,990) x 10 x 10 = 2,000 per trade. With 4 TAS lots, 6 lots remain at the adjusted price:
  // (3,010 - 2,800) x 6 x 10 = 12,600. When all speculation lots are TAS the divisor would be 0,
  // so that part counts nothing and the hedge alone gives (3,010 - 3,005) x 2 x 10 = 100.
  const ProfitCase cases[] = {
      {"long plain", "rb2410", '0', 10, 0, 0, 0, 3010, 1000, 2000, 0, 0},
      {"short plain", "rb2410", '1', 10, 0, 0, 0, 3010, -1000, -2000, 0, 0},
      // ap = (10 x 3,000 - 3,300 x 4) / 6 = 2,800; ao = (10 x 2,990 - 3,300 x 4) / 6.
      {"long TAS at the upper limit", "rb2410", '0', 10, 4, 0, 0, 3010, 12600, (3010 - 16700.0 / 6) * 60, 0, 0},
      // Short TAS at the lower limit 2,700: ap = (30,000 - 10,800) / 6 = 3,200.
      {"short TAS at the lower limit", "rb2410", '1', 10, 4, 0, 0, 3010, (3200 - 3010) * 60.0,
       ((29900 - 10800) / 6.0 - 3010) * 60, 0, 0},
      {"long v = s counts only the hedge", "rb2410", '0', 4, 4, 2, 0, 3010, 100, 300, 100, 300},
      {"long speculation and hedge", "rb2410", '0', 10, 0, 2, 0, 3010, 1100, 2300, 100, 300},
      {"short speculation and hedge", "rb2410", '1', 10, 0, 2, 0, 3010, -1100, -2300, -100, -300},
      // Options: only the per-trade profit, hedge part included for both directions.
      {"long option", "rb2410C3000", '0', 10, 0, 2, 0, 3010, 0, 2300, 0, 300},
      {"short option", "rb2410C3000", '1', 10, 0, 2, 0, 3010, 0, -2300, 0, -300},
  };
  for (const ProfitCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto position = Held("V1", c.instrumentId, c.direction, c.speculationVolume, c.speculationTas, c.hedgeVolume, c.hedgeTas);
    auto quote = Quote(c.instrumentId, c.price);
    ASSERT_TRUE(m_dm->RecalcPositionProfit(*position, &quote->m_DepthMarketData));
    EXPECT_DOUBLE_EQ(position->PositionProfit, c.daily);
    // A tolerance is needed because the adjusted open price, such as 16,700 / 6, has no exact
    // binary value.
    EXPECT_NEAR(position->FloatProfit, c.perTrade, 1e-6);
    EXPECT_DOUBLE_EQ(position->HedgePositionProfit, c.hedgeDaily);
    EXPECT_DOUBLE_EQ(position->HedgeFloatProfit, c.hedgePerTrade);
    EXPECT_DOUBLE_EQ(position->LastProfitPrice, c.price);
    // The same price again recomputes nothing.
    position->FloatProfit = 7;
    EXPECT_FALSE(m_dm->RecalcPositionProfit(*position, &quote->m_DepthMarketData));
    EXPECT_EQ(position->FloatProfit, 7);
  }
}

TEST_F(DataManagerQuotesTest, ProfitNeedsAQuoteAndAnInstrument) {
  auto position = Held("V1", "rb2410", '0', 10);
  EXPECT_FALSE(m_dm->RecalcPositionProfit(*position, nullptr));  // no quote kept yet
  // The handler keeps this quote, and the null argument below then falls back on it.
  SendQuote("rb2410", 3010);
  EXPECT_TRUE(m_dm->RecalcPositionProfit(*position, nullptr));
  EXPECT_DOUBLE_EQ(position->PositionProfit, 1000);
  auto orphan = Held("V1", "rb2410", '0', 10);
  // Without an instrument both calculations refuse the position, and the two refusals together
  // leave one log line.
  orphan->Instrument = nullptr;
  EXPECT_FALSE(m_dm->RecalcPositionProfit(*orphan, nullptr));
  EXPECT_FALSE(m_dm->RecalcShownPositionProfit(*orphan, 3010));
  EXPECT_EQ(LogCount("<error> Insinfo is NULL"), 1);
}

TEST_F(DataManagerQuotesTest, ShownProfitKeepsItsOwnLastPriceAndRange) {
  auto position = Held("V1", "rb2410", '0', 10);
  // The throttled price already equals the new one, yet the shown calculation still runs, because
  // it compares with ShownProfitPrice.
  position->LastProfitPrice = 3010;
  EXPECT_TRUE(m_dm->RecalcShownPositionProfit(*position, 3010));
  EXPECT_DOUBLE_EQ(position->PositionProfit, 1000);
  EXPECT_DOUBLE_EQ(position->LastProfitPrice, 3010);
  EXPECT_FALSE(m_dm->RecalcShownPositionProfit(*position, 3010));
  // A price of 0 or above the accepted range is refused, whatever the last price was.
  EXPECT_FALSE(m_dm->RecalcShownPositionProfit(*position, 10000001));
  EXPECT_FALSE(m_dm->RecalcShownPositionProfit(*position, 0));
  // A throttled quote of the same price still recomputes: its last price is apart.
  position->LastProfitPrice = 0;
  // The temporary quote lives until the end of this statement, which is long enough for the call.
  EXPECT_TRUE(m_dm->RecalcPositionProfit(*position, &Quote("rb2410", 3010)->m_DepthMarketData));
  PositionInfo copy;
  // CopyFrom must leave this field alone: 5 stays although the source holds 3,010.
  copy.ShownProfitPrice = 5;
  copy.CopyFrom(*position);
  EXPECT_EQ(copy.ShownProfitPrice, 5);
}

TEST_F(DataManagerQuotesTest, PerTradeProfitRecomputesEveryCallAndLeavesTheDailyProfit) {
  AddOperationAccount("V1");
  Show(0, "V1");
  auto owned = Held("V1", "rb2410", '0', 10);
  PositionInfo* position = owned.get();
  // The account takes ownership here, while the raw pointer stays valid for the index and the
  // checks.
  m_dm->GetVirAccounts()->GetVirtualAccount("V1")->AddPosition(owned.release());
  m_dm->AddPositionIndex(position);
  // 55 is a marker: the per-trade calculation must not write the daily profit.
  position->PositionProfit = 55;
  m_dm->RecalcPerTradeProfit("rb2410", 3010);
  // The same price is not skipped here, so two calls post two updates. The profit is replaced, not
  // added up: (3,010 - 2,990) x 10 x 10 = 2,000 both times.
  m_dm->RecalcPerTradeProfit("rb2410", 3010);
  WndSystem::Queue().Pump();
  EXPECT_DOUBLE_EQ(position->FloatProfit, 2000);
  EXPECT_DOUBLE_EQ(position->PositionProfit, 55);
  EXPECT_EQ(CountOf(UM_PositionValueUpdate), 2u);
}

TEST_F(DataManagerQuotesTest, IndexKeepsOptionsUnderBothKeysAndIgnoresRepeats) {
  auto option = Held("V1", "rb2410C3000", '0', 1);
  auto futures = Held("V1", "rb2410", '0', 1);
  m_dm->AddPositionIndex(option.get());
  m_dm->AddPositionIndex(option.get());
  m_dm->AddPositionIndex(futures.get());
  EXPECT_EQ(m_dm->GetPositionsByInstrument().at("rb2410C3000").size(), 1u);
  // The option alone is listed under its underlying. The futures position appears under its own id
  // in the other index.
  EXPECT_EQ(m_dm->GetPositionsByUnderlying().at("rb2410").size(), 1u);
  EXPECT_EQ(m_dm->GetPositionsByInstrument().at("rb2410").size(), 1u);
  m_dm->RemovePositionIndex(option.get());
  // Removing an absent position has no effect, and a key whose last position has gone is dropped
  // instead of keeping an empty set.
  m_dm->RemovePositionIndex(option.get());
  EXPECT_EQ(m_dm->GetPositionsByInstrument().count("rb2410C3000"), 0u);
  EXPECT_TRUE(m_dm->GetPositionsByUnderlying().empty());
  EXPECT_EQ(m_dm->GetPositionsByInstrument().count("rb2410"), 1u);
  m_dm->ClearPositionIndexes();
  EXPECT_TRUE(m_dm->GetPositionsByInstrument().empty());
}

TEST_F(DataManagerQuotesTest, QuoteHandlerStoresKnownInstrumentsAndRevaluesInTradingHoursOnly) {
  struct Case {
    const char* time;
    double price;
    bool revalued;  // full revaluation (market value set)
    bool perTrade;  // per-trade profit recomputed
  };
  // The times lie on both sides of the trading hours: 02:59:59 still revalues and 03:00:00 does
  // not, 07:59:59 is still outside and 20:00:00 is inside again. Outside them a valid price
  // updates just the per-trade profit. A price of 0 or 10,000,001 changes nothing at any of these
  // settings.
  const Case cases[] = {
      {"15:59:59", 3010, true, true},  {"20:00:00", 3010, true, true},  {"02:59:59", 3010, true, true},
      {"17:30:00", 3010, false, true}, {"03:00:00", 3010, false, true}, {"07:59:59", 3010, false, true},
      {"10:00:00", 0, false, false},   {"10:00:00", 10000001, false, false},
  };
  AddOperationAccount("V1");
  int warnings = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.time) + " " + std::to_string(c.price));
    auto owned = Held("V1", "rb2410", '0', 10);
    PositionInfo* position = owned.get();
    m_dm->AddPositionIndex(position);
    SendQuote("rb2410", c.price, c.time);
    EXPECT_TRUE(m_dm->HasQuote("rb2410"));
    EXPECT_EQ(position->MarketValue, c.revalued ? 3010 * 10 * 10 : 0);
    EXPECT_EQ(position->PositionProfit, c.revalued ? 1000 : 0);
    EXPECT_EQ(position->FloatProfit, c.perTrade ? 2000 : 0);
    // The log is kept across the cases, so the expected number grows by one for each valid price
    // outside trading hours. A price out of range adds no warning.
    warnings += !c.revalued && c.perTrade;
    EXPECT_EQ(LogCount("<Warn> wrong market [rb2410]"), warnings);
    // The index holds a plain pointer, so the position must leave it before owned frees the object
    // at the end of the round.
    m_dm->RemovePositionIndex(position);
  }
  SendQuote("zz9999", 3010);
  EXPECT_FALSE(m_dm->HasQuote("zz9999"));
}

TEST_F(DataManagerQuotesTest, QuotePostsValuesOfTheShownAccountOnChangeAndUnderlyingValuesOfOptions) {
  AddOperationAccount("V1");
  AddOperationAccount("V2");
  Show(0, "V1");
  // The same window now also acts as the operation-account view, which is how it receives
  // UM_VirAccDataChanged.
  m_dm->SetVirAccWndToQueue(m_window.Handle());
  RunQueued();
  auto shown = Held("V1", "rb2410", '0', 10);
  auto other = Held("V2", "rb2410", '0', 10);
  auto option = Held("V1", "rb2410C3000", '1', 3);
  // The three positions cover the shown account, another account and an option on the quoted
  // futures, and one rb2410 quote reaches them all.
  for (PositionInfo* p : {shown.get(), other.get(), option.get()}) m_dm->AddPositionIndex(p);
  SendQuote("rb2410", 3010);
  SendQuote("rb2410", 3010);
  EXPECT_EQ(CountOf(UM_PositionValueUpdate), 1u);  // only V1, only on change
  // The underlying value is posted for each of the two quotes, even though the second repeats the
  // price.
  EXPECT_EQ(CountOf(UM_PositionUnderlyingUpdate), 2u);
  // The value carries no sign for direction: the short option still gives 3,010 x 3 x 10 = 90,300.
  EXPECT_DOUBLE_EQ(option->UnderlyingValue, 3010 * 3 * 10);
  EXPECT_EQ(CountOf(UM_VirAccDataChanged), 1u);  // once until the view asks (type 67)
  // Asking for the data arms the notice again, so the next quote can post a second one.
  m_dm->ReqVirAccDataToQueue(m_window.Handle());
  RunQueued();
  SendQuote("rb2410", 3011);
  EXPECT_EQ(CountOf(UM_VirAccDataChanged), 2u);
  EXPECT_EQ(CountOf(UM_PositionValueUpdate), 2u);
  const PositionValueUpdate* last = nullptr;
  // The messages are mixed, so the scan goes through all of them and keeps the latest value
  // update, the one for 3,011: (3,011 - 3,000) x 10 x 10 = 1,100.
  for (size_t i = 0; i < m_window.received.size(); ++i)
    if (m_window.received[i].message == UM_PositionValueUpdate) last = m_window.Record<PositionValueUpdate>(i);
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(last->AccountID.c_str(), "V1");
  EXPECT_DOUBLE_EQ(last->PositionProfit, 1100);
}

TEST_F(DataManagerQuotesTest, UnthrottledPriceRevaluesTheShownOperationAndFundAccount) {
  AddOperationAccount("V1");
  AddFundAccount("F1");
  auto owned = Held("V1", "rb2410", '0', 10);
  PositionInfo* vir = owned.get();
  // The positions are put in the accounts but not in the position index, so this path has to find
  // them through the shown account.
  m_dm->GetVirAccounts()->GetVirtualAccount("V1")->AddPosition(owned.release());
  auto fundOwned = Held("F1", "rb2410", '1', 10);
  PositionInfo* fund = fundOwned.get();
  m_dm->GetRealAccounts()->FindRealAccount("F1")->AddPosition(fundOwned.release());
  auto price = Quote("rb2410", 3010);

  Show(0, "V1");
  m_dm->RtnMarketPriceToQueue(price.get());
  // The second message repeats the price and posts nothing.
  m_dm->RtnMarketPriceToQueue(price.get());
  RunQueued();
  EXPECT_EQ(CountOf(UM_PositionValueUpdate), 1u);
  EXPECT_DOUBLE_EQ(vir->PositionProfit, 1000);
  // The unthrottled path leaves the throttled last price untouched, so a later throttled quote at
  // 3,010 would still be calculated.
  EXPECT_EQ(vir->LastProfitPrice, 0);

  Show(1, "F1");
  m_dm->RtnMarketPriceToQueue(price.get());
  RunQueued();
  EXPECT_EQ(CountOf(UM_PositionValueUpdate), 2u);
  EXPECT_DOUBLE_EQ(fund->PositionProfit, -1000);

  Show(0, "NOPE");
  // This price is still waiting when the next Show runs the queue. It is handled under the
  // operation selection, ahead of the change to the fund account, so each kind logs its own error
  // once.
  m_dm->RtnMarketPriceToQueue(price.get());
  Show(1, "NOPE");
  m_dm->RtnMarketPriceToQueue(price.get());
  RunQueued();
  EXPECT_EQ(LogCount("<error> no find Vir investor [NOPE]"), 1);
  EXPECT_EQ(LogCount("<error> no find real investor [NOPE]"), 1);
  EXPECT_EQ(CountOf(UM_PositionValueUpdate), 2u);
}

TEST_F(DataManagerQuotesTest, UnthrottledPriceSumsAProductGroupUnderItsWholeName) {
  const char* group = "产品组名称很长的一个组";
  for (const char* id : {"F1", "F2", "F3"}) {
    RealAccount account(m_instruments.get());
    account.accountId = id;
    AccountGroupField link{};
    // F1 and F2 share the long-named group, while F3 is alone in the other one.
    CopyText(link.GroupName, std::strcmp(id, "F3") == 0 ? "其他" : group);
    account.AddGroupLink(link);
    m_dm->RealAccToQueue(account);
  }
  // The accounts enter the store when the queue runs, so FindRealAccount below depends on this
  // call.
  RunQueued();
  for (const char* id : {"F1", "F2"})
    m_dm->GetRealAccounts()->FindRealAccount(id)->AddPosition(Held(id, "rb2410", '0', 10).release());
  auto price = Quote("rb2410", 3010);
  Show(2, "其他");  // a group without positions of the instrument
  m_dm->RtnMarketPriceToQueue(price.get());
  RunQueued();
  EXPECT_EQ(CountOf(UM_PositionValueUpdate), 0u);
  Show(2, group);
  m_dm->RtnMarketPriceToQueue(price.get());
  RunQueued();
  // The group gets one update with the sums, not one per account: F1 and F2 bring 1,000 daily and
  // 2,000 per trade each, which makes 2,000 and 4,000.
  ASSERT_EQ(CountOf(UM_PositionValueUpdate), 1u);
  const PositionValueUpdate* sum = m_window.Record<PositionValueUpdate>(m_window.received.size() - 1);
  ASSERT_NE(sum, nullptr);
  EXPECT_STREQ(sum->AccountID.c_str(), group);
  EXPECT_DOUBLE_EQ(sum->PositionProfit, 2000);
  EXPECT_DOUBLE_EQ(sum->FloatProfit, 4000);
}

TEST_F(DataManagerQuotesTest, ValuesOfANewPositionComeFromTheKeptQuotes) {
  SendQuote("rb2410", 3010);
  // 3,020 differs on purpose from the quoted 3,010: the expected underlying value shows that the
  // instrument's price is used, not the kept futures quote.
  m_instruments->FindInstrument("rb2410")->SetMarketPrices(3020, 3000, 3000, 3000, 3300, 2700);
  SendQuote("rb2410C3000", 50);
  auto option = Held("V1", "rb2410C3000", '0', 2, 0, 1);
  option->OpenPrice = 40;
  option->HedgeOpenPrice = 45;
  m_dm->UpdatePositionMarketValue(*option);
  // The totals include the hedge lot: 50 x 3 x 10 = 1,500, of which 500 is the hedge part.
  EXPECT_DOUBLE_EQ(option->MarketValue, 50 * 3 * 10);
  EXPECT_DOUBLE_EQ(option->HedgeMarketValue, 50 * 1 * 10);
  EXPECT_DOUBLE_EQ(option->UnderlyingValue, 3020 * 3 * 10);
  EXPECT_DOUBLE_EQ(option->HedgeUnderlyingValue, 3020 * 1 * 10);
  // Speculation gives (50 - 40) x 2 x 10 = 200 and hedge (50 - 45) x 1 x 10 = 50, together 250.
  EXPECT_DOUBLE_EQ(option->FloatProfit, (10 * 2 + 5) * 10);

  auto futures = Held("V1", "rb2410", '1', 2, 0, 1);
  m_dm->UpdatePositionValues(*futures);
  // Each part is valued at its own open price: 59,800 + 29,950 = 89,750, positive although the
  // position is short.
  EXPECT_DOUBLE_EQ(futures->OpenValue, 2 * 2990 * 10 + 2995 * 10);
  EXPECT_DOUBLE_EQ(futures->HedgeOpenValue, 2995 * 10);
  m_dm->UpdatePositionValues(*option);
  // Options get no open value, so the field stays at 0.
  EXPECT_EQ(option->OpenValue, 0);

  VirtualAccount account(m_instruments.get(), m_log.get());
  account.AddPosition(Held("V1", "rb2410", '0', 1).release());
  account.AddPosition(Held("V1", "cu2410", '1', 1).release());
  // The open values are set by hand to test the sum alone: the long position adds 500 and the
  // short one takes off 200, which leaves 300.
  account.positions[0]->OpenValue = 500;
  account.positions[1]->OpenValue = 200;
  m_dm->SumNetOpenValue(account);
  EXPECT_DOUBLE_EQ(account.netPositionCost, 300);
}

}  // namespace
