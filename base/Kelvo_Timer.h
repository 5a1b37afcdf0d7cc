#pragma once
// Timer client: derive from it and override OnTimer. Every timer of the process
// lives in one timer manager and every OnTimer runs on its one timer thread.
// Ids carry group (bits 31-24), slot (23-16) and a sequence number (15-0).
#include <cstdint>

class Kelvo_Timer {
 public:
  // A value of count that repeats without end.
  static constexpr uint32_t Forever = 0xFFFFFFFFu;

  Kelvo_Timer();
  // Cuts the object off from its timers and clears them; once it returns, no
  // OnTimer of this object runs or starts.
  virtual ~Kelvo_Timer();
  // On the timer thread, for each firing of a timer this object set. data is
  // null when none was given and valid during the call only.
  virtual void OnTimer(uint32_t id, uint32_t fireCount, uint32_t owner, uint32_t attr, uint32_t seq, const char* data);

  Kelvo_Timer(const Kelvo_Timer&) = delete;
  Kelvo_Timer& operator=(const Kelvo_Timer&) = delete;

  // A one-shot timer, due ms from now. The timer id, 0 on failure.
  uint32_t SetTimer(uint32_t ms, uint32_t owner = 0, uint32_t attr = 0, uint32_t seq = 0, const char* data = nullptr);
  // count firings (Forever: without end), every ms milliseconds. The id, 0 on failure.
  uint32_t SetRepeatTimer(uint32_t count, uint32_t ms, uint32_t owner = 0, uint32_t attr = 0, uint32_t seq = 0,
                          const char* data = nullptr);
  void ClearTimer(uint32_t id);
  // Due one interval after now again (ms non-zero: the new interval). The id, 0 on failure.
  uint32_t ResetTimer(uint32_t id, uint32_t ms = 0);
  // Milliseconds since the timer was last armed; -1 for an unknown or stale id, 0 for id 0.
  int32_t Watch(uint32_t id, int stop = 0);

  uint32_t OwnerId() const { return m_ownerId; }

 protected:
  // What the destructor does, for a derived class to call first in its own
  // destructor: an OnTimer in progress runs on the timer thread until this
  // returns, and it may still read the derived members. Later calls do nothing.
  void StopTimers();

 private:
  uint32_t m_ownerId;
};
