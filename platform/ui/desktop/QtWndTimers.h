#pragma once
// Window timers on the event loop: each timeout posts WM_TIMER to its window;
// a window that has gone loses its timer at its next timeout.
#include <QObject>
#include <map>

#include "WndTimers.h"

class QTimer;

class QtWndTimers : public QObject, public WndTimers {
 public:
  explicit QtWndTimers(QObject* parent = nullptr) : QObject(parent) {}
  ~QtWndTimers() override;
  void SetTimer(WndHandle wnd, int id, int intervalMs) override;
  void KillTimer(WndHandle wnd, int id) override;
  bool IsTimerSet(WndHandle wnd, int id) const override;

 private:
  std::map<std::pair<WndHandle, int>, QTimer*> m_timers;
};
