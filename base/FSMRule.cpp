/*
 * Stores a registration and sorts its target name into a mode.
 */
#include "FSMRule.h"

FSMRule::FSMRule(Kind kind, uint32_t eventId, const char* eventText, int32_t lo, int32_t hi, Kelvo_FSM_Handler handler,
                 const char* next)
    : m_kind(kind), m_eventId(eventId), m_eventText(eventText), m_lo(lo), m_hi(hi), m_handler(handler) {
  SetTarget(next);
}

Kelvo_FSM_State* FSMRule::SetTarget(const char* next) {
  // Taken before the mode and target are overwritten; a target not yet resolved was never counted.
  Kelvo_FSM_State* counted = m_targetMode == TargetResolved ? m_target : nullptr;
  m_targetName = next;
  m_targetMode = next == nullptr ? TargetFirstState : (*next == '\0' ? TargetNone : TargetNamed);
  m_target = nullptr;
  return counted;
}
