/*
 * Checks that an EngineThread holds its entry until Start, carries its name to the system and is
 * joined by Stop, and that one never started skips its entry. The entry and the test share their
 * state through the atomics in Loop.
 */
#include "EngineThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "OsThread.h"

namespace {

struct Loop {
  EngineThread* thread = nullptr;
  std::atomic<int> rounds{0};
  std::atomic<bool> entered{false};
  std::atomic<bool> left{false};
  std::atomic<uint32_t> id{0};
};

void LoopWhileRunning(void* argument) {
  Loop* loop = static_cast<Loop*>(argument);
  loop->id = OsLayer::CurrentThreadId();
  loop->entered = true;
  while (loop->thread->Running()) loop->rounds.fetch_add(1);
  loop->left = true;
}

TEST(EngineThread, RunsOnlyAfterStartAndStopsCooperatively) {
  Loop loop;
  EngineThread thread("SockTranferWorkThread", &LoopWhileRunning, &loop);
  // The entry calls Running through this pointer, so it is set before Start.
  loop.thread = &thread;
  EXPECT_STREQ(thread.Name(), "SockTranferWorkThread");
  EXPECT_EQ(thread.Running(), 1);
  EXPECT_FALSE(loop.entered);  // held until Start
  ASSERT_EQ(thread.Start(), 1);
  // The entry stores its id before it counts rounds, so the id is valid once this wait ends.
  while (loop.rounds.load() < 1000) {
  }
  // The system keeps the first 15 characters of the name.
  std::ifstream comm("/proc/self/task/" + std::to_string(loop.id.load()) + "/comm");
  std::string name;
  std::getline(comm, name);
  EXPECT_EQ(name, "SockTranferWork");
  thread.Stop(2000);
  EXPECT_EQ(thread.Running(), 0);
  EXPECT_TRUE(loop.left);  // joined: the entry has returned
}

TEST(EngineThread, AThreadNeverStartedEndsWithoutItsEntry) {
  // Declared outside the block so that it outlives the thread and can be read after the
  // destructor.
  Loop loop;
  {
    EngineThread thread("held", &LoopWhileRunning, &loop);
    loop.thread = &thread;
  }  // the destructor stops it
  EXPECT_FALSE(loop.entered);
}

}  // namespace
