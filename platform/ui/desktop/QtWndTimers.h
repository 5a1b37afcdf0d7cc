#pragma once
// Window timers on the event loop: each timeout posts WM_TIMER to its window;
// a window that has gone loses its timer at its next timeout. The QTimers are
// children of this object; a killed one is deleted at once, so killing needs
// no event loop to run afterwards (a dialog's loop has ended, the program is
// exiting). User-interface thread: the thread this object lives in.
#include <QObject>
#include <map>

#include "WndTimers.h"

class QTimer;

class QtWndTimers : public QObject, public WndTimers {
 public:
  explicit QtWndTimers(QObject* parent = nullptr) : QObject(parent) {}
  void SetTimer(WndHandle wnd, int id, int intervalMs) override;
  void KillTimer(WndHandle wnd, int id) override;
  bool IsTimerSet(WndHandle wnd, int id) const override;

 private:
  void OnTimeout(QTimer* timer, WndHandle wnd, int id);

  std::map<std::pair<WndHandle, int>, QTimer*> m_timers;  // owned as children
  QTimer* m_pFiring = nullptr;  // the timer whose timeout handler runs now
};
