// The instrument cache of config.dat with a full day's catalogue, and the id
// look-up that every quote makes.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "InstrumentManager.h"
#include "KelvoDBLoader.h"
#include "PublicData.h"

namespace {

// Measures saving, loading and searching a catalogue of generated futures and options. CacheFolder
// supplies a temporary database with an empty instrument table, and the stores it hands out work
// on that database. FillCatalogue fills a store, which is then saved repeatedly, or saved once and
// read back into new stores. The look-up benchmark needs no database and searches a store in
// memory.
constexpr int kInstruments = 20000;

// The instrument table of a version-134 file.
const char kInstrumentTable[] =
    "create table Instrument(InstrumentName VARCHAR(31) UNIQUE NULL, ProductName VARCHAR(31) NULL, PriceTick DOUBLE "
    "NULL, volumemul integer default 0, ExchangeID VARCHAR(31), ProductClass VARCHAR(3), ExpireDate integer, "
    "StrickPrice DOUBLE, InstrumentType VARCHAR(3), OPDirect VARCHAR(3), UnderlyinginstrID VARCHAR(31), "
    "InstrumnetNames varchar(21) default ' ', IsTrading integer, StartDeliveryDate integer default 0, "
    "EndDeliveryDate integer default 0)";

// config.dat in a folder of its own for one benchmark.
class CacheFolder {
 public:
  CacheFolder() {
    char pattern[] = "/tmp/kelvo_cache_bench_XXXXXX";
    // mkdtemp replaces the X characters in the array itself, so pattern holds the real path
    // afterwards. On failure m_root stays empty, which makes m_ok false below.
    if (mkdtemp(pattern) != nullptr) m_root = pattern;
    // Being static, the loader is shared by all folders, so the library is loaded once and stays
    // available to each ConfigDB made from it.
    static KelvoDBLoader loader;
    if (!loader.IsLoaded()) loader.Load(KELVODB_BENCH_LIBRARY_FOLDER "/libkelvodb.so");
    m_db = std::make_unique<ConfigDB>(loader.Create());
    bool created = false;
    // The order of the tests matters: without a folder nothing is opened, and the table is created
    // only after Open has returned 0.
    m_ok = !m_root.empty() && m_db->Open((m_root + "/config.dat").c_str(), created) == 0 &&
           m_db->Execute(kInstrumentTable) == 0;
    // Every store of this folder gets a pointer to the same public data, so saving and loading see
    // the same trading day. The generated expiry dates all lie after it.
    m_publicData.TradingDay = 20240612;
  }
  ~CacheFolder() {
    // The database goes first, so that it is no longer in use when its folder is deleted. The
    // error_code overload reports a failed removal without throwing, as a destructor requires.
    m_db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  bool Ok() const { return m_ok; }
  // The store gets raw pointers into this folder and must be destroyed before it. The benchmarks
  // ensure this by declaring the folder first.
  std::unique_ptr<InstrumentManager> NewStore() {
    return std::make_unique<InstrumentManager>(m_db.get(), nullptr, &m_publicData);
  }

 private:
  std::string m_root;
  std::unique_ptr<ConfigDB> m_db;
  PublicData m_publicData;
  bool m_ok = false;
};

// A catalogue shaped like a day's: futures months with options strikes on each.
void FillCatalogue(InstrumentManager& store, std::vector<std::string>* ids = nullptr) {
  // Each round adds one futures and up to 40 options, 41 instruments in all. 487 full rounds make
  // 19967, and the last adds a futures with 32 options to reach exactly 20000.
  for (int i = 0; store.GetCount() < kInstruments; ++i) {
    char futuresId[16];
    std::snprintf(futuresId, sizeof futuresId, "p%03d%02d", i / 12, 1 + i % 12);
    auto* futures = new InstrumentInfo;
    CopyText(futures->InstrumentID, futuresId);
    CopyText(futures->InstrumentName, futuresId);
    std::snprintf(futures->ProductID, sizeof futures->ProductID, "p%03d", i / 12);
    CopyText(futures->ExchangeID, "DCE");
    futures->ProductClass = futures->InstrumentType = '1';
    futures->OPDirect = '5';
    futures->PriceTick = 0.5;
    futures->VolumeMultiple = 10;
    futures->ExpireDate = 20240915;
    futures->CompleteLoadedFields();
    store.AddInstrument(futures);
    for (int strike = 0; strike < 40 && store.GetCount() < kInstruments; ++strike) {
      auto* option = new InstrumentInfo;
      // Even numbers are calls and odd ones puts, and each pair shares a strike because strike / 2
      // is an integer division. For the first futures, 0 gives p00001-C-2000, 1 gives
      // p00001-P-2000 and 39 gives p00001-P-2950.
      std::snprintf(option->InstrumentID, sizeof option->InstrumentID, "%s-%c-%d", futuresId, strike % 2 ? 'P' : 'C',
                    2000 + strike / 2 * 50);
      CopyText(option->InstrumentName, option->InstrumentID);
      std::snprintf(option->ProductID, sizeof option->ProductID, "p%03d_o", i / 12);
      CopyText(option->ExchangeID, "DCE");
      CopyText(option->UnderlyingInstrID, futuresId);
      option->ProductClass = option->InstrumentType = '2';
      option->OPDirect = strike % 2 ? '2' : '1';
      option->StrikePrice = 2000 + strike / 2 * 50;
      option->PriceTick = 0.5;
      option->VolumeMultiple = 10;
      option->ExpireDate = 20240815;
      option->CompleteLoadedFields();
      store.AddInstrument(option);
    }
  }
  if (ids != nullptr) {
    for (int i = 0; i < store.GetCount(); ++i) ids->push_back(store.GetAt(i)->InstrumentID);
  }
}

void BM_SaveInstrumentCache(benchmark::State& state) {
  CacheFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("no config.dat");
    return;
  }
  auto store = folder.NewStore();
  FillCatalogue(*store);
  for (auto _ : state) {
    if (!store->SaveInstrumentCache()) {
      state.SkipWithError("save failed");
      return;
    }
  }
  // Counts instruments, not saves, so the reported rate is instruments per second.
  state.SetItemsProcessed(state.iterations() * store->GetCount());
}
BENCHMARK(BM_SaveInstrumentCache)->Unit(benchmark::kMillisecond);

void BM_LoadInstrumentCache(benchmark::State& state) {
  CacheFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("no config.dat");
    return;
  }
  {
    // The writer lives only in this block, so it is gone before the timing starts and each load
    // has to fill a store of its own.
    auto writer = folder.NewStore();
    FillCatalogue(*writer);
    if (!writer->SaveInstrumentCache()) {
      state.SkipWithError("save failed");
      return;
    }
  }
  int count = 0;
  for (auto _ : state) {
    // A new store for each iteration keeps a load from meeting instruments of the one before.
    // Creating and destroying the store is part of the measured time.
    auto store = folder.NewStore();
    if (!store->LoadInstrumentCache()) {
      state.SkipWithError("load failed");
      return;
    }
    count = store->GetCount();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadInstrumentCache)->Unit(benchmark::kMillisecond);

void BM_FindInstrument(benchmark::State& state) {
  InstrumentManager store(nullptr, nullptr, nullptr);
  std::vector<std::string> ids;
  FillCatalogue(store, &ids);
  // Shuffled so that the look-ups do not follow the order of insertion, which would favour the
  // processor's caches. The fixed seed repeats the same order in every run.
  std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.FindInstrument(ids[next].c_str()));
    // Wraps by comparison, which costs less than a division inside so short a loop.
    if (++next == ids.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindInstrument);

}  // namespace
