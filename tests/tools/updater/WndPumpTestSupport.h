#pragma once
// Pumps the process-wide window-message queue on the test's thread until a
// condition holds, waiting (without polling) for the next post in between.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "WndMessageQueue.h"
#include "WndSystem.h"

class WndPump {
 public:
  // A poster's thread may still be in the wake-up while this object goes, so
  // the call holds what it signals.
  WndPump() : m_state(std::make_shared<State>()) {
    WndSystem::Queue().SetWakeUp([state = m_state] {
      std::lock_guard<std::mutex> lock(state->lock);
      state->changed.notify_all();
    });
  }
  ~WndPump() { WndSystem::Queue().SetWakeUp(nullptr); }
  WndPump(const WndPump&) = delete;
  WndPump& operator=(const WndPump&) = delete;

  // False when nothing was posted for a whole minute while the condition was unmet.
  bool Until(const std::function<bool()>& done) {
    while (!done()) {
      if (WndSystem::Queue().Pump() != 0) continue;
      std::unique_lock<std::mutex> lock(m_state->lock);
      if (!m_state->changed.wait_for(lock, std::chrono::minutes(1),
                              [] { return WndSystem::Queue().GetPendingCount() > 0; }))
        return false;
    }
    return true;
  }
  // Delivers what is queued now.
  void Drain() {
    while (WndSystem::Queue().Pump() != 0) {
    }
  }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
  };
  std::shared_ptr<State> m_state;
};
