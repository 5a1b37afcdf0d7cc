// The positions pane's per-trade floating-profit ratio check on each quote
// the market view shows: 5,000 fund accounts of 20 positions each over 1,000
// futures (100 holders an instrument), a global threshold of 5 % and 200
// product thresholds (five instruments a product), with 0, 50 and 500 open
// alerts, over the config.dat the build makes.
//
// Timed per quote, the quotes going round the instruments with a price that
// moves a tick: CheckProfitRatioRisk through the quoted instrument's holders
// with the dialog's setting off, beside the walk over every fund account
// (CheckProfitRatioRiskOverAllAccounts, the baseline, same run); and the
// holders' check with the dialog on and 500 alerts, which shows the dialog
// with the whole list on every quote (the pop-up), beside the dialog given
// the list alone. Each reports its microseconds a quote and the share of a
// second it takes at the market's peak of 20,000 quotes a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ApplicationObjects.h"
#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "BenchPaneTiming.h"
#include "CAccountInfoView.h"
#include "CProfitRatioAlertDlg.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "MarketInfo.h"
#include "MarketRow.h"
#include "PositionInfo.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace {

constexpr int kInstruments = 1000;
constexpr int kProducts = 200;
constexpr int kAccounts = 5000;
constexpr int kPositionsEach = 20;
constexpr double kPeakQuotesPerSecond = 20000;
constexpr double kEquity = 1e6;

std::string InstrumentId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "fu%03d", i);
  return id;
}
std::string ProductId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "p%03d", i / (kInstruments / kProducts));
  return id;
}
double Price(int i) { return 3000 + i % 200; }

struct World : BenchInstallation {
  World() : BenchInstallation("account_info_alerts") {
    instruments = std::make_unique<InstrumentManager>(db.get(), &log, nullptr);
    for (int i = 0; i < kInstruments; ++i) {
      InstrumentInfo* instrument = NewBenchFutures(InstrumentId(i));
      CopyText(instrument->ProductID, ProductId(i).c_str());
      instruments->AddInstrument(instrument);
      MarketRow& row = rows[InstrumentId(i)];
      row.instrumentId = InstrumentId(i);
      row.instrument = instruments->FindInstrument(InstrumentId(i).c_str());
      row.lastPrice = Price(i);
      row.hasQuote = true;
      quotes.push_back(std::make_unique<MarketInfo>());
      CopyText(quotes.back()->m_DepthMarketData.InstrumentID, InstrumentId(i).c_str());
    }
    publicData.TradingDay = 20240902;
    SetApplicationObjects(instruments.get(), &publicData, nullptr);
    // Account a holds the 20 instruments from 20a on (so each is held 100
    // times), long the even ones and short the odd, opened 20 better than
    // the price: no loss comes near a threshold.
    store = std::make_unique<RealAccountManager>(instruments.get());
    for (int a = 0; a < kAccounts; ++a) {
      char id[16];
      std::snprintf(id, sizeof id, "8%05d", a);
      auto* account = new RealAccount(instruments.get());
      account->accountId = id;
      account->brokerId = "0001";
      account->dinamicProfit = kEquity;
      for (int k = 0; k < kPositionsEach; ++k) {
        const int i = (a * kPositionsEach + k) % kInstruments;
        auto position = std::make_unique<PositionInfo>();
        CopyText(position->AccountID, id);
        CopyText(position->InstrumentID, InstrumentId(i).c_str());
        CopyText(position->ProductID, ProductId(i).c_str());
        position->Direction = i % 2 == 0 ? '0' : '1';
        position->SpecVolume = position->Volume = 1 + (a + k) % 9;
        position->Instrument = instruments->FindInstrument(position->InstrumentID);
        positions.push_back(position.get());
        account->AddPosition(position.release());
      }
      store->AddRealAccount(account);
    }
    db->Execute("delete from riskProductconfig");
    for (int p = 0; p < kProducts; ++p) {
      char insert[128];
      std::snprintf(insert, sizeof insert, "insert into riskProductconfig values(%d,'p%03d',%d)", p, p, 6 + p % 5);
      db->Execute(insert);
    }
    db->Execute("delete from systemconfig where id in (15,16)");
    db->Execute("insert into systemconfig(id,value,valuestr) values(15,0,'5'),(16,0,' ')");
    system = std::make_unique<SystemConfigManager>();
    system->Load(db.get(), &log);
  }
  ~World() {
    view.reset();
    store.reset();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
  }

  // A new pane with that many open alerts of its own: so many long
  // positions, spread over the accounts and instruments, opened at three
  // times the price (a loss of 6 % of the equity and more), and every
  // instrument quoted once.
  void Prepare(int alerts, bool dialog) {
    view.reset();
    for (size_t p = 0; p < positions.size(); ++p) {
      PositionInfo& position = *positions[p];
      const double at = rows[position.InstrumentID].lastPrice;
      position.OpenPrice = position.Direction == '0' ? at - 20 : at + 20;
      position.ProfitRatioAlert = 0;
    }
    const size_t step = alerts > 0 ? positions.size() / static_cast<size_t>(alerts) : 0;
    for (int n = 0; n < alerts; ++n) {
      // An even place in the account is a long position.
      PositionInfo& position = *positions[static_cast<size_t>(n) * step + static_cast<size_t>(2 * (n % 10))];
      position.OpenPrice = rows[position.InstrumentID].lastPrice * 3;
    }
    system->GetConfig(CAccountInfoView::kProfitRatioDialogSetting)->value = dialog ? 1 : 0;
    AccountInfoViewContext context;
    context.frame = &frame;
    context.fundAccounts = store.get();
    context.instruments = instruments.get();
    context.systemConfig = system.get();
    context.db = db.get();
    context.log = &log;
    context.marketRows = [this](const char* id) -> MarketRow* {
      const auto found = rows.find(id);
      return found != rows.end() ? &found->second : nullptr;
    };
    view = std::make_unique<CAccountInfoView>(context);
    view->OnInitialUpdate();
    for (int i = 0; i < kInstruments; ++i) view->CheckProfitRatioRisk(*quotes[static_cast<size_t>(i)]);
    next = 0;
  }
  // The next instrument's quote, its price a tick off the last.
  const MarketInfo& NextQuote() {
    const int i = next++ % kInstruments;
    MarketRow& row = rows[InstrumentId(i)];
    row.lastPrice = Price(i) + (next / kInstruments) % 2;
    return *quotes[static_cast<size_t>(i)];
  }

  PublicData publicData;
  std::unique_ptr<InstrumentManager> instruments;
  std::unordered_map<std::string, MarketRow> rows;
  std::vector<std::unique_ptr<MarketInfo>> quotes;
  std::unique_ptr<RealAccountManager> store;
  std::vector<PositionInfo*> positions;  // in the order they were made
  std::unique_ptr<SystemConfigManager> system;
  BenchFrame frame;
  std::unique_ptr<CAccountInfoView> view;
  int next = 0;
};

std::unique_ptr<World> g_world;

// Runs one quote's work per iteration; its mean in microseconds, and as the
// share of a second it takes at the market's peak.
template <class Work>
void TimePerQuote(benchmark::State& state, Work work) {
  const auto start = BenchClock::now();
  for (auto _ : state) work();
  const double each = state.iterations() > 0 ? SecondsSince(start) / static_cast<double>(state.iterations()) : 0;
  state.counters["us_per_quote"] = each * 1e6;
  state.counters["share_of_second_at_20000"] = each * kPeakQuotesPerSecond;
}

using Check = void (CAccountInfoView::*)(const MarketInfo&);

void BM_Check(benchmark::State& state, Check check, bool dialog) {
  World& w = *g_world;
  w.Prepare(static_cast<int>(state.range(0)), dialog);
  TimePerQuote(state, [&] { (w.view.get()->*check)(w.NextQuote()); });
  state.counters["alerts"] = static_cast<double>(w.view->GetProfitRatioAlerts().size());
  state.counters["dialog_rows"] =
      w.view->GetProfitRatioAlertDlg() != nullptr ? static_cast<double>(w.view->GetProfitRatioAlertDlg()->GetRows().size()) : 0;
}

// What the pop-up adds to a quote: the dialog shown with the whole list.
void BM_PopUpAlone(benchmark::State& state) {
  World& w = *g_world;
  w.Prepare(static_cast<int>(state.range(0)), true);
  CProfitRatioAlertDlg* dialog = w.view->GetProfitRatioAlertDlg();
  if (dialog == nullptr) {
    state.SkipWithError("no dialog");
    return;
  }
  TimePerQuote(state, [&] {
    dialog->ShowWindow(CProfitRatioAlertDlg::kShow);
    dialog->SetPositionList(w.view->GetProfitRatioAlerts());
  });
  state.counters["dialog_rows"] = static_cast<double>(dialog->GetRows().size());
}

BENCHMARK_CAPTURE(BM_Check, holders, &CAccountInfoView::CheckProfitRatioRisk, false)
    ->Arg(0)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Check, baseline_every_account, &CAccountInfoView::CheckProfitRatioRiskOverAllAccounts, false)
    ->Arg(0)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Check, holders_with_pop_up, &CAccountInfoView::CheckProfitRatioRisk, true)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PopUpAlone)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
