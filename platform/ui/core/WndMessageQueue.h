#pragma once
// The queue of posted window messages. Any thread posts; the user-interface
// thread pumps, which runs each message's handler, or frees the message when
// its window has unregistered since. Messages leave in the order they came,
// so the messages of one posting thread arrive in the order posted.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "WndMessage.h"

class WndRegistry;

class WndMessageQueue {
 public:
  explicit WndMessageQueue(WndRegistry& registry);
  // Frees what is still queued.
  ~WndMessageQueue();
  WndMessageQueue(const WndMessageQueue&) = delete;
  WndMessageQueue& operator=(const WndMessageQueue&) = delete;

  // Queues the message when its window is registered and returns true; the
  // record then belongs to the queue. Otherwise returns false and the record
  // stays in the caller's payload.
  bool Post(WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload& record);

  // Delivers at most the messages queued when it was called (a handler's own
  // posts wait for the next pump). Returns the number of handlers run.
  // Re-entrant: a handler that runs a nested event loop keeps the order.
  size_t Pump();
  // True while a pump runs and the message it delivers next is `message` to
  // wnd: a handler leaves work for the last of a run of like messages, as no
  // paint falls between the handlers of one pump.
  bool IsNextDelivery(WndHandle wnd, uint32_t message) const;

  // Called on the posting thread after every successful post, so that an
  // event loop wakes up without polling. May be replaced at any time; a
  // replaced one may still be running on a posting thread, so what it
  // touches must outlive that call (hold it by shared pointer).
  void SetWakeUp(std::function<void()> wakeUp);
  // The wake-up set (empty when none), so that a temporary one can hand on
  // to it and put it back.
  std::function<void()> GetWakeUp() const;
  size_t GetPendingCount() const;
  // Frees every queued message without delivering it.
  void Clear();

 private:
  struct Queued {
    uint64_t serial;  // order of arrival
    WndMessage message;
  };
  // The oldest message when it came before the given serial.
  bool TakeNext(uint64_t before, WndMessage& out);

  WndRegistry& m_registry;
  mutable std::mutex m_mutex;
  std::deque<Queued> m_messages;
  uint64_t m_nextSerial = 0;
  // The bound of the innermost running pump (user-interface thread only).
  uint64_t m_pumpBefore = 0;
  int m_pumpDepth = 0;
  std::shared_ptr<const std::function<void()>> m_wakeUp;  // under m_mutex; called outside it
};
