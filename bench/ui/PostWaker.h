#pragma once
// For benchmarks whose thread waits on the window messages: while it lives,
// every post to the queue wakes the waiter, as does Notify (any thread) for
// whatever else the waiter looks at. A posting thread may still be in the
// wake-up call when this goes, so the call holds the state it touches.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "WndMessageQueue.h"
#include "WndSystem.h"

class PostWaker {
 public:
  PostWaker() {
    WndSystem::Queue().SetWakeUp([state = m_state] { Wake(*state); });
  }
  ~PostWaker() { WndSystem::Queue().SetWakeUp(nullptr); }
  PostWaker(const PostWaker&) = delete;
  PostWaker& operator=(const PostWaker&) = delete;

  void Notify() { Wake(*m_state); }

  // Delivers the window messages until done() holds; false after limit without it.
  template <class Done>
  bool PumpUntil(Done done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    State& state = *m_state;
    for (;;) {
      uint64_t seen = 0;
      {
        std::lock_guard<std::mutex> hold(state.lock);
        seen = state.events;
      }
      WndSystem::Queue().Pump();
      if (done()) return true;
      std::unique_lock<std::mutex> hold(state.lock);
      if (state.changed.wait_until(hold, deadline, [&] { return state.events != seen; })) continue;
      hold.unlock();
      return done();
    }
  }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    uint64_t events = 0;
  };
  static void Wake(State& state) {
    {
      std::lock_guard<std::mutex> hold(state.lock);
      ++state.events;
    }
    state.changed.notify_all();
  }

  std::shared_ptr<State> m_state = std::make_shared<State>();
};
