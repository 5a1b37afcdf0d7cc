// Quotes applied to the fund-account store: accounts of 20 positions each over
// 1,000 instruments (940 futures, 58 options on futures, 2 options valued at
// their underlying's price), quotes of every instrument in turn at a price
// that differs from its previous quote, the detail view watching one account.
// The store reaches only the positions a quote changes; the plain walk over
// every account is measured beside it. Counters per quote: the positions the
// store visited, those whose value changed, and what a store that refreshes
// every underlying-priced option on every quote would visit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AccountDetailView.h"
#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "PositionInfo.h"
#include "RealAccount.h"
#include "RealAccountManager.h"

namespace {

constexpr int kFutures = 940;
constexpr int kOptions = 58;
constexpr int kUnderlyingPriced = 2;
constexpr int kPositionsPerAccount = 20;

class ShownAccountView : public AccountDetailView {
 public:
  RealAccount* GetShownRealAccount() const override { return shown; }
  void OnRealPositionChanged(PositionInfo* /*position*/) override { ++refreshed; }
  RealAccount* shown = nullptr;
  long refreshed = 0;
};

InstrumentInfo* MakeInstrument(const char* id, const char* product, char type, const char* underlying) {
  auto* instrument = new InstrumentInfo;
  CopyText(instrument->InstrumentID, id);
  CopyText(instrument->ProductID, product);
  CopyText(instrument->ExchangeID, type == '6' ? "CFFEX" : "DCE");
  CopyText(instrument->UnderlyingInstrID, underlying);
  instrument->InstrumentType = type;
  instrument->ProductClass = type;
  instrument->OPDirect = type == '1' ? '5' : '1';
  instrument->VolumeMultiple = 10;
  instrument->PriceTick = 1;
  instrument->ExpireDate = 20241213;
  instrument->CompleteLoadedFields();
  return instrument;
}

// The instruments, the accounts and the quotes of one run.
struct Book {
  explicit Book(int accounts) : instruments(nullptr, nullptr, nullptr), store(&instruments) {
    char id[32];
    char product[32];
    for (int i = 0; i < kFutures; ++i) {
      std::snprintf(id, sizeof id, "F%d", i);
      std::snprintf(product, sizeof product, "P%d", i / 10);
      ids.emplace_back(id);
      instruments.AddInstrument(MakeInstrument(id, product, '1', ""));
    }
    for (int i = 0; i < kOptions; ++i) {
      char underlying[32];
      std::snprintf(underlying, sizeof underlying, "F%d", i);
      std::snprintf(id, sizeof id, "F%d-C", i);
      ids.emplace_back(id);
      instruments.AddInstrument(MakeInstrument(id, "P_o", '2', underlying));
    }
    for (int i = 0; i < kUnderlyingPriced; ++i) {
      std::snprintf(id, sizeof id, "IDX-C%d", i);
      ids.emplace_back(id);
      instruments.AddInstrument(MakeInstrument(id, "IDX_o", '6', "F900"));
    }
    instruments.LinkOptionUnderlyings();
    instruments.FindInstrument("F900")->SetMarketPrices(3000, 0, 0, 0, 0, 0);

    std::mt19937 random(42);
    for (int a = 0; a < accounts; ++a) {
      char accountId[16];
      std::snprintf(accountId, sizeof accountId, "8%07d", a);
      auto* account = new RealAccount(&instruments);
      account->accountId = accountId;
      account->brokerId = "0001";
      while (account->GetPositionCount() < kPositionsPerAccount) {
        auto* position = new PositionInfo;
        CopyText(position->AccountID, accountId);
        CopyText(position->InstrumentID, ids[random() % ids.size()].c_str());
        position->Direction = random() % 2 == 0 ? '0' : '1';
        position->Volume = position->SpecVolume = 1 + static_cast<int>(random() % 10);
        position->PositionPrice = 3000;
        account->AddPosition(position);  // a repeated instrument and direction is dropped
      }
      store.AddRealAccount(account);
    }
    view.shown = store.GetAccounts().begin()->second.get();
    SetAppAccountDetailView(&view);

    // Two rounds, so every quote moves its instrument's price.
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < ids.size(); ++i) {
        quotes.push_back(DepthMarketData{});
        CopyText(quotes.back().InstrumentID, ids[i].c_str());
        quotes.back().LastPrice = 3000 + static_cast<double>(i % 50) + round;
        quotes.back().OpenInterest = 1000;
      }
    }
  }
  ~Book() { SetAppAccountDetailView(nullptr); }

  // Positions a quote reaches when every underlying-priced option is refreshed
  // on every quote, on average over the quotes: those in the quoted
  // instrument, the options on it, and every underlying-priced option.
  double FullRefreshPositionsPerQuote() const {
    long inInstrument = 0, onUnderlying = 0, underlyingPriced = 0;
    for (const auto& entry : store.GetAccounts()) {
      for (const auto& held : entry.second->GetPositions()) {
        const InstrumentInfo* instrument = held.second->Instrument;
        if (instrument == nullptr) instrument = instruments.FindInstrument(held.second->InstrumentID);
        ++inInstrument;
        if (instrument->InstrumentType == '2') ++onUnderlying;
        if (instrument->InstrumentType == '6') ++underlyingPriced;
      }
    }
    return static_cast<double>(inInstrument + onUnderlying) / static_cast<double>(ids.size()) +
           static_cast<double>(underlyingPriced);
  }

  InstrumentManager instruments;
  RealAccountManager store;
  ShownAccountView view;
  std::vector<std::string> ids;
  std::vector<DepthMarketData> quotes;
};

void BM_OnMarketData(benchmark::State& state) {
  Book book(static_cast<int>(state.range(0)));
  // One round first, so that the counted quotes start from settled buckets.
  for (const DepthMarketData& quote : book.quotes) book.store.OnMarketData(quote);
  const QuotedPositionIndex::Work before = book.store.GetQuoteWork();
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(book.store.OnMarketData(book.quotes[next]));
    if (++next == book.quotes.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
  const double quotes = static_cast<double>(state.iterations());
  const QuotedPositionIndex::Work& after = book.store.GetQuoteWork();
  state.counters["visited_per_quote"] = static_cast<double>(after.visited - before.visited) / quotes;
  state.counters["revalued_per_quote"] = static_cast<double>(after.revalued - before.revalued) / quotes;
  state.counters["full_refresh_per_quote"] = book.FullRefreshPositionsPerQuote();
}
BENCHMARK(BM_OnMarketData)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same quotes applied by revaluing every account in turn.
void BM_WalkEveryAccount(benchmark::State& state) {
  Book book(static_cast<int>(state.range(0)));
  size_t next = 0;
  for (auto _ : state) {
    bool held = false;
    for (const auto& entry : book.store.GetAccounts()) held = entry.second->OnMarketPrice(book.quotes[next]) || held;
    benchmark::DoNotOptimize(held);
    if (++next == book.quotes.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WalkEveryAccount)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
