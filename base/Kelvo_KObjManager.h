#pragma once
// The library's registry of long-lived objects: the threads of Kelvo_Thread
// and of the timer manager, and the log engines of Kelvo_Log. It makes and
// frees them, and its watchdog thread lets each log check its file once a
// second and reports threads that have been silent for 5 s or more about every
// 10 s. Internal to the library; there is one per process.
#include <cstdint>

#include "Kelvo_Lock.h"
#include "Kelvo_Queue.h"
#include "MP_Thread.h"

// What the watchdog needs of a registered log engine.
class KObjManagedLog {
 public:
  virtual ~KObjManagedLog();
  // Once a second from the watchdog, under the registry lock: check the file
  // for the current time and clean up old logs when the disk is low.
  // 1 when it deleted something or tried to, else 0.
  virtual int WatchdogCheck() = 0;
};

class Kelvo_KObjManager {
 public:
  // Registry entry types (the queue object's GetType).
  enum EntryType { EntryThread = 1, EntryLog = 2 };
  static constexpr uint32_t ThreadCheckIntervalMs = 10000;
  static constexpr int SilenceLimitSeconds = 5;

  // Library start-up: creates the process-wide manager when there is none,
  // with its watchdog held.
  static Kelvo_KObjManager* CreateInstance();
  // Creates the manager when there is none; the first fetch releases the watchdog.
  static Kelvo_KObjManager* GetInstance();
  // Last step of the library's shut-down: as the destructor, except that the
  // manager and its logs stay alive (and are leaked) while any thread that
  // did not stop in time is still running.
  static void DeleteInstance();

  // A manager of its own, for tests; its watchdog is held until StartWatchdog.
  Kelvo_KObjManager();
  // Destroys the watchdog unless StopWatchdog did, then every remaining entry:
  // threads are stopped and freed, log engines freed.
  ~Kelvo_KObjManager();

  Kelvo_KObjManager(const Kelvo_KObjManager&) = delete;
  Kelvo_KObjManager& operator=(const Kelvo_KObjManager&) = delete;

  // Makes the thread (see MP_Thread) and registers it.
  MP_Thread* RegisterThread(Kelvo_ThreadRoutine entry, void* argument, int32_t runNow, void* statusText,
                            uint32_t statusSize, const char* name);
  // Unlinks the thread's entry and then, outside the registry lock, destroys
  // the thread. Null or an unknown thread: nothing.
  void UnregisterThread(MP_Thread* thread);
  // Takes ownership of the engine (null: nothing) and returns it.
  KObjManagedLog* RegisterLog(KObjManagedLog* engine);
  // Unlinks the engine's entry and frees the engine outside the registry lock.
  void UnregisterLog(KObjManagedLog* engine);

  // Lets the held watchdog thread run; later calls do nothing.
  void StartWatchdog();
  // Stops the watchdog (within 2,000 ms, else it is left to finish) and frees it.
  void StopWatchdog();

  // One watchdog pass, elapsedMs after the previous one: every log in turn
  // until one reports a clean-up (that one moves to the tail), and, once the
  // passes add up to more than 10 s, the silence check of every thread
  // against MP_Thread::Now(). The watchdog loop runs it about once a second.
  void RunPass(uint32_t elapsedMs);

 private:
  static uint32_t doMonitor(void* argument);
  void CheckSilence(MP_Thread* thread, int64_t now);
  // Takes the first entry of the type (0: any) out of the registry; null when none is left.
  Kelvo_QueueObject* TakeFirst(int type);

  Kelvo_Queue m_registry{0, 0};
  Kelvo_Lock m_registryLock;  // guards the registry, m_passTotalMs and the two flags
  uint32_t m_passTotalMs = 0;
  MP_Thread* m_watchdog;
  bool m_finished = false;  // the watchdog was stopped
  bool m_started = false;   // the watchdog was released
};
