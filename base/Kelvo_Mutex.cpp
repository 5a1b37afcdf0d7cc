#include "Kelvo_Mutex.h"

#include <cstdint>
#include <new>

#include "OsSync.h"

struct Kelvo_Mutex::State {
  OsLayer::Mutex* handle = nullptr;
  uint8_t valid = 0;
};

Kelvo_Mutex::Kelvo_Mutex() : state_(new (std::nothrow) State) {}

Kelvo_Mutex::~Kelvo_Mutex() {
  if (state_ != nullptr) OsLayer::MutexDestroy(state_->handle);
  delete state_;
}

int Kelvo_Mutex::Init(int initialOwner, const char* name) {
  if (state_ == nullptr) return 0;
  // A second Init lets the previous mutex go first, as the destructor would.
  OsLayer::MutexDestroy(state_->handle);
  state_->handle = OsLayer::MutexCreate(initialOwner, name);
  state_->valid = state_->handle != nullptr ? 1 : 0;
  return state_->valid;
}

int Kelvo_Mutex::IsValid() { return state_ != nullptr ? state_->valid : 0; }

int Kelvo_Mutex::Lock(int ms) {
  if (state_ == nullptr || state_->handle == nullptr) return 0;
  return OsLayer::MutexWait(state_->handle, ms) == OsLayer::WaitSignalled ? 1 : 0;
}

int Kelvo_Mutex::Unlock() {
  if (state_ == nullptr || state_->handle == nullptr) return 0;
  return OsLayer::MutexRelease(state_->handle);
}

int Kelvo_Mutex::IsLocked() {
  if (state_ == nullptr || state_->handle == nullptr) return 0;
  return OsLayer::MutexBusy(state_->handle);
}
