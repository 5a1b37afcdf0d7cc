/*
 * Drives MpThread through its life: held at a gate or running at once, asked to stop, ended and
 * released. The entries share a Job with the test, and its Latch keeps an entry inside its
 * function until the test opens it, so the checks in between do not depend on timing. Log lines
 * reach the fixture's sink through the one MpThreadManager instance and are matched by piece.
 */
#include "MpThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "MpThreadManager.h"

namespace {

// Keeps a log line as its level, a blank and the text, so level 0 with "x" becomes "0 x". The
// mutex lets a thread log while the test searches.
struct CapturingSink : MpThreadLogSink {
  std::mutex lock;
  std::vector<std::string> lines;
  void Print(int level, const char* format, va_list args) override {
    char text[256];
    // Longer texts are cut at 255 characters, so a piece searched for must lie before that.
    vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> guard(lock);
    lines.push_back(std::to_string(level) + " " + text);
  }
  bool Has(const std::string& piece) {
    std::lock_guard<std::mutex> guard(lock);
    for (auto& line : lines)
      if (line.find(piece) != std::string::npos) return true;
    return false;
  }
};

// A gate the test opens: lets an entry run until the test says so.
struct Latch {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  bool entered = false;
  void Open() {
    std::lock_guard<std::mutex> guard(lock);
    open = true;
    changed.notify_all();
  }
  void Enter() {
    std::unique_lock<std::mutex> guard(lock);
    entered = true;
    changed.notify_all();
    // The predicate is tested before sleeping, so a latch opened before the entry arrives does not
    // block it.
    changed.wait(guard, [&] { return open; });
  }
  void WaitEntered() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return entered; });
  }
};

struct Job {
  Latch latch;
  MpThread* self = nullptr;
  std::atomic<int> runs{0};
};

int32_t ReturnsSeven(void* argument) {
  ++static_cast<Job*>(argument)->runs;
  return 7;
}

int32_t WaitsForLatch(void* argument) {
  auto* job = static_cast<Job*>(argument);
  ++job->runs;
  job->latch.Enter();
  return 5;
}

int32_t PollsKeepRunning(void* argument) {
  auto* job = static_cast<Job*>(argument);
  ++job->runs;
  job->latch.Enter();  // the test opens it after asking for the stop
  return job->self->KeepRunning() ? 1 : 2;
}

class MpThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { MpThreadManager::Instance().SetLogSink(&sink_); }
  // The manager outlives the fixture, so the sink is detached before sink_ is destroyed.
  void TearDown() override { MpThreadManager::Instance().SetLogSink(nullptr); }
  CapturingSink sink_;
};

TEST_F(MpThreadTest, WaitsAtItsGateUntilResumedThenEndsWithTheEntryResult) {
  Job job;
  MpThread thread(&ReturnsSeven, &job, false, "");
  EXPECT_EQ(thread.Name(), "anonymous");
  EXPECT_EQ(thread.State(), MpThread::STATE_SUSPENDED);
  EXPECT_EQ(MpThreadManager::Instance().Find(thread.ThreadId()), &thread);
  EXPECT_EQ(job.runs.load(), 0);
  // Kept now because ThreadId turns to -1 once the thread has ended.
  int32_t id = thread.ThreadId();

  EXPECT_EQ(thread.Resume(), 1);
  EXPECT_EQ(thread.Resume(), 0);  // only from the gate
  ASSERT_TRUE(thread.WaitForExit(10000));
  EXPECT_EQ(thread.State(), MpThread::STATE_INVALID);
  EXPECT_FALSE(thread.IsAlive());
  EXPECT_EQ(thread.ExitCode(), 7);
  EXPECT_EQ(thread.ThreadId(), -1);
  EXPECT_EQ(MpThreadManager::Instance().Find(id), nullptr);
  EXPECT_EQ(thread.Stop(2000), 0);  // nothing to stop
  char created[96];
  // The leading 0 is the level added by Print; an id of 4660 is expected as 0x00001234.
  snprintf(created, sizeof created, "0 [0x%08x] [mpthr] create.thread(anonymous) succ, isrunning(false)\n", id);
  EXPECT_TRUE(sink_.Has(created));
  EXPECT_TRUE(sink_.Has("[mpthr] thread.resumed(anonymous)"));
  EXPECT_TRUE(sink_.Has("[mpthr] thread(anonymous) exit.self"));
}

TEST_F(MpThreadTest, NamesAreCutAtSixtyThreeAndStatesHaveNames) {
  Job job;
  MpThread thread(&ReturnsSeven, &job, true, std::string(80, 'n').c_str());
  EXPECT_EQ(thread.Name(), std::string(63, 'n'));
  ASSERT_TRUE(thread.WaitForExit(10000));
  EXPECT_STREQ(MpThread::StateName(0), "STATE_INVALID");
  EXPECT_STREQ(MpThread::StateName(1), "STATE_RUNNING");
  EXPECT_STREQ(MpThread::StateName(2), "STATE_SUSPENDED");
  EXPECT_STREQ(MpThread::StateName(9), "STATE_UNKNOW");
}

TEST_F(MpThreadTest, StopOfANeverResumedThreadRunsItsEntryOnce) {
  Job job;
  MpThread thread(&ReturnsSeven, &job, false, "gate");
  // The stop has to let the thread through its gate, so the entry runs although Resume was not
  // called.
  EXPECT_GE(thread.Stop(2000), 0);
  EXPECT_FALSE(thread.IsAlive());
  EXPECT_EQ(job.runs.load(), 1);
  EXPECT_TRUE(sink_.Has("[mpthr] thread.notifyStopping"));
  EXPECT_TRUE(sink_.Has("[mpthr] thread.stoped(gate), time-consumed("));
}

TEST_F(MpThreadTest, AnEntryPollingTheFlagSeesTheStop) {
  Job job;
  MpThread thread(&PollsKeepRunning, &job, true, "poll");
  // The entry may already be running here, but it reads self after Enter returns, and Open comes
  // later, so it does not meet the null.
  job.self = &thread;
  job.latch.WaitEntered();
  EXPECT_TRUE(thread.KeepRunning());
  EXPECT_EQ(thread.NotifyStopping(), 1);
  EXPECT_FALSE(thread.KeepRunning());
  job.latch.Open();
  ASSERT_TRUE(thread.WaitForExit(10000));
  EXPECT_EQ(thread.ExitCode(), 2);
}

TEST_F(MpThreadTest, AnEntryIgnoringTheStopOutlivesItAndTheReleaseWaits) {
  Job job;
  int32_t code = 0;
  {
    MpThread thread(&WaitsForLatch, &job, true, "late");
    job.latch.WaitEntered();
    // Stop gives up after 50 ms and returns while the latch still holds the entry.
    thread.Stop(50);  // the entry ignores it
    EXPECT_TRUE(thread.IsAlive());
    EXPECT_TRUE(sink_.Has("[mpthr] thread.killed(0)"));
    EXPECT_TRUE(sink_.Has("[mpthr] thread(late) still running after 50 ms"));
    // The entry will return 5, so a 9 read as the exit code can come from this call alone.
    EXPECT_TRUE(thread.Kill(9));
    job.latch.Open();
    ASSERT_TRUE(thread.WaitForExit(10000));
    code = thread.ExitCode();
    EXPECT_FALSE(thread.Kill(1));
  }
  EXPECT_EQ(code, 9);  // the recorded code wins over the entry's result
  EXPECT_EQ(job.runs.load(), 1);
}

TEST_F(MpThreadTest, ReleasingAStillRunningThreadWaitsForItsEnd) {
  Job job;
  auto thread = std::make_unique<MpThread>(&WaitsForLatch, &job, true, "release");
  job.latch.WaitEntered();
  MpThread* raw = thread.get();
  // raw stays valid in this loop: the entry cannot end until the latch opens, and the release
  // waits for the entry.
  std::thread opener([&job, raw] {
    // Opens the latch once the release has asked for the stop.
    while (raw->KeepRunning()) std::this_thread::yield();
    job.latch.Open();
  });
  thread.reset();  // must not return before the entry has ended
  opener.join();
  EXPECT_EQ(job.runs.load(), 1);
}

}  // namespace
