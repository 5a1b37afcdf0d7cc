#pragma once
// Table-driven state machines: named states with rules, rules that hold in
// every state, forced transitions and enter/exit handlers, driving any number
// of Kelvo_FSM_Object. Define the machine, call FinishAndCheck once, then feed
// messages. No locks: one thread at a time handles all messages of a service.
#include <cstdint>
#include <memory>
#include <vector>

#include "FSMHashMap.h"
#include "Kelvo_FSM_Object.h"
#include "Kelvo_FSM_State.h"

class FSMRule;

// Receives every line the service reports, always at level -1. May be null.
typedef void (*Kelvo_FSM_LogFunction)(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

class Kelvo_FSMService {
 public:
  // Bits of the result of FinishAndCheck.
  static constexpr int CheckMissingTarget = 1;
  static constexpr int CheckUnreferencedState = 2;

  // Makes the first state (empty name), where every object starts.
  Kelvo_FSMService();
  // Frees every state and rule; objects still pointing at them must not be used with it again.
  virtual ~Kelvo_FSMService();

  Kelvo_FSMService(const Kelvo_FSMService&) = delete;
  Kelvo_FSMService& operator=(const Kelvo_FSMService&) = delete;

  // Null: the first state; "": null; a name in use: that state; else a new state.
  Kelvo_FSM_State* AddState(const char* name);
  // Null: the first state; a known name ("" included): that state; else null.
  Kelvo_FSM_State* GetState(const char* name);
  // The first state included.
  uint32_t GetStateCount() const;

  // Rules that hold in every state, looked up after the current state's own rules.
  void AddIntMsgHandle(uint32_t event, int32_t param, Kelvo_FSM_Handler handler, const char* next);
  void AddIntMsgHandle(uint32_t event, int32_t lo, int32_t hi, Kelvo_FSM_Handler handler, const char* next);
  void AddIntMsgHandle(uint32_t event, Kelvo_FSM_Handler handler, const char* next);
  void AddStrMsgHandle(const char* text, int32_t param, Kelvo_FSM_Handler handler, const char* next);
  void AddStrMsgHandle(const char* text, int32_t lo, int32_t hi, Kelvo_FSM_Handler handler, const char* next);
  void AddStrMsgHandle(const char* text, Kelvo_FSM_Handler handler, const char* next);

  // A null object is ignored, and so is a null text.
  void HandleIntMsg(uint32_t event, int32_t param, Kelvo_FSM_Object* object, void* userData, Kelvo_FSM_LogFunction log);
  void HandleStringMsg(const char* text, int32_t param, Kelvo_FSM_Object* object, void* userData,
                       Kelvo_FSM_LogFunction log);

  // Resolves every rule's target and reports the problems: 0 all well, bit 0
  // a rule whose target no state has, bit 1 a state that no rule leads to.
  int FinishAndCheck(Kelvo_FSM_LogFunction log);

 private:
  Kelvo_FSM_State* FirstState() const { return m_states.front().get(); }
  void HandleMessage(const char* text, uint32_t event, int32_t param, Kelvo_FSM_Object* object, void* userData,
                     Kelvo_FSM_LogFunction log);
  // The target of rule taken in state current, or null for no transition (and
  // for a missing target, which leaves the rule in TargetMissing).
  Kelvo_FSM_State* ResolveTarget(FSMRule* rule, Kelvo_FSM_State* owner, Kelvo_FSM_State* current);
  // Resolves rule for owner; a missing target is reported and gives CheckMissingTarget.
  int CheckRule(FSMRule* rule, Kelvo_FSM_State* owner, Kelvo_FSM_LogFunction log);
  int CheckStateRules(Kelvo_FSM_State* state, Kelvo_FSM_LogFunction log);

  // In creation order; the first one is made by the constructor.
  std::vector<std::unique_ptr<Kelvo_FSM_State>> m_states;
  FSMHashMap<Kelvo_FSM_State> m_statesByName;
  // Holds the service-wide rules; in neither the list nor the map.
  std::unique_ptr<Kelvo_FSM_State> m_serviceState;
};
