/*
 * Checks one-shot and repeating timers: due times, ids, elapsed-time readings, log messages,
 * exceptions and clean-up after the owner. A Recorder plays the timer owner: OnTimer stores a
 * Firing under a lock and wakes the test thread, which blocks in WaitFor. The fixture routes the
 * debug log into g_log while a test runs, so a test can compare the exact text of failure
 * messages. The armed count is read from the shared TimerManager, so tests compare it with a count
 * taken at their own start.
 */
#include "Kelvo_Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Kelvo_KernelDebug.h"
#include "TimerManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// One OnTimer call as it arrived. hasData keeps a null data pointer apart from an empty text,
// since both leave data empty.
struct Firing {
  uint32_t id;
  uint32_t fireCount;
  uint32_t owner;
  uint32_t attr;
  uint32_t seq;
  std::string data;
  bool hasData;
  Clock::time_point at;
};

class Recorder : public Kelvo_Timer {
 public:
  ~Recorder() override { StopTimers(); }  // before the members an OnTimer may be using go
  void OnTimer(uint32_t id, uint32_t fireCount, uint32_t owner, uint32_t attr, uint32_t seq,
               const char* data) override {
    std::lock_guard<std::mutex> guard(m_lock);
    // The text is copied because data is only borrowed for the call. The time is read after the
    // lock is taken, so waiting for it can make a firing look late but not early.
    m_firings.push_back({id, fireCount, owner, attr, seq, data ? data : "", data != nullptr, Clock::now()});
    // The throw comes after push_back, so the firing still counts in WaitFor, but it skips
    // notify_all; a waiter sees it when a later firing wakes it.
    if (m_throwOn != 0 && m_throwOn == id) throw std::runtime_error("boom");
    m_changed.notify_all();
  }
  // Waits (up to 10 s) until n firings have come.
  std::vector<Firing> WaitFor(size_t n) {
    std::unique_lock<std::mutex> guard(m_lock);
    // On a timeout this returns the firings that did come, so callers check the size before they
    // index the result. The predicate also covers firings that arrived before the wait began.
    m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return m_firings.size() >= n; });
    return m_firings;
  }
  std::vector<Firing> Firings() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_firings;
  }
  uint32_t m_throwOn = 0;

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Firing> m_firings;
};

std::mutex g_logLock;
std::vector<std::string> g_log;

// Timer messages come at levels 0 and 1; thread life-cycle lines (the timer
// thread starting) come at other levels and are not the timers' business.
void CaptureLog(int level, const char* format, va_list args) {
  if (level != 0 && level != 1) return;
  char text[512];
  // A message longer than 511 characters is cut; vsnprintf still ends it with a NUL.
  vsnprintf(text, sizeof text, format, args);
  std::lock_guard<std::mutex> guard(g_logLock);
  g_log.push_back(std::to_string(level) + ":" + text);
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log.clear();
    SetKelvo_KernelDebugLogFunction(CaptureLog);
  }
  void TearDown() override { ResetKelvo_KernelDebugLogFunction(); }
  static std::vector<std::string> Log() {
    std::lock_guard<std::mutex> guard(g_logLock);
    return g_log;
  }
};

std::string Hex(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", id);
  return text;
}

TEST_F(TimerTest, OneShotFiresOnceNeverEarlyThenItsIdIsStale) {
  Recorder recorder;
  char data[] = "payload";
  const auto start = Clock::now();
  const uint32_t id = recorder.SetTimer(50, 11, 22, 33, data);
  std::memset(data, 'x', sizeof data - 1);  // the caller may reuse its text at once
  ASSERT_NE(id, 0u);
  const auto firings = recorder.WaitFor(1);
  ASSERT_EQ(firings.size(), 1u);
  EXPECT_EQ(firings[0].id, id);
  EXPECT_EQ(firings[0].fireCount, 1u);
  EXPECT_EQ(firings[0].owner, 11u);
  EXPECT_EQ(firings[0].attr, 22u);
  EXPECT_EQ(firings[0].seq, 33u);
  EXPECT_EQ(firings[0].data, "payload");
  // Allows 4 ms, so a 50 ms timer passes from 46 ms on. There is no upper limit, since a busy host
  // may deliver late.
  EXPECT_GE(firings[0].at - start, std::chrono::milliseconds(50 - 4));
  EXPECT_EQ(recorder.Watch(id), -1);
  recorder.ClearTimer(id);
  const auto log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "0:!!ClearTimer(identify=" + Hex(id) + ") 失败,对象不匹配,real id=0x0!!\n");
  // The id's layout: group in bits 31-24, slot in 23-16, a sequence that is never 0.
  EXPECT_NE(id & 0xFFFF, 0u);
  // The first timer's slot may be free again, but the new id must differ, or the stale id could
  // clear the new timer.
  const uint32_t again = recorder.SetTimer(1000);
  EXPECT_NE(again, id);
  recorder.ClearTimer(again);
}

TEST_F(TimerTest, RepeatCountsEqualDueTimesAndCountZero) {
  Recorder recorder;
  // Zero repeats gives id 0 and is not treated as an error: nothing reaches the log.
  EXPECT_EQ(recorder.SetRepeatTimer(0, 10), 0u);
  EXPECT_TRUE(Log().empty());
  const uint32_t repeat = recorder.SetRepeatTimer(3, 15, 0, 0, 0, nullptr);
  const auto firings = recorder.WaitFor(3);
  ASSERT_EQ(firings.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(firings[i].id, repeat);
    EXPECT_EQ(firings[i].fireCount, i + 1);
    EXPECT_FALSE(firings[i].hasData);
  }
  EXPECT_EQ(recorder.Watch(repeat), -1);  // ended after its third firing

  Recorder order;
  // Both are due 30 ms after being set; with equal due times the one set first must fire first.
  const uint32_t first = order.SetTimer(30, 1);
  const uint32_t second = order.SetTimer(30, 2);
  const auto both = order.WaitFor(2);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].id, first);
  EXPECT_EQ(both[1].id, second);
}

TEST_F(TimerTest, WatchResetAndStop) {
  // Bounds from clock readings around the calls, widened by the timer's
  // millisecond rounding and its one millisecond of arming slack.
  const auto ms = [](Clock::time_point from, Clock::time_point to) {
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
  };
  constexpr int32_t kRounding = 2;
  Recorder recorder;
  const Clock::time_point beforeSet = Clock::now();
  const uint32_t id = recorder.SetTimer(5000);
  const Clock::time_point afterSet = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the elapsed time is what is measured
  const Clock::time_point beforeWatch = Clock::now();
  const int32_t watched = recorder.Watch(id);
  const Clock::time_point afterWatch = Clock::now();
  // The true elapsed time lies between the gap inside the calls (afterSet to beforeWatch) and the
  // gap around them (beforeSet to afterWatch), so a slow host widens the bounds rather than
  // failing the test.
  EXPECT_GE(watched, ms(afterSet, beforeWatch) - kRounding);
  EXPECT_LE(watched, ms(beforeSet, afterWatch) + kRounding);
  const Clock::time_point beforeReset = Clock::now();
  EXPECT_EQ(recorder.ResetTimer(id, 0), id);  // same interval, count-down restarted
  const int32_t sinceReset = recorder.Watch(id);
  EXPECT_LE(sinceReset, ms(beforeReset, Clock::now()) + kRounding);
  EXPECT_GE(sinceReset, 0);
  EXPECT_EQ(recorder.Watch(0), 0);
  EXPECT_GE(recorder.Watch(id, 1), 0);  // stops it
  EXPECT_EQ(recorder.Watch(id), -1);
  EXPECT_EQ(recorder.ResetTimer(id, 10), 0u);
  const auto log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "0:!!StopWatch(identify=" + Hex(id) + ") 失败,对象不匹配,real id=0x0!!\n");
  EXPECT_EQ(log.back(), "0:!!ClearTimer(identify=" + Hex(id) + ") 失败,对象不匹配,real id=0x0!!\n");
  recorder.ClearTimer(0xFF000001u);  // a group that does not exist
  EXPECT_EQ(Log().back(), "0:!!ClearTimer(identify=0xff000001) 失败,对象不存在!!\n");
}

TEST_F(TimerTest, AThrowingOnTimerIsLoggedAndTheThreadGoesOn) {
  Recorder recorder;
  recorder.m_throwOn = recorder.SetTimer(10);
  recorder.SetTimer(40);
  EXPECT_EQ(recorder.WaitFor(2).size(), 2u);
  bool logged = false;
  for (const std::string& line : Log()) logged = logged || line == "1:<error> OnTimer Fatal ERROR!!!";
  EXPECT_TRUE(logged);
}

TEST_F(TimerTest, DestroyingTheOwnerClearsItsTimersAndStopsDelivery) {
  const int32_t before = TimerManager::Get()->ArmedCount();
  uint32_t repeating = 0;
  {
    Recorder recorder;
    repeating = recorder.SetRepeatTimer(Kelvo_Timer::Forever, 5);
    recorder.SetTimer(100000);
    // Two firings prove that the repeating timer is running when the Recorder goes out of scope,
    // while the 100 s timer is still waiting.
    recorder.WaitFor(2);
  }
  EXPECT_EQ(TimerManager::Get()->ArmedCount(), before);
  Recorder other;
  other.ClearTimer(repeating);
  EXPECT_NE(Log().back().find("对象不匹配"), std::string::npos);
}

TEST_F(TimerTest, ManyTimersFromSeveralThreadsLeaveNoSlotInUse) {
  const int32_t before = TimerManager::Get()->ArmedCount();
  Recorder recorder;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&recorder] {
      std::vector<uint32_t> ids;
      // The intervals run from 1 to 50 ms (i = 49 gives 50, i = 50 gives 1 again), so early timers
      // can fire while this loop is still setting later ones.
      for (int i = 0; i < 2500; ++i) ids.push_back(recorder.SetTimer(1 + i % 50));
      for (uint32_t id : ids) recorder.ClearTimer(id);  // those that fired already log a mismatch
    });
  }
  for (std::thread& t : threads) t.join();
  // Timers that fired before they were cleared ended by themselves.
  EXPECT_EQ(TimerManager::Get()->ArmedCount(), before);
  for (const Firing& f : recorder.Firings()) EXPECT_EQ(f.fireCount, 1u);
}

TEST_F(TimerTest, ConcurrentTimersNeverFireEarly) {
  Recorder recorder;
  std::vector<std::pair<uint32_t, Clock::time_point>> set;
  for (int i = 0; i < 200; ++i) {
    const uint32_t ms = 5 + static_cast<uint32_t>(i % 40);
    // The interval is also passed as the owner, so the check below can read it from the firing. i
    // = 39 gives 44 ms, i = 40 gives 5 again.
    set.emplace_back(recorder.SetTimer(ms, ms), Clock::now());
  }
  const auto firings = recorder.WaitFor(set.size());
  ASSERT_EQ(firings.size(), set.size());
  for (const Firing& f : firings) {
    for (const auto& [id, at] : set) {
      if (id != f.id) continue;
      EXPECT_GE(f.at - at, std::chrono::milliseconds(f.owner) - std::chrono::milliseconds(4)) << f.owner;
    }
  }
}

}  // namespace
