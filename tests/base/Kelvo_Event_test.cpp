/*
 * Checks the event class and its do-nothing base: what Wait and Set return, how manual and
 * automatic reset differ, and what happens to threads that are already blocked. Wait gives 0 when
 * signalled and 258 when its limit passes, while Set gives 0 if the event was already set. Most
 * blocking tests start a thread, wait until it is seen blocked, and then call Set, so the signal
 * meets a real waiter.
 */
#include "Kelvo_Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ThreadTestSupport.h"

namespace {

constexpr int kSignalled = 0;
constexpr int kTimedOut = 258;
constexpr uint32_t kForever = 0xFFFFFFFFu;

TEST(BaseEvent, DoesNothing) {
  Kelvo_BaseEvent base;
  Kelvo_BaseEvent& event = base;
  EXPECT_EQ(event.Set(), 0);
  EXPECT_EQ(event.Reset(), 0);
  // Returns at once even without a limit, as the base has nothing to wait for.
  EXPECT_EQ(event.Wait(kForever), 0);
  EXPECT_EQ(event.Pulse(), 1);
  EXPECT_EQ(event.IsManualReset(), 1);
}

TEST(Event, PulseAndIsManualResetAreTheBasesInEitherMode) {
  for (int manual : {0, 1}) {
    Kelvo_Event real(manual, 0);
    Kelvo_BaseEvent& event = real;
    EXPECT_EQ(event.Pulse(), 1);
    EXPECT_EQ(event.IsManualReset(), 1);
  }
}

struct ResetCase {
  int manualReset;
  int initialState;
  std::vector<int> firstWaits;     // Wait(0) results from the start
  bool stillSet;                   // after those waits, so Set returns 0
  std::vector<int> waitsAfterSet;  // Wait(0) results after one Set
};

TEST(Event, InitialStateAndResetMode) {
  const ResetCase cases[] = {
      {1, 1, {kSignalled, kSignalled, kSignalled}, true, {kSignalled, kSignalled}},
      {0, 1, {kSignalled, kTimedOut, kTimedOut}, false, {kSignalled, kTimedOut}},
      {1, 0, {kTimedOut, kTimedOut}, false, {kSignalled, kSignalled}},
      {0, 0, {kTimedOut, kTimedOut}, false, {kSignalled, kTimedOut}},
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "manual " << c.manualReset << " initial " << c.initialState);
    Kelvo_Event event(c.manualReset, c.initialState);
    for (int expected : c.firstWaits) EXPECT_EQ(event.Wait(0), expected);
    // With automatic reset and initial state 1 the first Wait takes the signal, so this Set finds
    // the event clear and returns nonzero.
    EXPECT_EQ(event.Set() != 0, !c.stillSet);
    for (int expected : c.waitsAfterSet) EXPECT_EQ(event.Wait(0), expected);
    event.Reset();
    EXPECT_EQ(event.Wait(0), kTimedOut);
  }
}

TEST(Event, DefaultsToManualResetAndSignalled) {
  Kelvo_Event event;
  EXPECT_EQ(event.Wait(0), kSignalled);
  EXPECT_EQ(event.Wait(0), kSignalled);
  EXPECT_NE(event.GetHandle(), nullptr);
}

TEST(Event, SetOnASetEventReturnsZeroAndCountsOnce) {
  Kelvo_Event manual(1, 1);
  EXPECT_EQ(manual.Set(), 0);
  EXPECT_EQ(manual.Wait(0), kSignalled);

  Kelvo_Event automatic(0, 0);
  EXPECT_NE(automatic.Set(), 0);
  // The second Set finds the event set and adds nothing, so one Wait succeeds and the next times
  // out.
  EXPECT_EQ(automatic.Set(), 0);
  EXPECT_EQ(automatic.Wait(0), kSignalled);
  EXPECT_EQ(automatic.Wait(0), kTimedOut);
}

TEST(Event, TimedWaitOnAClearEventTimesOut) {
  Kelvo_Event event(1, 0);
  Stopwatch stopwatch;
  EXPECT_EQ(event.Wait(0), kTimedOut);
  EXPECT_LT(stopwatch.Milliseconds(), 500);

  stopwatch = Stopwatch();
  EXPECT_EQ(event.Wait(80), kTimedOut);
  // Only a lower bound, since a busy machine may wake the thread late but Wait must not return
  // early.
  EXPECT_GE(stopwatch.Milliseconds(), 80);
}

TEST(Event, SetReleasesAThreadBlockedWithoutLimit) {
  for (int manual : {0, 1}) {
    Kelvo_Event event(manual, 0);
    int result = -2;
    TestThread waiter([&] { result = event.Wait(kForever); });
    ASSERT_TRUE(waiter.WaitUntilBlocked());
    event.Set();
    waiter.Join();
    EXPECT_EQ(result, kSignalled);
    // A manual event stays set after releasing the thread; an automatic one was used up by it.
    EXPECT_EQ(event.Wait(0), manual ? kSignalled : kTimedOut);
  }
}

TEST(Event, OneSetOnAnAutoResetEventReleasesEveryBlockedThread) {
  Kelvo_Event event(0, 0);
  Stopwatch setAt;
  constexpr int kWaiters = 4;
  std::vector<int> results(kWaiters, -2);
  std::vector<int64_t> waited(kWaiters, 0);
  std::vector<std::unique_ptr<TestThread>> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.push_back(std::make_unique<TestThread>([&, i] {
      results[i] = event.Wait(20000);
      waited[i] = setAt.Milliseconds();
    }));
  }
  for (auto& waiter : waiters) ASSERT_TRUE(waiter->WaitUntilBlocked());
  // Restarted before Set, so each thread measures from the signal and not from the start of its
  // wait.
  setAt = Stopwatch();
  event.Set();
  for (auto& waiter : waiters) waiter->Join();
  for (int i = 0; i < kWaiters; ++i) {
    EXPECT_EQ(results[i], kSignalled) << i;
    // Released by the Set itself, not by running into the limit.
    EXPECT_LT(waited[i], 5000) << i;
  }
  EXPECT_EQ(event.Wait(0), kTimedOut);
}

TEST(Event, SetThenResetStillReleasesABlockedThread) {
  Kelvo_Event event(1, 0);
  int result = -2;
  TestThread waiter([&] { result = event.Wait(10000); });
  ASSERT_TRUE(waiter.WaitUntilBlocked());
  event.Set();
  // Reset follows at once, perhaps before the thread runs; the release must hold for a thread that
  // was blocked at the Set.
  event.Reset();
  waiter.Join();
  EXPECT_EQ(result, kSignalled);
}

// A Set that races a timing-out Wait is seen exactly once: by that Wait or by the next.
TEST(Event, SetDuringATimeOutIsNeitherLostNorTakenTwice) {
  for (int round = 0; round < 400; ++round) {
    Kelvo_Event event(0, 0);
    std::atomic<bool> go{false};
    int result = -2;
    std::thread waiter([&] {
      go = true;
      result = event.Wait(2);
    });
    while (!go) {
    }
    // Spread the Set over the last part of the 2 ms wait and just past it.
    const Stopwatch sinceStart;
    // The delay runs from 1500 to 2450 microseconds in steps of 50, so 400 rounds try each of the
    // 20 delays 20 times.
    while (sinceStart.Microseconds() < 1500 + round % 20 * 50) {
    }
    event.Set();
    waiter.join();
    ASSERT_TRUE(result == kSignalled || result == kTimedOut) << result;
    // If the racing Wait timed out, the signal must still be there for this one; if it took the
    // signal, nothing may be left.
    const int seen = (result == kSignalled) + (event.Wait(0) == kSignalled);
    ASSERT_EQ(seen, 1) << "round " << round << " wait gave " << result;
  }
}

}  // namespace
