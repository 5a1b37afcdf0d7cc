/*
 * Tests a recursive lock and the guard that holds a lock for a scope. The guard is first checked
 * against a lock that merely counts calls, so no threads are needed. Later tests run a second
 * thread against the real lock and let it report through an event; the main thread waits until
 * that thread is blocked before it unlocks, or the test would not show that anyone was kept out.
 */
#include "Kelvo_Lock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Kelvo_AutoLock.h"
#include "Kelvo_Event.h"
#include "ThreadTestSupport.h"

namespace {

constexpr int kSignalled = 0;
constexpr int kTimedOut = 258;

class CountingLock : public Kelvo_BaseLock {
 public:
  void Lock() override { ++locks; }
  void Unlock() override { ++unlocks; }
  int locks = 0;
  int unlocks = 0;
};

TEST(AutoLock, HoldsTheLockForItsScope) {
  CountingLock lock;
  {
    Kelvo_AutoLock hold(&lock);
    // The guard already holds the lock, so this call does not reach it and the count stays 1.
    hold.Lock();
    EXPECT_EQ(lock.locks, 1);
    EXPECT_EQ(lock.unlocks, 0);
  }
  EXPECT_EQ(lock.locks, 1);
  EXPECT_EQ(lock.unlocks, 1);
}

TEST(AutoLock, EarlyUnlockReleasesOnceForTheWholeScope) {
  CountingLock lock;
  {
    Kelvo_AutoLock hold(&lock);
    hold.Unlock();
    EXPECT_EQ(lock.unlocks, 1);
    // Neither this second call nor the destructor unlocks again.
    hold.Unlock();
  }
  EXPECT_EQ(lock.locks, 1);
  EXPECT_EQ(lock.unlocks, 1);
}

TEST(AutoLock, NullLocksNothing) {
  Kelvo_AutoLock hold(nullptr);
  hold.Lock();
  hold.Unlock();
}

TEST(AutoLock, AssignmentCopiesThePointerWithoutLocking) {
  CountingLock lock;
  {
    Kelvo_AutoLock first(&lock);
    Kelvo_AutoLock second(nullptr);
    second = first;
    EXPECT_EQ(lock.locks, 1);
  }
  // Both guards ended up with the same lock and each released it, so one Lock is followed by two
  // Unlocks.
  EXPECT_EQ(lock.unlocks, 2);
}

TEST(Lock, IsRecursiveAndExcludesOtherThreads) {
  Kelvo_Lock lock;
  Kelvo_Event acquired(1, 0);
  lock.Lock();
  lock.Lock();
  TestThread other([&] {
    lock.Lock();
    acquired.Set();
    lock.Unlock();
  });
  ASSERT_TRUE(other.WaitUntilBlocked());
  lock.Unlock();
  // Still held once: the other thread must not get in.
  EXPECT_EQ(acquired.Wait(50), kTimedOut);
  lock.Unlock();
  EXPECT_EQ(acquired.Wait(10000), kSignalled);
}

TEST(Lock, EarlyUnlockOfAnAutoLockLetsAnotherThreadIn) {
  Kelvo_Lock lock;
  Kelvo_Event acquired(1, 0);
  Kelvo_AutoLock hold(&lock);
  TestThread other([&] {
    Kelvo_AutoLock otherHold(&lock);
    acquired.Set();
  });
  ASSERT_TRUE(other.WaitUntilBlocked());
  EXPECT_EQ(acquired.Wait(0), kTimedOut);
  hold.Unlock();
  EXPECT_EQ(acquired.Wait(10000), kSignalled);
}

TEST(Lock, KeepsAPlainCountExactAcrossThreads) {
  Kelvo_Lock lock;
  Kelvo_BaseLock* asBase = &lock;
  // A plain integer, so increments that overlapped could be lost; 4 threads times 20000 must give
  // exactly 80000.
  int64_t count = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        Kelvo_AutoLock hold(asBase);
        ++count;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(count, 80000);
}

}  // namespace
