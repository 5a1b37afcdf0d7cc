#pragma once
// The process's 10-ms timer: one thread "PeriodTimer" calls every registered
// handler once per id and tick, handlers in address order, ids ascending.
// After a stall the missed ticks follow back to back until the due time has
// caught up. Registration and removal come from any thread and wait for a
// running tick.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "EngineThread.h"
#include "Kelvo_Event.h"
#include "Kelvo_Lock.h"
#include "PeriodTimerHandler.h"

class PeriodTimer {
 public:
  static constexpr uint32_t kPeriodMs = 10;
  // Milliseconds, wrapping at 2^32.
  using TickSource = std::function<uint32_t()>;

  // The process's timer, made (and its thread started) on the first call.
  static PeriodTimer& Instance();
  // Stops the process's timer and forgets its handlers; the program calls it
  // before it ends the base library. A later Instance makes a new timer.
  static void Shutdown();

  // A timer of its own over tick (the base library's tick count by default);
  // its thread starts at once.
  explicit PeriodTimer(TickSource tick = TickSource());
  // Stops the thread and empties the map.
  virtual ~PeriodTimer();
  PeriodTimer(const PeriodTimer&) = delete;
  PeriodTimer& operator=(const PeriodTimer&) = delete;

  // Adds id to the handler's set (once), making its entry when it has none.
  void AddHandler(PeriodTimerHandler* handler, int32_t id);
  // The handler's entry stays, possibly with no id.
  void RemoveTimerId(PeriodTimerHandler* handler, int32_t id);
  void RemoveHandler(PeriodTimerHandler* handler);
  // One tick: every handler and id, under the lock.
  void FireAll();

 private:
  static void Run(void* self);
  void RunLoop();
  void Stop();

  EngineThread m_thread;
  Kelvo_Event m_stopEvent{1, 1};  // manual reset; set only when the timer stops
  uint32_t m_lastDue = 0;         // the thread's own
  std::map<PeriodTimerHandler*, std::set<int32_t>> m_handlers;
  Kelvo_Lock m_lock;  // guards m_handlers
  TickSource m_tick;
};
