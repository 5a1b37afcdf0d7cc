// The period timer with its tick moved by hand: calls per tick and their
// order, catching up after a stall, removal while a tick runs; and the
// process's timer reached through the handler's operations.
#include "PeriodTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A tick the test moves; counts how often the timer's thread read it.
class ManualTick {
 public:
  uint32_t Now() {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_reads;
    m_changed.notify_all();
    return m_now;
  }
  // Moves the tick by ms and returns once the timer's thread has finished the
  // pass that saw it: that pass reads the tick once per fired tick and once
  // more, and the next pass reads it again.
  void Advance(uint32_t ms, int ticks) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_now += ms;
    const int64_t until = m_reads + ticks + 2;
    m_changed.wait(guard, [&] { return m_reads >= until; });
  }
  // Once the thread has taken its first due time and begun its passes.
  void WaitStarted() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return m_reads >= 2; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  uint32_t m_now = 0xFFFFFFF0u;  // wraps during the tests
  int64_t m_reads = 0;
};

class RecordingHandler : public PeriodTimerHandler {
 public:
  void OnPeriodTimer(int32_t id) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(id);
    m_changed.notify_all();
  }
  std::vector<int32_t> Calls() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
  }
  void WaitForCalls(size_t n) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return m_calls.size() >= n; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<int32_t> m_calls;
};

class PeriodTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_timer = std::make_unique<PeriodTimer>([this] { return m_tick.Now(); });
    m_tick.WaitStarted();
  }
  ManualTick m_tick;
  std::unique_ptr<PeriodTimer> m_timer;
};

TEST_F(PeriodTimerTest, EachIdOncePerTickInAscendingOrder) {
  RecordingHandler handler;
  m_timer->AddHandler(&handler, 2);
  m_timer->AddHandler(&handler, 1);
  m_timer->AddHandler(&handler, 2);
  m_tick.Advance(10, 0);  // not past the due time yet
  EXPECT_TRUE(handler.Calls().empty());
  m_tick.Advance(1, 1);
  EXPECT_EQ(handler.Calls(), (std::vector<int32_t>{1, 2}));
  m_tick.Advance(10, 1);
  EXPECT_EQ(handler.Calls(), (std::vector<int32_t>{1, 2, 1, 2}));
  m_timer->RemoveHandler(&handler);
}

TEST_F(PeriodTimerTest, HandlersInAddressOrder) {
  std::vector<int32_t> order;
  struct Tagged : PeriodTimerHandler {
    std::vector<int32_t>* order;
    int32_t tag;
    void OnPeriodTimer(int32_t) override { order->push_back(tag); }
  } handlers[2];  // handlers[0] has the lower address
  handlers[0].order = handlers[1].order = &order;
  handlers[0].tag = 0;
  handlers[1].tag = 1;
  m_timer->AddHandler(&handlers[1], 7);
  m_timer->AddHandler(&handlers[0], 9);
  m_tick.Advance(11, 1);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1}));
  m_timer->RemoveHandler(&handlers[0]);
  m_timer->RemoveHandler(&handlers[1]);
}

TEST(PeriodTimer, AStallIsCaughtUpTickByTick) {
  struct Case {
    uint32_t stall;
    int calls;
  };
  for (const Case c : {Case{50, 4}, Case{51, 5}, Case{10, 0}, Case{11, 1}, Case{200, 19}}) {
    SCOPED_TRACE(c.stall);
    ManualTick tick;
    PeriodTimer timer([&tick] { return tick.Now(); });
    tick.WaitStarted();
    RecordingHandler handler;
    timer.AddHandler(&handler, 1);
    tick.Advance(c.stall, c.calls);
    EXPECT_EQ(handler.Calls().size(), static_cast<size_t>(c.calls));
  }
}

TEST_F(PeriodTimerTest, WithoutIdsAHandlerIsSilent) {
  RecordingHandler handler;
  m_timer->AddHandler(&handler, 1);
  m_timer->AddHandler(&handler, 2);
  m_timer->RemoveTimerId(&handler, 2);
  m_timer->RemoveTimerId(&handler, 5);  // not there: nothing happens
  m_tick.Advance(11, 1);
  EXPECT_EQ(handler.Calls(), (std::vector<int32_t>{1}));
  m_timer->RemoveTimerId(&handler, 1);
  m_tick.Advance(20, 2);
  EXPECT_EQ(handler.Calls(), (std::vector<int32_t>{1}));
  RecordingHandler stranger;
  m_timer->RemoveHandler(&stranger);
  m_timer->RemoveTimerId(&stranger, 1);
}

// A handler that holds its tick until the removal has returned, or gives up
// after a while: a removal that waits for the tick never lets it see that.
class HoldingHandler : public PeriodTimerHandler {
 public:
  void OnPeriodTimer(int32_t) override {
    std::unique_lock<std::mutex> guard(m_lock);
    ++m_calls;
    m_entered = true;
    m_changed.notify_all();
    m_sawRemovalDuringCall = m_changed.wait_for(guard, std::chrono::milliseconds(300), [&] { return m_removed; });
  }
  void WaitEntered() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return m_entered; });
  }
  void MarkRemoved() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_removed = true;
    m_changed.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_entered = false;
  bool m_removed = false;
  bool m_sawRemovalDuringCall = false;
  int m_calls = 0;
};

TEST_F(PeriodTimerTest, RemoveHandlerWaitsForARunningTick) {
  HoldingHandler handler;
  m_timer->AddHandler(&handler, 1);
  std::thread tickMover([this] { m_tick.Advance(11, 1); });
  handler.WaitEntered();
  m_timer->RemoveHandler(&handler);
  handler.MarkRemoved();
  tickMover.join();
  m_tick.Advance(30, 3);
  std::lock_guard<std::mutex> guard(handler.m_lock);
  EXPECT_FALSE(handler.m_sawRemovalDuringCall);
  EXPECT_EQ(handler.m_calls, 1);
}

TEST(PeriodTimerInstance, HandlerOperationsActOnTheProcesssTimer) {
  RecordingHandler handler;
  EXPECT_TRUE(handler.StartPeriodTimer(3));
  handler.WaitForCalls(2);  // real 10-ms ticks
  EXPECT_TRUE(handler.StopPeriodTimer(3));
  handler.StopAllPeriodTimers();
  const size_t calls = handler.Calls().size();
  EXPECT_EQ(handler.Calls(), std::vector<int32_t>(calls, 3));

  RecordingHandler left;
  left.StartPeriodTimer(1);
  left.WaitForCalls(1);
  PeriodTimer::Shutdown();  // stops the thread and forgets the handler
  const size_t afterShutdown = left.Calls().size();
  left.StopAllPeriodTimers();  // no timer now: nothing to do, none made
  PeriodTimer::Shutdown();
  RecordingHandler later;
  later.StartPeriodTimer(2);  // a new timer
  later.WaitForCalls(1);
  later.StopAllPeriodTimers();
  PeriodTimer::Shutdown();
  EXPECT_EQ(left.Calls().size(), afterShutdown);
}

}  // namespace
