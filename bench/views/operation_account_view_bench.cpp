// The operation-account pane under money pushes (1025) of 5,000 and of
// 20,000 accounts (the benchmark's argument), in
// an offscreen 1200 x 800 grid over the config.dat the build makes (list 5
// as shipped), with the real accounts-at-risk pane receiving its risk calls.
// Every account has money data and its margin-call and force-close lines
// (kind 3: W 0.8, F 1.0, both pre-lines at 90 %), so every account of every
// push is evaluated.
//
// Timed, per push of every account's record: the handler with its risk calls, then the
// repaint of the visible rows, reported apart and as a share of the 500 ms
// between pushes. The first push moves every account from R 0.5 to 0.85 and
// raises kind 1 for each; the steady push moves 0.85 to 0.86, raising nothing
// new; a push of 100 accounts, the first hundred (all on screen) and a hundred
// spread over the book. A push leaves its rows' cells to be written when a row
// is read (the rows on screen at the repaint). Then the flash ends of a push
// (every row flashed). Baselines in the same run: the steady push writing every
// pushed row at once; rebuilding every row (clear the table, add a row per
// account, repopulate).
//
// The batch-group grid: 5,000 accounts in 200 batch groups of 25, the grid
// shown (check box 3 ticked), per push of every account's record: all groups
// collapsed (200 group rows and the footer), all expanded (5,200 rows), and
// paging (a group's 25 rows) with three groups open in windows of their own;
// then 5,000 money answers (1029) one by one, and 展开所有 over the 200 groups.
// Baseline in the same world: the same push with the account grid shown.
//
// At 5,000 accounts also: a drag of the last row dropped onto the first
// (the move, the grid rebound and the visible rows repainted), against a
// plain Populate with its repaint; and SaveLayout with 1,000 pinned accounts
// into the real config.dat (the list's layout, then the pins in one
// transaction), against the layout's WriteLayout alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AccountRiskStateList.h"
#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "CKelvoReportControl.h"
#include "CRiskAccountView.h"
#include "CVirtualAccountView.h"
#include "CVirtualAccountViewWidget.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "InvestorMoneyList.h"
#include "KVMonitorRecords.h"
#include "KelvoDBLoader.h"
#include "LayoutWriter.h"
#include "Kelvo_Base.h"
#include "Kelvo_Log.h"
#include "PublicData.h"
#include "SystemConfigManager.h"
#include "VirtualBatchAccountGroup.h"
#include "ReportRecord.h"
#include "ReportTable.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

constexpr double kEquity = 1000000;

constexpr int kBatchGroups = 200;

struct World : BenchInstallation {
  // groups: batch groups of count / groups accounts each (0: none); paging: system setting 13 on.
  explicit World(int count, int groupCount = 0, bool paging = false)
      : BenchInstallation("operation"), accountCount(count), groups(groupCount), pages(paging) {
    accounts = std::make_unique<VirtualAccountManager>(&log);
    char id[32];
    for (int i = 0; i < count; ++i) {
      std::snprintf(id, sizeof id, "op%05d", i);
      auto* account = new VirtualAccount(nullptr, &log);
      account->accountId = id;
      account->append = 0.8;
      account->forceClose = 1.0;
      accounts->AddVirtualAccount(account);
      ids.push_back(id);
    }
    for (int g = 0; g < groupCount; ++g) {
      VirtualBatchAccountGroup group;
      std::snprintf(id, sizeof id, "group%03d", g);
      group.name = id;
      const int size = count / groupCount;
      for (int i = g * size; i < (g + 1) * size; ++i) group.members.push_back(accounts->GetVirtualAccount(ids[i].c_str()));
      accounts->AddBatchGroup(group);
    }
    db->Execute("delete from systemconfig where id=13");
    if (paging) db->Execute("insert into systemconfig(id,value) values(13,1)");
    system.Load(db.get(), &log);
    publicData.VirtualRiskKind = '3';

    RiskAccountViewContext riskContext;
    riskContext.frame = &frame;
    riskContext.db = db.get();
    riskContext.log = &log;
    riskContext.states = &states;
    riskContext.virtualAccounts = accounts.get();
    riskView = std::make_unique<CRiskAccountView>(riskContext);
    riskView->OnInitialUpdate();

    VirtualAccountViewContext context;
    context.frame = &frame;
    context.accounts = accounts.get();
    context.db = db.get();
    context.publicData = &publicData;
    context.systemConfig = &system;
    context.log = &log;
    context.profitWayOne = false;
    context.setTimer = [this](uint32_t, uint32_t owner) {
      timers.push_back(owner);
      return true;
    };
    view = std::make_unique<CVirtualAccountView>(context);
    view->OnInitialUpdate();
    view->SetRiskConfig(100, 100, 80, 100, 100, 90, 90);
    widget = std::make_unique<CVirtualAccountViewWidget>(view.get());
    widget->resize(1200, 800);
    widget->show();
    Push(0.5);
    FlashEnds();
    QApplication::processEvents();
  }
  ~World() {
    widget.reset();
    view.reset();
    riskView.reset();
    states.Clear();
  }

  // 1025 with every account at risk degree R (margin / equity).
  void Deliver(std::unique_ptr<InvestorMoneyList> list) {
    WndMessage message;
    message.wnd = view->GetWnd();
    message.message = UM_RtnInvestorMoney;
    message.record = WndPayload(std::move(list));
    view->OnWndMessage(message);
  }
  // The records of `count` accounts (all of them by default), every `step`th
  // from the first.
  std::unique_ptr<InvestorMoneyList> Batch(double ratio, size_t count = SIZE_MAX, size_t step = 1) const {
    auto list = std::make_unique<InvestorMoneyList>();
    InvestorMoneyField money;
    for (size_t n = 0, i = 0; n < count && i < ids.size(); ++n, i += step) {
      const std::string& id = ids[i];
      std::memset(&money, 0, sizeof money);
      std::snprintf(money.AccountID, sizeof money.AccountID, "%s", id.c_str());
      money.PreBalance = kEquity;
      money.CurrMargin = kEquity * ratio;
      money.Available = kEquity - money.CurrMargin;
      money.WithdrawQuota = money.Available;
      list->UpsertMoney(money);
    }
    return list;
  }
  void Push(double ratio) {
    Deliver(Batch(ratio));
    QApplication::processEvents();
  }
  // The armed flash ends fire; then the rows are repainted.
  void EndFlashes() {
    for (uint32_t owner : timers) {
      WndMessage message;
      message.wnd = view->GetWnd();
      message.message = UM_AccountTimer;
      message.wParam = static_cast<intptr_t>(owner);
      view->OnWndMessage(message);
    }
    timers.clear();
  }
  void FlashEnds() {
    EndFlashes();
    QApplication::processEvents();
  }

  int accountCount;
  int groups;
  bool pages;
  std::unique_ptr<VirtualAccountManager> accounts;
  SystemConfigManager system;
  std::vector<std::string> ids;
  PublicData publicData;
  AccountRiskStateList states;
  BenchFrame frame;
  std::unique_ptr<CRiskAccountView> riskView;
  std::unique_ptr<CVirtualAccountView> view;
  std::unique_ptr<CVirtualAccountViewWidget> widget;
  std::vector<uint32_t> timers;
};

std::unique_ptr<World> g_world;

// The world of the benchmark's account count, made when another was in use.
World& WorldOf(const benchmark::State& state, int groups = 0, bool paging = false) {
  const int count = static_cast<int>(state.range(0));
  if (g_world == nullptr || g_world->accountCount != count || g_world->groups != groups || g_world->pages != paging) {
    g_world.reset();
    g_world = std::make_unique<World>(count, groups, paging);
  }
  return *g_world;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Handler and repaint apart, each per push, and their sum against 500 ms.
void Report(benchmark::State& state, const World& w, double handler, double repaint) {
  const double n = static_cast<double>(state.iterations());
  state.counters["handler_ms"] = handler / n * 1000;
  state.counters["repaint_ms"] = repaint / n * 1000;
  state.counters["share_of_500ms_pct"] = (handler + repaint) / n / 0.5 * 100;
  state.counters["accounts"] = w.accountCount;
}

// One push timed: the handler, then the repaint.
void TimedPush(World& w, std::unique_ptr<InvestorMoneyList> batch, double& handler, double& repaint) {
  const auto start = Clock::now();
  w.Deliver(std::move(batch));
  handler += Since(start);
  const auto painted = Clock::now();
  QApplication::processEvents();
  repaint += Since(painted);
}

// The timed push at R after an untimed one at `from`; the batch (of `count`
// accounts, every `step`th) is built untimed.
void RunPush(benchmark::State& state, double from, double to, size_t count = SIZE_MAX, size_t step = 1) {
  World& w = WorldOf(state);
  double handler = 0, repaint = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Push(from);
    w.FlashEnds();
    auto batch = w.Batch(to, count, step);
    state.ResumeTiming();
    TimedPush(w, std::move(batch), handler, repaint);
    state.PauseTiming();
    w.FlashEnds();
    state.ResumeTiming();
  }
  Report(state, w, handler, repaint);
  state.counters["risk_states"] = w.states.GetCount();
}

void BM_FirstPush_RaisesEveryAccount(benchmark::State& state) { RunPush(state, 0.5, 0.85); }

void BM_SteadyPush_ChangesEveryAccount(benchmark::State& state) { RunPush(state, 0.85, 0.86); }

void BM_SteadyPush_Changes100Accounts(benchmark::State& state) { RunPush(state, 0.85, 0.86, 100); }

// The same hundred spread over the book: few of them on screen.
void BM_SteadyPush_Changes100AccountsSpread(benchmark::State& state) {
  RunPush(state, 0.85, 0.86, 100, static_cast<size_t>(state.range(0)) / 100);
}

// Baseline: the steady push with every pushed row written at once.
void BM_Baseline_SteadyPush_RowsWrittenAtOnce(benchmark::State& state) {
  WorldOf(state).view->SetDeferPushedRows(false);
  RunPush(state, 0.85, 0.86);
  WorldOf(state).view->SetDeferPushedRows(true);
}

void BM_FlashEndsOfAPush(benchmark::State& state) {
  World& w = WorldOf(state);
  double handler = 0, repaint = 0;
  double ratio = 0.5;
  for (auto _ : state) {
    state.PauseTiming();
    ratio = ratio == 0.5 ? 0.51 : 0.5;
    w.Push(ratio);
    state.ResumeTiming();
    const auto start = Clock::now();
    w.EndFlashes();
    handler += Since(start);
    const auto painted = Clock::now();
    QApplication::processEvents();
    repaint += Since(painted);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["handler_ms"] = handler / n * 1000;
  state.counters["repaint_ms"] = repaint / n * 1000;
  state.counters["rows"] = w.accountCount;
}

void BM_Baseline_RebuildEveryRow(benchmark::State& state) {
  World& w = WorldOf(state);
  w.Push(0.5);
  w.FlashEnds();
  CKelvoReportControl* grid = w.view->GetAccountGrid();
  ReportTable* table = w.view->GetAccountTable();
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    table->Clear();
    for (VirtualAccount* account : w.accounts->GetDisplayOrder())
      if (account != nullptr) w.view->AddAccountRow(account);
    grid->SetVirtualMode(new ReportRecord(table, table->GetColumnCount()), table->GetRowCount(), 0);
    grid->Populate();
    QApplication::processEvents();
    total += Since(start);
  }
  state.counters["ms"] = total / static_cast<double>(state.iterations()) * 1000;
  state.counters["share_of_500ms_pct"] = total / static_cast<double>(state.iterations()) / 0.5 * 100;
  state.counters["rows"] = table->GetRowCount();
}

// ---- the batch-group grid ----

// The batch world with grid 23 shown (or the account grid for the baseline),
// loaded (the first refresh has run) and laid out.
World& BatchWorldOf(const benchmark::State& state, bool paging, bool batchShown) {
  World& w = WorldOf(state, kBatchGroups, paging);
  WndMessage refresh;
  refresh.wnd = w.view->GetWnd();
  refresh.message = UM_RefreshAccounts;
  w.view->OnWndMessage(refresh);
  if (w.view->IsBatchChecked() != batchShown) {
    w.view->OnShowBatch();
    w.widget->SyncWithView();
  }
  w.view->PreTranslateMessage({});
  QApplication::processEvents();
  return w;
}

void RunBatchPush(benchmark::State& state, World& w) {
  double handler = 0, repaint = 0;
  double ratio = 0.5;
  for (auto _ : state) {
    state.PauseTiming();
    ratio = ratio == 0.5 ? 0.51 : 0.5;
    w.FlashEnds();
    auto batch = w.Batch(ratio);
    state.ResumeTiming();
    TimedPush(w, std::move(batch), handler, repaint);
  }
  Report(state, w, handler, repaint);
  state.counters["batch_rows"] = w.view->GetBatchTable()->GetRowCount();
}

void BM_BatchPush_AllCollapsed(benchmark::State& state) {
  World& w = BatchWorldOf(state, false, true);
  w.view->CollapseAllGroups();
  w.view->GetBatchGrid()->Populate();
  RunBatchPush(state, w);
}

void BM_BatchPush_AllExpanded(benchmark::State& state) {
  World& w = BatchWorldOf(state, false, true);
  w.view->CollapseAllGroups();
  w.view->OnExpandAll();
  RunBatchPush(state, w);
  w.view->OnExpandAll();
}

void BM_BatchPush_AccountGridShown_Baseline(benchmark::State& state) {
  World& w = BatchWorldOf(state, false, false);
  RunBatchPush(state, w);
}

void BM_BatchPush_PagingThreeWindows(benchmark::State& state) {
  World& w = BatchWorldOf(state, true, true);
  while (w.view->GetGroupDialogs().size() < 3) {
    w.view->OnGroupButton(CVirtualAccountView::kFirstGroupButton + 1);
    w.view->PreTranslateMessage({CVirtualAccountView::PaneInput::LButtonDblClk, CVirtualAccountView::kFirstGroupButton + 1, 0, 0});
  }
  QApplication::processEvents();
  RunBatchPush(state, w);
  state.counters["windows"] = static_cast<double>(w.view->GetGroupDialogs().size());
}

void BM_MoneyAnswers_OneByOne(benchmark::State& state) {
  World& w = BatchWorldOf(state, false, true);
  InvestorMoneyField money;
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (const std::string& id : w.ids) {
      std::memset(&money, 0, sizeof money);
      std::snprintf(money.AccountID, sizeof money.AccountID, "%s", id.c_str());
      money.PreBalance = kEquity;
      money.CurrMargin = kEquity * 0.5;
      WndMessage message;
      message.wnd = w.view->GetWnd();
      message.message = UM_RspQryInvestorMoney;
      message.record = WndPayload(std::make_unique<InvestorMoneyField>(money));
      w.view->OnWndMessage(message);
    }
    QApplication::processEvents();
    total += Since(start);
    state.PauseTiming();
    w.FlashEnds();
    state.ResumeTiming();
  }
  state.counters["ms_all"] = total / static_cast<double>(state.iterations()) * 1000;
  state.counters["ms_per_answer"] = total / static_cast<double>(state.iterations()) * 1000 / w.ids.size();
  state.counters["batch_rows"] = w.view->GetBatchTable()->GetRowCount();
}

void BM_ExpandAll_200Groups(benchmark::State& state) {
  World& w = BatchWorldOf(state, false, true);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.view->CollapseAllGroups();
    w.view->GetBatchGrid()->Populate();
    QApplication::processEvents();
    w.FlashEnds();
    state.ResumeTiming();
    const auto start = Clock::now();
    w.view->OnExpandAll();
    QApplication::processEvents();
    total += Since(start);
  }
  state.counters["ms"] = total / static_cast<double>(state.iterations()) * 1000;
  state.counters["batch_rows"] = w.view->GetBatchTable()->GetRowCount();
}

// The y of the top of a shown body row of the account grid, found by hit
// tests down the widget once the row is scrolled into view; -1 when not shown.
int TopOfRow(World& w, int index) {
  CKelvoReportControl* grid = w.view->GetAccountGrid();
  grid->EnsureVisible(grid->GetRows()->GetAt(index));
  QApplication::processEvents();
  for (int y = 0; y < 800; ++y) {
    CKelvoReportRow* hit = grid->HitTest(5, y);
    if (hit != nullptr && hit->GetType() == CKelvoReportRow::kBodyRow && hit->GetIndex() == index) return y;
  }
  return -1;
}

void BM_DropLastRowOntoFirst(benchmark::State& state) {
  World& w = WorldOf(state);
  CKelvoReportControl* grid = w.view->GetAccountGrid();
  ReportTable* table = w.view->GetAccountTable();
  const int last = table->GetRowCount() - 1;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const void* moved = table->GetRow(last)->GetBookmark();
    const int from = TopOfRow(w, last);
    grid->OnBeginDrag({}, 5, from + 1);
    const int onto = TopOfRow(w, 0);
    state.ResumeTiming();
    const auto start = Clock::now();
    grid->OnDrop(grid, {}, nullptr, 5, onto + 1);
    QApplication::processEvents();
    total += Since(start);
    state.PauseTiming();
    if (from < 0 || onto < 0 || table->GetRow(0)->GetBookmark() != moved) state.SkipWithError("the drop missed");
    state.ResumeTiming();
  }
  state.counters["ms"] = total / static_cast<double>(state.iterations()) * 1000;
  state.counters["rows"] = table->GetRowCount();
}

void BM_Baseline_PlainPopulate(benchmark::State& state) {
  World& w = WorldOf(state);
  CKelvoReportControl* grid = w.view->GetAccountGrid();
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    grid->Populate();
    QApplication::processEvents();
    total += Since(start);
  }
  state.counters["ms"] = total / static_cast<double>(state.iterations()) * 1000;
  state.counters["rows"] = w.view->GetAccountTable()->GetRowCount();
}

constexpr int kPinned = 1000;

// The first kPinned rows pinned, as 置顶 leaves them.
void PinFirstRows(World& w) {
  ReportTable* table = w.view->GetAccountTable();
  for (int i = 0; i < table->GetRowCount(); ++i)
    static_cast<VirtualAccount*>(table->GetRow(i)->GetBookmark())->pinned = i < kPinned ? 1 : 0;
}

void BM_SaveLayout_1000Pinned(benchmark::State& state) {
  World& w = WorldOf(state);
  PinFirstRows(w);
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    LayoutWriter writer(w.db.get(), &w.log);
    if (!w.view->SaveLayout(writer)) state.SkipWithError("the layout was not saved");
    total += Since(start);
  }
  state.counters["ms"] = total / static_cast<double>(state.iterations()) * 1000;
  state.counters["pinned"] = kPinned;
  KelvoRecordSet* rows = nullptr;
  if (w.db->Query("select count(*) from AccountSort", &rows) == 0 && rows != nullptr) {
    state.counters["rows_stored"] = rows->GetInt(0);
    rows->Release();
  }
  PinFirstRows(w);
}

void BM_Baseline_WriteLayoutAlone(benchmark::State& state) {
  World& w = WorldOf(state);
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    LayoutWriter writer(w.db.get(), &w.log);
    w.view->GetAccountLayout().WriteLayout(writer);
    total += Since(start);
  }
  state.counters["ms"] = total / static_cast<double>(state.iterations()) * 1000;
}

// Each size's benchmarks run together, so each world is made once.
void Register(int count) {
  const std::string size = "/accounts:" + std::to_string(count);
  for (auto [name, run] : {std::pair{"BM_FirstPush_RaisesEveryAccount", &BM_FirstPush_RaisesEveryAccount},
                           std::pair{"BM_SteadyPush_ChangesEveryAccount", &BM_SteadyPush_ChangesEveryAccount},
                           std::pair{"BM_SteadyPush_Changes100Accounts", &BM_SteadyPush_Changes100Accounts},
                           std::pair{"BM_SteadyPush_Changes100AccountsSpread", &BM_SteadyPush_Changes100AccountsSpread},
                           std::pair{"BM_Baseline_SteadyPush_RowsWrittenAtOnce",
                                     &BM_Baseline_SteadyPush_RowsWrittenAtOnce},
                           std::pair{"BM_FlashEndsOfAPush", &BM_FlashEndsOfAPush},
                           std::pair{"BM_Baseline_RebuildEveryRow", &BM_Baseline_RebuildEveryRow}})
    benchmark::RegisterBenchmark((name + size).c_str(), run)->Arg(count)->Unit(benchmark::kMillisecond)->Iterations(5);
  if (count != 5000) return;
  for (auto [name, run] : {std::pair{"BM_DropLastRowOntoFirst", &BM_DropLastRowOntoFirst},
                           std::pair{"BM_Baseline_PlainPopulate", &BM_Baseline_PlainPopulate},
                           std::pair{"BM_SaveLayout_1000Pinned", &BM_SaveLayout_1000Pinned},
                           std::pair{"BM_Baseline_WriteLayoutAlone", &BM_Baseline_WriteLayoutAlone}})
    benchmark::RegisterBenchmark((name + size).c_str(), run)->Arg(count)->Unit(benchmark::kMillisecond)->Iterations(20);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  for (int count : {5000, 20000}) Register(count);
  for (auto [name, run] : {std::pair{"BM_BatchPush_AccountGridShown_Baseline", &BM_BatchPush_AccountGridShown_Baseline},
                           std::pair{"BM_BatchPush_AllCollapsed", &BM_BatchPush_AllCollapsed},
                           std::pair{"BM_BatchPush_AllExpanded", &BM_BatchPush_AllExpanded},
                           std::pair{"BM_ExpandAll_200Groups", &BM_ExpandAll_200Groups}})
    benchmark::RegisterBenchmark((std::string(name) + "/accounts:5000").c_str(), run)
        ->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("BM_MoneyAnswers_OneByOne/accounts:5000", &BM_MoneyAnswers_OneByOne)
      ->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("BM_BatchPush_PagingThreeWindows/accounts:5000", &BM_BatchPush_PagingThreeWindows)
      ->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_world.reset();
  return 0;
}
