#pragma once
// One handler registration of a state machine: what it reacts to, what it
// calls and where it leads. Owned by its state; the service resolves targets.
#include <cstdint>

#include "Kelvo_FSM_Object.h"
#include "Kelvo_String.h"

class Kelvo_FSM_State;

class FSMRule {
 public:
  enum Kind { Forced = 0, IntEvent = 1, TextEvent = 2, UnexpectedEvent = 3 };
  enum TargetMode {
    TargetFirstState = 0,  // no name given
    TargetNamed = 1,       // not resolved yet
    TargetResolved = 2,
    TargetNone = 3,     // empty name: no transition
    TargetMissing = 4,  // no state has the name
  };

  // A range with hi < lo (1..0) stands for any parameter.
  FSMRule(Kind kind, uint32_t eventId, const char* eventText, int32_t lo, int32_t hi, Kelvo_FSM_Handler handler,
          const char* next);

  FSMRule(const FSMRule&) = delete;
  FSMRule& operator=(const FSMRule&) = delete;

  // Forgets any earlier resolution. Returns the state the rule counted as a
  // reference until now, or null.
  Kelvo_FSM_State* SetTarget(const char* next);
  bool AnyParam() const { return m_hi < m_lo; }
  bool Holds(int32_t param) const { return m_lo <= param && param <= m_hi; }

  Kind m_kind;
  uint32_t m_eventId;
  Kelvo_String m_eventText;
  int32_t m_lo;
  int32_t m_hi;
  Kelvo_FSM_Handler m_handler;
  Kelvo_String m_targetName;
  TargetMode m_targetMode = TargetFirstState;
  // Resolved target; null for no transition, including a target that is the rule's own state.
  Kelvo_FSM_State* m_target = nullptr;
};
