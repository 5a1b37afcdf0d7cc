/*
 * Locks in the constructor and unlocks in the destructor or in an earlier Unlock.
 */
#include "Kelvo_AutoLock.h"

#include "Kelvo_BaseLock.h"

Kelvo_AutoLock::Kelvo_AutoLock(Kelvo_BaseLock* lock) : m_lock(lock) {
  if (m_lock != nullptr) m_lock->Lock();
}

Kelvo_AutoLock::~Kelvo_AutoLock() {
  if (m_lock != nullptr) m_lock->Unlock();
}

void Kelvo_AutoLock::Lock() {}

void Kelvo_AutoLock::Unlock() {
  if (m_lock != nullptr) m_lock->Unlock();
  // Null tells the destructor that the lock was already given back.
  m_lock = nullptr;
}

Kelvo_AutoLock& Kelvo_AutoLock::operator=(const Kelvo_AutoLock& other) {
  m_lock = other.m_lock;
  return *this;
}
