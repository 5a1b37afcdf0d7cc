#include "QtWndMessagePump.h"

#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <mutex>

#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace {
const QEvent::Type kPumpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

// Shared with the queue's wake-up, so a post racing with the pump's end never
// reaches a destroyed object.
struct QtWndMessagePump::WakeState {
  std::mutex mutex;
  QObject* target = nullptr;
  std::atomic<bool> pending{false};  // one wake-up event in flight at most
};

QtWndMessagePump::QtWndMessagePump(WndMessageQueue* queue, QObject* parent)
    : QObject(parent), m_pQueue(queue != nullptr ? queue : &WndSystem::Queue()), m_wake(std::make_shared<WakeState>()) {
  m_wake->target = this;
  std::weak_ptr<WakeState> weak = m_wake;
  m_pQueue->SetWakeUp([weak] {
    std::shared_ptr<WakeState> state = weak.lock();
    if (!state || state->pending.exchange(true)) return;
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->target != nullptr) QCoreApplication::postEvent(state->target, new QEvent(kPumpEvent));
  });
  // Messages posted before the pump existed.
  if (m_pQueue->GetPendingCount() > 0 && !m_wake->pending.exchange(true))
    QCoreApplication::postEvent(this, new QEvent(kPumpEvent));
}

QtWndMessagePump::~QtWndMessagePump() {
  m_pQueue->SetWakeUp(nullptr);
  std::lock_guard<std::mutex> lock(m_wake->mutex);
  m_wake->target = nullptr;
}

bool QtWndMessagePump::event(QEvent* event) {
  if (event->type() != kPumpEvent) return QObject::event(event);
  // Cleared first: a post during the pump wakes the loop again.
  m_wake->pending = false;
  m_pQueue->Pump();
  return true;
}
