// The operation-account pane under money pushes (1025) of 5,000 accounts, in
// an offscreen 1200 x 800 grid over the config.dat the build makes (list 5
// as shipped), with the real accounts-at-risk pane receiving its risk calls.
// Every account has money data and its margin-call and force-close lines
// (kind 3: W 0.8, F 1.0, both pre-lines at 90 %), so every account of every
// push is evaluated.
//
// Timed, per push of 5,000 records: the handler with its risk calls, then the
// repaint of the visible rows, reported apart and as a share of the 500 ms
// between pushes. The first push moves every account from R 0.5 to 0.85 and
// raises kind 1 for each; the steady push moves 0.85 to 0.86, raising nothing
// new. Then the 5,000 flash ends of a push. Baseline in the same run:
// rebuilding every row (clear the table, add a row per account, repopulate).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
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
#include "InvestorMoneyList.h"
#include "KVMonitorRecords.h"
#include "KelvoDBLoader.h"
#include "Kelvo_Base.h"
#include "Kelvo_Log.h"
#include "PublicData.h"
#include "ReportRecord.h"
#include "ReportTable.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

constexpr int kAccounts = 5000;
constexpr double kEquity = 1000000;

struct World : BenchInstallation {
  World() : BenchInstallation("operation") {
    accounts = std::make_unique<VirtualAccountManager>(&log);
    char id[32];
    for (int i = 0; i < kAccounts; ++i) {
      std::snprintf(id, sizeof id, "op%05d", i);
      auto* account = new VirtualAccount(nullptr, &log);
      account->accountId = id;
      account->append = 0.8;
      account->forceClose = 1.0;
      accounts->AddVirtualAccount(account);
      ids.push_back(id);
    }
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
    context.log = &log;
    context.profitWayOne = false;
    context.setTimer = [this](uint32_t, uint32_t owner) { timers.push_back(owner); };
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
  std::unique_ptr<InvestorMoneyList> Batch(double ratio) const {
    auto list = std::make_unique<InvestorMoneyList>();
    InvestorMoneyField money;
    for (const std::string& id : ids) {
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
  void FlashEnds() {
    for (uint32_t owner : timers) {
      WndMessage message;
      message.wnd = view->GetWnd();
      message.message = UM_AccountTimer;
      message.wParam = static_cast<intptr_t>(owner);
      view->OnWndMessage(message);
    }
    timers.clear();
    QApplication::processEvents();
  }

  std::unique_ptr<VirtualAccountManager> accounts;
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

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Handler and repaint apart, each per push, and their sum against 500 ms.
void Report(benchmark::State& state, double handler, double repaint) {
  const double n = static_cast<double>(state.iterations());
  state.counters["handler_ms"] = handler / n * 1000;
  state.counters["repaint_ms"] = repaint / n * 1000;
  state.counters["share_of_500ms_pct"] = (handler + repaint) / n / 0.5 * 100;
  state.counters["accounts"] = kAccounts;
}

// The timed push at R after an untimed one at `from`; the batch is built untimed.
void RunPush(benchmark::State& state, double from, double to) {
  World& w = *g_world;
  double handler = 0, repaint = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Push(from);
    w.FlashEnds();
    auto batch = w.Batch(to);
    state.ResumeTiming();
    const auto start = Clock::now();
    w.Deliver(std::move(batch));
    handler += Since(start);
    const auto painted = Clock::now();
    QApplication::processEvents();
    repaint += Since(painted);
    state.PauseTiming();
    w.FlashEnds();
    state.ResumeTiming();
  }
  Report(state, handler, repaint);
  state.counters["risk_states"] = w.states.GetCount();
}

void BM_FirstPush_RaisesEveryAccount(benchmark::State& state) { RunPush(state, 0.5, 0.85); }

void BM_SteadyPush_ChangesEveryAccount(benchmark::State& state) { RunPush(state, 0.85, 0.86); }

void BM_FlashEndsOfAPush(benchmark::State& state) {
  World& w = *g_world;
  double total = 0;
  double ratio = 0.5;
  for (auto _ : state) {
    state.PauseTiming();
    ratio = ratio == 0.5 ? 0.51 : 0.5;
    w.Push(ratio);
    state.ResumeTiming();
    const auto start = Clock::now();
    w.FlashEnds();
    total += Since(start);
  }
  state.counters["ms"] = total / static_cast<double>(state.iterations()) * 1000;
  state.counters["rows"] = kAccounts;
}

void BM_Baseline_RebuildEveryRow(benchmark::State& state) {
  World& w = *g_world;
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

BENCHMARK(BM_FirstPush_RaisesEveryAccount)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SteadyPush_ChangesEveryAccount)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FlashEndsOfAPush)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Baseline_RebuildEveryRow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
