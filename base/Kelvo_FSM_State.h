#pragma once
// A named state of a Kelvo_FSMService with its rules. A rule maps an integer
// event or an event text, with an integer parameter, to a handler and a next
// state. The next-state argument: null leads to the service's first state, ""
// means no transition, any other text names a state (resolved by the service).
// States are made and freed by their service.
#include <cstdint>
#include <memory>
#include <vector>

#include "FSMHashMap.h"
#include "Kelvo_FSM_Object.h"
#include "Kelvo_String.h"

class FSMRule;

class Kelvo_FSM_State {
 public:
  virtual ~Kelvo_FSM_State();

  Kelvo_FSM_State(const Kelvo_FSM_State&) = delete;
  Kelvo_FSM_State& operator=(const Kelvo_FSM_State&) = delete;

  // A later rule with the same event and parameter (or the same event for any
  // parameter) takes the earlier one's place in the lookup.
  void AddIntMsgHandle(uint32_t event, int32_t param, Kelvo_FSM_Handler handler, const char* next);
  // Range rules are kept in order; the earliest whose lo..hi holds the parameter wins.
  void AddIntMsgHandle(uint32_t event, int32_t lo, int32_t hi, Kelvo_FSM_Handler handler, const char* next);
  void AddIntMsgHandle(uint32_t event, Kelvo_FSM_Handler handler, const char* next);
  // Texts are compared with case. A null text adds nothing: no message carries one.
  void AddStrMsgHandle(const char* text, int32_t param, Kelvo_FSM_Handler handler, const char* next);
  void AddStrMsgHandle(const char* text, int32_t lo, int32_t hi, Kelvo_FSM_Handler handler, const char* next);
  void AddStrMsgHandle(const char* text, Kelvo_FSM_Handler handler, const char* next);

  // For events no rule of this state takes; a null handler removes the rule.
  void SetUnExceptEventHandle(Kelvo_FSM_Handler handler, const char* next);
  // Taken as soon as the state is entered by a transition.
  void SetForceState(const char* next, Kelvo_FSM_Handler handler);
  // Null removes the handler.
  void SetStateEnterHandler(Kelvo_FSM_Handler handler);
  void SetStateExitHandler(Kelvo_FSM_Handler handler);

  const char* GetStateName() const { return m_name.c_str(); }

 private:
  friend class Kelvo_FSMService;

  explicit Kelvo_FSM_State(const char* name);

  void AddKeyedRule(std::unique_ptr<FSMRule> rule);
  // Replaces or removes (rule null) the unexpected-event or forced rule.
  void ReplaceSingleRule(std::unique_ptr<FSMRule>& slot, std::unique_ptr<FSMRule> rule);
  // The rule of this state that takes the event (text null for an integer event), or null.
  FSMRule* FindRule(const char* text, uint32_t event, int32_t param) const;

  Kelvo_String m_name;
  // Exact and any-parameter rules in registration order, found through the three maps.
  std::vector<std::unique_ptr<FSMRule>> m_keyedRules;
  FSMHashMap<FSMRule> m_intRules;        // (event id, parameter, any-parameter flag)
  FSMHashMap<FSMRule> m_textParamRules;  // (event text, parameter)
  FSMHashMap<FSMRule> m_textRules;       // (event text)
  std::vector<std::unique_ptr<FSMRule>> m_rangeRules;
  std::unique_ptr<FSMRule> m_unexpectedRule;
  std::unique_ptr<FSMRule> m_forcedRule;
  Kelvo_FSM_Handler m_enterHandler = nullptr;
  Kelvo_FSM_Handler m_exitHandler = nullptr;
  // Resolved rules of other states (and service-wide rules) that lead here.
  uint32_t m_referenceCount = 0;
};
