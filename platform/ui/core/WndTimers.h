#pragma once
// Window timers: a window asks for a timer id and an interval and receives
// WM_TIMER (wParam the id) through its window messages until it kills the
// timer or unregisters. The desktop layer runs them on the event loop; tests
// fire them by hand with ManualWndTimers.
#include <cstdint>
#include <set>
#include <utility>

#include "WndHandle.h"

constexpr uint32_t WM_TIMER = 0x0113;

class WndTimers {
 public:
  virtual ~WndTimers() = default;
  // Setting an id again restarts it with the new interval.
  virtual void SetTimer(WndHandle wnd, int id, int intervalMs) = 0;
  virtual void KillTimer(WndHandle wnd, int id) = 0;
  virtual bool IsTimerSet(WndHandle wnd, int id) const = 0;
};

class ManualWndTimers : public WndTimers {
 public:
  void SetTimer(WndHandle wnd, int id, int) override { m_timers.insert({wnd, id}); }
  void KillTimer(WndHandle wnd, int id) override { m_timers.erase({wnd, id}); }
  bool IsTimerSet(WndHandle wnd, int id) const override { return m_timers.count({wnd, id}) != 0; }
  // Posts WM_TIMER once when the timer is set; a window that is gone loses its timer.
  bool Fire(WndHandle wnd, int id);

 private:
  std::set<std::pair<WndHandle, int>> m_timers;
};
