/*
 * Tests starting, holding, resuming, joining and prioritising threads through OsLayer. RecordRun
 * runs in the new thread and stores its id before it sets the event, so a test may read the id
 * once its wait or join has succeeded. The third argument of ThreadStart is 1 to run at once and 0
 * to hold the thread until ThreadResume. The event's Wait gives 0 when set and 258 when the time
 * runs out.
 */
#include "OsThread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "Kelvo_Event.h"

namespace {

struct EntryRecord {
  Kelvo_Event ran{1, 0};
  uint32_t id = 0;
};

void* RecordRun(void* argument) {
  EntryRecord* run = static_cast<EntryRecord*>(argument);
  run->id = OsLayer::CurrentThreadId();
  run->ran.Set();
  return nullptr;
}

TEST(OsThread, CurrentThreadIdIsTheKernelId) {
  // The test program's main thread is the one whose id is the process id.
  EXPECT_EQ(OsLayer::CurrentThreadId(), static_cast<uint32_t>(getpid()));
}

TEST(OsThread, RunsAtOnceAndReportsItsId) {
  EntryRecord run;
  uint32_t id = 0;
  OsLayer::Thread* thread = nullptr;
  ASSERT_EQ(OsLayer::ThreadStart(RecordRun, &run, 1, &id, &thread), 1);
  EXPECT_EQ(run.ran.Wait(10000), 0);
  // 0 says the thread was not held; resuming a held one gives 1.
  EXPECT_EQ(OsLayer::ThreadResume(thread), 0);
  EXPECT_EQ(OsLayer::ThreadJoin(thread), 1);
  EXPECT_EQ(run.id, id);
  EXPECT_NE(id, OsLayer::CurrentThreadId());
}

TEST(OsThread, HeldThreadStartsOnlyAtResume) {
  EntryRecord run;
  uint32_t id = 0;
  OsLayer::Thread* thread = nullptr;
  ASSERT_EQ(OsLayer::ThreadStart(RecordRun, &run, 0, &id, &thread), 1);
  // The id is known while the thread is still held.
  EXPECT_NE(id, 0u);
  EXPECT_EQ(run.ran.Wait(50), 258);
  EXPECT_EQ(OsLayer::ThreadResume(thread), 1);
  EXPECT_EQ(run.ran.Wait(10000), 0);
  EXPECT_EQ(OsLayer::ThreadResume(thread), 0);
  EXPECT_EQ(OsLayer::ThreadJoin(thread), 1);
  EXPECT_EQ(run.id, id);
}

TEST(OsThread, JoiningAHeldThreadEndsItWithoutRunningIt) {
  EntryRecord run;
  OsLayer::Thread* thread = nullptr;
  ASSERT_EQ(OsLayer::ThreadStart(RecordRun, &run, 0, nullptr, &thread), 1);
  EXPECT_EQ(OsLayer::ThreadJoin(thread), 1);
  // After the join nothing can set the event any more, so one look is enough.
  EXPECT_EQ(run.ran.Wait(0), 258);
}

TEST(OsThread, PriorityIsTheNegatedNiceValue) {
  EntryRecord run;
  OsLayer::Thread* thread = nullptr;
  ASSERT_EQ(OsLayer::ThreadStart(RecordRun, &run, 0, nullptr, &thread), 1);
  // Lowering a thread's priority is always allowed.
  const int lower = OsLayer::ThreadGetPriority(thread) - 3;
  EXPECT_EQ(OsLayer::ThreadSetPriority(thread, lower), 1);
  EXPECT_EQ(OsLayer::ThreadGetPriority(thread), lower);
  // 15 means a nice value of -15, which needs privilege. Root would succeed, so the refusal is
  // expected only of other users.
  if (geteuid() != 0) {
    EXPECT_EQ(OsLayer::ThreadSetPriority(thread, 15), 0);
  }
  OsLayer::ThreadResume(thread);
  EXPECT_EQ(OsLayer::ThreadJoin(thread), 1);
}

TEST(OsThread, NullArgumentsFail) {
  uint32_t id = 0;
  OsLayer::Thread* thread = nullptr;
  EXPECT_EQ(OsLayer::ThreadStart(nullptr, nullptr, 1, &id, &thread), 0);
  EXPECT_EQ(OsLayer::ThreadResume(nullptr), -1);
  EXPECT_EQ(OsLayer::ThreadGetPriority(nullptr), OsLayer::ThreadPriorityError);
  EXPECT_EQ(OsLayer::ThreadSetPriority(nullptr, 0), 0);
}

}  // namespace
