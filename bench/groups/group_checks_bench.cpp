// The product groups' rule checks on the user-interface thread: one quote
// batch (a quote of each of 200 held instruments passed to CheckRiskPlan of
// every group) and the refresh after a pool query (the rule types 1, 9, 30, 2,
// 6 and 32 of every group for every held instrument), over 100 groups of 50
// fund accounts with 20 positions each on 1,000 instruments, at 14:55:00
// (inside the close windows, so the overnight rules run too). Each is timed
// as the checks run without a pass (every rule walks the members' positions
// on every call) and inside a check pass (each rule's value and the
// fluctuation counts computed once per batch); before timing, both runs of a
// fresh book are checked for the same posted lines and marks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "GroupFrame.h"
#include "GroupRiskPlanManager.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorRiskRecords.h"
#include "PoolManager.h"
#include "PositionInfo.h"
#include "ProductGroupPools.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "RiskPlan.h"
#include "RiskPlanItem.h"
#include "WndMessage.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

constexpr int kGroups = 100;
constexpr int kMembers = 50;
constexpr int kPositionsPerMember = 20;
constexpr int kInstruments = 1000;
constexpr int kHeld = 200;  // every fifth instrument, one per product
const char* const kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE", "GFEX"};

std::string Id(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "I%04d", i);
  return id;
}
std::string Product(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "P%03d", i / 5);
  return id;
}

// The views of the main frame: the plan view lists every line and counts
// what reaches its window; the accounts-at-risk view counts its marks.
class Frame : public GroupFrame, public GroupViewHost, public RiskPlanViewHost, public RiskAccountViewHost,
              public ProductGroupPools, public WndReceiver {
 public:
  GroupViewHost* GetGroupView() const override { return const_cast<Frame*>(this); }
  RiskPlanViewHost* GetRiskPlanView() const override { return const_cast<Frame*>(this); }
  RiskAccountViewHost* GetRiskAccountView() const override { return const_cast<Frame*>(this); }
  GroupRiskPlanManager* GetPlanStore() const override { return &store; }
  ProductGroupPools* GetPools() const override { return const_cast<Frame*>(this); }
  bool IsLoadingPlans() const override { return false; }
  void PostSpecialLineRiskPlan(const char*, int32_t, const char*, WndHandle) override {}
  void PostAllRiskPlanRule(const RiskPlan&, const char*, int32_t, const char*, WndHandle) override {}
  WndHandle GetWindow() const override { return registration.GetHandle(); }
  RiskPlanItem* FindItem(const RiskPlanItem&) const override { return &listed; }
  RiskPlanItem* FindItemTwo(const char*, int32_t, int32_t, int32_t) const override { return &listed; }
  void SetProductRuleRisk(const char* name, int kind, int level) override {
    marks += std::string(name) + ":" + std::to_string(kind) + ":" + std::to_string(level) + ";";
  }
  PoolInfo* GetPool(int poolId) const override { return pools.GetPool(poolId); }
  PoolInfo* FindPoolByName(const char* name) const override { return pools.FindPoolByName(name); }
  void OnWndMessage(WndMessage& message) override {
    auto item = message.record.Take<RiskPlanItem>();
    char text[200];
    std::snprintf(text, sizeof text, "%s|%d|%d|%.10g|%d|%.10g|%.10g;", item->m_GroupName, item->m_RiskRuleType,
                  item->m_RiskObjID, item->m_CurrentValue, item->m_RiskLevel, item->m_LongAdverseValue,
                  item->m_ShortAdverseValue);
    lines += text;
    ++posted;
  }

  mutable GroupRiskPlanManager store;
  PoolManager pools;
  mutable RiskPlanItem listed;
  std::string lines;
  std::string marks;
  long posted = 0;
  WndRegistration registration{this};
};

struct Book {
  InstrumentManager instruments{nullptr, nullptr, nullptr};
  PublicData publicData;
  Frame frame;
  std::vector<std::unique_ptr<RealAccount>> accounts;
  std::vector<std::unique_ptr<RealGroup>> groups;
  std::vector<DepthMarketData> quotes;

  Book() {
    for (int i = 0; i < kInstruments; ++i) {
      auto* instrument = new InstrumentInfo;
      CopyText(instrument->InstrumentID, Id(i).c_str());
      CopyText(instrument->ProductID, Product(i).c_str());
      CopyText(instrument->ExchangeID, kExchanges[(i / 5) % 6]);
      instrument->InstrumentType = '1';
      instrument->ProductClass = '1';
      instrument->VolumeMultiple = 10;
      instrument->PriceTick = 1;
      instrument->CompleteLoadedFields();
      instruments.AddInstrument(instrument);
    }
    publicData.TradingDay = 20240605;
    publicData.ServerTime = PublicData::ParseTimeOfDay("14:55:00");
    SetApplicationObjects(&instruments, &publicData, nullptr);
    SetAppProductGroupPools(&frame);
    PoolInfoField pool{};
    pool.PoolId = 1;
    CopyText(pool.PoolName, "pool1");
    CopyText(pool.Instrument, "P000");
    pool.IsProduct = 1;
    for (int k = 0; k < 5; ++k) {
      CopyText(pool.Members[k].Name, Product(25 * (k + 1)).c_str());
      pool.Members[k].Kind = 1;
    }
    frame.pools.AddPool(pool);

    unsigned seed = 12345;
    auto next = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) & 0x7fff;
    };
    for (int g = 0; g < kGroups; ++g) {
      auto group = std::make_unique<RealGroup>();
      group->Init(nullptr, &frame, "", "", "");
      group->m_strGroupName = ("G" + std::to_string(g)).c_str();
      group->m_nGroupId = g + 1;
      group->m_dShares = 1.0e6;
      group->m_dUnitNetValue = 1.0;
      group->m_dTotalNetValue = 1.0e8;
      group->m_dDynamicEquity = 9.0e7;
      group->m_dInitialNetValue = 1.0e8;
      group->m_dPreNetValue = 1.0e8;
      NetValue2RiskPlanField band{};
      band.AccountType = '2';
      band.GroupObjID = g + 1;
      band.IsToAll = 2;
      band.Dis = 1.0;
      band.NetValueArea[0] = 0;
      band.NetValueArea[1] = 2;
      // Each group has plans of its own: groups that share a plan share its
      // rules' last values, and each would post over the other's on every quote.
      AddPlans(1000 + g, 2000 + g);
      band.RiskPlanId = 1000 + g;
      frame.store.AddRiskPlanApplyInfo(band, PlanDayType::Day);
      band.NetValueArea[0] = -1;
      band.NetValueArea[1] = 0;
      band.RiskPlanId = 2000 + g;
      frame.store.AddRiskPlanApplyInfo(band, PlanDayType::Day);
      for (int m = 0; m < kMembers; ++m) {
        auto account = std::make_unique<RealAccount>(&instruments);
        account->accountId = ("A" + std::to_string(g) + "_" + std::to_string(m)).c_str();
        account->margin = 1.0e6;
        for (int k = 0; k < kPositionsPerMember; ++k) {
          InstrumentInfo* instrument = instruments.FindInstrument(Id(5 * static_cast<int>(next() % kHeld)).c_str());
          auto* p = new PositionInfo;
          CopyText(p->InstrumentID, instrument->InstrumentID);
          CopyText(p->ProductID, instrument->ProductID);
          p->Direction = next() % 2 == 0 ? '0' : '1';
          p->Volume = p->SpecVolume = 1 + static_cast<int>(next() % 20);
          p->Margin = 1000.0 + next() % 5000;
          p->MarketValue = 10000.0 + next() % 50000;
          p->MarketOpenInterest = 100000;
          p->Instrument = instrument;
          if (!account->AddPosition(p)) continue;  // the account already holds that side
        }
        group->m_vecMembers.push_back(account.get());
        accounts.push_back(std::move(account));
      }
      groups.push_back(std::move(group));
    }
    for (int k = 0; k < kHeld; ++k) {
      DepthMarketData q{};
      CopyText(q.InstrumentID, Id(5 * k).c_str());
      q.PreSettlementPrice = 100;
      q.UpperLimitPrice = 110;
      q.LowerLimitPrice = 90;
      q.LastPrice = 95 + k % 10;
      quotes.push_back(q);
    }
  }
  ~Book() {
    SetAppProductGroupPools(nullptr);
    SetApplicationObjects(nullptr, nullptr, nullptr);
  }

  void AddPlans(int planA, int planB) {
    int objId = 0;
    auto add = [&](int plan, int type, const char* code, int objType, double warning, double forceClose,
                   int valTyp = 1, int valCtr = 1) {
      RiskPlanField r{};
      r.RiskPlanId = plan;
      CopyText(r.RiskPlanName, plan == planA ? "planA" : "planB");
      r.RiskRuleType = type;
      r.RiskObjID = ++objId;
      CopyText(r.InstrumentID, code);
      r.RiskObjType = objType;
      r.WarningAmount = warning;
      r.ForceCloseAmount = forceClose;
      r.ValTyp = valTyp;
      r.ValCtr = valCtr;
      r.DirTyp = 3;
      CopyText(r.ClassArray, "1");
      frame.store.AddRiskPlan(r);
    };
    // Plan A: single rules on all, an exchange, a pool and one instrument;
    // summed rules on the whole group, all, and a pool; the refreshed types.
    for (int type : {3, 4, 5, 7, 8}) {
      add(planA, type, "all", 1, 1.0e9, 0);
      add(planA, type, "SHFE", 1, 1.0e9, 0);
      add(planA, type, "1", 3, 1.0e9, 0);
      add(planA, type, Id(0).c_str(), 1, 1.0e9, 0);
    }
    for (int type : {10, 11, 15, 16, 20, 21, 22, 24, 26, 29}) {
      add(planA, type, "", 4, 1.0e12, 0);
      add(planA, type, type == 26 ? "" : "all", type == 26 ? 4 : 2, 1.0e12, 0);
    }
    add(planA, 12, "1", 3, 1.0e12, 0);
    add(planA, 13, "", 4, 1.0e12, 0);
    for (int type : {1, 2, 6, 9}) {
      add(planA, type, "all", 1, 1.0e9, 0);
      add(planA, type, Product(0).c_str(), 2, 1.0e9, 0);
    }
    // Plan B: the adverse rules, and a single rule.
    for (int type : {30, 31, 32}) {
      add(planB, type, "all", 1, 0.3, 1.0e12, 1);
      add(planB, type, "SHFE", 1, 0.3, 1.0e12, 2);
      add(planB, type, Id(0).c_str(), 1, 0.3, 1.0e12, 1);
    }
    add(planB, 5, "all", 1, 1.0e9, 0);
  }

  // The first count quotes of the batch.
  void Batch(bool pass, int count = kHeld) {
    if (pass) {
      for (auto& group : groups) group->BeginCheckPass();
    }
    for (int k = 0; k < count; ++k) {
      const DepthMarketData& quote = quotes[k];
      const InstrumentInfo* instrument = instruments.FindInstrument(quote.InstrumentID);
      for (auto& group : groups) group->CheckRiskPlan(quote.InstrumentID, instrument->ProductID, "14:55:00", quote);
    }
    if (pass) {
      for (auto& group : groups) group->EndCheckPass();
    }
  }

  // The first count held instruments.
  void Refresh(bool pass, int count = kHeld) {
    for (auto& group : groups) {
      if (pass) group->BeginCheckPass();
      for (int k = 0; k < count; ++k) {
        const char* id = quotes[k].InstrumentID;
        group->CheckPositionVolumeRules(id);
        group->CheckExposureMarginRules(id);
        group->CheckAdverseVolumeRules(id);
        group->UpdatePositionValue(id);
        group->UpdateExposureVolume(id);
        group->UpdateAdversePosValue(id);
      }
      if (pass) group->EndCheckPass();
    }
  }

  void Drain() {
    WndSystem::Queue().Pump();
    frame.lines.clear();
    frame.marks.clear();
  }
};

// Without a pass every quote costs the same, so the checks without one are
// timed over the first kSampled quotes (or instruments) and scaled to 200.
constexpr int kSampled = 10;

// Two fresh books, one checked without passes and one inside them, must post
// the same lines and marks, for a first batch (everything posts) and a
// second (nothing moved), and for a refresh, each over the sampled quotes.
bool SameOutcome() {
  std::string out[2];
  for (int run = 0; run < 2; ++run) {
    Book book;
    for (int step = 0; step < 3; ++step) {
      if (step < 2) {
        book.Batch(run == 1, kSampled);
      } else {
        book.Refresh(run == 1, kSampled);
      }
      WndSystem::Queue().Pump();
      out[run] += book.frame.lines + "#" + book.frame.marks + "#";
      book.frame.lines.clear();
      book.frame.marks.clear();
    }
  }
  return out[0] == out[1] && !out[0].empty();
}

Book& TheBook() {
  static Book* book = [] {
    if (!SameOutcome()) {
      std::fprintf(stderr, "the checks with and without a pass post different lines\n");
      std::abort();
    }
    return new Book;
  }();
  return *book;
}

// ms per whole batch (or refresh) in counter "batch_ms": the time of the
// sampled part scaled to 200 quotes for the checks without a pass.
void QuoteBatch(benchmark::State& state, bool pass) {
  Book& book = TheBook();
  const int count = pass ? kHeld : kSampled;
  book.Batch(pass, count);  // the first batch posts every line; later ones what moved
  book.Drain();
  long posted = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    book.Batch(pass, count);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    posted += book.frame.posted;
    book.frame.posted = 0;
    book.Drain();
    state.ResumeTiming();
  }
  state.counters["batch_ms"] = 1000.0 * seconds / state.iterations() * kHeld / count;
  state.counters["posted"] = benchmark::Counter(static_cast<double>(posted), benchmark::Counter::kAvgIterations);
}

void Refresh(benchmark::State& state, bool pass) {
  Book& book = TheBook();
  const int count = pass ? kHeld : kSampled;
  book.Refresh(pass, count);
  book.Drain();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    book.Refresh(pass, count);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    book.Drain();
    state.ResumeTiming();
  }
  state.counters["refresh_ms"] = 1000.0 * seconds / state.iterations() * kHeld / count;
}

void BM_QuoteBatch_NoPass(benchmark::State& state) { QuoteBatch(state, false); }
void BM_QuoteBatch_Pass(benchmark::State& state) { QuoteBatch(state, true); }
void BM_Refresh_NoPass(benchmark::State& state) { Refresh(state, false); }
void BM_Refresh_Pass(benchmark::State& state) { Refresh(state, true); }

BENCHMARK(BM_QuoteBatch_NoPass)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_QuoteBatch_Pass)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Refresh_NoPass)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Refresh_Pass)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
