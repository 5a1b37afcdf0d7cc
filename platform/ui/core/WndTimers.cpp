/*
 * Fires timers by hand: a successful post leaves the timer set for the next firing, a failed one
 * removes it.
 */
#include "WndTimers.h"

#include "PostWndMessage.h"
#include "WndRegistry.h"
#include "WndSystem.h"

bool ManualWndTimers::Fire(WndHandle wnd, int id) {
  if (!IsTimerSet(wnd, id)) return false;
  if (WndSystem::Registry().IsRegistered(wnd) && PostWndMessage(wnd, WM_TIMER, id, 0)) return true;
  KillTimer(wnd, id);
  return false;
}
