// Position batches applied to the risk engine's operation-account store: 1,000
// accounts receiving 400 positions each in one batch, with the product summary
// cached, every position in the engine's list and every notification posted
// (the dialog takes each row; here it frees it at once). The engine's side
// keeps its instrument summary for real and counts every other call. New
// positions post 1197, 1198 and 1189 each; changed ones 1201, 1202 and 1047
// for the visible rows; each account then gets its re-checks and 1190.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "PositionBatchBook.h"
#include "PositionList.h"
#include "PositionSummary.h"
#include "ProductPosUpdate.h"
#include "VirtualAccountManager.h"
#include "VirtualPositionEvents.h"

namespace {

using positionbench::kAccounts;
using positionbench::kPositionsPerAccount;
// Accounts in the store and in the batches are both numbered from here; the two must agree for a
// position to find its account.
constexpr int kFirstAccountId = 20000000;

// Plays the engine for the operation-account store. Notifications and instrument-row updates add
// to posts, while index upkeep, revaluations and risk checks add to calls. The benchmarks report
// posts alone, so the cost of the other calls shows in the time but not in the counter.
class CountingPositionEvents : public VirtualPositionEvents {
 public:
  // The quote's price is set once here and not changed afterwards, so adding, changing and
  // removing a position in the instrument summary all work with 3500.
  CountingPositionEvents() {
    PositionFilter filter;
    filter.accountKind = 0;
    filter.account = "全部";
    list.SetFilter(filter);
    quote.LastPrice = 3500;
  }
  const DepthMarketData* GetMarketInfo(const char* /*instrumentId*/) const override { return &quote; }
  void UpdatePositionMarketValue(PositionInfo& /*position*/) override { ++calls; }
  void UpdatePositionValues(PositionInfo& /*position*/) override { ++calls; }
  bool IsShownAccount(const char* /*accountId*/) const override { return false; }
  void PostShownPositionChanged(const PositionInfo& /*position*/) override { ++posts; }
  void PostShownPositionRemoved(const PositionInfo& /*position*/) override { ++posts; }
  PositionList& GetPositionList() override { return list; }
  void PostPositionAdded(const PositionInfo& /*position*/, intptr_t /*lParam*/) override { ++posts; }
  void PostPositionChanged(const PositionInfo& /*position*/) override { ++posts; }
  void PostPositionsCleared() override { ++posts; }
  void PostVirPosChanged(intptr_t /*lParam*/) override { ++posts; }
  // Hands out the real summary that the row methods below maintain, so the store and those methods
  // work on the same object.
  PositionSummary* GetInstrumentSummary() override { return &summary; }
  // Goes through AddInstrumentSummaryPosition so that both ways of adding a position enter the
  // same figures. The difference is the post: a row added here counts as one, a direct call to the
  // other method counts as none.
  void AddInstrumentRow(const PositionInfo& p, const VirtualAccount& account) override {
    AddInstrumentSummaryPosition(p, account);
    ++posts;
  }
  void RemoveInstrumentRow(const PositionInfo& p) override {
    summary.RemoveInstrumentPosition(p, quote.LastPrice);
    ++posts;
  }
  void RefreshInstrumentRow(const PositionInfo& p) override {
    summary.ChangeInstrumentPosition(p, quote.LastPrice);
    ++posts;
  }
  // The margin entered is the sum of the position's ordinary and hedge margin. Nothing is counted
  // here, because AddInstrumentRow counts its own post after calling this.
  void AddInstrumentSummaryPosition(const PositionInfo& p, const VirtualAccount& /*account*/) override {
    summary.AddInstrumentPosition(p.AccountID, "", p.InstrumentID, p.Instrument, p.Direction, p.Volume,
                                  quote.LastPrice, p.Margin + p.HedgeMargin);
  }
  void AddPositionIndex(PositionInfo* /*position*/) override { ++calls; }
  void RemovePositionIndex(PositionInfo* /*position*/) override { ++calls; }
  void EndProfitRatioAlerts(const VirtualAccount& /*account*/, const char* /*instrumentId*/,
                            char /*direction*/) override {
    ++calls;
  }
  void CheckAccountPositionVolume(const char* /*accountId*/, const InstrumentInfo& /*instrument*/) override {
    ++calls;
  }
  void CheckAccountPositionValue(const char* /*accountId*/, const char* /*instrumentId*/) override { ++calls; }
  void RefreshAccountRisk(VirtualAccount& /*account*/) override { ++calls; }
  void UpdateNetPositionCost(VirtualAccount& /*account*/) override { ++calls; }
  void PostVirAccMoney(const VirtualAccount& /*account*/) override { ++posts; }
  // A fixed threshold, so every account is judged by the same percentage throughout a run.
  int GetTotalVolumeNoticePercent() const override { return 80; }
  void RaiseAccountAlert(int /*kind*/, const char* /*code*/, const VirtualAccount& /*account*/) override { ++posts; }
  void ClearAccountAlert(int /*kind*/, const char* /*code*/, const VirtualAccount& /*account*/) override { ++posts; }
  void PostVirPosQueryFinished() override { ++posts; }
  void CheckLimitPriceAlerts() override { ++calls; }
  bool IsTotalVirPosWindowRegistered() const override { return true; }
  // Emptying the caller's pointer and returning true stands for a dialog that accepted the row, so
  // the cost of making and freeing each row stays in the measurement.
  bool PostTotalVirPosRow(uint32_t /*message*/, std::unique_ptr<ProductPosUpdate>& row) override {
    row.reset();  // delivered and handled
    ++posts;
    return true;
  }
  bool PostTotalVirPosMessage(uint32_t /*message*/) override {
    ++posts;
    return true;
  }

  PositionList list;
  PositionSummary summary;
  DepthMarketData quote{};
  // Kept apart from calls so that the benchmarks can zero and report it by itself.
  long posts = 0;
  long calls = 0;
};

// Owns the instruments that the accounts and the application objects refer to. It has to be
// declared before any store made from it, so that it is destroyed after them.
struct Book {
  Book() {
    positionbench::AddInstruments(instruments);
    SetApplicationObjects(&instruments, nullptr, nullptr);
  }
  ~Book() { SetApplicationObjects(nullptr, nullptr, nullptr); }

  VirtualAccountManager::PositionBatch MakeBatch(int volume) const {
    return positionbench::MakeBatch(kFirstAccountId, "", volume);
  }

  // The position events are attached before the accounts are added, and the product summary is
  // built last, over accounts that hold no positions yet. The engine is kept by address and has to
  // outlive the returned store.
  std::unique_ptr<VirtualAccountManager> MakeStore(CountingPositionEvents& engine) {
    auto store = std::make_unique<VirtualAccountManager>(nullptr);
    store->SetPositionEvents(&engine);
    for (int a = 0; a < kAccounts; ++a) {
      auto* account = new VirtualAccount(&instruments, nullptr);
      account->accountId = positionbench::AccountId(kFirstAccountId, a).c_str();
      store->AddVirtualAccount(account);
    }
    store->BuildProductSummary(&instruments, false);
    return store;
  }

  InstrumentManager instruments{nullptr, nullptr, nullptr};
};

// Times the first arrival of a batch. Engine, store and batch are made anew with the timer paused,
// so what is measured is the OnRtnPositions call. With three iterations of 1,000 accounts and 400
// positions, 1,200,000 items are reported.
void BM_NewOperationPositions(benchmark::State& state) {
  Book book;
  long posts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    VirtualAccountManager::PositionBatch batch = book.MakeBatch(5);
    auto engine = std::make_unique<CountingPositionEvents>();
    auto store = book.MakeStore(*engine);
    state.ResumeTiming();
    store->OnRtnPositions(batch, &book.instruments);
    state.PauseTiming();
    // The total is gathered before the engine is destroyed, since each iteration has its own
    // counter.
    posts += engine->posts;
    // Clearing the list first means it holds no entries when the store takes its accounts and
    // their positions down; the engine follows last, as the store refers to it.
    engine->list.Clear();
    store.reset();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAccounts * kPositionsPerAccount);
  // A rate counter is divided by the measured time, so the paused building and teardown do not
  // lower it.
  state.counters["posts"] = benchmark::Counter(static_cast<double>(posts), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NewOperationPositions)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps one store for the whole run and alternates two batches that differ in volume. After the
// untimed 5, the five iterations send 6, 5, 6, 5, 6, so each one changes what the previous one
// left. Sending one batch repeatedly would leave nothing to change after its first pass.
void BM_ChangedOperationPositions(benchmark::State& state) {
  Book book;
  CountingPositionEvents engine;
  auto store = book.MakeStore(engine);
  VirtualAccountManager::PositionBatch first = book.MakeBatch(5);
  VirtualAccountManager::PositionBatch second = book.MakeBatch(6);
  store->OnRtnPositions(first, &book.instruments);
  // Set once the positions are in the list, ahead of the timed loop, because the number of
  // changed-row posts depends on the visible range.
  engine.list.SetVisibleRange(0, 49);  // the pane shows 50 rows
  engine.posts = 0;
  bool flip = false;
  for (auto _ : state) {
    store->OnRtnPositions(flip ? first : second, &book.instruments);
    flip = !flip;
  }
  state.SetItemsProcessed(state.iterations() * kAccounts * kPositionsPerAccount);
  state.counters["posts"] = benchmark::Counter(static_cast<double>(engine.posts), benchmark::Counter::kIsRate);
  // Needed before the function returns: locals go in reverse order, the store first, and the list
  // should not still refer to its positions then.
  engine.list.Clear();
}
BENCHMARK(BM_ChangedOperationPositions)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
