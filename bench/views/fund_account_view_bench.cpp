// The fund-account pane over 5,000 accounts with 20 positions each over 1,000
// instruments, list 6 as shipped with flashing on, in an offscreen 1200 x 800
// widget over the config.dat the build makes.
//
// Timed: one money push (1025) that changes every account, the handler and
// the repaint of the visible rows, per batch and as a share of the 500 ms
// push period; the same for a push that changes 100 accounts (the first
// hundred, all on screen, and a hundred spread over the book); the flash end
// of that batch; 5,000 money answers one by one, posted as the session posts
// them and delivered by one pump (against the same answers handed to the
// handler one at a time, each summing the total row);
// one quote through OnReciveMarket (the store's holders of the instrument)
// against the walk of every account's two positions of it. Baseline of the
// batch in the same run: rebuilding every row, repopulating and repainting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "BenchFundPane.h"
#include "BenchInstallation.h"
#include "CKelvoReportControl.h"
#include "CRealAccountView.h"
#include "CRealAccountViewWidget.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "DepthMarketData.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "InvestorMoneyList.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorTradingRecords.h"
#include "KelvoDBLoader.h"
#include "Kelvo_Base.h"
#include "Kelvo_Log.h"
#include "PositionInfo.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReportRecord.h"
#include "ReportTable.h"
#include "SystemConfigManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace {

constexpr int kAccounts = 5000;
constexpr int kPositionsEach = 20;
constexpr int kInstruments = 1000;

std::string InstrumentId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "in%04d", i);
  return id;
}

struct World : BenchFundPane {
  World() : BenchFundPane("fund") {
    db->Execute("update lists set isflick=1 where listid=6");
    for (int i = 0; i < kInstruments; ++i) instruments->AddInstrument(NewBenchFutures(InstrumentId(i)));
    char id[16];
    for (int i = 0; i < kAccounts; ++i) {
      std::snprintf(id, sizeof id, "f%05d", i);
      RealAccount* account = AddAccount(id);
      // Twenty instruments of their own, each held by a hundred accounts.
      for (int k = 0; k < kPositionsEach; ++k) {
        InvestorPositionField record;
        std::memset(&record, 0, sizeof record);
        CopyText(record.InvestorID, id);
        CopyText(record.BrokerID, "0001");
        CopyText(record.InstrumentID, InstrumentId((i + k * 50) % kInstruments).c_str());
        record.HedgeFlag = '1';
        record.Direction = (i + k) % 2 == 0 ? '0' : '1';
        record.Volume = 1 + k;
        record.Margin = 1000;
        record.price = 3000 + k;
        record.priceByVol = 3000 + k;
        account->AddPosition(PositionInfo::FromInvestorPosition(record).release());
      }
    }
    MakeView();
  }

  // The money of `count` accounts changed, every `step`th from the first:
  // one push batch.
  void MoneyBatch(size_t count = kAccounts, size_t step = 1) {
    shift += 1;
    auto list = std::make_unique<InvestorMoneyList>();
    for (size_t n = 0, i = 0; n < count && i < all.size(); ++n, i += step) list->UpsertMoney(Money(*all[i], shift));
    Deliver(UM_RtnInvestorMoney, WndPayload(std::move(list)));
    QApplication::processEvents();
  }
  DepthMarketData Quote(int instrument) {
    price += 1;
    DepthMarketData quote;
    std::memset(&quote, 0, sizeof quote);
    CopyText(quote.InstrumentID, InstrumentId(instrument).c_str());
    CopyText(quote.UpdateTime, "10:00:00");
    quote.LastPrice = price;
    return quote;
  }

  double shift = 0;
  double price = 3000;
};

std::unique_ptr<World> g_world;

template <class Setup, class Timed>
void Run(benchmark::State& state, Setup setup, Timed timed, bool shareOfBatch) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setup();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    timed();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double each = total / static_cast<double>(state.iterations());
  state.counters["ms"] = each * 1000;
  if (shareOfBatch) state.counters["share_of_500ms_pct"] = each / 0.5 * 100;
}

void BM_MoneyPush_EveryAccount(benchmark::State& state) {
  World& w = *g_world;
  Run(state, [&] { w.EndFlashes(); }, [&] { w.MoneyBatch(); }, true);
  w.EndFlashes();
}

void BM_MoneyPush_100Accounts(benchmark::State& state) {
  World& w = *g_world;
  Run(state, [&] { w.EndFlashes(); }, [&] { w.MoneyBatch(100); }, true);
  w.EndFlashes();
}

// The same hundred spread over the book: few of them on screen.
void BM_MoneyPush_100AccountsSpread(benchmark::State& state) {
  World& w = *g_world;
  Run(state, [&] { w.EndFlashes(); }, [&] { w.MoneyBatch(100, kAccounts / 100); }, true);
  w.EndFlashes();
}

void BM_FlashEnd_OfThatPush(benchmark::State& state) {
  World& w = *g_world;
  Run(state, [&] { w.MoneyBatch(); }, [&] { w.EndFlashes(); }, false);
}

void BM_MoneyAnswers_OneByOne(benchmark::State& state) {
  World& w = *g_world;
  Run(
      state, [&] { w.EndFlashes(); },
      [&] {
        w.shift += 1;
        for (RealAccount* account : w.all) {
          auto money = std::make_unique<InvestorMoneyField>(w.Money(*account, w.shift));
          PostWndMessage(w.view->GetWnd(), UM_RspQryInvestorMoney, money);
        }
        WndSystem::Queue().Pump();
        QApplication::processEvents();
      },
      false);
  w.EndFlashes();
  state.counters["answers"] = kAccounts;
}

void BM_Baseline_MoneyAnswers_SummedEach(benchmark::State& state) {
  World& w = *g_world;
  Run(
      state, [&] { w.EndFlashes(); },
      [&] {
        w.shift += 1;
        for (RealAccount* account : w.all)
          w.Deliver(UM_RspQryInvestorMoney, WndPayload(std::make_unique<InvestorMoneyField>(w.Money(*account, w.shift))));
        QApplication::processEvents();
      },
      false);
  w.EndFlashes();
  state.counters["answers"] = kAccounts;
}

void BM_Quote_ThroughTheHolders(benchmark::State& state) {
  World& w = *g_world;
  int instrument = 0;
  Run(
      state, [] {}, [&] { w.view->OnReciveMarket(w.Quote(instrument++ % kInstruments)); }, false);
  state.counters["holders"] = kAccounts * kPositionsEach / kInstruments;
}

void BM_Quote_WalkOfEveryAccount(benchmark::State& state) {
  World& w = *g_world;
  int instrument = 0;
  Run(
      state, [] {},
      [&] {
        const DepthMarketData quote = w.Quote(instrument++ % kInstruments);
        w.accounts->OnMarketData(quote);
        for (RealAccount* account : w.all)
          for (char direction : {'0', '1'})
            if (PositionInfo* p = account->GetPosition(quote.InstrumentID, direction))
              CRealAccountView::UpdatePositionProfit(*p, quote.LastPrice);
      },
      false);
}

void BM_Baseline_RebuildEveryRow(benchmark::State& state) {
  World& w = *g_world;
  Run(
      state, [&] { w.EndFlashes(); },
      [&] {
        ReportTable* table = w.view->GetAccountTable();
        table->Clear();
        for (RealAccount* account : w.accounts->GetDisplayOrder()) w.view->AddAccountRow(account);
        CKelvoReportControl* grid = w.view->GetAccountGrid();
        grid->SetVirtualMode(new ReportRecord(table, table->GetColumnCount()), table->GetRowCount(), 0);
        grid->Populate();
        QApplication::processEvents();
      },
      true);
}

BENCHMARK(BM_MoneyPush_EveryAccount)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MoneyPush_100Accounts)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_MoneyPush_100AccountsSpread)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_FlashEnd_OfThatPush)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MoneyAnswers_OneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_MoneyAnswers_SummedEach)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Quote_ThroughTheHolders)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_Quote_WalkOfEveryAccount)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_Baseline_RebuildEveryRow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
