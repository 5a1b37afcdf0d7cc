// Library start-up and shut-down, each case in a process of its own (the
// shut-down happens once per process).
#include "Kelvo_Base.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "Kelvo_KernelDebug.h"
#include "Kelvo_Log.h"
#include "Kelvo_SocketManagerHelper.h"
#include "Kelvo_Thread.h"
#include "Kelvo_Timer.h"
#include "SocketManagerRegistry.h"
#include "TimerManager.h"

namespace {

// The thread sanitizer starts a background thread of its own at some point.
#ifdef __SANITIZE_THREAD__
constexpr int kSanitizerThreads = 1;
#else
constexpr int kSanitizerThreads = 0;
#endif

// Counts the entries of /proc/self/task, which on Linux has one directory per thread. If it can't
// be opened the result isn't positive, so it can't equal a baseline of 1.
int ThreadsOfThisProcess() {
  int count = -kSanitizerThreads;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) {
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(tasks);
  }
  return count;
}

std::atomic<int> g_delivered{0};  // the hook is called from library threads too
void CountMessages(int, const char*, va_list) { ++g_delivered; }

class Ticker : public Kelvo_Timer {
 public:
  // Stops the timers while OnTimer can still be dispatched to this class; the base destructor
  // would be too late for that.
  ~Ticker() override { StopTimers(); }
  void OnTimer(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const char*) override {}
};

// The argument points to a Kelvo_Thread* variable. The test fills it after constructing the thread
// and before Resume, so that the loop finds its own thread there and runs until Running() turns
// false.
uint32_t QuietLoop(void* argument) {
  Kelvo_Thread* self = *static_cast<Kelvo_Thread**>(argument);
  while (self != nullptr && self->Running()) Kelvo_Thread_Sleep(5);
  return 0;
}

class KvbaseDeathTest : public ::testing::Test {
 protected:
  // The threadsafe style runs the test program again for the child, which thus starts without
  // threads or library state left by earlier tests.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The inner block destroys the thread, the log and the timer before kvbase_fini runs. The child
// exits with 0 if only one thread is left, otherwise with 10 plus the count, so 13 tells of three
// threads.
TEST_F(KvbaseDeathTest, FiniStopsEveryLibraryThreadAfterAllServicesWereUsed) {
  EXPECT_EXIT(
      {
        const int baseline = 1;
        kvbase_init();
        {
          Ticker ticker;
          ticker.SetRepeatTimer(Kelvo_Timer::Forever, 10);
          Kelvo_Log log;
          log.Init("t", 0);
          GetSocketManager(1);  // the Client engine and its two threads
          Kelvo_Thread* worker = nullptr;
          Kelvo_Thread thread(QuietLoop, &worker, 0, "worker");
          worker = &thread;
          thread.Resume();
        }
        kvbase_fini();
        std::exit(ThreadsOfThisProcess() == baseline ? 0 : 10 + ThreadsOfThisProcess());
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(KvbaseDeathTest, FiniInAProcessThatNeverUsedTheServicesAndASecondFiniDoNothingBad) {
  EXPECT_EXIT(
      {
        const int baseline = 1;
        kvbase_init();
        kvbase_fini();
        kvbase_fini();
        std::exit(ThreadsOfThisProcess() == baseline ? 0 : 10 + ThreadsOfThisProcess());
      },
      ::testing::ExitedWithCode(0), "");
}

// The count before must be at least 1, which proves that the hook was installed and worked; only
// then does an unchanged count after kvbase_fini mean that the second message was dropped.
TEST_F(KvbaseDeathTest, MessagesAfterTheHooksAreResetAreDroppedAndLateUsesStartNoThread) {
  EXPECT_EXIT(
      {
        const int baseline = 1;
        kvbase_init();
        SetKelvo_KernelDebugLogFunction(CountMessages);
        Kelvo_KernelDebugLog(1, "before");
        kvbase_fini();
        const int before = g_delivered;
        Kelvo_KernelDebugLog(1, "after");
        {
          Ticker late;  // the timer manager after shut-down: no thread starts
          late.SetTimer(5);
        }
        const bool dropped = g_delivered == before && before >= 1;
        std::exit(dropped && ThreadsOfThisProcess() == baseline ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
