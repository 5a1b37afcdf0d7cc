#include "QtWndTimers.h"

#include <QTimer>

#include "PostWndMessage.h"
#include "WndRegistry.h"
#include "WndSystem.h"

QtWndTimers::~QtWndTimers() {
  for (auto& entry : m_timers) delete entry.second;
}

void QtWndTimers::SetTimer(WndHandle wnd, int id, int intervalMs) {
  QTimer*& timer = m_timers[{wnd, id}];
  if (timer == nullptr) {
    timer = new QTimer();
    QObject::connect(timer, &QTimer::timeout, this, [this, wnd, id] {
      // A window that is gone loses its timer; no failure line for it.
      if (!WndSystem::Registry().IsRegistered(wnd) || !PostWndMessage(wnd, WM_TIMER, id, 0)) KillTimer(wnd, id);
    });
  }
  timer->start(intervalMs > 0 ? intervalMs : 1);
}

void QtWndTimers::KillTimer(WndHandle wnd, int id) {
  auto it = m_timers.find({wnd, id});
  if (it == m_timers.end()) return;
  it->second->deleteLater();
  it->second->stop();
  m_timers.erase(it);
}

bool QtWndTimers::IsTimerSet(WndHandle wnd, int id) const { return m_timers.count({wnd, id}) != 0; }
