#include "Kelvo_Event.h"

#include <new>

#include "OsSync.h"

// The flags are read and written only under the platform event's guard.
struct Kelvo_Event::State {
  uint8_t signalled = 0;
  uint8_t manualReset = 0;
  OsLayer::Event* event = nullptr;  // starts unsignalled even when the flag starts set
};

Kelvo_Event::Kelvo_Event(int manualReset, int initialState, const char*) : state_(new (std::nothrow) State) {
  if (state_ == nullptr) return;
  state_->signalled = initialState != 0 ? 1 : 0;
  state_->manualReset = manualReset != 0 ? 1 : 0;
  state_->event = OsLayer::EventCreate();
}

Kelvo_Event::~Kelvo_Event() {
  if (state_ != nullptr) OsLayer::EventDestroy(state_->event);
  delete state_;
}

int Kelvo_Event::Set() {
  if (state_ == nullptr || state_->event == nullptr) return 0;
  OsLayer::Event* event = state_->event;
  OsLayer::EventLockGuard(event);
  int result;
  if (state_->signalled != 0) {
    OsLayer::EventSetLocked(event);
    result = 0;
  } else {
    state_->signalled = 1;
    result = OsLayer::EventSetLocked(event);
  }
  OsLayer::EventUnlockGuard(event);
  return result;
}

int Kelvo_Event::Reset() {
  if (state_ == nullptr || state_->event == nullptr) return 0;
  OsLayer::Event* event = state_->event;
  OsLayer::EventLockGuard(event);
  state_->signalled = 0;
  const int result = OsLayer::EventResetLocked(event);
  OsLayer::EventUnlockGuard(event);
  return result;
}

int Kelvo_Event::Wait(uint32_t ms) {
  if (state_ == nullptr || state_->event == nullptr) return OsLayer::WaitFailed;
  OsLayer::Event* event = state_->event;
  OsLayer::EventLockGuard(event);
  if (state_->signalled != 0) {
    if (state_->manualReset == 0) {
      state_->signalled = 0;
      OsLayer::EventResetLocked(event);
    }
    OsLayer::EventUnlockGuard(event);
    return OsLayer::WaitSignalled;
  }
  // Waiting releases the guard and takes it back before the result is looked at.
  const int result = OsLayer::EventWaitLocked(event, ms);
  if (state_->manualReset == 0 && result == OsLayer::WaitSignalled) {
    OsLayer::EventResetLocked(event);
    state_->signalled = 0;
  }
  OsLayer::EventUnlockGuard(event);
  return result;
}

OsLayer::Event* Kelvo_Event::GetHandle() { return state_ != nullptr ? state_->event : nullptr; }
