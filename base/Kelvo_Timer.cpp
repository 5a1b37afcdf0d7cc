/*
 * Ties each object to the process-wide TimerManager through an owner id taken in the constructor.
 * Setting a timer passes that owner id along, while clearing, resetting and watching need the
 * timer id alone.
 */
#include "Kelvo_Timer.h"

#include "TimerManager.h"

Kelvo_Timer::Kelvo_Timer() : m_ownerId(TimerManager::Get()->AddOwner(this)) {}

Kelvo_Timer::~Kelvo_Timer() { StopTimers(); }

void Kelvo_Timer::StopTimers() {
  if (m_ownerId == 0) return;
  TimerManager::Get()->RemoveOwner(this, m_ownerId);
  // Zero marks the tie as cut, which turns the base destructor's call into a no-op after a derived
  // class has called this itself.
  m_ownerId = 0;
}

void Kelvo_Timer::OnTimer(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const char*) {}

uint32_t Kelvo_Timer::SetTimer(uint32_t ms, uint32_t owner, uint32_t attr, uint32_t seq, const char* data) {
  return SetRepeatTimer(1, ms, owner, attr, seq, data);
}

uint32_t Kelvo_Timer::SetRepeatTimer(uint32_t count, uint32_t ms, uint32_t owner, uint32_t attr, uint32_t seq,
                                     const char* data) {
  return TimerManager::Get()->Set(m_ownerId, count, ms, owner, attr, seq, data);
}

void Kelvo_Timer::ClearTimer(uint32_t id) { TimerManager::Get()->Clear(id); }

uint32_t Kelvo_Timer::ResetTimer(uint32_t id, uint32_t ms) { return TimerManager::Get()->Reset(id, ms); }

int32_t Kelvo_Timer::Watch(uint32_t id, int stop) { return TimerManager::Get()->Watch(id, stop); }
