// The push stores at 5,000 accounts with 20 positions each: money upserts
// through the store's index against a linear search by account id, the
// batch's copy of 5,000 changed records, position pushes into the stores
// against plain std::map inserts, and the batches that empty a store (the
// move-outs of 400 and the data manager's deep copy, the work done under the
// wrapper's lock).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "InvestorMoneyList.h"
#include "InvestorPositionMap.h"
#include "RecordText.h"

namespace {

constexpr int kAccounts = 5000;
constexpr int kPositionsPerAccount = 20;

std::vector<InvestorMoneyField> MoneyPushes() {
  std::vector<InvestorMoneyField> pushes(kAccounts);
  for (int i = 0; i < kAccounts; ++i) {
    std::snprintf(pushes[i].AccountID, sizeof pushes[i].AccountID, "acc%05d", i);
    pushes[i].Balance = i;
  }
  return pushes;
}

std::vector<InvestorPositionField> PositionPushes() {
  std::vector<InvestorPositionField> pushes;
  pushes.reserve(kAccounts * kPositionsPerAccount);
  for (int a = 0; a < kAccounts; ++a)
    for (int p = 0; p < kPositionsPerAccount; ++p) {
      InvestorPositionField position{};
      std::snprintf(position.InvestorID, sizeof position.InvestorID, "acc%05d", a);
      std::snprintf(position.InstrumentID, sizeof position.InstrumentID, "ins%02d", p / 2);
      position.Direction = p % 2 ? '1' : '0';
      position.HedgeFlag = '1';
      position.Volume = 1;
      pushes.push_back(position);
    }
  return pushes;
}

void BM_MoneyUpsertIndexed(benchmark::State& state) {
  const auto pushes = MoneyPushes();
  for (auto _ : state) {
    InvestorMoneyList store;
    for (int i = 0; i < 1000000; ++i) store.UpsertMoney(pushes[(static_cast<int64_t>(i) * 7919) % kAccounts]);
    benchmark::DoNotOptimize(store.MoneyCount());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_MoneyUpsertIndexed)->Unit(benchmark::kMillisecond);

// The baseline: find the account by comparing ids one by one; 100,000
// pushes (a tenth, the rate per push is what compares).
void BM_MoneyUpsertLinear(benchmark::State& state) {
  const auto pushes = MoneyPushes();
  for (auto _ : state) {
    std::vector<InvestorMoneyField> store;
    for (int i = 0; i < 100000; ++i) {
      const InvestorMoneyField& push = pushes[(static_cast<int64_t>(i) * 7919) % kAccounts];
      bool found = false;
      for (InvestorMoneyField& stored : store)
        if (std::strncmp(stored.AccountID, push.AccountID, sizeof push.AccountID) == 0) {
          stored = push;
          found = true;
          break;
        }
      if (!found) store.push_back(push);
    }
    benchmark::DoNotOptimize(store.size());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_MoneyUpsertLinear)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MoneyCopyDirty(benchmark::State& state) {
  InvestorMoneyList store;
  for (const auto& push : MoneyPushes()) store.UpsertMoney(push);
  for (auto _ : state) {
    InvestorMoneyList batch;
    batch.CopyDirty(store, false);
    benchmark::DoNotOptimize(batch.MoneyCount());
  }
  state.SetItemsProcessed(state.iterations() * kAccounts);
}
BENCHMARK(BM_MoneyCopyDirty)->Unit(benchmark::kMicrosecond);

void BM_PositionPushesIntoStore(benchmark::State& state) {
  const auto pushes = PositionPushes();
  for (auto _ : state) {
    InvestorPositionMap store;
    for (const auto& push : pushes) store.Add(push);
    benchmark::DoNotOptimize(store.Count());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pushes.size()));
}
BENCHMARK(BM_PositionPushesIntoStore)->Unit(benchmark::kMillisecond);

// The baseline: one std::map insert per push, keyed by the whole position key.
void BM_PositionPushesIntoPlainMap(benchmark::State& state) {
  const auto pushes = PositionPushes();
  for (auto _ : state) {
    std::map<std::string, InvestorPositionField> store;
    for (const auto& push : pushes)
      store[RecordText(push.InvestorID) + '/' + RecordText(push.InstrumentID) + push.Direction + push.HedgeFlag] = push;
    benchmark::DoNotOptimize(store.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pushes.size()));
}
BENCHMARK(BM_PositionPushesIntoPlainMap)->Unit(benchmark::kMillisecond);

// One batch's move-out of 400 records from a full store.
void BM_PositionMoveOut400(benchmark::State& state) {
  const auto pushes = PositionPushes();
  InvestorPositionMap store;
  for (auto _ : state) {
    state.PauseTiming();
    if (store.Count() < 400)
      for (const auto& push : pushes) store.Add(push);
    state.ResumeTiming();
    InvestorPositionMap batch;
    benchmark::DoNotOptimize(batch.MoveOut(store, 400));
  }
}
BENCHMARK(BM_PositionMoveOut400)->Unit(benchmark::kMicrosecond);

// The data manager's deep copy of a full fund store, made under the lock.
void BM_PositionDeepCopy(benchmark::State& state) {
  InvestorPositionMap store;
  for (const auto& push : PositionPushes()) store.Add(push);
  for (auto _ : state) {
    InvestorPositionMap copy(store);
    benchmark::DoNotOptimize(copy.Count());
  }
  state.SetItemsProcessed(state.iterations() * kAccounts * kPositionsPerAccount);
}
BENCHMARK(BM_PositionDeepCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
