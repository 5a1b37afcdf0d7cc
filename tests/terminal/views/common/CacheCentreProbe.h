#pragma once
// What the acknowledgement tests of the panes share: a window the cache
// centre hands its second message to, and a pump that runs the message queue
// until that window has it. The centre posts from its own thread; the pump
// waits on the queue's wake-up, never on time.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "WndMessage.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

class NextWindow : public WndReceiver {
 public:
  void OnWndMessage(WndMessage&) override { ++received; }
  int received = 0;
  WndRegistration registration{this};
};

// Wakes the pump when anything is posted while it lives. The posting thread
// may still be in the call when the probe goes, so the call holds its state.
class CacheCentreProbe {
 public:
  CacheCentreProbe() {
    WndSystem::Queue().SetWakeUp([state = m_state] {
      std::lock_guard<std::mutex> hold(state->mutex);
      ++state->posts;
      state->posted.notify_all();
    });
  }
  ~CacheCentreProbe() { WndSystem::Queue().SetWakeUp(nullptr); }
  CacheCentreProbe(const CacheCentreProbe&) = delete;
  CacheCentreProbe& operator=(const CacheCentreProbe&) = delete;

  // Pumps until next has its message; false when a post never came.
  bool PumpUntil(const NextWindow& next) {
    for (;;) {
      WndSystem::Queue().Pump();
      if (next.received > 0) return true;
      std::unique_lock<std::mutex> hold(m_state->mutex);
      const size_t seen = m_state->posts;
      if (WndSystem::Queue().GetPendingCount() > 0) continue;
      if (!m_state->posted.wait_for(hold, std::chrono::seconds(10), [&] { return m_state->posts != seen; }))
        return false;
    }
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable posted;
    size_t posts = 0;
  };
  std::shared_ptr<State> m_state = std::make_shared<State>();
};
