#pragma once
// What the acknowledgement tests of the panes share: a window the cache
// centre hands its second message to, and a pump that runs the message queue
// until that window has it. The centre posts from its own thread; the pump
// waits on the queue's wake-up, never on time.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#include "CTradeCacheCenter.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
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

// Wakes the pump when anything is posted while it lives, and hands each post
// on to the wake-up it found, which it puts back when it goes. The posting
// thread may still be in the call when the probe goes, so the call holds its
// state.
class CacheCentreProbe {
 public:
  CacheCentreProbe() : m_previous(WndSystem::Queue().GetWakeUp()) {
    WndSystem::Queue().SetWakeUp([state = m_state, previous = m_previous] {
      {
        std::lock_guard<std::mutex> hold(state->mutex);
        ++state->posts;
        state->posted.notify_all();
      }
      if (previous) previous();
    });
  }
  ~CacheCentreProbe() { WndSystem::Queue().SetWakeUp(m_previous); }
  CacheCentreProbe(const CacheCentreProbe&) = delete;
  CacheCentreProbe& operator=(const CacheCentreProbe&) = delete;

  // A centre whose clock stands still posts message (with lParam) to the
  // window that makeView gives for it, then one to another window: true when
  // that one arrives, which only the view's acknowledgement lets happen. The
  // centre stops before this returns; the caller then lets the view go.
  bool SecondMessageFollows(Kelvo_Log* log, const std::function<WndHandle(CTradeCacheCenter*)>& makeView,
                            uint32_t message, intptr_t lParam = 0) {
    CTradeCacheCenter centre([] { return 1000u; });
    centre.Start(log);
    const WndHandle wnd = makeView(&centre);
    NextWindow next;
    centre.PostToQueue(wnd, message, 0, lParam);
    centre.PostToQueue(next.registration.GetHandle(), UM_RtnInvestorMoney, 0, 0);
    const bool followed = PumpUntil(next);
    centre.Stop();
    return followed;
  }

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
  std::function<void()> m_previous;
  std::shared_ptr<State> m_state = std::make_shared<State>();
};
