// The group sums that need an instrument's group figures, each instrument
// summed once per call, against the walk that sums the instrument again at
// every position, over a group of 50 members with 20 positions each on 200
// instruments. Each pair is checked for equal results (and equal instrument
// sums left behind) before it is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "PositionInfo.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "RiskRuleClasses.h"

namespace {

// Times the group calculations on one randomly filled book that is built on first use and then
// shared. RunSum and BM_NettedMargin first do the slow walk and copy the instrument sums it leaves
// in the group. They then get a second result and let Check compare both the value and the sums
// before the timed loop starts. The group's m_InstrumentSums is the shared state:
// SumInstrumentPositions fills it and the walks read it straight afterwards, so a copy must be
// taken before the next calculation. The two "All" benchmarks at the end have no walk beside them
// and are only timed.
constexpr int kMembers = 50;
constexpr int kPositionsPerMember = 20;
constexpr int kInstruments = 200;
const char* const kExchanges[] = {"DCE", "GFEX", "SHFE", "CZCE"};

// Member order matters: the accounts are built with a pointer to instruments and the group holds
// raw pointers to the accounts. Destruction runs in reverse, so whatever is pointed to outlives
// its user.
struct Book {
  InstrumentManager instruments{nullptr, nullptr, nullptr};
  std::vector<std::unique_ptr<RealAccount>> accounts;
  RealGroup group;

  Book() {
    // Five instruments in a row share a product, and the exchange changes with the product. For i
    // = 7 this gives I007, product P01 and GFEX; i = 20 to 24 is product P04 and back on DCE. Each
    // exchange thus gets 50 of the 200 instruments.
    for (int i = 0; i < kInstruments; ++i) {
      auto* instrument = new InstrumentInfo;
      char id[32];
      char product[16];
      std::snprintf(id, sizeof id, "I%03d", i);
      std::snprintf(product, sizeof product, "P%02d", i / 5);
      CopyText(instrument->InstrumentID, id);
      CopyText(instrument->ProductID, product);
      CopyText(instrument->ExchangeID, kExchanges[(i / 5) % 4]);
      instrument->InstrumentType = '1';
      instrument->VolumeMultiple = 10;
      instrument->PriceTick = 1;
      instrument->CompleteLoadedFields();
      instruments.AddInstrument(instrument);
    }
    SetApplicationObjects(&instruments, nullptr, nullptr);
    group.Init(nullptr, nullptr, "", "", "");
    // The fixed seed makes every run draw the same book, so timings can be compared between runs.
    // Unsigned overflow wraps by definition, and the shift and mask leave a value from 0 to 32767.
    unsigned seed = 12345;
    auto next = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) & 0x7fff;
    };
    for (int m = 0; m < kMembers; ++m) {
      auto account = std::make_unique<RealAccount>(&instruments);
      for (int k = 0; k < kPositionsPerMember; ++k) {
        // The draws for instrument, side, volume, margin and value come from one sequence, so
        // adding or reordering a draw changes all the positions after it.
        InstrumentInfo* instrument = instruments.GetAt(static_cast<int>(next() % kInstruments));
        auto* p = new PositionInfo;
        CopyText(p->InstrumentID, instrument->InstrumentID);
        CopyText(p->ProductID, instrument->ProductID);
        p->Direction = next() % 2 == 0 ? '0' : '1';
        p->Volume = p->SpecVolume = 1 + static_cast<int>(next() % 20);
        p->Margin = 1000.0 + next() % 5000;
        // A draw is at most 32767, so the modulo leaves it unchanged here and market values run
        // from 10000 to 42767.
        p->MarketValue = 10000.0 + next() % 50000;
        p->Instrument = instrument;
        if (!account->AddPosition(p)) continue;  // the account already holds that side
      }
      // The raw pointer is taken before the unique_ptr is moved away. The account itself stays at
      // its address when the accounts vector grows, so the group's pointer remains valid.
      group.m_vecMembers.push_back(account.get());
      accounts.push_back(std::move(account));
    }
    // The exposure ratio is divided by this equity, so it must not be zero. A net long value of
    // 50000 gives a ratio of 0.005.
    group.m_dDynamicEquity = 1.0e7;
    group.m_dTotalNetValue = 1.0e7;
  }
  // The body runs before the members are destroyed, so the application objects never point at a
  // dead instrument store.
  ~Book() { SetApplicationObjects(nullptr, nullptr, nullptr); }
};

Book& TheBook() {
  static Book book;
  return book;
}

std::unique_ptr<RiskRule> AllRule(int valueType) {
  auto rule = std::make_unique<PositionMarginRule>();
  rule->m_RiskObjType = 1;
  CopyText(rule->m_RiskObj, "all");
  rule->m_ValueType = valueType;
  rule->m_ValueControl = 1;
  return rule;
}

// The walk that sums the instrument at every position in scope.
enum class Sum { ExposureRatio, ExposureValue, PositionMargin };

// Recomputes the sums up to 50 x 20 times, once for each position held. When it returns,
// m_InstrumentSums belongs to the last position visited, and that is the state Check compares.
double WalkPerPosition(RealGroup& group, Sum sum) {
  std::map<std::string, double> entries;
  for (RealAccount* member : group.m_vecMembers) {
    for (const auto& entry : member->GetPositions()) {
      const PositionInfo& p = *entry.second;
      group.SumInstrumentPositions(p.InstrumentID, p.ProductID);
      const GroupInstrumentSums& s = group.m_InstrumentSums;
      double value = 0;
      if (sum == Sum::ExposureRatio) value = (s.m_dLongValue - s.m_dShortValue) / group.m_dDynamicEquity;
      if (sum == Sum::ExposureValue) value = s.m_dLongValue - s.m_dShortValue;
      if (sum == Sum::PositionMargin) value = s.m_dLongMargin + s.m_dShortMargin;
      // Assigned, not added: an instrument held by several members is visited again, and adding
      // would count its group sum once per visit.
      entries[p.InstrumentID] = value;
    }
  }
  double best = 0;
  for (const auto& entry : entries) {
    // Margins compare as they are, exposures by size with the sign kept: from 3 and -5 the result
    // is -5. The strict comparison keeps the first of equal sizes in id order, so 5 followed by -5
    // stays 5. With no entries the result is 0.
    if (sum == Sum::PositionMargin ? entry.second > best : std::abs(entry.second) > std::abs(best)) best = entry.second;
  }
  return best;
}

// The netting of one account's positions of an exchange without netting
// (DCE, GFEX), with the group summed at each of them.
double NettedPerPosition(RealGroup& group, const RealAccount& account, const char* exchange) {
  std::map<std::string, double> entries;
  for (const auto& entry : account.GetPositions()) {
    const PositionInfo& p = *entry.second;
    // Other exchanges are skipped before the summing, so the sums left behind come from the
    // account's last position on the wanted exchange. If it has none there, they stay untouched
    // and the result is 0.
    if (std::strcmp(p.Instrument->ExchangeID, exchange) != 0) continue;
    group.SumInstrumentPositions(p.InstrumentID, p.ProductID);
    entries[p.InstrumentID] = group.m_InstrumentSums.m_dLongMargin + group.m_InstrumentSums.m_dShortMargin;
  }
  double best = 0;
  for (const auto& entry : entries) best = entry.second > best ? entry.second : best;
  return best;
}

// Comparing bytes covers every field without naming it, and is stricter than comparing numbers:
// 0.0 and -0.0 count as different.
bool SameSums(const GroupInstrumentSums& a, const GroupInstrumentSums& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Check(benchmark::State& state, double cached, const GroupInstrumentSums& cachedSums, double walked,
           const GroupInstrumentSums& walkedSums) {
  // There is no tolerance, so a change in the order of floating-point additions can be enough to
  // fail. After SkipWithError the caller's timed loop does not run a single iteration.
  if (cached != walked || !SameSums(cachedSums, walkedSums)) state.SkipWithError("results differ");
}

void RunSum(benchmark::State& state, Sum sum, bool cached) {
  Book& book = TheBook();
  RealGroup& g = book.group;
  auto rule = AllRule(1);
  auto once = [&]() {
    if (!cached) return WalkPerPosition(g, sum);
    if (sum == Sum::ExposureRatio) return g.GetMaxExposureRatio(*rule);
    if (sum == Sum::ExposureValue) return g.GetMaxExposureValue(*rule);
    return g.GetMaxPositionMargin(*rule);
  };
  const double walked = WalkPerPosition(g, sum);
  // Must be a copy, because the next calculation writes to the same member of the group.
  const GroupInstrumentSums walkedSums = g.m_InstrumentSums;
  const double result = once();
  Check(state, result, g.m_InstrumentSums, walked, walkedSums);
  for (auto _ : state) benchmark::DoNotOptimize(once());
}

void BM_ExposureRatio(benchmark::State& state) { RunSum(state, Sum::ExposureRatio, state.range(0) == 1); }
void BM_ExposureValue(benchmark::State& state) { RunSum(state, Sum::ExposureValue, state.range(0) == 1); }
void BM_PositionMargin(benchmark::State& state) { RunSum(state, Sum::PositionMargin, state.range(0) == 1); }

void BM_NettedMargin(benchmark::State& state) {
  Book& book = TheBook();
  RealGroup& g = book.group;
  const RealAccount& account = *book.accounts.front();
  const bool cached = state.range(0) == 1;
  auto once = [&]() { return cached ? g.GetNettedMargin(account, "DCE", 2, 1, 1) : NettedPerPosition(g, account, "DCE"); };
  const double walked = NettedPerPosition(g, account, "DCE");
  const GroupInstrumentSums walkedSums = g.m_InstrumentSums;
  // Calls the group method whichever side is being timed, so both runs compare it with the walk.
  const double result = g.GetNettedMargin(account, "DCE", 2, 1, 1);
  Check(state, result, g.m_InstrumentSums, walked, walkedSums);
  for (auto _ : state) benchmark::DoNotOptimize(once());
}

void BM_PositionMarginAll(benchmark::State& state) {
  RealGroup& g = TheBook().group;
  for (auto _ : state) benchmark::DoNotOptimize(g.GetPositionMargin("all", 1, 3, true, true, true));
}

void BM_ExposureMarginAll(benchmark::State& state) {
  RealGroup& g = TheBook().group;
  double l = 0, s = 0;
  for (auto _ : state) benchmark::DoNotOptimize(g.GetExposureMargin("all", l, s, true));
}

}  // namespace

// Argument 1: each instrument summed once per call; 0: summed at every position.
BENCHMARK(BM_ExposureRatio)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExposureValue)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PositionMargin)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NettedMargin)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PositionMarginAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExposureMarginAll)->Unit(benchmark::kMicrosecond);
