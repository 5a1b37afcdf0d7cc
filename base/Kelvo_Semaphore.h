#pragma once
// A counting semaphore with a maximum count, shared with other processes when
// it has a name. Invalid until a successful Init.

class Kelvo_Semaphore {
 public:
  Kelvo_Semaphore();
  // When valid, releases one count first, so that one waiter still blocked goes free.
  virtual ~Kelvo_Semaphore();
  // Needs 0 <= initialCount <= maximumCount and maximumCount >= 1. A name already
  // in use opens that semaphore with the count it has. 1 on success, 0 on failure.
  int Init(int initialCount, int maximumCount, const char* name);
  // 1 on success; 0 when invalid, when n < 1 or when the count would pass the maximum.
  int Post(int n);
  // Takes one count: 0 taken, 258 timed out, -1 when invalid. ms 0 polls, -1 waits without limit.
  int Wait(int ms);
  int IsValid();

  Kelvo_Semaphore(const Kelvo_Semaphore&) = delete;
  Kelvo_Semaphore& operator=(const Kelvo_Semaphore&) = delete;

 private:
  struct State;
  State* m_state;
};
