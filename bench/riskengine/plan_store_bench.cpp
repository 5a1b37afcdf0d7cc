// The operation-account plan store with 5,000 accounts, each with a day and a
// night record of three bands and three lines, one in ten also with a dated
// record: loading every band row, and 10,000 lookups of the record in force
// (two per account, one quote's worth). Each beside a plain walk of the lists,
// which finds the same records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "KVMonitorRiskRecords.h"
#include "PublicData.h"
#include "VirtualRiskPlanManager.h"

namespace {

constexpr int kAccounts = 5000;
constexpr int kLookups = 10000;
// Lies inside the 20240601 to 20240630 range that Row gives each record, so every dated record
// counts as in force on this day.
constexpr int kTradingDay = 20240605;
constexpr const char* kQuoteTime = "10:00:00";

struct Book {
  std::vector<std::string> accounts;
  std::vector<NetValue2RiskPlanField> rows;
};

// Builds one band row. AccountType '0' and IsToAll 2 are the values FirstOf insists on, so
// changing them here alone would make the plain walk find nothing.
NetValue2RiskPlanField Row(const std::string& account, int dayType, double low, double high, int planId) {
  NetValue2RiskPlanField r{};
  CopyText(r.InvestorID, account.c_str());
  r.AccountType = '0';
  r.IsToAll = 2;
  r.NetValueArea[0] = low;
  r.NetValueArea[1] = high;
  r.RiskPlanId = planId;
  r.DayType = dayType;
  r.Dis = 1.0;
  CopyText(r.StartDate, "20240601");
  CopyText(r.EndDate, "20240630");
  return r;
}

// Built once, on the first call, and shared by all benchmarks. It holds 63,000 rows: 5,000
// accounts with two day types of six rows each, plus 500 accounts with six dated rows.
const Book& TheBook() {
  static const Book book = [] {
    Book b;
    for (int i = 0; i < kAccounts; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "OP%06d", i);
      b.accounts.push_back(id);
    }
    for (int i = 0; i < kAccounts; ++i) {
      const std::string& account = b.accounts[i];
      for (int dayType = 0; dayType < 3; ++dayType) {
        if (dayType == 2 && i % 10 != 0) continue;
        // Base ids repeat every 50 accounts and differ by day type: account 7 gets 121 for day
        // type 0 and 122 for day type 1. Adding 1000 and 2000 for the upper bands keeps the three
        // ranges of ids apart.
        const int plan = 100 + (i % 50) * 3 + dayType;
        b.rows.push_back(Row(account, dayType, 0, 1, plan));
        b.rows.push_back(Row(account, dayType, 1, 2, plan + 1000));
        b.rows.push_back(Row(account, dayType, 2, 100, plan + 2000));
        // The three lines are rows whose low and high are equal, with a negative id in place of a
        // plan id; they are the same for every account.
        b.rows.push_back(Row(account, dayType, 1.2, 1.2, -2));
        b.rows.push_back(Row(account, dayType, 0.9, 0.9, -3));
        b.rows.push_back(Row(account, dayType, 0.8, 0.8, -4));
      }
    }
    return b;
  }();
  return book;
}

// The cast checks nothing; it relies on the book holding only day types 0, 1 and 2.
PlanDayType ListOf(const NetValue2RiskPlanField& row) { return static_cast<PlanDayType>(row.DayType); }

// The lists as plain ordered lists, each row finding its record by walking one.
struct PlainLists {
  // Indexed directly by a row's DayType, which must therefore be 0, 1 or 2.
  AccountApplyList::RecordList lists[3];

  void Add(const NetValue2RiskPlanField& row) {
    AccountApplyList::RecordList& list = lists[row.DayType];
    // A record is identified by account, account type and IsToAll together. The walk starts at the
    // front for each row, so loading costs more with every account already present: the six rows
    // of account 4,999 each pass 4,999 other records first.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& record) {
      return std::strcmp(record->AccountID, row.InvestorID) == 0 && record->ObjType == row.AccountType &&
             record->IsToAll == row.IsToAll;
    });
    VirtualNetValue2RiskPlan* record = nullptr;
    if (it != list.end()) {
      record = it->get();
    } else {
      list.push_back(std::make_unique<VirtualNetValue2RiskPlan>(row));
      record = list.back().get();
    }
    // Runs for the row that created the record as well as for later ones, so six rows give six
    // AddBand calls on one record.
    record->AddBand(row);
  }
};

// Returns the first match in list order, or null. With `dated` set, a record whose date range
// misses kTradingDay is passed over and the walk goes on, so a later record of the same account
// can still match.
const VirtualNetValue2RiskPlan* FirstOf(const AccountApplyList::RecordList& list, const char* account, bool dated) {
  for (const auto& record : list) {
    if (record->ObjType != '0' || std::strcmp(record->AccountID, account) != 0 || record->IsToAll != 2) continue;
    if (dated && !IsTradingDayInRange(record->StartDate, record->EndDate, kTradingDay)) continue;
    return record.get();
  }
  return nullptr;
}

// The lookup as a walk of the store's lists.
const VirtualNetValue2RiskPlan* PlainLookup(const VirtualRiskPlanManager& store, const char* account,
                                            const char* time) {
  // A dated record wins before the time is even parsed, so it is returned whatever the time text
  // says. Nine accounts in ten have none and walk the whole dated list before turning to a
  // session's list.
  if (const auto* dated = FirstOf(store.GetList(PlanDayType::Dated), account, true)) return dated;
  int seconds = 0;
  // Without a dated record the time decides: unreadable text, or a time in neither session, gives
  // null.
  if (!SecondsOfTimeText(time, seconds)) return nullptr;
  switch (SessionOfSeconds(seconds, kNightStartSeconds)) {
    case PlanSession::Day:
      return FirstOf(store.GetList(PlanDayType::Day), account, false);
    case PlanSession::Night:
      return FirstOf(store.GetList(PlanDayType::Night), account, false);
    default:
      return nullptr;
  }
}

// Static, so the address handed to Init stays valid for every store. The indexed lookup takes no
// day argument while PlainLookup uses the constant; both must rest on kTradingDay for their
// answers to be comparable.
PublicData& SharedData() {
  static PublicData data = [] {
    PublicData d;
    d.TradingDay = kTradingDay;
    d.ServerTime = PublicData::ParseTimeOfDay(kQuoteTime);
    return d;
  }();
  return data;
}

void BM_LoadBandRows_Indexed(benchmark::State& state) {
  const Book& book = TheBook();
  for (auto _ : state) {
    // Creating and initialising the store is kept out of the figure, and the book was built before
    // the loop, so only the adding of rows is timed.
    state.PauseTiming();
    auto store = std::make_unique<VirtualRiskPlanManager>();
    store->Init(nullptr, &SharedData());
    state.ResumeTiming();
    for (const NetValue2RiskPlanField& row : book.rows) store->AddRiskPlanApplyInfo(row, ListOf(row));
    benchmark::DoNotOptimize(store->GetList(PlanDayType::Day).size());
    // Freeing the store is not loading.
    state.PauseTiming();
    store.reset();
    // The timer must be running again when the iteration ends, because the library stops it itself
    // after the last one.
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(book.rows.size());
}

void BM_LoadBandRows_PlainWalk(benchmark::State& state) {
  const Book& book = TheBook();
  for (auto _ : state) {
    auto lists = std::make_unique<PlainLists>();
    for (const NetValue2RiskPlanField& row : book.rows) lists->Add(row);
    benchmark::DoNotOptimize(lists->lists[0].size());
    state.PauseTiming();
    lists.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(book.rows.size());
}

// Both lookup benchmarks and the agreement check use this one store, which is what lets
// BM_LookupsAgree compare record addresses. The static initialiser loads it once; a second load
// would add every row again.
const VirtualRiskPlanManager& LoadedStore() {
  static VirtualRiskPlanManager store;
  static const bool loaded = [] {
    store.Init(nullptr, &SharedData());
    for (const NetValue2RiskPlanField& row : TheBook().rows) store.AddRiskPlanApplyInfo(row, ListOf(row));
    return true;
  }();
  (void)loaded;
  return store;
}

void BM_AccountApplyInfo_Indexed(benchmark::State& state) {
  const VirtualRiskPlanManager& store = LoadedStore();
  const Book& book = TheBook();
  for (auto _ : state) {
    int found = 0;
    // The modulo visits each of the 5,000 accounts twice. Every account has at least a day and a
    // night record, so each lookup at 10:00:00 should count one.
    for (int i = 0; i < kLookups; ++i) found += store.GetAccountApplyInfo(book.accounts[i % kAccounts].c_str(), kQuoteTime) != nullptr;
    if (found != kLookups) state.SkipWithError("a record in force was not found");
    benchmark::DoNotOptimize(found);
  }
}

void BM_AccountApplyInfo_PlainWalk(benchmark::State& state) {
  const VirtualRiskPlanManager& store = LoadedStore();
  const Book& book = TheBook();
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < kLookups; ++i) {
      const char* account = book.accounts[i % kAccounts].c_str();
      const VirtualNetValue2RiskPlan* plain = PlainLookup(store, account, kQuoteTime);
      found += plain != nullptr;
    }
    if (found != kLookups) state.SkipWithError("a record in force was not found");
    benchmark::DoNotOptimize(found);
  }
}

// Both lookups give the same record for every account, or the figures compare nothing.
void BM_LookupsAgree(benchmark::State& state) {
  const VirtualRiskPlanManager& store = LoadedStore();
  for (auto _ : state) {
    for (const std::string& account : TheBook().accounts) {
      // Compares pointers, so equal contents in two different records would not pass. Two nulls do
      // count as agreement; missing records are caught by the found counts in the two timed
      // lookups.
      if (PlainLookup(store, account.c_str(), kQuoteTime) != store.GetAccountApplyInfo(account.c_str(), kQuoteTime)) {
        state.SkipWithError("the indexed lookup differs from the walk");
        break;
      }
    }
  }
}

}  // namespace

BENCHMARK(BM_LoadBandRows_Indexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBandRows_PlainWalk)->Unit(benchmark::kMillisecond);
// Reported in microseconds while the plain walk below is in milliseconds, so convert before
// comparing the two.
BENCHMARK(BM_AccountApplyInfo_Indexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AccountApplyInfo_PlainWalk)->Unit(benchmark::kMillisecond);
// One pass already covers every account, and its result is the agreement rather than the time.
BENCHMARK(BM_LookupsAgree)->Iterations(1);
