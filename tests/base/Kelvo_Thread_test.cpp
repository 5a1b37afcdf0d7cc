/*
 * Runs real threads through MP_Thread and its wrapper Kelvo_Thread and checks state, exit code,
 * timing and log lines at each stage of their life. A thread made with start flag 0 is held at
 * first, which leaves time to store its pointer where the entry can read it. Stopping is
 * cooperative: the entry learns of it from Running(), and one that never asks is left to finish by
 * itself. Test and entry meet through events and atomics in a shared body, while captured log
 * lines show steps that no event reports, such as the end of the routine.
 */
#include "Kelvo_Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeSecondsClock.h"
#include "KernelDebugCapture.h"
#include "Kelvo_KObjManager.h"
#include "Kelvo_String.h"
#include "MP_Thread.h"
#include "OsFiles.h"
#include "OsThread.h"
#include "ThreadTestSupport.h"

namespace {

constexpr uint32_t kForever = 0xFFFFFFFFu;
constexpr int kSignalled = 0;

// What a test's entry shares with the test.
struct Body {
  // Set by the test after construction and before Resume; an entry that calls Running() through it
  // must not start earlier.
  MP_Thread* thread = nullptr;
  Kelvo_Event entered{1, 0};
  Kelvo_Event release{1, 0};
  // A single wait has to use up poke and stamped; if poke stayed set, StampOnPoke would spin
  // through Running() and the time checks would mean nothing.
  Kelvo_Event poke{0, 0};
  Kelvo_Event stamped{0, 0};
  Kelvo_Event progress{1, 0};
  std::atomic<int> calls{0};
  std::atomic<int> iterations{0};
  std::atomic<bool> finished{false};
};

Body* Of(void* argument) { return static_cast<Body*>(argument); }

// Announces itself, waits to be released, returns 42.
uint32_t WaitForRelease(void* argument) {
  Body* body = Of(argument);
  ++body->calls;
  body->entered.Set();
  // Never asks Running(), so a stop request alone cannot end this entry; the tests of a stubborn
  // thread rely on that.
  body->release.Wait(kForever);
  body->finished = true;
  return 42;
}

// The entry every worker of the system has: loop while Running() says so.
// It reads body->thread, so its thread is created held and resumed once that is set.
uint32_t LoopOnRunning(void* argument) {
  Body* body = Of(argument);
  body->entered.Set();
  while (body->thread->Running() == 1) {
    ++body->iterations;
    body->progress.Set();
    // Yields instead of sleeping, because the suspend test takes a sleeping thread as proof that
    // it is parked.
    sched_yield();
  }
  body->finished = true;
  return 1;
}

// Calls Running() once per poke.
uint32_t StampOnPoke(void* argument) {
  Body* body = Of(argument);
  body->entered.Set();
  for (;;) {
    body->poke.Wait(kForever);
    const int keepRunning = body->thread->Running();
    // Signalled after Running() has returned, so the test reads the time only once the new stamp
    // is in place.
    body->stamped.Set();
    if (keepRunning == 0) return 0;
  }
}

// Without a 0x prefix, the digits match as a substring both lines that print the id as 0x%x and
// those that print it bare.
std::string Hex(uint32_t value) { return Formatted("%x", value); }

// Keeps the low 32 bits, the form in which the log lines show an address: 0x7f0012345678 becomes
// 0x12345678.
uint32_t Address32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

int Pid() { return static_cast<int>(getpid()); }

// The same lines reach both hooks; two threads reporting at once may reach
// them in different orders, so the lines are compared as sets.
void ExpectPrintHookGotTheSame(const KernelDebugCapture& capture, const std::string& part) {
  // Orders by level and then text and leaves out fromLogHook, in which the two captures differ by
  // design.
  auto byContent = [](const CapturedLine& a, const CapturedLine& b) {
    return a.level != b.level ? a.level < b.level : a.text < b.text;
  };
  std::vector<CapturedLine> printed = capture.PrintLines({part});
  for (CapturedLine& line : printed) line.fromLogHook = true;
  std::vector<CapturedLine> logged = capture.LogLines({part});
  std::sort(printed.begin(), printed.end(), byContent);
  std::sort(logged.begin(), logged.end(), byContent);
  EXPECT_EQ(printed, logged);
}

TEST(MP_ThreadStateText, EachStateHasItsText) {
  const struct {
    int state;
    const char* text;
  } cases[] = {{-1, "无效"}, {0, "停止"}, {1, "运行"}, {2, "挂起"}, {3, "未知"}, {-2, "未知"}};
  for (const auto& c : cases) EXPECT_STREQ(MP_Thread::StateText(c.state), c.text) << c.state;
}

TEST(MP_Thread, HeldThreadRunsOnlyAfterResumeAndReadsRunningUntilStopped) {
  KernelDebugCapture capture;
  Body body;
  MP_Thread* thread = new MP_Thread(WaitForRelease, &body, 0, nullptr, 0, "t-held");
  const uint32_t id = thread->GetId();
  EXPECT_EQ(thread->GetState(), 0);
  EXPECT_STREQ(thread->GetStateText(), "停止");
  EXPECT_EQ(thread->IsValid(), 1);
  // Parked on its start event: the entry has not been called.
  ASSERT_TRUE(WaitUntilThreadSleeps(id));
  EXPECT_EQ(body.calls.load(), 0);

  // The result is the earlier suspend count, and a held thread that has not started yet counts as
  // 0, unlike the 1 after Suspend.
  EXPECT_EQ(thread->Resume(), 0u);
  EXPECT_EQ(thread->GetState(), 1);
  ASSERT_EQ(body.entered.Wait(10000), kSignalled);
  EXPECT_EQ(thread->Resume(), 0u);  // already running: nothing

  body.release.Set();
  ASSERT_TRUE(capture.WaitForLogLine({"(t-held) exit."}));
  // The entry returned, yet the state stays running until a stop.
  EXPECT_EQ(thread->GetState(), 1);
  EXPECT_STREQ(thread->GetStateText(), "运行");
  // Starts at 7 so that the check below shows that a refused GetExitCode leaves the variable
  // alone; here the code is handed out only after the stop.
  uint32_t code = 7;
  EXPECT_EQ(thread->GetExitCode(code), 0);
  EXPECT_EQ(code, 7u);

  thread->Stop();
  EXPECT_EQ(thread->GetState(), -1);
  EXPECT_STREQ(thread->GetStateText(), "无效");
  EXPECT_EQ(thread->IsValid(), 0);
  EXPECT_EQ(thread->GetExitCode(code), 1);
  EXPECT_EQ(code, 42u);
  const void* address = thread;
  MP_Thread::Destroy(thread);

  const uint32_t me = OsLayer::CurrentThreadId();
  const std::vector<CapturedLine> lines = capture.LogLines({Hex(id)});
  // Two lines for the creation and six for the run, the stop and the destruction; each contains
  // the id, which is what selects them.
  ASSERT_EQ(lines.size(), 8u);
  // The creator and the new thread report the creation concurrently.
  const CapturedLine created{true, 2, Formatted("Thread(t-held)[0x%x] create by thread[0x%x] suspend", id, me)};
  const CapturedLine started{true, 3,
                             Formatted("[0x%08x]create THREAD[%x:%d](t-held)\n", Address32(address), id, Pid())};
  // Either order of the first two lines passes; the other six have to come in exactly the order
  // listed below.
  EXPECT_TRUE((lines[0] == created && lines[1] == started) || (lines[0] == started && lines[1] == created));
  const std::vector<CapturedLine> rest(lines.begin() + 2, lines.end());
  const std::vector<CapturedLine> expected = {
      {true, 3, Formatted("THREAD[0x%x:%d](t-held) runing\n", id, Pid())},
      {true, 3, Formatted("THREAD[0x%x:%d](t-held) exit.\n", id, Pid())},
      {true, -1, Formatted("thread[%x](t-held) state=-1 WaitFor(end) return 0.\n", id)},
      // Destroying a stopped thread: its wait returns at once.
      {true, -1, Formatted("thread[%x](t-held) state=-1 WaitFor return 0.\n", id)},
      {true, 1, Formatted("Thread[0x%x] kill thread(0x%x)", me, id)},
      {true, 6, Formatted("~MP_Thread ,addr=0x%x,id=0x%x", Address32(address), id)},
  };
  EXPECT_EQ(rest, expected);
  ExpectPrintHookGotTheSame(capture, Hex(id));
}

TEST(MP_Thread, StoppingAHeldThreadEndsItWithoutCallingTheEntry) {
  KernelDebugCapture capture;
  Body body;
  MP_Thread* thread = new MP_Thread(WaitForRelease, &body, 0, nullptr, 0, "t-never");
  const uint32_t id = thread->GetId();
  const Stopwatch stopping;
  thread->Stop();
  // Must stay below the 2 s that a stop waits for an unwilling thread, so a stop that merely ran
  // out of time fails here.
  EXPECT_LT(stopping.Milliseconds(), 1500);
  EXPECT_EQ(thread->GetState(), -1);
  EXPECT_EQ(body.calls.load(), 0);
  EXPECT_EQ(capture.LogLines({"(t-never) destroy without running\n"}),
            (std::vector<CapturedLine>{{true, 3, Formatted("THREAD[0x%x:%d](t-never) destroy without running\n", id, Pid())}}));
  EXPECT_TRUE(capture.LogLines({"(t-never) runing"}).empty());
  EXPECT_TRUE(capture.LogLines({"not exit normally"}).empty());
  MP_Thread::Destroy(thread);
}

TEST(MP_Thread, LoopOnRunningEndsPromptlyAtStop) {
  KernelDebugCapture capture;
  Body body;
  body.thread = new MP_Thread(LoopOnRunning, &body, 0, nullptr, 0, "t-loop");
  body.thread->Resume();
  ASSERT_EQ(body.progress.Wait(10000), kSignalled);
  const Stopwatch stopping;
  body.thread->Stop();
  EXPECT_LT(stopping.Milliseconds(), 1500);
  EXPECT_TRUE(body.finished.load());
  EXPECT_TRUE(capture.LogLines({"not exit normally"}).empty());
  uint32_t code = 0;
  EXPECT_EQ(body.thread->GetExitCode(code), 1);
  EXPECT_EQ(code, 1u);
  MP_Thread::Destroy(body.thread);
}

TEST(MP_Thread, NotifyQuitEndsTheLoopButLeavesTheStateUntilStop) {
  KernelDebugCapture capture;
  Body body;
  body.thread = new MP_Thread(LoopOnRunning, &body, 0, nullptr, 0, "t-quit");
  body.thread->Resume();
  ASSERT_EQ(body.progress.Wait(10000), kSignalled);
  body.thread->NotifyQuit();
  ASSERT_TRUE(capture.WaitForLogLine({"(t-quit) exit."}));
  EXPECT_EQ(body.thread->Running(), 0);
  EXPECT_EQ(body.thread->GetState(), 1);
  body.thread->Stop();
  EXPECT_EQ(body.thread->GetState(), -1);
  MP_Thread::Destroy(body.thread);
}

TEST(MP_Thread, LastActiveTimeIsStampedAtCreationStartAndEveryRunning) {
  FakeSecondsClock clock(1700000000);
  Body body;
  body.thread = new MP_Thread(StampOnPoke, &body, 0, nullptr, 0, "t-stamps");
  EXPECT_EQ(body.thread->GetLastActiveTime(), 1700000000);

  clock.Advance(3);
  body.thread->Resume();
  // The start stamp is taken on the new thread before the entry runs, so entered has to arrive
  // before the time is read.
  ASSERT_EQ(body.entered.Wait(10000), kSignalled);
  EXPECT_EQ(body.thread->GetLastActiveTime(), 1700000003);

  clock.Advance(4);
  body.poke.Set();
  ASSERT_EQ(body.stamped.Wait(10000), kSignalled);
  EXPECT_EQ(body.thread->GetLastActiveTime(), 1700000007);

  // Asked from another thread, Running() stamps as well and does not wait.
  clock.Advance(2);
  EXPECT_EQ(body.thread->Running(), 1);
  EXPECT_EQ(body.thread->GetLastActiveTime(), 1700000009);

  body.thread->NotifyQuit();
  // The entry is blocked in poke.Wait and sees the request only at its next Running(). The order
  // matters: poked first, it could get a 1 and block again, and Stop would wait in vain.
  body.poke.Set();
  body.thread->Stop();
  MP_Thread::Destroy(body.thread);
}

// Together with ThrowInt this covers an exception derived from std::exception and one that is not,
// which a handler for std::exception alone would miss.
uint32_t ThrowRuntimeError(void*) { throw std::runtime_error("broken"); }
uint32_t ThrowInt(void*) { throw 5; }

TEST(MP_Thread, ExceptionFromTheEntryIsLoggedAndTheThreadEndsCleanly) {
  const struct {
    Kelvo_ThreadRoutine entry;
    const char* name;
  } cases[] = {{ThrowRuntimeError, "t-throw-error"}, {ThrowInt, "t-throw-int"}};
  for (const auto& c : cases) {
    KernelDebugCapture capture;
    MP_Thread* thread = new MP_Thread(c.entry, nullptr, 1, nullptr, 0, c.name);
    const std::string name = std::string("(") + c.name + ")";
    ASSERT_TRUE(capture.WaitForLogLine({name + " Error."})) << c.name;
    EXPECT_EQ(capture.LogLines({name + " Error."}),
              (std::vector<CapturedLine>{{true, 3, Formatted("THREAD[0x%x:%d](%s) Error.\n", thread->GetId(), Pid(), c.name)}}));
    EXPECT_TRUE(capture.LogLines({name + " exit."}).empty());
    const Stopwatch stopping;
    thread->Stop();
    EXPECT_LT(stopping.Milliseconds(), 1500) << c.name;
    EXPECT_TRUE(capture.LogLines({"not exit normally"}).empty()) << c.name;
    uint32_t code = 99;
    EXPECT_EQ(thread->GetExitCode(code), 1);
    EXPECT_EQ(code, 0u) << "no result was stored";
    MP_Thread::Destroy(thread);
  }
}

TEST(MP_Thread, ThreadThatIgnoresTheStopIsReportedAndLeftToFinish) {
  KernelDebugCapture capture;
  Body body;
  MP_Thread* thread = new MP_Thread(WaitForRelease, &body, 1, nullptr, 0, "t-stubborn");
  const uint32_t id = thread->GetId();
  ASSERT_EQ(body.entered.Wait(10000), kSignalled);
  // 100 ms is too short on purpose: the entry is held by release, so the wait must run out, report
  // it and still set the state to -1.
  EXPECT_EQ(thread->WaitFor(100), 0);
  EXPECT_EQ(capture.LogLines({"(t-stubborn) not exit normally"}),
            (std::vector<CapturedLine>{{true, -1, Formatted("thread[%x](t-stubborn) not exit normally...,Kill it.\n", id)}}));
  EXPECT_EQ(capture.LogLines({"(t-stubborn) state=-1 WaitFor(end)"}).size(), 1u);
  EXPECT_EQ(thread->GetState(), -1);
  // Not killed: the entry is still there and finishes when it is let.
  EXPECT_FALSE(body.finished.load());
  uint32_t code = 9;
  EXPECT_EQ(thread->GetExitCode(code), 1);
  EXPECT_EQ(code, 0u);
  body.release.Set();
  // body lives on this stack and the entry still writes to it, so the test must not go on to its
  // end before the exit line.
  ASSERT_TRUE(capture.WaitForLogLine({"(t-stubborn) exit."}));
  EXPECT_EQ(thread->GetExitCode(code), 1);
  EXPECT_EQ(code, 42u);
  const std::string freed = Formatted("~MP_Thread ,addr=0x%x,id=0x%x", Address32(thread), id);
  // Freed now, or by itself as soon as its routine is over.
  MP_Thread::Destroy(thread);
  ASSERT_TRUE(capture.WaitForLogLine({freed}));
  EXPECT_EQ(MP_Thread::LeftRunningCount(), 0);
}

TEST(MP_Thread, SuspendParksTheThreadInRunningAndResumeGivesThePreviousCount) {
  Body body;
  body.thread = new MP_Thread(LoopOnRunning, &body, 0, nullptr, 0, "t-suspend");
  body.thread->Resume();
  MP_Thread* thread = body.thread;
  ASSERT_EQ(body.progress.Wait(10000), kSignalled);

  EXPECT_EQ(thread->Suspend(), 0u);
  EXPECT_EQ(thread->GetState(), 2);
  EXPECT_STREQ(thread->GetStateText(), "挂起");
  EXPECT_EQ(thread->Suspend(), 0u);  // already suspended: nothing
  // The loop never blocks on its own; asleep means parked inside Running().
  ASSERT_TRUE(WaitUntilThreadSleeps(thread->GetId()));
  // Read only after the thread is asleep; while it is still on its way to Running() the counter
  // could grow once more.
  const int parkedAt = body.iterations.load();
  EXPECT_EQ(thread->Running(), 1);  // another thread asking is not parked
  EXPECT_EQ(body.iterations.load(), parkedAt);

  // progress is still set from the earlier rounds; without the reset the wait below would succeed
  // before the thread had moved again.
  body.progress.Reset();
  // Gives 1 for the one suspension it lifts. The second Suspend above did not count, otherwise
  // this would be 2.
  EXPECT_EQ(thread->Resume(), 1u);
  EXPECT_EQ(thread->GetState(), 1);
  ASSERT_EQ(body.progress.Wait(10000), kSignalled);
  EXPECT_GT(body.iterations.load(), parkedAt);
  EXPECT_EQ(thread->Continue(), 0u);

  // A stop wakes a suspended thread, which then ends at once.
  EXPECT_EQ(thread->Suspend(), 0u);
  ASSERT_TRUE(WaitUntilThreadSleeps(thread->GetId()));
  const Stopwatch stopping;
  thread->Stop();
  EXPECT_LT(stopping.Milliseconds(), 1500);
  EXPECT_TRUE(body.finished.load());
  EXPECT_EQ(thread->GetState(), -1);
  EXPECT_EQ(thread->Resume(), 0u);
  EXPECT_EQ(thread->Suspend(), 0u);
  MP_Thread::Destroy(thread);
}

// Leaves by Exit, Kill or Terminate from inside; what follows must not run.
struct SelfEndCase {
  const char* name;
  int how;  // 0 Exit, 1 Kill, 2 Terminate, 3 the entry's own pthread_exit
  // The code expected afterwards. Terminate takes an int, so 0xFFFFFFFD is passed as -3 and has to
  // come back as the same 32 bits.
  uint32_t code;
};

struct SelfEndBody {
  MP_Thread* thread = nullptr;
  SelfEndCase endCase{};
  Kelvo_Event entered{1, 0};
  Kelvo_Event go{1, 0};
  std::atomic<bool> unwound{false};
  std::atomic<bool> reachedAfter{false};
};

// Its destructor runs only if the stack is unwound, which is how the test tells a proper end from
// a thread that just vanished.
struct SetOnUnwind {
  std::atomic<bool>* flag;
  ~SetOnUnwind() { *flag = true; }
};

uint32_t EndsItself(void* argument) {
  SelfEndBody* body = static_cast<SelfEndBody*>(argument);
  const SetOnUnwind local{&body->unwound};
  body->entered.Set();
  body->go.Wait(kForever);
  if (body->endCase.how == 0) body->thread->Exit(body->endCase.code);
  if (body->endCase.how == 1) body->thread->Kill(body->endCase.code);
  if (body->endCase.how == 2) body->thread->Terminate(static_cast<int>(body->endCase.code));
  if (body->endCase.how == 3) pthread_exit(nullptr);
  // Reached only if the chosen call came back, which none of the four may do on the thread's own
  // stack.
  body->reachedAfter = true;
  return 1;
}

TEST(MP_Thread, EndingItselfUnwindsTheEntryAndKeepsTheCode) {
  const SelfEndCase cases[] = {{"t-exit", 0, 9}, {"t-kill", 1, 11}, {"t-terminate", 2, 0xFFFFFFFDu}, {"t-pthread-exit", 3, 0}};
  for (const SelfEndCase& c : cases) {
    KernelDebugCapture capture;
    SelfEndBody body;
    body.endCase = c;
    body.thread = new MP_Thread(EndsItself, &body, 0, nullptr, 0, c.name);
    body.thread->Resume();
    ASSERT_EQ(body.entered.Wait(10000), kSignalled);
    body.go.Set();
    const Stopwatch stopping;
    body.thread->Stop();
    EXPECT_LT(stopping.Milliseconds(), 1500) << c.name;
    // The end is reported only once the entry's locals are gone.
    EXPECT_TRUE(body.unwound.load()) << c.name;
    EXPECT_FALSE(body.reachedAfter.load()) << c.name;
    EXPECT_TRUE(capture.LogLines({std::string("(") + c.name + ") exit."}).empty()) << c.name;
    EXPECT_TRUE(capture.LogLines({std::string("(") + c.name + ") not exit normally"}).empty()) << c.name;
    uint32_t code = 0;
    EXPECT_EQ(body.thread->GetExitCode(code), 1);
    EXPECT_EQ(code, c.code) << c.name;
    MP_Thread::Destroy(body.thread);
  }
}

TEST(MP_Thread, KillAndExitFromAnotherThreadAskItToStopAndRecordTheCode) {
  KernelDebugCapture capture;
  {
    Body body;
    body.thread = new MP_Thread(LoopOnRunning, &body, 0, nullptr, 0, "t-killed");
    body.thread->Resume();
    ASSERT_EQ(body.progress.Wait(10000), kSignalled);
    // From outside, Kill stores 33 and asks for a stop; the thread then leaves through its own
    // loop, hence the normal exit line.
    EXPECT_EQ(body.thread->Kill(33), 1);
    ASSERT_TRUE(capture.WaitForLogLine({"(t-killed) exit."}));
    EXPECT_EQ(body.thread->GetState(), 1);  // not changed by Kill
    body.thread->Stop();
    uint32_t code = 0;
    EXPECT_EQ(body.thread->GetExitCode(code), 1);
    EXPECT_EQ(code, 33u) << "the given code outranks the entry's result";
    EXPECT_EQ(body.thread->Kill(34), 1);  // state -1: nothing
    EXPECT_EQ(body.thread->GetExitCode(code), 1);
    EXPECT_EQ(code, 33u);
    MP_Thread::Destroy(body.thread);
  }
  {
    Body body;
    body.thread = new MP_Thread(LoopOnRunning, &body, 0, nullptr, 0, "t-exited");
    body.thread->Resume();
    ASSERT_EQ(body.progress.Wait(10000), kSignalled);
    // Unlike Kill, Exit from outside also waits and stops: finished is true and the state -1 as
    // soon as it returns.
    EXPECT_EQ(body.thread->Exit(44), 1);
    EXPECT_TRUE(body.finished.load());
    EXPECT_EQ(body.thread->GetState(), -1);
    uint32_t code = 0;
    EXPECT_EQ(body.thread->GetExitCode(code), 1);
    EXPECT_EQ(code, 44u);
    MP_Thread::Destroy(body.thread);
  }
  EXPECT_TRUE(capture.LogLines({"not exit normally"}).empty());
}

struct WaitSelfBody {
  MP_Thread* thread = nullptr;
  // Start values that no expected result equals, so a field the entry never wrote shows up. The
  // fields are not atomic; they are read only after the exit line has been captured.
  int waitResult = -5;
  int runningAfter = -5;
  int64_t waitedMs = -1;
};

uint32_t WaitsForItself(void* argument) {
  WaitSelfBody* body = static_cast<WaitSelfBody*>(argument);
  const Stopwatch waiting;
  // Waiting here for its own end could never succeed, so the call has to return long before the
  // 5000 ms; the test allows 1000.
  body->waitResult = body->thread->WaitFor(5000);
  body->waitedMs = waiting.Milliseconds();
  // Gives 0, since the wait left its stop request behind even though it returned early.
  body->runningAfter = body->thread->Running();
  return 0;
}

TEST(MP_Thread, WaitingForItselfReturnsAtOnceButStillAsksToStop) {
  KernelDebugCapture capture;
  WaitSelfBody body;
  body.thread = new MP_Thread(WaitsForItself, &body, 0, nullptr, 0, "t-self-wait");
  const uint32_t id = body.thread->GetId();
  body.thread->Resume();
  ASSERT_TRUE(capture.WaitForLogLine({"(t-self-wait) exit."}));
  EXPECT_EQ(body.waitResult, 0);
  EXPECT_LT(body.waitedMs, 1000);
  EXPECT_EQ(body.runningAfter, 0);
  EXPECT_EQ(capture.LogLines({"(t-self-wait) WaitFor self."}),
            (std::vector<CapturedLine>{{true, -1, Formatted("thread[%x](t-self-wait) WaitFor self.\n", id)}}));
  EXPECT_EQ(body.thread->GetState(), 1);  // the wait on itself changed no state
  body.thread->Stop();
  MP_Thread::Destroy(body.thread);
}

TEST(MP_Thread, NullEntryGivesAnInvalidThread) {
  KernelDebugCapture capture;
  // The start flag is 1, but without an entry there is nothing to start, so the id stays 0 in the
  // log lines and Stop has no thread to wait for.
  MP_Thread* thread = new MP_Thread(nullptr, nullptr, 1, nullptr, 0, "t-null");
  EXPECT_EQ(thread->IsValid(), 0);
  EXPECT_EQ(thread->GetState(), -1);
  EXPECT_EQ(thread->Resume(), 0u);
  EXPECT_EQ(capture.LogLines({"Thread(t-null)[0x0] create by thread"}).size(), 1u);
  thread->Stop();
  EXPECT_EQ(capture.LogLines({"thread[0](t-null) state=-1 WaitFor return 0.\n"}).size(), 1u);
  MP_Thread::Destroy(thread);
}

TEST(Kelvo_Thread, NamesAreCutTo63CharactersAndDefaultToAnonymous) {
  const std::string seventy(70, 'n');
  const struct {
    const char* given;
    std::string stored;
  } cases[] = {{seventy.c_str(), std::string(63, 'n')}, {nullptr, "anonymous"}, {"", "anonymous"}, {"worker", "worker"}};
  for (const auto& c : cases) {
    // Created held and never resumed, so the entry is not called; it would otherwise use the null
    // argument as a Body.
    Kelvo_Thread thread(WaitForRelease, nullptr, 0, c.given);
    EXPECT_EQ(thread.GetThreadName(), c.stored);
  }
}

TEST(Kelvo_Thread, ForwardsIdsHandleAndPriority) {
  Body body;
  Kelvo_Thread thread(WaitForRelease, &body, 1, "t-ids");
  ASSERT_EQ(body.entered.Wait(10000), kSignalled);
  EXPECT_NE(thread.GetId(), 0u);
  EXPECT_NE(thread.GetId(), OsLayer::CurrentThreadId());
  // GetRealId gives the id of the calling thread, not of the thread behind the object, which is
  // why the two checks compare differently.
  EXPECT_EQ(thread.GetRealId(), OsLayer::CurrentThreadId());
  EXPECT_NE(thread.GetHandle(), nullptr);
  EXPECT_EQ(thread.IsValid(), 1);
  // Lowering a thread's priority is always allowed.
  const int lower = thread.GetPriority() - 2;
  EXPECT_EQ(thread.SetPriority(lower), 0);
  EXPECT_EQ(thread.GetPriority(), lower);
  // Only an unprivileged user is refused a raise; root would get it, so the failure result 1 is
  // checked just for the others.
  if (geteuid() != 0) {
    EXPECT_EQ(thread.SetPriority(15), 1);
  }
  body.release.Set();
  thread.Stop();
  uint32_t code = 0;
  EXPECT_EQ(thread.GetExitCode(code), 1);
  EXPECT_EQ(code, 42u);
}

struct SelfDeleteBody {
  Kelvo_Thread* wrapper = nullptr;
  Kelvo_Event deleted{1, 0};
  Kelvo_Event release{1, 0};
};

uint32_t DeletesItsOwnWrapper(void* argument) {
  SelfDeleteBody* body = static_cast<SelfDeleteBody*>(argument);
  // Deletes the wrapper on the very thread it wraps. The thread object must outlive this, since
  // the routine around this entry still runs on it and frees it at the end.
  delete body->wrapper;
  body->deleted.Set();
  // Keeps the entry open so that the test can see that the thread object is not freed yet.
  body->release.Wait(kForever);
  return 0;
}

TEST(Kelvo_Thread, DeletingItFromItsOwnEntryFreesTheThreadObjectWhenTheEntryReturns) {
  KernelDebugCapture capture;
  SelfDeleteBody body;
  body.wrapper = new Kelvo_Thread(DeletesItsOwnWrapper, &body, 0, "t-self-delete");
  const uint32_t id = body.wrapper->GetId();
  body.wrapper->Resume();
  ASSERT_EQ(body.deleted.Wait(10000), kSignalled);
  EXPECT_TRUE(capture.LogLines({"~MP_Thread", Formatted("id=0x%x", id)}).empty());
  body.release.Set();
  ASSERT_TRUE(capture.WaitForLogLine({"~MP_Thread", Formatted("id=0x%x", id)}));
  EXPECT_EQ(capture.LogLines({"(t-self-delete) destroy by self"}),
            (std::vector<CapturedLine>{{true, 4, Formatted("THREAD[0x%x:%d](t-self-delete) destroy by self\n", id, Pid())}}));
  EXPECT_TRUE(capture.LogLines({"(t-self-delete) WaitFor"}).empty());
}

TEST(Kelvo_Thread, DeletedWhileItIgnoresTheStopItIsLeftToFinishAndFreesItself) {
  KernelDebugCapture capture;
  Body body;
  Kelvo_Thread* thread = new Kelvo_Thread(WaitForRelease, &body, 1, "t-left");
  const uint32_t id = thread->GetId();
  ASSERT_EQ(body.entered.Wait(10000), kSignalled);
  delete thread;  // waits its 2 s, then leaves the thread running
  EXPECT_EQ(capture.LogLines({"(t-left) not exit normally...,Kill it."}).size(), 1u);
  EXPECT_EQ(capture.LogLines({Formatted("kill thread(0x%x)", id)}),
            (std::vector<CapturedLine>{{true, 1, Formatted("Thread[0x%x] kill thread(0x%x)", OsLayer::CurrentThreadId(), id)}}));
  // The thread is counted from the moment it is left behind until it frees itself, when the count
  // returns to 0 below.
  EXPECT_EQ(MP_Thread::LeftRunningCount(), 1);
  EXPECT_FALSE(body.finished.load());
  EXPECT_TRUE(capture.LogLines({"~MP_Thread", Formatted("id=0x%x", id)}).empty());

  body.release.Set();
  ASSERT_TRUE(capture.WaitForLogLine({"~MP_Thread", Formatted("id=0x%x", id)}));
  EXPECT_EQ(capture.LogLines({"(t-left) destroy by self"}).size(), 1u);
  EXPECT_EQ(MP_Thread::LeftRunningCount(), 0);
}

uint32_t SleepsForever(void* argument) {
  // The event is touched this once only; the loop then sleeps without ever asking Running(), so
  // the thread outlives any stop.
  static_cast<Kelvo_Event*>(argument)->Set();
  for (;;) Kelvo_Thread_Sleep(1000);
}

TEST(Kelvo_ThreadDeathTest, ProcessExitsCleanlyWhileAThreadIgnoringStopStillRuns) {
  // The threadsafe style starts the test program anew for the child instead of only forking, which
  // matters when threads are involved.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child lets WaitFor(50) run out, deletes the wrapper and exits with 0 only if exactly one
  // thread is left running. std::exit then runs the static destructors beside that thread, so a
  // crash there fails the test.
  EXPECT_EXIT(
      {
        Kelvo_Event started(1, 0);
        Kelvo_Thread* thread = new Kelvo_Thread(SleepsForever, &started, 1, "t-forever");
        started.Wait(kForever);
        thread->WaitFor(50);
        delete thread;
        std::exit(MP_Thread::LeftRunningCount() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Kelvo_Thread, TickCountIsTheMonotonicClockInMillisecondsCutTo32Bits) {
  const uint32_t before = Kelvo_THREAD_GetTickCount();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t monotonicMs = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
  const uint32_t after = Kelvo_THREAD_GetTickCount();
  // Compared as 32-bit ticks, so the check holds across the wrap as well.
  EXPECT_LE(static_cast<uint32_t>(static_cast<uint32_t>(monotonicMs) - before), static_cast<uint32_t>(after - before));
  EXPECT_LT(static_cast<uint32_t>(after - before), 1000u);

  const uint32_t start = Kelvo_THREAD_GetTickCount();
  Kelvo_Thread_Sleep(30);
  const uint32_t elapsed = Kelvo_THREAD_GetTickCount() - start;
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 5000u);
}

class ExeNamesTest : public ::testing::Test {
 protected:
  // The folder is process-wide, so it is reset even when a check failed, or later tests would see
  // the made-up path.
  void TearDown() override { OsLayer::SetProgramFolder(nullptr); }
};

TEST_F(ExeNamesTest, NamesComeFromTheProgramAndThePathIsTheInstallationFolder) {
  Kelvo_String out;
  EXPECT_STREQ(Kelvo_GetExeFullName(&out), OsLayer::ProgramPath());
  EXPECT_STREQ(out.c_str(), OsLayer::ProgramPath());
  EXPECT_STREQ(Kelvo_GetExeBaseName(&out), "base_tests");
  EXPECT_STREQ(Kelvo_GetExePath(&out), OsLayer::ProgramFolder());

  OsLayer::SetProgramFolder("/tmp/kelvo-install/");
  // The slash at the end of the given folder is dropped from the result.
  EXPECT_STREQ(Kelvo_GetExePath(&out), "/tmp/kelvo-install");
  EXPECT_STREQ(Kelvo_GetExePath(nullptr), "/tmp/kelvo-install");
  EXPECT_STREQ(Kelvo_GetExeBaseName(nullptr), "base_tests");
}

}  // namespace
