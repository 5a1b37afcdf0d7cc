#include "QtWndTimers.h"

#include <QThread>
#include <QTimer>

#include "PostWndMessage.h"
#include "WndRegistry.h"
#include "WndSystem.h"

void QtWndTimers::SetTimer(WndHandle wnd, int id, int intervalMs) {
  QTimer*& timer = m_timers[{wnd, id}];
  if (timer == nullptr) {
    timer = new QTimer(this);
    QObject::connect(timer, &QTimer::timeout, this, [this, timer, wnd, id] { OnTimeout(timer, wnd, id); });
  }
  timer->start(intervalMs > 0 ? intervalMs : 1);
}

void QtWndTimers::OnTimeout(QTimer* timer, WndHandle wnd, int id) {
  QTimer* const outer = m_pFiring;
  m_pFiring = timer;
  // A window that is gone loses its timer; no failure line for it.
  if (!WndSystem::Registry().IsRegistered(wnd) || !PostWndMessage(wnd, WM_TIMER, id, 0)) KillTimer(wnd, id);
  m_pFiring = outer;
}

void QtWndTimers::KillTimer(WndHandle wnd, int id) {
  auto it = m_timers.find({wnd, id});
  if (it == m_timers.end()) return;
  QTimer* timer = it->second;
  m_timers.erase(it);
  if (timer->thread() != QThread::currentThread()) {
    // Not this thread's to stop: its own thread deletes it, which stops it.
    timer->deleteLater();
  } else if (timer == m_pFiring) {
    // Its timeout is on the stack. Deleted when control is back in an event
    // loop, or with this object (which drops the pending deletion with it).
    timer->stop();
    timer->deleteLater();
  } else {
    delete timer;  // stops it and drops whatever is still posted to it
  }
}

bool QtWndTimers::IsTimerSet(WndHandle wnd, int id) const { return m_timers.count({wnd, id}) != 0; }
