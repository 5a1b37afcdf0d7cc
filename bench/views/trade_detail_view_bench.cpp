// The trade-detail pane over a trading day of 100,000 trades of 50,000
// orders over 300 instruments (BenchTradingDay.h), list 15 as shipped, in an
// offscreen 1200 x 800 widget over the config.dat the build makes.
//
// One operation account's answer holds the whole day (the worst case), in
// an arrival order shuffled once. Timed: each answer row (1099); the end of
// the answer (1101), handler and repaint apart; the end's steps one by one
// as the handler takes them: the sort, the detail rows, each of the three
// summary stores (the totals apart from the per-order and per-price stores)
// and the summary grids' fills; the trades handed out by order
// (CollectTradesByOrder). The export of all panes over 1,000 operation
// accounts of 100 trades each (the same day shared out), from the first
// answer row to the pane's mark, 1,000 files written. Baselines in the same
// run: std::sort of the same 100,000 time keys, and a
// std::map<std::string, std::vector<TradeField>> built from the same trades.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "AccountKey.h"
#include "ApplicationObjects.h"
#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "BenchPaneTiming.h"
#include "BenchTradingDay.h"
#include "CTradeDetailView.h"
#include "CTradeDetailViewWidget.h"
#include "ExportAllTracker.h"
#include "InstrumentManager.h"
#include "KVMonitorTradingRecords.h"
#include "MonitorApi.h"
#include "PublicData.h"
#include "RecordText.h"
#include "ReportTable.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace {

using tradingday::kTrades;
constexpr int kExportAccounts = 1000;
constexpr int kExportTradesEach = kTrades / kExportAccounts;
constexpr const char* kAccount = "8001";

std::string ExportAccountId(int a) {
  char id[16];
  std::snprintf(id, sizeof id, "op%04d", a);
  return id;
}

struct World : BenchInstallation {
  World() : BenchInstallation("trade_detail") {
    instruments = std::make_unique<InstrumentManager>(db.get(), &log, nullptr);
    tradingday::AddInstruments(*instruments);
    SetApplicationObjects(instruments.get(), &publicData, nullptr);
    accounts = std::make_unique<VirtualAccountManager>(&log);
    for (int a = 0; a < kExportAccounts; ++a) {
      auto* account = new VirtualAccount(nullptr, &log);
      account->accountId = ExportAccountId(a).c_str();
      accounts->AddVirtualAccount(account);
    }
    // Never connected: the pane's queries wait in its queue.
    api = std::make_unique<MonitorApi>(&log, "127.0.0.1", 1);

    for (int t = 0; t < kTrades; ++t) arrival.push_back(t);
    std::shuffle(arrival.begin(), arrival.end(), std::mt19937(61));

    TradeDetailViewContext context;
    context.frame = &frame;
    context.monitorApi = api.get();
    context.instruments = instruments.get();
    context.accounts = accounts.get();
    context.db = db.get();
    context.log = &log;
    view = std::make_unique<CTradeDetailView>(context);
    view->OnInitialUpdate();
    widget = std::make_unique<CTradeDetailViewWidget>(view.get());
    widget->resize(1200, 800);
    widget->show();
    WndMessage select{view->GetWnd(), UM_SelectAccount, 0, CTradeDetailView::kOperationAccountKind,
                      WndPayload(std::make_unique<AccountKey>(kAccount, ""))};
    view->OnWndMessage(select);
    QApplication::processEvents();
  }
  ~World() {
    widget.reset();
    view.reset();
    WndSystem::Queue().Clear();
    api.reset();
    accounts.reset();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    std::filesystem::remove_all(ExportFolder());
  }

  void Deliver(uint32_t message, WndPayload record = WndPayload(), intptr_t lParam = 0) {
    WndMessage m{view->GetWnd(), message, 0, lParam, std::move(record)};
    view->OnWndMessage(m);
  }
  // The shown account's day in arrival order, one payload per answer row.
  std::vector<WndPayload> AnswerRows() const {
    std::vector<WndPayload> rows;
    rows.reserve(kTrades);
    for (int t : arrival) rows.emplace_back(std::make_unique<TradeField>(tradingday::Trade(t, kAccount)));
    return rows;
  }
  // 刷新 sends a new query; its rows then come, the end not yet.
  void StartQuery() {
    view->ClearQuerying();
    view->OnRefresh();
  }
  void DeliverRows(std::vector<WndPayload>& rows) {
    for (WndPayload& row : rows) Deliver(UM_RspQryTrade, std::move(row));
  }
  // A whole answer shown and painted.
  void ShowDay() {
    StartQuery();
    std::vector<WndPayload> rows = AnswerRows();
    DeliverRows(rows);
    Deliver(UM_RspQryTradeFinish);
    QApplication::processEvents();
  }
  std::string ExportFolder() const { return folder + "/export"; }

  PublicData publicData;
  std::unique_ptr<InstrumentManager> instruments;
  std::unique_ptr<VirtualAccountManager> accounts;
  std::unique_ptr<MonitorApi> api;
  // The shown answer's order of the day's trades.
  std::vector<int> arrival;
  BenchFrame frame;
  std::unique_ptr<CTradeDetailView> view;
  std::unique_ptr<CTradeDetailViewWidget> widget;
};

std::unique_ptr<World> g_world;

// timed() per iteration after an untimed setup(); its mean in ms, and per
// item in ns when items is not 0.
void Run(benchmark::State& state, const std::function<void()>& setup, const std::function<void()>& timed,
         int items) {
  const double each = TimeSteps(state, setup, timed)[0];
  state.counters["ms"] = each * 1000;
  if (items != 0) {
    state.counters["ns_per_item"] = each / items * 1e9;
    state.counters["items_per_s"] = items / each;
  }
  ReportPeakRss(state);
}

void BM_Answer_Per1099(benchmark::State& state) {
  World& w = *g_world;
  std::vector<WndPayload> rows;
  Run(
      state,
      [&] {
        w.StartQuery();
        rows = w.AnswerRows();
      },
      [&] { w.DeliverRows(rows); }, kTrades);
  state.counters["trades_held"] = static_cast<double>(w.view->GetTradeCount());
}

void BM_Answer_Whole1101(benchmark::State& state) {
  World& w = *g_world;
  RunHandlerAndRepaint(
      state, "ms",
      [&] {
        w.StartQuery();
        std::vector<WndPayload> rows = w.AnswerRows();
        w.DeliverRows(rows);
        QApplication::processEvents();
      },
      [&] { w.Deliver(UM_RspQryTradeFinish); });
  state.counters["detail_rows"] = w.view->GetTable(CTradeDetailView::kDetailGridId)->GetRowCount();
  state.counters["totals_lines"] = static_cast<double>(w.view->GetTotalsLines().size());
  state.counters["order_lines"] = static_cast<double>(w.view->GetOrderLines().size());
  ReportPeakRss(state);
}

// ---- the end's steps, each over the held day ----

void BM_Step_Sort(benchmark::State& state) {
  World& w = *g_world;
  Run(
      state,
      [&] {
        w.StartQuery();
        std::vector<WndPayload> rows = w.AnswerRows();
        w.DeliverRows(rows);
      },
      [&] { w.view->SortTrades(); }, kTrades);
  // The next steps start from the day shown.
  w.Deliver(UM_RspQryTradeFinish);
  QApplication::processEvents();
}

// Each trade of the shown day through one of the end's per-trade steps.
void RunPerTrade(benchmark::State& state, const std::function<void()>& clear,
                 const std::function<void(TradeField*)>& step) {
  World& w = *g_world;
  if (w.view->GetTradeCount() != static_cast<size_t>(kTrades)) w.ShowDay();
  const size_t count = w.view->GetTradeCount();
  Run(
      state, clear,
      [&] {
        for (size_t i = 0; i < count; ++i) step(w.view->GetTrade(i));
      },
      static_cast<int>(count));
}

void BM_Step_DetailRows(benchmark::State& state) {
  World& w = *g_world;
  RunPerTrade(
      state, [&] { w.view->GetTable(CTradeDetailView::kDetailGridId)->Clear(); },
      [&](TradeField* trade) { w.view->AddTradeRow(trade); });
  w.ShowDay();
}

void BM_Step_TotalsStore(benchmark::State& state) {
  World& w = *g_world;
  RunPerTrade(
      state, [&] { w.view->ClearTotals(); }, [&](TradeField* trade) { w.view->AddToTotals(*trade); });
  state.counters["lines"] = static_cast<double>(w.view->GetTotalsLines().size());
}

void BM_Step_OrderStore(benchmark::State& state) {
  World& w = *g_world;
  RunPerTrade(
      state, [&] { w.view->ClearOrderTotals(); }, [&](TradeField* trade) { w.view->AddToOrderTotals(*trade); });
  state.counters["lines"] = static_cast<double>(w.view->GetOrderLines().size());
}

void BM_Step_PriceStore(benchmark::State& state) {
  World& w = *g_world;
  RunPerTrade(
      state, [&] { w.view->ClearPriceTotals(); }, [&](TradeField* trade) { w.view->AddToPriceTotals(*trade); });
  size_t lines = 0;
  for (const auto& instrument : w.view->GetPriceLines()) lines += instrument.second.size();
  state.counters["lines"] = static_cast<double>(lines);
}

// The three summary grids filled from full stores, each apart.
void BM_Step_Fills(benchmark::State& state) {
  World& w = *g_world;
  if (w.view->GetTradeCount() != static_cast<size_t>(kTrades)) w.ShowDay();
  const int grids[] = {CTradeDetailView::kTotalsGridId, CTradeDetailView::kOrderGridId,
                       CTradeDetailView::kPriceGridId};
  const auto means = TimeSteps(
      state, [&] { for (int grid : grids) w.view->GetTable(grid)->Clear(); }, [&] { w.view->FillTotalsGrid(); },
      [&] { w.view->FillOrderTotalsGrid(); }, [&] { w.view->FillPriceTotalsGrid(); });
  state.counters["ms"] = (means[0] + means[1] + means[2]) * 1000;
  state.counters["totals_ms"] = means[0] * 1000;
  state.counters["order_ms"] = means[1] * 1000;
  state.counters["price_ms"] = means[2] * 1000;
  state.counters["rows"] = w.view->GetTable(CTradeDetailView::kTotalsGridId)->GetRowCount() +
                           w.view->GetTable(CTradeDetailView::kOrderGridId)->GetRowCount() +
                           w.view->GetTable(CTradeDetailView::kPriceGridId)->GetRowCount();
  QApplication::processEvents();
}

void BM_CollectTradesByOrder(benchmark::State& state) {
  World& w = *g_world;
  if (w.view->GetTradeCount() != static_cast<size_t>(kTrades)) w.ShowDay();
  TradesByOrder trades;
  Run(
      state, [&] { TradesByOrder().swap(trades); }, [&] { w.view->CollectTradesByOrder(trades); }, kTrades);
  state.counters["orders"] = static_cast<double>(trades.size());
}

// ---- baselines ----

void BM_Baseline_StdSortOfTheKeys(benchmark::State& state) {
  World& w = *g_world;
  std::vector<int32_t> answered;
  for (int t : w.arrival)
    answered.push_back(CTradeDetailView::TradeTimeKey(tradingday::OrderTime(t / tradingday::kTradesPerOrder,
                                                                            t % tradingday::kTradesPerOrder)
                                                          .c_str()));
  std::vector<int32_t> keys;
  Run(
      state, [&] { keys = answered; }, [&] { std::sort(keys.begin(), keys.end(), std::greater<int32_t>()); },
      kTrades);
  benchmark::DoNotOptimize(keys.data());
}

void BM_Baseline_StdMapOfTheTrades(benchmark::State& state) {
  World& w = *g_world;
  if (w.view->GetTradeCount() != static_cast<size_t>(kTrades)) w.ShowDay();
  std::vector<TradeField> records;
  for (size_t i = 0; i < w.view->GetTradeCount(); ++i) records.push_back(*w.view->GetTrade(i));
  std::map<std::string, std::vector<TradeField>> trades;
  Run(
      state, [&] { std::map<std::string, std::vector<TradeField>>().swap(trades); },
      [&] {
        for (const TradeField& trade : records) trades[RecordText(trade.OrderSysID)].push_back(trade);
      },
      kTrades);
  state.counters["orders"] = static_cast<double>(trades.size());
}

// ---- the export of all panes ----

void BM_ExportAll_FirstAnswerToMark(benchmark::State& state) {
  World& w = *g_world;
  // Per account in the order the pane asks them: its request id and its rows.
  std::vector<int> requests;
  std::vector<std::vector<WndPayload>> answers;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(w.ExportFolder());
    std::filesystem::create_directories(w.ExportFolder());
    w.frame.exportTracker.Start(w.ExportFolder());
    int requestId = w.api->GetRequestID();
    w.view->ExportAll(w.ExportFolder());
    requests.clear();
    answers.clear();
    for (const auto& entry : w.accounts->GetAccounts()) {
      requests.push_back(++requestId);
      const int a = std::stoi(entry.first.substr(2));
      std::vector<WndPayload> rows;
      for (int t = a * kExportTradesEach; t < (a + 1) * kExportTradesEach; ++t)
        rows.emplace_back(std::make_unique<TradeField>(tradingday::Trade(t, entry.first.c_str())));
      answers.push_back(std::move(rows));
    }
    if (!w.view->IsExportRequest(requests.front()) || !w.view->IsExportRequest(requests.back())) {
      state.SkipWithError("the pane asked otherwise");
      break;
    }
    state.ResumeTiming();
    const auto start = BenchClock::now();
    for (size_t k = 0; k < requests.size(); ++k) {
      for (WndPayload& row : answers[k]) w.Deliver(UM_RspQryTrade, std::move(row), requests[k]);
      w.Deliver(UM_RspQryTradeFinish, WndPayload(), requests[k]);
    }
    total += SecondsSince(start);
    if (!w.frame.exportTracker.IsMarkSet(ExportAllTracker::TradeDetail)) {
      state.SkipWithError("no mark");
      break;
    }
  }
  const double each = total / static_cast<double>(state.iterations());
  state.counters["ms"] = each * 1000;
  state.counters["ms_per_account"] = each / kExportAccounts * 1000;
  state.counters["files"] = static_cast<double>(
      std::distance(std::filesystem::directory_iterator(w.ExportFolder()), std::filesystem::directory_iterator()));
  state.counters["progress_lines"] = static_cast<double>(w.frame.exportTracker.GetProgressLines().size());
  ReportPeakRss(state);
  std::filesystem::remove_all(w.ExportFolder());
}

BENCHMARK(BM_Answer_Per1099)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Answer_Whole1101)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Step_Sort)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Step_DetailRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Step_TotalsStore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Step_OrderStore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Step_PriceStore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Step_Fills)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CollectTradesByOrder)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Baseline_StdSortOfTheKeys)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Baseline_StdMapOfTheTrades)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportAll_FirstAnswerToMark)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
