// The positions pane over subjects of 2,000 positions: an operation account,
// a fund account (each instrument of 1,000 held both ways) and a product
// group of 50 members with 40 positions each (two members per instrument,
// 1,000 rows). A fifth of the instruments are options. Every instrument is a
// row of a real market view with a quote; list 8 as shipped, in an offscreen
// 1200 x 800 widget over the config.dat the build makes.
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
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "BenchPaneTiming.h"
#include "CAccountInfoView.h"
#include "CAccountInfoViewWidget.h"
#include "CKelvoReportControl.h"
#include "CMarketInfoView.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_String.h"
#include "MarketInfo.h"
#include "MarketQuoteReceiver.h"
#include "Md.h"
#include "MdApiRecords.h"
#include "PositionCells.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RealGroup.h"
#include "ReportTable.h"
#include "SystemConfigManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"
#include "WndTimers.h"

namespace {

constexpr int kInstruments = 1000;
// The last fifth: ten options on each of the first twenty futures.
constexpr int kFutures = 800;
constexpr int kOptionsEach = 10;
constexpr int kPositions = 2 * kInstruments;
constexpr int kMembers = 50;
constexpr int kPositionsEachMember = 40;
constexpr int kTradingDay = 20240902;
constexpr const char* kOperationAccount = "8001";

std::string InstrumentId(int i) {
  char id[32];
  if (i < kFutures)
    std::snprintf(id, sizeof id, "fu%03d", i);
  else
    std::snprintf(id, sizeof id, "fu%03d-%c-%d", (i - kFutures) / kOptionsEach, i % 2 == 0 ? 'C' : 'P',
                  2900 + 20 * (i % kOptionsEach));
  return id;
}

double LastPrice(int i) { return i < kFutures ? 3000 + i % 200 : 40 + i % 30; }

// The frame with the market view the pane registers its instruments to.
class MarketFrame : public BenchFrame {
 public:
  CMarketInfoView* GetMarketView() const override { return market; }
  CMarketInfoView* market = nullptr;
};

class CountingReceiver : public MarketQuoteReceiver {
 public:
  void OnReciveMarket(const MarketInfo& quote) override { sum += quote.m_DepthMarketData.LastPrice; }
  double sum = 0;
};

struct World : BenchInstallation {
  World() : BenchInstallation("account_info") {
    db->Execute("delete from Stockaddress");
    instruments = std::make_unique<InstrumentManager>(db.get(), &log, nullptr);
    for (int i = 0; i < kInstruments; ++i) instruments->AddInstrument(NewInstrument(i));
    instruments->LinkOptionUnderlyings();
    publicData.TradingDay = kTradingDay;
    publicData.Today = kTradingDay;
    SetApplicationObjects(instruments.get(), &publicData, nullptr);
    frame.receiver = &receiver;

    // Never connected: the subscriptions go nowhere.
    md = std::make_unique<Md>(&log, nullptr);
    MarketViewContext marketContext;
    marketContext.md = md.get();
    marketContext.frame = &frame;
    marketContext.db = db.get();
    marketContext.log = &log;
    marketContext.instruments = instruments.get();
    marketContext.timers = &timers;
    market = std::make_unique<CMarketInfoView>(marketContext);
    market->OnInitialUpdate();
    frame.market = market.get();
    for (int i = 0; i < kInstruments; ++i)
      ToMarket(UM_MarketText, WndPayload(std::make_unique<Kelvo_String>(InstrumentId(i).c_str())));
    ToMarket(UM_MdLoginSuccess, WndPayload(std::make_unique<MdRspUserLoginField>()));
    for (int i = 0; i < kInstruments; ++i) ToMarket(UM_RtnMarketData, WndPayload(Quote(i)));

    operationAccounts = std::make_unique<VirtualAccountManager>(&log, db.get());
    auto* operation = new VirtualAccount(instruments.get(), &log);
    operation->accountId = kOperationAccount;
    operation->DanimicProfit = 5e7;
    operation->marketValueEquity = 5e7;
    operationAccounts->AddVirtualAccount(operation);
    this->operation = operationAccounts->GetVirtualAccount(kOperationAccount);
    for (int p = 0; p < kPositions; ++p) this->operation->AddPosition(NewPosition(kOperationAccount, p).release());

    fundAccounts = std::make_unique<RealAccountManager>(instruments.get(), db.get());
    fund = AddFund("f0001");
    for (int p = 0; p < kPositions; ++p) fund->AddPosition(NewPosition("f0001", p).release());
    group.m_strGroupName = "产品A";
    char id[16];
    for (int m = 0; m < kMembers; ++m) {
      std::snprintf(id, sizeof id, "g%04d", m);
      RealAccount* member = AddFund(id);
      // Member m holds instruments 20m to 20m + 39, long the even ones and
      // short the odd: each instrument's side is held by two members.
      for (int k = 0; k < kPositionsEachMember; ++k) {
        const int instrument = (m * 20 + k) % kInstruments;
        member->AddPosition(NewPosition(id, 2 * instrument + instrument % 2).release());
      }
      group.m_vecMembers.push_back(member);
    }

    system = std::make_unique<SystemConfigManager>();
    system->Load(db.get(), &log);
    AccountInfoViewContext context;
    context.frame = &frame;
    context.operationAccounts = operationAccounts.get();
    context.fundAccounts = fundAccounts.get();
    context.instruments = instruments.get();
    context.systemConfig = system.get();
    context.db = db.get();
    context.publicData = &publicData;
    context.log = &log;
    context.timers = &timers;
    view = std::make_unique<CAccountInfoView>(context);
    view->OnInitialUpdate();
    // The market view answers a registration with a quote per id, posted here.
    frame.accountWnd = view->GetWnd();
    widget = std::make_unique<CAccountInfoViewWidget>(view.get());
    widget->resize(1200, 800);
    widget->show();
    WndSystem::Queue().Pump();
    QApplication::processEvents();
  }
  ~World() {
    widget.reset();
    view.reset();
    frame.market = nullptr;
    market.reset();
    md.reset();
    WndSystem::Queue().Clear();
    fundAccounts.reset();
    operationAccounts.reset();
    SetApplicationObjects(nullptr, nullptr, nullptr);
  }

  static InstrumentInfo* NewInstrument(int i) {
    auto* instrument = new InstrumentInfo;
    CopyText(instrument->InstrumentID, InstrumentId(i).c_str());
    CopyText(instrument->ExchangeID, "SHFE");
    CopyText(instrument->InstrumentName, InstrumentId(i).c_str());
    instrument->ProductClass = i < kFutures ? '1' : '2';
    instrument->InstrumentType = i < kFutures ? '1' : '2';
    CopyText(instrument->ProductID, i < kFutures ? "fu" : "fu_o");
    if (i >= kFutures) {
      CopyText(instrument->UnderlyingInstrID, InstrumentId((i - kFutures) / kOptionsEach).c_str());
      instrument->OPDirect = i % 2 == 0 ? '1' : '2';
      instrument->StrikePrice = 2900 + 20 * (i % kOptionsEach);
    }
    instrument->VolumeMultiple = 10;
    instrument->PriceTick = 1;
    // A tenth expire within the week, another tenth within the month.
    instrument->ExpireDate = i % 10 == 0 ? 20240905 : i % 10 == 1 ? 20240920 : 20241213;
    instrument->CompleteLoadedFields();
    return instrument;
  }
  static std::unique_ptr<MarketInfo> Quote(int i) {
    auto info = std::make_unique<MarketInfo>();
    DepthMarketData& quote = info->m_DepthMarketData;
    CopyText(quote.InstrumentID, InstrumentId(i).c_str());
    CopyText(quote.UpdateTime, "10:00:00");
    quote.LastPrice = LastPrice(i);
    quote.PreSettlementPrice = LastPrice(i) - 5;
    quote.OpenInterest = 50000 + i;
    quote.Volume = 100 + i;
    return info;
  }
  // Position p: instrument p / 2, long for an even p; a few lots hedged and
  // some opened today.
  std::unique_ptr<PositionInfo> NewPosition(const char* account, int p) const {
    const int i = p / 2;
    auto position = std::make_unique<PositionInfo>();
    CopyText(position->AccountID, account);
    CopyText(position->BrokerID, "0001");
    CopyText(position->InstrumentID, InstrumentId(i).c_str());
    position->Direction = p % 2 == 0 ? '0' : '1';
    position->SpecVolume = 1 + p % 9;
    position->HedgeVolume = p % 5 == 0 ? 2 : 0;
    position->Volume = position->SpecVolume + position->HedgeVolume;
    position->TodayVolume = p % 3;
    position->HedgeTodayVolume = position->HedgeVolume != 0 ? 1 : 0;
    position->FrozenVolume = p % 4 == 0 ? 1 : 0;
    position->PositionPrice = LastPrice(i) - 10;
    position->OpenPrice = LastPrice(i) - 20;
    position->HedgePositionPrice = position->PositionPrice;
    position->HedgeOpenPrice = position->OpenPrice;
    position->Margin = 1000 + p % 100;
    position->HedgeMargin = position->HedgeVolume * 100.0;
    position->Instrument = instruments->FindInstrument(position->InstrumentID);
    CopyText(position->ProductID, position->Instrument->ProductID);
    position->OpenValue = position->Volume * position->OpenPrice * 10;
    position->HedgeOpenValue = position->HedgeVolume * position->OpenPrice * 10;
    return position;
  }
  RealAccount* AddFund(const char* id) {
    auto* account = new RealAccount(instruments.get());
    account->accountId = id;
    account->brokerId = "0001";
    account->dinamicProfit = 5e7;
    account->marketValueEquity = 5e7;
    fundAccounts->AddRealAccount(account);
    return fundAccounts->GetRealAccount(id, "0001");
  }
  void ToMarket(uint32_t number, WndPayload record) {
    WndMessage message{market->GetWnd(), number, 0, 0, std::move(record)};
    market->OnWndMessage(message);
  }
  void Deliver(uint32_t number, WndPayload record, intptr_t wParam = 0, intptr_t lParam = 0) {
    WndMessage message{view->GetWnd(), number, wParam, lParam, std::move(record)};
    view->OnWndMessage(message);
  }
  void ShowFund() {
    Deliver(UM_ShowAccountInfo, WndPayload(), reinterpret_cast<intptr_t>(fund), CAccountInfoView::kFundAccountKind);
  }
  void ShowOperation() {
    Deliver(UM_ShowAccountInfo, WndPayload(), reinterpret_cast<intptr_t>(operation),
            CAccountInfoView::kOperationAccountKind);
  }
  void ShowGroup() { Deliver(UM_ShowGroupInfo, WndPayload(), reinterpret_cast<intptr_t>(&group)); }
  // The risk engine's copies of the operation account's positions.
  std::unique_ptr<PositionSnapshot> Snapshot() const {
    auto snapshot = std::make_unique<PositionSnapshot>();
    snapshot->Text = kOperationAccount;
    for (int p = 0; p < kPositions; ++p) snapshot->Positions.push_back(NewPosition(kOperationAccount, p));
    return snapshot;
  }
  // The market view takes the registration and posts a quote per id back.
  static void PumpRegistration() {
    WndSystem::Queue().Pump();
    WndSystem::Queue().Pump();
  }
  // Whatever the last step posted, then the repaint it asked for.
  static void Settle() {
    WndSystem::Queue().Pump();
    QApplication::processEvents();
  }
  int Rows() { return view->GetPositionsTable()->GetRowCount(); }

  PublicData publicData;
  std::unique_ptr<InstrumentManager> instruments;
  std::unique_ptr<VirtualAccountManager> operationAccounts;
  std::unique_ptr<RealAccountManager> fundAccounts;
  VirtualAccount* operation = nullptr;
  RealAccount* fund = nullptr;
  RealGroup group;
  std::unique_ptr<SystemConfigManager> system;
  CountingReceiver receiver;
  ManualWndTimers timers;
  MarketFrame frame;
  std::unique_ptr<Md> md;
  std::unique_ptr<CMarketInfoView> market;
  std::unique_ptr<CAccountInfoView> view;
  std::unique_ptr<CAccountInfoViewWidget> widget;
};

std::unique_ptr<World> g_world;

void StepCounters(benchmark::State& state, const std::vector<std::string>& names,
                  const std::vector<double>& seconds) {
  double total = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    state.counters[names[i] + "_ms"] = seconds[i] * 1000;
    total += seconds[i];
  }
  state.counters["total_ms"] = total * 1000;
}

// ---- a fund account ----

void BM_FundAccount_1069(benchmark::State& state) {
  World& w = *g_world;
  const auto means = TimeSteps(
      state, [&] { w.Settle(); }, [&] { w.ShowFund(); }, [] { World::PumpRegistration(); },
      [] { QApplication::processEvents(); });
  StepCounters(state, {"handler", "registration", "repaint"}, {means[0], means[1], means[2]});
  state.counters["rows"] = w.Rows();
  state.counters["registered"] = static_cast<double>(w.market->GetForwardedList().size());
  ReportPeakRss(state);
}

// The handler's rebuild (which ends with the totals) and the totals alone,
// the fund account shown.
void BM_FundAccount_RebuildAndTotals(benchmark::State& state) {
  World& w = *g_world;
  w.ShowFund();
  w.Settle();
  const auto means = TimeSteps(
      state, [&] { w.Settle(); }, [&] { w.view->RebuildFundPositions(); }, [&] { w.view->RefreshTotals(); });
  StepCounters(state, {"rebuild", "totals"}, {means[0], means[1]});
  state.counters["rows"] = w.Rows();
}

void BM_FundAccount_HeaderSort(benchmark::State& state) {
  World& w = *g_world;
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
  World& w = *g_world;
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
      [] { World::PumpRegistration(); },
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
  World& w = *g_world;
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
  World& w = *g_world;
  size_t aggregates = 0;
  const double each = TimeSteps(
      state, [] {}, [&] { aggregates = aggregate(w.group.m_vecMembers).size(); })[0];
  state.counters["ms"] = each * 1000;
  state.counters["aggregates"] = static_cast<double>(aggregates);
}

// ---- the floor of a show ----

void BM_Baseline_CopyThePositions(benchmark::State& state) {
  World& w = *g_world;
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
