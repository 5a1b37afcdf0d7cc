/*
 * Runs an entry function on a std::thread that is first held at a gate. The constructor starts the
 * thread, waits for its id, publishes the state and registers it; Resume opens the gate, and Run
 * then calls the entry and records the exit. Stopping is cooperative: NotifyStopping and Kill
 * clear the flag that KeepRunning returns, and the entry must return by itself. m_changed signals
 * both the gate and the exit.
 */
#include "MpThread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <future>

#include "MpThreadManager.h"

MpThread::MpThread(Entry entry, void* argument, bool startNow, const char* name)
    : m_name(name == nullptr || *name == '\0' ? "anonymous" : std::string(name).substr(0, 63)),
      m_entry(entry),
      m_argument(argument),
      m_lastAlive(time(nullptr)) {
  std::promise<int32_t> started;
  std::future<int32_t> id = started.get_future();
  try {
    m_thread = std::thread([this, started = std::move(started)]() mutable {
      started.set_value(static_cast<int32_t>(syscall(SYS_gettid)));
      Run();
    });
  } catch (const std::system_error&) {
    MpThreadManager::Instance().Log(0, "[0x%08x] [mpthr] create.thread(%s) failed\n", -1, m_name.c_str());
    return;
  }
  // Blocks until the new thread has sent its kernel thread id, which it has to ask for itself.
  int32_t threadId = id.get();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_threadId = threadId;
    m_shownId = threadId;
    m_state = STATE_SUSPENDED;
    m_keepRunning = true;
  }
  MpThreadManager::Instance().Log(0, "[0x%08x] [mpthr] create.thread(%s) succ, isrunning(%s)\n", threadId,
                                  m_name.c_str(), startNow ? "true" : "false");
  // Registered before the gate opens, so Run cannot reach Unregister first.
  MpThreadManager::Instance().Register(threadId, this);
  if (startNow) Resume();
}

MpThread::~MpThread() {
  Stop(2000);
  if (m_thread.joinable()) {
    if (m_thread.get_id() == std::this_thread::get_id()) {
      m_thread.detach();
    } else {
      // An ended thread still has to be joined, since destroying a joinable std::thread ends the
      // program. join has no time limit, so an entry that ignores KeepRunning holds the destructor
      // here.
      m_thread.join();
    }
  }
}

void MpThread::Run() {
  std::unique_lock<std::mutex> lock(m_lock);
  m_lastAlive = time(nullptr);
  // The creator publishes the state after the thread exists; the gate opens
  // only through Resume, which needs that state.
  m_changed.wait(lock, [&] { return m_gateOpen; });
  lock.unlock();
  // The lock is released around the entry so that KeepRunning, NotifyStopping and Kill can be
  // called meanwhile.
  int32_t result = m_entry != nullptr ? m_entry(m_argument) : 0;
  lock.lock();
  // A code given to Kill wins over the entry's own result.
  if (!m_killed) m_exitCode = result;
  m_state = STATE_INVALID;
  int32_t shown = m_shownId;
  // m_lock is held here and is not recursive, so Unregister must not call this object's locking
  // methods. It needs m_threadId before the reset to -1.
  MpThreadManager::Instance().Unregister(m_threadId);
  MpThreadManager::Instance().Log(0, "[0x%08x] [mpthr] thread(%s) exit.self\n", shown, m_name.c_str());
  m_threadId = -1;
  m_keepRunning = false;
  m_exited = true;
  m_changed.notify_all();
}

int MpThread::Resume() {
  std::lock_guard<std::mutex> lock(m_lock);
  // Only the call that opens the gate returns 1; a running or ended thread gives 0.
  if (m_state != STATE_SUSPENDED) return 0;
  m_state = STATE_RUNNING;
  m_gateOpen = true;
  m_changed.notify_all();
  MpThreadManager::Instance().Log(0, "[0x%08x] [mpthr] thread.resumed(%s)\n", m_shownId, m_name.c_str());
  return 1;
}

bool MpThread::IsAlive() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_state != STATE_INVALID;
}

int MpThread::NotifyStopping() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_state == STATE_INVALID) return 0;
    m_keepRunning = false;
    MpThreadManager::Instance().Log(0, "[0x%08x] [mpthr] thread.notifyStopping\n", m_shownId);
  }
  // Comes after the block has released m_lock, because Resume takes it again. A thread never
  // started must pass the gate to be able to exit; its entry then finds KeepRunning already false.
  Resume();
  return 1;
}

int MpThread::Stop(int ms) {
  if (!IsAlive()) return 0;
  auto begun = std::chrono::steady_clock::now();
  NotifyStopping();
  // A thread stopping itself cannot wait for its own exit.
  if (m_thread.get_id() == std::this_thread::get_id()) return 0;
  if (!WaitForExit(ms)) {
    MpThreadManager::Instance().Log(0, "[0x%08x] [mpthr] thread(%s) still running after %d ms\n", m_shownId,
                                    m_name.c_str(), ms);
    // Kill does not end the thread by force, so Stop can return while the entry still runs.
    Kill(0);
  }
  int elapsed = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun).count());
  MpThreadManager::Instance().Log(0, "[0x%08x] [mpthr] thread.stoped(%s), time-consumed(%d ms)\n", m_shownId,
                                  m_name.c_str(), elapsed);
  return elapsed;
}

// Records the exit code, clears the running flag and opens the gate; false once the thread has
// ended.
bool MpThread::Kill(int32_t code) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_state == STATE_INVALID) return false;
    m_exitCode = code;
    m_killed = true;
    m_keepRunning = false;
    MpThreadManager::Instance().Log(0, "[0x%08x] [mpthr] thread.killed(%d)\n", m_shownId, code);
  }
  Resume();
  return true;
}

bool MpThread::KeepRunning() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_keepRunning;
}

int MpThread::State() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_state;
}

const char* MpThread::StateName(int state) {
  switch (state) {
    case STATE_INVALID:
      return "STATE_INVALID";
    case STATE_RUNNING:
      return "STATE_RUNNING";
    case STATE_SUSPENDED:
      return "STATE_SUSPENDED";
    default:
      return "STATE_UNKNOW";
  }
}

int32_t MpThread::ExitCode() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_exitCode;
}

bool MpThread::WaitForExit(int ms) {
  std::unique_lock<std::mutex> lock(m_lock);
  // The predicate ignores the wake-up that Resume causes and returns at once when the exit came
  // before the wait; false means that the time ran out.
  return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_exited; });
}
