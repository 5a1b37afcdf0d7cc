// Timers through the one timer thread: firings per second, and how late 1,000
// concurrent 10 ms timers come (median and 99th percentile, in microseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "Kelvo_Timer.h"

namespace {

using Clock = std::chrono::steady_clock;

class Counter : public Kelvo_Timer {
 public:
  // The timers are stopped while the lock and the vectors that OnTimer uses still exist.
  ~Counter() override { StopTimers(); }
  void OnTimer(uint32_t, uint32_t, uint32_t, uint32_t seq, uint32_t, const char*) override {
    // Read before taking the lock, so that waiting for it does not count as lateness.
    const auto now = Clock::now();
    std::lock_guard<std::mutex> guard(m_lock);
    // seq is the timer's index in m_due. With m_due empty no index passes the test, so firings are
    // counted without recording lateness.
    if (seq < m_due.size()) m_late.push_back(std::chrono::duration<double, std::micro>(now - m_due[seq]).count());
    if (++m_fired >= m_expected) m_done.notify_all();
  }
  // Call before setting the timers: a firing counted earlier would be wiped out and Wait would not
  // return.
  void Expect(size_t n) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_fired = 0;
    m_expected = n;
    m_late.clear();
  }
  void Wait() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_done.wait(guard, [&] { return m_fired >= m_expected; });
  }
  std::vector<Clock::time_point> m_due;
  std::vector<double> m_late;

 private:
  std::mutex m_lock;
  std::condition_variable m_done;
  size_t m_fired = 0;
  size_t m_expected = 0;
};

void TimersFiredPerSecond(benchmark::State& state) {
  Counter counter;
  const size_t batch = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    counter.Expect(batch);
    for (size_t i = 0; i < batch; ++i) counter.SetTimer(1, 0, 0, 0xFFFFFFFFu);
    counter.Wait();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch));
}
BENCHMARK(TimersFiredPerSecond)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void LatenessOfConcurrent10msTimers(benchmark::State& state) {
  Counter counter;
  std::vector<double> all;
  for (auto _ : state) {
    // Sized in full before the first timer is set, so the vector does not move while OnTimer reads
    // it.
    counter.m_due.assign(1000, Clock::time_point());
    counter.Expect(1000);
    for (uint32_t i = 0; i < 1000; ++i) {
      // The due time must be stored before SetTimer, since the timer thread reads this entry when
      // the timer fires.
      counter.m_due[i] = Clock::now() + std::chrono::milliseconds(10);
      counter.SetTimer(10, 0, 0, i);
    }
    counter.Wait();
    all.insert(all.end(), counter.m_late.begin(), counter.m_late.end());
  }
  // Twenty iterations give 20,000 samples, so the median is entry 10,000 and the 99th percentile
  // entry 19,800.
  std::sort(all.begin(), all.end());
  if (!all.empty()) {
    state.counters["median_late_us"] = all[all.size() / 2];
    state.counters["p99_late_us"] = all[all.size() * 99 / 100];
  }
}
BENCHMARK(LatenessOfConcurrent10msTimers)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
