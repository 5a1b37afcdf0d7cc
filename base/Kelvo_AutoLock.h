#pragma once
// Holds a lock for the life of a scope. A null lock locks nothing.

class Kelvo_BaseLock;

class Kelvo_AutoLock {
 public:
  explicit Kelvo_AutoLock(Kelvo_BaseLock* lock);
  ~Kelvo_AutoLock();
  // Does nothing: the lock was taken at construction.
  void Lock();
  // Ends the scoped lock early; the destructor then does nothing.
  void Unlock();
  // Copies the stored pointer only: the old one is not unlocked and the new one
  // not locked again, so both objects unlock it when they end.
  Kelvo_AutoLock& operator=(const Kelvo_AutoLock& other);

  Kelvo_AutoLock(const Kelvo_AutoLock&) = delete;

 private:
  Kelvo_BaseLock* m_lock;  // borrowed
};
