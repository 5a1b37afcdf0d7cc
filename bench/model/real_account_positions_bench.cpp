// Position batches applied to the risk engine's fund-account store: 1,000
// accounts receiving 400 positions each in one batch, with the product summary
// cached, every position in the engine's list and every notification posted
// (the window takes each row; here it frees it at once). New positions post
// 1189 and 1233 each; changed ones 1047 for the visible rows and 1235.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "DataManagerServices.h"
#include "DepthMarketData.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "PositionBatchBook.h"
#include "PositionList.h"
#include "ProductPosUpdate.h"
#include "RealAccountManager.h"

namespace {

using positionbench::kAccounts;
using positionbench::kPositionsPerAccount;
// MakeStore and MakeBatch both number their accounts from this base, so the positions of a batch
// meet accounts the store already holds.
constexpr int kFirstAccountId = 10000000;

// Plays the engine's side of the store: one fixed quote for every instrument, a real PositionList,
// and a single counter for everything else. Index calls add to posts just as notifications do, so
// the reported rate covers both.
class CountingDataManager : public DataManagerServices {
 public:
  CountingDataManager() {
    PositionFilter filter;
    filter.accountKind = 1;
    filter.account = "全部";
    list.SetFilter(filter);
    quote.LastPrice = 3500;
  }
  const DepthMarketData* GetMarketInfo(const char* /*instrumentId*/) const override { return &quote; }
  void AddPositionIndex(PositionInfo* /*position*/) override { ++posts; }
  void RemovePositionIndex(PositionInfo* /*position*/) override { ++posts; }
  PositionList& GetPositionList() override { return list; }
  void PostPositionsCleared() override { ++posts; }
  void PostPositionAdded(const PositionInfo& /*position*/, intptr_t /*lParam*/) override { ++posts; }
  void PostPositionChanged(const PositionInfo& /*position*/) override { ++posts; }
  bool IsTotalRealPosWindowRegistered() const override { return true; }
  // The row arrives as a reference to the caller's owning pointer. Resetting it frees the row and
  // leaves the caller's pointer empty, and true reports it as taken.
  bool PostTotalRealPosRow(uint32_t /*message*/, std::unique_ptr<ProductPosUpdate>& row) override {
    row.reset();  // delivered and handled
    ++posts;
    return true;
  }
  bool PostTotalRealPosMessage(uint32_t /*message*/) override {
    ++posts;
    return true;
  }
  PositionList list;
  DepthMarketData quote{};
  long posts = 0;
};

struct Book {
  Book() {
    positionbench::AddInstruments(instruments);
    SetApplicationObjects(&instruments, nullptr, nullptr);
  }
  // The body runs before the instruments member is destroyed, so the application's pointer is
  // withdrawn while its target still exists.
  ~Book() { SetApplicationObjects(nullptr, nullptr, nullptr); }

  RealAccountManager::PositionBatch MakeBatch(int volume) const {
    return positionbench::MakeBatch(kFirstAccountId, "0001", volume);
  }

  // The store keeps the engine's address, so the engine must outlive the store. The summary is
  // built while the accounts are still empty, which leaves the timed batch to bring it up to date
  // position by position.
  std::unique_ptr<RealAccountManager> MakeStore(CountingDataManager& engine) {
    auto store = std::make_unique<RealAccountManager>(&instruments);
    store->SetDataManager(&engine);
    for (int a = 0; a < kAccounts; ++a) {
      auto* account = new RealAccount(&instruments);
      account->accountId = positionbench::AccountId(kFirstAccountId, a).c_str();
      account->brokerId = "0001";
      store->AddRealAccount(account);
    }
    store->BuildPositionSummary(false);
    return store;
  }

  InstrumentManager instruments{nullptr, nullptr, nullptr};
};

// Every iteration needs a fresh engine and store, because a second run of the same batch would
// find its positions already held and measure changes instead. The batch itself is built once and
// reused.
void BM_NewPositions(benchmark::State& state) {
  Book book;
  RealAccountManager::PositionBatch batch = book.MakeBatch(5);
  long posts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<CountingDataManager>();
    auto store = book.MakeStore(*engine);
    state.ResumeTiming();
    store->OnRtnPositions(batch);
    state.PauseTiming();
    posts += engine->posts;
    // The list is emptied while the store's accounts still exist, and the store goes before the
    // engine it points to.
    engine->list.Clear();
    store.reset();
    engine.reset();
    // The timer must be running again when the loop takes its next step, since the library stops
    // it itself after the last one.
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAccounts * kPositionsPerAccount);
  state.counters["posts"] = benchmark::Counter(static_cast<double>(posts), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NewPositions)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first batch is applied untimed, so the loop meets positions that already exist. Volumes then
// alternate: the store holds 5, the first iteration sends 6, the next 5 again, so no batch repeats
// what is held.
void BM_ChangedPositions(benchmark::State& state) {
  Book book;
  CountingDataManager engine;
  auto store = book.MakeStore(engine);
  RealAccountManager::PositionBatch first = book.MakeBatch(5);
  RealAccountManager::PositionBatch second = book.MakeBatch(6);
  store->OnRtnPositions(first);
  engine.list.SetVisibleRange(0, 49);  // the pane shows 50 rows
  // Drops the posts of the untimed first batch, which would otherwise inflate the rate.
  engine.posts = 0;
  bool flip = false;
  for (auto _ : state) {
    store->OnRtnPositions(flip ? first : second);
    flip = !flip;
  }
  state.SetItemsProcessed(state.iterations() * kAccounts * kPositionsPerAccount);
  state.counters["posts"] = benchmark::Counter(static_cast<double>(engine.posts), benchmark::Counter::kIsRate);
  engine.list.Clear();
}
BENCHMARK(BM_ChangedPositions)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
