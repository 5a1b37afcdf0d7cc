// The accounts-at-risk pane under the money batches of 5,000 and of 20,000
// operation accounts (the benchmark's argument), in an offscreen 1200 x 800
// grid over the config.dat the build makes. Per account a batch makes the
// calls of the operation-account pane's money handling: the account risk
// evaluation (a raise of kind 1 and the clears of 2, 16 and 17) and the
// margin-limit check (a raise of 11 and a clear of 13); the whole batch is
// one batch of the pane, as the operation-account pane opens around a push.
//
// Timed, repaint included: a first batch that adds a row per account; a
// steady batch that rebuilds their texts; a batch that clears every row; a
// kind-7 clear of one instrument held by every state. Baseline in the same
// run, at both sizes: rebuilding every row of a grid of the same size (clear
// the table, add a row per state, repopulate once).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "AccountRiskBatch.h"
#include "AccountRiskEvent.h"
#include "AccountRiskKind.h"
#include "AccountRiskState.h"
#include "AccountRiskStateList.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CRiskAccountView.h"
#include "CRiskAccountViewWidget.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "KelvoDBLoader.h"
#include "Kelvo_Base.h"
#include "Kelvo_Log.h"
#include "ReportCell.h"
#include "ReportGridWidget.h"
#include "ReportPaneGrid.h"
#include "ReportRow.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndSystem.h"

namespace {

namespace K = AccountRiskKind;

// The accounts in the store; a benchmark pushes the first of them.
constexpr int kAccounts = 20000;

struct World : BenchInstallation {
  World() : BenchInstallation("risk") {
    accounts = std::make_unique<VirtualAccountManager>(&log);
    char id[32];
    for (int i = 0; i < kAccounts; ++i) {
      std::snprintf(id, sizeof id, "op%05d", i);
      auto* account = new VirtualAccount(nullptr, &log);
      account->accountId = id;
      account->positionBalance = 100000;
      accounts->AddVirtualAccount(account);
      all.push_back(account);
    }
    RiskAccountViewContext context;
    context.frame = &frame;
    context.db = db.get();
    context.log = &log;
    context.states = &states;
    context.virtualAccounts = accounts.get();
    view = std::make_unique<CRiskAccountView>(context);
    view->OnInitialUpdate();
    widget = std::make_unique<CRiskAccountViewWidget>(view.get());
    widget->resize(1200, 800);
    widget->show();
    QApplication::processEvents();

    // The baseline's grid: the same columns in a widget of the same size.
    baselinePane = std::make_unique<ReportPaneGrid>(&baselineGrid, 9, ReportPaneLayout::ReadShort,
                                                    ReportPaneLayout::WriteNothing);
    baselinePane->GetLayout().PrepareGrid();
    baselinePane->GetLayout().ReadColumns(*db, &log);
    baselineWidget = std::make_unique<ReportGridWidget>(&baselineGrid);
    baselineWidget->resize(1200, 800);
    baselineWidget->show();
    QApplication::processEvents();
    // One push in and out first, so that no benchmark pays for the first
    // paint of rows or the first growth of the heap.
    MoneyBatch(true, kAccounts);
    MoneyBatch(false, kAccounts);
  }
  ~World() {
    widget.reset();
    view.reset();
    states.Clear();
  }

  static std::unique_ptr<AccountRiskEvent> Event(VirtualAccount* account, int kind, const char* instrument = "") {
    auto event = std::make_unique<AccountRiskEvent>();
    std::memset(event.get(), 0, sizeof(*event));
    event->Account = account;
    event->AccountType = 2;
    event->Kind = kind;
    std::snprintf(event->InstrumentID, sizeof event->InstrumentID, "%s", instrument);
    return event;
  }
  // One money batch of the operation-account pane over the first accounts;
  // raise false clears all.
  void MoneyBatch(bool raise, int accounts) {
    {
      const AccountRiskBatch batch(&frame);
      for (int i = 0; i < accounts; ++i) {
        VirtualAccount* account = all[static_cast<size_t>(i)];
        if (raise)
          view->OnReciveRisk(Event(account, K::MarginCall));
        else
          view->OnReciveRiskCancel(Event(account, K::MarginCall));
        for (int kind : {K::ForceClose, K::MarginCallNear, K::ForceCloseNear})
          view->OnReciveRiskCancel(Event(account, kind));
        if (raise)
          view->OnReciveRisk(Event(account, K::TotalMarginLimit));
        else
          view->OnReciveRiskCancel(Event(account, K::TotalMarginLimit));
        view->OnReciveRiskCancel(Event(account, K::TotalMarginNear));
      }
    }
    QApplication::processEvents();
  }

  std::unique_ptr<VirtualAccountManager> accounts;
  std::vector<VirtualAccount*> all;
  AccountRiskStateList states;
  BenchFrame frame;
  std::unique_ptr<CRiskAccountView> view;
  std::unique_ptr<CRiskAccountViewWidget> widget;
  CKelvoReportControl baselineGrid;
  std::unique_ptr<ReportPaneGrid> baselinePane;
  std::unique_ptr<ReportGridWidget> baselineWidget;
};

std::unique_ptr<World> g_world;

void ReportShare(benchmark::State& state, double totalSeconds) {
  const double perBatch = totalSeconds / static_cast<double>(state.iterations());
  state.counters["ms"] = perBatch * 1000;
  state.counters["share_of_500ms_pct"] = perBatch / 0.5 * 100;
}

template <class Setup, class Timed, class Teardown>
void Run(benchmark::State& state, Setup setup, Timed timed, Teardown teardown) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setup();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    timed();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    teardown();
    state.ResumeTiming();
  }
  ReportShare(state, total);
  state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_FirstBatch_AddsARowPerAccount(benchmark::State& state) {
  World& w = *g_world;
  const int n = static_cast<int>(state.range(0));
  Run(state, [] {}, [&] { w.MoneyBatch(true, n); }, [&] { w.MoneyBatch(false, n); });
}

void BM_SteadyBatch_RebuildsTexts(benchmark::State& state) {
  World& w = *g_world;
  const int n = static_cast<int>(state.range(0));
  Run(state, [&] { w.MoneyBatch(true, n); }, [&] { w.MoneyBatch(true, n); }, [&] { w.MoneyBatch(false, n); });
}

void BM_ClearingBatch_RemovesEveryRow(benchmark::State& state) {
  World& w = *g_world;
  const int n = static_cast<int>(state.range(0));
  Run(state, [&] { w.MoneyBatch(true, n); }, [&] { w.MoneyBatch(false, n); }, [] {});
}

void BM_Kind7ClearOverEveryState(benchmark::State& state) {
  World& w = *g_world;
  const int n = static_cast<int>(state.range(0));
  Run(
      state,
      [&] {
        // As the operation-account pane's market-risk loop: one batch.
        {
          const AccountRiskBatch batch(&w.frame);
          for (int i = 0; i < n; ++i)
            w.view->OnReciveRisk(World::Event(w.all[static_cast<size_t>(i)], K::LowerLimitPrice, "m2409"));
        }
        QApplication::processEvents();
      },
      [&] {
        w.view->OnReciveRiskCancel(World::Event(nullptr, K::LowerLimitPrice, "m2409"));
        QApplication::processEvents();
      },
      [] {});
}

void BM_Baseline_RebuildEveryRow(benchmark::State& state) {
  World& w = *g_world;
  const int n = static_cast<int>(state.range(0));
  w.MoneyBatch(true, n);
  CKelvoReportColumns* columns = w.baselineGrid.GetColumns();
  Run(
      state, [] {},
      [&] {
        ReportTable* table = w.baselinePane->GetTable();
        table->Clear();
        for (int i = 0; i < w.states.GetCount(); ++i) {
          AccountRiskState* s = w.states.GetAt(i);
          auto* row = new ReportRow();
          row->SetBookmark(s);
          for (int c = 0; c < columns->GetAddedCount(); ++c) row->SetCell(columns->GetAdded(c), new ReportCell());
          if (columns->GetAddedCount() == 3) {
            row->GetCell(columns->GetAdded(0))->SetText("操作账户");
            row->GetCell(columns->GetAdded(1))->SetText(s->virtualAccount->accountId.c_str());
            row->GetCell(columns->GetAdded(2))->SetText(CRiskAccountView::BuildDetailText(*s, true));
          }
          table->AddRow(row);
        }
        w.baselinePane->Refresh();
        QApplication::processEvents();
      },
      [] {});
  w.MoneyBatch(false, n);
}

// The accounts of a push: what a desk has, and four times as many.
void PushSizes(benchmark::internal::Benchmark* b) {
  b->Arg(5000)->Arg(kAccounts)->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK(BM_FirstBatch_AddsARowPerAccount)->Apply(PushSizes);
BENCHMARK(BM_SteadyBatch_RebuildsTexts)->Apply(PushSizes);
BENCHMARK(BM_ClearingBatch_RemovesEveryRow)->Apply(PushSizes);
BENCHMARK(BM_Kind7ClearOverEveryState)->Apply(PushSizes);
BENCHMARK(BM_Baseline_RebuildEveryRow)->Apply(PushSizes);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
