#pragma once
// Event with manual or automatic reset, local to the process. One Set releases
// every thread blocked in Wait at that moment, in either mode; in automatic
// mode the first of them to run clears the event. Pulse and IsManualReset are
// the base's (both return 1 whatever the mode).
#include <cstdint>

#include "Kelvo_BaseEvent.h"

namespace OsLayer {
struct Event;
}

class Kelvo_Event : public Kelvo_BaseEvent {
 public:
  // The name is not used: the event is always unnamed.
  explicit Kelvo_Event(int manualReset = 1, int initialState = 1, const char* name = nullptr);
  ~Kelvo_Event() override;
  // 0 when the event was already set, else non-zero on success.
  int Set() override;
  int Reset() override;
  // 0 signalled, 258 timed out, -1 failed; 0xFFFFFFFF waits without limit.
  int Wait(uint32_t ms) override;
  OsLayer::Event* GetHandle();

  Kelvo_Event(const Kelvo_Event&) = delete;
  Kelvo_Event& operator=(const Kelvo_Event&) = delete;

 private:
  struct State;
  State* m_state;
};
