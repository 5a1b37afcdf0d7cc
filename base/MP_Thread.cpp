#include "MP_Thread.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <cxxabi.h>

#include "Kelvo_AutoLock.h"
#include "KernelDebugReport.h"
#include "OsSync.h"
#include "OsThread.h"

namespace {

int64_t SystemSeconds() { return static_cast<int64_t>(time(nullptr)); }

std::atomic<MP_Thread::SecondsClock> g_clock{SystemSeconds};
std::atomic<int> g_leftRunning{0};

// The MP_Thread whose routine runs on this thread, if any.
thread_local MP_Thread* t_current = nullptr;

// Addresses are logged with "%x": their low 32 bits.
uint32_t Address32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

constexpr uint32_t kStopWaitMs = 2000;
constexpr uint32_t kExitWaitMs = 200;

}  // namespace

MP_Thread::MP_Thread(Kelvo_ThreadRoutine entry, void* argument, int32_t runNow, void* statusText,
                     uint32_t statusSize, const char* name)
    : m_entry(entry), m_argument(argument), m_lastActive(Now()), m_statusText(statusText), m_statusSize(statusSize) {
  const char* given = (name != nullptr && name[0] != '\0') ? name : "anonymous";
  std::strncpy(m_name, given, NameSize - 1);
  m_name[NameSize - 1] = '\0';
  m_startEvent.Reset();
  m_endEvent.Reset();
  {
    Kelvo_AutoLock guard(&m_lock);
    m_state = StateStopped;
    m_keepRunning = 1;
    if (m_entry == nullptr || OsLayer::ThreadStart(ThreadRoutine, this, 1, &m_threadId, &m_handle) == 0) {
      m_state = StateInvalid;
      m_ended = true;
      m_handle = nullptr;
    }
    if (runNow != 0 && m_state == StateStopped) {
      m_state = StateRunning;
      m_startEvent.Set();
    }
  }
  KernelDebugReport(2, "Thread(%s)[0x%x] create by thread[0x%x] %s", m_name, m_threadId, OsLayer::CurrentThreadId(),
                    runNow != 0 ? "run now" : "suspend");
}

MP_Thread::~MP_Thread() {
  KernelDebugReport(6, "~MP_Thread ,addr=0x%x,id=0x%x", Address32(this), m_threadId);
  if (m_handle == nullptr) return;
  // On its own thread the routine is ending and cannot wait for itself; elsewhere
  // the end event is set, so the join is short.
  if (t_current == this) {
    OsLayer::ThreadDetach(m_handle);
  } else {
    OsLayer::ThreadJoin(m_handle);
  }
}

void* MP_Thread::ThreadRoutine(void* argument) {
  static_cast<MP_Thread*>(argument)->RunEntry();
  return nullptr;
}

// The forced unwind of pthread_exit is caught by a reference to an object that
// does not exist; the sanitizer's null check would report that binding.
__attribute__((no_sanitize("null"))) void MP_Thread::RunEntry() {
  t_current = this;
  // Our own id: the creator stores m_threadId only once this thread is under way.
  const uint32_t id = OsLayer::CurrentThreadId();
  const int pid = static_cast<int>(getpid());
  KernelDebugReport(3, "[0x%08x]create THREAD[%x:%d](%s)\n", Address32(this), id, pid, m_name);
  try {
    m_startEvent.Wait(OsLayer::WaitForever);
    bool run;
    {
      Kelvo_AutoLock guard(&m_lock);
      m_lastActive = Now();
      run = m_keepRunning != 0;
      if (run) m_state = StateRunning;
    }
    if (!run) {
      KernelDebugReport(3, "THREAD[0x%x:%d](%s) destroy without running\n", id, pid, m_name);
    } else {
      KernelDebugReport(3, "THREAD[0x%x:%d](%s) runing\n", id, pid, m_name);
      const uint32_t result = m_entry(m_argument);
      {
        Kelvo_AutoLock guard(&m_lock);
        if (!m_exitCodeGiven) m_exitCode = result;
      }
      KernelDebugReport(3, "THREAD[0x%x:%d](%s) exit.\n", id, pid, m_name);
    }
  } catch (abi::__forced_unwind&) {
    // pthread_exit (from Kill, Exit or the entry itself) unwinds the stack; the unwinding must go on.
    FinishRoutine();
    throw;
  } catch (...) {
    KernelDebugReport(3, "THREAD[0x%x:%d](%s) Error.\n", id, pid, m_name);
  }
  FinishRoutine();
}

void MP_Thread::FinishRoutine() {
  const uint32_t id = OsLayer::CurrentThreadId();
  const int pid = static_cast<int>(getpid());
  bool freeSelf;
  bool wasLeftRunning;
  {
    Kelvo_AutoLock guard(&m_lock);
    StopRunningLocked();
    m_ended = true;
    m_endEvent.Set();
    freeSelf = m_selfDestroy == 'Z';
    wasLeftRunning = m_leftRunning;
  }
  // Unless marked, another thread may free the object from here on; touch nothing more.
  if (!freeSelf) return;
  KernelDebugReport(4, "THREAD[0x%x:%d](%s) destroy by self\n", id, pid, m_name);
  // Nothing of the object manager is used from here on.
  if (wasLeftRunning) g_leftRunning.fetch_sub(1);
  delete this;
  t_current = nullptr;
}

void MP_Thread::Destroy(MP_Thread* thread) {
  if (thread == nullptr) return;
  if (t_current == thread) {
    Kelvo_AutoLock guard(&thread->m_lock);
    thread->m_selfDestroy = 'Z';
    thread->StopRunningLocked();
    return;
  }
  thread->WaitFor(kStopWaitMs);
  KernelDebugReport(1, "Thread[0x%x] kill thread(0x%x)", OsLayer::CurrentThreadId(), thread->m_threadId);
  {
    Kelvo_AutoLock guard(&thread->m_lock);
    if (!thread->m_ended) {
      // Still at work: it frees itself when its routine ends.
      thread->m_selfDestroy = 'Z';
      thread->m_leftRunning = true;
      g_leftRunning.fetch_add(1);
      return;
    }
  }
  delete thread;
}

void MP_Thread::StopRunningLocked() {
  m_keepRunning = 0;
  m_resumeEvent.Set();  // a thread parked in Running() returns 0
}

uint32_t MP_Thread::Resume() {
  Kelvo_AutoLock guard(&m_lock);
  if (m_state == StateStopped) {
    m_state = StateRunning;
    m_startEvent.Set();
    return 0;
  }
  if (m_state != StateSuspended) return 0;
  const uint32_t previous = m_suspendCount;
  if (m_suspendCount > 0 && --m_suspendCount == 0) m_resumeEvent.Set();
  if (m_suspendCount == 0) m_state = StateRunning;
  return previous;
}

uint32_t MP_Thread::Continue() { return Resume(); }

uint32_t MP_Thread::Suspend() {
  Kelvo_AutoLock guard(&m_lock);
  if (m_state != StateRunning) return 0;
  m_state = StateSuspended;
  const uint32_t previous = m_suspendCount++;
  m_resumeEvent.Reset();
  return previous;
}

int MP_Thread::Running() {
  m_lock.Lock();
  // Only the thread itself parks here; anyone else asking just gets the flag.
  while (t_current == this && m_suspendCount > 0 && m_keepRunning != 0) {
    m_lock.Unlock();
    m_resumeEvent.Wait(OsLayer::WaitForever);
    m_lock.Lock();
  }
  m_lastActive = Now();
  const int keepRunning = m_keepRunning != 0 ? 1 : 0;
  m_lock.Unlock();
  return keepRunning;
}

void MP_Thread::NotifyQuit() {
  Kelvo_AutoLock guard(&m_lock);
  StopRunningLocked();
}

void MP_Thread::Stop() { WaitFor(kStopWaitMs); }

int MP_Thread::WaitFor(uint32_t ms) {
  {
    Kelvo_AutoLock guard(&m_lock);
    StopRunningLocked();
  }
  if (t_current == this) {
    KernelDebugReport(-1, "thread[%x](%s) WaitFor self.\n", m_threadId, m_name);
    return 0;
  }
  {
    Kelvo_AutoLock guard(&m_lock);
    switch (m_state) {
      case StateStopped:
        m_state = StateRunning;  // it ends without running its entry
        m_startEvent.Set();
        break;
      case StateSuspended:
        m_state = StateRunning;
        m_suspendCount = 0;
        break;
      case StateRunning:
        break;
      default: {
        const int state = m_state;
        guard.Unlock();
        KernelDebugReport(-1, "thread[%x](%s) state=%d WaitFor return 0.\n", m_threadId, m_name, state);
        return 0;
      }
    }
  }
  if (m_endEvent.Wait(ms) != OsLayer::WaitSignalled) {
    // Never killed: it is left to finish by itself.
    KernelDebugReport(-1, "thread[%x](%s) not exit normally...,Kill it.\n", m_threadId, m_name);
  }
  {
    Kelvo_AutoLock guard(&m_lock);
    m_state = StateInvalid;
  }
  KernelDebugReport(-1, "thread[%x](%s) state=%d WaitFor(end) return 0.\n", m_threadId, m_name, StateInvalid);
  return 0;
}

// The end event comes from the routine once the entry's stack is unwound, so
// nobody frees what the entry's locals still use while they are destroyed.
void MP_Thread::EndSelf(uint32_t code) {
  {
    Kelvo_AutoLock guard(&m_lock);
    m_exitCode = code;
    m_exitCodeGiven = true;
  }
  pthread_exit(nullptr);
}

int MP_Thread::Kill(uint32_t code) {
  Kelvo_AutoLock guard(&m_lock);
  if (m_state == StateInvalid) return 1;
  if (t_current == this) {
    guard.Unlock();
    EndSelf(code);
  }
  m_exitCode = code;
  m_exitCodeGiven = true;
  StopRunningLocked();
  return 1;
}

int MP_Thread::Terminate(int code) { return Kill(static_cast<uint32_t>(code)); }

int MP_Thread::Exit(uint32_t code) {
  if (t_current == this) EndSelf(code);
  WaitFor(kExitWaitMs);
  Kelvo_AutoLock guard(&m_lock);
  m_exitCode = code;
  m_exitCodeGiven = true;
  return 1;
}

int MP_Thread::GetExitCode(uint32_t& code) {
  Kelvo_AutoLock guard(&m_lock);
  if (m_state != StateInvalid) return 0;
  code = m_exitCode;
  return 1;
}

int MP_Thread::IsValid() {
  Kelvo_AutoLock guard(&m_lock);
  return m_state != StateInvalid ? 1 : 0;
}

int32_t MP_Thread::GetLastActiveTime() {
  Kelvo_AutoLock guard(&m_lock);
  return static_cast<int32_t>(m_lastActive);
}

int MP_Thread::GetPriority() { return OsLayer::ThreadGetPriority(m_handle); }

int MP_Thread::SetPriority(int priority) { return OsLayer::ThreadSetPriority(m_handle, priority) != 0 ? 0 : 1; }

int MP_Thread::GetState() {
  Kelvo_AutoLock guard(&m_lock);
  return m_state;
}

const char* MP_Thread::GetStateText() {
  Kelvo_AutoLock guard(&m_lock);
  return StateText(m_state);
}

const char* MP_Thread::StateText(int state) {
  switch (state) {
    case StateInvalid:
      return "无效";
    case StateStopped:
      return "停止";
    case StateRunning:
      return "运行";
    case StateSuspended:
      return "挂起";
    default:
      return "未知";
  }
}

int MP_Thread::LeftRunningCount() { return g_leftRunning.load(); }

void MP_Thread::SetSecondsClock(SecondsClock clock) { g_clock.store(clock != nullptr ? clock : SystemSeconds); }

int64_t MP_Thread::Now() { return g_clock.load()(); }
