#include "Kelvo_Semaphore.h"

#include <cstdint>
#include <new>

#include "OsSync.h"

struct Kelvo_Semaphore::State {
  uint8_t valid = 0;
  OsLayer::Semaphore* handle = nullptr;
};

namespace {

void LetGo(OsLayer::Semaphore* handle) {
  if (handle == nullptr) return;
  OsLayer::SemaphoreRelease(handle, 1);
  OsLayer::SemaphoreClose(handle);
}

}  // namespace

Kelvo_Semaphore::Kelvo_Semaphore() : state_(new (std::nothrow) State) {}

Kelvo_Semaphore::~Kelvo_Semaphore() {
  if (state_ != nullptr) LetGo(state_->handle);
  delete state_;
}

int Kelvo_Semaphore::Init(int initialCount, int maximumCount, const char* name) {
  if (state_ == nullptr) return 0;
  // A second Init lets the previous semaphore go first, as the destructor would.
  LetGo(state_->handle);
  state_->handle = OsLayer::SemaphoreCreate(initialCount, maximumCount, name);
  state_->valid = state_->handle != nullptr ? 1 : 0;
  return state_->valid;
}

int Kelvo_Semaphore::Post(int n) {
  if (state_ == nullptr || state_->handle == nullptr) return 0;
  return OsLayer::SemaphoreRelease(state_->handle, n);
}

int Kelvo_Semaphore::Wait(int ms) {
  if (state_ == nullptr || state_->handle == nullptr) return OsLayer::WaitFailed;
  // The handle is copied first: the destructor may run while this thread is blocked.
  OsLayer::Semaphore* handle = state_->handle;
  return OsLayer::SemaphoreWait(handle, ms);
}

int Kelvo_Semaphore::IsValid() { return state_ != nullptr ? state_->valid : 0; }
