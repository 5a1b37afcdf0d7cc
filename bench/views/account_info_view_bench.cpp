// The positions pane over the subjects of BenchAccountInfo.h, with a real
// market view quoting every instrument.
//
// Timed: the fund account's 1069 (the handler with the rebuild, the totals
// and the registration post; the market view's handling of the registration
// with the quotes it posts back; the repaint), and its rebuild and totals on
// their own; the operation account's 1196 (handler, the redraw timer's
// totals, the registration, the repaint); the group's 1160 (handler,
// repaint); a header click sorting the fund account's rows. Baselines in the
// same run: the group's aggregates by a walk of the aggregates made so far
// against the keyed look-up the pane uses, both in aggregate order; per
// show, copying the subject's 2,000 positions without rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "BenchAccountInfo.h"
#include "BenchInstallation.h"
#include "BenchPaneTiming.h"
#include "CAccountInfoView.h"
#include "CKelvoReportControl.h"
#include "CMarketInfoView.h"
#include "PositionCells.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"
#include "RealAccount.h"
#include "RealGroup.h"
#include "WndMessageIds.h"
#include "WndSystem.h"

namespace {

using namespace accountinfo;

struct PaneWorld : World {
  PaneWorld() : World("account_info") {}
};

std::unique_ptr<PaneWorld> g_world;

// ---- a fund account ----

void BM_FundAccount_1069(benchmark::State& state) {
  PaneWorld& w = *g_world;
  const auto means = TimeSteps(
      state, [&] { w.Settle(); }, [&] { w.ShowFund(); }, [] { PaneWorld::PumpRegistration(); },
      [] { QApplication::processEvents(); });
  StepCounters(state, {"handler", "registration", "repaint"}, {means[0], means[1], means[2]});
  state.counters["rows"] = w.Rows();
  state.counters["registered"] = static_cast<double>(w.market->GetForwardedList().size());
  ReportPeakRss(state);
}

// The handler's rebuild (which ends with the totals) and the totals alone,
// the fund account shown.
void BM_FundAccount_RebuildAndTotals(benchmark::State& state) {
  PaneWorld& w = *g_world;
  w.ShowFund();
  w.Settle();
  const auto means = TimeSteps(
      state, [&] { w.Settle(); }, [&] { w.view->RebuildFundPositions(); }, [&] { w.view->RefreshTotals(); });
  StepCounters(state, {"rebuild", "totals"}, {means[0], means[1]});
  state.counters["rows"] = w.Rows();
}

void BM_FundAccount_HeaderSort(benchmark::State& state) {
  PaneWorld& w = *g_world;
  w.ShowFund();
  w.Settle();
  CKelvoReportColumn* column = w.view->GetColumns()[PositionColumns::PositionProfit];
  if (column == nullptr) {
    state.SkipWithError("no 持仓盈亏 column in list 8");
    return;
  }
  // Each click turns the order.
  RunHandlerAndRepaint(
      state, "ms", [] {}, [&] { w.view->GetPositionsGrid()->OnHeaderClick(column); });
  state.counters["rows"] = w.Rows();
  ReportPeakRss(state);
}

// ---- an operation account ----

void BM_OperationAccount_1196(benchmark::State& state) {
  PaneWorld& w = *g_world;
  w.ShowOperation();
  w.Settle();
  std::unique_ptr<PositionSnapshot> snapshot;
  const auto means = TimeSteps(
      state,
      [&] {
        w.Settle();
        snapshot = w.Snapshot();
      },
      [&] { w.Deliver(UM_RspAccountPositions, WndPayload(std::move(snapshot))); },
      [] { PaneWorld::PumpRegistration(); },
      [&] {
        w.timers.Fire(w.view->GetWnd(), CAccountInfoView::kRedrawTimer);
        WndSystem::Queue().Pump();
      },
      [] { QApplication::processEvents(); });
  StepCounters(state, {"handler", "registration", "totals", "repaint"}, {means[0], means[1], means[2], means[3]});
  state.counters["rows"] = w.Rows();
  state.counters["registered"] = static_cast<double>(w.market->GetForwardedList().size());
  ReportPeakRss(state);
}

// ---- a product group ----

void BM_Group_1160(benchmark::State& state) {
  PaneWorld& w = *g_world;
  const auto means = TimeSteps(
      state,
      [&] {
        // Another subject first, so that each show is a change.
        w.ShowFund();
        w.Settle();
      },
      [&] { w.ShowGroup(); }, [] { QApplication::processEvents(); });
  StepCounters(state, {"handler", "repaint"}, {means[0], means[1]});
  state.counters["rows"] = w.Rows();
  ReportPeakRss(state);
}

// The pane's keyed aggregation, or the baseline's walk of the aggregates
// made so far; the same aggregates in the same order.
using Aggregation = std::vector<std::unique_ptr<PositionInfo>> (*)(const std::vector<RealAccount*>&);

void BM_GroupAggregation(benchmark::State& state, Aggregation aggregate) {
  PaneWorld& w = *g_world;
  size_t aggregates = 0;
  const double each = TimeSteps(
      state, [] {}, [&] { aggregates = aggregate(w.group.m_vecMembers).size(); })[0];
  state.counters["ms"] = each * 1000;
  state.counters["aggregates"] = static_cast<double>(aggregates);
}

// ---- the floor of a show ----

void BM_Baseline_CopyThePositions(benchmark::State& state) {
  PaneWorld& w = *g_world;
  std::vector<std::unique_ptr<PositionInfo>> copies;
  const double each = TimeSteps(
      state, [&] { copies.clear(); },
      [&] {
        copies.reserve(kPositions);
        for (const auto& held : w.fund->GetPositions()) {
          auto copy = std::make_unique<PositionInfo>();
          copy->CopyFrom(*held.second);
          copies.push_back(std::move(copy));
        }
      })[0];
  benchmark::DoNotOptimize(copies.data());
  state.counters["ms"] = each * 1000;
  state.counters["copies"] = static_cast<double>(copies.size());
}

BENCHMARK(BM_FundAccount_1069)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FundAccount_RebuildAndTotals)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FundAccount_HeaderSort)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OperationAccount_1196)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Group_1160)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_GroupAggregation, keyed, &AggregateGroupPositions)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_GroupAggregation, baseline_linear, &AggregateGroupPositionsLinear)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_Baseline_CopyThePositions)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
