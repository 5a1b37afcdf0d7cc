#pragma once
// The library's thread object: a named platform thread that runs its entry
// once it is let start, stamps its last-active time at every Running(), and
// stops cooperatively. Kelvo_Thread and the timer manager get theirs from the
// object manager; the watchdog owns one directly.
//
// Nothing ever kills a thread: one that does not stop in time is logged and
// left to finish, and its object stays alive until the thread is done with it.
#include <cstdint>

#include "Kelvo_Event.h"
#include "Kelvo_Lock.h"

namespace OsLayer {
struct Thread;
}

// The caller's thread function; its result becomes the exit code.
typedef uint32_t (*Kelvo_ThreadRoutine)(void* argument);

class MP_Thread {
 public:
  enum State { StateInvalid = -1, StateStopped = 0, StateRunning = 1, StateSuspended = 2 };
  static constexpr int NameSize = 64;
  // Seconds since 1970; the clock of the last-active stamps and of the watchdog.
  typedef int64_t (*SecondsClock)();

  // A null entry or a platform refusal gives a thread in state -1 that never runs.
  MP_Thread(Kelvo_ThreadRoutine entry, void* argument, int32_t runNow, void* statusText, uint32_t statusSize,
            const char* name);

  MP_Thread(const MP_Thread&) = delete;
  MP_Thread& operator=(const MP_Thread&) = delete;

  // The only way to end an MP_Thread. From another thread: stop within
  // 2,000 ms, then free it, or, when the thread is still busy, leave it to
  // free itself when its routine ends. From the thread itself: it is freed
  // when its entry returns. Null does nothing.
  static void Destroy(MP_Thread* thread);

  // Both let a created thread start or a suspended one go on; the previous
  // suspend count for a suspended thread, else 0.
  uint32_t Resume();
  uint32_t Continue();
  // Running thread: state 2, and it waits inside its next Running() until
  // resumed. Returns the previous suspend count; other states 0.
  uint32_t Suspend();
  // Stamps the last-active time; 1 while the thread should go on, else 0.
  // On the thread itself, waits here while it is suspended.
  int Running();
  void NotifyQuit();
  void Stop();  // WaitFor(2000)
  // Asks the thread to stop, lets it run if it was held, and waits up to ms
  // for its end; the state is then -1 whether it ended or not. Always 0.
  int WaitFor(uint32_t ms);
  // On the thread itself: ends it at once (its stack is unwound). From another
  // thread: records the code and asks the thread to stop. 1.
  int Kill(uint32_t code);
  int Terminate(int code);
  // On the thread itself as Kill; from another thread WaitFor(200), then the code. 1.
  int Exit(uint32_t code);
  // State -1: the exit code and 1; otherwise 0 and code untouched.
  int GetExitCode(uint32_t& code);
  int IsValid();
  uint32_t GetId() const { return m_threadId; }
  OsLayer::Thread* GetHandle() const { return m_handle; }
  const char* GetThreadName() const { return m_name; }
  int32_t GetLastActiveTime();
  int GetPriority();
  // 0 when the platform accepted the value, 1 when it refused it.
  int SetPriority(int priority);

  int GetState();
  const char* GetStateText();
  // The caller's status text shown beside a silence warning; may be null.
  const char* GetStatusText() const { return static_cast<const char*>(m_statusText); }

  static const char* StateText(int state);
  // Threads that did not stop in time and are still running their routine.
  static int LeftRunningCount();
  // Null puts back the C library's time(); tests move time forward with their own.
  static void SetSecondsClock(SecondsClock clock);
  static int64_t Now();

 private:
  ~MP_Thread();
  static void* ThreadRoutine(void* argument);
  void RunEntry();
  // The end of the routine: the end event, and freeing itself when marked.
  void FinishRoutine();
  // With the lock held.
  void StopRunningLocked();
  [[noreturn]] void EndSelf(uint32_t code);

  Kelvo_ThreadRoutine m_entry;
  void* m_argument;
  int m_state = StateStopped;
  Kelvo_Event m_startEvent{1, 0};
  Kelvo_Event m_endEvent{1, 0};
  Kelvo_Event m_resumeEvent{1, 1};  // clear while suspended
  uint32_t m_threadId = 0;
  OsLayer::Thread* m_handle = nullptr;
  Kelvo_Lock m_lock;  // guards the state, the exit code, the flags, the suspend count and the last-active time
  char m_name[NameSize];
  uint32_t m_exitCode = 0;
  bool m_exitCodeGiven = false;  // a code from Kill or Exit outranks the entry's result
  uint8_t m_keepRunning = 1;
  char m_selfDestroy = 0;  // 'Z': the routine frees the object when it ends
  uint32_t m_suspendCount = 0;
  bool m_ended = false;  // set with the end event: the thread's work is over
  bool m_leftRunning = false;  // counted in LeftRunningCount until the routine ends
  int64_t m_lastActive;
  void* m_statusText;
  uint32_t m_statusSize;  // stored, not read
};
