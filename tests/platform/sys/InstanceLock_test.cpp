/*
 * Checks that a folder's lock has one holder at a time, both between objects of one process and
 * between processes, and that the death of a holder frees it.
 */
#include "InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "TempFolderTestSupport.h"

namespace {

class InstanceLockTest : public TempFolderTest {};

TEST_F(InstanceLockTest, OneHolderPerFolder) {
  std::filesystem::create_directories(At("a"));
  std::filesystem::create_directories(At("b"));
  InstanceLock first;
  ASSERT_TRUE(first.Acquire(At("a").c_str()));
  InstanceLock second;
  // Both objects live in this process, so the refusal must work per object. A refused Acquire
  // leaves second usable for another folder.
  EXPECT_FALSE(second.Acquire(At("a").c_str()));
  EXPECT_TRUE(second.Acquire(At("b").c_str()));
  first.Release();
  InstanceLock third;
  EXPECT_TRUE(third.Acquire(At("a").c_str()));
}

TEST_F(InstanceLockTest, AKilledHolderLeavesTheLockFree) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceLock lock;
    const char answer = lock.Acquire(root_.c_str()) ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(2);
    for (;;) pause();
  }
  // With the parent's write end closed, read returns 0 instead of blocking if the child dies
  // before answering.
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  ASSERT_EQ(answer, 'y');
  InstanceLock mine;
  EXPECT_FALSE(mine.Acquire(root_.c_str()));
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  // SIGKILL takes effect some time after kill returns; only once the child is reaped is its lock
  // certain to be gone.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(mine.Acquire(root_.c_str()));
}

}  // namespace
