// The position-selection list with 50,000 positions (2,000 accounts of 25
// instruments, inserted account by account in a shuffled order): building it,
// sorting it by three common columns, and copying the 100 rows of a window in
// the middle, as the pane asks while it scrolls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "PositionInfo.h"
#include "PositionList.h"
#include "PositionSnapshot.h"

namespace {

// Times a PositionList on a fixed set of random positions. TheBook creates the positions once and
// owns them, and Fill adds pointers to them to the list under test. The insert and sort benchmarks
// need a fresh list for every iteration and pause the clock around the work they do not measure.
// The range benchmark fills one list and reads from it repeatedly.
constexpr int kAccounts = 2000;
constexpr int kInstruments = 25;

// Positions point at the instruments, which are held through unique_ptr so that their addresses
// survive both growth of the vector and a move of the Book. The instruments are declared first and
// so destroyed last.
struct Book {
  std::vector<std::unique_ptr<InstrumentInfo>> instruments;
  std::vector<std::unique_ptr<PositionInfo>> positions;
};

const Book& TheBook() {
  static const Book book = [] {
    Book b;
    // One seeded generator supplies both the values and the final shuffle, so every run works on
    // the same positions in the same order.
    std::mt19937 random(14);
    for (int i = 0; i < kInstruments; ++i) {
      auto instrument = std::make_unique<InstrumentInfo>();
      std::snprintf(instrument->InstrumentID, sizeof instrument->InstrumentID, "%s24%02d", i % 2 ? "rb" : "IF", i);
      CopyText(instrument->ProductID, i % 2 ? "rb" : "IF");
      CopyText(instrument->ExchangeID, i % 2 ? "SHFE" : "CFFEX");
      CopyText(instrument->InstrumentName, instrument->InstrumentID);
      instrument->VolumeMultiple = i % 2 ? 10 : 300;
      b.instruments.push_back(std::move(instrument));
    }
    for (int a = 0; a < kAccounts; ++a) {
      for (int i = 0; i < kInstruments; ++i) {
        auto p = std::make_unique<PositionInfo>();
        std::snprintf(p->AccountID, sizeof p->AccountID, "8%05d", a);
        CopyText(p->InstrumentID, b.instruments[i]->InstrumentID);
        CopyText(p->ProductID, b.instruments[i]->ProductID);
        p->Instrument = b.instruments[i].get();
        p->Direction = random() % 2 ? '0' : '1';
        // 0 to 99 speculative and 0 to 19 hedge lots give totals from 0 to 118, so some positions
        // may be empty.
        p->SpecVolume = static_cast<int>(random() % 100);
        p->HedgeVolume = static_cast<int>(random() % 20);
        p->Volume = p->SpecVolume + p->HedgeVolume;
        // Prices run from 3000 to 3999. Ten lots at 3500 are worth 350,000 with a multiplier of 10
        // and 10,500,000 with 300.
        p->MarketValue = p->Volume * (3000.0 + random() % 1000) * p->Instrument->VolumeMultiple;
        b.positions.push_back(std::move(p));
      }
    }
    std::shuffle(b.positions.begin(), b.positions.end(), random);
    return b;
  }();
  return book;
}

void Fill(PositionList& list) {
  for (const auto& p : TheBook().positions) list.Add(p.get());
}

void BM_PositionListInsert(benchmark::State& state) {
  // Builds the static book before the loop, otherwise the first timed iteration would include it.
  TheBook();
  for (auto _ : state) {
    auto list = std::make_unique<PositionList>();
    Fill(*list);
    benchmark::DoNotOptimize(list->GetCount());
    state.PauseTiming();
    // The list is held by pointer so that it can be destroyed here, while the clock is stopped.
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kAccounts * kInstruments);
}
BENCHMARK(BM_PositionListInsert)->Unit(benchmark::kMillisecond);

// Sort modes: 1 account ascending, 8 total volume descending, 24 market value descending.
void BM_PositionListSort(benchmark::State& state) {
  PositionFilter filter;
  filter.sortMode = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    // Refilled each time because a second sort of the same list would start from rows already in
    // order. Only SetFilterAndSort is timed.
    state.PauseTiming();
    auto list = std::make_unique<PositionList>();
    Fill(*list);
    state.ResumeTiming();
    list->SetFilterAndSort(filter);
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kAccounts * kInstruments);
}
BENCHMARK(BM_PositionListSort)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_PositionListCopyRange(benchmark::State& state) {
  PositionList list;
  Fill(list);
  const int32_t first = list.GetCount() / 2;
  for (auto _ : state) {
    // With 50,000 rows this asks for 25000 to 25099, both ends included, which are the 100 rows
    // counted below. Freeing the snapshot falls within the timed part.
    std::unique_ptr<PositionSnapshot> rows = list.CopyRange(first, first + 99);
    benchmark::DoNotOptimize(rows->Positions.size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100);
}
BENCHMARK(BM_PositionListCopyRange)->Unit(benchmark::kMicrosecond);

}  // namespace
