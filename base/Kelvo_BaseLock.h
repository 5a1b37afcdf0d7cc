#pragma once
// A lock that does nothing, so a container can be built with or without real
// locking; Kelvo_Lock is the real one.

class Kelvo_BaseLock {
 public:
  Kelvo_BaseLock() = default;
  virtual ~Kelvo_BaseLock();
  virtual void Lock();
  virtual void Unlock();

  Kelvo_BaseLock(const Kelvo_BaseLock&) = delete;
  Kelvo_BaseLock& operator=(const Kelvo_BaseLock&) = delete;
};
