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

Kelvo_Semaphore::Kelvo_Semaphore() : m_state(new (std::nothrow) State) {}

Kelvo_Semaphore::~Kelvo_Semaphore() {
  if (m_state != nullptr) LetGo(m_state->handle);
  delete m_state;
}

int Kelvo_Semaphore::Init(int initialCount, int maximumCount, const char* name) {
  if (m_state == nullptr) return 0;
  // A second Init lets the previous semaphore go first, as the destructor would.
  LetGo(m_state->handle);
  m_state->handle = OsLayer::SemaphoreCreate(initialCount, maximumCount, name);
  m_state->valid = m_state->handle != nullptr ? 1 : 0;
  return m_state->valid;
}

int Kelvo_Semaphore::Post(int n) {
  if (m_state == nullptr || m_state->handle == nullptr) return 0;
  return OsLayer::SemaphoreRelease(m_state->handle, n);
}

int Kelvo_Semaphore::Wait(int ms) {
  if (m_state == nullptr || m_state->handle == nullptr) return OsLayer::WaitFailed;
  // The handle is copied first: the destructor may run while this thread is blocked.
  OsLayer::Semaphore* handle = m_state->handle;
  return OsLayer::SemaphoreWait(handle, ms);
}

int Kelvo_Semaphore::IsValid() { return m_state != nullptr ? m_state->valid : 0; }
