#include "OsSync.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <thread>

#include "ThreadTestSupport.h"

namespace {

// The waiter's time runs out while the guard is held here and the event is set
// under it: once the waiter gets the guard back, the set must win over the time-out.
TEST(OsSync, EventWaitThatTimesOutBehindASetReturnsSignalled) {
  OsLayer::Event* event = OsLayer::EventCreate();
  ASSERT_NE(event, nullptr);
  int result = -2;
  std::atomic<bool> guardTaken{false};
  TestThread waiter([&] {
    OsLayer::EventLockGuard(event);
    guardTaken = true;
    result = OsLayer::EventWaitLocked(event, 30);
    OsLayer::EventUnlockGuard(event);
  });
  // The waiter holds the guard until its wait gives it up, so once the guard
  // is taken here the waiter is inside the wait and its time is running. (A
  // sleeping thread is not enough: it may sleep anywhere before the wait.)
  while (!guardTaken) std::this_thread::yield();
  OsLayer::EventLockGuard(event);
  const timespec pastTheWaitersLimit{0, 80 * 1000000};
  nanosleep(&pastTheWaitersLimit, nullptr);
  OsLayer::EventSetLocked(event);
  OsLayer::EventResetLocked(event);
  OsLayer::EventUnlockGuard(event);
  waiter.Join();
  EXPECT_EQ(result, OsLayer::WaitSignalled);
  OsLayer::EventDestroy(event);
}

TEST(OsSync, EventWaitOfZeroOnlyLooks) {
  OsLayer::Event* event = OsLayer::EventCreate();
  ASSERT_NE(event, nullptr);
  OsLayer::EventLockGuard(event);
  EXPECT_EQ(OsLayer::EventWaitLocked(event, 0), OsLayer::WaitTimedOut);
  EXPECT_NE(OsLayer::EventSetLocked(event), 0);
  EXPECT_EQ(OsLayer::EventIsSignalledLocked(event), 1);
  EXPECT_EQ(OsLayer::EventWaitLocked(event, 0), OsLayer::WaitSignalled);
  EXPECT_NE(OsLayer::EventResetLocked(event), 0);
  EXPECT_EQ(OsLayer::EventIsSignalledLocked(event), 0);
  OsLayer::EventUnlockGuard(event);
  OsLayer::EventDestroy(event);
}

}  // namespace
