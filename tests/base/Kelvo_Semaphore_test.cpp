/*
 * Exercises Kelvo_Semaphore, a counting semaphore with a maximum, without a name and with one.
 * SemaphoreTest runs each of its cases for both kinds and passes a null name for the unnamed one,
 * while the last test shares one count between two objects and a child process. Blocked waiters
 * run on TestThread, which lets a test wait until they really block before it posts or destroys.
 */
#include "Kelvo_Semaphore.h"

#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "ThreadTestSupport.h"

namespace {

// Wait reports success as 0, whereas Init and Post report it as 1. Its third answer is -1, for a
// semaphore that was never initialised.
constexpr int kTaken = 0;
constexpr int kTimedOut = 258;

// A name of this process's own. Named semaphores outlive their users, so each test removes its own.
class SemaphoreName {
 public:
  // The process id keeps test processes running at the same time apart, the counter the names
  // within one process.
  SemaphoreName() {
    static int next = 0;
    name_ = "kelvo-sem-test-" + std::to_string(getpid()) + "-" + std::to_string(++next);
  }
  ~SemaphoreName() { sem_unlink(("/" + name_).c_str()); }
  const char* c_str() const { return name_.c_str(); }

 private:
  std::string name_;
};

class SemaphoreTest : public ::testing::TestWithParam<bool> {
 protected:
  const char* Name() const { return GetParam() ? name_.c_str() : nullptr; }
  SemaphoreName name_;
};

INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, SemaphoreTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Named" : "Unnamed"); });

TEST(Semaphore, NeverInitialisedFails) {
  Kelvo_Semaphore semaphore;
  EXPECT_EQ(semaphore.IsValid(), 0);
  EXPECT_EQ(semaphore.Post(1), 0);
  EXPECT_EQ(semaphore.Wait(0), -1);
  EXPECT_EQ(semaphore.Wait(-1), -1);
}

TEST_P(SemaphoreTest, InitChecksTheCounts) {
  struct Case {
    int initial, maximum, result;
  };
  // Init accepts a maximum of at least 1 and a start from 0 up to that maximum. 2 of 1 starts too
  // high, and 0 of 0 has no room at all.
  const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {3, 5, 1}, {2, 1, 0}, {-1, 1, 0}, {0, 0, 0}, {0, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.initial << " of " << c.maximum);
    // Each case needs a new name, because an existing semaphore is opened with the count it
    // already has.
    SemaphoreName name;
    Kelvo_Semaphore semaphore;
    EXPECT_EQ(semaphore.Init(c.initial, c.maximum, GetParam() ? name.c_str() : nullptr), c.result);
    EXPECT_EQ(semaphore.IsValid(), c.result);
  }
}

TEST_P(SemaphoreTest, CountsUpToTheMaximum) {
  Kelvo_Semaphore one;
  ASSERT_EQ(one.Init(1, 1, Name()), 1);
  EXPECT_EQ(one.Post(1), 0);
  EXPECT_EQ(one.Wait(0), kTaken);
  EXPECT_EQ(one.Wait(0), kTimedOut);
  EXPECT_EQ(one.Post(1), 1);
  EXPECT_EQ(one.Post(1), 0);

  SemaphoreName otherName;
  Kelvo_Semaphore five;
  ASSERT_EQ(five.Init(0, 5, GetParam() ? otherName.c_str() : nullptr), 1);
  EXPECT_EQ(five.Post(3), 1);
  // 3 + 3 would pass the maximum of 5, so the whole Post is refused and nothing is added. The
  // count stays 3, and Post(2) then fills it for exactly five waits.
  EXPECT_EQ(five.Post(3), 0);
  EXPECT_EQ(five.Post(0), 0);
  EXPECT_EQ(five.Post(2), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(five.Wait(0), kTaken) << i;
  EXPECT_EQ(five.Wait(0), kTimedOut);
}

TEST_P(SemaphoreTest, TimedWaitGivesUpAfterItsTime) {
  Kelvo_Semaphore semaphore;
  ASSERT_EQ(semaphore.Init(0, 1, Name()), 1);
  const Stopwatch stopwatch;
  EXPECT_EQ(semaphore.Wait(80), kTimedOut);
  EXPECT_GE(stopwatch.Milliseconds(), 80);
}

TEST_P(SemaphoreTest, PostReleasesBlockedWaiters) {
  Kelvo_Semaphore semaphore;
  ASSERT_EQ(semaphore.Init(0, 2, Name()), 1);
  int results[2] = {-2, -2};
  int64_t waited[2] = {0, 0};
  const int waits[2] = {-1, 20000};
  Stopwatch postedAt;
  std::vector<std::unique_ptr<TestThread>> waiters;
  for (int i = 0; i < 2; ++i) {
    waiters.push_back(std::make_unique<TestThread>([&, i] {
      results[i] = semaphore.Wait(waits[i]);
      waited[i] = postedAt.Milliseconds();
    }));
  }
  for (auto& waiter : waiters) ASSERT_TRUE(waiter->WaitUntilBlocked());
  // Restarted while both waiters are blocked, so each measures only the time from the Post to its
  // own release.
  postedAt = Stopwatch();
  EXPECT_EQ(semaphore.Post(2), 1);
  for (auto& waiter : waiters) waiter->Join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(results[i], kTaken) << i;
    // Released by the Post itself, not by running into the limit.
    EXPECT_LT(waited[i], 5000) << i;
  }
  // The Post of 2 was used up by the two waiters, so nothing may be left over.
  EXPECT_EQ(semaphore.Wait(0), kTimedOut);
}

TEST_P(SemaphoreTest, DestructorFreesOneBlockedWaiter) {
  auto semaphore = std::make_unique<Kelvo_Semaphore>();
  ASSERT_EQ(semaphore->Init(0, 1, Name()), 1);
  int result = -2;
  // The reset below clears the unique_ptr, so the waiting thread uses a plain pointer.
  Kelvo_Semaphore* waitedOn = semaphore.get();
  TestThread waiter([&] { result = waitedOn->Wait(-1); });
  ASSERT_TRUE(waiter.WaitUntilBlocked());
  semaphore.reset();
  waiter.Join();
  // The waiter gets the same answer as after a Post, so it cannot tell that the semaphore was
  // destroyed.
  EXPECT_EQ(result, kTaken);
}

TEST(NamedSemaphore, ObjectsAndProcessesShareTheCount) {
  SemaphoreName name;
  Kelvo_Semaphore first;
  Kelvo_Semaphore second;
  ASSERT_EQ(first.Init(0, 2, name.c_str()), 1);
  ASSERT_EQ(second.Init(2, 2, name.c_str()), 1);  // opened with the count it has, 0
  EXPECT_EQ(second.Wait(0), kTimedOut);
  EXPECT_EQ(first.Post(1), 1);
  EXPECT_EQ(second.Wait(0), kTaken);
  EXPECT_EQ(first.Wait(0), kTimedOut);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Kelvo_Semaphore own;
    // _exit keeps the child's copy of the SemaphoreName from removing the name.
    _exit(own.Init(0, 2, name.c_str()) == 1 && own.Post(1) == 1 ? 0 : 1);
  }
  EXPECT_EQ(first.Wait(10000), kTaken);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
