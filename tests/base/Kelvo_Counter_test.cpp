/*
 * Checks an integer counter: its operations give back the value after the change, it wraps at both
 * ends of the 32-bit range, and parallel changes all arrive.
 */
#include "Kelvo_Counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace {

TEST(Counter, OperationsReturnTheNewValue) {
  Kelvo_Counter counter;
  EXPECT_EQ(counter.Get(), 0);
  EXPECT_EQ(counter.Inc(), 1);
  EXPECT_EQ(counter.Add(-5), -4);
  EXPECT_EQ(counter.Dec(), -5);
  EXPECT_EQ(counter.Set(7), 7);
  EXPECT_EQ(counter = 3, 3);
  EXPECT_EQ(counter.Get(), 3);
}

// Inc on 2147483647 gives -2147483648, and Dec leads back.
TEST(Counter, WrapsAtTheThirtyTwoBitLimits) {
  Kelvo_Counter counter;
  counter.Set(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(counter.Inc(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(counter.Dec(), std::numeric_limits<int32_t>::max());
}

TEST(Counter, ConcurrentChangesAreNotLost) {
  Kelvo_Counter counter;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) counter.Inc();
    });
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) counter.Add(-1);
    });
  }
  for (auto& thread : threads) thread.join();
  // 40000 increments and 20000 decrements leave 20000, whatever order the threads ran in.
  EXPECT_EQ(counter.Get(), 4 * 10000 - 4 * 5000);
}

}  // namespace
