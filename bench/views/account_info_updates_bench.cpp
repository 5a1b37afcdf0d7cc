// The positions pane kept current, over the subjects of BenchAccountInfo.h
// (a shown fund account of 2,000 positions over 1,000 instruments, a group
// of 50 members x 40) with the real offscreen grid, under quotes at 20,000 a
// second on the shown instruments, the quotes going round the 1,000 in turn.
//
// Timed per quote, with each figure also as a share of one second at 20,000
// quotes (share_pct): the market view's throttled quote (1083); the
// fund-account pane's OnRealPositionChanged for the quoted instrument's two
// positions; the data manager's value records of those positions (1203) for
// the fund account and, as the engine posts them, for the group; the group's
// quote (1162, the quoted instrument's aggregates) against the baseline in
// the same run that aggregates every member again with
// AggregateGroupPositions and writes the quoted rows from it. A repaint
// follows every 100 quotes (5 ms of them), timed on its own.
//
// Also: the total row over 2,000 rows (at most twice a second); 1,000
// operation-account 1047s of held positions, each registering the account's
// instruments again as the pane does (the handler, then the market view's
// handling of the registration with the quotes it posts back), against
// registering only when the 1047 brings an instrument the market view was
// not given (the baseline's pane sees no market view otherwise, so it still
// walks the account's positions for the list, timed on its own); the export
// of all panes (1206) for 1,000 operation and 1,000 fund accounts x 20
// positions into a temporary folder, against building the same texts
// without names or files.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "ApplicationObjects.h"
#include "BenchAccountInfo.h"
#include "BenchInstallation.h"
#include "BenchPaneTiming.h"
#include "CAccountInfoView.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"
#include "CMarketInfoView.h"
#include "DepthMarketData.h"
#include "ExportAllTracker.h"
#include "PositionCells.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"
#include "PositionSummary.h"
#include "PositionValueUpdate.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RealGroup.h"
#include "ReportRow.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"
#include "WndSystem.h"

namespace {

using namespace accountinfo;

constexpr double kQuotesPerSecond = 20000;
// The quotes between two repaints.
constexpr int kQuotesPerPump = 100;
// The total row is refreshed at most once per redraw period.
constexpr double kTotalsPerSecond = 1000.0 / CAccountInfoView::kRedrawMs;
constexpr int kPositionChanges = 1000;
constexpr int kExportAccounts = 1000;
constexpr int kExportPositionsEach = 20;
constexpr char kDirections[] = {'0', '1'};

// The accounts of the export of all panes, in stores of their own behind a
// second pane, so that the shown subjects stay as they are.
struct ExportWorld {
  explicit ExportWorld(World& w) : world(w) {
    operationAccounts = std::make_unique<VirtualAccountManager>(&w.log, w.db.get());
    fundAccounts = std::make_unique<RealAccountManager>(w.instruments.get(), w.db.get());
    for (int a = 0; a < kExportAccounts; ++a) {
      auto* operation = new VirtualAccount(w.instruments.get(), &w.log);
      operation->accountId = OperationId(a).c_str();
      operationAccounts->AddVirtualAccount(operation);
      auto* fund = new RealAccount(w.instruments.get());
      fund->accountId = FundId(a).c_str();
      fund->brokerId = "0001";
      fundAccounts->AddRealAccount(fund);
      RealAccount* held = fundAccounts->GetRealAccount(FundId(a).c_str(), "0001");
      for (int k = 0; k < kExportPositionsEach; ++k) held->AddPosition(Position(FundId(a), a, k).release());
    }
    AccountInfoViewContext context;
    context.frame = &w.frame;
    context.operationAccounts = operationAccounts.get();
    context.fundAccounts = fundAccounts.get();
    context.instruments = w.instruments.get();
    context.log = &w.log;
    context.localTime = [] {
      std::tm local{};
      local.tm_year = 2024 - 1900;
      local.tm_mon = 8;
      local.tm_mday = 2;
      local.tm_hour = 15;
      local.tm_min = 30;
      return local;
    };
    view = std::make_unique<CAccountInfoView>(context);
    // The second pane took the application's name of the account-detail view.
    SetAppAccountDetailView(w.view.get());
  }

  static std::string AccountId(char kind, int a) {
    char id[16];
    std::snprintf(id, sizeof id, "%c%05d", kind, a);
    return id;
  }
  static std::string OperationId(int a) { return AccountId('v', a); }
  static std::string FundId(int a) { return AccountId('r', a); }
  // The k-th of account a's positions: 20 neighbouring positions, both ways.
  std::unique_ptr<PositionInfo> Position(const std::string& account, int a, int k) const {
    return world.NewPosition(account.c_str(), (a * kExportPositionsEach + k) % kPositions);
  }
  std::string Folder() const { return world.folder + "/export"; }
  // The data manager's answer: copies of the operation accounts' positions.
  std::unique_ptr<PositionSummary> Summary() const {
    auto summary = std::make_unique<PositionSummary>();
    summary->Name = Folder().c_str();
    for (int a = 0; a < kExportAccounts; ++a) {
      auto copy = std::make_shared<VirtualAccount>(world.instruments.get(), nullptr);
      copy->accountId = OperationId(a).c_str();
      for (int k = 0; k < kExportPositionsEach; ++k) copy->positions.push_back(Position(OperationId(a), a, k));
      summary->Accounts.emplace(OperationId(a), std::move(copy));
    }
    return summary;
  }

  World& world;
  std::unique_ptr<VirtualAccountManager> operationAccounts;
  std::unique_ptr<RealAccountManager> fundAccounts;
  std::unique_ptr<CAccountInfoView> view;
};

struct UpdatesWorld : World {
  UpdatesWorld() : World("account_info_updates") {}

  ExportWorld& Exports() {
    if (exports == nullptr) exports = std::make_unique<ExportWorld>(*this);
    return *exports;
  }
  // The market view's throttled copy of the n-th quote: instrument n mod 1,000.
  static std::unique_ptr<DepthMarketData> QuoteRecord(int n) {
    auto quote = std::make_unique<DepthMarketData>(Quote(n % kInstruments)->m_DepthMarketData);
    quote->LastPrice += n / kInstruments % 7;
    return quote;
  }
  static std::vector<std::unique_ptr<DepthMarketData>> Quotes(int first, int count) {
    std::vector<std::unique_ptr<DepthMarketData>> quotes;
    for (int n = first; n < first + count; ++n) quotes.push_back(QuoteRecord(n));
    return quotes;
  }
  // The group's figures as the pane's own cell inputs have them.
  PositionCellInputs GroupCellInputs() {
    PositionCellInputs inputs;
    inputs.instruments = instruments.get();
    inputs.publicData = &publicData;
    CMarketInfoView* quotes = market.get();
    inputs.marketRow = [quotes](const char* instrumentId) { return quotes->GetMarketRow(instrumentId); };
    inputs.textColor = view->GetPositionsGrid()->GetPaintManager()->m_clrWindowText;
    inputs.subject = PositionSubject::Group;
    for (const RealAccount* member : group.m_vecMembers) inputs.dynamicEquity += member->dinamicProfit;
    inputs.marketValueEquity = group.m_dMarketValueEquity;
    inputs.log = &log;
    return inputs;
  }

  std::unique_ptr<ExportWorld> exports;
  int nextQuote = 0;
};

std::unique_ptr<UpdatesWorld> g_world;

// Per quote and as a share of one second of quotes: <name>_us and
// <name>_share_pct.
void QuoteCounters(benchmark::State& state, const std::string& name, double secondsPerQuote) {
  state.counters[name + "_us"] = secondsPerQuote * 1e6;
  state.counters[name + "_share_pct"] = secondsPerQuote * kQuotesPerSecond * 100;
}

// Handles a pump's quotes with handle (one call per quote, its records made
// untimed beforehand by make), then repaints. Reports handler per quote,
// repaint per pump and both as shares of a second at 20,000 quotes.
template <class Make, class Handle>
void RunQuotes(benchmark::State& state, Make make, Handle handle) {
  UpdatesWorld& w = *g_world;
  decltype(make(0)) records;
  const auto means = TimeSteps(
      state,
      [&] {
        UpdatesWorld::Settle();
        records = make(w.nextQuote);
        w.nextQuote += kQuotesPerPump;
      },
      [&] {
        for (auto& record : records) handle(record);
      },
      [] { QApplication::processEvents(); });
  const double perQuote = means[0] / kQuotesPerPump;
  QuoteCounters(state, "handler", perQuote);
  state.counters["repaint_ms"] = means[1] * 1000;
  state.counters["with_repaints_share_pct"] = (perQuote + means[1] / kQuotesPerPump) * kQuotesPerSecond * 100;
  state.counters["rows"] = w.Rows();
  ReportPeakRss(state);
}

// ---- a fund account's quotes ----

void BM_FundQuote_1083(benchmark::State& state) {
  UpdatesWorld& w = *g_world;
  w.ShowFund();
  World::PumpRegistration();
  RunQuotes(
      state, [](int first) { return UpdatesWorld::Quotes(first, kQuotesPerPump); },
      [&](std::unique_ptr<DepthMarketData>& quote) { w.Deliver(UM_RtnMarketData, WndPayload(std::move(quote))); });
}

// The fund-account pane revalued the store's positions of the quoted
// instrument; the pane rewrites their rows.
void BM_FundQuote_OnRealPositionChanged(benchmark::State& state) {
  UpdatesWorld& w = *g_world;
  w.ShowFund();
  World::PumpRegistration();
  RunQuotes(
      state,
      [&](int first) {
        std::vector<std::vector<PositionInfo*>> quoted;
        for (int n = first; n < first + kQuotesPerPump; ++n) {
          quoted.emplace_back();
          for (char direction : kDirections)
            if (PositionInfo* held = w.fund->GetPosition(InstrumentId(n % kInstruments).c_str(), direction)) {
              held->FloatProfit += 10;
              quoted.back().push_back(held);
            }
        }
        return quoted;
      },
      [&](std::vector<PositionInfo*>& positions) {
        for (PositionInfo* position : positions) w.view->OnRealPositionChanged(position);
      });
}

// The value records of the quoted instrument's two positions: the fund
// account's from its store's figures, or the group's (only the four
// profits, named by the group).
void BM_Quote_1203(benchmark::State& state, bool group) {
  UpdatesWorld& w = *g_world;
  if (group)
    w.ShowGroup();
  else
    w.ShowFund();
  World::PumpRegistration();
  RunQuotes(
      state,
      [&](int first) {
        std::vector<std::vector<std::unique_ptr<PositionValueUpdate>>> records;
        for (int n = first; n < first + kQuotesPerPump; ++n) {
          records.emplace_back();
          const std::string id = InstrumentId(n % kInstruments);
          for (char direction : kDirections) {
            if (!group) {
              if (const PositionInfo* held = w.fund->GetPosition(id.c_str(), direction))
                records.back().push_back(PositionValueUpdate::WithAllValues(*held));
              continue;
            }
            const auto aggregate = AggregateGroupPosition(w.group.m_vecMembers, id.c_str(), direction);
            if (aggregate == nullptr) continue;
            auto record = std::make_unique<PositionValueUpdate>();
            record->AccountID = w.group.m_strGroupName;
            record->InstrumentID = id.c_str();
            record->Direction = direction;
            record->PositionProfit = aggregate->PositionProfit + 10;
            record->FloatProfit = aggregate->FloatProfit + 10;
            records.back().push_back(std::move(record));
          }
        }
        return records;
      },
      [&](std::vector<std::unique_ptr<PositionValueUpdate>>& values) {
        for (auto& record : values) w.Deliver(UM_PositionValueUpdate, WndPayload(std::move(record)));
      });
}

// ---- a group's quotes ----

void BM_GroupQuote_1162(benchmark::State& state) {
  UpdatesWorld& w = *g_world;
  w.ShowGroup();
  RunQuotes(
      state, [](int first) { return UpdatesWorld::Quotes(first, kQuotesPerPump); },
      [&](std::unique_ptr<DepthMarketData>& quote) {
        w.Deliver(UM_AccountInfoQuote, WndPayload(std::move(quote)));
      });
}

// Every member aggregated again, the quoted rows written from the
// aggregates of their instrument and direction.
void BM_GroupQuote_Baseline_WholeReaggregation(benchmark::State& state) {
  UpdatesWorld& w = *g_world;
  w.ShowGroup();
  const CKelvoReportColumn* ratio = w.view->GetColumns()[PositionColumns::FloatProfitRatio];
  const bool ratioShown = ratio != nullptr && ratio->IsVisible();
  RunQuotes(
      state, [](int first) { return UpdatesWorld::Quotes(first, kQuotesPerPump); },
      [&](std::unique_ptr<DepthMarketData>& quote) {
        const PositionCellInputs inputs = w.GroupCellInputs();
        const auto aggregates = AggregateGroupPositions(w.group.m_vecMembers);
        for (const auto& aggregate : aggregates) {
          if (std::strcmp(aggregate->InstrumentID, quote->InstrumentID) != 0) continue;
          ReportRow* row = w.view->FindPositionRow(aggregate->InstrumentID, aggregate->Direction);
          if (row == nullptr) continue;
          CAccountInfoView::PositionOf(row)->CopyFrom(*aggregate);
          WriteGroupQuoteCells(*row, w.view->GetColumns(), *aggregate, inputs, quote->OpenInterest, ratioShown);
        }
        w.view->GetPositionsGrid()->RedrawControl();
        w.view->RequestRedraw();
        quote.reset();
      });
}

// ---- the total row ----

void BM_RefreshTotals(benchmark::State& state, bool hedgeOnly) {
  UpdatesWorld& w = *g_world;
  w.view->SetHedgeOnly(hedgeOnly);
  w.ShowFund();
  World::PumpRegistration();
  UpdatesWorld::Settle();
  const auto means = TimeSteps(
      state, [] { QApplication::processEvents(); }, [&] { w.view->RefreshTotals(); },
      [] { QApplication::processEvents(); });
  state.counters["totals_us"] = means[0] * 1e6;
  state.counters["repaint_ms"] = means[1] * 1000;
  state.counters["share_pct"] = (means[0] + means[1]) * kTotalsPerSecond * 100;
  state.counters["rows"] = w.Rows();
  ReportPeakRss(state);
  w.view->SetHedgeOnly(false);
}

// ---- an operation account's position changes ----

// The n-th change: a held position (long for an even n) with new profits.
std::unique_ptr<PositionInfo> PositionChange(const UpdatesWorld& w, int n) {
  auto position = w.NewPosition(kOperationAccount, n * kPositions / kPositionChanges + n % 2);
  position->PositionProfit = 100.0 + n;
  position->FloatProfit = 200.0 + n;
  position->MarketValue = position->Volume * LastPrice(n % kInstruments) * 10;
  return position;
}

// registerAlways: the pane as built; else the baseline, whose pane finds the
// market view only for a 1047 of an instrument not registered before.
void BM_OperationAccount_1047s(benchmark::State& state, bool registerAlways) {
  UpdatesWorld& w = *g_world;
  w.ShowOperation();
  w.Deliver(UM_RspAccountPositions, WndPayload(w.Snapshot()));
  World::PumpRegistration();
  UpdatesWorld::Settle();
  std::unordered_set<std::string> registered(w.market->GetForwardedList().begin(),
                                             w.market->GetForwardedList().end());
  std::vector<std::unique_ptr<PositionInfo>> changes;
  double handler = 0;
  double registration = 0;
  int registrations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    changes.clear();
    for (int n = 0; n < kPositionChanges; ++n) changes.push_back(PositionChange(w, n));
    state.ResumeTiming();
    for (auto& change : changes) {
      auto start = BenchClock::now();
      const bool known = !registerAlways && !registered.insert(change->InstrumentID).second;
      if (known) w.frame.market = nullptr;
      w.Deliver(UM_PositionChanged, WndPayload(std::move(change)));
      w.frame.market = w.market.get();
      handler += SecondsSince(start);
      start = BenchClock::now();
      if (WndSystem::Queue().GetPendingCount() > 0) ++registrations;
      World::PumpRegistration();
      registration += SecondsSince(start);
    }
    QApplication::processEvents();
  }
  const double changesRun = static_cast<double>(state.iterations()) * kPositionChanges;
  state.counters["handler_us"] = handler / changesRun * 1e6;
  state.counters["registration_us"] = registration / changesRun * 1e6;
  state.counters["per_1047_us"] = (handler + registration) / changesRun * 1e6;
  state.counters["registrations_per_1000"] = registrations / changesRun * kPositionChanges;
  state.counters["rows"] = w.Rows();
  ReportPeakRss(state);
}

// What the pane's registration walks before it posts, so what the
// baseline's handler still does: the account's instruments, first seen first.
void BM_OperationAccount_InstrumentWalk(benchmark::State& state) {
  UpdatesWorld& w = *g_world;
  size_t instruments = 0;
  for (auto _ : state) {
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    for (const auto& position : w.operation->positions)
      if (seen.insert(position->InstrumentID).second) ids.emplace_back(position->InstrumentID);
    instruments = ids.size();
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["instruments"] = static_cast<double>(instruments);
}

// ---- the export of all panes ----

void BM_ExportAll_1206(benchmark::State& state) {
  UpdatesWorld& w = *g_world;
  ExportWorld& e = w.Exports();
  std::unique_ptr<PositionSummary> summary;
  const double each = TimeSteps(
      state,
      [&] {
        std::filesystem::remove_all(e.Folder());
        std::filesystem::create_directories(e.Folder());
        w.frame.exportTracker.Start(e.Folder());
        summary = e.Summary();
      },
      [&] {
        WndMessage message{e.view->GetWnd(), UM_AllAccountSnapshot, 0, 0, WndPayload(std::move(summary))};
        e.view->OnWndMessage(message);
      })[0];
  uintmax_t bytes = 0;
  int files = 0;
  for (const auto& file : std::filesystem::directory_iterator(e.Folder())) {
    bytes += file.file_size();
    ++files;
  }
  state.counters["ms"] = each * 1000;
  state.counters["us_per_file"] = each / files * 1e6;
  state.counters["files"] = files;
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["failed"] = static_cast<double>(w.frame.exportTracker.GetFailedFiles().size());
  state.counters["marked"] = w.frame.exportTracker.IsMarkSet(ExportAllTracker::AccountInfo) ? 1 : 0;
  ReportPeakRss(state);
  std::filesystem::remove_all(e.Folder());
}

// The same accounts' texts, positions gathered as the export gathers them.
void BM_ExportAll_Baseline_TextsWithoutFiles(benchmark::State& state) {
  UpdatesWorld& w = *g_world;
  ExportWorld& e = w.Exports();
  std::unique_ptr<PositionSummary> summary;
  size_t bytes = 0;
  int texts = 0;
  const double each = TimeSteps(
      state,
      [&] {
        summary = e.Summary();
        bytes = 0;
        texts = 0;
      },
      [&] {
        for (const auto& entry : e.operationAccounts->GetAccounts()) {
          std::vector<const PositionInfo*> positions;
          const auto copy = summary->Accounts.find(entry.second->accountId.c_str());
          if (copy != summary->Accounts.end())
            for (const auto& position : copy->second->positions) positions.push_back(position.get());
          bytes += e.view->AccountExportText(positions, *entry.second).size();
          ++texts;
        }
        for (const auto& entry : e.fundAccounts->GetAccounts()) {
          std::vector<const PositionInfo*> positions;
          for (const auto& position : entry.second->GetPositions()) positions.push_back(position.second.get());
          bytes += e.view->AccountExportText(positions, *entry.second).size();
          ++texts;
        }
        summary.reset();
      })[0];
  state.counters["ms"] = each * 1000;
  state.counters["us_per_text"] = each / texts * 1e6;
  state.counters["texts"] = texts;
  state.counters["bytes"] = static_cast<double>(bytes);
  ReportPeakRss(state);
}

constexpr int kQuoteIterations = 200;  // 20,000 quotes: one second of them

BENCHMARK(BM_FundQuote_1083)->Unit(benchmark::kMicrosecond)->Iterations(kQuoteIterations);
BENCHMARK(BM_FundQuote_OnRealPositionChanged)->Unit(benchmark::kMicrosecond)->Iterations(kQuoteIterations);
BENCHMARK_CAPTURE(BM_Quote_1203, fund, false)->Unit(benchmark::kMicrosecond)->Iterations(kQuoteIterations);
BENCHMARK_CAPTURE(BM_Quote_1203, group, true)->Unit(benchmark::kMicrosecond)->Iterations(kQuoteIterations);
BENCHMARK(BM_GroupQuote_1162)->Unit(benchmark::kMicrosecond)->Iterations(kQuoteIterations);
BENCHMARK(BM_GroupQuote_Baseline_WholeReaggregation)->Unit(benchmark::kMicrosecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_RefreshTotals, normal, false)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK_CAPTURE(BM_RefreshTotals, hedge_only, true)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK_CAPTURE(BM_OperationAccount_1047s, register_after_each, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OperationAccount_1047s, baseline_register_on_change, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_OperationAccount_InstrumentWalk)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_ExportAll_1206)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportAll_Baseline_TextsWithoutFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
