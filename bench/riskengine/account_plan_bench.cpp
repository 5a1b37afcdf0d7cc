// The operation accounts' plan evaluation: 5,000 accounts of 20 positions
// each over 1,000 instruments on five exchanges, every account with shares
// and a day and a night record of one plan of 24 rules of the evaluated
// types on "all", exchanges, products, instruments, pools and the whole
// account. Timed: one quote's pass of CheckRiskPlan over every account,
// outside and inside the closing windows; the money-driven checks of every
// account; and, as the baseline, one account's quote evaluation alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorRiskRecords.h"
#include "KVMonitorTradingRecords.h"
#include "PositionInfo.h"
#include "PublicData.h"
#include "TwentyFourRulePlan.h"
#include "VirtualAccount.h"
#include "VirtualAccountRisk.h"
#include "VirtualAccountRiskServices.h"
#include "VirtualRiskPlanManager.h"

namespace {

constexpr int kAccounts = 5000;
constexpr int kPositions = 20;
constexpr int kInstruments = 1000;
// Ties the rules to the bands: AddRules files the 24 rules under this id and every account's band
// names it. If the two differed, the bands would point at a plan this setup gives no rules.
constexpr int kPlanId = 1;
constexpr const char* kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE"};

// Fixed answers for what the risk objects ask of their surroundings: the initial load is over, and
// the plan window handle is 0 because this benchmark registers no window.
class NoServices : public VirtualAccountRiskServices {
 public:
  bool IsInitialPlanLoad() const override { return false; }
  WndHandle GetVirPlanWnd() const override { return 0; }
};

// Ten instruments share a product, and the code begins with the product's: 0 gives p002400, 437
// gives p432407 and 999 gives p992409. ProductId must keep the same i / 10 split.
std::string InstrumentId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "p%02d%03d", i / 10, 2400 + i % 10);
  return id;
}
std::string ProductId(int i) {
  char id[8];
  std::snprintf(id, sizeof id, "p%02d", i / 10);
  return id;
}

// The book all benchmarks here run on. Member order matters: the risks keep raw pointers to the
// accounts, services, store and shared data declared above them, and members are destroyed in
// reverse, so the risks go first.
struct World {
  InstrumentManager instruments{nullptr, nullptr, nullptr};
  PublicData shared;
  VirtualRiskPlanManager store;
  NoServices services;
  std::vector<std::unique_ptr<VirtualAccount>> accounts;
  std::vector<std::unique_ptr<VirtualAccountRisk>> risks;
  std::vector<std::vector<std::string>> held;

  World() {
    for (int i = 0; i < kInstruments; ++i) {
      auto* instrument = new InstrumentInfo;
      CopyText(instrument->InstrumentID, InstrumentId(i).c_str());
      CopyText(instrument->ProductID, ProductId(i).c_str());
      // The exchange follows the product, so a product never spans two: instruments 70 to 79 (p07)
      // get index 7 % 5 = 2, CZCE. Instrument 0, the quoted one, is on SHFE, which the plan names.
      CopyText(instrument->ExchangeID, kExchanges[(i / 10) % 5]);
      instrument->ProductClass = '1';
      instrument->InstrumentType = '1';
      instrument->OPDirect = '5';
      instrument->PriceTick = 1;
      instrument->VolumeMultiple = 10;
      instrument->CompleteLoadedFields();
      instruments.AddInstrument(instrument);
    }
    SetApplicationObjects(&instruments, &shared, nullptr);
    shared.TradingDay = 20240605;
    shared.ServerTime = PublicData::ParseTimeOfDay("10:00:00");
    store.Init(nullptr, &shared);
    PoolInfoField pool{};
    pool.PoolId = 1;
    CopyText(pool.PoolName, "pool");
    // With IsProduct set, the pool holds a product code. It is the quoted instrument's product, so
    // the plan's rules on pool "1" concern the quote too.
    CopyText(pool.Instrument, ProductId(0).c_str());
    pool.IsProduct = 1;
    store.GetPoolManager()->AddPool(pool);
    AddRules();
    uint32_t seed = 12345;
    // A generator with a fixed seed gives the same book on every run, which keeps timings
    // comparable. The shift drops the low bits, which repeat after short periods; the first draw
    // is 438.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % kInstruments; };
    for (int a = 0; a < kAccounts; ++a) {
      char id[16];
      std::snprintf(id, sizeof id, "OP%06d", a);
      auto account = std::make_unique<VirtualAccount>(&instruments, nullptr);
      account->accountId = id;
      account->margin = 50000;
      held.emplace_back();
      for (int k = 0; k < kPositions; ++k) {
        // Position 0 is always instrument 0, so every account holds the quoted instrument and none
        // has a quote that misses its book.
        const int i = k == 0 ? 0 : static_cast<int>(next());
        InvestorPositionField r{};
        CopyText(r.InvestorID, id);
        CopyText(r.InstrumentID, InstrumentId(i).c_str());
        r.Direction = k % 3 == 0 ? '1' : '0';
        r.HedgeFlag = '1';
        r.Volume = 1 + k;
        r.Margin = 1000.0 * (1 + (i + k) % 7);
        // A repeated draw of the same instrument and direction is skipped, not redrawn, so an
        // account can end up with fewer than kPositions. An instrument drawn in both directions
        // stays and appears twice in held.
        if (account->FindPosition(r.InstrumentID, r.Direction) != nullptr) continue;
        std::unique_ptr<PositionInfo> p = PositionInfo::FromInvestorPosition(r);
        p->MarketValue = 10000.0 * (1 + (i + a) % 5);
        account->AddPosition(p.release());
        held.back().push_back(InstrumentId(i));
      }
      // Both lists get the same plan over net values 0 to 10, and each account's NetValue is 1.0,
      // so day and night records lead to the same 24 rules.
      for (PlanDayType list : {PlanDayType::Day, PlanDayType::Night}) {
        NetValue2RiskPlanField band{};
        CopyText(band.InvestorID, id);
        band.AccountType = '0';
        band.IsToAll = 2;
        band.NetValueArea[0] = 0;
        band.NetValueArea[1] = 10;
        band.RiskPlanId = kPlanId;
        band.DayType = static_cast<int>(list);
        band.Dis = 1.0;
        store.AddRiskPlanApplyInfo(band, list);
      }
      auto risk = std::make_unique<VirtualAccountRisk>();
      risk->Init(nullptr, store.GetPoolManager(), &shared, &instruments, &services);
      // 14:55:00, the inside time of the benchmarks, falls in the first two windows; 10:00:00
      // falls in none of the three.
      risk->SetSessionTimes("14:50:00-15:00:00", "14:50:00-15:15:00", "00:50:00-02:30:00");
      risk->AccountID = id;
      // A borrowed pointer. Moving the unique_ptr into accounts below, or growing that vector,
      // leaves the account itself at the same address.
      risk->Account = account.get();
      risk->Shares = 1000;
      risk->NetValue = 1.0;
      risk->TotalNetValue = 1000000;
      risk->DynamicEquity = 1000000;
      risk->PreNetValue = 1000000;
      accounts.push_back(std::move(account));
      risks.push_back(std::move(risk));
    }
  }

  void AddRules() {
    for (const RiskPlanField& rule : TwentyFourRulePlan(kPlanId, InstrumentId(0), ProductId(0))) store.AddRiskPlan(rule);
  }
};

// Built once, on the first call, and then shared. The library may call a benchmark function
// several times to settle its iteration count, and rebuilding 5,000 accounts each time would be
// slow. Callers fetch it before their timed loop, so construction is not measured.
World& TheWorld() {
  static World world;
  return world;
}

void QuotePass(benchmark::State& state, const char* time) {
  World& w = TheWorld();
  // Set on every call because the world is shared and still has the time the previous benchmark
  // left. It must agree with the time text passed to CheckRiskPlan.
  w.shared.ServerTime = PublicData::ParseTimeOfDay(time);
  const std::string instrument = InstrumentId(0);
  const std::string product = ProductId(0);
  for (auto _ : state) {
    for (auto& risk : w.risks) {
      benchmark::DoNotOptimize(risk->CheckRiskPlan(instrument.c_str(), product.c_str(), time, nullptr, &w.store));
    }
  }
  state.counters["accounts"] = kAccounts;
}

void BM_QuotePassOutsideClosingWindows(benchmark::State& state) { QuotePass(state, "10:00:00"); }
void BM_QuotePassInsideClosingWindows(benchmark::State& state) { QuotePass(state, "14:55:00"); }

// The baseline: one account evaluated alone per iteration; times 5,000 for a pass.
void BM_OneAccountQuote(benchmark::State& state) {
  World& w = TheWorld();
  const char* time = state.range(0) != 0 ? "14:55:00" : "10:00:00";
  w.shared.ServerTime = PublicData::ParseTimeOfDay(time);
  const std::string instrument = InstrumentId(0);
  const std::string product = ProductId(0);
  size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.risks[at]->CheckRiskPlan(instrument.c_str(), product.c_str(), time, nullptr, &w.store));
    // Takes the accounts in turn, wrapping from 4,999 to 0, so the mean covers the varied books
    // and not one account kept warm in the cache.
    at = (at + 1) % w.risks.size();
  }
}

// Types 19, 14 and 25, and type 2 for every held instrument, of every account.
void BM_MoneyChecksAllAccounts(benchmark::State& state) {
  World& w = TheWorld();
  w.shared.ServerTime = PublicData::ParseTimeOfDay("10:00:00");
  for (auto _ : state) {
    for (size_t a = 0; a < w.risks.size(); ++a) {
      VirtualAccountRisk& risk = *w.risks[a];
      risk.CheckAbsExposureValueRules(&w.store);
      risk.CheckPositionMarginRules(&w.store);
      // Runs once per entry of held, so an instrument held in both directions is checked twice for
      // that account.
      for (const std::string& id : w.held[a]) risk.CheckPositionValueRules(id.c_str(), &w.store);
      risk.UpdateSumExposureMargin(&w.store);
    }
  }
  state.counters["accounts"] = kAccounts;
}

}  // namespace

BENCHMARK(BM_QuotePassOutsideClosingWindows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuotePassInsideClosingWindows)->Unit(benchmark::kMillisecond);
// Argument 0 is outside the closing windows, 1 inside. At 2 microseconds per account, for example,
// a pass of 5,000 would come to 10 milliseconds, the unit of the pass benchmarks.
BENCHMARK(BM_OneAccountQuote)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoneyChecksAllAccounts)->Unit(benchmark::kMillisecond);


