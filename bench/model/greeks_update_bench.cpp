// The greeks after one futures quote: the market view stores the quote, then
// updates every option on that futures, here a chain of 100 strikes with a
// call and a put each (200 options).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "OptionPricing.h"
#include "PublicData.h"
#include "TradingCalendar.h"

namespace {

constexpr double kFutures = 3000;
constexpr double kRate = 0.02;
constexpr int kToday = 20240902;
constexpr int kExpiry = 20241011;  // 40 calendar days, 25 trading days without holidays

InstrumentInfo* MakeInstrument(const char* id, char type, char side, double strike) {
  auto* instrument = new InstrumentInfo;
  CopyText(instrument->InstrumentID, id);
  CopyText(instrument->ProductID, "m");
  CopyText(instrument->ExchangeID, "DCE");
  CopyText(instrument->UnderlyingInstrID, type == '1' ? "" : "m2410");
  instrument->InstrumentType = type;
  instrument->ProductClass = type;
  instrument->OPDirect = side;
  instrument->StrikePrice = strike;
  instrument->VolumeMultiple = 10;
  instrument->PriceTick = type == '1' ? 1 : 0.5;
  instrument->ExpireDate = kExpiry;
  instrument->CompleteLoadedFields();
  return instrument;
}

void BM_GreeksOf200OptionsAfterAFuturesQuote(benchmark::State& state) {
  InstrumentManager store(nullptr, nullptr, nullptr);
  PublicData publicData;
  TradingCalendar calendar;
  InstrumentInfo* futures = MakeInstrument("m2410", '1', '5', 0);
  store.AddInstrument(futures);
  std::vector<InstrumentInfo*> options;
  const double years = 40.0 / 365;
  for (int i = 0; i < 100; ++i) {
    const double strike = 2500 + 10 * i;
    // A volatility smile, so the searches start from different distances.
    const double sigma = 0.18 + 0.3 * (strike / kFutures - 1) * (strike / kFutures - 1);
    char id[32];
    for (char side : {'C', 'P'}) {
      std::snprintf(id, sizeof id, "m2410-%c-%d", side, static_cast<int>(strike));
      InstrumentInfo* option = MakeInstrument(id, '2', side == 'C' ? '1' : '2', strike);
      const double price = side == 'C' ? Black76Call(kFutures, strike, kRate, years, sigma)
                                       : Black76Put(kFutures, strike, kRate, years, sigma);
      option->SetMarketPrices(price, price, price, price, 0, 0);
      store.AddInstrument(option);
      options.push_back(option);
    }
  }
  store.LinkOptionUnderlyings();
  OptValuationModel settings{};
  settings.RiskFreeRate = kRate;
  settings.PriceType = 2;
  settings.OptionPriceType = 2;
  settings.YearDaysType = static_cast<int>(state.range(0));
  settings.YearDays = settings.YearDaysType == 1 ? 365 : 244;
  publicData.SetValuationModel(settings);
  publicData.Today = kToday;
  SetApplicationObjects(&store, &publicData, &calendar);

  int tick = 0;
  for (auto _ : state) {
    // The futures moves by a tick back and forth, so options near the money change side.
    const double last = kFutures + ((++tick & 1) != 0 ? 1 : -1);
    futures->SetMarketPrices(last, kFutures, kFutures, kFutures, 0, 0);
    for (InstrumentInfo* option : options) option->UpdateGreeks();
    benchmark::DoNotOptimize(options.back()->GetVega());
  }
  SetApplicationObjects(nullptr, nullptr, nullptr);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(options.size()));
  state.SetLabel(settings.YearDaysType == 1 ? "calendar days" : "trading days");
}
// The argument is the valuation settings' day count: 1 calendar days, 2 trading days.
BENCHMARK(BM_GreeksOf200OptionsAfterAFuturesQuote)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
