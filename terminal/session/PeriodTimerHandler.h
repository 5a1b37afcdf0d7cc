#pragma once
// A client of the period timer: registered with one or more timer ids, it
// receives one OnPeriodTimer per id every 10 ms on the "PeriodTimer" thread,
// with the timer's lock held. A client must stay alive until it has removed
// itself, and must not add or remove ids inside OnPeriodTimer.
#include <cstdint>

class PeriodTimerHandler {
 public:
  virtual ~PeriodTimerHandler() = default;
  virtual void OnPeriodTimer(int32_t id) = 0;

  // Each acts on the process's timer (PeriodTimer::Instance). True.
  bool StartPeriodTimer(int32_t id);
  bool StopPeriodTimer(int32_t id);
  // Back only when no tick is calling this handler any more.
  void StopAllPeriodTimers();
};
