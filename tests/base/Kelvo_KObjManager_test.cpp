/*
 * Checks Kelvo_KObjManager, which keeps registered threads and logs and watches over them. Most
 * tests call RunPass by hand with a number of milliseconds and move a fake clock, so no real time
 * has to pass; the others run the real watchdog loop or the process-wide manager. A pass asks the
 * logs in turn until one cleans up and, once enough pass time has added up, reports threads that
 * have been silent too long. Thread bodies and tests keep in step through events, and results are
 * read from captured log lines, a journal of checked logs and a count of destroyed ones.
 */
#include "Kelvo_KObjManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeSecondsClock.h"
#include "KernelDebugCapture.h"
#include "Kelvo_Thread.h"
#include "ThreadTestSupport.h"

namespace {

constexpr uint32_t kForever = 0xFFFFFFFFu;
constexpr int kSignalled = 0;
constexpr int64_t kStart = 1700000000;

// A log engine that answers the watchdog from a script and notes each call.
class ScriptedLog : public KObjManagedLog {
 public:
  ScriptedLog(std::string name, std::vector<std::string>* journal, std::deque<int> answers,
              std::atomic<int>* destroyed = nullptr)
      : m_name(std::move(name)), m_journal(journal), m_answers(std::move(answers)), m_destroyed(destroyed) {}
  ~ScriptedLog() override {
    if (m_destroyed != nullptr) ++*m_destroyed;
  }
  // -1 in the script throws.
  int WatchdogCheck() override {
    // The name is noted before the answer is worked out, so a check that throws still shows in the
    // journal.
    m_journal->push_back(m_name);
    int answer = 0;
    if (!m_answers.empty()) {
      answer = m_answers.front();
      // The last answer is never popped: the script {1, 0} gives 1 once and 0 from then on, and an
      // empty script gives 0.
      if (m_answers.size() > 1) m_answers.pop_front();
    }
    if (answer < 0) throw std::runtime_error("disk query failed");
    return answer;
  }

 private:
  std::string m_name;
  std::vector<std::string>* m_journal;
  std::deque<int> m_answers;  // the last answer repeats
  std::atomic<int>* m_destroyed;
};

// Signals every watchdog check.
class SignallingLog : public KObjManagedLog {
 public:
  explicit SignallingLog(Kelvo_Event* checked) : m_checked(checked) {}
  int WatchdogCheck() override {
    // Returning 0 reports no clean-up, so the log is only a probe for whether the watchdog loop is
    // turning.
    m_checked->Set();
    return 0;
  }

 private:
  Kelvo_Event* m_checked;
};

struct Silent {
  Kelvo_Event entered{1, 0};
  Kelvo_Event release{1, 0};
};

// Starts, then never calls Running() until released.
uint32_t StaysSilent(void* argument) {
  Silent* silent = static_cast<Silent*>(argument);
  // Tests wait for this before they advance the fake clock, so the thread has begun before the
  // time jumps.
  silent->entered.Set();
  silent->release.Wait(kForever);
  return 0;
}

// The thread body calls Running() through the pointer, so it must be filled in before the body
// starts. Tests register the thread held, store the result and only then call Resume.
struct Stamping {
  MP_Thread* thread = nullptr;
  Kelvo_Event entered{1, 0};
  Kelvo_Event poke{0, 0};
  Kelvo_Event stamped{0, 0};
};

uint32_t StampsOnPoke(void* argument) {
  Stamping* stamping = static_cast<Stamping*>(argument);
  stamping->entered.Set();
  for (;;) {
    stamping->poke.Wait(kForever);
    // The result is kept so that stamped is set in the last round too, and a test waiting on it is
    // not left hanging when the thread ends.
    const int keepRunning = stamping->thread->Running();
    stamping->stamped.Set();
    if (keepRunning == 0) return 0;
  }
}

// Reads stamping->thread: created held, resumed once that is set.
uint32_t LoopsOnRunning(void* argument) {
  Stamping* stamping = static_cast<Stamping*>(argument);
  stamping->entered.Set();
  while (stamping->thread->Running() == 1) Kelvo_Thread_Sleep(1);
  return 0;
}

// The expected line is compared whole, so spacing and punctuation count. The id is printed as
// eight hex digits and the silence in whole seconds.
std::string Warning(uint32_t id, const char* name, int silence, const char* state) {
  return Formatted("[警告] !!!!!!!线程[0x%08x:%s] %d 秒无响应,状态：%s !!!!!!!\n", id, name, silence, state);
}

// The closing brace is followed directly by the exclamation marks, while the form without status
// text has a space there.
std::string WarningWithStatus(uint32_t id, const char* name, int silence, const char* state, const char* status) {
  return Formatted("[警告] !!!!!!!线程[0x%08x:%s] %d 秒无响应,状态：%s stack={%s}!!!!!!!\n", id, name, silence, state,
                   status);
}

// Checks the level of each line while collecting the texts; a wrong level fails the test but does
// not cut the list short.
std::vector<std::string> Texts(const std::vector<CapturedLine>& lines, int level) {
  std::vector<std::string> texts;
  for (const CapturedLine& line : lines) {
    EXPECT_EQ(line.level, level) << line.text;
    texts.push_back(line.text);
  }
  return texts;
}

class WatchdogPassTest : public ::testing::Test {
 protected:
  FakeSecondsClock m_clock{kStart};
  KernelDebugCapture m_capture;
  // Declared last and so destroyed first, while the clock and the capture still exist for whatever
  // its shutdown reads or logs.
  Kelvo_KObjManager m_manager;  // its watchdog stays held: the test runs the passes

  std::vector<std::string> Warnings() { return Texts(m_capture.LogLines({"[警告]"}), 3); }
};

TEST_F(WatchdogPassTest, ThreadsAreCheckedOncePassesAddUpToMoreThanTenSeconds) {
  // The thread is registered held, so its body, which would dereference the null argument, does
  // not run.
  MP_Thread* held = m_manager.RegisterThread(StaysSilent, nullptr, 0, nullptr, 0, "w-held");
  const uint32_t id = held->GetId();
  m_clock.Advance(5);
  m_manager.RunPass(10000);
  EXPECT_TRUE(Warnings().empty()) << "10,000 ms is not more than 10 s";
  // 10000 + 1 = 10001 ms passes the limit. The 5 seconds in the warning come from the fake clock
  // and not from the pass lengths.
  m_manager.RunPass(1);
  EXPECT_EQ(Warnings(), std::vector<std::string>{Warning(id, "w-held", 5, "停止")});
  // The count starts again after a check.
  m_clock.Advance(7);
  m_manager.RunPass(9000);
  EXPECT_EQ(Warnings().size(), 1u);
  // 9000 + 1001 = 10001 ms again passes the limit. The silence is now 5 + 7 = 12 seconds, so being
  // reported does not count as a sign of life.
  m_manager.RunPass(1001);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{Warning(id, "w-held", 5, "停止"), Warning(id, "w-held", 12, "停止")}));
  // The console hook gets the same warnings.
  EXPECT_EQ(Texts(m_capture.PrintLines({"[警告]"}), 3), Warnings());
  m_manager.UnregisterThread(held);
}

TEST_F(WatchdogPassTest, SilenceOfFiveSecondsOrMoreIsReportedWithStateAndStatusText) {
  char status[64] = "id=[3],owner=[1],time=[1000],attr=[0]";
  const struct {
    const char* name;
    int32_t runNow;
    char* statusText;
    int64_t silence;
    bool reported;
  } cases[] = {
      {"w-quiet-4", 1, nullptr, 4, false},
      {"w-quiet-5", 1, nullptr, 5, true},
      {"w-status", 1, status, 6, true},
      {"w-held-status", 0, status, 30, true},
  };
  // The silences of 4 and 5 seconds pin the limit from both sides. The last case shows that a held
  // thread is watched too, with its state given as stopped.
  for (const auto& c : cases) {
    Silent silent;
    MP_Thread* thread = m_manager.RegisterThread(StaysSilent, &silent, c.runNow, c.statusText, sizeof status, c.name);
    if (c.runNow != 0) {
      ASSERT_EQ(silent.entered.Wait(10000), kSignalled) << c.name;
    }
    const char* state = c.runNow != 0 ? "运行" : "停止";
    m_clock.Advance(c.silence);
    // A single pass of more than 10,000 ms is enough to bring on the thread check.
    m_manager.RunPass(10001);
    std::vector<std::string> expected;
    if (c.reported)
      expected.push_back(c.statusText != nullptr
                             ? WarningWithStatus(thread->GetId(), c.name, static_cast<int>(c.silence), state, status)
                             : Warning(thread->GetId(), c.name, static_cast<int>(c.silence), state));
    EXPECT_EQ(Texts(m_capture.LogLines({"[警告]", std::string(":") + c.name + "]"}), 3), expected) << c.name;
    // The thread must be released before it is unregistered, or it could not end. It must also
    // have ended before silent goes out of scope at the close of this round.
    silent.release.Set();
    m_manager.UnregisterThread(thread);
  }
}

TEST_F(WatchdogPassTest, ThreadThatCallsRunningIsNotReported) {
  Silent silent;
  MP_Thread* quiet = m_manager.RegisterThread(StaysSilent, &silent, 1, nullptr, 0, "w-quiet");
  Stamping stamping;
  stamping.thread = m_manager.RegisterThread(StampsOnPoke, &stamping, 0, nullptr, 0, "w-alive");
  stamping.thread->Resume();
  ASSERT_EQ(silent.entered.Wait(10000), kSignalled);
  ASSERT_EQ(stamping.entered.Wait(10000), kSignalled);

  m_clock.Advance(6);
  // The poke comes after the clock has moved, so Running() is called at the new time. Waiting for
  // stamped keeps the pass from overtaking that call.
  stamping.poke.Set();
  ASSERT_EQ(stamping.stamped.Wait(10000), kSignalled);
  m_manager.RunPass(10001);
  EXPECT_EQ(Warnings(), std::vector<std::string>{Warning(quiet->GetId(), "w-quiet", 6, "运行")});

  silent.release.Set();
  m_manager.UnregisterThread(quiet);
  // The thread is blocked on poke, so the request to quit is noticed only after one more poke
  // wakes it and Running() returns 0.
  stamping.thread->NotifyQuit();
  stamping.poke.Set();
  m_manager.UnregisterThread(stamping.thread);
}

// A pass asks the logs in order, stops at the first one that cleans up and moves it to the end, so
// that the others come before it next time.
TEST_F(WatchdogPassTest, FirstLogThatCleansUpIsChosenAndMovedToTheTail) {
  std::vector<std::string> journal;
  // a never cleans; b cleans on its first check only; c always cleans.
  m_manager.RegisterLog(new ScriptedLog("a", &journal, {0}));
  // This thread is registered between two logs to show that other kinds of object neither stop the
  // walk nor disturb the order of the logs.
  MP_Thread* thread = m_manager.RegisterThread(StaysSilent, nullptr, 0, nullptr, 0, "w-between");
  m_manager.RegisterLog(new ScriptedLog("b", &journal, {1, 0}));
  m_manager.RegisterLog(new ScriptedLog("c", &journal, {1}));

  // Each row lists the logs asked in one pass. In the second row b is not asked, because it was
  // moved behind c and c already cleaned up; from the third row on b answers 0, so the walk goes
  // on to c.
  const std::vector<std::vector<std::string>> passes = {
      {"a", "b"},       // b chosen: a c b
      {"a", "c"},       // c chosen: a b c
      {"a", "b", "c"},  // c chosen again, already last
      {"a", "b", "c"},
  };
  for (size_t i = 0; i < passes.size(); ++i) {
    journal.clear();
    m_manager.RunPass(1000);
    EXPECT_EQ(journal, passes[i]) << "pass " << i;
  }
  m_manager.UnregisterThread(thread);
}

TEST_F(WatchdogPassTest, LogsTakeTurnsWhileTheDiskStaysLow) {
  std::vector<std::string> journal;
  m_manager.RegisterLog(new ScriptedLog("terminal", &journal, {1}));
  m_manager.RegisterLog(new ScriptedLog("client", &journal, {1}));
  // Both logs always clean up, so each pass asks only the one in front. Without the move to the
  // end, terminal would be asked four times.
  for (int i = 0; i < 4; ++i) m_manager.RunPass(1000);
  EXPECT_EQ(journal, (std::vector<std::string>{"terminal", "client", "terminal", "client"}));
}

TEST_F(WatchdogPassTest, FailingLogCountsAsNoCleanUp) {
  std::vector<std::string> journal;
  m_manager.RegisterLog(new ScriptedLog("broken", &journal, {-1}));
  m_manager.RegisterLog(new ScriptedLog("fine", &journal, {1}));
  // The exception must stay inside the pass, and the walk must go on to the next log. The broken
  // log keeps its place in front, so the second pass repeats the first.
  m_manager.RunPass(1000);
  m_manager.RunPass(1000);
  EXPECT_EQ(journal, (std::vector<std::string>{"broken", "fine", "broken", "fine"}));
}

TEST_F(WatchdogPassTest, UnregisteredLogIsFreedAndNoLongerChecked) {
  std::vector<std::string> journal;
  std::atomic<int> destroyed{0};
  ScriptedLog* gone = new ScriptedLog("gone", &journal, {0}, &destroyed);
  // Registering hands the log over to the manager, which deletes it on unregistering, and returns
  // the same pointer for later use.
  EXPECT_EQ(m_manager.RegisterLog(gone), gone);
  m_manager.RegisterLog(new ScriptedLog("kept", &journal, {0}, &destroyed));
  EXPECT_EQ(m_manager.RegisterLog(nullptr), nullptr);
  m_manager.UnregisterLog(gone);
  EXPECT_EQ(destroyed.load(), 1);
  // The pointer is stale by now, so it serves only as an address to look for.
  m_manager.UnregisterLog(gone);  // no longer there: nothing
  m_manager.UnregisterLog(nullptr);
  m_manager.RunPass(1000);
  EXPECT_EQ(journal, std::vector<std::string>{"kept"});
}

TEST(Kelvo_KObjManager, UnregisteringAThreadStopsAndFreesItAndLeavesOthersAlone) {
  KernelDebugCapture capture;
  Kelvo_KObjManager manager;
  Stamping stamping;
  stamping.thread = manager.RegisterThread(LoopsOnRunning, &stamping, 0, nullptr, 0, "r-loop");
  // Taken now because the thread object is gone by the time its log line is looked up.
  const uint32_t id = stamping.thread->GetId();
  stamping.thread->Resume();
  ASSERT_EQ(stamping.entered.Wait(10000), kSignalled);

  // Not in this registry: left alone.
  Silent silent;
  // Made without the manager, so the manager must not stop or free it. It is still valid and in
  // state 0 afterwards, and the test destroys it itself at the end.
  MP_Thread* stranger = new MP_Thread(StaysSilent, &silent, 0, nullptr, 0, "r-stranger");
  manager.UnregisterThread(stranger);
  manager.UnregisterThread(nullptr);
  EXPECT_EQ(stranger->IsValid(), 1);
  EXPECT_EQ(stranger->GetState(), 0);

  const Stopwatch stopping;
  // The call returns only after the thread has been stopped. The loop polls Running() about every
  // millisecond, so it should end long before the limit.
  manager.UnregisterThread(stamping.thread);
  EXPECT_LT(stopping.Milliseconds(), 1500);
  EXPECT_EQ(capture.LogLines({"~MP_Thread", Formatted("id=0x%x", id)}).size(), 1u);
  EXPECT_TRUE(capture.LogLines({"not exit normally"}).empty());
  MP_Thread::Destroy(stranger);
}

TEST(Kelvo_KObjManager, DestroyingTheManagerStopsItsThreadsAndFreesItsLogs) {
  KernelDebugCapture capture;
  std::vector<std::string> journal;
  std::atomic<int> destroyed{0};
  Stamping stamping;
  uint32_t id = 0;
  {
    // The inner block ends the manager while the capture, the journal and the counter are still
    // alive, so its shutdown can be examined afterwards.
    Kelvo_KObjManager manager;
    stamping.thread = manager.RegisterThread(LoopsOnRunning, &stamping, 0, nullptr, 0, "d-loop");
    stamping.thread->Resume();
    id = stamping.thread->GetId();
    ASSERT_EQ(stamping.entered.Wait(10000), kSignalled);
    manager.RegisterLog(new ScriptedLog("one", &journal, {0}, &destroyed));
    manager.RegisterLog(new ScriptedLog("two", &journal, {0}, &destroyed));
  }
  EXPECT_EQ(destroyed.load(), 2);
  EXPECT_EQ(capture.LogLines({"~MP_Thread", Formatted("id=0x%x", id)}).size(), 1u);
  // The held watchdog ended without running its loop.
  EXPECT_EQ(capture.LogLines({"(Kelvo_KObjManager::doMonitor) destroy without running"}).size(), 1u);
  EXPECT_TRUE(capture.LogLines({"not exit normally"}).empty());
}

TEST(Kelvo_KObjManager, WatchdogLoopChecksLogsEverySecondAndStopsPromptly) {
  KernelDebugCapture capture;
  Kelvo_KObjManager manager;
  Kelvo_Event checked{0, 0};
  manager.RegisterLog(new SignallingLog(&checked));
  manager.StartWatchdog();
  ASSERT_TRUE(capture.WaitForLogLine({"(Kelvo_KObjManager::doMonitor) runing"}));
  ASSERT_EQ(checked.Wait(5000), kSignalled);
  // A second signal is awaited to show that the loop goes round again and does not check just
  // once.
  ASSERT_EQ(checked.Wait(5000), kSignalled);
  const Stopwatch stopping;
  // checked is declared after the manager and so is destroyed before it; stopping the watchdog
  // here ends the checks that use it.
  manager.StopWatchdog();
  EXPECT_LT(stopping.Milliseconds(), 1500);
  EXPECT_EQ(capture.LogLines({"(Kelvo_KObjManager::doMonitor) exit."}).size(), 1u);
  manager.StopWatchdog();   // already stopped: nothing
  manager.StartWatchdog();  // never again
  EXPECT_TRUE(capture.LogLines({"not exit normally"}).empty());
}

TEST(Kelvo_KObjManager, ProcessManagerIsSharedAndItsWatchdogRunsFromTheFirstFetch) {
  Kelvo_KObjManager* manager = Kelvo_KObjManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Kelvo_KObjManager::GetInstance(), manager);
  EXPECT_EQ(Kelvo_KObjManager::CreateInstance(), manager);
  Kelvo_Event checked{0, 0};
  KObjManagedLog* log = manager->RegisterLog(new SignallingLog(&checked));
  EXPECT_EQ(checked.Wait(5000), kSignalled);
  // The shared manager outlives this test, and its watchdog would go on signalling an event that
  // no longer exists if the log stayed registered.
  manager->UnregisterLog(log);
}

// The process-wide manager's last step runs in a child process of its own.
TEST(Kelvo_KObjManagerDeathTest, DeletingTheProcessManagerStopsThreadsAndFreesLogs) {
  // This style starts the test program afresh for the child instead of only forking, which matters
  // because threads from earlier tests, such as the shared watchdog, may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atomic<int> destroyed{0};
        std::vector<std::string> journal;
        Stamping stamping;
        Kelvo_KObjManager* manager = Kelvo_KObjManager::CreateInstance();
        stamping.thread = manager->RegisterThread(LoopsOnRunning, &stamping, 0, nullptr, 0, "p-loop");
        stamping.thread->Resume();
        stamping.entered.Wait(10000);
        manager->RegisterLog(new ScriptedLog("p-log", &journal, {0}, &destroyed));
        Kelvo_KObjManager::DeleteInstance();
        std::exit(destroyed.load() == 1 && MP_Thread::LeftRunningCount() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Kelvo_KObjManagerDeathTest, ProcessManagerAndLogsStayWhileAThreadIsLeftRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 0 only if no log was freed and exactly one thread was
  // left running. std::exit does not destroy the block's locals, so the thread can still wait on
  // silent and the counter can still be read.
  EXPECT_EXIT(
      {
        std::atomic<int> destroyed{0};
        std::vector<std::string> journal;
        Silent silent;
        Kelvo_KObjManager* manager = Kelvo_KObjManager::GetInstance();
        manager->RegisterThread(StaysSilent, &silent, 1, nullptr, 0, "p-stubborn");
        silent.entered.Wait(10000);
        manager->RegisterLog(new ScriptedLog("p-log", &journal, {0}, &destroyed));
        Kelvo_KObjManager::DeleteInstance();  // waits 2 s for the thread, then leaves it
        std::exit(destroyed.load() == 0 && MP_Thread::LeftRunningCount() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
