/*
 * Builds the event from a flag and a platform event, both changed under that event's guard. Set
 * raises the flag and wakes waiters; Wait answers from the flag when it can and otherwise blocks
 * on the platform event. In automatic mode a Wait that gets the signal clears both.
 */
#include "Kelvo_Event.h"

#include <new>

#include "OsSync.h"

// The flags are read and written only under the platform event's guard.
struct Kelvo_Event::State {
  uint8_t signalled = 0;
  uint8_t manualReset = 0;
  OsLayer::Event* event = nullptr;  // starts unsignalled even when the flag starts set
};

Kelvo_Event::Kelvo_Event(int manualReset, int initialState, const char*) : m_state(new (std::nothrow) State) {
  // Without state, Set and Reset return 0 and Wait reports failure.
  if (m_state == nullptr) return;
  m_state->signalled = initialState != 0 ? 1 : 0;
  m_state->manualReset = manualReset != 0 ? 1 : 0;
  m_state->event = OsLayer::EventCreate();
}

Kelvo_Event::~Kelvo_Event() {
  if (m_state != nullptr) OsLayer::EventDestroy(m_state->event);
  delete m_state;
}

int Kelvo_Event::Set() {
  if (m_state == nullptr || m_state->event == nullptr) return 0;
  OsLayer::Event* event = m_state->event;
  OsLayer::EventLockGuard(event);
  int result;
  // An event created set has an unsignalled platform event; setting it here brings it in line,
  // though the result stays 0.
  if (m_state->signalled != 0) {
    OsLayer::EventSetLocked(event);
    result = 0;
  } else {
    m_state->signalled = 1;
    result = OsLayer::EventSetLocked(event);
  }
  OsLayer::EventUnlockGuard(event);
  return result;
}

int Kelvo_Event::Reset() {
  if (m_state == nullptr || m_state->event == nullptr) return 0;
  OsLayer::Event* event = m_state->event;
  OsLayer::EventLockGuard(event);
  m_state->signalled = 0;
  const int result = OsLayer::EventResetLocked(event);
  OsLayer::EventUnlockGuard(event);
  return result;
}

int Kelvo_Event::Wait(uint32_t ms) {
  if (m_state == nullptr || m_state->event == nullptr) return OsLayer::WaitFailed;
  OsLayer::Event* event = m_state->event;
  OsLayer::EventLockGuard(event);
  // Needed for an event created set: its platform event is unsignalled, so waiting on that would
  // block.
  if (m_state->signalled != 0) {
    if (m_state->manualReset == 0) {
      m_state->signalled = 0;
      OsLayer::EventResetLocked(event);
    }
    OsLayer::EventUnlockGuard(event);
    return OsLayer::WaitSignalled;
  }
  // Waiting releases the guard and takes it back before the result is looked at.
  const int result = OsLayer::EventWaitLocked(event, ms);
  // A time-out or failure leaves the flag as it is.
  if (m_state->manualReset == 0 && result == OsLayer::WaitSignalled) {
    OsLayer::EventResetLocked(event);
    m_state->signalled = 0;
  }
  OsLayer::EventUnlockGuard(event);
  return result;
}

// The handle still belongs to this object, whose destructor destroys it.
OsLayer::Event* Kelvo_Event::GetHandle() { return m_state != nullptr ? m_state->event : nullptr; }
