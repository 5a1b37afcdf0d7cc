// The account-orders pane over one operation account's trading day of
// 50,000 orders and their 100,000 trades (BenchTradingDay.h), list 11 as
// shipped, with the real trade-detail pane holding the day's trades, in an
// offscreen 1200 x 800 widget over the config.dat the build makes; and the
// position-detail pane (list 13 as shipped, its widget beside) over 20,000
// details of that account.
//
// Timed: the end of the orders answer (1075), handler and repaint apart,
// and its steps one by one as the handler takes them: the sort, the untraded
// copies, the trades by order (CollectTradesByOrder) and the rebuild of the
// rows with their average prices; RefreshAveragePrices over the shown day;
// OnRtnOrder with 1,000, 10,000 and 50,000 orders held, per push and as
// pushes per second; the 20,000 details, per 1086, and their end (1088).
// Baselines in the same run: std::sort of the 50,000 row keys; per push, a
// hash-map look-up by OrderSysID and one row's cells written anew.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AccountKey.h"
#include "AccountOrderCells.h"
#include "AccountOrderColumns.h"
#include "ApplicationObjects.h"
#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "BenchPaneTiming.h"
#include "BenchTradingDay.h"
#include "CAccountOrderView.h"
#include "CAccountOrderViewWidget.h"
#include "CPosDetailView.h"
#include "CPosDetailViewWidget.h"
#include "CTradeDetailView.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_String.h"
#include "KVMonitorTradingRecords.h"
#include "MarketGridColumns.h"
#include "MarketPriceSource.h"
#include "MonitorApi.h"
#include "PublicData.h"
#include "RecordText.h"
#include "ReportPaneView.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace {

using tradingday::kOrders;
using tradingday::kTrades;
// Both detail benchmarks deliver this many rows, and ns_per_1086 divides by it, so the loops and
// the counter must keep using the same constant.
constexpr int kDetails = 20000;
constexpr const char* kAccount = "8001";

// The frame as the two account panes reach each other through it.
class NeighbourFrame : public BenchFrame {
 public:
  TradeDetailSource* GetTradeDetailSource() const override { return trades; }
  AveragePriceView* GetAveragePriceView() const override { return orders; }
  // Neither pointer is owned. World sets both once the two views exist and nulls them before it
  // destroys the views, so outside that span the getters return null.
  TradeDetailSource* trades = nullptr;
  AveragePriceView* orders = nullptr;
};

// A last price for every instrument of the day.
class DayPrices : public MarketPriceSource {
 public:
  // The price tells the instrument apart: number 5 of the day is quoted at 2105.
  DayPrices() {
    for (int i = 0; i < tradingday::kInstruments; ++i) prices[tradingday::InstrumentId(i)] = 2100 + i;
  }
  // An id outside the day returns false and leaves lastPrice as the caller had it. The id is
  // turned into a std::string for the look-up, so it must not be null.
  bool GetLastPrice(const char* instrumentId, double& lastPrice) const override {
    const auto found = prices.find(instrumentId);
    if (found == prices.end()) return false;
    lastPrice = found->second;
    return true;
  }
  std::unordered_map<std::string, double> prices;
};

// Each value follows from d alone, so every iteration delivers the same rows. For d = 8: direction
// '0', opened 20240510, volume 1 + 3 = 4, open price 2008, profits 10 and 20, margin 3008, last
// settlement 2058.
InvestorPositionDetailField Detail(int d) {
  InvestorPositionDetailField detail;
  // Fields not assigned below would otherwise hold whatever was on the stack.
  std::memset(&detail, 0, sizeof detail);
  CopyText(detail.InstrumentID, tradingday::InstrumentId(d % tradingday::kInstruments).c_str());
  CopyText(detail.BrokerID, "0001");
  CopyText(detail.InvestorID, kAccount);
  detail.HedgeFlag = '1';
  // Direction and open date both hang on the parity of d, so each '0' row is dated 20240510 and
  // each '1' row 20240513; the other two pairings do not occur.
  detail.Direction = d % 2 == 0 ? '0' : '1';
  // Half of them opened before the trading day.
  CopyText(detail.OpenDate, d % 2 == 0 ? "20240510" : "20240513");
  CopyText(detail.TradeID, tradingday::ExchangeNumber(d + 1).c_str());
  detail.Volume = 1 + d % 5;
  detail.OpenPrice = 2000 + d % 300;
  CopyText(detail.ExchangeID, "SHFE");
  detail.PositionProfitByDate = 10 * (d % 7);
  detail.PositionProfitByTrade = 20 * (d % 7);
  detail.Margin = 3000 + d % 100;
  detail.LastSettlementPrice = 2050 + d % 300;
  detail.TASFlag = '1';
  return detail;
}

// One world serves all the benchmarks here, so each starts from what the one before left in the
// panes. The constructor builds the shared objects first, then the views, then the widgets over
// them, and last selects the same account in all three views.
struct World : BenchInstallation {
  World() : BenchInstallation("account_order") {
    instruments = std::make_unique<InstrumentManager>(db.get(), &log, nullptr);
    tradingday::AddInstruments(*instruments);
    publicData.TradingDay = 20240513;
    // The application-wide pointers lead into this object, so they are set before the first pane
    // is made and withdrawn in the destructor after the last one is gone.
    SetApplicationObjects(instruments.get(), &publicData, nullptr);
    // Never connected: the panes' queries wait in its queue.
    api = std::make_unique<MonitorApi>(&log, "127.0.0.1", 1);

    tradeView = std::make_unique<CTradeDetailView>(Context<TradeDetailViewContext>());
    tradeView->OnInitialUpdate();
    orderView = std::make_unique<CAccountOrderView>(Context<AccountOrderViewContext>());
    orderView->OnInitialUpdate();
    orderWidget = std::make_unique<CAccountOrderViewWidget>(orderView.get());
    // The contexts carry the frame's address, so a pane made before this point still reaches its
    // neighbour by asking the frame.
    frame.trades = tradeView.get();
    frame.orders = orderView.get();
    // This pane needs the trading day and the last prices besides the shared part, so its context
    // is completed by hand.
    PosDetailViewContext detailContext = Context<PosDetailViewContext>();
    detailContext.publicData = &publicData;
    detailContext.prices = &prices;
    detailView = std::make_unique<CPosDetailView>(detailContext);
    detailView->OnInitialUpdate();
    detailWidget = std::make_unique<CPosDetailViewWidget>(detailView.get());
    // Qt paints only visible widgets, so both are sized and shown for the repaint timings to
    // measure anything. The trade view gets no widget, so its painting is in none of the figures.
    for (QWidget* widget : std::initializer_list<QWidget*>{orderWidget.get(), detailWidget.get()}) {
      widget->resize(1200, 800);
      widget->show();
    }

    for (ReportPaneView* view : std::initializer_list<ReportPaneView*>{tradeView.get(), orderView.get(), detailView.get()}) {
      // The message is built inside the loop because its payload owns the key: each view gets an
      // AccountKey of its own.
      WndMessage select{view->GetWnd(), UM_SelectAccount, 0, CTradeDetailView::kOperationAccountKind,
                        WndPayload(std::make_unique<AccountKey>(kAccount, ""))};
      view->OnWndMessage(select);
    }
    // Lets the first layout and paint happen here, not inside the first benchmark's timings.
    QApplication::processEvents();
  }
  ~World() {
    // The neighbours are unlinked first, so that no view can reach another through the frame while
    // they go down. Each widget goes before the view it was given.
    frame.trades = nullptr;
    frame.orders = nullptr;
    detailWidget.reset();
    detailView.reset();
    orderWidget.reset();
    orderView.reset();
    tradeView.reset();
    // The queue is emptied once no view is left to receive its messages. Resetting the views by
    // hand, though member order would destroy them in the same sequence, is what makes room for
    // this step and for withdrawing the globals while the instruments still exist.
    WndSystem::Queue().Clear();
    api.reset();
    SetApplicationObjects(nullptr, nullptr, nullptr);
  }

  // What the three panes' contexts share.
  template <class PaneContext>
  PaneContext Context() {
    // Works by member name, so it fits any context type with these five members. Whatever else a
    // type has is left to the caller, as with publicData and prices above.
    PaneContext context;
    context.frame = &frame;
    context.monitorApi = api.get();
    context.instruments = instruments.get();
    context.db = db.get();
    context.log = &log;
    return context;
  }
  static void Deliver(ReportPaneView& view, uint32_t message, WndPayload record = WndPayload(), intptr_t lParam = 0) {
    // Calls the view directly and not through the message queue, so the handler has finished on
    // return and a timed step holds its whole cost.
    WndMessage m{view.GetWnd(), message, 0, lParam, std::move(record)};
    view.OnWndMessage(m);
  }
  // The trade pane's answer of the day, as 刷新 of the orders pane asked it.
  void AnswerTrades() {
    for (int t = 0; t < kTrades; ++t)
      Deliver(*tradeView, UM_RspQryTrade, WndPayload(std::make_unique<TradeField>(tradingday::Trade(t, kAccount))));
    Deliver(*tradeView, UM_RspQryTradeFinish);
  }
  // 刷新 and the answer of the first count orders of the day, its end not yet.
  void AnswerOrders(int count) {
    // BM_OrdersAnswer_Steps repeats this with no end message in between, so the querying state is
    // cleared before each refresh.
    orderView->ClearQuerying();
    orderView->OnRefresh();
    // The trades go in ahead of the orders, because the end of the orders answer collects them by
    // order for the average prices. It is the whole day's trades whatever count is.
    AnswerTrades();
    // Read after OnRefresh, so that the orders carry the id of this query and not of the one
    // before. FinishOrders reads it again, so no refresh may come between the two.
    const int requestId = orderView->GetOrdersRequestId();
    for (int o = 0; o < count; ++o)
      Deliver(*orderView, UM_RspQryOrder, WndPayload(std::make_unique<OrderField>(tradingday::Order(o, kAccount))),
              requestId);
  }
  void FinishOrders() { Deliver(*orderView, UM_RspQryOrderFinish, WndPayload(), orderView->GetOrdersRequestId()); }
  void ShowOrders(int count) {
    AnswerOrders(count);
    FinishOrders();
    QApplication::processEvents();
    shownOrders = count;
  }

  PublicData publicData;
  DayPrices prices;
  std::unique_ptr<InstrumentManager> instruments;
  std::unique_ptr<MonitorApi> api;
  NeighbourFrame frame;
  std::unique_ptr<CTradeDetailView> tradeView;
  std::unique_ptr<CAccountOrderView> orderView;
  std::unique_ptr<CAccountOrderViewWidget> orderWidget;
  std::unique_ptr<CPosDetailView> detailView;
  std::unique_ptr<CPosDetailViewWidget> detailWidget;
  // Orders in the last answer that was ended, 0 before the first. Benchmarks read it to decide
  // whether they must load the day, so code that calls FinishOrders itself must set it too. It
  // counts orders only: pushes change their state but not this number.
  int shownOrders = 0;
};

// The benchmark bodies dereference this without a check, so the world must exist before the first
// of them runs.
std::unique_ptr<World> g_world;

// ---- the orders answer ----

void BM_OrdersAnswer_Whole1075(benchmark::State& state) {
  World& w = *g_world;
  RunHandlerAndRepaint(
      state, "ms",
      [&] {
        w.AnswerOrders(kOrders);
        // Paints what the arriving rows left pending, so that the timed repaint belongs to the end
        // of the answer alone.
        QApplication::processEvents();
      },
      [&] { w.FinishOrders(); });
  w.shownOrders = kOrders;
  state.counters["rows"] = w.orderView->GetOrdersTable()->GetRowCount();
  state.counters["untraded"] = static_cast<double>(w.orderView->GetUntradedCount());
  ReportPeakRss(state);
}

// The handler's steps, each timed, over a fresh answer per iteration.
void BM_OrdersAnswer_Steps(benchmark::State& state) {
  World& w = *g_world;
  // The first callable is untimed preparation; each one after it is a timed step with its own
  // mean, in the order given. The steps build on one another, so they must stay in the handler's
  // order.
  const auto means = TimeSteps(
      state, [&] { w.AnswerOrders(kOrders); }, [&] { w.orderView->SortOrders(); },
      [&] { w.orderView->CopyUntradedOrders(); }, [&] { w.orderView->RefillTrades(); },
      [&] { w.orderView->RebuildByFilter(); });
  // The rest of the end: the flag, the total row, the grid.
  w.FinishOrders();
  QApplication::processEvents();
  w.shownOrders = kOrders;
  // The means are in seconds: 0.012 is reported as 12 ms. The sum in steps_ms leaves out the part
  // of the end that only FinishOrders does, so it is not the whole handler time.
  state.counters["sort_ms"] = means[0] * 1000;
  state.counters["untraded_copies_ms"] = means[1] * 1000;
  state.counters["collect_trades_ms"] = means[2] * 1000;
  state.counters["rebuild_ms"] = means[3] * 1000;
  state.counters["steps_ms"] = (means[0] + means[1] + means[2] + means[3]) * 1000;
}

void BM_RefreshAveragePrices(benchmark::State& state) {
  World& w = *g_world;
  // Loads the day only if another count is shown: when this benchmark is run alone through a
  // filter, or after pushes over a smaller queue.
  if (w.shownOrders != kOrders) w.ShowOrders(kOrders);
  RunHandlerAndRepaint(
      state, "ms", [] {}, [&] { w.orderView->RefreshAveragePrices(kAccount, ""); });
  state.counters["rows"] = w.orderView->GetOrdersTable()->GetRowCount();
}

void BM_Baseline_StdSortOfTheRowKeys(benchmark::State& state) {
  std::vector<int> answered;
  // The keys come from the same RowKey and order times as the pane's rows, in the order of the
  // answer. They are copied back before each iteration, since from the second one on the sort
  // would otherwise be given sorted input.
  for (int o = 0; o < kOrders; ++o) answered.push_back(AccountOrderCells::RowKey(tradingday::OrderTime(o)));
  std::vector<int> keys;
  const double each =
      TimeSteps(state, [&] { keys = answered; }, [&] { std::sort(keys.begin(), keys.end(), std::greater<int>()); })[0];
  benchmark::DoNotOptimize(keys.data());
  state.counters["ms"] = each * 1000;
}

// ---- pushes ----

// The push of the held order o: filled now.
OrderField Pushed(int o) {
  // Built anew from the day's order o, so the push names an order already held and updates it. An
  // order for 5 lots comes back with 5 traded and 0 left.
  OrderField order = tradingday::Order(o, kAccount);
  order.OrderStatus = '0';
  order.VolumeTraded = order.VolumeTotalOriginal;
  order.VolumeTotal = 0;
  CopyText(order.UpdateTime, "14:59:59");
  return order;
}

// Every 97th held order in turn, so pushes spread over the queue.
int PushedOrder(int push, int held) { return static_cast<int>((static_cast<long long>(push) * 97) % held); }

// The order is prepared in the untimed step. With 1,000 held, push 10 takes order 970 and push 11
// takes 1067 % 1000 = 67. As 97 shares no factor with the three sizes, no order comes twice before
// all have had a turn, and 200 pushes hit 200 different orders.
void BM_OnRtnOrder(benchmark::State& state) {
  World& w = *g_world;
  const int held = static_cast<int>(state.range(0));
  // Loads afresh even if this count is already shown, so that the pushes of an earlier run are
  // gone.
  w.ShowOrders(held);
  int push = 0;
  OrderField order;
  const HandlerTimes mean = RunHandlerAndRepaint(
      state, "us", [&] { order = Pushed(PushedOrder(push++, held)); }, [&] { w.orderView->OnRtnOrder(order); });
  // The second rate charges a full repaint to every push. A handler of 50 us with a repaint of 950
  // us would give 20,000 and 1,000 pushes per second.
  state.counters["pushes_per_s"] = 1 / mean.handler;
  state.counters["pushes_per_s_painted"] = 1 / (mean.handler + mean.repaint);
  state.counters["rows"] = w.orderView->GetOrdersTable()->GetRowCount();
  ReportPeakRss(state);
}

// One row's cells as the pane writes them for an order.
void WriteRow(ReportRow& row, const CAccountOrderView& view, const OrderField& order,
              const InstrumentInfo& instrument, double average) {
  using namespace AccountOrderColumns;
  // A column without a slot in the pane's list is skipped and gives null, so callers must test the
  // result before using the cell. The cast on that null lets both returns deduce the same type.
  const auto put = [&](int column, const std::string& text) {
    CKelvoReportColumn* slot = view.GetSlot(column);
    if (slot == nullptr) return static_cast<ReportCell*>(nullptr);
    auto* cell = new ReportCell();
    cell->SetText(text);
    row.SetCell(slot, cell);
    return cell;
  };
  const auto lots = [](int32_t volume) { return std::to_string(volume) + "手"; };
  put(Instrument, RecordText(order.InstrumentID));
  put(Direction, order.Direction == '0' ? "买" : "卖");
  put(Hedge, AccountOrderCells::GridHedgeText(order.CombHedgeFlag[0]));
  // The key is made from the price itself, not from the shown text, and is set only if the column
  // has a slot.
  if (ReportCell* cell = put(Price, MarketGridColumns::PriceText(order.LimitPrice, &instrument, true)))
    cell->SetIntKey(MarketGridColumns::PriceKey(order.LimitPrice));
  put(Offset, AccountOrderCells::GridOffsetText(order));
  put(VolumeTraded, lots(order.VolumeTraded));
  put(OrderSysId, RecordText(order.OrderSysID));
  put(Status, AccountOrderCells::StatusOf(order.OrderStatus).text);
  put(VolumeTotal, lots(order.VolumeTotal));
  put(VolumeOriginal, lots(order.VolumeTotalOriginal));
  put(InsertTime, RecordText(order.InsertTime));
  put(UpdateTime, AccountOrderCells::ShownUpdateTime(order));
  Kelvo_String exchange;
  PublicData::GetExchangeName(RecordText(order.ExchangeID).c_str(), exchange);
  put(Exchange, exchange.c_str());
  put(InstrumentName, RecordText(instrument.InstrumentName));
  char amount[64];
  // Multiplier 10, 3 lots at 2100 give "63000.00". The trade amount below takes the average price
  // and the traded lots instead. Sharing one buffer works because put receives a std::string made
  // from it.
  std::snprintf(amount, sizeof amount, "%.2f", instrument.VolumeMultiple * order.VolumeTotalOriginal * order.LimitPrice);
  put(OrderAmount, amount);
  put(AveragePrice, MarketGridColumns::PriceText(average, &instrument, true));
  std::snprintf(amount, sizeof amount, "%.2f", instrument.VolumeMultiple * average * order.VolumeTraded);
  put(TradeAmount, amount);
}

void BM_Baseline_HashLookupAndOneRow(benchmark::State& state) {
  World& w = *g_world;
  const int held = static_cast<int>(state.range(0));
  // What is needed from the panes is the trades and the column slots. Any earlier show has brought
  // in all the trades, so its number of orders does not matter here.
  if (w.shownOrders == 0) w.ShowOrders(kOrders);
  struct Held {
    OrderField order;
    std::unique_ptr<ReportRow> row;
  };
  std::unordered_map<std::string, Held> orders;
  for (int o = 0; o < held; ++o) {
    OrderField order = tradingday::Order(o, kAccount);
    orders.emplace(RecordText(order.OrderSysID), Held{order, std::make_unique<ReportRow>()});
  }
  // Collected once, outside the timing, so a timed push pays for the look-up, the average price
  // and the cells only.
  TradesByOrder trades;
  w.tradeView->CollectTradesByOrder(trades);
  int push = 0;
  OrderField order;
  const double each = TimeSteps(
      state, [&] { order = Pushed(PushedOrder(push++, held)); },
      [&] {
        // The pushed orders are below held, so each is in the map. A miss would return at once and
        // make the mean look better than it is.
        const auto found = orders.find(RecordText(order.OrderSysID));
        if (found == orders.end()) return;
        found->second.order = order;
        const InstrumentInfo* instrument = w.instruments->FindInstrument(RecordText(order.InstrumentID).c_str());
        const double average = AccountOrderCells::AverageFillPrice(order, trades, nullptr);
        // The rows start empty. In 2,000 pushes over 1,000 held orders each row is written twice;
        // over 50,000 the rows touched are written once.
        WriteRow(*found->second.row, *w.orderView, found->second.order, *instrument, average);
      })[0];
  state.counters["handler_us"] = each * 1e6;
  state.counters["pushes_per_s"] = 1 / each;
}

// ---- position details ----

// 刷新 of the shown account; its rows not yet answered.
void StartDetailQuery(World& w) {
  // BM_Details_Per1086 never delivers the end message, so the earlier query is still open when the
  // next iteration starts and has to be cleared first.
  w.detailView->ClearQuerying();
  w.detailView->OnClickRefresh();
}

void BM_Details_Per1086(benchmark::State& state) {
  World& w = *g_world;
  std::vector<WndPayload> rows;
  const HandlerTimes mean = RunHandlerAndRepaint(
      state, "ms",
      [&] {
        StartDetailQuery(w);
        rows.clear();
        // The records are allocated here, untimed, so the timed loop holds the deliveries only.
        // They are moved out there, which is why each iteration builds them again.
        for (int d = 0; d < kDetails; ++d) rows.emplace_back(std::make_unique<InvestorPositionDetailField>(Detail(d)));
        QApplication::processEvents();
      },
      [&] {
        for (WndPayload& row : rows) World::Deliver(*w.detailView, UM_RspQryInvestorPositionDetail, std::move(row));
      });
  // The timed step is the whole batch: 0.1 s over 20,000 rows is 5,000 ns for one.
  state.counters["ns_per_1086"] = mean.handler / kDetails * 1e9;
  state.counters["rows"] = w.detailView->GetTable()->GetRowCount();
  ReportPeakRss(state);
}

void BM_Details_The1088(benchmark::State& state) {
  World& w = *g_world;
  RunHandlerAndRepaint(
      state, "us",
      [&] {
        // All rows are delivered and painted in the untimed step, which leaves the end message
        // alone to be timed.
        StartDetailQuery(w);
        for (int d = 0; d < kDetails; ++d)
          World::Deliver(*w.detailView, UM_RspQryInvestorPositionDetail,
                         WndPayload(std::make_unique<InvestorPositionDetailField>(Detail(d))));
        QApplication::processEvents();
      },
      [&] { World::Deliver(*w.detailView, UM_RspQryInvestorPositionDetailFinish); });
  state.counters["rows"] = w.detailView->GetTable()->GetRowCount();
}

// The iteration counts are fixed and small because each iteration of the two answer benchmarks
// first delivers the full day, 150,000 records, outside the timing.
BENCHMARK(BM_OrdersAnswer_Whole1075)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OrdersAnswer_Steps)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RefreshAveragePrices)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Baseline_StdSortOfTheRowKeys)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Details_Per1086)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Details_The1088)->Unit(benchmark::kMillisecond)->Iterations(3);

// Per number of held orders: the pane's pushes, then the baseline's.
void RegisterPushes() {
  // Pane and baseline are registered in turn for each size, so their results stand next to each
  // other in the report.
  for (int held : {1000, 10000, 50000}) {
    const std::string size = "/held:" + std::to_string(held);
    benchmark::RegisterBenchmark(("BM_OnRtnOrder" + size).c_str(), BM_OnRtnOrder)
        ->Arg(held)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(held >= 50000 ? 50 : 200);
    benchmark::RegisterBenchmark(("BM_Baseline_HashLookupAndOneRow" + size).c_str(), BM_Baseline_HashLookupAndOneRow)
        ->Arg(held)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(2000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the run, which knows only the benchmarks registered by then. The BENCHMARK
  // lines above have registered theirs before main starts.
  RegisterPushes();
  return RunPaneBenchmarks(argc, argv, g_world);
}
