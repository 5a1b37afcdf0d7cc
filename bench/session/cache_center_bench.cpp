// The cache centre under a start-up instrument answer: 20,000 instrument rows
// through the centre to a pumping thread whose handler acknowledges at once,
// against the same messages posted straight to the window and pumped. And the
// process's CPU time while the centre waits 5 s for an acknowledgement that
// does not come (the centre's thread should cost next to nothing).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "CTradeCacheCenter.h"
#include "KVMonitorRecords.h"
#include "Kelvo_Base.h"
#include "Kelvo_Log.h"
#include "OsFiles.h"
#include "PostWndMessage.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

constexpr int kRows = 20000;

// A window on its own pumping thread; its handler frees the row, and
// acknowledges to the centre when told to.
class PumpedWindow : public WndReceiver {
 public:
  PumpedWindow() {
    WndSystem::Queue().SetWakeUp([this] {
      {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_posts;
      }
      m_changed.notify_one();
    });
    m_thread = std::thread([this] { Pump(); });
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [&] { return m_handle != 0; });
  }
  ~PumpedWindow() override {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_stop = true;
    }
    m_changed.notify_one();
    m_thread.join();
    WndSystem::Queue().SetWakeUp(nullptr);
  }
  void OnWndMessage(WndMessage& message) override {
    if (CTradeCacheCenter* center = m_center.load()) center->SetNeedSend(message.message);
    message.record.Take<InstrumentField>();
    m_handled.fetch_add(1, std::memory_order_release);
  }
  WndHandle Handle() const { return m_handle; }
  void AcknowledgeTo(CTradeCacheCenter* center) { m_center = center; }
  long Handled() const { return m_handled.load(std::memory_order_acquire); }
  void WaitForHandled(long n) {
    while (Handled() < n) std::this_thread::yield();
  }

 private:
  void Pump() {
    WndRegistration registration(this);
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_handle = registration.GetHandle();
    }
    m_changed.notify_all();
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_stop || m_posts != seen; });
        if (m_stop) break;
        seen = m_posts;
      }
      WndSystem::Queue().Pump();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  uint64_t m_posts = 0;
  bool m_stop = false;
  WndHandle m_handle = 0;
  std::atomic<CTradeCacheCenter*> m_center{nullptr};
  std::atomic<long> m_handled{0};
  std::thread m_thread;
};

struct Setup {
  Setup() {
    folder = (std::filesystem::temp_directory_path() / "cache_center_bench").string();
    std::filesystem::create_directories(folder);
    OsLayer::SetProgramFolder(folder.c_str());
    kvbase_init();
    log = std::make_unique<Kelvo_Log>();
    log->Init("bench", 3);
    log->SetMainDir((folder + "/log_files").c_str());
  }
  ~Setup() {
    log.reset();
    kvbase_fini();
    std::filesystem::remove_all(folder);
  }
  std::string folder;
  std::unique_ptr<Kelvo_Log> log;
};

Setup& Once() {
  static Setup setup;
  return setup;
}

InstrumentField Row(int k) {
  InstrumentField row{};
  std::snprintf(row.InstrumentID, sizeof row.InstrumentID, "IF%05d", k);
  row.VolumeMultiple = 300;
  row.PriceTick = 0.2;
  return row;
}

void BM_ThroughCacheCenter(benchmark::State& state) {
  Once();
  PumpedWindow window;
  CTradeCacheCenter center;
  center.Start(Once().log.get());
  window.AcknowledgeTo(&center);
  long expected = 0;
  for (auto _ : state) {
    for (int k = 0; k < kRows; ++k)
      center.PostToQueue(window.Handle(), UM_RspQryInstrument, std::make_unique<InstrumentField>(Row(k)), k);
    expected += kRows;
    window.WaitForHandled(expected);
  }
  window.AcknowledgeTo(nullptr);
  center.Stop();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ThroughCacheCenter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostedStraight(benchmark::State& state) {
  Once();
  PumpedWindow window;
  long expected = 0;
  for (auto _ : state) {
    for (int k = 0; k < kRows; ++k) {
      auto row = std::make_unique<InstrumentField>(Row(k));
      PostWndMessage(window.Handle(), UM_RspQryInstrument, row, k);
    }
    expected += kRows;
    window.WaitForHandled(expected);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_PostedStraight)->Unit(benchmark::kMillisecond)->UseRealTime();

double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// One post that is never acknowledged, then 5 s of waiting; the counter is the
// CPU time of the whole process over those 5 s, a bound for the centre's thread.
void BM_UnacknowledgedWait(benchmark::State& state) {
  Once();
  PumpedWindow window;
  for (auto _ : state) {
    CTradeCacheCenter center;
    center.Start(Once().log.get());
    center.PostToQueue(window.Handle(), UM_RspQryInstrument, std::make_unique<InstrumentField>(Row(0)), 0);
    window.WaitForHandled(window.Handled() + 1);
    const double before = ProcessCpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    state.counters["cpu_ms_over_5s"] = ProcessCpuMs() - before;
    center.Stop();
  }
}
BENCHMARK(BM_UnacknowledgedWait)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
