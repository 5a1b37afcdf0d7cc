/*
 * Tests how a position is built from a trading record, how its profit and money values are worked
 * out, and how it is copied. The fixture fills an instrument store and publishes it through
 * SetApplicationObjects, where FromInvestorPosition finds the instrument for the record's id. That
 * link supplies the product, the exchange and the multiple, and without it the derived values stay
 * zero. A position keeps a speculation part and a hedge part side by side, and much of the
 * checking is about which figures belong to one part and which cover both. Market prices come from
 * FakeMarketView, whose entries the tests add and erase between calls.
 */
#include "PositionInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorTradingRecords.h"
#include "MarketPriceSource.h"

namespace {

// The market view's last prices, by instrument id.
class FakeMarketView : public MarketPriceSource {
 public:
  // For an id without a price the answer is false and lastPrice is left untouched; this is how the
  // tests present an instrument that has no quote yet.
  bool GetLastPrice(const char* instrumentId, double& lastPrice) const override {
    auto it = prices.find(instrumentId);
    if (it == prices.end()) return false;
    lastPrice = it->second;
    return true;
  }
  // Open to the tests, which add, change and erase prices to steer what the next update sees.
  std::map<std::string, double> prices;
};

InvestorPositionField Record(const char* instrumentId, char direction, char hedgeFlag, int volume,
                             double positionPrice, double openPrice) {
  InvestorPositionField r{};
  CopyText(r.InvestorID, "8001");
  CopyText(r.BrokerID, "9999");
  CopyText(r.InstrumentID, instrumentId);
  r.Direction = direction;
  r.HedgeFlag = hedgeFlag;
  r.Volume = volume;
  // The names differ between the two types: price arrives as PositionPrice and priceByVol as
  // OpenPrice, or in their hedge counterparts.
  r.price = positionPrice;
  r.priceByVol = openPrice;
  // This and the three figures below are the same in every record, so the tests can expect them as
  // literals: margin 1500, one lot of today, two frozen lots and one TAS lot.
  r.Margin = 1500;
  r.todayvol = 1;
  r.FrozenVolume = 2;
  r.TASPOS = 1;
  return r;
}

class PositionInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument is the multiple on which the expected money values rest: 10 for rb2410 and
    // m2409, 300 for IF2409.
    m_store.AddInstrument(MakeFutures("rb2410", "rb", "shfe", 1, 10));
    m_store.AddInstrument(MakeFutures("m2409", "m", "DCE", 1, 10));
    m_store.AddInstrument(MakeFutures("IF2409", "IF", "CFFEX", 0.2, 300));
    m_store.AddInstrument(MakeFutures("sc2409", "sc", "INE", 0.1, 1000));
    m_store.AddInstrument(MakeOption("m2409-C-3000", "m", "DCE", "m2409", '1', 3000));
    // Called after all the instruments are added, so that the option finds m2409 in the store. The
    // market value test relies on this link for the underlying's price.
    m_store.LinkOptionUnderlyings();
    // FromInvestorPosition takes only the record, so the store has to be published here before a
    // position is built.
    SetApplicationObjects(&m_store, nullptr, nullptr);
  }
  // Withdraws the pointer while m_store is still alive; otherwise the application objects would
  // keep pointing to a store destroyed with the fixture.
  void TearDown() override { SetApplicationObjects(nullptr, nullptr, nullptr); }

  InstrumentManager m_store{nullptr, nullptr, nullptr};
};

TEST_F(PositionInfoTest, StartsEmpty) {
  PositionInfo p;
  EXPECT_STREQ(p.AccountID, "");
  EXPECT_STREQ(p.InstrumentID, "");
  EXPECT_EQ(p.Volume, 0);
  EXPECT_EQ(p.FloatProfit, 0);
  EXPECT_EQ(p.Instrument, nullptr);
  EXPECT_FALSE(p.CloseTodayExchange);
  // Neither part holds volume, so the averages have to answer 0 and not divide by zero.
  EXPECT_EQ(p.GetAveragePrice(), 0);
  EXPECT_EQ(p.GetAverageOpenPrice(), 0);
}

// The hedge flag picks the part; direction and multiple give the profit by trade.
TEST_F(PositionInfoTest, FromTheServersRecord) {
  struct Case {
    const char* what;
    char direction, hedgeFlag;
    int volume;
    double positionPrice, openPrice;
    bool speculation;
    double floatProfit, openValue, hedgeOpenValue;
  };
  // The profit is (position price - open price) * volume * multiple, with the sign turned for a
  // short position. The first case gives (3510 - 3500) * 2 * 10 = 200 and its short twin -200; the
  // long hedge gives (3490 - 3500) * 3 * 10 = -300. The open value has no sign: 2 * 3500 * 10 =
  // 70000 for both directions. Hedge flag 1 selects the speculation part, while 2 and 3 select the
  // hedge part.
  const Case cases[] = {
      {"long speculation", '0', '1', 2, 3510, 3500, true, 200, 70000, 0},
      {"short speculation", '1', '1', 2, 3510, 3500, true, -200, 70000, 0},
      {"long hedge", '0', '3', 3, 3490, 3500, false, -300, 105000, 105000},
      {"short hedge", '1', '3', 3, 3490, 3500, false, 300, 105000, 105000},
      {"arbitrage counts as hedge", '0', '2', 1, 3520, 3500, false, 200, 35000, 35000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InvestorPositionField r = Record("rb2410", c.direction, c.hedgeFlag, c.volume, c.positionPrice, c.openPrice);
    std::unique_ptr<PositionInfo> p = PositionInfo::FromInvestorPosition(r);
    EXPECT_STREQ(p->AccountID, "8001");
    EXPECT_STREQ(p->BrokerID, "9999");
    EXPECT_STREQ(p->InstrumentID, "rb2410");
    EXPECT_STREQ(p->ProductID, "rb");
    EXPECT_EQ(p->Direction, c.direction);
    // Compared as pointers: the position refers to the store's own instrument and holds no copy,
    // so the link is good only as long as the store lives.
    EXPECT_EQ(p->Instrument, m_store.FindInstrument("rb2410"));
    EXPECT_EQ(p->Volume, c.volume);
    // The record's figures go to one part and the other stays at zero. Margin, TodayVolume,
    // FrozenVolume, PositionPrice and OpenPrice belong to speculation alone although their names
    // do not say so, while Volume and TasVolume cover both parts.
    EXPECT_EQ(p->SpecVolume, c.speculation ? c.volume : 0);
    EXPECT_EQ(p->HedgeVolume, c.speculation ? 0 : c.volume);
    EXPECT_EQ(p->GetHedgeVolume(), p->HedgeVolume);
    EXPECT_EQ(p->Margin, c.speculation ? 1500 : 0);
    EXPECT_EQ(p->HedgeMargin, c.speculation ? 0 : 1500);
    EXPECT_EQ(c.speculation ? p->TodayVolume : p->HedgeTodayVolume, 1);
    EXPECT_EQ(c.speculation ? p->HedgeTodayVolume : p->TodayVolume, 0);
    EXPECT_EQ(c.speculation ? p->FrozenVolume : p->HedgeFrozenVolume, 2);
    EXPECT_EQ(c.speculation ? p->HedgeFrozenVolume : p->FrozenVolume, 0);
    EXPECT_EQ(c.speculation ? p->PositionPrice : p->HedgePositionPrice, c.positionPrice);
    EXPECT_EQ(c.speculation ? p->OpenPrice : p->HedgeOpenPrice, c.openPrice);
    EXPECT_EQ(c.speculation ? p->HedgePositionPrice : p->PositionPrice, 0);
    EXPECT_EQ(c.speculation ? p->SpecTasVolume : p->HedgeTasVolume, 1);
    EXPECT_EQ(p->TasVolume, 1);
    EXPECT_DOUBLE_EQ(p->FloatProfit, c.floatProfit);
    // OpenValue covers both parts and HedgeOpenValue is the hedge share in it, so a hedge record
    // shows the same 105000 in both.
    EXPECT_DOUBLE_EQ(p->OpenValue, c.openValue);
    EXPECT_DOUBLE_EQ(p->HedgeOpenValue, c.hedgeOpenValue);
    // The profit by day, the other profits and the market values wait for a quote.
    EXPECT_EQ(p->PositionProfit, 0);
    EXPECT_EQ(p->HedgeFloatProfit, 0);
    EXPECT_EQ(p->MarketValue, 0);
    EXPECT_EQ(p->UnderlyingValue, 0);
    // Both averages over the one part that holds volume.
    EXPECT_DOUBLE_EQ(p->GetAveragePrice(), c.positionPrice);
    EXPECT_DOUBLE_EQ(p->GetAverageOpenPrice(), c.openPrice);
  }
}

// The flag follows from the instrument's exchange: SHFE, CFFEX and INE set it, DCE does not. The
// store holds rb2410 under lower-case shfe, which is the case that shows letter case being
// ignored.
TEST_F(PositionInfoTest, CloseTodayExchangesIgnoreCase) {
  const struct {
    const char* instrument;
    bool closeToday;
  } cases[] = {{"rb2410", true}, {"IF2409", true}, {"sc2409", true}, {"m2409", false}};
  for (const auto& c : cases) {
    auto p = PositionInfo::FromInvestorPosition(Record(c.instrument, '0', '1', 1, 100, 100));
    EXPECT_EQ(p->CloseTodayExchange, c.closeToday) << c.instrument;
  }
}

TEST_F(PositionInfoTest, AnUnknownInstrumentLeavesTheDerivedValuesZero) {
  // The id is not in the store. The position is built all the same and keeps the volume of its
  // record.
  auto p = PositionInfo::FromInvestorPosition(Record("zz9999", '0', '1', 2, 3510, 3500));
  EXPECT_EQ(p->Instrument, nullptr);
  EXPECT_STREQ(p->ProductID, "");
  EXPECT_EQ(p->Volume, 2);
  EXPECT_EQ(p->FloatProfit, 0);
  EXPECT_EQ(p->OpenValue, 0);
  EXPECT_FALSE(p->CloseTodayExchange);

  // Without the link nothing of the values moves.
  FakeMarketView view;
  // The id does have a price here, so the zeros below come from the missing link and not from a
  // missing quote.
  view.prices["zz9999"] = 100;
  p->UpdateMarketValue(view);
  p->UpdateUnderlyingValue(100, 100);
  p->UpdateOpenValue();
  EXPECT_EQ(p->MarketValue, 0);
  EXPECT_EQ(p->UnderlyingValue, 0);
  EXPECT_EQ(p->OpenValue, 0);
}

TEST_F(PositionInfoTest, TheRecordsTextsStayWithinTheirFields) {
  InvestorPositionField r = Record("rb2410", '0', '1', 1, 100, 100);
  // Fields filled to the last byte, without a terminating NUL.
  std::memset(r.InvestorID, 'A', sizeof r.InvestorID);
  std::memset(r.BrokerID, 'B', sizeof r.BrokerID);
  auto p = PositionInfo::FromInvestorPosition(r);
  // The copy has to stop at the end of the source field and add its own terminator. If it looked
  // for a NUL in the record it would run on into the bytes that follow, and the lengths of 12 and
  // 10 would not come out.
  EXPECT_EQ(std::string(p->AccountID), std::string(12, 'A'));
  EXPECT_EQ(std::string(p->BrokerID), std::string(10, 'B'));
}

TEST_F(PositionInfoTest, AveragesOverBothParts) {
  PositionInfo p;
  p.SpecVolume = 2;
  p.PositionPrice = 100;
  p.OpenPrice = 90;
  p.HedgeVolume = 1;
  p.HedgePositionPrice = 130;
  p.HedgeOpenPrice = 120;
  // Set by hand to the sum of the two parts, because those are assigned directly above.
  p.Volume = 3;
  // Weighted by the lots of each part: (2 * 100 + 1 * 130) / 3 = 110, and for the open prices (2 *
  // 90 + 1 * 120) / 3 = 100. A plain mean of the two prices would give 115 and 105.
  EXPECT_DOUBLE_EQ(p.GetAveragePrice(), 110);
  EXPECT_DOUBLE_EQ(p.GetAverageOpenPrice(), 100);
}

TEST_F(PositionInfoTest, OpenValuesOfBothParts) {
  PositionInfo p;
  p.Instrument = m_store.FindInstrument("IF2409");
  p.SpecVolume = 2;
  p.OpenPrice = 3500;
  p.HedgeVolume = 1;
  p.HedgeOpenPrice = 3400;
  // Volume is still 0 here, so the result has to come from the volumes of the parts: 2 * 3500 *
  // 300 = 2100000 for speculation and 1 * 3400 * 300 = 1020000 for hedge, together 3120000.
  p.UpdateOpenValue();
  EXPECT_DOUBLE_EQ(p.HedgeOpenValue, 1 * 3400 * 300);
  EXPECT_DOUBLE_EQ(p.OpenValue, 2 * 3500 * 300 + 1 * 3400 * 300);
}

TEST_F(PositionInfoTest, MarketAndUnderlyingValuesFromTheMarketView) {
  // An option: 3 lots, one of them hedge, multiple 10.
  PositionInfo option;
  CopyText(option.InstrumentID, "m2409-C-3000");
  option.Instrument = m_store.FindInstrument("m2409-C-3000");
  option.SpecVolume = 2;
  option.HedgeVolume = 1;
  option.Volume = 3;

  FakeMarketView view;
  // No quote of the option yet: nothing changes, even with the underlying quoted.
  view.prices["m2409"] = 3100;
  option.UpdateMarketValue(view);
  EXPECT_EQ(option.MarketValue, 0);
  EXPECT_EQ(option.UnderlyingValue, 0);

  view.prices["m2409-C-3000"] = 120.5;
  // One call updates two pairs of values. The option's own price gives the market values, 10 *
  // 120.5 * 3 = 3615 with 1205 of it hedge; the underlying's price gives the underlying values, 3
  // * 3100 * 10 = 93000 with 31000 of it hedge.
  option.UpdateMarketValue(view);
  EXPECT_DOUBLE_EQ(option.MarketValue, 10 * 120.5 * 3);
  EXPECT_DOUBLE_EQ(option.HedgeMarketValue, 10 * 120.5 * 1);
  EXPECT_DOUBLE_EQ(option.UnderlyingValue, 3 * 3100 * 10);
  EXPECT_DOUBLE_EQ(option.HedgeUnderlyingValue, 1 * 3100 * 10);

  // The underlying without a quote keeps the underlying values as they were.
  view.prices.erase("m2409");
  view.prices["m2409-C-3000"] = 100;
  option.UpdateMarketValue(view);
  EXPECT_DOUBLE_EQ(option.MarketValue, 10 * 100 * 3);
  EXPECT_DOUBLE_EQ(option.UnderlyingValue, 3 * 3100 * 10);

  // Each part with its own price.
  option.UpdateUnderlyingValue(3000, 2900);
  // The first price is applied to all three lots, giving 90000, and not just to the two
  // speculation lots. The second price sets only the hedge value, 29000, so the total is not the
  // sum of two separately priced parts.
  EXPECT_DOUBLE_EQ(option.UnderlyingValue, 3 * 3000 * 10);
  EXPECT_DOUBLE_EQ(option.HedgeUnderlyingValue, 1 * 2900 * 10);

  // Futures have no underlying values.
  PositionInfo futures;
  CopyText(futures.InstrumentID, "m2409");
  futures.Instrument = m_store.FindInstrument("m2409");
  // All four lots are speculation, which is why the hedge market value stays 0.
  futures.Volume = futures.SpecVolume = 4;
  view.prices["m2409"] = 3050;
  futures.UpdateMarketValue(view);
  EXPECT_DOUBLE_EQ(futures.MarketValue, 10 * 3050 * 4);
  EXPECT_EQ(futures.HedgeMarketValue, 0);
  EXPECT_EQ(futures.UnderlyingValue, 0);
}

TEST_F(PositionInfoTest, CopyFromTakesEverythingButTheLastProfitPriceAndTheAlertFlag) {
  auto source = PositionInfo::FromInvestorPosition(Record("IF2409", '1', '3', 5, 3520.4, 3500.2));
  // Together with the hedge figures from the record, these assignments make every field compared
  // below nonzero. The copy starts with zeros, so a field that CopyFrom left out would show up as
  // a difference.
  source->Margin = 11;
  // Volume remains 5 although the parts now hold 2 and 5 lots. CopyFrom has to take the fields as
  // they are; adding the parts up again would give 7 and fail the comparison.
  source->SpecVolume = 2;
  source->TodayVolume = 3;
  source->PositionPrice = 4;
  source->OpenPrice = 5;
  source->FrozenVolume = 6;
  source->PositionProfit = 7;
  source->HedgePositionProfit = 8;
  source->HedgeFloatProfit = 9;
  source->MarketValue = 10;
  source->HedgeMarketValue = 12;
  source->UnderlyingValue = 13;
  source->HedgeUnderlyingValue = 14;
  source->MarketOpenInterest = 15;
  source->SpecTasVolume = 16;
  // This field and the next are the two that CopyFrom leaves alone, so they get values the copy
  // must not end up with.
  source->LastProfitPrice = 3333;
  source->ProfitRatioAlert = 1;

  PositionInfo copy;
  EXPECT_EQ(copy.ProfitRatioAlert, 0);
  // Neither the source's 3333 nor zero, so both copying the field and resetting it would be
  // noticed.
  copy.LastProfitPrice = 17;
  copy.CopyFrom(*source);
  EXPECT_EQ(copy.LastProfitPrice, 17);
  EXPECT_EQ(copy.ProfitRatioAlert, 0);
  // Every other field as the source has it.
  source->LastProfitPrice = 17;
  EXPECT_STREQ(copy.AccountID, source->AccountID);
  EXPECT_STREQ(copy.BrokerID, source->BrokerID);
  EXPECT_STREQ(copy.InstrumentID, source->InstrumentID);
  EXPECT_STREQ(copy.ProductID, "IF");
  EXPECT_EQ(copy.Direction, '1');
  // The copy points to the same instrument as its source, so both depend on the store staying
  // alive.
  EXPECT_EQ(copy.Instrument, source->Instrument);
  EXPECT_TRUE(copy.CloseTodayExchange);
  const PositionInfo& s = *source;
  // The two lists are compared by position, so a new field has to go to the same place in both. A
  // failure reports only the index, which is counted along these lists.
  const double copied[] = {copy.Margin,           copy.HedgeMargin,        copy.PositionPrice,
                           copy.HedgePositionPrice, copy.OpenPrice,        copy.HedgeOpenPrice,
                           copy.PositionProfit,   copy.FloatProfit,        copy.HedgePositionProfit,
                           copy.HedgeFloatProfit, copy.MarketValue,        copy.HedgeMarketValue,
                           copy.UnderlyingValue,  copy.HedgeUnderlyingValue, copy.MarketOpenInterest,
                           copy.OpenValue,        copy.HedgeOpenValue};
  const double expected[] = {s.Margin,           s.HedgeMargin,        s.PositionPrice,
                             s.HedgePositionPrice, s.OpenPrice,        s.HedgeOpenPrice,
                             s.PositionProfit,   s.FloatProfit,        s.HedgePositionProfit,
                             s.HedgeFloatProfit, s.MarketValue,        s.HedgeMarketValue,
                             s.UnderlyingValue,  s.HedgeUnderlyingValue, s.MarketOpenInterest,
                             s.OpenValue,        s.HedgeOpenValue};
  for (size_t i = 0; i < std::size(copied); ++i) EXPECT_EQ(copied[i], expected[i]) << "double field " << i;
  // The whole-number fields have lists of their own, in matching order again, so that they are
  // compared as int.
  const int copiedInts[] = {copy.Volume,         copy.SpecVolume,     copy.HedgeVolume,    copy.TodayVolume,
                            copy.HedgeTodayVolume, copy.FrozenVolume, copy.HedgeFrozenVolume, copy.TasVolume,
                            copy.SpecTasVolume,  copy.HedgeTasVolume};
  const int expectedInts[] = {s.Volume,         s.SpecVolume,     s.HedgeVolume,    s.TodayVolume,
                              s.HedgeTodayVolume, s.FrozenVolume, s.HedgeFrozenVolume, s.TasVolume,
                              s.SpecTasVolume,  s.HedgeTasVolume};
  for (size_t i = 0; i < std::size(copiedInts); ++i) EXPECT_EQ(copiedInts[i], expectedInts[i]) << "int field " << i;
}

}  // namespace
