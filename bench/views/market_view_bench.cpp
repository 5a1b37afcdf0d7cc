// The market view under a full quote load: 10,000 instruments (20 futures
// with 50 options each among them) in an offscreen 1200 x 800 grid, quotes
// handed to the view's quote handler one at a time as the throttle releases
// them, each acknowledged to Md.
//
// Measured per quote, with the median and the 99th percentile of single
// calls: a futures, an option and an underlying with 50 options, each in the
// visible range; then the parts (row update alone on a hidden row, the prices
// and greeks, painting a row, forwarding to the account-detail view); then a
// round-robin mix over all instruments as built (only visible rows painted)
// against the baseline that paints every quoted row; then the repaint of the
// visible rows on the timer and on a scroll.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "ApplicationObjects.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRows.h"
#include "CMarketInfoView.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KelvoDBLoader.h"
#include "Kelvo_Log.h"
#include "Kelvo_String.h"
#include "MarketInfo.h"
#include "MarketInfoWidget.h"
#include "MarketQuoteReceiver.h"
#include "MdApiRecords.h"
#include "Md.h"
#include "OptionPricing.h"
#include "PublicData.h"
#include "ReportGridWidget.h"
#include "ReportRow.h"
#include "TradingCalendar.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"
#include "WndTimers.h"
#include "Kelvo_Base.h"
#include "PostWndMessage.h"

namespace {

// The underlyings and their options take 20 * 51 = 1,020 of these; lone futures fill the other
// 8,980. Several benchmarks index the instrument list by that split.
constexpr int kInstruments = 10000;
constexpr int kUnderlyings = 20;
constexpr int kOptionsEach = 50;


// The four position views as the cheapest possible neighbours.
class CountingReceiver : public MarketQuoteReceiver {
 public:
  // Reading the price into a sum gives each call a little real work without a view behind it.
  void OnReciveMarket(const MarketInfo& quote) override { sum += quote.m_DepthMarketData.LastPrice; }
  double sum = 0;
};

// Stands in for the account-detail window: it owns a real handle, so posts to it travel through
// the queue, and it frees each record on delivery.
class DroppingWindow : public WndReceiver {
 public:
  DroppingWindow() : registration(this) {}
  void OnWndMessage(WndMessage& message) override { message.record.Reset(); }
  WndRegistration registration;
};

// The view with everything it needs, built once and shared by all the benchmarks below. Quotes
// change its state, so a benchmark starts from the prices the earlier ones left.
struct World : BenchInstallation {
  World() : BenchInstallation("market") {
    db->Execute("delete from Stockaddress");

    instruments = std::make_unique<InstrumentManager>(db.get(), &log, nullptr);
    char id[40];
    for (int u = 0; u < kUnderlyings; ++u) {
      std::snprintf(id, sizeof id, "u%02d", u);
      underlyings.push_back(Add(id, '1', "", '5', 0));
      for (int o = 0; o < kOptionsEach; ++o) {
        // Two options share a strike, since o / 2 drops the remainder: o = 0 and 1 give C and P at
        // 2500, o = 48 and 49 give both at 2980, 25 strikes in all.
        std::snprintf(id, sizeof id, "u%02d-%c-%d", u, o % 2 == 0 ? 'C' : 'P', 2500 + 20 * (o / 2));
        InstrumentInfo* option = Add(id, '2', underlyings.back()->InstrumentID, o % 2 == 0 ? '1' : '2',
                                     2500 + 20 * (o / 2));
        // A starting price, so that an option has one before its first quote.
        option->SetMarketPrices(o % 2 == 0 ? 60 : 40, 0, 0, 0, 0, 0);
        // Only the very first option, u00-C-2500, is kept here; the benchmarks need no other by
        // name.
        if (options.empty()) options.push_back(option);
      }
    }
    // The bound is the total count, not f: with 1,020 instruments already in, f runs from 0 to
    // 8979.
    for (int f = 0; static_cast<int>(all.size()) < kInstruments; ++f) {
      std::snprintf(id, sizeof id, "f%05d", f);
      Add(id, '1', "", '5', 0);
    }
    // Runs after the last Add, when both ends of every link exist.
    instruments->LinkOptionUnderlyings();
    // Eleven days before the ExpireDate that Add gives every instrument, so the options still have
    // time to run when the greeks are computed.
    publicData.Today = 20240902;
    OptValuationModel settings{};
    settings.RiskFreeRate = 0.03;
    settings.PriceType = 2;
    settings.OptionPriceType = 2;
    settings.YearDaysType = 1;
    settings.YearDays = 365;
    publicData.SetValuationModel(settings);
    // Set before the view is made. The objects passed are members declared ahead of the view, so
    // they outlive it.
    SetApplicationObjects(instruments.get(), &publicData, &calendar);

    md = std::make_unique<Md>(&log, nullptr);
    frame.receiver = &receiver;
    frame.accountWnd = account.registration.GetHandle();
    MarketViewContext context;
    context.frame = &frame;
    context.db = db.get();
    context.log = &log;
    context.md = md.get();
    context.instruments = instruments.get();
    context.timers = &timers;
    view = std::make_unique<CMarketInfoView>(context);
    view->OnInitialUpdate();
    widget = std::make_unique<MarketInfoWidget>(view.get());
    widget->resize(1200, 800);
    widget->show();
    // Lets Qt handle the show and resize events first, so the rows arrive in a grid that already
    // has its size.
    QApplication::processEvents();
    // Everything waits, then one login adds every record at once. The first
    // rows, the shown ones, are ten lone futures, then u00 with its options.
    const size_t firstLone = kUnderlyings * (kOptionsEach + 1);
    // Only this copy is reordered; `all` keeps the order of creation. So all[1020], which is
    // f00000, comes first here, and all[0], which is u00, comes eleventh.
    std::vector<InstrumentInfo*> order(all.begin() + firstLone, all.begin() + firstLone + 10);
    order.insert(order.end(), all.begin(), all.begin() + firstLone);
    order.insert(order.end(), all.begin() + firstLone + 10, all.end());
    for (InstrumentInfo* instrument : order) Post(UM_MarketText, std::make_unique<Kelvo_String>(instrument->InstrumentID));
    Post(UM_MdLoginSuccess, std::make_unique<MdRspUserLoginField>());
    QApplication::processEvents();
    // The range can be computed only once the rows exist, and the refresh works on that range. The
    // pump then delivers what the setup posted, so none of it falls into the first timed call.
    view->UpdateVisibleRange();
    view->RefreshVisibleRows();
    WndSystem::Queue().Pump();
  }

  // Makes one instrument and enters the same pointer in the manager and in `all`. strncpy pads a
  // short id with zeros; an id that filled the copied length would depend on the last byte being
  // zero already.
  InstrumentInfo* Add(const char* id, char type, const char* underlying, char direction, double strike) {
    auto* instrument = new InstrumentInfo();
    std::strncpy(instrument->InstrumentID, id, sizeof instrument->InstrumentID - 1);
    std::strcpy(instrument->ExchangeID, "DCE");
    std::strncpy(instrument->UnderlyingInstrID, underlying, sizeof instrument->UnderlyingInstrID - 1);
    instrument->InstrumentType = type;
    instrument->OPDirect = direction;
    instrument->StrikePrice = strike;
    instrument->VolumeMultiple = 10;
    instrument->PriceTick = 1;
    instrument->ExpireDate = 20240913;
    // Comes after the raw fields are set and before the manager sees the instrument.
    instrument->CompleteLoadedFields();
    instruments->AddInstrument(instrument);
    all.push_back(instrument);
    return instrument;
  }
  // Calls the view's handler directly instead of queueing, so the handler's whole cost falls
  // inside the caller's timing. Messages the handler posts itself wait for the next Pump.
  template <class T>
  void Post(uint32_t message, std::unique_ptr<T> record) {
    WndMessage posted;
    posted.wnd = view->GetWnd();
    posted.message = message;
    posted.record = WndPayload(std::move(record));
    view->OnWndMessage(posted);
  }
  // One quote as the throttle releases it: a heap MarketInfo through the handler.
  void Quote(const char* id, double price, int volume) {
    auto info = std::make_unique<MarketInfo>();
    std::strncpy(info->m_DepthMarketData.InstrumentID, id, sizeof info->m_DepthMarketData.InstrumentID - 1);
    info->m_DepthMarketData.LastPrice = price;
    // Always 5 below the last price, so the change against settlement stays the same while the
    // price moves.
    info->m_DepthMarketData.PreSettlementPrice = price - 5;
    info->m_DepthMarketData.Volume = volume;
    // The factor 10 here and in the turnover matches the VolumeMultiple set in Add: price 3001
    // with volume 2 gives an average of 30010 and a turnover of 60020.
    info->m_DepthMarketData.AveragePrice = price * 10;
    info->m_DepthMarketData.Turnover = price * volume * 10;
    Post(UM_RtnMarketData, std::move(info));
  }
  // The table row at a display index.
  ReportRow* RowAt(int index) { return view->GetTable()->GetRow(index); }
  // The row's index in the whole table, whether or not it is on screen; callers compare it with
  // the visible range. The id must already have a row.
  int VisibleIndexOf(const char* id) { return view->GetMarketRow(id)->gridRecord->GetIndex(); }

  // Order matters: members are destroyed from the bottom up, so the widget goes before the view it
  // shows, and the view before the timers, frame, Md and instruments it was given pointers to.
  std::unique_ptr<InstrumentManager> instruments;
  std::vector<InstrumentInfo*> all;
  std::vector<InstrumentInfo*> underlyings;
  std::vector<InstrumentInfo*> options;
  PublicData publicData;
  TradingCalendar calendar;
  std::unique_ptr<Md> md;
  BenchFrame frame;
  CountingReceiver receiver;
  DroppingWindow account;
  ManualWndTimers timers;
  std::unique_ptr<CMarketInfoView> view;
  std::unique_ptr<MarketInfoWidget> widget;
};

// Made after the application object and gone before it.
std::unique_ptr<World> g_world;
// Valid only while the runner called in main holds the world; there is no check for null.
World& TheWorld() { return *g_world; }

// Median and 99th percentile of single calls, in microseconds.
void Percentiles(benchmark::State& state, std::vector<double>& samples) {
  // Without samples the two counters are left out.
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  // With an even count this is the upper of the two middle samples: 4 samples give index 2. The
  // 99th percentile of 1,000 samples is index 990.
  state.counters["p50_us"] = samples[samples.size() / 2];
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

// Times each call on its own for the percentiles, beside the library's mean. That mean also
// includes the clock reads and the storing of the sample. Samples stop after 1,048,576 calls, so
// in a longer run the percentiles describe its first part; the first 65,536 need no reallocation.
template <class Call>
void Timed(benchmark::State& state, Call call) {
  std::vector<double> samples;
  samples.reserve(1 << 16);
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    if (samples.size() < (1u << 20)) samples.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
  }
  Percentiles(state, samples);
  state.SetItemsProcessed(state.iterations());
}

// Quotes f00000, the top row. The price cycles through 3000 to 3049, so every quote differs from
// the one before.
void BM_QuoteOfAFutures(benchmark::State& state) {
  World& w = TheWorld();
  const char* id = w.all[kUnderlyings * (kOptionsEach + 1)]->InstrumentID;
  // Tests only the lower edge of the range, which is enough while the grid stands at its top; the
  // scroll benchmark puts it back there.
  state.counters["visible"] = w.VisibleIndexOf(id) <= w.view->GetLastVisible() ? 1 : 0;
  int n = 0;
  Timed(state, [&] {
    ++n;
    w.Quote(id, 3000 + n % 50, n);
  });
}

void BM_QuoteOfAnOption(benchmark::State& state) {
  World& w = TheWorld();
  const char* id = w.options.front()->InstrumentID;
  state.counters["visible"] = w.VisibleIndexOf(id) <= w.view->GetLastVisible() ? 1 : 0;
  int n = 0;
  Timed(state, [&] {
    ++n;
    w.Quote(id, 55 + n % 10, n);
  });
}

// The price runs from 2980 to 3029, at or above the highest strike of the 50 options.
void BM_QuoteOfAnUnderlyingWith50Options(benchmark::State& state) {
  World& w = TheWorld();
  const char* id = w.underlyings.front()->InstrumentID;
  state.counters["visible"] = w.VisibleIndexOf(id) <= w.view->GetLastVisible() ? 1 : 0;
  int n = 0;
  Timed(state, [&] {
    ++n;
    w.Quote(id, 2980 + n % 50, n);
  });
}

// The parts.
void BM_Part_RowUpdateOfAHiddenFutures(benchmark::State& state) {
  World& w = TheWorld();
  const char* id = w.all.back()->InstrumentID;
  state.counters["visible"] = w.VisibleIndexOf(id) <= w.view->GetLastVisible() ? 1 : 0;
  int n = 0;
  Timed(state, [&] {
    ++n;
    w.Quote(id, 3000 + n % 50, n);
  });
}

// Called on the instrument directly, without the view: the price, the row and the messages stay
// out of the figure.
void BM_Part_GreeksOfOneOption(benchmark::State& state) {
  InstrumentInfo* option = TheWorld().options.front();
  Timed(state, [&] { option->UpdateGreeks(); });
}

void BM_Part_GreeksOf50Options(benchmark::State& state) {
  World& w = TheWorld();
  // Looked up once, outside the timing; at() throws if the view has no options under this
  // underlying.
  const auto& index = w.view->GetOptionIndex().at(w.underlyings.front()->InstrumentID);
  Timed(state, [&] {
    for (const auto& option : index) option.second->UpdateGreeks();
  });
}

// Fills the cells and asks the grid to redraw. Qt events are not processed here, so painting left
// to the event loop is not counted.
void BM_Part_PaintOneRow(benchmark::State& state) {
  World& w = TheWorld();
  ReportRow* row = w.RowAt(0);
  CKelvoReportRow* gridRow = w.view->GetGrid()->GetRows()->GetAt(0);
  Timed(state, [&] {
    w.view->PaintRow(row);
    w.view->GetGrid()->RedrawRow(gridRow);
  });
}

// The full price of one forward: the heap copy, the post and the delivery to the window that drops
// it. Pumping inside the call keeps the queue from growing over the run.
void BM_Part_ForwardToTheAccountView(benchmark::State& state) {
  World& w = TheWorld();
  DepthMarketData quote{};
  std::strcpy(quote.InstrumentID, "f00001");
  Timed(state, [&] {
    auto copy = std::make_unique<DepthMarketData>(quote);
    WndPayload payload(std::move(copy));
    PostWndMessage(w.frame.accountWnd, UM_RtnMarketData, 0, 0, payload);
    WndSystem::Queue().Pump();
  });
}

// Round robin over every instrument: as built against painting every row.
void QuoteMix(benchmark::State& state, bool paintEveryRow) {
  World& w = TheWorld();
  size_t next = 0;
  int n = 0;
  Timed(state, [&] {
    InstrumentInfo* instrument = w.all[next++ % w.all.size()];
    ++n;
    w.Quote(instrument->InstrumentID, 100 + n % 50, n);
    // Hidden rows have nothing on screen to redraw; their cells are filled.
    if (paintEveryRow) w.view->PaintRow(w.view->GetMarketRow(instrument->InstrumentID)->gridRecord);
  });
}
void BM_QuoteMix_AsBuilt(benchmark::State& state) { QuoteMix(state, false); }
void BM_QuoteMix_BaselinePaintEveryRow(benchmark::State& state) { QuoteMix(state, true); }

void BM_RepaintVisibleRows_Timer(benchmark::State& state) {
  World& w = TheWorld();
  Timed(state, [&] {
    // Set anew each time, so the tick does not depend on whether the last one left the timer
    // running. The pump delivers what the tick posted before Qt paints.
    w.timers.SetTimer(w.view->GetWnd(), CMarketInfoView::kRefreshTimer, CMarketInfoView::kRefreshMs);
    w.timers.Fire(w.view->GetWnd(), CMarketInfoView::kRefreshTimer);
    WndSystem::Queue().Pump();
    QApplication::processEvents();
  });
  // Both ends are included: rows 0 to 29 count as 30.
  state.counters["rows"] = w.view->GetLastVisible() - w.view->GetFirstVisible() + 1;
}

void BM_RepaintVisibleRows_Scroll(benchmark::State& state) {
  World& w = TheWorld();
  QScrollBar* bar = w.widget->GetGridWidget()->GetTreeView()->verticalScrollBar();
  int step = 0;
  Timed(state, [&] {
    // Alternates between two positions, since a scroll bar set to the value it already has signals
    // no change and nothing would repaint.
    bar->setValue((step++ % 2) == 0 ? bar->maximum() / 2 : bar->maximum() / 2 + 40);
    QApplication::processEvents();
    WndSystem::Queue().Pump();
  });
  state.counters["rows"] = w.view->GetLastVisible() - w.view->GetFirstVisible() + 1;
  // Back to the top, where the visible counters and a repeated run expect the grid.
  bar->setValue(0);
  QApplication::processEvents();
  WndSystem::Queue().Pump();
}

// No iteration count is fixed, so the library chooses one and may call a function several times;
// its local counters then start again from 0, while the world keeps its state.
BENCHMARK(BM_QuoteOfAFutures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuoteOfAnOption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuoteOfAnUnderlyingWith50Options)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Part_RowUpdateOfAHiddenFutures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Part_GreeksOfOneOption)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Part_GreeksOf50Options)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Part_PaintOneRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Part_ForwardToTheAccountView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuoteMix_AsBuilt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuoteMix_BaselinePaintEveryRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintVisibleRows_Timer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintVisibleRows_Scroll)->Unit(benchmark::kMicrosecond);

}  // namespace

// The runner gets the pointer itself, because the benchmarks reach the world only through g_world.
int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
