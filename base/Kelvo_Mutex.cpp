/*
 * Wraps a mutex of the OsLayer in a separately allocated state block. That allocation does not
 * throw, so running out of memory shows up as 0 results, just like a missing or failed Init.
 */
#include "Kelvo_Mutex.h"

#include <cstdint>
#include <new>

#include "OsSync.h"

struct Kelvo_Mutex::State {
  OsLayer::Mutex* handle = nullptr;
  uint8_t valid = 0;
};

Kelvo_Mutex::Kelvo_Mutex() : m_state(new (std::nothrow) State) {}

Kelvo_Mutex::~Kelvo_Mutex() {
  if (m_state != nullptr) OsLayer::MutexDestroy(m_state->handle);
  delete m_state;
}

int Kelvo_Mutex::Init(int initialOwner, const char* name) {
  if (m_state == nullptr) return 0;
  // A second Init lets the previous mutex go first, as the destructor would.
  OsLayer::MutexDestroy(m_state->handle);
  // The new handle replaces the old one even when it is null, so a failed second Init leaves the
  // object invalid.
  m_state->handle = OsLayer::MutexCreate(initialOwner, name);
  m_state->valid = m_state->handle != nullptr ? 1 : 0;
  return m_state->valid;
}

int Kelvo_Mutex::IsValid() { return m_state != nullptr ? m_state->valid : 0; }

int Kelvo_Mutex::Lock(int ms) {
  if (m_state == nullptr || m_state->handle == nullptr) return 0;
  // A time-out and a failed wait both become 0; callers cannot tell them apart.
  return OsLayer::MutexWait(m_state->handle, ms) == OsLayer::WaitSignalled ? 1 : 0;
}

int Kelvo_Mutex::Unlock() {
  if (m_state == nullptr || m_state->handle == nullptr) return 0;
  return OsLayer::MutexRelease(m_state->handle);
}

int Kelvo_Mutex::IsLocked() {
  if (m_state == nullptr || m_state->handle == nullptr) return 0;
  return OsLayer::MutexBusy(m_state->handle);
}
