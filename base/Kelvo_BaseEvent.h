#pragma once
// An event that does nothing, so a container can be built with or without a
// real event; Kelvo_Event is the real one.
#include <cstdint>

class Kelvo_BaseEvent {
 public:
  Kelvo_BaseEvent() = default;
  virtual ~Kelvo_BaseEvent();
  virtual int Set();              // 0
  virtual int Reset();            // 0
  virtual int Wait(uint32_t ms);  // 0
  virtual int Pulse();            // 1
  virtual int IsManualReset();    // 1

  Kelvo_BaseEvent(const Kelvo_BaseEvent&) = delete;
  Kelvo_BaseEvent& operator=(const Kelvo_BaseEvent&) = delete;
};
