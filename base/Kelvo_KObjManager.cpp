/*
 * Owns the registered threads and logs and runs a watchdog thread that reports silent threads and
 * gives the logs a regular check. GetInstance builds the manager on demand and releases the
 * watchdog, which then calls RunPass about once a second. One registry lock covers the list, the
 * watchdog flags and a whole pass; entries are unlinked under it but deleted after its release,
 * since deleting an entry destroys its thread or log. DeleteInstance stops the watchdog, then the
 * threads, and frees the manager with its logs only if no thread was left running.
 */
#include "Kelvo_KObjManager.h"

#include <atomic>
#include <mutex>

#include "Kelvo_AutoLock.h"
#include "Kelvo_Base.h"
#include "Kelvo_Thread.h"
#include "KernelDebugReport.h"

KObjManagedLog::~KObjManagedLog() = default;

namespace {

// Deleting the entry destroys the thread: stopped and freed, or left to free itself.
class KObjThreadEntry : public Kelvo_QueueObject {
 public:
  explicit KObjThreadEntry(MP_Thread* thread) : m_thread(thread) {}
  ~KObjThreadEntry() override { MP_Thread::Destroy(m_thread); }
  int GetType() override { return Kelvo_KObjManager::EntryThread; }
  MP_Thread* Thread() const { return m_thread; }

 private:
  MP_Thread* m_thread;
};

class KObjLogEntry : public Kelvo_QueueObject {
 public:
  explicit KObjLogEntry(KObjManagedLog* log) : m_log(log) {}
  ~KObjLogEntry() override { delete m_log; }
  int GetType() override { return Kelvo_KObjManager::EntryLog; }
  KObjManagedLog* Log() const { return m_log; }

 private:
  KObjManagedLog* m_log;
};

std::atomic<Kelvo_KObjManager*> g_instance{nullptr};

// Leaked on purpose: threads may still fetch the manager while statics are destroyed.
std::mutex& InstanceLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

}  // namespace

// Looks at the pointer again under the lock, because two threads may both have found it null in
// GetInstance; the second then gets the first one's manager.
Kelvo_KObjManager* Kelvo_KObjManager::CreateInstance() {
  std::lock_guard<std::mutex> guard(InstanceLock());
  Kelvo_KObjManager* manager = g_instance.load();
  if (manager == nullptr) {
    manager = new Kelvo_KObjManager;
    g_instance.store(manager);
  }
  return manager;
}

Kelvo_KObjManager* Kelvo_KObjManager::GetInstance() {
  Kelvo_KObjManager* manager = g_instance.load(std::memory_order_acquire);
  if (manager == nullptr) manager = CreateInstance();
  if (!KelvoBaseFinished()) manager->StartWatchdog();  // only the first call releases it
  return manager;
}

// The pointer is swapped out first, so one caller alone does the teardown. The slow stopping of
// threads happens outside the instance lock, so a thread that calls GetInstance meanwhile is not
// blocked by it.
void Kelvo_KObjManager::DeleteInstance() {
  Kelvo_KObjManager* manager;
  {
    std::lock_guard<std::mutex> guard(InstanceLock());
    manager = g_instance.exchange(nullptr);
  }
  if (manager == nullptr) return;
  manager->StopWatchdog();
  while (Kelvo_QueueObject* entry = manager->TakeFirst(EntryThread)) delete entry;
  // A thread still running may yet reach the manager or write to a log.
  if (MP_Thread::LeftRunningCount() > 0) return;
  delete manager;
}

// The watchdog is created with runNow 0 because doMonitor reads m_watchdog, which is set only
// after the MP_Thread constructor has returned.
Kelvo_KObjManager::Kelvo_KObjManager()
    : m_watchdog(new MP_Thread(doMonitor, this, 0, nullptr, 0, "Kelvo_KObjManager::doMonitor")) {}

// StopWatchdog does nothing if DeleteInstance has already called it. Type 0 takes entries of
// either kind.
Kelvo_KObjManager::~Kelvo_KObjManager() {
  StopWatchdog();
  while (Kelvo_QueueObject* entry = TakeFirst(0)) delete entry;
}

// The registry owns the returned thread: end it with UnregisterThread, not with delete.
MP_Thread* Kelvo_KObjManager::RegisterThread(Kelvo_ThreadRoutine entry, void* argument, int32_t runNow,
                                             void* statusText, uint32_t statusSize, const char* name) {
  MP_Thread* thread = new MP_Thread(entry, argument, runNow, statusText, statusSize, name);
  Kelvo_AutoLock guard(&m_registryLock);
  m_registry.AddItemAtTail(new KObjThreadEntry(thread));
  return thread;
}

// Compares pointers without touching the thread, so one that is not registered is simply not
// found, and deleting null does nothing.
void Kelvo_KObjManager::UnregisterThread(MP_Thread* thread) {
  if (thread == nullptr) return;
  Kelvo_QueueObject* found = nullptr;
  {
    Kelvo_AutoLock guard(&m_registryLock);
    for (Kelvo_QueueObject* item = m_registry.PeekHead(0); item != nullptr; item = item->Next()) {
      if (item->GetType() == EntryThread && static_cast<KObjThreadEntry*>(item)->Thread() == thread) {
        item->Remove();
        found = item;
        break;
      }
    }
  }
  // Stopping the thread may take 2 s; never under the registry lock.
  delete found;
}

// Takes ownership. An engine must be registered only once, because each entry deletes its log.
KObjManagedLog* Kelvo_KObjManager::RegisterLog(KObjManagedLog* engine) {
  if (engine == nullptr) return nullptr;
  KObjLogEntry* entry = new KObjLogEntry(engine);
  Kelvo_AutoLock guard(&m_registryLock);
  m_registry.AddItemAtTail(entry);
  return engine;
}

// Deletes the log as well. A pass holds the same lock throughout, so no WatchdogCheck from a pass
// is running on the log once it is unlinked.
void Kelvo_KObjManager::UnregisterLog(KObjManagedLog* engine) {
  if (engine == nullptr) return;
  Kelvo_QueueObject* found = nullptr;
  {
    Kelvo_AutoLock guard(&m_registryLock);
    for (Kelvo_QueueObject* item = m_registry.PeekHead(0); item != nullptr; item = item->Next()) {
      if (item->GetType() == EntryLog && static_cast<KObjLogEntry*>(item)->Log() == engine) {
        item->Remove();
        found = item;
        break;
      }
    }
  }
  delete found;
}

// Hands the entry over to the caller, who deletes it without the lock. Starting from the head each
// time keeps this correct when the list changes between calls.
Kelvo_QueueObject* Kelvo_KObjManager::TakeFirst(int type) {
  Kelvo_AutoLock guard(&m_registryLock);
  for (Kelvo_QueueObject* item = m_registry.PeekHead(0); item != nullptr; item = item->Next()) {
    if (type == 0 || item->GetType() == type) {
      item->Remove();
      return item;
    }
  }
  return nullptr;
}

void Kelvo_KObjManager::StartWatchdog() {
  Kelvo_AutoLock guard(&m_registryLock);
  // The m_finished test keeps a late GetInstance from resuming a watchdog that is being or has
  // been destroyed.
  if (m_started || m_finished) return;
  m_started = true;
  m_watchdog->Resume();
}

void Kelvo_KObjManager::StopWatchdog() {
  {
    Kelvo_AutoLock guard(&m_registryLock);
    // Tested and set under the lock, so the watchdog is destroyed just once.
    if (m_finished) return;
    m_finished = true;
  }
  // Outside the lock: the watchdog may be waiting for it in a pass.
  MP_Thread::Destroy(m_watchdog);
}

uint32_t Kelvo_KObjManager::doMonitor(void* argument) {
  Kelvo_KObjManager* manager = static_cast<Kelvo_KObjManager*>(argument);
  MP_Thread* self = manager->m_watchdog;
  uint32_t last = Kelvo_THREAD_GetTickCount();
  uint32_t sinceLastPass = 0;
  while (self->Running() == 1) {
    // Short sleeps let a stop request be noticed after about 100 ms instead of a full second.
    Kelvo_Thread_Sleep(100);
    const uint32_t now = Kelvo_THREAD_GetTickCount();
    // For example, last 0xFFFFFFF0 and now 0x54 give 100.
    sinceLastPass += now - last;  // unsigned: right across the wrap of the tick count
    last = now;
    if (sinceLastPass < 1000) continue;
    manager->RunPass(sinceLastPass);
    sinceLastPass = 0;
  }
  return 0;
}

// Logs are asked in list order until one answers 1; the rest wait for a later pass. If A of A, B,
// C answers 1, the next order is B, C, A. Threads are checked only when the summed time exceeds
// ThreadCheckIntervalMs.
void Kelvo_KObjManager::RunPass(uint32_t elapsedMs) {
  Kelvo_AutoLock guard(&m_registryLock);
  m_passTotalMs += elapsedMs;
  const bool checkThreads = m_passTotalMs > ThreadCheckIntervalMs;
  const int64_t now = MP_Thread::Now();
  Kelvo_QueueObject* chosen = nullptr;
  for (Kelvo_QueueObject* item = m_registry.PeekHead(0); item != nullptr; item = item->Next()) {
    if (item->GetType() == EntryThread) {
      if (checkThreads) CheckSilence(static_cast<KObjThreadEntry*>(item)->Thread(), now);
      continue;
    }
    if (chosen != nullptr) continue;
    int cleaned = 0;
    try {
      cleaned = static_cast<KObjLogEntry*>(item)->Log()->WatchdogCheck();
    } catch (...) {
      // A failing log must not end the watchdog; it counts as having done nothing.
    }
    // Only noted here: moved to the tail at once, its Next() would end the walk before the
    // remaining threads are checked.
    if (cleaned == 1) chosen = item;
  }
  // The next pass starts with another log.
  if (chosen != nullptr) chosen->ToTail();
  if (checkThreads) m_passTotalMs = 0;
}

// now is taken once per pass, so a thread active since then gives a negative silence and passes
// the limit test. A thread that stays silent is reported again at each check.
void Kelvo_KObjManager::CheckSilence(MP_Thread* thread, int64_t now) {
  try {
    const int64_t silence = now - thread->GetLastActiveTime();
    if (silence < SilenceLimitSeconds) return;
    const char* status = thread->GetStatusText();
    if (status != nullptr) {
      KernelDebugReport(3, "[警告] !!!!!!!线程[0x%08x:%s] %d 秒无响应,状态：%s stack={%s}!!!!!!!\n", thread->GetId(),
                        thread->GetThreadName(), static_cast<int>(silence), thread->GetStateText(), status);
    } else {
      KernelDebugReport(3, "[警告] !!!!!!!线程[0x%08x:%s] %d 秒无响应,状态：%s !!!!!!!\n", thread->GetId(),
                        thread->GetThreadName(), static_cast<int>(silence), thread->GetStateText());
    }
  } catch (...) {
  }
}
