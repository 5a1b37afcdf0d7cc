// The exception-message pane over a day of 10,000 messages with 50 keywords
// of 2 to 6 characters that hide about 10 % of them, in an offscreen
// 1200 x 800 grid over the config.dat the build makes.
//
// Timed, repaint included: one push and its repopulation with 0 and 10,000
// rows shown; a burst of 1,000 pushes in one timer tick and its one
// repopulation; the 200 ms repopulation at 10,000 rows; a 10,000-message
// answer to its last row; the ageing tick that turns 1,000 bold rows plain;
// the export-all file of 10,000 messages. Baselines in the same run: the
// burst repopulating after every notice, and the keyword test of 1,000
// messages with no keywords beside the same with the 50.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "BenchPaneTiming.h"
#include "CMessageView.h"
#include "CMessageViewWidget.h"
#include "ExportAllTracker.h"
#include "ExportFileName.h"
#include "KVMonitorAccountRecords.h"
#include "MonitorMessageRows.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndTimers.h"

namespace {

constexpr int kDay = 10000;
constexpr int kKeywords = 50;

RiskNoticeField Message(int i) {
  RiskNoticeField field;
  std::memset(&field, 0, sizeof field);
  std::snprintf(field.AccountID, sizeof field.AccountID, "op%05d", i % 2000);
  field.Kind = "ABC"[i % 3];
  const int seconds = i % 86400;
  // Every tenth message names a keyword.
  if (i % 10 == 0)
    std::snprintf(field.Message, sizeof field.Message, "%02d:%02d:%02d|risk K%0*d over line\\%d", seconds / 3600 % 24,
                  seconds / 60 % 60, seconds % 60, 1 + (i / 10) % 5, (i / 10) % kKeywords, i % 97);
  else if (i % 7 == 0)
    std::snprintf(field.Message, sizeof field.Message, "%02d:%02d:%02d|A|rb2405|0|3|%d|3600", seconds / 3600 % 24,
                  seconds / 60 % 60, seconds % 60, 1 + i % 9);
  else
    std::snprintf(field.Message, sizeof field.Message, "%02d:%02d:%02d|margin call of the account\\%d%%",
                  seconds / 3600 % 24, seconds / 60 % 60, seconds % 60, i % 100);
  return field;
}

struct World : BenchInstallation {
  World() : BenchInstallation("message") {
    for (int i = 0; i < kDay; ++i) day.push_back(Message(i));
    for (int k = 0; k < kKeywords; ++k) {
      // "K" and 1 to 5 digits: keywords of 2 to 6 characters.
      char text[8];
      std::snprintf(text, sizeof text, "K%0*d", 1 + k % 5, k);
      keywords.emplace_back(text);
    }
    MessageViewContext context;
    context.frame = &frame;
    context.db = db.get();
    context.log = &log;
    context.timers = &timers;
    view = std::make_unique<CMessageView>(context);
    view->OnInitialUpdate();
    view->GetRows().GetKeywords() = keywords;
    widget = std::make_unique<CMessageViewWidget>(view.get());
    widget->resize(1200, 800);
    widget->show();
    QApplication::processEvents();
    Fill(kDay);
    Clear();
  }

  void Deliver(uint32_t number, std::unique_ptr<RiskNoticeField> record, intptr_t lParam = 0) {
    WndMessage message;
    message.wnd = view->GetWnd();
    message.message = number;
    message.lParam = lParam;
    if (record) message.record = WndPayload(std::move(record));
    view->OnWndMessage(message);
  }
  void Push(int i) { Deliver(UM_RtnRiskNotice, std::make_unique<RiskNoticeField>(day[static_cast<size_t>(i)])); }
  void TimerTick() {
    WndMessage message;
    message.wnd = view->GetWnd();
    message.message = WM_TIMER;
    message.wParam = CMessageView::kRepopulateTimer;
    view->OnWndMessage(message);
    QApplication::processEvents();
  }
  // An answer of the first n messages, to its end.
  void Fill(int n) {
    for (int i = 0; i < n; ++i)
      Deliver(UM_RspQryMonitorMsg, std::make_unique<RiskNoticeField>(day[static_cast<size_t>(i)]), 0);
    Deliver(UM_RspQryMonitorMsgFinish, nullptr, 0);
    QApplication::processEvents();
  }
  void Clear() {
    view->GetRows().ClearRows();
    view->GetRows().SetDirty(true);
    TimerTick();
  }

  std::vector<RiskNoticeField> day;
  std::vector<std::string> keywords;
  BenchFrame frame;
  ManualWndTimers timers;
  std::unique_ptr<CMessageView> view;
  std::unique_ptr<CMessageViewWidget> widget;
};

std::unique_ptr<World> g_world;

// The mean of timed per iteration in ms; teardown undoes an iteration before
// the next one's untimed setup, and the last one at the end.
template <class Setup, class Timed, class Teardown>
void Run(benchmark::State& state, Setup setup, Timed timed, Teardown teardown) {
  const auto seconds = TimeSteps(
      state,
      [&] {
        teardown();
        setup();
      },
      timed);
  teardown();
  state.counters["ms"] = seconds[0] * 1000;
}

void BM_OnePushAndItsRepopulation(benchmark::State& state) {
  World& w = *g_world;
  const int shown = static_cast<int>(state.range(0));
  w.Fill(shown);
  int next = 1;
  Run(state, [] {}, [&] {
    w.Push(next);
    next = next % (kDay - 1) + 1;
    w.TimerTick();
  }, [] {});
  state.counters["rows"] = w.view->GetTable()->GetRowCount();
  w.Clear();
}

void BM_BurstOf1000InOneTick(benchmark::State& state) {
  World& w = *g_world;
  Run(state, [] {}, [&] {
    for (int i = 0; i < 1000; ++i) w.Push(i);
    w.TimerTick();
  }, [&] { w.Clear(); });
}

void BM_Baseline_BurstRepopulatingEachNotice(benchmark::State& state) {
  World& w = *g_world;
  Run(state, [] {}, [&] {
    for (int i = 0; i < 1000; ++i) {
      w.Push(i);
      w.TimerTick();
    }
  }, [&] { w.Clear(); });
}

void BM_RepopulationAt10000Rows(benchmark::State& state) {
  World& w = *g_world;
  w.Fill(kDay);
  Run(state, [&] { w.view->GetRows().SetDirty(true); }, [&] { w.TimerTick(); }, [] {});
  state.counters["rows"] = w.view->GetTable()->GetRowCount();
  w.Clear();
}

void BM_AnswerOf10000ToItsLastRow(benchmark::State& state) {
  World& w = *g_world;
  Run(state, [] {}, [&] { w.Fill(kDay); }, [&] { w.Clear(); });
}

void BM_AgeingTickTurning1000RowsPlain(benchmark::State& state) {
  World& w = *g_world;
  Run(
      state,
      [&] {
        for (int i = 0; i < 1000; ++i) w.Push(i);
        w.TimerTick();
        for (int tick = 1; tick < 60; ++tick) w.view->AgeNewRows();
      },
      [&] {
        w.view->AgeNewRows();
        QApplication::processEvents();
      },
      [&] { w.Clear(); });
}

void BM_ExportAllOf10000(benchmark::State& state) {
  World& w = *g_world;
  std::vector<std::unique_ptr<RiskNoticeField>> messages;
  for (const RiskNoticeField& field : w.day) messages.push_back(std::make_unique<RiskNoticeField>(field));
  ExportAllTracker tracker(nullptr);
  const std::tm local = ExportFileName::LocalNow();
  Run(state, [] {}, [&] {
    MonitorMessageRows::WriteExportFile(messages, w.folder, local, tracker, nullptr, &w.log);
  }, [] {});
}

// The keyword test of 1,000 messages and their rows, with the 50 keywords or none.
void KeywordTest(benchmark::State& state, bool withKeywords) {
  World& w = *g_world;
  MonitorMessageRows& rows = w.view->GetRows();
  Run(state, [&] { rows.GetKeywords() = withKeywords ? w.keywords : std::vector<std::string>(); }, [&] {
    for (int i = 0; i < 1000; ++i) rows.AddMonitorMsg(w.day[static_cast<size_t>(i)], true);
  }, [&] {
    rows.GetKeywords() = w.keywords;
    w.Clear();
  });
}
void BM_KeywordTestWith50Keywords(benchmark::State& state) { KeywordTest(state, true); }
void BM_Baseline_KeywordTestWithoutKeywords(benchmark::State& state) { KeywordTest(state, false); }

BENCHMARK(BM_OnePushAndItsRepopulation)->Arg(0)->Arg(kDay)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_BurstOf1000InOneTick)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Baseline_BurstRepopulatingEachNotice)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RepopulationAt10000Rows)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AnswerOf10000ToItsLastRow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AgeingTickTurning1000RowsPlain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportAllOf10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeywordTestWith50Keywords)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Baseline_KeywordTestWithoutKeywords)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
