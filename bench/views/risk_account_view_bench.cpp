// The accounts-at-risk pane under the money batches of 5,000 operation
// accounts, in an offscreen 1200 x 800 grid over the config.dat the build
// makes. Per account a batch makes the calls of the operation-account pane's
// money handling: the account risk evaluation (a raise of kind 1 and the
// clears of 2, 16 and 17) and the margin-limit check (a raise of 11 and a
// clear of 13).
//
// Timed, repaint included: a first batch that adds 5,000 rows; a steady
// batch that rebuilds their texts; a batch that clears every row; a kind-7
// clear of one instrument held by all 5,000 states. Baseline in the same
// run: rebuilding every row of a grid of the same size (clear the table, add
// a row per state, repopulate once).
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

constexpr int kAccounts = 5000;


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
  // One money batch of the operation-account pane; raise false clears all.
  void MoneyBatch(bool raise) {
    for (VirtualAccount* account : all) {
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
  state.counters["rows"] = kAccounts;
}

void BM_FirstBatch_Adds5000Rows(benchmark::State& state) {
  World& w = *g_world;
  Run(state, [] {}, [&] { w.MoneyBatch(true); }, [&] { w.MoneyBatch(false); });
}

void BM_SteadyBatch_RebuildsTexts(benchmark::State& state) {
  World& w = *g_world;
  Run(state, [&] { w.MoneyBatch(true); }, [&] { w.MoneyBatch(true); }, [&] { w.MoneyBatch(false); });
}

void BM_ClearingBatch_RemovesEveryRow(benchmark::State& state) {
  World& w = *g_world;
  Run(state, [&] { w.MoneyBatch(true); }, [&] { w.MoneyBatch(false); }, [] {});
}

void BM_Kind7ClearOver5000States(benchmark::State& state) {
  World& w = *g_world;
  Run(
      state,
      [&] {
        for (VirtualAccount* account : w.all) w.view->OnReciveRisk(World::Event(account, K::LowerLimitPrice, "m2409"));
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
  w.MoneyBatch(true);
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
  w.MoneyBatch(false);
}

BENCHMARK(BM_FirstBatch_Adds5000Rows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SteadyBatch_RebuildsTexts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ClearingBatch_RemovesEveryRow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Kind7ClearOver5000States)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Baseline_RebuildEveryRow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
