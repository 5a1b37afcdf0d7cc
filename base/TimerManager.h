#pragma once
// The process-wide timer manager behind Kelvo_Timer: the owner table, the
// timer table with its delta lists, the fired queue and the one timer thread.
// Internal to the library.
#include <atomic>
#include <cstdint>
#include <string>

#include "Kelvo_Lock.h"
#include "Kelvo_Queue.h"

class Kelvo_Timer;
class MP_Thread;
struct TimerSlot;
struct OwnerSlot;
struct DeltaList;

class TimerManager {
 public:
  static constexpr const char* kName = "Kelvo_TimerManager";

  // The manager, created when missing; the first fetch starts the timer thread.
  static TimerManager* Get();
  // The manager without starting its thread (library start-up); null-safe creation.
  static TimerManager* Create();
  // Library shut-down: stops the thread and frees the manager.
  static void Destroy();

  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;

  uint32_t AddOwner(Kelvo_Timer* timer);
  // Frees the owner slot and clears the owner's timers; waits for an OnTimer in progress.
  void RemoveOwner(Kelvo_Timer* timer, uint32_t ownerId);

  uint32_t Set(uint32_t ownerId, uint32_t count, uint32_t ms, uint32_t owner, uint32_t attr, uint32_t seq,
               const char* data);
  void Clear(uint32_t id);
  uint32_t Reset(uint32_t id, uint32_t ms);
  int32_t Watch(uint32_t id, int stop);

  // One round of the timer thread: deliver what fired (waiting up to waitMs for
  // the first), then tick with the current time.
  void RunOnce(int32_t waitMs);
  // The status text of the timer thread: the timer being delivered.
  const char* StatusText() const { return m_status; }
  char* StatusBuffer() { return m_status; }
  bool Stopping() const { return m_stopping; }
  // Timers armed now (slots in use).
  int32_t ArmedCount();

 private:
  TimerManager();
  ~TimerManager();
  void StartThread();
  void Tick(uint32_t now);
  void Deliver(int32_t waitMs);
  TimerSlot* FindLocked(uint32_t id, const char* operation);
  OwnerSlot* OwnerSlotOf(uint32_t ownerId) const;
  // slack: 1 when arming from a caller, whose clock may be up to a millisecond
  // past the whole tick, so the early bound holds against the clock itself.
  void Insert(TimerSlot* timer, uint32_t now, int32_t slack);
  void Unlink(TimerSlot* timer);
  void FreeSlot(TimerSlot* timer);

  Kelvo_Lock m_ownerLock;
  OwnerSlot* m_ownerGroups[256] = {};
  int m_ownerGroupCount = 0;
  OwnerSlot* m_freeOwners = nullptr;
  uint16_t m_ownerSequence = 0;

  Kelvo_Lock m_timerLock;
  TimerSlot* m_timerGroups[256] = {};
  int m_timerGroupCount = 0;
  TimerSlot* m_freeTimers = nullptr;
  uint16_t m_timerSequence = 0;
  DeltaList** m_lists = nullptr;
  int m_listCount = 0;
  uint64_t m_tickSerial = 0;
  int32_t m_armed = 0;

  Kelvo_Queue m_fired;
  char m_status[256] = {};
  std::atomic<bool> m_threadStarted{false};
  std::atomic<bool> m_stopping{false};
  MP_Thread* m_thread = nullptr;  // registered with the object manager, which frees it
};
