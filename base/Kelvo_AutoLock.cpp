#include "Kelvo_AutoLock.h"

#include "Kelvo_BaseLock.h"

Kelvo_AutoLock::Kelvo_AutoLock(Kelvo_BaseLock* lock) : lock_(lock) {
  if (lock_ != nullptr) lock_->Lock();
}

Kelvo_AutoLock::~Kelvo_AutoLock() {
  if (lock_ != nullptr) lock_->Unlock();
}

void Kelvo_AutoLock::Lock() {}

void Kelvo_AutoLock::Unlock() {
  if (lock_ != nullptr) lock_->Unlock();
  lock_ = nullptr;
}

Kelvo_AutoLock& Kelvo_AutoLock::operator=(const Kelvo_AutoLock& other) {
  lock_ = other.lock_;
  return *this;
}
