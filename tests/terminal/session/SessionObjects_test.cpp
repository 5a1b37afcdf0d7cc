#include "SessionObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "RecordingDataManagerQueue.h"

TEST(SessionObjects, AllWindowsReadyStaysSetOnceSet) {
  SetAllWindowsReady();
  EXPECT_TRUE(IsAllWindowsReady());
  SetAllWindowsReady();
  EXPECT_TRUE(IsAllWindowsReady());
}

// Callers that keep asking for the data manager's queue while it is cleared
// (the socket, timer and feed threads at exit) must not keep the clear
// waiting: once it has begun they get none, and the clear ends.
TEST(SessionObjects, ClearingTheQueueIsNotHeldUpByCallersThatKeepAsking) {
  sessiontest::RecordingDataManagerQueue queue;
  SetAppDataManagerQueue(&queue);
  std::atomic<int> asking{0};
  std::vector<std::thread> callers;
  constexpr int kCallers = 6;
  for (int t = 0; t < kCallers; ++t) {
    callers.emplace_back([&asking] {
      bool counted = false;
      for (;;) {
        DataManagerQueueHandle handle = GetAppDataManagerQueue();
        if (!handle) break;
        if (!counted) {
          counted = true;
          ++asking;
        }
        // A call takes a while, so that the callers' holds overlap.
        std::atomic<int> work{0};
        while (work.fetch_add(1, std::memory_order_relaxed) < 2000) {
        }
      }
    });
  }
  while (asking < kCallers) std::this_thread::yield();
  SetAppDataManagerQueue(nullptr);
  EXPECT_FALSE(GetAppDataManagerQueue());
  for (std::thread& caller : callers) caller.join();
}
