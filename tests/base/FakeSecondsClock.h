#pragma once
// Replaces the seconds clock of thread stamps and of the watchdog while alive,
// so silence can be made to last without waiting for it.
#include <atomic>
#include <cstdint>

#include "MP_Thread.h"

class FakeSecondsClock {
 public:
  explicit FakeSecondsClock(int64_t start) {
    Value().store(start);
    MP_Thread::SetSecondsClock(Read);
  }
  ~FakeSecondsClock() { MP_Thread::SetSecondsClock(nullptr); }
  FakeSecondsClock(const FakeSecondsClock&) = delete;
  FakeSecondsClock& operator=(const FakeSecondsClock&) = delete;

  void Advance(int64_t seconds) { Value().fetch_add(seconds); }
  int64_t Now() const { return Value().load(); }

 private:
  static std::atomic<int64_t>& Value() {
    static std::atomic<int64_t> value{0};
    return value;
  }
  static int64_t Read() { return Value().load(); }
};
