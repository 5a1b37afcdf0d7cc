// What each cell of the market grid shows and sorts by.
#include "MarketGridColumns.h"

#include <gtest/gtest.h>

#include <cstring>

#include "InstrumentInfo.h"
#include "MarketRow.h"

namespace {

using Col = MarketGridColumns;
using Key = MarketGridColumns::Cell::KeyKind;

// Checks the text and the sort key that the market grid derives from one row. Each table entry
// names a column, a function that fills the row, the instrument setting and the expected result.
// The loop builds a fresh instrument and row per entry, fills the row and asks CellOf for the
// cell. Two further tests call the average-price and price-key functions directly, for limits the
// table does not reach.
struct Case {
  const char* name;
  int column;
  void (*fill)(MarketRow&);
  bool withInstrument;
  const char* exchange;
  const char* text;
  Key keyKind;
  double key;
};

// The base quote, which the other fill functions call first and then change in one field. Its
// numbers give easy results: the change is 3512.5 - 3500 = 12.5, and the change rate 12.5 / 3500 =
// 0.357%, shown as 0.36%.
void Quote(MarketRow& row) {
  DepthMarketData& q = row.quote;
  q.LastPrice = 3512.5;
  q.PreSettlementPrice = 3500;
  q.BidVolume1 = 7;
  q.AskVolume1 = 9;
  q.BidPrice1 = 3512;
  q.AskPrice1 = 3513;
  std::strcpy(q.UpdateTime, "09:30:01");
  q.UpperLimitPrice = 3850;
  q.LowerLimitPrice = 3150;
  q.Volume = 1200;
  q.OpenInterest = 45678;
  q.AveragePrice = 35120;
  q.HighestPrice = 3520;
  q.LowestPrice = 3490;
  q.SettlementPrice = 3511;
  q.PreClosePrice = 3499.5;
  q.Turnover = 4.2e10;
}
// A last price of 1e7 already counts as no value, so the price and the change show "-" with key 0.
// The change rate is still calculated: (1e7 - 3500) / 3500 gives 285614.29%.
void NoValueLast(MarketRow& row) {
  Quote(row);
  row.quote.LastPrice = 1e7;
}
void NoValuePreSettlement(MarketRow& row) {
  Quote(row);
  row.quote.PreSettlementPrice = 1.7e308;
}
// Zero would be the divisor of the change rate, so that cell must show "-" instead.
void ZeroPreSettlement(MarketRow& row) {
  Quote(row);
  row.quote.PreSettlementPrice = 0;
}
void NoValuePreClose(MarketRow& row) {
  Quote(row);
  row.quote.PreClosePrice = 1.5e7;
}
// One hundredth below the pre-settlement price, for a negative change: text "-0.01", key -1.
void Falling(MarketRow& row) {
  Quote(row);
  row.quote.LastPrice = 3499.99;
}
void TwoQuotes(MarketRow& row) {
  Quote(row);
  row.currentVolume = 12;
}

// Price keys are the price times 100, so 3512.5 becomes 351250, while volume keys stay as they
// are. Open interest, current volume, pre-close and turnover use double keys, also times 100: a
// turnover of 4.2e10 gives 4.2e12, far beyond 32 bits. With an instrument the tick of 0.5 gives
// prices one decimal; without one they get two.
TEST(MarketGridColumns, EveryCellShowsItsTextAndSortKey) {
  const Case cases[] = {
      {"instrument", Col::Instrument, Quote, true, "SHFE", "rb2405", Key::NoKey, 0},
      {"last", Col::LastPrice, Quote, true, "SHFE", "3512.5", Key::IntKey, 351250},
      {"last without instrument", Col::LastPrice, Quote, false, "", "3512.50", Key::IntKey, 351250},
      {"last no value", Col::LastPrice, NoValueLast, true, "SHFE", "-", Key::IntKey, 0},
      {"change", Col::Change, Quote, true, "SHFE", "12.5", Key::IntKey, 1250},
      {"change truncated", Col::Change, Falling, false, "", "-0.01", Key::IntKey, -1},
      {"change, last no value", Col::Change, NoValueLast, true, "SHFE", "-", Key::IntKey, 0},
      {"change, pre-settlement no value", Col::Change, NoValuePreSettlement, true, "SHFE", "-", Key::IntKey, 0},
      {"bid volume", Col::BidVolume, Quote, true, "SHFE", "7", Key::IntKey, 7},
      {"ask price", Col::AskPrice, Quote, true, "SHFE", "3513.0", Key::IntKey, 351300},
      {"update time", Col::UpdateTime, Quote, true, "SHFE", "09:30:01", Key::NoKey, 0},
      {"volume", Col::Volume, Quote, true, "SHFE", "1200", Key::IntKey, 1200},
      {"open interest", Col::OpenInterest, Quote, true, "SHFE", "45678", Key::DoubleKey, 4567800},
      {"average divided", Col::AveragePrice, Quote, true, "SHFE", "3512.0", Key::IntKey, 351200},
      {"average of CZ as reported", Col::AveragePrice, Quote, true, "CZCE", "35120.0", Key::IntKey, 3512000},
      {"average without instrument", Col::AveragePrice, Quote, false, "", "35120.00", Key::IntKey, 3512000},
      {"current volume before two quotes", Col::CurrentVolume, Quote, true, "SHFE", "-", Key::DoubleKey, 0},
      {"current volume", Col::CurrentVolume, TwoQuotes, true, "SHFE", "12", Key::DoubleKey, 1200},
      {"pre-close never '-'", Col::PreClosePrice, NoValuePreClose, true, "SHFE", "15000000.0", Key::DoubleKey,
       1.5e9},
      {"turnover", Col::Turnover, Quote, true, "SHFE", "42000000000.00", Key::DoubleKey, 4.2e12},
      {"change rate", Col::ChangeRate, Quote, true, "SHFE", "0.36%", Key::NoKey, 0},
      {"change rate with last no value", Col::ChangeRate, NoValueLast, true, "SHFE", "285614.29%", Key::NoKey, 0},
      {"change rate, pre-settlement no value", Col::ChangeRate, NoValuePreSettlement, true, "SHFE", "-", Key::NoKey,
       0},
      {"change rate, pre-settlement zero", Col::ChangeRate, ZeroPreSettlement, true, "SHFE", "-", Key::NoKey, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstrumentInfo instrument;
    std::strcpy(instrument.InstrumentID, "rb2405");
    std::strcpy(instrument.ExchangeID, c.exchange);
    instrument.VolumeMultiple = 10;
    instrument.PriceTick = 0.5;
    instrument.CompleteLoadedFields();
    MarketRow row;
    row.instrumentId = "rb2405";
    // The row only points at the instrument, which lives as long as the row does, for one pass of
    // the loop.
    if (c.withInstrument) row.instrument = &instrument;
    c.fill(row);
    const MarketGridColumns::Cell cell = MarketGridColumns::CellOf(c.column, row);
    EXPECT_EQ(cell.text, c.text);
    EXPECT_EQ(cell.keyKind, c.keyKind);
    // Only the key that matches the expected kind is compared, so the 0 in NoKey entries is a
    // filler.
    if (c.keyKind == Key::IntKey) EXPECT_EQ(cell.intKey, static_cast<int32_t>(c.key));
    if (c.keyKind == Key::DoubleKey) EXPECT_DOUBLE_EQ(cell.doubleKey, c.key);
  }
}

// Dividing by a multiple of 0 or -5 would give an infinite or negative average, so the reported
// 2500 comes back unchanged. DCE is used because a CZCE average is left undivided whatever the
// multiple.
TEST(MarketGridColumns, AVolumeMultipleOfZeroShowsTheAverageUndivided) {
  InstrumentInfo instrument;
  std::strcpy(instrument.ExchangeID, "DCE");
  instrument.VolumeMultiple = 0;
  MarketRow row;
  row.instrument = &instrument;
  row.quote.AveragePrice = 2500;
  EXPECT_EQ(MarketGridColumns::ShownAveragePrice(row), 2500);
  instrument.VolumeMultiple = -5;
  EXPECT_EQ(MarketGridColumns::ShownAveragePrice(row), 2500);
}

// 12.349 times 100 is 1234.9, cut to 1234; the negative goes towards zero as well, to -1234 and
// not -1235. Converting an out-of-range double to an integer is undefined in C++, so -1e300 has to
// be limited to INT32_MIN first.
TEST(MarketGridColumns, PriceKeysTruncateAndStayInsideThirtyTwoBits) {
  EXPECT_EQ(MarketGridColumns::PriceKey(12.349), 1234);
  EXPECT_EQ(MarketGridColumns::PriceKey(-12.349), -1234);
  EXPECT_EQ(MarketGridColumns::PriceKey(-1e300), INT32_MIN);
  EXPECT_EQ(MarketGridColumns::PriceKey(9.9e6), 990000000);
}

}  // namespace
