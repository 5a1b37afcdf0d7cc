// The data manager's quote path over the book of BenchDesk.h (5,000
// operation and 5,000 fund accounts, 20 positions each over 1,000
// instruments, the quoted instrument held by 100 of each), every instrument
// quoted once first. The whole quote handler beside the same handler with
// the plan walk as it was kept for reference (the baseline: every account
// evaluates every quote), its steps, a plain walk over every account's
// positions for the same quote, one account's evaluation, the money-driven
// checks of every account and one full pass of every account in its slices.
// Then the unthrottled price message of each shown kind, a stream of 20,000
// of them through the queue against the same messages to a type without a
// handler, and one batch of 5,000 money records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdmMsg.h"
#include "BenchDesk.h"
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

using namespace riskbench;

const char* TimeOf(const benchmark::State& state) { return state.range(0) != 0 ? kInsideWindows : kOutsideWindows; }

BenchDesk& TheDesk(int accounts) {
  static std::map<int, BenchDesk*> desks;
  BenchDesk*& desk = desks[accounts];
  if (desk == nullptr) {
    desk = new BenchDesk(accounts);
    desk->QuoteEveryInstrument();
  }
  desk->MakeCurrent();
  return *desk;
}

// The whole type-0 handler; argument 1 inside the closing windows. The
// baseline is the same handler with the plan walk as it was kept for
// reference: every account with shares evaluates every quote.
void QuoteHandler(benchmark::State& state, bool referenceWalk) {
  BenchDesk& desk = TheDesk(5000);
  desk.SetTime(TimeOf(state));
  if (referenceWalk) {
    desk.dm.SetQuotePlanWalk([&desk](const char* instrumentId, const char* productId, const char* timeText) {
      reference::CheckAccountPlans(desk.dm, desk.accountIds, instrumentId, productId, timeText);
    });
  }
  for (auto _ : state) {
    desk.dm.RtnMarketToQueue(&desk.NextQuote());
    desk.RunQueued();
  }
  desk.dm.SetQuotePlanWalk(nullptr);
  desk.SetTime(kOutsideWindows);
  state.counters["holders"] = static_cast<double>(
      desk.dm.GetPositionsByInstrument().at(desk.quote.m_DepthMarketData.InstrumentID).size());
}
void BM_QuoteHandler(benchmark::State& state) { QuoteHandler(state, false); }
void BM_QuoteHandlerReferenceWalk(benchmark::State& state) { QuoteHandler(state, true); }
BENCHMARK(BM_QuoteHandler)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuoteHandlerReferenceWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One full pass over the 5,000 operation accounts, its type-71 slices run one
// after the other as the thread would with nothing else queued; argument 1
// inside the closing windows. The views' pump is the user-interface thread's
// work and stays out of the time.
void BM_FullPass(benchmark::State& state) {
  BenchDesk& desk = TheDesk(5000);
  desk.SetTime(TimeOf(state));
  int64_t slices = 0;
  double largestSlice = 0;
  const uint64_t passesBefore = desk.dm.GetFullPassCount();
  for (auto _ : state) {
    desk.dm.RequestFullPass();
    while (std::unique_ptr<AdmMsg> message = desk.dm.TakeQueued()) {
      const auto begin = std::chrono::steady_clock::now();
      desk.dm.Dispatch(*message);
      largestSlice =
          std::max(largestSlice, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
      ++slices;
    }
    state.PauseTiming();
    WndSystem::Queue().Pump();
    state.ResumeTiming();
  }
  if (desk.dm.GetFullPassCount() - passesBefore != static_cast<uint64_t>(state.iterations()))
    state.SkipWithError("a full pass did not end");
  desk.SetTime(kOutsideWindows);
  state.counters["slices"] = static_cast<double>(slices) / static_cast<double>(state.iterations());
  state.counters["largest_slice_us"] = largestSlice * 1e6;
}
BENCHMARK(BM_FullPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UpdatePositionsOnQuote(benchmark::State& state) {
  BenchDesk& desk = TheDesk(static_cast<int>(state.range(0)));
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
  BenchDesk& desk = TheDesk(5000);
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
// Argument 0: each check in an evaluation of its own. Argument 1: as the
// money handlers run them, in one evaluation of the account that ends with
// its plan evaluation.
void BM_MoneyChecksAllAccounts(benchmark::State& state) {
  BenchDesk& desk = TheDesk(5000);
  VirtualRiskPlanManager* store = desk.dm.GetPlanStore();
  const bool asHandlers = state.range(0) != 0;
  for (auto _ : state) {
    for (const std::string& id : desk.accountIds) {
      VirtualAccountRisk* risk = desk.dm.FindRisk(id.c_str());
      std::optional<VirtualAccountRisk::EvaluationScope> evaluation;
      if (asHandlers) evaluation.emplace(*risk);
      risk->CheckAbsExposureValueRules(store);
      risk->CheckPositionMarginRules(store);
      desk.dm.CheckAccountPositionValues(id.c_str());
      desk.dm.CheckSumExposureMargin(id.c_str());
      if (asHandlers) desk.dm.EvaluateAccount(*risk);
    }
  }
}
BENCHMARK(BM_MoneyChecksAllAccounts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline: every account's positions visited for the one quote.
void BM_WalkEveryPosition(benchmark::State& state) {
  BenchDesk& desk = TheDesk(5000);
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
  BenchDesk& desk = TheDesk(5000);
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
  BenchDesk& desk = TheDesk(5000);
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

// One pushed batch of every operation account's money, each account's plan
// evaluated after it.
void BM_MoneyBatch(benchmark::State& state) {
  BenchDesk& desk = TheDesk(5000);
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
