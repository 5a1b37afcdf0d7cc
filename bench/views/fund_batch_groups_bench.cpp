// The fund-account pane's batch-group grid over 5,000 fund accounts in 500
// batch groups of 10, list 6 as shipped, in an offscreen 1200 x 800 widget
// over the config.dat the build makes.
//
// Timed, with the repaint that follows, and as a share of the 500 ms push
// period:
// - 展开所有 over 500 collapsed groups (a rescan from the top and a repopulate
//   after each expansion), against one scan of the groups inserting every
//   member's row and one populate of the grid (the baseline below);
// - one money push (1025) changing all 5,000 accounts with the batch grid
//   shown and every group expanded, with five group dialogs open (each shows
//   its group again), against the same push with none open;
// - in page mode a tab click (the grid refilled with its group), and
//   ReloadBatchGroups in page mode (the first group's page, the 500 tabs
//   measured again) and without it (every group row again, after all were
//   expanded).
// The dialogs are opened from the tabs in page mode; the pane then leaves
// page mode through its reload, which keeps them open.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "BatchAccountGroup.h"
#include "BenchFundPane.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CRealAccountView.h"
#include "CRealGroupInfoDlg.h"
#include "InvestorMoneyList.h"
#include "PaneRow.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReportCell.h"
#include "ReportRecord.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace {

constexpr int kAccounts = 5000;
constexpr int kGroups = 500;
constexpr int kGroupSize = kAccounts / kGroups;
constexpr int kDialogs = 5;
constexpr int kGroupPageOption = 13;

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct World : BenchFundPane {
  // paged: the pane stays in group page mode; otherwise it leaves it with
  // kDialogs group dialogs open and every group expanded.
  explicit World(bool paged) : BenchFundPane("fund_groups"), pages(paged) {
    char id[16];
    for (int i = 0; i < kAccounts; ++i) {
      std::snprintf(id, sizeof id, "f%05d", i);
      AddAccount(id);
    }
    for (int g = 0; g < kGroups; ++g) {
      BatchAccountGroup group;
      std::snprintf(id, sizeof id, "group%03d", g);
      group.name = id;
      for (int i = g * kGroupSize; i < (g + 1) * kGroupSize; ++i) group.members.push_back(all[i]);
      accounts->AddBatchGroup(group);
    }
    db->Execute("delete from systemconfig where id=13");
    db->Execute("insert into systemconfig(id,value,valuestr) values(13,1,' ')");
    MakeView();
    MoneyBatch();
    EndFlashes();
    view->OnCheckButton();
    view->PreTranslateMessage({});
    widget->SyncWithView();
    QApplication::processEvents();
    if (paged) return;

    // The first tab's group each time: an opened group leaves the strip.
    while (view->GetGroupDialogs().size() < kDialogs) {
      const int first = CRealAccountView::kFirstTab + 1;
      view->OnTabClick(first);
      view->PreTranslateMessage({CRealAccountView::PaneInput::LButtonDblClk, first, 0, 0});
    }
    system->GetConfig(kGroupPageOption)->value = 0;
    view->LoadGroupPageMode();
    view->ReloadBatchGroups();
    view->OnSize(1200, 800);
    view->OnExpandAll();
    widget->SyncWithView();
    QApplication::processEvents();
    EndFlashes();
  }
  // The baseline's rows go with the view, before their registry.
  ~World() {
    widget.reset();
    view.reset();
  }

  // Every account's money changed: one push batch, built untimed.
  std::unique_ptr<InvestorMoneyList> Batch() {
    shift += 1;
    auto list = std::make_unique<InvestorMoneyList>();
    for (RealAccount* account : all) list->UpsertMoney(Money(*account, shift));
    return list;
  }
  void Deliver(std::unique_ptr<InvestorMoneyList> list) {
    BenchFundPane::Deliver(UM_RtnInvestorMoney, WndPayload(std::move(list)));
  }
  void MoneyBatch() {
    Deliver(Batch());
    QApplication::processEvents();
  }
  bool AllExpanded() const {
    for (const auto& entry : accounts->GetBatchGroups())
      if (entry.second->expanded == 0) return false;
    return true;
  }
  // Every group row collapsed (展开所有 when all are expanded), repainted.
  void CollapseAll() {
    if (!AllExpanded()) {
      for (const auto& entry : accounts->GetBatchGroups()) entry.second->expanded = 0;
      view->ReloadBatchGroups();
    } else {
      view->OnExpandAll();
    }
    QApplication::processEvents();
    EndFlashes();
  }
  void ExpandAll() {
    if (!AllExpanded() || view->GetBatchTable()->GetRowCount() < kAccounts + kGroups) {
      CollapseAll();
      view->OnExpandAll();
    }
    QApplication::processEvents();
    EndFlashes();
  }

  bool pages;
  // The baseline's rows, numbered apart from the pane's own.
  PaneRow::Registry baselineRows;
  uint32_t baselineNumber = 0;
  double shift = 0;
};

std::unique_ptr<World> g_world;

World& WorldOf(bool paged) {
  if (g_world == nullptr || g_world->pages != paged) {
    g_world.reset();
    g_world = std::make_unique<World>(paged);
  }
  return *g_world;
}

void Report(benchmark::State& state, double handler, double repaint) {
  const double n = static_cast<double>(state.iterations());
  state.counters["handler_ms"] = handler / n * 1000;
  state.counters["repaint_ms"] = repaint / n * 1000;
  state.counters["ms"] = (handler + repaint) / n * 1000;
  state.counters["share_of_500ms_pct"] = (handler + repaint) / n / 0.5 * 100;
}

// Per iteration: setup untimed, then the step and the repaint it caused.
template <class Setup, class Step>
void RunStep(benchmark::State& state, Setup setup, Step step) {
  double handler = 0, repaint = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setup();
    state.ResumeTiming();
    const auto start = Clock::now();
    step();
    handler += Since(start);
    const auto painted = Clock::now();
    QApplication::processEvents();
    repaint += Since(painted);
  }
  Report(state, handler, repaint);
}

// The baseline of 展开所有: one scan of the group rows, each followed at once
// by its members' rows, filled, then one populate of the grid.
void ExpandAllInOnePass(World& w) {
  ReportTable* table = w.view->GetBatchTable();
  CKelvoReportColumns* columns = w.view->GetBatchGrid()->GetColumns();
  const int count = w.view->GetBatchLayout().GetColumnCount();
  for (int i = 0; i < table->GetRowCount();) {
    ReportRow* row = table->GetRow(i++);
    if (CRealAccountView::KindOf(row) != CRealAccountView::GroupRow) continue;
    auto* group = static_cast<BatchAccountGroup*>(row->GetBookmark());
    group->expanded = 1;
    for (RealAccount* member : group->members) {
      auto* added = new PaneRow(member, CRealAccountView::AccountRow, &w.baselineRows, ++w.baselineNumber);
      for (int c = 0; c < count; ++c) added->SetCell(columns->GetAt(c), new ReportCell());
      table->InsertRow(i++, added);
      w.view->FillBatchAccountRow(added, member);
    }
  }
  CKelvoReportControl* grid = w.view->GetBatchGrid();
  grid->SetVirtualMode(new ReportRecord(table, table->GetColumnCount()), table->GetRowCount(), 0);
  grid->Populate();
}

void BM_ExpandAll_500CollapsedGroups(benchmark::State& state) {
  World& w = WorldOf(false);
  RunStep(state, [&] { w.CollapseAll(); }, [&] { w.view->OnExpandAll(); });
  state.counters["batch_rows"] = w.view->GetBatchTable()->GetRowCount();
}

void BM_Baseline_OneScanOnePopulate(benchmark::State& state) {
  World& w = WorldOf(false);
  RunStep(state, [&] { w.CollapseAll(); }, [&] { ExpandAllInOnePass(w); });
  state.counters["batch_rows"] = w.view->GetBatchTable()->GetRowCount();
}

void RunPush(benchmark::State& state, World& w) {
  w.ExpandAll();
  std::unique_ptr<InvestorMoneyList> batch;
  RunStep(
      state,
      [&] {
        w.EndFlashes();
        batch = w.Batch();
      },
      [&] { w.Deliver(std::move(batch)); });
  w.EndFlashes();
  state.counters["batch_rows"] = w.view->GetBatchTable()->GetRowCount();
  state.counters["dialogs"] = static_cast<double>(w.view->GetGroupDialogs().size());
}

void BM_Push_Expanded_FiveGroupDialogs(benchmark::State& state) {
  World& w = WorldOf(false);
  if (w.view->GetGroupDialogs().size() != kDialogs) {
    state.SkipWithError("the group dialogs are closed");
    return;
  }
  RunPush(state, w);
}

void BM_Push_Expanded_NoDialog_Baseline(benchmark::State& state) {
  World& w = WorldOf(false);
  // Each dialog's cancel posts 1168, which closes it.
  while (!w.view->GetGroupDialogs().empty()) {
    w.view->GetGroupDialogs().front()->OnCancel();
    WndSystem::Queue().Pump();
  }
  QApplication::processEvents();
  RunPush(state, w);
}

void BM_ReloadBatchGroups_AllExpanded(benchmark::State& state) {
  World& w = WorldOf(false);
  RunStep(state, [&] { w.ExpandAll(); }, [&] { w.view->ReloadBatchGroups(); });
  state.counters["batch_rows"] = w.view->GetBatchTable()->GetRowCount();
}

void BM_TabClick_PageMode(benchmark::State& state) {
  World& w = WorldOf(true);
  int n = 0;
  RunStep(state, [] {}, [&] { w.view->OnTabClick(CRealAccountView::kFirstTab + 1 + n++ % kGroups); });
  state.counters["tabs"] = static_cast<double>(w.view->GetPageTabs().size());
  state.counters["batch_rows"] = w.view->GetBatchTable()->GetRowCount();
}

void BM_ReloadBatchGroups_PageMode(benchmark::State& state) {
  World& w = WorldOf(true);
  RunStep(state, [] {}, [&] { w.view->ReloadBatchGroups(); });
  state.counters["tabs"] = static_cast<double>(w.view->GetPageTabs().size());
  state.counters["batch_rows"] = w.view->GetBatchTable()->GetRowCount();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // In this order: the pushes with the dialogs open before the one that closes them.
  for (auto [name, run, iterations] :
       {std::tuple{"BM_ExpandAll_500CollapsedGroups", &BM_ExpandAll_500CollapsedGroups, 5},
        std::tuple{"BM_Baseline_OneScanOnePopulate", &BM_Baseline_OneScanOnePopulate, 5},
        std::tuple{"BM_Push_Expanded_FiveGroupDialogs", &BM_Push_Expanded_FiveGroupDialogs, 10},
        std::tuple{"BM_Push_Expanded_NoDialog_Baseline", &BM_Push_Expanded_NoDialog_Baseline, 10},
        std::tuple{"BM_ReloadBatchGroups_AllExpanded", &BM_ReloadBatchGroups_AllExpanded, 5},
        std::tuple{"BM_TabClick_PageMode", &BM_TabClick_PageMode, 50},
        std::tuple{"BM_ReloadBatchGroups_PageMode", &BM_ReloadBatchGroups_PageMode, 10}})
    benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->Iterations(iterations);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_world.reset();
  return 0;
}
