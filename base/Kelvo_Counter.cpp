/*
 * Keeps the value and its lock in one heap block and takes the lock for each read or change; Inc
 * and Dec go through Add.
 */
#include "Kelvo_Counter.h"

#include <new>

#include "Kelvo_AutoLock.h"
#include "Kelvo_Lock.h"

struct Kelvo_Counter::State {
  int32_t value = 0;
  Kelvo_Lock lock;
};

namespace {

// Signed overflow is undefined, so the sum is formed unsigned: 2147483647 + 1 gives -2147483648.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

// A failed allocation leaves null instead of throwing; Get, Set and Add then return 0.
Kelvo_Counter::Kelvo_Counter() : m_state(new (std::nothrow) State) {}

Kelvo_Counter::~Kelvo_Counter() { delete m_state; }

int32_t Kelvo_Counter::Get() const {
  if (m_state == nullptr) return 0;
  Kelvo_AutoLock hold(&m_state->lock);
  return m_state->value;
}

int32_t Kelvo_Counter::Set(int32_t v) {
  if (m_state == nullptr) return 0;
  Kelvo_AutoLock hold(&m_state->lock);
  m_state->value = v;
  return m_state->value;
}

int32_t Kelvo_Counter::Inc() { return Add(1); }

int32_t Kelvo_Counter::Dec() { return Add(-1); }

int32_t Kelvo_Counter::Add(int n) {
  if (m_state == nullptr) return 0;
  Kelvo_AutoLock hold(&m_state->lock);
  m_state->value = WrappingAdd(m_state->value, n);
  return m_state->value;
}

int Kelvo_Counter::operator=(int v) {
  Set(v);
  return v;
}
