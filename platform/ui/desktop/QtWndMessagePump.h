#pragma once
// Pumps the window-message queue from the Qt event loop: every post wakes the
// loop (from any thread, through a posted event, no polling) and the
// handlers then run on the thread this object lives on, the
// user-interface thread.
#include <QObject>
#include <memory>

class WndMessageQueue;

class QtWndMessagePump : public QObject {
 public:
  // The process-wide queue unless another is given.
  explicit QtWndMessagePump(WndMessageQueue* queue = nullptr, QObject* parent = nullptr);
  ~QtWndMessagePump() override;

 protected:
  bool event(QEvent* event) override;

 private:
  struct WakeState;
  WndMessageQueue* m_pQueue;
  std::shared_ptr<WakeState> m_wake;
};
