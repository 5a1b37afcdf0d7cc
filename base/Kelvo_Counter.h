#pragma once
// A signed 32-bit value, starting at 0, whose every operation holds a lock.
// Arithmetic wraps at the 32-bit limits.
#include <cstdint>

class Kelvo_Counter {
 public:
  Kelvo_Counter();
  ~Kelvo_Counter();
  int32_t Get() const;
  int32_t Set(int32_t v);  // the value stored
  int32_t Inc();           // the new value
  int32_t Dec();           // the new value
  int32_t Add(int n);      // the new value
  int operator=(int v);    // v

  Kelvo_Counter(const Kelvo_Counter&) = delete;
  Kelvo_Counter& operator=(const Kelvo_Counter&) = delete;

 private:
  struct State;
  State* m_state;
};
