/*
 * Carries posted messages from any thread to their window's handler through one mutex-guarded
 * deque. A post checks the registry, stamps the message with a rising serial and then calls the
 * wake-up; a pump takes messages from the front until it meets a serial issued after it began.
 * Handlers and wake-ups run without the mutex held, so they can call back into the queue.
 */
#include "WndMessageQueue.h"

#include <exception>

#include "WndMessageLog.h"
#include "WndReceiver.h"
#include "WndRegistry.h"

WndMessageQueue::WndMessageQueue(WndRegistry& registry) : m_registry(registry) {}

WndMessageQueue::~WndMessageQueue() { Clear(); }

bool WndMessageQueue::Post(WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload& record) {
  if (!m_registry.IsRegistered(wnd)) return false;
  // Shared ownership keeps the function alive through the call below even if SetWakeUp replaces it
  // meanwhile.
  std::shared_ptr<const std::function<void()>> wakeUp;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    wakeUp = m_wakeUp;
    Queued& entry = m_messages.emplace_back();
    entry.serial = m_nextSerial++;
    WndMessage& queued = entry.message;
    queued.wnd = wnd;
    queued.message = message;
    queued.wParam = wParam;
    queued.lParam = lParam;
    queued.record = std::move(record);
  }
  if (wakeUp && *wakeUp) (*wakeUp)();
  return true;
}

bool WndMessageQueue::TakeNext(uint64_t before, WndMessage& out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_messages.empty() || m_messages.front().serial >= before) return false;
  out = std::move(m_messages.front().message);
  m_messages.pop_front();
  return true;
}

size_t WndMessageQueue::Pump() {
  uint64_t before;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    before = m_nextSerial;
  }
  // A handler may pump again. Say this pump's bound is 10 and its handler posts serials 10 and 11:
  // the nested bound is 12, so the nested pump also drains what this one had left, and this loop
  // then ends. The outer bound is put back afterwards for IsNextDelivery.
  const uint64_t outerBefore = m_pumpBefore;
  m_pumpBefore = before;
  ++m_pumpDepth;
  size_t delivered = 0;
  for (;;) {
    WndMessage message;
    if (!TakeNext(before, message)) break;
    // Unregistration happens on this thread too, so the receiver found here
    // lives through its handler.
    WndReceiver* receiver = m_registry.Find(message.wnd);
    if (receiver == nullptr) continue;  // window gone: the record is freed with the message
    try {
      receiver->OnWndMessage(message);
    } catch (const std::exception& e) {
      WndMessageLogLine(1, "<Error> Msg handler [0x%08x] exception [%s]", message.message, e.what());
    } catch (...) {
      WndMessageLogLine(1, "<Error> Msg handler [0x%08x] exception", message.message);
    }
    // A handler that threw counts as run; a message whose window is gone does not.
    ++delivered;
  }
  --m_pumpDepth;
  m_pumpBefore = outerBefore;
  return delivered;
}

bool WndMessageQueue::IsNextDelivery(WndHandle wnd, uint32_t message) const {
  if (m_pumpDepth == 0) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_messages.empty()) return false;
  // The message being handled has already been taken off, so the front is the one after it.
  const Queued& next = m_messages.front();
  return next.serial < m_pumpBefore && next.message.wnd == wnd && next.message.message == message;
}

void WndMessageQueue::SetWakeUp(std::function<void()> wakeUp) {
  auto shared = wakeUp ? std::make_shared<const std::function<void()>>(std::move(wakeUp)) : nullptr;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_wakeUp = std::move(shared);
}

std::function<void()> WndMessageQueue::GetWakeUp() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_wakeUp != nullptr ? *m_wakeUp : std::function<void()>();
}

size_t WndMessageQueue::GetPendingCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_messages.size();
}

void WndMessageQueue::Clear() {
  std::deque<Queued> dropped;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_messages);
  }
  // Records are freed here, outside the lock: their destructors may post.
}
