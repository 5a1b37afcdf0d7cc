#pragma once
// The requests of one kind a scripted risk server receives in a benchmark
// run, counted on the server's thread, which keeps when the first and the
// last of the run arrived and wakes this thread, as every window message
// posted does.
#include <chrono>
#include <cstddef>
#include <mutex>

#include "BenchPaneTiming.h"
#include "PostWaker.h"

class ServerArrivals {
 public:
  // Server thread.
  void Received() {
    const BenchClock::time_point now = BenchClock::now();
    {
      std::lock_guard<std::mutex> hold(m_lock);
      if (++m_count == 1) m_first = now;
      m_last = now;
    }
    m_waker.Notify();
  }
  void Reset() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_count = 0;
  }
  size_t Count() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_count;
  }
  BenchClock::time_point First() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_first;
  }
  BenchClock::time_point Last() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_last;
  }
  // Delivers the window messages until done() holds; false after a minute without.
  template <class Done>
  bool PumpUntil(Done done) {
    return m_waker.PumpUntil(done, std::chrono::seconds(60));
  }

 private:
  PostWaker m_waker;
  std::mutex m_lock;
  size_t m_count = 0;
  BenchClock::time_point m_first;
  BenchClock::time_point m_last;
};
