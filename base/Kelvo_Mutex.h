#pragma once
// A recursive mutex, shared with other processes when it has a name. Invalid
// until a successful Init; every operation of an invalid one fails with 0.

class Kelvo_Mutex {
 public:
  Kelvo_Mutex();
  virtual ~Kelvo_Mutex();
  // Owned by the caller when initialOwner is non-zero, unless the name is
  // already held. 1 on success, 0 on failure; also the valid flag.
  int Init(int initialOwner, const char* name);
  int IsValid();
  // ms of -1 waits without limit. 1 when ownership was obtained, 0 on time-out or failure.
  int Lock(int ms);
  // Releases one level of ownership; 0 when the caller does not own it.
  int Unlock();
  // 1 only when another thread or process owns the mutex.
  int IsLocked();

  Kelvo_Mutex(const Kelvo_Mutex&) = delete;
  Kelvo_Mutex& operator=(const Kelvo_Mutex&) = delete;

 private:
  struct State;
  State* m_state;
};
