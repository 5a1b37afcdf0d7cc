// The data manager's quote path at 5,000 operation and 5,000 fund accounts
// with 20 positions each over 1,000 instruments on five exchanges (every
// tenth an option on a futures instrument), every operation account with
// shares, a day and a night record of the 24-rule plan of the plan benchmark
// on real scopes (the quoted instrument, its product, its pool) and a
// price-limit record of the quoted product. The quoted instrument is held by
// 100 operation and 100 fund accounts. Beside the handler the same handler's
// steps with the plan walk as it was kept for reference (the baseline), a
// plain walk over every account's positions for the same quote, one
// account's evaluation, and the money-driven checks of every account. Then
// the unthrottled price message of each shown kind, a stream of 20,000 of them
// through the queue against the same messages to a type without a handler,
// and one batch of 5,000 money records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AdmMsg.h"
#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "DataManager.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "InvestorMoneyList.h"
#include "MarketInfo.h"
#include "PositionInfo.h"
#include "ProductLimitRiskCheck.h"
#include "ProfitRatioRiskCheck.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReferencePlanWalk.h"
#include "TwentyFourRulePlan.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountRisk.h"
#include "VirtualRiskPlanManager.h"
#include "WndMessage.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistry.h"
#include "WndSystem.h"

namespace {

constexpr int kPositionsPerAccount = 20;
constexpr int kInstruments = 1000;
constexpr int kProducts = 100;
constexpr int kGroupSize = 50;
constexpr int kQuotedInstrument = 8;
constexpr const char* kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE"};
constexpr const char* kOutsideWindows = "10:00:00";
constexpr const char* kInsideWindows = "14:55:00";

class Drain : public WndReceiver {
 public:
  void OnWndMessage(WndMessage& message) override {
    ++count;
    message.record.Reset();
  }
  int64_t count = 0;
};

std::string Id(const char* prefix, int i) {
  char id[16];
  std::snprintf(id, sizeof id, "%s%05d", prefix, i);
  return id;
}
std::string InstrumentId(int i) { return Id("i", i); }
bool IsOptionIndex(int i) { return i % 10 == 9; }

struct Desk {
  explicit Desk(int accounts) : accountCount(accounts) {
    wnd = WndSystem::Registry().Register(&drain);
    shared.ServerTime = PublicData::ParseTimeOfDay("10:00:00");
    for (int i = 0; i < kInstruments; ++i) {
      auto* instrument = new InstrumentInfo;
      CopyText(instrument->InstrumentID, InstrumentId(i).c_str());
      CopyText(instrument->ProductID, Id("p", i % kProducts).c_str());
      CopyText(instrument->ExchangeID, kExchanges[(i % kProducts) % 5]);
      instrument->PriceTick = 1;
      instrument->VolumeMultiple = 10;
      instrument->InstrumentType = IsOptionIndex(i) ? '2' : '1';
      if (IsOptionIndex(i)) CopyText(instrument->UnderlyingInstrID, InstrumentId(i - 1).c_str());
      instrument->SetMarketPrices(3000, 3000, 3000, 3000, 3300, 2700);
      instruments.AddInstrument(instrument);
    }
    instruments.LinkOptionUnderlyings();
    SetApplicationObjects(&instruments, &shared, nullptr);
    dm.SetNames("14:50:00-15:00:00", "14:50:00-15:15:00", "00:50:00-02:30:00");
    dm.Init(nullptr, nullptr, &shared, &instruments);
    const std::string quotedId = InstrumentId(kQuotedInstrument);
    const std::string quotedProduct = Id("p", kQuotedInstrument % kProducts);
    for (const RiskPlanField& rule : TwentyFourRulePlan(1, quotedId, quotedProduct))
      dm.GetPlanStore()->AddRiskPlan(rule);
    PoolInfoField pool{};
    pool.PoolId = 1;
    CopyText(pool.PoolName, "pool");
    CopyText(pool.Instrument, quotedProduct.c_str());
    pool.IsProduct = 1;
    dm.GetPlanStore()->GetPoolManager()->AddPool(pool);
    for (int a = 0; a < accounts; ++a) {
      const std::string id = Id("v", a);
      auto account = std::make_unique<VirtualAccount>(&instruments, nullptr);
      account->accountId = id.c_str();
      account->DanimicProfit = 1000000;
      account->shares = 1000000;
      for (int k = 0; k < kPositionsPerAccount; ++k) account->AddPosition(MakePosition(id, a, k).release());
      dm.VirAccToQueue(std::move(account));
      NetValue2RiskPlanField band{};
      CopyText(band.InvestorID, id.c_str());
      band.AccountType = '0';
      band.NetValueArea[0] = 0;
      band.NetValueArea[1] = 100;
      band.IsToAll = 2;
      band.RiskPlanId = 1;
      band.Dis = 1;
      for (PlanDayType list : {PlanDayType::Day, PlanDayType::Night}) {
        band.DayType = static_cast<int>(list);
        dm.GetPlanStore()->AddRiskPlanApplyInfo(band, list);
      }
      ProductLimitForbidField limit{};
      CopyText(limit.AccountID, id.c_str());
      CopyText(limit.ProductID, quotedProduct.c_str());
      limit.Direction = a % 2 ? '1' : '0';
      limit.ForceHighLimit = limit.ForceLowLimit = 2;
      limit.WarnHighLimit = limit.WarnLowLimit = 5;
      dm.ProductLimitToQueue(limit);

      RealAccount fund(&instruments);
      fund.accountId = Id("f", a).c_str();
      AccountGroupField link{};
      CopyText(link.GroupName, Id("g", a / kGroupSize).c_str());
      fund.AddGroupLink(link);
      dm.RealAccToQueue(fund);
    }
    RunQueued();
    for (const auto& [id, account] : dm.GetVirAccounts()->GetAccounts())
      for (const auto& position : account->positions) dm.AddPositionIndex(position.get());
    int a = 0;
    for (const auto& [id, account] : dm.GetRealAccounts()->GetAccounts()) {
      for (int k = 0; k < kPositionsPerAccount; ++k) {
        std::unique_ptr<PositionInfo> position = MakePosition(id, a, k);
        PositionInfo* held = position.get();
        if (account->AddPosition(position.release())) dm.AddPositionIndex(held);
      }
      ++a;
    }
    for (int i = 0; i < accounts; ++i) {
      VirtualAccountRisk* risk = dm.FindRisk(Id("v", i).c_str());
      risk->Shares = 1000000;
      risk->NetValue = 1;
      risk->TotalNetValue = risk->DynamicEquity = risk->PreNetValue = 1000000;
      accountIds.push_back(Id("v", i));
    }
    dm.SetAccInfoWndToQueue(wnd);
    dm.SetVirAccWndToQueue(wnd);
    dm.SetRiskWndToQueue(wnd);
    dm.SetProductLimitWndToQueue(wnd);
    RunQueued();
    // The quoted instrument is futures with options on it.
    CopyText(quote.m_DepthMarketData.InstrumentID, quotedId.c_str());
    CopyText(quote.m_DepthMarketData.UpdateTime, kOutsideWindows);
  }
  ~Desk() {
    SetApplicationObjects(nullptr, nullptr, nullptr);
    WndSystem::Registry().Unregister(wnd);
  }

  std::unique_ptr<PositionInfo> MakePosition(const std::string& accountId, int a, int k) {
    const int i = (a * 7 + k * 50) % kInstruments;
    auto position = std::make_unique<PositionInfo>();
    CopyText(position->AccountID, accountId.c_str());
    CopyText(position->InstrumentID, InstrumentId(i).c_str());
    position->Direction = k % 2 ? '1' : '0';
    position->SpecVolume = position->Volume = 2;
    position->PositionPrice = position->OpenPrice = 3000;
    position->Margin = 1000.0 * (1 + (i + k) % 7);
    position->MarketValue = 3000.0 * position->Volume * 10;
    position->Instrument = instruments.FindInstrument(position->InstrumentID);
    CopyText(position->ProductID, position->Instrument->ProductID);
    return position;
  }

  void RunQueued() {
    while (std::unique_ptr<AdmMsg> message = dm.TakeQueued()) dm.Dispatch(*message);
    WndSystem::Queue().Pump();
  }

  // The server time of the application and of the data manager's copy.
  void SetTime(const char* time) {
    shared.ServerTime = PublicData::ParseTimeOfDay(time);
    dm.GetSharedData()->ServerTime = shared.ServerTime;
    CopyText(quote.m_DepthMarketData.UpdateTime, time);
  }

  // A new price each call, so every position is recomputed.
  MarketInfo& NextQuote() {
    price = price >= 3100 ? 3000 : price + 1;
    quote.m_DepthMarketData.LastPrice = price;
    return quote;
  }

  int accountCount;
  Drain drain;
  WndHandle wnd = 0;
  PublicData shared;
  InstrumentManager instruments{nullptr, nullptr, nullptr};
  DataManager dm;
  MarketInfo quote;
  double price = 3000;
  std::vector<std::string> accountIds;  // ascending, as the engine's map
};

const char* TimeOf(const benchmark::State& state) { return state.range(0) != 0 ? kInsideWindows : kOutsideWindows; }

Desk& TheDesk(int accounts) {
  static std::map<int, Desk*> desks;
  Desk*& desk = desks[accounts];
  if (desk == nullptr) desk = new Desk(accounts);
  return *desk;
}

// The whole type-0 handler; argument 1 inside the closing windows.
void BM_QuoteHandler(benchmark::State& state) {
  Desk& desk = TheDesk(5000);
  desk.SetTime(TimeOf(state));
  for (auto _ : state) {
    desk.dm.RtnMarketToQueue(&desk.NextQuote());
    desk.RunQueued();
  }
  desk.SetTime(kOutsideWindows);
  state.counters["holders"] = static_cast<double>(
      desk.dm.GetPositionsByInstrument().at(desk.quote.m_DepthMarketData.InstrumentID).size());
}
BENCHMARK(BM_QuoteHandler)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The baseline: the handler's steps with the plan walk over every account
// with shares as it was kept for reference.
void BM_QuoteHandlerReferenceWalk(benchmark::State& state) {
  Desk& desk = TheDesk(5000);
  const char* time = TimeOf(state);
  desk.SetTime(time);
  InstrumentInfo* instrument = desk.instruments.FindInstrument(desk.quote.m_DepthMarketData.InstrumentID);
  for (auto _ : state) {
    MarketInfo& quote = desk.NextQuote();
    desk.dm.UpdatePositionsOnQuote(quote);
    desk.dm.GetProfitRatioCheck()->CheckProfitRatioRisk(quote, *instrument);
    reference::CheckAccountPlans(desk.dm, desk.accountIds, instrument->InstrumentID, instrument->ProductID, time);
    desk.dm.GetProductLimitCheck()->CheckProductLimit(quote, *instrument);
    WndSystem::Queue().Pump();
  }
  desk.SetTime(kOutsideWindows);
}
BENCHMARK(BM_QuoteHandlerReferenceWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_UpdatePositionsOnQuote(benchmark::State& state) {
  Desk& desk = TheDesk(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    desk.dm.UpdatePositionsOnQuote(desk.NextQuote());
    WndSystem::Queue().Pump();
  }
  state.counters["positions"] =
      static_cast<double>(desk.dm.GetPositionsByInstrument().at(desk.quote.m_DepthMarketData.InstrumentID).size());
}
BENCHMARK(BM_UpdatePositionsOnQuote)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Step 5 of the handler alone (the engine's, or the kept walk), and one
// account's evaluation of the quote, accounts in turn.
enum class PlanStep { Engine, Reference, OneAccount };

void QuotePlanStep(benchmark::State& state, PlanStep step) {
  Desk& desk = TheDesk(5000);
  const char* time = TimeOf(state);
  desk.SetTime(time);
  const DepthMarketData& depth = desk.quote.m_DepthMarketData;
  const char* productId = desk.instruments.FindInstrument(depth.InstrumentID)->ProductID;
  size_t at = 0;
  for (auto _ : state) {
    switch (step) {
      case PlanStep::Engine:
        desk.dm.CheckAccountPlans(depth.InstrumentID, productId, time, &depth);
        break;
      case PlanStep::Reference:
        reference::CheckAccountPlans(desk.dm, desk.accountIds, depth.InstrumentID, productId, time);
        break;
      case PlanStep::OneAccount: {
        VirtualAccountRisk* risk = desk.dm.FindRisk(desk.accountIds[at].c_str());
        benchmark::DoNotOptimize(
            risk->CheckRiskPlan(depth.InstrumentID, productId, time, &depth, desk.dm.GetPlanStore()));
        at = (at + 1) % desk.accountIds.size();
        break;
      }
    }
  }
  desk.SetTime(kOutsideWindows);
}
void BM_CheckAccountPlans(benchmark::State& state) { QuotePlanStep(state, PlanStep::Engine); }
void BM_ReferenceWalk(benchmark::State& state) { QuotePlanStep(state, PlanStep::Reference); }
void BM_OneAccountQuote(benchmark::State& state) { QuotePlanStep(state, PlanStep::OneAccount); }
BENCHMARK(BM_CheckAccountPlans)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneAccountQuote)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What a money push checks of an account (types 19, 14, 2 for every held
// instrument and 25), for every account.
void BM_MoneyChecksAllAccounts(benchmark::State& state) {
  Desk& desk = TheDesk(5000);
  VirtualRiskPlanManager* store = desk.dm.GetPlanStore();
  for (auto _ : state) {
    for (const std::string& id : desk.accountIds) {
      VirtualAccountRisk* risk = desk.dm.FindRisk(id.c_str());
      risk->CheckAbsExposureValueRules(store);
      risk->CheckPositionMarginRules(store);
      desk.dm.CheckAccountPositionValues(id.c_str());
      desk.dm.CheckSumExposureMargin(id.c_str());
    }
  }
}
BENCHMARK(BM_MoneyChecksAllAccounts)->Unit(benchmark::kMillisecond);

// The baseline: every account's positions visited for the one quote.
void BM_WalkEveryPosition(benchmark::State& state) {
  Desk& desk = TheDesk(5000);
  const char* quoted = desk.quote.m_DepthMarketData.InstrumentID;
  for (auto _ : state) {
    int matched = 0;
    for (const auto& [id, account] : desk.dm.GetVirAccounts()->GetAccounts())
      for (const auto& position : account->positions) matched += std::strcmp(position->InstrumentID, quoted) == 0;
    for (const auto& [id, account] : desk.dm.GetRealAccounts()->GetAccounts())
      for (const auto& [key, position] : account->GetPositions())
        matched += std::strcmp(position->InstrumentID, quoted) == 0;
    benchmark::DoNotOptimize(matched);
  }
}
BENCHMARK(BM_WalkEveryPosition)->Unit(benchmark::kMicrosecond);

// Type 66 for the shown kind: 0 operation account, 1 fund account, 2 a group of 50 fund accounts.
void BM_ShownPrice(benchmark::State& state) {
  Desk& desk = TheDesk(5000);
  const int kind = static_cast<int>(state.range(0));
  // Account 0 holds instrument 0 (k = 0); group g00000 holds it through its members 0, 10, 20 ...
  desk.dm.ChangeAccInfo(kind, kind == 0 ? "v00000" : kind == 1 ? "f00000" : "g00000");
  desk.RunQueued();
  MarketInfo price;
  CopyText(price.m_DepthMarketData.InstrumentID, InstrumentId(0).c_str());
  for (auto _ : state) {
    price.m_DepthMarketData.LastPrice = desk.NextQuote().m_DepthMarketData.LastPrice;
    desk.dm.RtnMarketPriceToQueue(&price);
    desk.RunQueued();
  }
}
BENCHMARK(BM_ShownPrice)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// 20,000 price messages queued, then handled: the rate the thread sustains.
void StreamPrices(benchmark::State& state, bool handled) {
  Desk& desk = TheDesk(5000);
  desk.dm.ChangeAccInfo(0, "v00000");
  desk.RunQueued();
  MarketInfo price;
  CopyText(price.m_DepthMarketData.InstrumentID, InstrumentId(0).c_str());
  constexpr int kMessages = 20000;
  for (auto _ : state) {
    for (int n = 0; n < kMessages; ++n) {
      price.m_DepthMarketData.LastPrice = 3000 + n % 100;
      desk.dm.RtnMarketPriceToQueue(&price);
    }
    while (std::unique_ptr<AdmMsg> message = desk.dm.TakeQueued()) {
      // The baseline takes and frees the same messages, as an empty handler would.
      if (handled) desk.dm.Dispatch(*message);
    }
    WndSystem::Queue().Pump();
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
void BM_PriceStream(benchmark::State& state) { StreamPrices(state, true); }
void BM_PriceStreamEmptyHandler(benchmark::State& state) { StreamPrices(state, false); }
BENCHMARK(BM_PriceStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriceStreamEmptyHandler)->Unit(benchmark::kMillisecond);

// One pushed batch of every operation account's money.
void BM_MoneyBatch(benchmark::State& state) {
  Desk& desk = TheDesk(5000);
  InvestorMoneyList list;
  for (int a = 0; a < desk.accountCount; ++a) {
    InvestorMoneyField money{};
    CopyText(money.AccountID, Id("v", a).c_str());
    money.PreBalance = 1000000;
    money.CurrMargin = 100000;
    money.PositionProfit = 5000;
    money.MarketValue = 1050000;
    list.UpsertMoney(money);
  }
  for (auto _ : state) {
    desk.dm.RtnMonToQueue(list);
    desk.RunQueued();
  }
}
BENCHMARK(BM_MoneyBatch)->Unit(benchmark::kMillisecond);

}  // namespace
