// A clear of 500 operation accounts of 10 positions each, all ticked in the
// clear-positions dialog, end to end: the dialog's 确定 queues the
// speculative and the hedge clear of every account to the running data
// manager, whose answers (1207, 1208) reach the operation-account pane on
// this thread, which sends one close request per position part through the
// wrapper and the real client library to the scripted risk server on
// loopback. Half of each account's positions are SHFE futures with lots
// opened today (a close of yesterday's lots, '4', then of today's, '3'); the
// other half are DCE and CZCE futures (one close, '1'): 7,500 requests a
// clear. The log is at level 3, where each request is logged. The server
// answers no close, so the wrapper keeps every one sent as open: the peak
// resident set includes those of the runs before.
//
// Timed: from 确定 until the server has received the last request (the
// server's own receipt time), with the first request's latency, the time
// 确定 itself takes and the pane's handling of 1207 and 1208 per account.
// Baseline in the same run: the same close records sent by a plain loop of
// ReqClosePosition on the same wrapper, until the server has received the last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "BenchPaneTiming.h"
#include "CClearPosConfirmDlg.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CVirtualAccountView.h"
#include "DataManager.h"
#include "DataManagerAccountQueue.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorRecords.h"
#include "KelvoPrompt.h"
#include "PostWaker.h"
#include "PublicData.h"
#include "RecordText.h"
#include "RiskServerSessionSupport.h"
#include "ServerArrivals.h"
#include "SystemConfigManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageLog.h"

namespace {

constexpr int kAccounts = 500;
constexpr uint32_t kMsgClosePosition = 0x40008;

struct BookInstrument {
  const char* id;
  const char* product;
  const char* exchange;
};
// Every account holds each of them: the SHFE ones 5 lots long with 2 opened
// today, the others 3 lots short.
constexpr BookInstrument kInstruments[] = {
    {"rb2410", "rb", "SHFE"}, {"cu2410", "cu", "SHFE"}, {"al2410", "al", "SHFE"}, {"zn2410", "zn", "SHFE"},
    {"au2412", "au", "SHFE"}, {"m2409", "m", "DCE"},    {"y2409", "y", "DCE"},    {"c2409", "c", "DCE"},
    {"SR409", "SR", "CZCE"},  {"CF409", "CF", "CZCE"}};
constexpr int kPositionsPerAccount = sizeof kInstruments / sizeof kInstruments[0];

bool IsShfe(const BookInstrument& instrument) { return std::strcmp(instrument.exchange, "SHFE") == 0; }

std::string AccountId(int a) {
  char id[16];
  std::snprintf(id, sizeof id, "v%03d", a);
  return id;
}

std::string BookText() {
  std::string text = "user risk01 pass01\n";
  char line[256];
  for (int a = 0; a < kAccounts; ++a) {
    const std::string account = AccountId(a);
    for (const BookInstrument& instrument : kInstruments) {
      std::snprintf(line, sizeof line,
                    IsShfe(instrument)
                        ? "position InvestorID=%s ProductID=%s InstrumentID=%s HedgeFlag=1 Direction=0 Volume=5 "
                          "todayvol=2 Margin=18000 priceByVol=3600 price=3600\n"
                        : "position InvestorID=%s ProductID=%s InstrumentID=%s HedgeFlag=1 Direction=1 Volume=3 "
                          "Margin=3000 priceByVol=3300 price=3300\n",
                    account.c_str(), instrument.product, instrument.id);
      text += line;
    }
  }
  return text;
}

ClosePositionField Close(const std::string& account, const char* instrument, char direction, int volume,
                         char offset) {
  ClosePositionField close;
  std::memset(&close, 0, sizeof close);
  CopyText(close.AccountID, account.c_str());
  CopyText(close.InstrumentID, instrument);
  close.Direction = direction;
  close.Volume = volume;
  close.CombOffsetFlag = offset;
  close.HedgeFlag = '1';
  return close;
}

// What a clear of every account sends, in account order.
std::vector<ClosePositionField> ExpectedCloses() {
  std::vector<ClosePositionField> closes;
  for (int a = 0; a < kAccounts; ++a) {
    const std::string account = AccountId(a);
    for (const BookInstrument& instrument : kInstruments) {
      if (IsShfe(instrument)) {
        closes.push_back(Close(account, instrument.id, '1', 3, '4'));
        closes.push_back(Close(account, instrument.id, '1', 2, '3'));
      } else {
        closes.push_back(Close(account, instrument.id, '0', 3, '1'));
      }
    }
  }
  return closes;
}

// A close as one comparable text: account, instrument, direction, volume, offset, hedge.
std::string CloseKey(const ClosePositionField& close) {
  char key[96];
  std::snprintf(key, sizeof key, "%s %s %c %d %c %c", RecordText(close.AccountID).c_str(),
                RecordText(close.InstrumentID).c_str(), close.Direction, close.Volume, close.CombOffsetFlag,
                close.HedgeFlag);
  return key;
}

// The closes the server receives.
class CloseArrivals : public ServerArrivals {
 public:
  size_t Closes() { return Count(); }
};

// The pane, timing its handling of the engine's clear answers.
class TimedVirtualAccountView : public CVirtualAccountView {
 public:
  using CVirtualAccountView::CVirtualAccountView;
  void OnWndMessage(WndMessage& message) override {
    if (message.message != UM_ClearSpecPosData && message.message != UM_ClearHedgePosData)
      return CVirtualAccountView::OnWndMessage(message);
    const bool hedge = message.message == UM_ClearHedgePosData;
    const auto start = BenchClock::now();
    CVirtualAccountView::OnWndMessage(message);
    const double seconds = SecondsSince(start);
    (hedge ? hedgeSeconds : speculationSeconds) += seconds;
    ++(hedge ? hedgeAnswers : specAnswers);
  }
  void ResetTimes() {
    speculationSeconds = hedgeSeconds = 0;
    specAnswers = hedgeAnswers = 0;
  }
  double speculationSeconds = 0;
  double hedgeSeconds = 0;
  int specAnswers = 0;
  int hedgeAnswers = 0;
};

struct World : BenchInstallation {
  World() : BenchInstallation("clear_positions") {
    log.changeLevel(3);
    SetWndMessageLog(&log);
    instruments = std::make_unique<InstrumentManager>(nullptr, &log, &publicData);
    for (const BookInstrument& instrument : kInstruments)
      instruments->AddInstrument(MakeFutures(instrument.id, instrument.product, instrument.exchange));
    SetApplicationObjects(instruments.get(), &publicData, nullptr);
    if (!session.StartWithDataManager(&log, BookText(), &publicData, instruments.get(), dm, &error)) return;
    engine = std::make_unique<DataManagerAccountQueue>(dm.get());
    accounts = std::make_unique<VirtualAccountManager>(&log, db.get());
    for (int a = 0; a < kAccounts; ++a) {
      auto* account = new VirtualAccount(nullptr, &log);
      account->accountId = AccountId(a).c_str();
      accounts->AddVirtualAccount(account);
    }
    system.Load(db.get(), &log);
    // The pane hands its copies of the accounts to the engine as it starts.
    VirtualAccountViewContext context;
    context.frame = &frame;
    context.accounts = accounts.get();
    context.instruments = instruments.get();
    context.queue = engine.get();
    context.monitorApi = session.Api();
    context.cacheCenter = GetAppCacheCenter();
    context.systemConfig = &system;
    context.db = db.get();
    context.publicData = &publicData;
    context.log = &log;
    context.setTimer = [](uint32_t, uint32_t) { return true; };
    view = std::make_unique<TimedVirtualAccountView>(context);
    view->OnInitialUpdate();
    view->SetPrompt(&prompt);
    session.Api()->RegisterWnd(view->GetWnd(), SlotVirtualAccountView);
    // The start-up's position query gives the engine every account's positions.
    if (!session.QueryOperationAccounts()) {
      error = "the position query was not sent";
      return;
    }
    const bool held = session.RunUntil(*dm, [this] {
      const auto& all = dm->GetVirAccounts()->GetAccounts();
      if (all.size() != kAccounts) return false;
      for (const auto& entry : all)
        if (entry.second->positions.size() != kPositionsPerAccount) return false;
      return true;
    });
    if (!held) {
      error = "the engine did not get every position";
      return;
    }
    session.Server().SetKeepHeartbeats(false);
    session.Server().WatchReceived([this](const riskpeer::Frame& frame) {
      if (frame.header.messageId == kMsgClosePosition) arrivals.Received();
    });
    // From here the engine runs on its own thread, as in the program.
    dm->Start();
    expected = ExpectedCloses();
    for (const ClosePositionField& close : expected) expectedKeys.push_back(CloseKey(close));
    std::sort(expectedKeys.begin(), expectedKeys.end());
  }
  ~World() {
    session.Server().WatchReceived(nullptr);
    view.reset();
    dm.reset();
    session.Stop();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetWndMessageLog(nullptr);
  }

  // Empty when what the server received since the last call is one clear
  // of every account; else what differs. The record is then cleared.
  std::string CheckReceivedAndClear() {
    std::vector<std::string> keys;
    for (const riskpeer::Frame& frame : session.Server().Received()) {
      if (frame.header.messageId != kMsgClosePosition) continue;
      ClosePositionField close;
      if (frame.body.size() != sizeof close) return "a close of " + std::to_string(frame.body.size()) + " bytes";
      std::memcpy(&close, frame.body.data(), sizeof close);
      keys.push_back(CloseKey(close));
    }
    session.Server().ClearReceived();
    arrivals.Reset();
    std::sort(keys.begin(), keys.end());
    if (keys == expectedKeys) return "";
    return "the server received " + std::to_string(keys.size()) + " closes, not the " +
           std::to_string(expectedKeys.size()) + " of the book";
  }

  std::string error;
  PublicData publicData;
  std::unique_ptr<InstrumentManager> instruments;
  riskserversession::RiskServerSession session;
  std::unique_ptr<DataManager> dm;
  std::unique_ptr<DataManagerAccountQueue> engine;
  std::unique_ptr<VirtualAccountManager> accounts;
  SystemConfigManager system;
  BenchFrame frame;
  ScriptedPrompt prompt;
  std::unique_ptr<TimedVirtualAccountView> view;
  CloseArrivals arrivals;
  std::vector<ClosePositionField> expected;
  std::vector<std::string> expectedKeys;
};

std::unique_ptr<World> g_world;

// The arrival times of each run's closes at the server, from the run's start.
struct CloseTimes {
  // Waits for the run's last close and checks what arrived; false (the run
  // skipped) when it never came or differed from the book's clear.
  bool Wait(benchmark::State& state, World& w, BenchClock::time_point start) {
    const size_t closes = w.expected.size();
    if (!w.arrivals.PumpUntil([&] { return w.arrivals.Closes() >= closes; })) {
      state.SkipWithError("the server did not receive every close");
      return false;
    }
    const double seconds = std::chrono::duration<double>(w.arrivals.Last() - start).count();
    state.SetIterationTime(seconds);
    last += seconds;
    first += std::chrono::duration<double>(w.arrivals.First() - start).count();
    ++runs;
    return true;
  }
  bool Check(benchmark::State& state, World& w) {
    const std::string wrong = w.CheckReceivedAndClear();
    if (wrong.empty()) return true;
    state.SkipWithError(wrong.c_str());
    return false;
  }
  void Report(benchmark::State& state, const World& w) const {
    const double closes = static_cast<double>(w.expected.size());
    state.counters["closes"] = closes;
    state.counters["last_close_ms"] = last / runs * 1e3;
    state.counters["first_close_ms"] = first / runs * 1e3;
    state.counters["closes_per_s"] = closes * runs / last;
    ReportPeakRss(state);
  }
  double last = 0;
  double first = 0;
  int runs = 0;
};

void BM_ClearThroughTheSession(benchmark::State& state) {
  World& w = *g_world;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  CloseTimes times;
  double ok = 0, speculation = 0, hedge = 0;
  for (auto _ : state) {
    // The dialog as it opens, every account then ticked.
    CClearPosConfirmDlg dialog(*w.accounts, *w.view, w.prompt);
    dialog.OnInitDialog();
    CKelvoReportRecords* records = dialog.GetGrid().GetRecords();
    for (int i = 0; i < records->GetCount(); ++i) records->GetAt(i)->GetItem(0)->SetChecked(true);
    w.view->ResetTimes();

    const BenchClock::time_point start = BenchClock::now();
    dialog.OnOK();
    ok += SecondsSince(start);
    if (!times.Wait(state, w, start)) return;
    // The last hedge answer comes after the last close.
    if (!w.arrivals.PumpUntil([&] { return w.view->hedgeAnswers >= kAccounts; }))
      return state.SkipWithError("the pane did not get every hedge answer");
    if (w.view->specAnswers != kAccounts || w.view->hedgeAnswers != kAccounts)
      return state.SkipWithError("the pane did not get both answers of every account");
    speculation += w.view->speculationSeconds;
    hedge += w.view->hedgeSeconds;
    if (!times.Check(state, w)) return;
  }
  if (times.runs == 0) return;
  const int runs = times.runs;
  times.Report(state, w);
  state.counters["ok_ms"] = ok / runs * 1e3;
  state.counters["handlers_ms"] = (speculation + hedge) / runs * 1e3;
  state.counters["handlers_us_per_account"] = (speculation + hedge) / runs / kAccounts * 1e6;
  state.counters["1207_us"] = speculation / runs / kAccounts * 1e6;
  state.counters["1208_us"] = hedge / runs / kAccounts * 1e6;
}

void BM_Baseline_PlainCloseLoop(benchmark::State& state) {
  World& w = *g_world;
  if (!w.error.empty()) return state.SkipWithError(w.error.c_str());
  MonitorApi* api = w.session.Api();
  CloseTimes times;
  double loop = 0;
  for (auto _ : state) {
    std::vector<ClosePositionField> records = w.expected;
    const BenchClock::time_point start = BenchClock::now();
    for (ClosePositionField& record : records)
      if (api->ReqClosePosition(&record, api->GetRequestID()) != 0)
        return state.SkipWithError("a close was refused");
    loop += SecondsSince(start);
    if (!times.Wait(state, w, start) || !times.Check(state, w)) return;
  }
  if (times.runs == 0) return;
  times.Report(state, w);
  state.counters["loop_ms"] = loop / times.runs * 1e3;
}

BENCHMARK(BM_ClearThroughTheSession)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Baseline_PlainCloseLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
