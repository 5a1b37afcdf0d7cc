/*
 * Builds a position from a server record and derives its averages and values. FromInvestorPosition
 * fills one part, links the instrument and computes the first open values; later quotes reach the
 * position through UpdateMarketValue, which passes an option's underlying price on to
 * UpdateUnderlyingValue. The value updates need the instrument's multiple, so without a link they
 * leave the figures as they were. CopyFrom duplicates the data but shares the linked instrument.
 */
#include "PositionInfo.h"

#include <cstring>

#include "ApplicationObjects.h"
#include "AsciiText.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorTradingRecords.h"
#include "MarketPriceSource.h"

namespace {

// Exchanges that tell closing today's volume from closing yesterday's.
bool IsCloseTodayExchange(const char* exchangeId) {
  return EqualsIgnoringAsciiCase(exchangeId, "SHFE") || EqualsIgnoringAsciiCase(exchangeId, "CFFEX") ||
         EqualsIgnoringAsciiCase(exchangeId, "INE");
}

}  // namespace

// The empty braces zero the whole character arrays, so each text starts out terminated.
PositionInfo::PositionInfo()
    : AccountID{},
      BrokerID{},
      InstrumentID{},
      ProductID{},
      Direction(0),
      Volume(0),
      Margin(0),
      HedgeMargin(0),
      SpecVolume(0),
      HedgeVolume(0),
      TodayVolume(0),
      HedgeTodayVolume(0),
      PositionPrice(0),
      HedgePositionPrice(0),
      OpenPrice(0),
      HedgeOpenPrice(0),
      FrozenVolume(0),
      HedgeFrozenVolume(0),
      PositionProfit(0),
      FloatProfit(0),
      HedgePositionProfit(0),
      HedgeFloatProfit(0),
      MarketValue(0),
      HedgeMarketValue(0),
      UnderlyingValue(0),
      HedgeUnderlyingValue(0),
      MarketOpenInterest(0),
      Instrument(nullptr),
      CloseTodayExchange(false),
      OpenValue(0),
      HedgeOpenValue(0),
      TasVolume(0),
      SpecTasVolume(0),
      HedgeTasVolume(0),
      LastProfitPrice(0),
      ShownProfitPrice(0),
      ProfitRatioAlert(0) {}

PositionInfo::~PositionInfo() = default;

std::unique_ptr<PositionInfo> PositionInfo::FromInvestorPosition(const InvestorPositionField& record) {
  auto position = std::make_unique<PositionInfo>();
  PositionInfo& p = *position;
  CopyText(p.AccountID, record.InvestorID, sizeof record.InvestorID);
  CopyText(p.BrokerID, record.BrokerID, sizeof record.BrokerID);
  CopyText(p.InstrumentID, record.InstrumentID, sizeof record.InstrumentID);
  p.Direction = record.Direction;
  const InstrumentManager* store = GetAppInstrumentManager();
  // An absent store or an unknown id leaves the link null. The position is still returned with its
  // volumes, margins and prices, but the product id, profit and open values below stay at their
  // defaults.
  p.Instrument = store != nullptr ? store->FindInstrument(p.InstrumentID) : nullptr;

  // One record fills one part and the other keeps its zeros. The fields without a prefix, such as
  // Margin, TodayVolume, PositionPrice and FrozenVolume, receive speculation figures here, whereas
  // Volume and TasVolume cover both parts.
  if (record.HedgeFlag == '1') {
    p.SpecVolume = record.Volume;
    p.Margin = record.Margin;
    p.TodayVolume = record.todayvol;
    p.PositionPrice = record.price;
    p.OpenPrice = record.priceByVol;
    p.FrozenVolume = record.FrozenVolume;
    p.SpecTasVolume = record.TASPOS;
  } else {
    p.HedgeVolume = record.Volume;
    p.HedgeMargin = record.Margin;
    p.HedgeTodayVolume = record.todayvol;
    p.HedgePositionPrice = record.price;
    p.HedgeOpenPrice = record.priceByVol;
    p.HedgeFrozenVolume = record.FrozenVolume;
    p.HedgeTasVolume = record.TASPOS;
  }
  // Must follow the branch above, since it sums what that has just set.
  p.Volume = p.SpecVolume + p.HedgeVolume;
  p.TasVolume = p.SpecTasVolume + p.HedgeTasVolume;

  if (p.Instrument != nullptr) {
    // The profit by trade at a last price equal to the position price.
    const double multiple = p.Instrument->VolumeMultiple;
    // Long 2 lots with price 3520, priceByVol 3500 and multiple 10 give 20 * 10 * 2 = 400; the
    // same figures held short give -400.
    p.FloatProfit = record.Direction == '0' ? (record.price - record.priceByVol) * multiple * record.Volume
                                            : (record.priceByVol - record.price) * multiple * record.Volume;
    CopyText(p.ProductID, p.Instrument->ProductID);
    p.CloseTodayExchange = IsCloseTodayExchange(p.Instrument->ExchangeID);
    // Reads the volumes, the open prices and the link, so it can run only after all of them are
    // set.
    p.UpdateOpenValue();
  }
  return position;
}

// Copies field by field, so a new member has to be added here as well or copies will miss it.
void PositionInfo::CopyFrom(const PositionInfo& other) {
  if (this == &other) return;
  std::memcpy(AccountID, other.AccountID, sizeof AccountID);
  std::memcpy(BrokerID, other.BrokerID, sizeof BrokerID);
  std::memcpy(InstrumentID, other.InstrumentID, sizeof InstrumentID);
  std::memcpy(ProductID, other.ProductID, sizeof ProductID);
  Direction = other.Direction;
  Volume = other.Volume;
  Margin = other.Margin;
  HedgeMargin = other.HedgeMargin;
  SpecVolume = other.SpecVolume;
  HedgeVolume = other.HedgeVolume;
  TodayVolume = other.TodayVolume;
  HedgeTodayVolume = other.HedgeTodayVolume;
  PositionPrice = other.PositionPrice;
  HedgePositionPrice = other.HedgePositionPrice;
  OpenPrice = other.OpenPrice;
  HedgeOpenPrice = other.HedgeOpenPrice;
  FrozenVolume = other.FrozenVolume;
  HedgeFrozenVolume = other.HedgeFrozenVolume;
  PositionProfit = other.PositionProfit;
  FloatProfit = other.FloatProfit;
  HedgePositionProfit = other.HedgePositionProfit;
  HedgeFloatProfit = other.HedgeFloatProfit;
  MarketValue = other.MarketValue;
  HedgeMarketValue = other.HedgeMarketValue;
  UnderlyingValue = other.UnderlyingValue;
  HedgeUnderlyingValue = other.HedgeUnderlyingValue;
  MarketOpenInterest = other.MarketOpenInterest;
  // Copies the pointer only: both positions then refer to the same instrument, and neither deletes
  // it.
  Instrument = other.Instrument;
  CloseTodayExchange = other.CloseTodayExchange;
  OpenValue = other.OpenValue;
  HedgeOpenValue = other.HedgeOpenValue;
  TasVolume = other.TasVolume;
  SpecTasVolume = other.SpecTasVolume;
  HedgeTasVolume = other.HedgeTasVolume;
}

double PositionInfo::GetAveragePrice() const {
  if (Volume == 0) return 0;
  // 2 speculation lots at 3500 and 1 hedge lot at 3560 average (7000 + 3560) / 3 = 3520. The check
  // above keeps an empty position from dividing by zero.
  return (SpecVolume * PositionPrice + HedgeVolume * HedgePositionPrice) / Volume;
}

double PositionInfo::GetAverageOpenPrice() const {
  if (Volume == 0) return 0;
  // Same weights as GetAveragePrice, applied to the open prices.
  return (SpecVolume * OpenPrice + HedgeVolume * HedgeOpenPrice) / Volume;
}

void PositionInfo::UpdateMarketValue(const MarketPriceSource& marketView) {
  if (Instrument == nullptr) return;
  double lastPrice = 0;
  // Without a quote the earlier values stay in place instead of dropping to 0.
  if (!marketView.GetLastPrice(InstrumentID, lastPrice)) return;
  const double multiple = Instrument->VolumeMultiple;
  // Volume includes the hedge lots, so MarketValue covers the whole position and HedgeMarketValue
  // is a share of it, not an addition. With 3 lots, 1 of them hedge, at 3500 and multiple 10 they
  // are 105000 and 35000.
  MarketValue = multiple * lastPrice * Volume;
  HedgeMarketValue = multiple * lastPrice * HedgeVolume;
  double underlyingPrice = 0;
  // The underlying is looked up only for options. If it has no quote, the market values just set
  // remain and the underlying values keep their earlier state.
  if (Instrument->IsOption() && marketView.GetLastPrice(Instrument->UnderlyingInstrID, underlyingPrice)) {
    UpdateUnderlyingValue(underlyingPrice, underlyingPrice);
  }
}

void PositionInfo::UpdateUnderlyingValue(double price, double hedgePrice) {
  if (Instrument == nullptr) return;
  const double multiple = Instrument->VolumeMultiple;
  // The whole position, hedge lots included, is valued at price; hedgePrice affects only the hedge
  // figure.
  UnderlyingValue = Volume * price * multiple;
  HedgeUnderlyingValue = HedgeVolume * hedgePrice * multiple;
}

void PositionInfo::UpdateOpenValue() {
  if (Instrument == nullptr) return;
  const double multiple = Instrument->VolumeMultiple;
  // Computed first because the total below adds it. 2 speculation lots at 3500 and 1 hedge lot at
  // 3600 with multiple 10 give a hedge value of 36000 and a total of 70000 + 36000 = 106000.
  HedgeOpenValue = HedgeVolume * HedgeOpenPrice * multiple;
  OpenValue = SpecVolume * OpenPrice * multiple + HedgeOpenValue;
}
